/*
 * Turns Python values into the engine's rules, start lines and colour tables. Each fault raises a
 * TypeError or ValueError that repeats the value given. integerArgument is the one integer check
 * behind rule codes, start widths and colour ints. NumPy arrays are kept off that path even where
 * they pass PyIndex_Check. systemText and raiseError carry text in the system's encoding into
 * Python exceptions.
 */
#include "python/arguments.h"

#include <pybind11/numpy.h>

#include <cstdio>

#include "engine/rule_code.h"
#include "headless/colours.h"
#include "headless/start_line.h"

namespace stratilepy {

namespace {

std::string typeName(py::handle value) { return Py_TYPE(value.ptr())->tp_name; }

std::string shown(py::handle value) { return py::repr(value).cast<std::string>(); }

// Where the ten digits go wrong, in words.
[[noreturn]] void badDigits(py::handle rule, const std::string& text) {
    // py::len counts characters of the str, not bytes.
    const size_t length = py::len(rule);
    if (length != 10)
        throw py::value_error("rule " + shown(rule) + " has " + std::to_string(length) +
                              " characters: a rule is ten digits 0-3, entry 0 first");
    // Every character before the first fault is a digit, so bytes and characters count alike up to it.
    size_t at = 0;
    while (text[at] >= '0' && text[at] <= '3') ++at;
    // Indexing the str by character shows a multibyte character whole.
    const std::string digit = py::str(rule[py::int_(at)]).cast<std::string>();
    throw py::value_error("rule " + shown(rule) + " has '" + digit + "' as entry " + std::to_string(at) +
                          ": a rule is ten digits 0-3");
}

std::string colourItem(py::handle item) {
    // A str is passed through unchanged; parseColours judges it.
    if (py::isinstance<py::str>(item)) return item.cast<std::string>();
    if (!PyIndex_Check(item.ptr()))
        throw py::type_error("a colour is an int 0xRRGGBB or a str such as '5' (palette index) or 'FF8000', not " +
                             typeName(item));
    // An int is range-checked and written as six upper-case hex digits: 0xFF8000 gives "FF8000".
    // The buffer holds six digits and the terminator.
    const int64_t rgb = integerArgument(item, "colour", 0, 0xFFFFFF);
    char hex[8];
    std::snprintf(hex, sizeof hex, "%06X", static_cast<unsigned>(rgb));
    return hex;
}

}  // namespace

int64_t integerArgument(py::handle value, const char* what, int64_t min, int64_t max) {
    // Floats are refused here, as they have no __index__.
    if (!PyIndex_Check(value.ptr()) || py::isinstance<py::array>(value))
        throw py::type_error(std::string(what) + " must be a whole number (int), not " + typeName(value));
    // PyNumber_Index yields a plain int for NumPy integers and bools, so True counts as 1.
    const auto index = py::reinterpret_steal<py::object>(PyNumber_Index(value.ptr()));
    if (!index) throw py::error_already_set();
    int overflow = 0;
    // Values beyond long long set the overflow flag instead of raising. A result of -1 is an error
    // only when one is pending.
    const long long v = PyLong_AsLongLongAndOverflow(index.ptr(), &overflow);
    if (v == -1 && PyErr_Occurred()) throw py::error_already_set();
    // The message shows the converted int, so a NumPy scalar appears as a plain number.
    if (overflow != 0 || v < min || v > max)
        throw py::value_error(std::string(what) + " must be from " + std::to_string(min) + " to " +
                              std::to_string(max) + ", not " + shown(index));
    return v;
}

RuleTable ruleArgument(py::handle rule) {
    if (py::isinstance<py::str>(rule)) {
        const auto text = rule.cast<std::string>();
        if (const auto table = parseRuleDigits(text)) return *table;
        // badDigits always throws, so this branch never falls through.
        badDigits(rule, text);
    }
    if (!PyIndex_Check(rule.ptr()) || py::isinstance<py::array>(rule))
        throw py::type_error("rule must be a code (int) or ten digits 0-3 (str), not " + typeName(rule));
    // The cast cannot lose bits because the range was checked first.
    return ruleFromCode(static_cast<uint32_t>(integerArgument(rule, "rule code", 0, kRuleCodeCount - 1)));
}

std::vector<int16_t> startArgument(py::handle start, uint32_t seed) {
    // Only this path uses the seed.
    if (PyIndex_Check(start.ptr()) && !py::isinstance<py::array>(start))
        return randomLine(static_cast<int>(integerArgument(start, "width", kLineMin, kLineMax)), seed);
    const char* expected = "start must be a 1-D array of states 0-3 or a width (int), not ";
    // These are refused before array::ensure, so the message names their type rather than a
    // dimension or dtype fault.
    if (py::isinstance<py::str>(start) || py::isinstance<py::bytes>(start) || start.is_none())
        throw py::type_error(expected + typeName(start));
    const py::array cells = py::array::ensure(start);
    if (!cells) throw py::type_error(expected + typeName(start));
    if (cells.ndim() != 1)
        throw py::value_error("start must be one line: a 1-D array of states, not " + std::to_string(cells.ndim()) +
                              "-D");
    const char kind = cells.dtype().kind();
    // Only signed and unsigned integer dtypes pass; bool and float arrays do not.
    if (kind != 'i' && kind != 'u')
        throw py::type_error("start must hold integer states 0-3, not " + py::str(cells.dtype()).cast<std::string>());
    const auto width = static_cast<size_t>(cells.shape(0));
    if (width < size_t{kLineMin} || width > size_t{kLineMax})
        throw py::value_error("a line has " + std::to_string(kLineMin) + " to " + std::to_string(kLineMax) +
                              " cells; start has " + std::to_string(width));
    // Unsafe casting keeps every fault visible: a huge unsigned value turns negative.
    const auto values = py::array_t<int64_t, py::array::forcecast>::ensure(cells);
    if (!values) throw py::error_already_set();
    // Unchecked access is in bounds because i stays below shape(0).
    const auto v = values.unchecked<1>();
    std::vector<int16_t> line(width);
    for (size_t i = 0; i < width; ++i) {
        const int64_t s = v(static_cast<py::ssize_t>(i));
        // The check runs cell by cell, and the first bad index is the one reported.
        if (s < 0 || s > 3)
            throw py::value_error("start cell " + std::to_string(i) + " is " + std::to_string(s) +
                                  ": states are 0 to 3");
        line[i] = static_cast<int16_t>(s);
    }
    return line;
}

ColourTable coloursArgument(py::handle colours) {
    if (colours.is_none()) return initialColours();
    std::string text;
    if (py::isinstance<py::str>(colours)) {
        text = colours.cast<std::string>();
    } else if (py::isinstance<py::sequence>(colours) && !py::isinstance<py::bytes>(colours)) {
        const auto items = py::reinterpret_borrow<py::sequence>(colours);
        if (items.size() != 4)
            throw py::value_error("colours are four, one for each state 0 to 3; " + std::to_string(items.size()) +
                                  " given");
        // Items are joined into the same text as the str form: [0, 0xFF8000, '5', 'FFFFFF'] gives
        // "000000,FF8000,5,FFFFFF".
        for (size_t i = 0; i < 4; ++i) text += (i ? "," : "") + colourItem(items[i]);
    } else {
        throw py::type_error("colours must be four colours (ints 0xRRGGBB or str items), or a str 'A,B,C,D', not " +
                             typeName(colours));
    }
    size_t commas = 0;
    for (char c : text) commas += c == ',';
    // Exactly three commas means four fields. A str item holding its own comma, such as '1,2',
    // fails here.
    if (commas != 3)
        throw py::value_error("colours " + shown(colours) +
                              " are not four colours separated by commas, one for each state 0 to 3");
    std::string why;
    // On failure parseColours puts its reason in why, and that becomes the message.
    const auto table = parseColours(text, &why);
    if (!table) throw py::value_error(why);
    return *table;
}

py::str systemText(const std::string& text) {
    // The bytes are decoded with the file-system encoding. The new reference is stolen so it is
    // released once.
    auto decoded = py::reinterpret_steal<py::str>(
        PyUnicode_DecodeFSDefaultAndSize(text.data(), static_cast<py::ssize_t>(text.size())));
    if (!decoded) throw py::error_already_set();
    return decoded;
}

void raiseError(PyObject* type, const std::string& message) {
    // The decoded str becomes the exception's argument. error_already_set then carries the pending
    // error out to Python.
    PyErr_SetObject(type, systemText(message).ptr());
    throw py::error_already_set();
}

}  // namespace stratilepy
