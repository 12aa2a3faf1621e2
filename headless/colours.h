// The four state colours from the command line.
#pragma once

#include <optional>
#include <string>
#include <string_view>

#include "engine/automaton.h"

// Four items separated by commas, for states 0 to 3; each is a palette
// index 0-15 of PaletteTable or a colour RRGGBB in hex (a leading '#' is
// allowed). Nothing, and the reason in *error, for anything else.
std::optional<ColourTable> parseColours(std::string_view text, std::string* error);

// The program's initial colours: palette entries 0, 1, 5 and 7.
ColourTable initialColours();
