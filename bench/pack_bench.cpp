// Packing a line into picture rows, each plain cell-by-cell loop against the
// one the exports use: four-bit bitmap rows from the window's 16-bit cells
// and from the 8-bit cells pictures are grown in, two-bit PNG rows from
// 8-bit cells. Prints per kind and width how many times faster it is than
// the plain loop measured in the same run (medians of the repetitions; the
// fastest repetitions' ratio in brackets).
#include <benchmark/benchmark.h>

#include "bench/fastest_reporter.h"

#include <algorithm>
#include <cstdio>
#include <map>
#include <random>
#include <string>
#include <vector>

#include "files/format/bitmap_file.h"
#include "files/format/row_pack.h"

namespace {

const int widths[] = {640, 1024, 1920, 3840};

struct Kind {
    const char* name;
    bool eightBit;
    void (*plain16)(const int16_t*, int16_t, uint8_t*);
    void (*fast16)(const int16_t*, int16_t, uint8_t*);
    void (*plain8)(const uint8_t*, size_t, uint8_t*);
    void (*fast8)(const uint8_t*, size_t, uint8_t*);
};

const Kind kinds[] = {
    {"bmp16", false, packBitmapRowPlain, packBitmapRow, nullptr, nullptr},
    {"bmp8", true, nullptr, nullptr, packFourBitRowPlain, packFourBitRow},
    {"png8", true, nullptr, nullptr, packTwoBitRowPlain, packTwoBitRow},
};

std::string benchName(const Kind& kind, const char* variant, int width) {
    return std::string("pack/") + kind.name + "/" + variant + "/" + std::to_string(width);
}

void runPacks(benchmark::State& state, const Kind& kind, bool fast, int width) {
    std::mt19937 random(3);
    std::vector<int16_t> wide(static_cast<size_t>(width));
    for (int16_t& c : wide) c = static_cast<int16_t>(random() % 4);
    const std::vector<uint8_t> narrow(wide.begin(), wide.end());
    std::vector<uint8_t> row(bitmapRowBytes(static_cast<int16_t>(width)));
    for (auto _ : state) {
        if (kind.eightBit)
            (fast ? kind.fast8 : kind.plain8)(narrow.data(), static_cast<size_t>(width), row.data());
        else
            (fast ? kind.fast16 : kind.plain16)(wide.data(), static_cast<int16_t>(width), row.data());
        benchmark::DoNotOptimize(row.data());
        benchmark::ClobberMemory();
    }
    state.SetItemsProcessed(state.iterations() * width);
}

double fastest(const std::vector<double>& times) { return *std::min_element(times.begin(), times.end()); }

void registerAll() {
    for (const Kind& kind : kinds)
        for (int width : widths)
            for (bool fast : {false, true})
                benchmark::RegisterBenchmark(benchName(kind, fast ? "fast" : "plain", width).c_str(),
                                             [&kind, fast, width](benchmark::State& s) { runPacks(s, kind, fast, width); })
                    ->ComputeStatistics("min", fastest);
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
    auto ratio = [&](const std::map<std::string, double>& times, const Kind& kind, int width) {
        const auto plain = times.find(benchName(kind, "plain", width)), fast = times.find(benchName(kind, "fast", width));
        return plain == times.end() || fast == times.end() ? 0.0 : plain->second / fast->second;
    };
    for (const Kind& kind : kinds)
        for (int width : widths) {
            const double median = ratio(reporter->medianCpu, kind, width), best = ratio(reporter->fastestCpu, kind, width);
            if (best > 0)
                std::fprintf(reporter->ratios(), "ratio %s width=%d: %.1fx (%.1fx) (packing vs plain loop)\n", kind.name,
                             width, median, best);
        }
    benchmark::Shutdown();
    return 0;
}
