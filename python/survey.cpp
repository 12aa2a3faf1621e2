// The survey through stratile-survey's own runner: its CSV lines are read
// into NumPy columns as they come, so the table holds the CSV's values.
#include "python/survey.h"

#include <pybind11/numpy.h>

#include <algorithm>
#include <charconv>
#include <cstring>
#include <string_view>

#include "analysis/survey_stats.h"
#include "engine/rule_code.h"
#include "headless/parallel.h"
#include "headless/start_line.h"
#include "headless/survey_run.h"
#include "python/arguments.h"

namespace stratilepy {

namespace {

// How a CSV field is read: Whole as an int64; WholeOrEmpty the same, but an empty field is also
// allowed; Real as a double that must not be empty; Text kept as it is.
enum class Kind { Whole, WholeOrEmpty, Real, Text };
struct ColumnSpec {
    const char* name;
    Kind kind;
};
// The CSV's columns in its order; the runner's header must name these.
constexpr ColumnSpec kColumns[] = {
    {"code", Kind::Whole},          {"rule", Kind::Text},         {"density0", Kind::Real},
    {"density1", Kind::Real},       {"density2", Kind::Real},     {"density3", Kind::Real},
    {"uniform_at", Kind::WholeOrEmpty}, {"cycle_at", Kind::WholeOrEmpty}, {"period", Kind::WholeOrEmpty},
    {"shift", Kind::WholeOrEmpty},  {"entropy", Kind::Real},      {"activity", Kind::Real},
    {"input_entropy", Kind::Real},  {"input_entropy_sd", Kind::Real}, {"complexity", Kind::Real},
    {"class", Kind::Text},
};
constexpr size_t kColumnCount = std::size(kColumns);

// Lines kept for the cycle search by all threads together, as
// stratile-survey allows them.
constexpr int64_t kHistoryBudgetBytes = int64_t{256} << 20;

// Holds one CSV column. Only the vectors of its Kind are filled, and for WholeOrEmpty, whole and
// empty grow together with one entry per row.
struct Column {
    std::vector<int64_t> whole;
    std::vector<uint8_t> empty;
    std::vector<double> real;
    std::vector<std::string> text;
};

// Takes the runner's CSV and keeps each field in its column.
class CsvColumns : public ByteSink {
public:
    // Bytes come in chunks that need not end at a line's end. Each complete line goes to line(),
    // and the tail after the last '\n' waits in pending_ for the next write. With chunks "ab\nc"
    // and "d\n", the first call reads "ab" and keeps "c"; the second reads "cd". The first bad
    // line stops the run, with fault() saying why.
    bool write(const void* data, size_t size) override {
        pending_.append(static_cast<const char*>(data), size);
        size_t start = 0;
        for (size_t end; (end = pending_.find('\n', start)) != std::string::npos; start = end + 1)
            if (!line(std::string_view(pending_).substr(start, end - start))) return false;
        pending_.erase(0, start);
        return true;
    }

    const std::string& fault() const { return fault_; }

    // Builds the dictionary survey returns, one entry per kColumns name in order; only
    // WholeOrEmpty columns get a bool mask in place of None.
    py::dict take() {
        py::dict out;
        for (size_t c = 0; c < kColumnCount; ++c) {
            Column& col = columns_[c];
            py::object values, empty = py::none();
            switch (kColumns[c].kind) {
                case Kind::WholeOrEmpty:
                    // The flags are kept as uint8_t 0 or 1 because std::vector<bool> has no data()
                    // to point NumPy at; read as bool, they form the mask.
                    empty = py::array_t<bool>(static_cast<py::ssize_t>(col.empty.size()),
                                              reinterpret_cast<const bool*>(col.empty.data()));
                    [[fallthrough]];
                case Kind::Whole:
                    values = py::array_t<int64_t>(static_cast<py::ssize_t>(col.whole.size()), col.whole.data());
                    break;
                case Kind::Real:
                    values = py::array_t<double>(static_cast<py::ssize_t>(col.real.size()), col.real.data());
                    break;
                case Kind::Text: {
                    // Text becomes fixed-width bytes sized by the longest field, at least 1 so the
                    // dtype never has width 0. Fields "ab" and "abcd" give S4, with "ab" followed
                    // by two zero bytes.
                    size_t width = 1;
                    for (const auto& t : col.text) width = std::max(width, t.size());
                    const std::vector<py::ssize_t> shape{static_cast<py::ssize_t>(col.text.size())};
                    py::array text(py::dtype("S" + std::to_string(width)), shape);
                    auto* bytes = static_cast<char*>(text.mutable_data());
                    // Zero fill pads the shorter fields, which NumPy's S type reads back without
                    // the trailing zeros.
                    std::memset(bytes, 0, width * col.text.size());
                    for (size_t i = 0; i < col.text.size(); ++i) std::memcpy(bytes + i * width, col.text[i].data(), col.text[i].size());
                    values = text;
                    break;
                }
            }
            out[kColumns[c].name] = py::make_tuple(values, empty);
        }
        return out;
    }

private:
    bool refuse(const std::string& why) {
        fault_ = "the survey's CSV " + why;
        return false;
    }

    // Splits a line at every comma, with no quoting, counting all fields but keeping only the
    // first kColumnCount. The first line must be the header naming kColumns in order; each later
    // line adds one value to every column. For "a,b" the loop keeps "a" and "b" and breaks with n
    // at 1, so n becomes 2.
    bool line(std::string_view text) {
        std::string_view fields[kColumnCount];
        size_t n = 0;
        for (size_t from = 0;; ++n) {
            const size_t comma = text.find(',', from);
            // For the last field the length is npos, which takes the rest of the line.
            if (n < kColumnCount) fields[n] = text.substr(from, comma == std::string_view::npos ? comma : comma - from);
            if (comma == std::string_view::npos) break;
            from = comma + 1;
        }
        // A line with any other number of fields stops the whole run.
        if (++n != kColumnCount) return refuse("has " + std::to_string(n) + " columns, not the " +
                                                std::to_string(kColumnCount) + " this module reads: " + std::string(text));
        if (!headerRead_) {
            headerRead_ = true;
            for (size_t c = 0; c < kColumnCount; ++c)
                if (fields[c] != kColumns[c].name) return refuse("header is not the one this module reads: " + std::string(text));
            return true;
        }
        for (size_t c = 0; c < kColumnCount; ++c)
            if (!field(columns_[c], kColumns[c].kind, fields[c]))
                return refuse("has '" + std::string(fields[c]) + "' as its " + kColumns[c].name);
        return true;
    }

    // Appends the field to its column and reports whether it parsed. Whole and Real must consume
    // all of the text, so "12x" fails with at pointing at 'x'. An empty WholeOrEmpty field stores
    // -1 and sets its empty flag, while an empty Whole field fails in from_chars.
    static bool field(Column& col, Kind kind, std::string_view text) {
        const char* end = text.data() + text.size();
        switch (kind) {
            case Kind::WholeOrEmpty:
                col.empty.push_back(text.empty());
                if (text.empty()) {
                    col.whole.push_back(-1);
                    return true;
                }
                [[fallthrough]];
            case Kind::Whole: {
                int64_t v = 0;
                const auto [at, error] = std::from_chars(text.data(), end, v);
                col.whole.push_back(v);
                return error == std::errc{} && at == end;
            }
            case Kind::Real: {
                double v = 0;
                const auto [at, error] = std::from_chars(text.data(), end, v);
                col.real.push_back(v);
                return !text.empty() && error == std::errc{} && at == end;
            }
            case Kind::Text:
                col.text.emplace_back(text);
                return true;
        }
        return false;
    }

    std::string pending_, fault_;
    bool headerRead_ = false;
    Column columns_[kColumnCount];
};

// Accepts any 1-D array or sequence of integers and returns them as codes, after checking that
// each lies in 0 to kRuleCodeCount - 1. Strings, bytes and None are refused first with a
// TypeError, before NumPy could make an array of them.
std::vector<uint32_t> codesArgument(py::handle codes) {
    const char* expected = "codes must be a 1-D array or sequence of rule codes (ints), not ";
    if (py::isinstance<py::str>(codes) || py::isinstance<py::bytes>(codes) || codes.is_none())
        throw py::type_error(expected + std::string(Py_TYPE(codes.ptr())->tp_name));
    const py::array given = py::array::ensure(codes);
    if (!given) throw py::type_error(expected + std::string(Py_TYPE(codes.ptr())->tp_name));
    if (given.ndim() != 1) throw py::value_error("codes must be 1-D, not " + std::to_string(given.ndim()) + "-D");
    // An empty list comes as floats; it holds no code to be wrong.
    const char kind = given.dtype().kind();
    if (kind != 'i' && kind != 'u' && given.size() > 0)
        throw py::type_error("codes must be integers, not " + py::str(given.dtype()).cast<std::string>());
    // forcecast turns any integer dtype into int64, so the range check reads every element the
    // same way.
    const auto values = py::array_t<int64_t, py::array::forcecast>::ensure(given);
    if (!values) throw py::error_already_set();
    const auto v = values.unchecked<1>();
    std::vector<uint32_t> out(static_cast<size_t>(v.shape(0)));
    for (py::ssize_t i = 0; i < v.shape(0); ++i) {
        if (v(i) < 0 || v(i) >= int64_t{kRuleCodeCount})
            throw py::value_error("code " + std::to_string(v(i)) + " (item " + std::to_string(i) +
                                  ") is out of range: codes are 0 to " + std::to_string(kRuleCodeCount - 1));
        out[static_cast<size_t>(i)] = static_cast<uint32_t>(v(i));
    }
    return out;
}

// Checks every argument, caps the threads by memory and draws the start and probe lines. It then
// runs stratile-survey's runner with the lock released, the CSV landing in a CsvColumns; a failed
// run raises RuntimeError with the parser's fault.
py::dict survey(py::handle codesGiven, py::handle width, py::handle generations, py::handle seed, py::handle threads,
                py::handle window, py::handle maxPeriod) {
    const std::vector<uint32_t> codes = codesArgument(codesGiven);
    SurveyParams params;
    params.width = static_cast<int>(integerArgument(width, "width", kLineMin, kLineMax));
    params.generations = static_cast<int>(integerArgument(generations, "generations", 1, 1000000));
    params.window = static_cast<int>(integerArgument(window, "window", 1, 1000000));
    params.maxPeriod = static_cast<int>(integerArgument(maxPeriod, "max_period", 1, 1000000));
    const auto firstSeed = static_cast<uint32_t>(integerArgument(seed, "seed", 0, 0xFFFFFFFF));
    int threadCount = static_cast<int>(integerArgument(threads, "threads", 0, 1024));
    // Bytes of line history for one thread, computed in int64 so that max_period and width at
    // their limits cannot overflow: max_period 1000 at width 1000 keeps 1001 * 1000 * 2 =
    // 2,002,000 bytes.
    const int64_t history = (int64_t{params.maxPeriod} + 1) * params.width * 2;
    if (history > kHistoryBudgetBytes)
        throw py::value_error("max_period " + std::to_string(params.maxPeriod) + " at width " +
                              std::to_string(params.width) + " would keep " + std::to_string(history >> 20) +
                              " MiB of lines for the cycle search; at most 256 MiB");
    // Zero threads means the default count.
    if (threadCount == 0) threadCount = defaultThreadCount();
    // Threads are capped so that all their histories fit the budget; since one history already
    // fits, the cap is at least 1. At 2,002,000 bytes each, 268,435,456 / 2,002,000 allows 134
    // threads.
    threadCount = static_cast<int>(std::min<int64_t>(threadCount, kHistoryBudgetBytes / history));
    // As stratile-survey draws them, and with the interpreter's lock held:
    // the generator is the program's one.
    const auto start = randomLine(params.width, firstSeed);
    const auto probe = randomLine(params.width * kProbeScale, firstSeed);
    CsvColumns columns;
    bool done = false;
    {
        py::gil_scoped_release release;
        done = runSurvey(codes, params, start, probe, threadCount, true, columns);
    }
    if (!done) throw std::runtime_error(columns.fault());
    return columns.take();
}

}  // namespace

void defineSurvey(py::module_& m) {
    py::list names;
    for (const ColumnSpec& c : kColumns) names.append(c.name);
    // The column names in the CSV's order, the same keys survey's dictionary has.
    m.attr("SURVEY_COLUMNS") = py::tuple(names);
    m.def(
        "codes",
        [](py::handle codes) {
            // Runs the same checks survey makes, so callers can validate codes on their own.
            const std::vector<uint32_t> checked = codesArgument(codes);
            return py::array_t<uint32_t>(static_cast<py::ssize_t>(checked.size()), checked.data());
        },
        py::arg("codes"), "The codes as a uint32 array, each checked to be 0-1048575.");
    m.def("survey", &survey, py::arg("codes"), py::arg("width"), py::arg("generations"), py::arg("seed"),
          py::arg("threads"), py::arg("window"), py::arg("max_period"),
          "stratile-survey's CSV for the codes as columns: name -> (values, None or where the field is empty).");
}

}  // namespace stratilepy
