// stratile-render's work on a 3840 x 2160 picture, split into its parts:
// the generation steps (against the plain reference step), packing the rows
// into PNG's two bits a pixel, and the PNG encoding. Then the whole program
// path as it writes files, for two pictures (the initial rule, with its
// structure, and a chaotic rule that barely compresses): the PNG against
// the bitmap of the same picture, and a contact sheet of 100 rules. The
// files go to a RAM disk where there is one, so that the disk's speed stays
// out of the ratios.
#include <benchmark/benchmark.h>

#include "bench/fastest_reporter.h"

#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <map>
#include <string>
#include <vector>

#include "engine/rule_code.h"
#include "engine/step_kernel.h"
#include "files/format/byte_sink.h"
#include "headless/contact_sheet.h"
#include "headless/parallel.h"
#include "headless/picture.h"
#include "headless/start_line.h"

namespace {

constexpr int kWidth = 3840, kHeight = 2160;
// The initial rule, and a rule whose pictures look like noise.
constexpr uint32_t kInitialCode = 801144, kChaoticCode = 12345;

std::filesystem::path folder() {
    return std::filesystem::is_directory("/dev/shm") ? "/dev/shm" : std::filesystem::temp_directory_path();
}
std::string target(const char* name) {
    return (folder() / ("stratile-bench-" + std::to_string(getpid()) + "-" + name)).string();
}

// The program's random line (seed 1) under the given rule.
PictureSpec makePicture(uint32_t code) {
    PictureSpec s;
    s.rule = ruleFromCode(code);
    s.colours = AutomatonState{}.colourTable;
    s.line = randomLine(kWidth, 1);
    s.height = kHeight;
    return s;
}
const PictureSpec& picture(int which = 0) {
    static const PictureSpec specs[2] = {makePicture(kInitialCode), makePicture(kChaoticCode)};
    return specs[which];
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
        uint8_t sink = 0;
        growGenerations(p.rule, p.line, p.height, [&](int, const uint8_t* cells) { sink = static_cast<uint8_t>(sink ^ cells[0]); });
        benchmark::DoNotOptimize(sink);
    }
}

void stepsAndPacking(benchmark::State& state) {
    const PictureSpec& p = picture();
    std::vector<uint8_t> row((kWidth + 3) / 4);
    for (auto _ : state) {
        growGenerations(p.rule, p.line, p.height, [&](int, const uint8_t* cells) {
            packTwoBitRow(cells, kWidth, row.data());
            benchmark::ClobberMemory();
        });
    }
}

// Arg: threads that compress.
void png(benchmark::State& state) {
    const PngCompression compression{static_cast<int>(state.range(0))};
    size_t bytes = 0;
    for (auto _ : state) {
        MemorySink out;
        out.bytes.reserve(4 << 20);
        if (!writePicturePng(picture(), out, compression)) return state.SkipWithError("PNG failed");
        bytes = out.bytes.size();
    }
    state.counters["png_bytes"] = static_cast<double>(bytes);
}

// The whole of stratile-render's work for one picture file: arg 0 the
// picture (0 initial, 1 chaotic), arg 1 (a PNG's) the threads that
// compress, the format by the name.
void file(benchmark::State& state, const char* extension) {
    const PictureSpec& p = picture(static_cast<int>(state.range(0)));
    const int threads = state.range(1) > 0 ? static_cast<int>(state.range(1)) : 1;
    const std::string path = target((std::string("picture.") + extension).c_str());
    for (auto _ : state)
        if (renderPictureFile(p, path, threads)) return state.SkipWithError("render failed");
    state.counters["bytes"] = static_cast<double>(std::filesystem::file_size(path));
    std::filesystem::remove(path);
}

// 100 rules of the default sheet size (128 x 96), ten to a row.
SheetSpec benchSheet() {
    SheetSpec spec;
    for (uint32_t i = 0; i < 100; ++i) spec.codes.push_back(i * 10485 + 7);
    spec.look.colours = AutomatonState{}.colourTable;
    spec.look.line = randomLine(128, 1);
    spec.look.height = 96;
    return spec;
}

// The sheet written to a file on all cores.
void sheet(benchmark::State& state) {
    const SheetSpec spec = benchSheet();
    const std::string path = target("sheet.png");
    for (auto _ : state)
        if (writeSheetFile(spec, path, defaultThreadCount())) return state.SkipWithError("sheet failed");
    state.counters["bytes"] = static_cast<double>(std::filesystem::file_size(path));
    std::filesystem::remove(path);
}

// The sheet's thumbnails alone, drawn into its canvas.
void sheetCanvas(benchmark::State& state) {
    const SheetSpec spec = benchSheet();
    for (auto _ : state) benchmark::DoNotOptimize(renderSheet(spec, defaultThreadCount()).data());
}

double fastest(const std::vector<double>& times) { return *std::min_element(times.begin(), times.end()); }

}  // namespace

int main(int argc, char** argv) {
    for (auto* b : {benchmark::RegisterBenchmark("render/steps_reference", stepsReference),
                    benchmark::RegisterBenchmark("render/steps", steps),
                    benchmark::RegisterBenchmark("render/steps+packing", stepsAndPacking)})
        b->Unit(benchmark::kMillisecond)->ComputeStatistics("min", fastest);
    // stratile-render compresses on all cores unless told otherwise.
    const int cores = defaultThreadCount();
    benchmark::RegisterBenchmark("render/png", png)->Arg(1)->Unit(benchmark::kMillisecond)->ComputeStatistics("min", fastest);
    benchmark::RegisterBenchmark("file/bmp", file, "bmp")
        ->ArgsProduct({{0, 1}, {0}})
        ->Unit(benchmark::kMillisecond)
        ->UseRealTime()
        ->MeasureProcessCPUTime()
        ->ComputeStatistics("min", fastest);
    benchmark::RegisterBenchmark("file/png", file, "png")
        ->ArgsProduct({{0, 1}, cores > 1 ? std::vector<int64_t>{1, cores} : std::vector<int64_t>{1}})
        ->Unit(benchmark::kMillisecond)
        ->UseRealTime()
        ->MeasureProcessCPUTime()
        ->ComputeStatistics("min", fastest);
    for (auto* b : {benchmark::RegisterBenchmark("sheet/file", sheet),
                    benchmark::RegisterBenchmark("sheet/canvas", sheetCanvas)})
        b->Unit(benchmark::kMillisecond)->UseRealTime()->ComputeStatistics("min", fastest);
    // Several short repetitions in random order, so that a burst of other
    // load hits every part alike; flags given on the command line win.
    // The parts are measured in processor time, what each costs whatever
    // else the machine runs meanwhile; the files in real time, as a user
    // waits for them (their encoder may use several threads).
    const auto reporter = bench::runBenchmarks(argc, argv, {
        "--benchmark_repetitions=10",
        "--benchmark_enable_random_interleaving=true",
        "--benchmark_report_aggregates_only=true",
    });
    if (!reporter) return 1;
    std::FILE* out = reporter->ratios();

    // Medians of the repetitions; the fastest repetition in brackets.
    auto find = [](const std::map<std::string, double>& m, const std::string& name) {
        const auto it = m.find(name);
        return it == m.end() ? 0.0 : it->second;
    };
    auto cpu = [&](const char* name) { return find(reporter->medianCpu, name); };
    const double reference = cpu("render/steps_reference"), stepping = cpu("render/steps"),
                 packed = cpu("render/steps+packing"), whole = cpu("render/png/1");
    if (stepping > 0 && packed > 0 && whole > 0) {
        const double packing = std::max(packed - stepping, 0.0), encoding = std::max(whole - packed, 0.0);
        std::fprintf(out, "\n%d x %d PNG to memory on one thread (processor time, medians): %.1f ms in all\n", kWidth,
                     kHeight, whole * 1e3);
        std::fprintf(out, "  steps    %6.1f ms  %4.1f%%  (%.2f G cell updates/s; %.1fx the plain reference step)\n",
                     stepping * 1e3, 100 * stepping / whole, double(kWidth) * (kHeight - 1) / stepping / 1e9,
                     reference / stepping);
        std::fprintf(out, "  packing  %6.1f ms  %4.1f%%\n", packing * 1e3, 100 * packing / whole);
        std::fprintf(out, "  encoding %6.1f ms  %4.1f%%\n", encoding * 1e3, 100 * encoding / whole);
    }
    std::fprintf(out, "\nfiles on %s (real time, medians; fastest in brackets)\n", folder().c_str());
    auto real = [&](const std::string& name) {
        return std::pair{find(reporter->medianReal, name), find(reporter->fastestReal, name)};
    };
    for (const char* which : {"0", "1"}) {
        const auto bmp = real(std::string("file/bmp/") + which + "/0");
        if (bmp.first <= 0) continue;
        for (int threads : {1, cores}) {
            const auto png = real(std::string("file/png/") + which + "/" + std::to_string(threads));
            if (png.first <= 0) continue;
            std::fprintf(out, "%d x %d %s rule, PNG on %d thread%s: png %.1f ms against bmp %.1f ms, ratio %.2fx (%.2fx)\n",
                         kWidth, kHeight, *which == '0' ? "initial" : "chaotic", threads, threads == 1 ? "" : "s",
                         png.first * 1e3, bmp.first * 1e3, png.first / bmp.first, png.second / bmp.second);
            // The work of all the process's threads, which other load on
            // the machine changes far less.
            const std::string pngName = std::string("file/png/") + which + "/" + std::to_string(threads);
            const double pngWork = find(reporter->medianCpu, pngName),
                         bmpWork = find(reporter->medianCpu, std::string("file/bmp/") + which + "/0");
            if (pngWork > 0 && bmpWork > 0)
                std::fprintf(out, "    processor time of the process: png %.1f ms against bmp %.1f ms, ratio %.2fx\n",
                             pngWork * 1e3, bmpWork * 1e3, pngWork / bmpWork);
            if (cores == 1) break;
        }
    }
    const auto sheetFile = real("sheet/file"), canvas = real("sheet/canvas");
    if (sheetFile.first > 0 && canvas.first > 0)
        std::fprintf(out, "contact sheet of 100 rules: %.1f ms, thumbnails alone %.1f ms, encoding and file %.0f%%\n",
                     sheetFile.first * 1e3, canvas.first * 1e3,
                     100 * std::max(sheetFile.first - canvas.first, 0.0) / sheetFile.first);
    benchmark::Shutdown();
    return 0;
}
