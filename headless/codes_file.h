// Lists of rules in a text file: one code or ten-digit rule per line.
#pragma once

#include <optional>
#include <string>
#include <vector>

#include "headless/cli_args.h"

// Blank lines and lines starting with '#' are skipped, spaces around an entry
// ignored. "-" reads standard input. A line that is neither a code 0..1048575
// nor ten digits 0-3 fails, naming the file and line.
std::optional<Failure> readCodesFile(const std::string& path, std::vector<uint32_t>* codes);
// The same over text already read; `name` is used in messages.
std::optional<Failure> parseCodesText(const std::string& text, const std::string& name, std::vector<uint32_t>* codes);
