// Lists of rules in a text file: one code or ten-digit rule per line.
#pragma once

#include <optional>
#include <string>
#include <vector>

#include "headless/cli_args.h"

// The most bytes a list may have, from a file or from standard input alike.
constexpr size_t kCodesFileLimit = size_t{256} << 20;

// Blank lines and lines starting with '#' are skipped, spaces around an entry
// ignored. "-" reads standard input. A line that is neither a code 0..1048575
// nor ten digits 0-3 fails, naming the file and line (its bytes escaped).
std::optional<Failure> readCodesFile(const std::string& path, std::vector<uint32_t>* codes,
                                     size_t limit = kCodesFileLimit);
// The same over text already read; `name` is used in messages.
std::optional<Failure> parseCodesText(const std::string& text, const std::string& name, std::vector<uint32_t>* codes);
