// The generation step, plain reference loop against the vectorised variants,
// alone and combined with drawing the row. Prints per width how many times
// faster each variant is than the reference measured in the same run. The
// step on 8-bit cells is held against a hand-written AVX2 loop over 8-bit
// cells, the practical limit of the hardware for this step.
#include <benchmark/benchmark.h>

#include "bench/fastest_reporter.h"

#include <algorithm>
#include <cstdio>
#include <functional>
#include <map>
#include <random>
#include <string>
#include <vector>

#include "engine/step8.h"
#include "engine/step_kernel.h"

#if defined(__x86_64__)
#include <immintrin.h>
#define STRATILE_HAND_KERNEL 1
#endif

namespace {

const int widths[] = {256, 1024, 1920, 3840, 32767, 65536};

struct Kernel {
    StepKernel kind;
    const char* name;
};
const Kernel kernels[] = {{StepKernel::Portable, "Portable"}, {StepKernel::SSE2, "SSE2"}, {StepKernel::AVX2, "AVX2"}, {StepKernel::AVX512, "AVX512"}};

const Kernel kernels8[] = {{StepKernel::Portable, "Portable"}, {StepKernel::SSE2, "SSE2"}, {StepKernel::AVX2, "AVX2"}};

struct Lines {
    std::vector<int16_t> a, b;
    std::vector<uint8_t> a8, b8;
    std::vector<uint32_t> pixels;
    const int16_t rule[10] = {0, 2, 3, 1, 1, 2, 3, 0, 0, 3};
    const uint32_t colours[4] = {0x000000, 0xFF0000, 0xFF00FF, 0xFFFFFF};

    explicit Lines(int width) : a(width), b(width), a8(width), b8(width), pixels(width) {
        std::mt19937 random(7);
        for (auto& cell : a) cell = static_cast<int16_t>(random() % 4);
        std::copy(a.begin(), a.end(), a8.begin());
    }
};

#if defined(STRATILE_HAND_KERNEL)
// The plainest AVX2 step over 8-bit cells: the three neighbours added and
// looked up in the rule with one byte shuffle, 32 cells at a time, the last
// vector overlapping the one before; the ring's two ends one by one.
__attribute__((target("avx2"))) void handStep8(const uint8_t* cur, uint8_t* next, int width, const int16_t* rule) {
    uint8_t entries[16] = {};
    for (int s = 0; s < 10; ++s) entries[s] = static_cast<uint8_t>(rule[s]);
    const __m256i table = _mm256_broadcastsi128_si256(_mm_loadu_si128(reinterpret_cast<const __m128i*>(entries)));
    const int last = width - 1;
    for (int i = 1; i < last; i += 32) {
        const int at = i + 32 <= last ? i : last - 32;
        const __m256i left = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(cur + at - 1));
        const __m256i mid = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(cur + at));
        const __m256i right = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(cur + at + 1));
        const __m256i sums = _mm256_add_epi8(_mm256_add_epi8(left, mid), right);
        _mm256_storeu_si256(reinterpret_cast<__m256i*>(next + at), _mm256_shuffle_epi8(table, sums));
    }
    next[0] = entries[cur[last] + cur[0] + cur[1]];
    next[last] = entries[cur[last - 1] + cur[last] + cur[0]];
}

bool cpuHasAvx2() {
    __builtin_cpu_init();
    return __builtin_cpu_supports("avx2");
}
#endif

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

// The same on 8-bit lines.
template <typename Step>
void runSteps8(benchmark::State& state, int width, Step step) {
    Lines lines(width);
    uint8_t* cur = lines.a8.data();
    uint8_t* next = lines.b8.data();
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
#if defined(STRATILE_HAND_KERNEL)
        add(benchName("step8", "hand", width), [width](benchmark::State& state) {
            if (!cpuHasAvx2()) return state.SkipWithError("CPU lacks AVX2");
            runSteps8(state, width, [width](const uint8_t* cur, uint8_t* next, Lines& lines) {
                handStep8(cur, next, width, lines.rule);
            });
        });
#endif
        for (const Kernel& k : kernels8) {
            add(benchName("step8", k.name, width), [width, k](benchmark::State& state) {
                if (!setStep8Kernel(k.kind)) return state.SkipWithError("CPU lacks this variant");
                runSteps8(state, width, [width](const uint8_t* cur, uint8_t* next, Lines& lines) {
                    stepLine8(cur, next, width, lines.rule);
                });
            });
        }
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

// How the steps' times compare with the hand kernel's over 8-bit cells; the
// goal is set for the 8-bit variant chosen for the CPU (kernel given).
void printLimitRatios(std::FILE* out, const std::map<std::string, double>& best, const char* kernel8, const char* kernel) {
    for (int width : widths) {
        const auto hand = best.find(benchName("step8", "hand", width));
        if (hand == best.end()) continue;
        const auto step8 = best.find(benchName("step8", kernel8, width));
        const auto step = kernel ? best.find(benchName("step", kernel, width)) : best.end();
        if (step8 != best.end())
            std::fprintf(out, "limit width=%d: %s 8-bit step takes %.2fx the hand AVX2 8-bit kernel's time%s\n", width,
                         kernel8, step8->second / hand->second, kernel ? " (goal: at most 1.15x)" : "");
        if (kernel && step != best.end())
            std::fprintf(out, "limit width=%d: %s 16-bit step takes %.2fx the hand AVX2 8-bit kernel's time\n", width, kernel,
                         step->second / hand->second);
    }
}

const char* nameOf(StepKernel k) {
    return k == StepKernel::AVX512 ? "AVX512" : k == StepKernel::AVX2 ? "AVX2" : k == StepKernel::SSE2 ? "SSE2" : "Portable";
}

int main(int argc, char** argv) {
    const StepKernel chosen = activeStepKernel();
    const StepKernel chosen8 = activeStep8Kernel();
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
    setStep8Kernel(chosen8);

    const char* chosenName = nameOf(chosen);
    std::fprintf(reporter->ratios(), "\nKernel chosen for this CPU: %s (8-bit cells: %s)\n", chosenName, nameOf(chosen8));
    printLimitRatios(reporter->ratios(), reporter->fastestCpu, nameOf(chosen8), chosenName);
    for (const Kernel& k : kernels8)
        if (k.kind != chosen8) printLimitRatios(reporter->ratios(), reporter->fastestCpu, k.name, nullptr);
    printRatios(reporter->ratios(), reporter->fastestCpu, chosenName);
    for (const Kernel& k : kernels)
        if (k.kind != chosen) printRatios(reporter->ratios(), reporter->fastestCpu, k.name);
    benchmark::Shutdown();
    return 0;
}
