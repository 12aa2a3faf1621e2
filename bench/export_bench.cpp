// The bitmap export of a whole screen, with its progress window and without
// it, against the generation steps alone for the same screen measured in the
// same run: the ratio is what the file and the gauge add. The PNG export of
// the same screen is set against the bitmap's. The file goes to a
// RAM disk where there is one, so that the disk's speed stays out of it.
#include <benchmark/benchmark.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <unistd.h>

#include "app/winmain.h"
#include "bench/fastest_reporter.h"
#include "engine/automaton.h"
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
            const std::pair<const char*, Body> bodies[] = {
                {"steps", steps}, {"export+window", exportWithWindow}, {"export", exportFileOnly}, {"png", exportPng}};
            for (auto [what, body] : bodies)
                benchmark::RegisterBenchmark(name(what, s).c_str(), body, s)
                    ->Unit(benchmark::kMillisecond)
                    ->Repetitions(10)
                    ->MinTime(0.05);
        }
        const auto reporter = bench::runBenchmarks(argc, argv);
        if (!reporter) return 1;
        const auto& seconds = reporter->fastestReal;
        std::fprintf(reporter->ratios(), "\nfile on %s\n", folder.c_str());
        for (Screen s : screens) {
            auto base = seconds.find(name("steps", s));
            if (base == seconds.end()) continue;
            for (const char* what : {"export", "export+window", "png"}) {
                auto it = seconds.find(name(what, s));
                if (it == seconds.end()) continue;
                std::fprintf(reporter->ratios(), "%dx%d %s: %.1f ms, steps alone %.2f ms, ratio %.1fx\n", s.width,
                             s.height, what, it->second * 1e3, base->second * 1e3, it->second / base->second);
            }
            auto bmp = seconds.find(name("export", s)), png = seconds.find(name("png", s));
            if (bmp != seconds.end() && png != seconds.end())
                std::fprintf(reporter->ratios(), "%dx%d png against bmp: %.1f ms against %.1f ms, ratio %.2fx\n",
                             s.width, s.height, png->second * 1e3, bmp->second * 1e3, png->second / bmp->second);
        }
        if (automaton.startLine) shutDown();
        resetProgramState();
        plat::resetPlatform();
        benchmark::Shutdown();
    }
    std::remove(target.c_str());
    std::remove(config.c_str());
    return 0;
}
