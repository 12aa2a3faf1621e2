// One idle pass of the run loop (counter text, step, row drawn into the
// main window's surface) against a reference pass that sets every pixel
// through the device context one call at a time. Prints passes per second and
// the ratio per width.
#include <benchmark/benchmark.h>

#include "bench/fastest_reporter.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <map>
#include <string>
#include <vector>

#include "app/winmain.h"
#include "engine/automaton.h"
#include "engine/step_kernel.h"
#include "platform/core/backend.h"
#include "platform/core/input.h"
#include "platform/qt/application.h"
#include "resources/resources.h"

namespace {

const int widths[] = {1024, 1920, 3840};

// A screen of the width under test; nothing is shown.
class BenchScreen : public plat::Backend {
public:
    int width = 1024;
    SIZE screenSize() override { return {width, 1080}; }
};
BenchScreen screen;

// Starts the program on a screen `width` wide with a window as wide, running with Loop on.
void startProgram(int width) {
    if (automaton.startLine) shutDown();
    resetProgramState();
    plat::resetPlatform();
    registerProgramResources();
    screen.width = width;
    startUp(1, 0, SW_SHOWNORMAL);
    plat::clientResized(mainWindow, width, 700);
    GetClientRect(mainWindow, &runLoop.client);
    automaton.loopRun = 1;
    automaton.runState = Running;
}

void referencePass() {
    AutomatonState& a = automaton;
    HDC dc = GetDC(mainWindow);
    drawCounter(dc);
    ++runLoop.generation;
    int w = a.lineWidth;
    for (int i = 0; i < w; ++i) SetPixel(dc, i, a.drawRow, a.colourTable[static_cast<size_t>(a.currentLine[i])]);
    stepLineReference(a.currentLine, a.nextLine, w, a.ruleTable.data());
    ReleaseDC(mainWindow, dc);
    std::memcpy(a.currentLine, a.nextLine, 2u * static_cast<size_t>(w));
    if (++a.drawRow >= runLoop.client.bottom) a.drawRow = a.topRow;
}

std::string name(const char* what, int width) { return std::string(what) + "/" + std::to_string(width); }


}  // namespace

int main(int argc, char** argv) {
    setenv("QT_QPA_PLATFORM", "offscreen", 0);
    plat::qt::Application app(argc, argv);  // the program's own font for the counter
    plat::setBackend(&screen);
    registerProgramResources();
    for (int width : widths) {
        benchmark::RegisterBenchmark(name("pass", width).c_str(), [width](benchmark::State& state) {
            startProgram(width);
            for (auto _ : state) idlePass();
        })->Unit(benchmark::kMicrosecond)->Repetitions(10)->MinTime(0.05);
        benchmark::RegisterBenchmark(name("reference", width).c_str(), [width](benchmark::State& state) {
            startProgram(width);
            for (auto _ : state) referencePass();
        })->Unit(benchmark::kMicrosecond)->Repetitions(10)->MinTime(0.05);
    }
    const auto reporter = bench::runBenchmarks(argc, argv);
    if (!reporter) return 1;
    const auto& seconds = reporter->fastestReal;
    for (int width : widths) {
        auto fast = seconds.find(name("pass", width));
        auto slow = seconds.find(name("reference", width));
        if (fast == seconds.end() || slow == seconds.end()) continue;
        std::fprintf(reporter->ratios(), "width %d: %.0f passes/s, reference %.0f passes/s, ratio %.1fx\n", width,
                     1.0 / fast->second, 1.0 / slow->second, slow->second / fast->second);
    }
    shutDown();
    plat::resetPlatform();
    plat::setBackend(nullptr);
    benchmark::Shutdown();
    return 0;
}
