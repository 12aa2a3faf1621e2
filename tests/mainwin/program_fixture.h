// Starts the program's main window afresh for each test and drives it one
// message or idle pass at a time.
#pragma once

#include <cstring>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "engine/automaton.h"
#include "engine/step_kernel.h"
#include "engine/winmain.h"
#include "mainwin/commands.h"
#include "mainwin/titles.h"
#include "mainwin/toolbar.h"
#include "platform/core/surface.h"
#include "platform/core/testing.h"
#include "platform/core/wm_internal.h"

class ProgramTest : public ::testing::Test {
protected:
    void SetUp() override {
        plat::testing::reset();
        // A box or dialog that a test does not expect fails it instead of
        // waiting for a person; tests that expect one set their own hook.
        plat::testing::setMessageBoxHandler([](const plat::testing::MessageBoxCall& call) {
            ADD_FAILURE() << "unexpected message box: " << call.text;
            return IDCANCEL;
        });
        plat::testing::setModalHook([](HWND dialog) {
            char caption[80];
            GetWindowText(dialog, caption, sizeof caption);
            ADD_FAILURE() << "unexpected dialog: " << caption;
            EndDialog(dialog, -1);
        });
        plat::resetWindowManager();
        plat::resetQueue();
        resetAutomaton();
        runLoop = RunLoop{};
        ruleFileName[0] = 0;
        toolbarWindow = 0;
        ASSERT_TRUE(startUp(1, 0, SW_SHOWNORMAL));
        pump();
    }

    void TearDown() override {
        if (IsWindow(mainWindow)) DestroyWindow(mainWindow);
        pump();
        shutDown();
        plat::resetQueue();
        plat::testing::reset();
    }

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

    plat::Surface& surface() { return *plat::findWindow(mainWindow)->surface; }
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
