// The first line of a picture or survey: the program's random line, a single
// cell, or a digit pattern laid out as the manual start-line dialog does.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

struct StartSpec {
    enum Kind { Random, Single, Pattern } kind = Random;
    std::string pattern;  // digits 0-3 (Pattern)
    bool repeat = false;  // Pattern: repeated over the line rather than centred on background 0
};

// "random", "single", or "DIGITS", "DIGITS:centre", "DIGITS:repeat".
// Nothing, and the reason in *error, for anything else.
std::optional<StartSpec> parseStartSpec(std::string_view text, std::string* error);

// `width` cells (width >= 1) as `spec` asks; `seed` is the generator's state for
// a random line (1 is the program's at start-up).
std::vector<int16_t> makeStartLine(const StartSpec& spec, int width, uint32_t seed);

// The line the program's own generator draws from `seed`, cell 0 first: the
// program's start-up line for seed 1. The automaton record is not touched.
std::vector<int16_t> randomLine(int width, uint32_t seed);
