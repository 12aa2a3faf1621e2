// stratile-render's work on a 3840 x 2160 picture, split into its parts:
// the generation steps (against the plain reference step), packing the rows
// into PNG's two bits a pixel, and zlib's encoding. Prints each part's
// share of the whole PNG render measured in the same run.
#include <benchmark/benchmark.h>

#include "bench/fastest_reporter.h"

#include <algorithm>
#include <cstdio>
#include <map>
#include <string>
#include <vector>

#include "engine/step_kernel.h"
#include "files/format/byte_sink.h"
#include "headless/picture.h"
#include "headless/start_line.h"

namespace {

constexpr int kWidth = 3840, kHeight = 2160;

// The initial rule on the program's random line: the picture a user sees first.
const PictureSpec& picture() {
    static const PictureSpec spec = [] {
        PictureSpec s;
        s.rule = AutomatonState{}.ruleTable;
        s.colours = AutomatonState{}.colourTable;
        s.line = randomLine(kWidth, 1);
        s.height = kHeight;
        return s;
    }();
    return spec;
}

void stepsReference(benchmark::State& state) {
    const PictureSpec& p = picture();
    for (auto _ : state) {
        std::vector<int16_t> cur(p.line), next(p.line.size());
        for (int g = 1; g < p.height; ++g) {
            stepLineReference(cur.data(), next.data(), kWidth, p.rule.data());
            cur.swap(next);
        }
        benchmark::DoNotOptimize(cur.data());
    }
}

void steps(benchmark::State& state) {
    const PictureSpec& p = picture();
    for (auto _ : state) {
        int16_t sink = 0;
        growGenerations(p.rule, p.line, p.height, [&](int, const int16_t* cells) { sink ^= cells[0]; });
        benchmark::DoNotOptimize(sink);
    }
}

void stepsAndPacking(benchmark::State& state) {
    const PictureSpec& p = picture();
    std::vector<uint8_t> row((kWidth + 3) / 4);
    for (auto _ : state) {
        growGenerations(p.rule, p.line, p.height, [&](int, const int16_t* cells) {
            packTwoBitRow(cells, kWidth, row.data());
            benchmark::ClobberMemory();
        });
    }
}

// Arg 0: our compression, 1: zlib's default.
void png(benchmark::State& state) {
    const PngCompression compression = state.range(0) == 0 ? PngCompression{} : kZlibDefaultCompression;
    size_t bytes = 0;
    for (auto _ : state) {
        MemorySink out;
        out.bytes.reserve(4 << 20);
        if (!writePicturePng(picture(), out, compression)) return state.SkipWithError("PNG failed");
        bytes = out.bytes.size();
    }
    state.counters["png_bytes"] = static_cast<double>(bytes);
}

double fastest(const std::vector<double>& times) { return *std::min_element(times.begin(), times.end()); }


}  // namespace

int main(int argc, char** argv) {
    for (auto* b : {benchmark::RegisterBenchmark("render/steps_reference", stepsReference),
                    benchmark::RegisterBenchmark("render/steps", steps),
                    benchmark::RegisterBenchmark("render/steps+packing", stepsAndPacking)})
        b->Unit(benchmark::kMillisecond)->ComputeStatistics("min", fastest);
    benchmark::RegisterBenchmark("render/png", png)
        ->Arg(0)
        ->Arg(1)
        ->Unit(benchmark::kMillisecond)
        ->ComputeStatistics("min", fastest);
    // Several short repetitions in random order, so that a burst of other
    // load hits every part alike; flags given on the command line win.
    // One thread throughout: its processor time is what each part costs,
    // whatever else the machine runs meanwhile.
    const auto reporter = bench::runBenchmarks(argc, argv, {
        "--benchmark_repetitions=10",
        "--benchmark_enable_random_interleaving=true",
        "--benchmark_report_aggregates_only=true",
    });
    if (!reporter) return 1;
    std::FILE* out = reporter->ratios();

    const auto& b = reporter->fastestCpu;
    auto time = [&](const char* name) { return b.count(name) ? b.at(name) : 0.0; };
    const double reference = time("render/steps_reference"), stepping = time("render/steps"),
                 packed = time("render/steps+packing"), whole = time("render/png/0");
    if (stepping > 0 && packed > 0 && whole > 0) {
        const double packing = std::max(packed - stepping, 0.0), encoding = std::max(whole - packed, 0.0);
        std::fprintf(out, "\n%d x %d PNG (zlib level 1, runs only): %.1f ms in all\n", kWidth, kHeight, whole * 1e3);
        std::fprintf(out, "  steps    %6.1f ms  %4.1f%%  (%.2f G cell updates/s; %.1fx the plain reference step)\n",
                    stepping * 1e3, 100 * stepping / whole, double(kWidth) * (kHeight - 1) / stepping / 1e9,
                    reference / stepping);
        std::fprintf(out, "  packing  %6.1f ms  %4.1f%%\n", packing * 1e3, 100 * packing / whole);
        std::fprintf(out, "  encoding %6.1f ms  %4.1f%%\n", encoding * 1e3, 100 * encoding / whole);
        if (time("render/png/1") > 0)
            std::fprintf(out, "  (zlib's default compression would take %.1f ms in all)\n", time("render/png/1") * 1e3);
    }
    benchmark::Shutdown();
    return 0;
}
