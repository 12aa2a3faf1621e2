// stratile-survey's speed at width 256 and 256 generations: cell updates per
// second of the whole survey (steps, statistics and probes, counted at the
// survey's size) on one thread and on all, against the engine's own
// single-thread step rates on 16-bit and on 8-bit cells, and against the
// NumPy reference bench/survey_numpy.py on the same 1000 rules, whose CSV
// must agree with ours in the columns it computes. The survey's rate is per
// second of processor time of the whole process, so that other load on the
// machine does not count against it; the gain from more threads is in wall
// time and does.
#include <benchmark/benchmark.h>

#include "bench/fastest_reporter.h"

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <ctime>
#include <filesystem>
#include <fstream>
#include <map>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "engine/step8.h"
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

// The 16-bit step on one kernel, whichever the program would choose: on
// some CPUs another kernel is faster at this narrow width.
void engineStepOn(benchmark::State& state, StepKernel kernel) {
    const StepKernel chosen = activeStepKernel();
    setStepKernel(kernel);
    engineStep(state);
    setStepKernel(chosen);
}

void engineStep8(benchmark::State& state) {
    std::vector<uint8_t> cur(startLine().begin(), startLine().end()), next(kWidth);
    const RuleTable rule = AutomatonState{}.ruleTable;
    for (auto _ : state) {
        stepLine8(cur.data(), next.data(), kWidth, rule.data());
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

double processSeconds() {
    timespec t{};
    clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &t);
    return double(t.tv_sec) + double(t.tv_nsec) * 1e-9;
}

// The survey's rate over the 16-bit step's on `kernel`, taken in pairs: a
// survey of the rules on one thread, then the step for a few milliseconds,
// both in processor time. This machine's speed swings from one minute to the
// next, and the two halves of a pair see nearly the same speed, where the
// fastest of each, taken seconds apart, may not.
struct PairedRatio {
    double median, low, high;  // low and high: the quartiles
};
PairedRatio pairedRatio(StepKernel kernel) {
    constexpr int kPairs = 15, kSteps = 1 << 16;
    const StepKernel chosen = activeStepKernel();
    setStepKernel(kernel);
    std::vector<int16_t> cur(startLine()), next(kWidth);
    const RuleTable rule = AutomatonState{}.ruleTable;
    std::vector<double> ratios;
    for (int pair = 0; pair < kPairs; ++pair) {
        double from = processSeconds();
        MemorySink out;
        runSurvey(rules(), kParams, startLine(), probeLine(), 1, false, out);
        const double surveying = processSeconds() - from;
        from = processSeconds();
        for (int s = 0; s < kSteps; ++s) {
            stepLine(cur.data(), next.data(), kWidth, rule.data());
            cur.swap(next);
            benchmark::ClobberMemory();
        }
        const double stepping = processSeconds() - from;
        ratios.push_back((double(kRules) * kGenerations / surveying) / (double(kSteps) / stepping));
    }
    setStepKernel(chosen);
    std::sort(ratios.begin(), ratios.end());
    return {ratios[kPairs / 2], ratios[kPairs / 4], ratios[kPairs - 1 - kPairs / 4]};
}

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


const char* kernelName(StepKernel k) {
    switch (k) {
        case StepKernel::Portable: return "Portable";
        case StepKernel::SSE2: return "SSE2";
        case StepKernel::AVX2: return "AVX2";
        case StepKernel::AVX512: return "AVX512";
    }
    return "?";
}

}  // namespace

int main(int argc, char** argv) {
    benchmark::RegisterBenchmark("engine_step/256", engineStep)->ComputeStatistics("min", fastest);
    benchmark::RegisterBenchmark("engine_step8/256", engineStep8)->ComputeStatistics("min", fastest);
    for (StepKernel k : {StepKernel::SSE2, StepKernel::AVX2, StepKernel::AVX512})
        if (k != activeStepKernel() && cpuRunsStepKernel(k))
            benchmark::RegisterBenchmark((std::string("engine_step/256/") + kernelName(k)).c_str(), engineStepOn, k)
                ->ComputeStatistics("min", fastest);
    const int cores = std::max(1, static_cast<int>(std::thread::hardware_concurrency()));
    for (int t = 1; t <= cores; t *= 2)
        benchmark::RegisterBenchmark("survey/threads", survey)
            ->Arg(t)
            ->MeasureProcessCPUTime()
            ->Unit(benchmark::kMillisecond)
            ->ComputeStatistics("min", fastest);
    const auto reporter = bench::runBenchmarks(argc, argv, {
        "--benchmark_repetitions=5",
        "--benchmark_enable_random_interleaving=true",
    });
    if (!reporter) return 1;
    std::FILE* out = reporter->ratios();

    const double cells = double(kRules) * kWidth * kGenerations;
    auto rate = [](const std::map<std::string, double>& seconds, const std::string& name, double items) {
        const auto found = seconds.find(name);
        return found == seconds.end() || found->second <= 0 ? 0.0 : items / found->second;
    };
    const double step = rate(reporter->fastestCpu, "engine_step/256", kWidth);
    const double step8 = rate(reporter->fastestCpu, "engine_step8/256", kWidth);
    std::fprintf(out, "\nengine step, one thread, width %d: %.0f M cell updates/s on 16-bit cells (%s), %.0f M on 8-bit cells (%s)\n",
                 kWidth, step / 1e6, kernelName(activeStepKernel()), step8 / 1e6, kernelName(activeStep8Kernel()));
    const double one = rate(reporter->fastestCpu, "survey/threads/1", cells);
    if (one > 0 && step > 0 && step8 > 0)
        std::fprintf(out,
                     "survey, 1 thread: %.0f M cell updates per processor second = %.2f of the 16-bit step's rate, "
                     "%.2f of the 8-bit step's (goal: at least 0.25)\n",
                     one / 1e6, one / step, one / step8);
    // Against the fastest 16-bit kernel at this width, where another than
    // the chosen one is faster.
    double fastestStep = step;
    StepKernel fastestKernel = activeStepKernel();
    for (StepKernel k : {StepKernel::SSE2, StepKernel::AVX2, StepKernel::AVX512}) {
        const double r = rate(reporter->fastestCpu, std::string("engine_step/256/") + kernelName(k), kWidth);
        if (r > fastestStep) {
            fastestStep = r;
            fastestKernel = k;
        }
    }
    const char* fastestName = kernelName(fastestKernel);
    if (one > 0 && fastestStep > step)
        std::fprintf(out, "    the fastest 16-bit kernel at this width is %s: %.0f M cell updates/s; the survey is %.2f of it\n",
                     fastestName, fastestStep / 1e6, one / fastestStep);
    std::vector<StepKernel> paired = {activeStepKernel()};
    if (fastestKernel != activeStepKernel()) paired.push_back(fastestKernel);
    for (StepKernel k : paired) {
        const PairedRatio r = pairedRatio(k);
        std::fprintf(out, "    in 15 pairs of a survey and a %s 16-bit step: the survey is %.2f of the step's rate (quartiles %.2f-%.2f)\n",
                     kernelName(k), r.median, r.low, r.high);
    }
    const double oneWall = rate(reporter->fastestReal, "survey/threads/1", cells);
    for (int t = 2; t <= cores; t *= 2) {
        const std::string name = "survey/threads/" + std::to_string(t);
        const double wall = rate(reporter->fastestReal, name, cells), cpu = rate(reporter->fastestCpu, name, cells);
        if (wall > 0 && oneWall > 0)
            std::fprintf(out, "survey, %d threads: %.0f M cell updates per second of wall time, %.2fx one thread's; %.0f M per processor second\n",
                         t, wall / 1e6, wall / oneWall, cpu / 1e6);
    }
    MemorySink ours;
    runSurvey(rules(), kParams, startLine(), probeLine(), 1, false, ours);
    const double numpy = numpySeconds(referenceColumns(std::string(ours.bytes.begin(), ours.bytes.end())));
    if (numpy > 0 && one > 0) {
        const double oursSeconds = cells / one;
        std::fprintf(out, "NumPy reference, %d rules: %.2f s, same CSV; stratile-survey on one thread %.3f s: %.0fx faster\n",
                    kRules, numpy, oursSeconds, numpy / oursSeconds);
    }
    benchmark::Shutdown();
    return 0;
}
