// The window tree: classes, children, painting, input routing, focus,
// geometry, window words and destruction.
#include <algorithm>

#include "platform/core/input.h"
#include "platform/resource.h"
#include "tests/platform/window_fixture.h"

using window_test::logged;
using window_test::WindowTest;

// The whole client area is filled red first. Invalidating without erase sends only WM_PAINT, whose
// default handling draws nothing, so the pixel stays red. With erase, the white class brush fills
// exactly the rectangle from 10 to 19.
TEST_F(WindowTest, InvalidationWithEraseFillsTheClassBackgroundAndWithoutItKeepsPixels) {
    HDC dc = GetDC(top);
    RECT all{0, 0, 200, 100};
    HBRUSH red = CreateSolidBrush(RGB(255, 0, 0));
    FillRect(dc, &all, red);
    ReleaseDC(top, dc);
    RECT part{10, 10, 20, 20};
    InvalidateRect(top, &part, FALSE);
    drain();
    EXPECT_EQ(pixel(15, 15), RGB(255, 0, 0));
    EXPECT_EQ(logged(), std::vector<std::string>{"paint"});
    logged().clear();
    InvalidateRect(top, &part, TRUE);
    drain();
    // "paint" comes before "erase" because LoggingProc logs WM_PAINT before DefWindowProc starts
    // painting, and WM_ERASEBKGND arrives from inside that.
    EXPECT_EQ(logged(), (std::vector<std::string>{"paint", "erase"}));
    EXPECT_EQ(pixel(15, 15), RGB(255, 255, 255));
    EXPECT_EQ(pixel(9, 15), RGB(255, 0, 0));
    EXPECT_EQ(pixel(20, 15), RGB(255, 0, 0));  // the right edge is exclusive
    DeleteObject(red);
}

// The child sits at (20,10) and is 50 by 30. Its one-pixel border leaves a 48 by 28 client area,
// whose pixels run from (21,11) to (68,38) in the parent's surface.
TEST_F(WindowTest, ChildrenDrawInTheParentsSurfaceClippedToTheirClientArea) {
    HWND child = CreateWindow("TestChild", "", WS_CHILD | WS_VISIBLE | WS_BORDER, 20, 10, 50, 30, top, 400, 1, nullptr);
    drain();
    RECT r;
    GetClientRect(child, &r);
    EXPECT_EQ(r.right, 48);
    EXPECT_EQ(r.bottom, 28);
    EXPECT_EQ(pixel(21, 11), GetSysColor(COLOR_BTNFACE));  // erased with its class background
    HDC dc = GetDC(child);
    RECT huge{-100, -100, 500, 500};
    HBRUSH blue = CreateSolidBrush(RGB(0, 0, 255));
    // The oversized rectangle shows clipping: only the child's client pixels turn blue, and the
    // border and the parent stay as they were.
    FillRect(dc, &huge, blue);
    DeleteObject(blue);
    ReleaseDC(child, dc);
    EXPECT_EQ(pixel(21, 11), RGB(0, 0, 255));
    EXPECT_EQ(pixel(68, 38), RGB(0, 0, 255));
    EXPECT_EQ(pixel(20, 10), GetSysColor(COLOR_WINDOWFRAME));  // its border is not its client area
    EXPECT_EQ(pixel(69, 39), GetSysColor(COLOR_WINDOWFRAME));
    EXPECT_EQ(pixel(19, 9), RGB(255, 255, 255));
    // The parent does not clip its children: it draws over them.
    dc = GetDC(top);
    SetPixel(dc, 30, 20, RGB(0, 255, 0));
    ReleaseDC(top, dc);
    EXPECT_EQ(pixel(30, 20), RGB(0, 255, 0));
    // A parent invalidated with erase has its children paint again over it.
    logged().clear();
    InvalidateRect(top, nullptr, TRUE);
    drain();
    EXPECT_EQ(pixel(30, 20), GetSysColor(COLOR_BTNFACE));
    // The first pair is the top window painting and erasing, and the second is the child doing the
    // same over it.
    EXPECT_EQ(logged(), (std::vector<std::string>{"paint", "erase", "paint", "erase"}));
    EXPECT_EQ(GetDlgItem(top, 400), child);
    EXPECT_EQ(GetParent(child), top);
}

// The child has no border, so its client origin is (20,10). The press at (25,15) lands in it as
// (5,5), and the press at (5,5) misses it and goes to top. Once the child has the capture, (5,5)
// reaches it as 5-20 = -15 and 5-10 = -5, packed as 16-bit words.
TEST_F(WindowTest, TheCaptureAndTheDeepestChildGetTheMouse) {
    HWND child = CreateWindow("TestChild", "", WS_CHILD | WS_VISIBLE, 20, 10, 50, 30, top, 1, 1, nullptr);
    drain();
    plat::mouseInput(top, plat::MouseEvent::LeftDown, 25, 15);
    plat::mouseInput(top, plat::MouseEvent::LeftDown, 5, 5);
    SetCapture(child);
    plat::mouseInput(top, plat::MouseEvent::LeftDown, 5, 5);
    MSG m;
    std::vector<std::pair<HWND, LPARAM>> got;
    while (PeekMessage(&m, 0, 0, 0, PM_REMOVE)) got.emplace_back(m.hwnd, m.lParam);
    // The child was drained after creation, so only the three mouse messages are queued.
    ASSERT_EQ(got.size(), 3u);
    EXPECT_EQ(got[0], std::make_pair(child, MAKELPARAM(5, 5)));
    EXPECT_EQ(got[1], std::make_pair(top, MAKELPARAM(5, 5)));
    EXPECT_EQ(got[2], std::make_pair(child, MAKELPARAM(static_cast<WORD>(-15), static_cast<WORD>(-5))));
}

// (150,5) lies outside the child, which spans x 20 to 69, so top's double-click class gets
// WM_LBUTTONDBLCLK. (25,15) is inside the child, which receives a plain press.
TEST_F(WindowTest, OnlyAClassWithDoubleClicksGetsThem) {
    // The top window's class asks for double-clicks, the child's does not.
    HWND child = CreateWindow("TestChild", "", WS_CHILD | WS_VISIBLE, 20, 10, 50, 30, top, 1, 1, nullptr);
    drain();
    plat::mouseInput(top, plat::MouseEvent::LeftDoubleClick, 150, 5);
    plat::mouseInput(top, plat::MouseEvent::LeftDoubleClick, 25, 15);
    MSG m;
    ASSERT_TRUE(PeekMessage(&m, 0, 0, 0, PM_REMOVE));
    EXPECT_EQ(m.hwnd, top);
    EXPECT_EQ(m.message, WM_LBUTTONDBLCLK);
    ASSERT_TRUE(PeekMessage(&m, 0, 0, 0, PM_REMOVE));
    EXPECT_EQ(m.hwnd, child);
    EXPECT_EQ(m.message, WM_LBUTTONDOWN);  // a second press, as the class did not ask
}

LRESULT KeepsFocusProc(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam) {
    if (message == WM_KILLFOCUS) {
        // Calling SetFocus while the focus is being taken away is the case under test: the
        // window's own call must win.
        SetFocus(hwnd);  // a progress window takes the focus back
        return 0;
    }
    return DefWindowProc(hwnd, message, wParam, lParam);
}

TEST_F(WindowTest, AWindowThatTakesTheFocusBackKeepsIt) {
    WNDCLASS wc{};
    wc.lpfnWndProc = KeepsFocusProc;
    wc.lpszClassName = "KeepsFocus";
    RegisterClass(&wc);
    HWND keeper = CreateWindow("KeepsFocus", "", WS_OVERLAPPED, 0, 0, 50, 50, 0, 0, 1, nullptr);
    SetFocus(keeper);
    // SetFocus still returns the window that had the focus, even though that window immediately
    // took it back.
    EXPECT_EQ(SetFocus(top), keeper);
    EXPECT_EQ(GetFocus(), keeper);
    DestroyWindow(keeper);
    // Destroying the focused window leaves no focus at all, and it does not fall back to top.
    EXPECT_EQ(GetFocus(), 0);
}

// The log is cleared without draining, so it counts only the WM_SIZE messages that SetWindowPos
// sends: none for an unchanged size, and one for the change to 30 by 27.
TEST_F(WindowTest, MovingWithoutResizingSendsNoSizeAndResizingDoes) {
    HWND child = CreateWindow("TestChild", "", WS_CHILD | WS_VISIBLE, 0, 0, 10, 10, top, 1, 1, nullptr);
    logged().clear();
    SetWindowPos(child, 0, 5, 5, 10, 10, SWP_NOZORDER);
    EXPECT_EQ(std::count(logged().begin(), logged().end(), "size"), 0);
    SetWindowPos(child, 0, 5, 5, 30, 27, SWP_NOZORDER);
    EXPECT_EQ(std::count(logged().begin(), logged().end(), "size"), 1);
    SetWindowPos(child, 0, 5, 5, 30, 27, SWP_NOZORDER);
    EXPECT_EQ(std::count(logged().begin(), logged().end(), "size"), 1);
    RECT r;
    GetClientRect(child, &r);
    EXPECT_EQ(r.right, 30);
    EXPECT_EQ(r.bottom, 27);
    // Without the redraw class styles only the part gained needs painting.
    drain();
    // Widening from 30 to 40 invalidates only the new strip, x from 30 to 40, at the unchanged
    // height of 27.
    SetWindowPos(child, 0, 5, 5, 40, 27, SWP_NOZORDER);
    RECT update;
    ASSERT_TRUE(GetUpdateRect(child, &update, FALSE));
    EXPECT_EQ(update.left, 30);
    EXPECT_EQ(update.right, 40);
    EXPECT_EQ(update.bottom, 27);
}

// Each case creates a 300 by 95 window. For example, WS_OVERLAPPED loses 2 pixels in width and 21
// in height, WS_OVERLAPPEDWINDOW loses 8 and 27, and a bare popup or child loses nothing.
TEST_F(WindowTest, ClientAreasLeaveRoomForCaptionsBordersAndMenus) {
    struct Case {
        DWORD style;
        bool child;
        int width, height;  // of the client area of a 300 x 95 window
    };
    for (Case c : {Case{WS_OVERLAPPED, false, 298, 74}, Case{WS_OVERLAPPEDWINDOW, false, 292, 68},
                   Case{WS_POPUP, false, 300, 95}, Case{WS_POPUP | WS_CAPTION, false, 298, 74},
                   Case{WS_CHILD | WS_BORDER, true, 298, 93}, Case{WS_CHILD, true, 300, 95}}) {
        // Child cases need a parent and take id 5, and the others are top-level windows without
        // one.
        HWND w = CreateWindow("TestChild", "", c.style, 0, 0, 300, 95, c.child ? top : 0, c.child ? 5 : 0, 1, nullptr);
        RECT r;
        GetClientRect(w, &r);
        EXPECT_EQ(r.right, c.width) << std::hex << c.style;
        EXPECT_EQ(r.bottom, c.height) << std::hex << c.style;
        DestroyWindow(w);
    }
}

// cbWndExtra of 2 holds exactly one word at offset 0. Offset 1 would need bytes 1 and 2, so the
// call is refused with 0 and the stored word is left alone.
TEST_F(WindowTest, WindowWordsHoldValuesWithinTheExtraBytes) {
    WNDCLASS wc{};
    wc.lpfnWndProc = DefWindowProc;
    wc.cbWndExtra = 2;
    wc.lpszClassName = "Worded";
    RegisterClass(&wc);
    HWND w = CreateWindow("Worded", "", WS_CHILD, 0, 0, 1, 1, top, 1, 1, nullptr);
    EXPECT_EQ(GetWindowWord(w, 0), 0);
    SetWindowWord(w, 0, 0xBEEF);
    EXPECT_EQ(GetWindowWord(w, 0), 0xBEEF);
    EXPECT_EQ(SetWindowWord(w, 1, 5), 0);  // past the extra bytes: refused
    EXPECT_EQ(GetWindowWord(w, 0), 0xBEEF);
}

// The child's posted WM_USER must be dropped with it. Both windows use LoggingProc, so each logs
// one "destroy".
TEST_F(WindowTest, DestroyingAWindowDestroysItsChildrenAndDropsTheirMessages) {
    HWND child = CreateWindow("TestChild", "", WS_CHILD, 0, 0, 5, 5, top, 1, 1, nullptr);
    PostMessage(child, WM_USER, 0, 0);
    logged().clear();
    DestroyWindow(top);
    EXPECT_FALSE(IsWindow(child));
    EXPECT_EQ(logged(), (std::vector<std::string>{"destroy", "destroy"}));
    MSG m;
    EXPECT_FALSE(PeekMessage(&m, 0, 0, 0, PM_REMOVE));
}

// Class names match in any letter case. Unregistering fails while a window of the class exists and
// succeeds once top is gone.
TEST_F(WindowTest, ClassesAreFoundInAnyLetterCaseAndAClassInUseStays) {
    WNDCLASS info{};
    ASSERT_TRUE(GetClassInfo(1, "testwindow", &info));
    EXPECT_EQ(info.lpfnWndProc, window_test::LoggingProc);
    EXPECT_FALSE(UnregisterClass("TestWindow", 1));  // the top window is of it
    DestroyWindow(top);
    EXPECT_TRUE(UnregisterClass("TESTWINDOW", 1));
    EXPECT_FALSE(GetClassInfo(1, "TestWindow", &info));
}

TEST_F(WindowTest, MisuseFailsLoudlyInDebugBuilds) {
    WNDCLASS wc{};
    wc.lpfnWndProc = DefWindowProc;
    wc.lpszClassName = "TestWindow";
    // In debug builds each call must abort with the given message. In release builds the inner
    // check runs instead, and the call must return 0.
    EXPECT_DEBUG_DEATH(EXPECT_EQ(RegisterClass(&wc), 0), "registered twice");
    EXPECT_DEBUG_DEATH(EXPECT_EQ(CreateWindow("NoSuchClass", "", WS_OVERLAPPED, 0, 0, 1, 1, 0, 0, 1, nullptr), 0),
                       "no window class");
}

// A plain test with no fixture: it resets the platform itself, creates one of each kind of state,
// then checks that a second reset clears every one.
TEST(PlatformReset, LeavesNothingOfTheLastTestBehind) {
    plat::resetPlatform();
    WNDCLASS wc{};
    wc.lpfnWndProc = DefWindowProc;
    wc.lpszClassName = "Leftover";
    RegisterClass(&wc);
    HWND w = CreateWindow("Leftover", "", WS_OVERLAPPED, 0, 0, 10, 10, 0, 0, 1, nullptr);
    PostMessage(w, WM_USER, 0, 0);
    HBITMAP bitmap = CreateBitmap(4, 4, 1, 1, nullptr);
    HGLOBAL block = GlobalAlloc(GMEM_MOVEABLE, 16);
    COLORREF pink = RGB(255, 0, 255);
    int index = COLOR_BTNFACE;
    // BTNFACE is turned pink here so the later check can see it return to its default of
    // 192,192,192.
    SetSysColors(1, &index, &pink);
    plat::registerBitmap(7, {1, 2, 3});
    SetFocus(w);

    plat::resetPlatform();
    WNDCLASS info{};
    EXPECT_FALSE(GetClassInfo(1, "Leftover", &info));
    EXPECT_FALSE(IsWindow(w));
    MSG m;
    EXPECT_FALSE(PeekMessage(&m, 0, 0, 0, PM_REMOVE));
    EXPECT_EQ(GetFocus(), 0);
    // The bitmap and the memory block were handed out before the reset, so using them now must
    // fail rather than reach new objects.
    EXPECT_EQ(GetObject(bitmap, 0, nullptr), 0);  // a handle of the last test names nothing now
    EXPECT_EQ(GlobalLock(block), nullptr);
    EXPECT_EQ(GetSysColor(COLOR_BTNFACE), RGB(192, 192, 192));
    EXPECT_EQ(FindResource(1, MAKEINTRESOURCE(7), RT_BITMAP), 0);
}
