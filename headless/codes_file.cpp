/*
 * Reads a list of rule codes from a file or standard input, up to a byte limit, and hands the text
 * to parseCodesText, which splits it into lines and parses each entry. The first bad line ends the
 * read with a file failure; codes before it stay appended to `codes`.
 */
#include "headless/codes_file.h"

#include <unistd.h>

#include "files/format/file_bytes.h"
#include "engine/rule_code.h"

namespace {

std::string_view trimmed(std::string_view s) {
    const auto space = [](char c) { return c == ' ' || c == '\t' || c == '\r'; };
    while (!s.empty() && space(s.front())) s.remove_prefix(1);
    while (!s.empty() && space(s.back())) s.remove_suffix(1);
    return s;
}

}  // namespace

std::optional<Failure> parseCodesText(const std::string& text, const std::string& name, std::vector<uint32_t>* codes) {
    std::string_view rest = text;
    // Line numbers count from 1 and include skipped lines, so a message names the line as an
    // editor shows it; text after the last newline is still a line.
    for (size_t number = 1; !rest.empty(); ++number) {
        const size_t end = rest.find('\n');
        const std::string_view line = trimmed(rest.substr(0, end));
        rest = end == std::string_view::npos ? std::string_view{} : rest.substr(end + 1);
        if (line.empty() || line.front() == '#') continue;
        const auto code = parseCodeOrDigits(line);
        if (!code)
            return fileFailure(name + ":" + std::to_string(number) + ": '" + escapedText(line) +
                               "' is neither a rule code 0-1048575 nor ten digits 0-3");
        codes->push_back(*code);
    }
    return std::nullopt;
}

std::optional<Failure> readCodesFile(const std::string& path, std::vector<uint32_t>* codes, size_t limit) {
    const bool standardInput = path == "-";
    const FileBytes file =
        standardInput ? readWholeStream(STDIN_FILENO, "standard input", limit) : readWholeFile(path, limit);
    if (!file.ok) return fileFailure(file.message);
    return parseCodesText(std::string(file.bytes.begin(), file.bytes.end()), standardInput ? "standard input" : path,
                          codes);
}
