// A top-level window of a logging class on a freshly reset platform, with a
// scripted backend that fails the test on any question it was not told about.
#pragma once

#include <memory>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "platform/core/backend.h"
#include "platform/core/surface.h"
#include "tests/support/scripted_backend.h"

namespace window_test {

// What the logging procedure saw, as short names ("paint", "command20").
std::vector<std::string>& logged();
LRESULT LoggingProc(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam);

class WindowTest : public ::testing::Test {
protected:
    void SetUp() override;
    void TearDown() override;
    // Dispatches everything waiting.
    void drain();
    // Takes and dispatches everything waiting, up to the quit message; their ids.
    std::vector<UINT> takeAll();
    COLORREF pixel(int x, int y) { return plat::windowSurface(top)->row(y)[x]; }

    std::unique_ptr<testsupport::ScriptedBackend> script;
    HWND top = 0;
};

}  // namespace window_test
