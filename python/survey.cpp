#include "python/survey.h"

#include <pybind11/numpy.h>

#include <atomic>
#include <cstdio>
#include <cstdlib>

#include "analysis/survey_stats.h"
#include "engine/rule_code.h"
#include "headless/parallel.h"
#include "headless/start_line.h"
#include "python/arguments.h"

namespace stratilepy {

namespace {

// Rules a thread takes at a time: slow and fast rules balance out.
constexpr size_t kBlockRules = 64;

// The value the CSV's four decimal places give back when read.
double fourPlaces(double x) {
    char text[64];
    std::snprintf(text, sizeof text, "%.4f", x);
    return std::strtod(text, nullptr);
}

py::array_t<uint32_t> codesArgument(py::handle codes) {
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
    const auto values = py::array_t<int64_t, py::array::forcecast>::ensure(given);
    if (!values) throw py::error_already_set();
    const auto v = values.unchecked<1>();
    py::array_t<uint32_t> out(given.size());
    uint32_t* to = out.mutable_data();
    for (py::ssize_t i = 0; i < v.shape(0); ++i) {
        if (v(i) < 0 || v(i) >= int64_t{kRuleCodeCount})
            throw py::value_error("code " + std::to_string(v(i)) + " (item " + std::to_string(i) +
                                  ") is out of range: codes are 0 to " + std::to_string(kRuleCodeCount - 1));
        to[i] = static_cast<uint32_t>(v(i));
    }
    return out;
}

// The columns of the CSV, by name, in its order; rule and class are left to
// the caller (ten digits from the code, a name from the class number).
py::dict survey(py::handle codesGiven, py::handle width, py::handle generations, py::handle seed, py::handle threads,
                py::handle window, py::handle maxPeriod) {
    const py::array_t<uint32_t> codes = codesArgument(codesGiven);
    SurveyParams params;
    params.width = static_cast<int>(integerArgument(width, "width", kLineMin, kLineMax));
    params.generations = static_cast<int>(integerArgument(generations, "generations", 1, 1000000));
    params.window = static_cast<int>(integerArgument(window, "window", 1, 1000000));
    params.maxPeriod = static_cast<int>(integerArgument(maxPeriod, "max_period", 1, 1000000));
    const auto line = randomLine(params.width, static_cast<uint32_t>(integerArgument(seed, "seed", 0, 0xFFFFFFFF)));
    int threadCount = static_cast<int>(integerArgument(threads, "threads", 0, 1024));
    const size_t n = static_cast<size_t>(codes.size());
    const size_t blocks = (n + kBlockRules - 1) / kBlockRules;
    if (threadCount == 0) threadCount = defaultThreadCount();
    threadCount = static_cast<int>(std::min<size_t>(static_cast<size_t>(threadCount), std::max<size_t>(blocks, 1)));

    const auto rows = static_cast<py::ssize_t>(n);
    py::array_t<int64_t> code(rows);
    py::array_t<double> density({py::ssize_t{4}, rows});  // a row per state: each column contiguous
    py::array_t<int32_t> uniformAt(rows), cycleAt(rows), period(rows), shift(rows);
    py::array_t<double> entropy(rows), activity(rows), inputEntropy(rows), inputEntropySd(rows);
    py::array_t<uint8_t> ruleClass(rows);
    struct Columns {
        int64_t* code; double* density; int32_t *uniformAt, *cycleAt, *period, *shift;
        double *entropy, *activity, *inputEntropy, *inputEntropySd; uint8_t* ruleClass;
    } c{code.mutable_data(), density.mutable_data(), uniformAt.mutable_data(), cycleAt.mutable_data(),
        period.mutable_data(), shift.mutable_data(), entropy.mutable_data(), activity.mutable_data(),
        inputEntropy.mutable_data(), inputEntropySd.mutable_data(), ruleClass.mutable_data()};
    const uint32_t* todo = codes.data();

    // Made here, so that a size too large for memory is a MemoryError, not a lost thread.
    std::vector<RuleSurveyor> surveyors;
    surveyors.reserve(static_cast<size_t>(threadCount));
    for (int t = 0; t < threadCount; ++t) surveyors.emplace_back(params, line);
    {
        py::gil_scoped_release release;
        std::atomic<size_t> next{0};
        forEachIndex(surveyors.size(), threadCount, [&](size_t t) {
            for (size_t b; (b = next++) < blocks;) {
                for (size_t i = b * kBlockRules; i < std::min(n, (b + 1) * kBlockRules); ++i) {
                    const RuleStats s = surveyors[t].survey(todo[i]);
                    const double w = params.width;
                    c.code[i] = s.code;
                    for (size_t k = 0; k < 4; ++k) c.density[k * n + i] = fourPlaces(s.finalCounts[k] / w);
                    c.uniformAt[i] = s.uniformAt;
                    c.cycleAt[i] = s.cycleAt;
                    c.period[i] = s.cycleAt >= 0 ? s.period : 0;
                    c.shift[i] = s.cycleAt >= 0 ? s.shift : 0;
                    c.entropy[i] = fourPlaces(s.entropy);
                    c.activity[i] = fourPlaces(s.activity);
                    c.inputEntropy[i] = fourPlaces(s.inputEntropy);
                    c.inputEntropySd[i] = fourPlaces(s.inputEntropySd);
                    c.ruleClass[i] = static_cast<uint8_t>(s.ruleClass);
                }
            }
        });
    }
    py::dict columns;
    columns["code"] = code;
    for (int k = 0; k < 4; ++k) columns[py::str("density" + std::to_string(k))] = density[py::int_(k)];
    columns["uniform_at"] = uniformAt;
    columns["cycle_at"] = cycleAt;
    columns["period"] = period;
    columns["shift"] = shift;
    columns["entropy"] = entropy;
    columns["activity"] = activity;
    columns["input_entropy"] = inputEntropy;
    columns["input_entropy_sd"] = inputEntropySd;
    columns["class"] = ruleClass;
    return columns;
}

}  // namespace

void defineSurvey(py::module_& m) {
    py::list names;
    for (auto c : {RuleClass::Uniform, RuleClass::Periodic, RuleClass::Disordered, RuleClass::Complex})
        names.append(className(c));
    m.attr("CLASS_NAMES") = py::tuple(names);
    m.def("codes", &codesArgument, py::arg("codes"), "The codes as a uint32 array, each checked to be 0-1048575.");
    m.def("survey", &survey, py::arg("codes"), py::arg("width"), py::arg("generations"), py::arg("seed"),
          py::arg("threads"), py::arg("window"), py::arg("max_period"),
          "The survey's columns for the codes: name -> array; class as its number in CLASS_NAMES.");
}

}  // namespace stratilepy
