// A change of the colour scheme reaches every window, child controls too.
#include <algorithm>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "platform/core/backend.h"

namespace {

// Each ColourProc window appends itself here when WM_SYSCOLORCHANGE reaches it, so the order shows
// which window was told first; it is cleared just before the change.
std::vector<HWND> told;

// Records the notice and leaves everything else, painting included, to DefWindowProc.
LRESULT ColourProc(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam) {
    if (message == WM_SYSCOLORCHANGE) told.push_back(hwnd);
    return DefWindowProc(hwnd, message, wParam, lParam);
}

TEST(SysColours, TheClassicSchemeIsTheDefault) {
    EXPECT_EQ(GetSysColor(COLOR_BTNFACE), RGB(192, 192, 192));
    EXPECT_EQ(GetSysColor(COLOR_BTNSHADOW), RGB(128, 128, 128));
    EXPECT_EQ(GetSysColor(COLOR_BTNHIGHLIGHT), RGB(255, 255, 255));
    EXPECT_EQ(GetSysColor(COLOR_BTNTEXT), RGB(0, 0, 0));
    EXPECT_EQ(GetSysColor(COLOR_WINDOWFRAME), RGB(0, 0, 0));
}

TEST(SysColours, AChangeReachesEveryWindowParentsFirstAndRepaintsThem) {
    // The platform is reset before and after, so windows or colours left by other tests cannot add
    // entries to told.
    plat::resetPlatform();
    WNDCLASS wc{};
    wc.lpfnWndProc = ColourProc;
    // A system colour index plus one as the background makes these windows erase with the button
    // face colour that the test then changes.
    wc.hbrBackground = COLOR_BTNFACE + 1;
    wc.lpszClassName = "ColourTest";
    RegisterClass(&wc);
    HWND top = CreateWindow("ColourTest", "top", WS_OVERLAPPED | WS_CLIPCHILDREN | WS_VISIBLE, 0, 0, 200, 100, 0, 0,
                            1, nullptr);
    HWND child = CreateWindow("ColourTest", "", WS_CHILD | WS_VISIBLE | WS_CLIPCHILDREN, 0, 0, 100, 50, top, 0, 1,
                              nullptr);
    HWND grandchild = CreateWindow("ColourTest", "", WS_CHILD | WS_VISIBLE, 0, 0, 20, 20, child, 0, 1, nullptr);
    HWND other = CreateWindow("ColourTest", "other", WS_OVERLAPPED | WS_VISIBLE, 0, 0, 100, 100, 0, 0, 1, nullptr);
    // With every window validated first, any update region found at the end can only come from the
    // colour change.
    for (HWND h : {top, child, grandchild, other}) ValidateRect(h, nullptr);
    told.clear();

    const int index = COLOR_BTNFACE;
    const COLORREF old = GetSysColor(index), teal = RGB(0, 128, 128);
    SetSysColors(1, &index, &teal);
    EXPECT_EQ(GetSysColor(COLOR_BTNFACE), teal);
    // Four windows, each told exactly once.
    ASSERT_EQ(told.size(), 4u);
    auto position = [](HWND h) { return std::find(told.begin(), told.end(), h) - told.begin(); };
    EXPECT_LT(position(top), position(child));
    EXPECT_LT(position(child), position(grandchild));
    // The second top-level window is only checked for having been told, not for its place among
    // the others.
    EXPECT_LT(position(other), 4);
    // Even behind parents that clip their children, all are drawn again.
    for (HWND h : {top, child, grandchild, other}) EXPECT_TRUE(GetUpdateRect(h, nullptr, FALSE));

    // The old colour goes back so later tests see the classic scheme.
    SetSysColors(1, &index, &old);
    plat::resetPlatform();
}

}  // namespace
