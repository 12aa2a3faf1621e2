// The generation step, plain reference loop against the vectorised variants,
// alone and combined with drawing the row. Prints per width how many times
// faster each variant is than the reference measured in the same run.
#include <benchmark/benchmark.h>

#include "bench/fastest_reporter.h"

#include <algorithm>
#include <cstdio>
#include <functional>
#include <map>
#include <random>
#include <string>
#include <vector>

#include "engine/step_kernel.h"

namespace {

const int widths[] = {1024, 1920, 3840, 32767};

struct Kernel {
    StepKernel kind;
    const char* name;
};
const Kernel kernels[] = {{StepKernel::Portable, "Portable"}, {StepKernel::SSE2, "SSE2"}, {StepKernel::AVX2, "AVX2"}, {StepKernel::AVX512, "AVX512"}};

struct Lines {
    std::vector<int16_t> a, b;
    std::vector<uint32_t> pixels;
    const int16_t rule[10] = {0, 2, 3, 1, 1, 2, 3, 0, 0, 3};
    const uint32_t colours[4] = {0x000000, 0xFF0000, 0xFF00FF, 0xFFFFFF};

    explicit Lines(int width) : a(width), b(width), pixels(width) {
        std::mt19937 random(7);
        for (auto& cell : a) cell = static_cast<int16_t>(random() % 4);
    }
};

// The run loop's row done cell by cell: draw the cell, then compute its
// next state.
void referenceStepDraw(const int16_t* cur, int16_t* next, int width, const int16_t* rule, const uint32_t* colours,
                       uint32_t* pixels) {
    const int last = width - 1;
    pixels[0] = colours[cur[0]];
    next[0] = rule[static_cast<int16_t>(cur[0] + cur[1] + cur[last])];
    for (int i = 1; i < last; ++i) {
        pixels[i] = colours[cur[i]];
        next[i] = rule[static_cast<int16_t>(cur[i] + cur[i - 1] + cur[i + 1])];
    }
    pixels[last] = colours[cur[last]];
    next[last] = rule[static_cast<int16_t>(cur[last] + cur[0] + cur[last - 1])];
}

std::string benchName(const char* what, const char* variant, int width) {
    char name[64];
    std::snprintf(name, sizeof name, "%s/%s/%d", what, variant, width);
    return name;
}

// Each iteration steps the line of the one before, as the run loop does.
template <typename Step>
void runSteps(benchmark::State& state, int width, Step step) {
    Lines lines(width);
    int16_t* cur = lines.a.data();
    int16_t* next = lines.b.data();
    for (auto _ : state) {
        step(cur, next, lines);
        std::swap(cur, next);
        benchmark::ClobberMemory();
    }
    state.SetItemsProcessed(state.iterations() * width);
}

// Other work on the machine slows some repetitions down; the fastest one is
// the kernel's own speed.
double fastest(const std::vector<double>& times) { return *std::min_element(times.begin(), times.end()); }

void add(const std::string& name, std::function<void(benchmark::State&)> body) {
    benchmark::RegisterBenchmark(name.c_str(), std::move(body))->ComputeStatistics("min", fastest);
}

void registerAll() {
    for (int width : widths) {
        add(benchName("step", "reference", width), [width](benchmark::State& state) {
            runSteps(state, width, [width](const int16_t* cur, int16_t* next, Lines& lines) {
                stepLineReference(cur, next, width, lines.rule);
            });
        });
        add(benchName("draw", "reference", width), [width](benchmark::State& state) {
            runSteps(state, width, [width](const int16_t* cur, int16_t* next, Lines& lines) {
                referenceStepDraw(cur, next, width, lines.rule, lines.colours, lines.pixels.data());
            });
        });
        for (const Kernel& k : kernels) {
            add(benchName("step", k.name, width), [width, k](benchmark::State& state) {
                if (!setStepKernel(k.kind)) return state.SkipWithError("CPU lacks this variant");
                runSteps(state, width, [width](const int16_t* cur, int16_t* next, Lines& lines) {
                    stepLine(cur, next, width, lines.rule);
                });
            });
            add(benchName("draw", k.name, width), [width, k](benchmark::State& state) {
                if (!setStepKernel(k.kind)) return state.SkipWithError("CPU lacks this variant");
                runSteps(state, width, [width](const int16_t* cur, int16_t* next, Lines& lines) {
                    stepLineDraw(cur, next, width, lines.rule, lines.colours, lines.pixels.data(), 0, width);
                });
            });
        }
    }
}

void printRatios(std::FILE* out, const std::map<std::string, double>& best, const char* kernel) {
    for (int width : widths) {
        for (const char* what : {"step", "draw"}) {
            const auto reference = best.find(benchName(what, "reference", width));
            const auto variant = best.find(benchName(what, kernel, width));
            if (reference == best.end() || variant == best.end()) continue;
            std::fprintf(out, "ratio width=%d: %.1fx (%s %s vs reference)\n", width, reference->second / variant->second,
                        kernel, what);
        }
    }
}

}  // namespace

int main(int argc, char** argv) {
    const StepKernel chosen = activeStepKernel();
    registerAll();
    // By default every benchmark runs in several short repetitions in random
    // order, so that a burst of other load hits reference and variants alike;
    // flags given on the command line come later and win.
    const auto reporter = bench::runBenchmarks(argc, argv, {
        "--benchmark_repetitions=25",
        "--benchmark_enable_random_interleaving=true",
        "--benchmark_min_time=0.01",
        "--benchmark_report_aggregates_only=true",
    });
    if (!reporter) return 1;
    setStepKernel(chosen);

    const char* chosenName = chosen == StepKernel::AVX512 ? "AVX512"
                             : chosen == StepKernel::AVX2 ? "AVX2"
                             : chosen == StepKernel::SSE2 ? "SSE2"
                                                          : "Portable";
    std::fprintf(reporter->ratios(), "\nKernel chosen for this CPU: %s\n", chosenName);
    printRatios(reporter->ratios(), reporter->fastestCpu, chosenName);
    for (const Kernel& k : kernels)
        if (k.kind != chosen) printRatios(reporter->ratios(), reporter->fastestCpu, k.name);
    benchmark::Shutdown();
    return 0;
}
