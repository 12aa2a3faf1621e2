/*
 * Gives Python the program's own reader and writer of rule files. Reading refuses anything but a
 * regular file, reads at most kRuleFileMaxBytes with the interpreter's lock released, parses the
 * bytes and hands the record back as a tuple of Python and NumPy values. Writing checks the
 * arguments into a RuleFileRecord, serialises it, and writes it through OutputFile's open, write
 * and commit with the lock released. Parse faults raise RuleFileError, a ValueError created by
 * defineRuleFiles, which must run before any read.
 */
#include "python/rule_files.h"

#include <pybind11/numpy.h>

#include "engine/rule_code.h"
#include "files/format/file_bytes.h"
#include "files/format/output_file.h"
#include "files/format/rule_file.h"
#include "python/arguments.h"

namespace stratilepy {

namespace {

// Stays null until defineRuleFiles creates it; readRuleFile raises parse faults through it.
PyObject* ruleFileError = nullptr;  // stratile.RuleFileError, a ValueError

// (description as bytes, rule code, colours 0xRRGGBB, upwards, cells)
py::tuple readRuleFile(const py::bytes& path) {
    const auto name = path.cast<std::string>();
    // As the program opens them: a FIFO or device could keep the caller
    // waiting for bytes that never come.
    if (const auto kind = notARegularFile(name)) raiseError(PyExc_OSError, name + " cannot be opened: " + *kind);
    FileBytes file;
    {
        py::gil_scoped_release release;
        // Only the fields: copies padded to a block size read as they are.
        file = readFileStart(name, kRuleFileMaxBytes);
    }
    if (!file.ok) raiseError(PyExc_OSError, file.message);
    const RuleFileRead read = parseRuleFile(file.bytes);
    // Parse faults are prefixed with the path, so the caller sees which file failed.
    if (!read.status.ok()) raiseError(ruleFileError, name + ": " + read.status.message);
    const RuleFileRecord& r = read.record;
    RuleTable rule{};
    // Copied entry by entry, because the record and the table hold their entries in different
    // types.
    for (size_t i = 0; i < rule.size(); ++i) rule[i] = r.rule[i];
    py::list colours;
    for (uint32_t c : r.colours) colours.append(swapRedBlue(c));
    py::array_t<uint8_t> cells(static_cast<py::ssize_t>(r.cells.size()));
    std::copy(r.cells.begin(), r.cells.end(), cells.mutable_data());
    return py::make_tuple(py::bytes(r.description), codeFromRule(rule), py::tuple(colours), r.drawUpwards, cells);
}

void writeRuleFile(const py::bytes& path, const py::bytes& description, py::handle rule, py::handle start,
                   py::handle colours, bool upwards) {
    RuleFileRecord record;
    record.description = description.cast<std::string>();
    const RuleTable table = ruleArgument(rule);
    for (size_t i = 0; i < table.size(); ++i) record.rule[i] = static_cast<uint8_t>(table[i]);
    // Seed 1 is fixed because this writer takes no seed; each cell is narrowed from int16 to
    // uint8.
    for (int16_t cell : startArgument(start, 1)) record.cells.push_back(static_cast<uint8_t>(cell));
    record.colours = coloursArgument(colours);
    record.drawUpwards = upwards;
    const RuleFileBytes bytes = serialiseRuleFile(record);
    // Serialisation faults raise ValueError before any file is opened.
    if (!bytes.status.ok()) throw py::value_error(bytes.status.message);
    const auto name = path.cast<std::string>();
    OutputFile out;
    bool written = false;
    {
        py::gil_scoped_release release;
        // The && chain stops at the first failing step, so commit runs only after a full write;
        // out.message() is raised if any step fails.
        written = out.open(name) && out.write(bytes.bytes.data(), bytes.bytes.size()) && out.commit();
    }
    if (!written) raiseError(PyExc_OSError, out.message());
}

}  // namespace

void defineRuleFiles(py::module_& m) {
    // Kept for the life of the process, as the module itself is.
    ruleFileError = PyErr_NewExceptionWithDoc("stratile.RuleFileError",
                                              "A file that is not a sound rule file; the message says why.",
                                              PyExc_ValueError, nullptr);
    // A null result means Python already has the error set, and error_already_set carries it out
    // of module setup.
    if (ruleFileError == nullptr) throw py::error_already_set();
    m.add_object("RuleFileError", py::handle(ruleFileError));
    m.def("read_rule_file", &readRuleFile, py::arg("path"),
          "(description bytes, code, colours 0xRRGGBB, upwards, cells) of the rule file at path (bytes).");
    m.def("write_rule_file", &writeRuleFile, py::arg("path"), py::arg("description"), py::arg("rule"),
          py::arg("start"), py::arg("colours"), py::arg("upwards"),
          "Writes a rule file to path (bytes), complete or not at all.");
}

}  // namespace stratilepy
