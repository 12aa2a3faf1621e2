/*
 * Parses the four state colours given on the command line: the text is split at every comma,
 * exactly four items are required, and each item becomes a colour through parseColour. The first
 * item that fails is named in the error.
 */
#include "headless/colours.h"

#include <charconv>
#include <vector>

namespace {

std::optional<uint32_t> parseColour(std::string_view item) {
    // One or two characters are a palette index, so "7" and "07" both mean entry 7; anything
    // longer must be six hex digits.
    if (item.size() <= 2) {
        unsigned index = 0;
        const auto [at, error] = std::from_chars(item.data(), item.data() + item.size(), index);
        if (item.empty() || error != std::errc{} || at != item.data() + item.size() || index > 15)
            return std::nullopt;
        return PaletteTable[index];
    }
    if (item.front() == '#') item.remove_prefix(1);
    if (item.size() != 6) return std::nullopt;
    uint32_t rgb = 0;
    // from_chars in base 16 takes no sign or "0x" prefix; with the size check above, "#ABCDEF" and
    // "ABCDEF" both pass while "#12345" fails.
    const auto [at, error] = std::from_chars(item.data(), item.data() + 6, rgb, 16);
    if (error != std::errc{} || at != item.data() + 6) return std::nullopt;
    // RRGGBB to the program's 0x00BBGGRR.
    return ((rgb >> 16) & 0xFF) | (rgb & 0xFF00) | ((rgb & 0xFF) << 16);
}

}  // namespace

ColourTable initialColours() { return {PaletteTable[0], PaletteTable[1], PaletteTable[5], PaletteTable[7]}; }

std::optional<ColourTable> parseColours(std::string_view text, std::string* error) {
    std::vector<std::string_view> items;
    for (size_t from = 0;;) {
        const size_t comma = text.find(',', from);
        items.push_back(text.substr(from, comma == std::string_view::npos ? std::string_view::npos : comma - from));
        if (comma == std::string_view::npos) break;
        from = comma + 1;
    }
    if (items.size() != 4) {
        *error = "--colours needs four colours separated by commas, one for each state 0 to 3";
        return std::nullopt;
    }
    ColourTable colours{};
    for (size_t i = 0; i < 4; ++i) {
        const auto colour = parseColour(items[i]);
        if (!colour) {
            *error = "colour '" + std::string(items[i]) + "' is neither a palette index 0-15 nor RRGGBB in hex";
            return std::nullopt;
        }
        colours[i] = *colour;
    }
    return colours;
}
