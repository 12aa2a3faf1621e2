// Starts the program's main window afresh for each test and drives it one
// message or idle pass at a time.
#pragma once

#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "app/winmain.h"
#include "engine/automaton.h"
#include "engine/step_kernel.h"
#include "mainwin/toolbar.h"
#include "platform/core/backend.h"
#include "platform/core/surface.h"
#include "platform/qt/backend.h"
#include "program/program.h"
#include "resources/commands.h"
#include "resources/resources.h"
#include "tests/support/qt_main.h"
#include "tests/support/scripted_backend.h"

class ProgramTest : public ::testing::Test {
protected:
    void SetUp() override {
        freshProgram();
        ASSERT_TRUE(startUp(1, 0, SW_SHOWNORMAL));
        pump();
    }

    void TearDown() override {
        if (IsWindow(mainWindow)) DestroyWindow(mainWindow);
        pump();
        shutDown();
        resetProgramState();
        plat::resetPlatform();
        EXPECT_TRUE(script->scriptUsedUp()) << "a scripted answer was never asked for";
        script.reset();
    }

    // Program and platform as they are before start-up, with a strict script
    // over the Qt backend: a box or dialog that a test does not expect fails
    // it instead of waiting for a person.
    void freshProgram() {
        script.reset();
        resetProgramState();
        plat::resetPlatform();
        registerProgramResources();
        script = std::make_unique<testsupport::ScriptedBackend>(testsupport::qtBackend());
    }

    std::unique_ptr<testsupport::ScriptedBackend> script;

    // Dispatches every waiting message; true when the quit message came.
    bool pump() {
        bool quit = false;
        int code = 0;
        while (!quit && dispatchOneMessage(&quit, &code)) {
        }
        return quit;
    }

    void command(UINT id) { SendMessage(mainWindow, WM_COMMAND, static_cast<WPARAM>(id), 0); }

    void passes(int n) {
        for (int i = 0; i < n; ++i) idlePass();
    }

    const plat::Surface& surface() { return *plat::windowSurface(mainWindow); }
    COLORREF pixel(int x, int y) { return surface().row(y)[x]; }
    int clientWidth() { return runLoop.client.right; }
    int clientHeight() { return runLoop.client.bottom; }

    std::vector<int16_t> cells(const int16_t* line) { return {line, line + automaton.lineWidth}; }

    // The generations of a run from `first`, by the plain reference step.
    std::vector<std::vector<int16_t>> generations(std::vector<int16_t> first, int count) {
        std::vector<std::vector<int16_t>> out{first};
        std::vector<int16_t> next(first.size());
        for (int g = 1; g < count; ++g) {
            stepLineReference(out.back().data(), next.data(), static_cast<int>(next.size()), automaton.ruleTable.data());
            out.push_back(next);
        }
        return out;
    }

    // Where the generation counter is drawn over the first rows.
    bool underCounter(int x, int y) {
        if (!runLoop.counterText[0]) return false;
        HDC dc = GetDC(mainWindow);
        SIZE s;
        GetTextExtentPoint(dc, runLoop.counterText, static_cast<int>(std::strlen(runLoop.counterText)), &s);
        ReleaseDC(mainWindow, dc);
        return x >= 350 && x < 350 + s.cx && y >= 5 && y < 5 + s.cy;
    }

    // True when pixel row y shows the line in the current colours (as far as
    // the window reaches, and but for the counter).
    ::testing::AssertionResult rowShows(int y, const std::vector<int16_t>& line) {
        int n = std::min(clientWidth(), static_cast<int>(line.size()));
        for (int x = 0; x < n; ++x) {
            if (underCounter(x, y)) continue;
            COLORREF want = automaton.colourTable[static_cast<size_t>(line[static_cast<size_t>(x)])];
            if (pixel(x, y) != want)
                return ::testing::AssertionFailure() << "row " << y << " pixel " << x << " is " << std::hex
                                                     << pixel(x, y) << ", want " << want;
        }
        return ::testing::AssertionSuccess();
    }

    ::testing::AssertionResult rowIsWhite(int y) {
        for (int x = 0; x < clientWidth(); ++x)
            if (!underCounter(x, y) && pixel(x, y) != RGB(255, 255, 255))
                return ::testing::AssertionFailure() << "row " << y << " pixel " << x << " is not white";
        return ::testing::AssertionSuccess();
    }

    std::string title() {
        char buf[128];
        GetWindowText(mainWindow, buf, sizeof buf);
        return buf;
    }
};
