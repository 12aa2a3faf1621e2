// Python arguments to the engine's values: every check the engine relies on
// (states 0..3, lines of 2..32767 cells) is made here, and a fault becomes a
// ValueError or TypeError that says what was given and what is expected.
#pragma once

#include <pybind11/pybind11.h>

#include <cstdint>
#include <string>
#include <vector>

#include "engine/automaton.h"

namespace stratilepy {

namespace py = pybind11;

constexpr int kLineMin = 2, kLineMax = 32767;  // the program's line widths

// A code 0..1048575 (int or any integer) or ten digits 0-3 (str).
RuleTable ruleArgument(py::handle rule);
// A whole number within [min, max]; `what` names it in messages.
int64_t integerArgument(py::handle value, const char* what, int64_t min, int64_t max);
// A 1-D array of integer states 0..3 of 2..32767 cells, or an int width
// (then the program's random line from `seed`).
std::vector<int16_t> startArgument(py::handle start, uint32_t seed);
// None (the program's initial colours), four items separated by commas as
// the command takes them, or a sequence of four: ints 0xRRGGBB or items as
// the command takes them.
ColourTable coloursArgument(py::handle colours);

// The program's COLORREF 0x00BBGGRR as Python's 0xRRGGBB (and back: the
// two mirror each other).
inline uint32_t swapRedBlue(uint32_t c) { return ((c >> 16) & 0xFF) | (c & 0xFF00) | ((c & 0xFF) << 16); }

// Text the system gave in its own encoding (file names in messages) as str.
py::str systemText(const std::string& text);
// Raises `type` (PyExc_OSError, ...) with a message that may name a file.
[[noreturn]] void raiseError(PyObject* type, const std::string& message);

}  // namespace stratilepy
