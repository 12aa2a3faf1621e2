// stratile-survey's speed at width 256 and 256 generations: cell updates per
// second of the whole survey (steps, statistics and probes, counted at the
// survey's size) on one thread and on all, against the engine's own
// single-thread step rate, and against the NumPy reference
// bench/survey_numpy.py on the same 1000 rules, whose CSV must agree with
// ours in the columns it computes.
#include <benchmark/benchmark.h>

#include "bench/fastest_reporter.h"

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <map>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "engine/step_kernel.h"
#include "files/format/byte_sink.h"
#include "engine/rule_code.h"
#include "headless/start_line.h"
#include "headless/survey_run.h"

namespace {

constexpr int kWidth = 256, kGenerations = 256, kRules = 1000;

const SurveyParams kParams{kWidth, kGenerations, 64, 256};

// 1000 quiescent rules spread over all 262144.
const std::vector<uint32_t>& rules() {
    static const std::vector<uint32_t> codes = [] {
        std::vector<uint32_t> c;
        for (uint32_t i = 0; i < kRules; ++i) c.push_back(i * 262 * 4);
        return c;
    }();
    return codes;
}

const std::vector<int16_t>& startLine() {
    static const std::vector<int16_t> line = randomLine(kWidth, 1);
    return line;
}

const std::vector<int16_t>& probeLine() {
    static const std::vector<int16_t> line = randomLine(kWidth * kProbeScale, 1);
    return line;
}

// Our CSV without the columns the reference leaves out (the last two).
std::string referenceColumns(const std::string& csv) {
    std::stringstream in(csv);
    std::string out;
    for (std::string line; std::getline(in, line);) {
        size_t cut = line.size();
        for (int i = 0; i < 2 && cut != std::string::npos; ++i) cut = line.rfind(',', cut - 1);
        out += line.substr(0, cut) + "\n";
    }
    return out;
}

void engineStep(benchmark::State& state) {
    std::vector<int16_t> cur(startLine()), next(kWidth);
    const RuleTable rule = AutomatonState{}.ruleTable;
    for (auto _ : state) {
        stepLine(cur.data(), next.data(), kWidth, rule.data());
        cur.swap(next);
        benchmark::ClobberMemory();
    }
    state.SetItemsProcessed(state.iterations() * kWidth);
}

void survey(benchmark::State& state) {
    const int threads = static_cast<int>(state.range(0));
    for (auto _ : state) {
        MemorySink out;
        runSurvey(rules(), kParams, startLine(), probeLine(), threads, false, out);
        benchmark::DoNotOptimize(out.bytes.data());
    }
    state.SetItemsProcessed(state.iterations() * int64_t{kRules} * kWidth * kGenerations);
}

double fastest(const std::vector<double>& times) { return *std::min_element(times.begin(), times.end()); }


// Runs the NumPy reference on our rules; its seconds, or 0 when it could
// not run or its results differ from ours.
double numpySeconds(const std::string& ours) {
    const std::string folder = std::filesystem::temp_directory_path() / "stratile-survey-bench";
    std::filesystem::create_directories(folder);
    {
        std::ofstream list(folder + "/codes.txt");
        for (uint32_t c : rules()) list << c << "\n";
    }
    const char* python = std::getenv("PYTHON") ? std::getenv("PYTHON") : "python3";
    const std::string command = std::string(python) + " " STRATILE_SOURCE_DIR "/bench/survey_numpy.py --codes-file " +
                                folder + "/codes.txt > " + folder + "/numpy.csv 2> " + folder + "/numpy.err";
    if (std::system(command.c_str()) != 0) {
        std::fprintf(stderr, "NumPy reference did not run (%s); see %s/numpy.err\n", command.c_str(), folder.c_str());
        return 0;
    }
    std::stringstream csv, err;
    csv << std::ifstream(folder + "/numpy.csv").rdbuf();
    err << std::ifstream(folder + "/numpy.err").rdbuf();
    if (csv.str() != ours) {
        std::fprintf(stderr, "NumPy reference disagrees with stratile-survey: compare %s/numpy.csv\n", folder.c_str());
        std::ofstream(folder + "/ours.csv") << ours;
        return 0;
    }
    double seconds = 0;
    std::sscanf(err.str().c_str(), "seconds %lf", &seconds);
    return seconds;
}

}  // namespace

int main(int argc, char** argv) {
    benchmark::RegisterBenchmark("engine_step/256", engineStep)->ComputeStatistics("min", fastest);
    const int cores = std::max(1, static_cast<int>(std::thread::hardware_concurrency()));
    for (int t = 1; t <= cores; t *= 2)
        benchmark::RegisterBenchmark("survey/threads", survey)->Arg(t)->UseRealTime()->Unit(benchmark::kMillisecond);
    const auto reporter = bench::runBenchmarks(argc, argv, {
        "--benchmark_repetitions=5",
        "--benchmark_enable_random_interleaving=true",
    });
    if (!reporter) return 1;
    std::FILE* out = reporter->ratios();

    const auto& r = reporter->bestRate;
    const double step = r.count("engine_step/256") ? r.at("engine_step/256") : 0;
    std::fprintf(out, "\nengine step, one thread, width %d: %.0f M cell updates/s\n", kWidth, step / 1e6);
    double one = 0;
    for (int t = 1; t <= cores; t *= 2) {
        const std::string name = "survey/threads/" + std::to_string(t);
        if (!r.count(name)) continue;
        if (t == 1) one = r.at(name);
        std::fprintf(out, "survey, %d thread%s: %.0f M cell updates/s = %.2f of the step rate, %.2fx one thread\n", t,
                    t == 1 ? "" : "s", r.at(name) / 1e6, r.at(name) / step, one > 0 ? r.at(name) / one : 0.0);
    }
    MemorySink ours;
    runSurvey(rules(), kParams, startLine(), probeLine(), 1, false, ours);
    const double numpy = numpySeconds(referenceColumns(std::string(ours.bytes.begin(), ours.bytes.end())));
    if (numpy > 0 && one > 0) {
        const double oursSeconds = double(kRules) * kWidth * kGenerations / one;
        std::fprintf(out, "NumPy reference, %d rules: %.2f s, same CSV; stratile-survey on one thread %.3f s: %.0fx faster\n",
                    kRules, numpy, oursSeconds, numpy / oursSeconds);
    }
    benchmark::Shutdown();
    return 0;
}
