/*
 * Turns a start-line option text into a StartSpec, then builds the first line of cells from it.
 * parseStartSpec splits an optional mode after the colon off a digit pattern and checks every
 * digit. makeStartLine hands random lines to the program's generator; otherwise it fills a zero
 * line with one cell, or with the pattern either repeated or centred.
 */
#include "headless/start_line.h"

#include "engine/automaton.h"

std::optional<StartSpec> parseStartSpec(std::string_view text, std::string* error) {
    StartSpec spec;
    if (text == "random") return spec;
    if (text == "single") {
        spec.kind = StartSpec::Single;
        return spec;
    }
    spec.kind = StartSpec::Pattern;
    const size_t colon = text.find(':');
    // Only the first colon splits the text, so "12:centre:x" has the mode "centre:x" and is
    // refused.
    if (colon != std::string_view::npos) {
        const std::string_view mode = text.substr(colon + 1);
        if (mode == "repeat") {
            spec.repeat = true;
        } else if (mode != "centre" && mode != "center") {
            *error = "unknown start-line mode '" + std::string(mode) + "' (centre or repeat)";
            return std::nullopt;
        }
        text = text.substr(0, colon);
    }
    for (char c : text) {
        if (c < '0' || c > '3') {
            *error = "invalid cell value '" + std::string(1, c) + "' in the start pattern (must be 0 - 3)";
            return std::nullopt;
        }
    }
    // Repeating an empty pattern would divide by its length.
    if (text.empty() && spec.repeat) {
        *error = "an empty start pattern cannot be repeated";
        return std::nullopt;
    }
    spec.pattern = std::string(text);
    return spec;
}

std::vector<int16_t> randomLine(int width, uint32_t seed) { return randomCells(width, seed); }

std::vector<int16_t> makeStartLine(const StartSpec& spec, int width, uint32_t seed) {
    if (spec.kind == StartSpec::Random) return randomLine(width, seed);
    std::vector<int16_t> line(static_cast<size_t>(width), 0);
    if (spec.kind == StartSpec::Single) {
        // Width 5 puts the cell at index 2; width 4 also gives index 2, the right one of the two
        // middle cells.
        line[static_cast<size_t>(width / 2)] = 1;
        return line;
    }
    const std::string& p = spec.pattern;
    const int n = static_cast<int>(p.size());
    if (spec.repeat) {
        for (int i = 0; i < width; ++i) line[static_cast<size_t>(i)] = static_cast<int16_t>(p[static_cast<size_t>(i % n)] - '0');
        return line;
    }
    // Centred in the line, as the dialog centres in the window; what lies
    // past the last cell is dropped.
    const int offset = width > n ? (width - n) / 2 : 0;
    for (int i = 0; i < n && offset + i < width; ++i)
        line[static_cast<size_t>(offset + i)] = static_cast<int16_t>(p[static_cast<size_t>(i)] - '0');
    return line;
}
