// Packing a line into a four-bit bitmap row, the plain pair-by-pair loop
// against the one the export uses. Prints per width how many times faster it
// is than the plain loop measured in the same run.
#include <benchmark/benchmark.h>

#include "bench/fastest_reporter.h"

#include <algorithm>
#include <cstdio>
#include <map>
#include <random>
#include <string>
#include <vector>

#include "files/format/bitmap_file.h"

namespace {

const int widths[] = {640, 1024, 1920, 3840};

std::string benchName(const char* variant, int width) { return std::string("pack/") + variant + "/" + std::to_string(width); }

template <typename Pack>
void runPacks(benchmark::State& state, int width, Pack pack) {
    std::vector<int16_t> cells(static_cast<size_t>(width));
    std::mt19937 random(3);
    for (int16_t& c : cells) c = static_cast<int16_t>(random() % 4);
    std::vector<uint8_t> row(bitmapRowBytes(static_cast<int16_t>(width)));
    for (auto _ : state) {
        pack(cells.data(), static_cast<int16_t>(width), row.data());
        benchmark::DoNotOptimize(row.data());
        benchmark::ClobberMemory();
    }
    state.SetItemsProcessed(state.iterations() * width);
}

double fastest(const std::vector<double>& times) { return *std::min_element(times.begin(), times.end()); }

void registerAll() {
    for (int width : widths) {
        benchmark::RegisterBenchmark(benchName("plain", width).c_str(), [width](benchmark::State& s) {
            runPacks(s, width, packBitmapRowPlain);
        })->ComputeStatistics("min", fastest);
        benchmark::RegisterBenchmark(benchName("fast", width).c_str(), [width](benchmark::State& s) {
            runPacks(s, width, packBitmapRow);
        })->ComputeStatistics("min", fastest);
    }
}

}  // namespace

int main(int argc, char** argv) {
    registerAll();
    // Short repetitions in random order, so that other load hits both alike;
    // flags given on the command line come later and win.
    const auto reporter = bench::runBenchmarks(argc, argv, {
        "--benchmark_repetitions=25",
        "--benchmark_enable_random_interleaving=true",
        "--benchmark_min_time=0.01",
        "--benchmark_report_aggregates_only=true",
    });
    if (!reporter) return 1;
    std::fprintf(reporter->ratios(), "\n");
    const auto& best = reporter->fastestCpu;
    for (int width : widths) {
        const auto plain = best.find(benchName("plain", width));
        const auto fast = best.find(benchName("fast", width));
        if (plain == best.end() || fast == best.end()) continue;
        std::fprintf(reporter->ratios(), "ratio width=%d: %.1fx (packing vs plain loop)\n", width,
                     plain->second / fast->second);
    }
    benchmark::Shutdown();
    return 0;
}
