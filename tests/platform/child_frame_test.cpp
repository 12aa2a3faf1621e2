// A bordered child of a program's own class gets its one-pixel frame, in the
// window-frame colour, drawn on its parent whenever it is painted.
#include <gtest/gtest.h>

#include "platform/core/backend.h"

namespace {

LRESULT PlainProc(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam) {
    return DefWindowProc(hwnd, message, wParam, lParam);
}

void dispatchAll() {
    MSG msg;
    for (int guard = 0; guard < 100 && PeekMessage(&msg, 0, 0, 0, PM_REMOVE); ++guard) DispatchMessage(&msg);
}

TEST(ChildFrame, BorderedChildrenShowTheirFrameInTheWindowFrameColour) {
    plat::resetPlatform();
    WNDCLASS wc{};
    wc.lpfnWndProc = PlainProc;
    wc.hbrBackground = static_cast<HBRUSH>(GetStockObject(WHITE_BRUSH));
    wc.lpszClassName = "FrameTest";
    RegisterClass(&wc);
    HWND top = CreateWindow("FrameTest", "top", WS_POPUP | WS_VISIBLE, 0, 0, 100, 60, 0, 0, 1, nullptr);
    HWND framed = CreateWindow("FrameTest", "", WS_CHILD | WS_VISIBLE | WS_BORDER, 10, 10, 20, 12, top, 0, 1, nullptr);
    HWND plain = CreateWindow("FrameTest", "", WS_CHILD | WS_VISIBLE, 50, 10, 20, 12, top, 0, 1, nullptr);
    ASSERT_NE(framed, 0);
    ASSERT_NE(plain, 0);
    dispatchAll();
    const plat::Surface& s = *plat::windowSurface(top);
    auto at = [&](int x, int y) { return s.row(y)[x]; };
    const COLORREF black = RGB(0, 0, 0), white = RGB(255, 255, 255);
    for (int x = 10; x < 30; ++x) {
        EXPECT_EQ(at(x, 10), black) << x;
        EXPECT_EQ(at(x, 21), black) << x;
    }
    for (int y = 10; y < 22; ++y) {
        EXPECT_EQ(at(10, y), black) << y;
        EXPECT_EQ(at(29, y), black) << y;
    }
    EXPECT_EQ(at(11, 11), white);  // the client area is the child's own
    EXPECT_EQ(at(9, 9), white);
    EXPECT_EQ(at(30, 22), white);
    for (int x = 50; x < 70; ++x) EXPECT_EQ(at(x, 10), white);  // no border, no frame

    // Drawn again after the parent paints over it, in the colour of the moment.
    const int index = COLOR_WINDOWFRAME;
    const COLORREF old = GetSysColor(index), red = RGB(255, 0, 0);
    SetSysColors(1, &index, &red);
    dispatchAll();
    EXPECT_EQ(at(10, 10), red);
    EXPECT_EQ(at(29, 21), red);
    SetSysColors(1, &index, &old);
    plat::resetPlatform();
}

}  // namespace
