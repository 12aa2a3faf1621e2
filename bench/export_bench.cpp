// The bitmap export of a whole screen, with its progress window and without
// it, against the generation steps alone for the same screen measured in the
// same run: the ratio is what the file and the gauge add. The steps are
// those of the window's 16-bit lines and those of the 8-bit lines the
// export grows. The PNG export of the same screen is set against the
// bitmap's. The file goes to a
// RAM disk where there is one, so that the disk's speed stays out of it.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <map>
#include <string>
#include <unistd.h>
#include <utility>
#include <vector>

#include "app/winmain.h"
#include "bench/fastest_reporter.h"
#include "engine/automaton.h"
#include "engine/step8.h"
#include "files/bitmap_export.h"
#include "platform/core/backend.h"
#include "platform/qt/application.h"
#include "resources/resources.h"

namespace {

struct Screen {
    int width, height;
};
const Screen screens[] = {{1920, 1080}, {3840, 2160}};

std::string target;

// The program on the widest screen, showing its windows through Qt; a
// smaller screen uses part of the lines.
void startProgram(Screen s) {
    if (!automaton.startLine) {
        registerProgramResources();
        startUp(1, 0, SW_SHOWNORMAL);
    }
    automaton.lineWidth = static_cast<int16_t>(s.width);
    automaton.screenHeight = static_cast<int16_t>(s.height);
}

void steps(benchmark::State& state, Screen s) {
    startProgram(s);
    for (auto _ : state) {
        farCopy(automaton.currentLine, automaton.pageLine, static_cast<int16_t>(2 * automaton.lineWidth));
        for (int g = 0; g < automaton.screenHeight; ++g) stepGeneration();
        benchmark::ClobberMemory();
    }
}

// The same generations on lines of one byte a cell, as the exports grow
// them now.
void steps8(benchmark::State& state, Screen s) {
    startProgram(s);
    const auto width = static_cast<size_t>(automaton.lineWidth);
    std::vector<uint8_t> a(width), b(width);
    for (auto _ : state) {
        std::transform(automaton.pageLine, automaton.pageLine + width, a.begin(),
                       [](int16_t c) { return static_cast<uint8_t>(c); });
        uint8_t* cur = a.data();
        uint8_t* next = b.data();
        for (int g = 1; g < automaton.screenHeight; ++g) {
            stepLine8(cur, next, static_cast<int>(width), automaton.ruleTable.data());
            std::swap(cur, next);
        }
        benchmark::DoNotOptimize(cur);
        benchmark::ClobberMemory();
    }
}

// As the command writes the file: a temporary beside the target, then in
// its place.
void exportWithWindow(benchmark::State& state, Screen s) {
    startProgram(s);
    for (auto _ : state) {
        OutputFile file;
        if (!file.open(target) || !writeBitmap(&file)) return state.SkipWithError("export failed");
    }
}

void exportFileOnly(benchmark::State& state, Screen s) {
    startProgram(s);
    for (auto _ : state) {
        OutputFile file;
        if (!file.open(target) || !writeBitmapRows(file, 0) || !file.commit())
            return state.SkipWithError("export failed");
    }
}

// The export's two halves, each alone: growing and packing into a sink that
// drops the bytes, and writing the bitmap's bytes as one file.
struct DroppingSink : ByteSink {
    bool write(const void*, size_t) override { return true; }
    bool seekable() const override { return true; }
    bool seek(uint64_t) override { return true; }
};

void exportGrowOnly(benchmark::State& state, Screen s) {
    startProgram(s);
    for (auto _ : state) {
        DroppingSink sink;
        if (!writeBitmapRows(sink, 0)) return state.SkipWithError("export failed");
    }
}

void exportWriteOnly(benchmark::State& state, Screen s) {
    startProgram(s);
    MemorySink picture;
    if (!writeBitmapRows(picture, 0)) return state.SkipWithError("export failed");
    for (auto _ : state) {
        OutputFile file;
        if (!file.open(target) || !file.write(picture.bytes.data(), picture.bytes.size()) || !file.commit())
            return state.SkipWithError("write failed");
    }
}

// The same picture as a PNG, through the same output: against the bitmap in
// the same run, the ratio is the price of the compression.
void exportPng(benchmark::State& state, Screen s) {
    startProgram(s);
    const std::string png = target + ".png";
    for (auto _ : state) {
        OutputFile file;
        if (!file.open(png) || !writePngRows(file, 0) || !file.commit())
            return state.SkipWithError("PNG export failed");
    }
    state.counters["bytes"] = static_cast<double>(std::filesystem::file_size(png));
    std::remove(png.c_str());
}

std::string name(const char* what, Screen s) {
    return std::string(what) + "/" + std::to_string(s.width) + "x" + std::to_string(s.height);
}

}  // namespace

int main(int argc, char** argv) {
    // An offscreen screen as large as the largest one measured.
    const std::string config = "/tmp/stratile-bench-screen-" + std::to_string(getpid()) + ".json";
    std::ofstream(config) << R"({"screens":[{"name":"s","x":0,"y":0,"width":3840,"height":2160,)"
                             R"("logicalDpi":96,"logicalBaseDpi":96,"dpr":1}]})";
    setenv("QT_QPA_PLATFORM", ("offscreen:configfile=" + config).c_str(), 1);
    const std::filesystem::path folder =
        std::filesystem::is_directory("/dev/shm") ? "/dev/shm" : std::filesystem::temp_directory_path();
    target = (folder / ("stratile-bench-" + std::to_string(getpid()) + ".BMP")).string();
    {
        plat::qt::Application app(argc, argv);
        for (Screen s : screens) {
            using Body = void (*)(benchmark::State&, Screen);
            const std::pair<const char*, Body> bodies[] = {{"steps", steps},
                                                           {"steps8", steps8},
                                                           {"export+window", exportWithWindow},
                                                           {"export", exportFileOnly},
                                                           {"export-grow", exportGrowOnly},
                                                           {"export-write", exportWriteOnly},
                                                           {"png", exportPng}};
            for (auto [what, body] : bodies)
                benchmark::RegisterBenchmark(name(what, s).c_str(), body, s)
                    ->Unit(benchmark::kMillisecond)
                    ->MinTime(0.05)
                    ->MeasureProcessCPUTime()
                    ->UseRealTime();
        }
        // Repetitions in random order, so that bursts of other load hit every
        // part alike; flags given on the command line come later and win.
        const auto reporter = bench::runBenchmarks(argc, argv, {
            "--benchmark_repetitions=10",
            "--benchmark_enable_random_interleaving=true",
            "--benchmark_report_aggregates_only=true",
        });
        if (!reporter) return 1;
        // Medians of the repetitions where there are some, else the fastest;
        // in real time, as a user waits, and in the processor time of all
        // the process's threads, the work done, which other load on the
        // machine changes far less.
        const bool medians = !reporter->medianReal.empty();
        auto print = [&](const std::map<std::string, double>& seconds, const char* kind) {
            std::fprintf(reporter->ratios(), "\nfile on %s, %s, %s\n", folder.c_str(), kind,
                         medians ? "medians" : "fastest run");
            for (Screen s : screens) {
                for (const char* steps : {"steps", "steps8"}) {
                    auto base = seconds.find(name(steps, s));
                    if (base == seconds.end()) continue;
                    for (const char* what : {"export", "export-grow", "export-write", "export+window", "png"}) {
                        auto it = seconds.find(name(what, s));
                        if (it == seconds.end()) continue;
                        std::fprintf(reporter->ratios(), "%dx%d %s: %.1f ms, %s alone %.2f ms, ratio %.1fx\n", s.width,
                                     s.height, what, it->second * 1e3, steps, base->second * 1e3,
                                     it->second / base->second);
                    }
                }
                auto bmp = seconds.find(name("export", s)), png = seconds.find(name("png", s));
                if (bmp != seconds.end() && png != seconds.end())
                    std::fprintf(reporter->ratios(), "%dx%d png against bmp: %.1f ms against %.1f ms, ratio %.2fx\n",
                                 s.width, s.height, png->second * 1e3, bmp->second * 1e3, png->second / bmp->second);
            }
        };
        print(medians ? reporter->medianReal : reporter->fastestReal, "real time");
        print(medians ? reporter->medianCpu : reporter->fastestCpu, "processor time of the process");
        if (automaton.startLine) shutDown();
        resetProgramState();
        plat::resetPlatform();
        benchmark::Shutdown();
    }
    std::remove(target.c_str());
    std::remove(config.c_str());
    return 0;
}
