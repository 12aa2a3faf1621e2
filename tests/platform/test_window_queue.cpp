// The window manager's core: message order, painting, child windows, dialogs,
// menus and help files, without any toolkit.
#include <algorithm>
#include <fstream>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "platform/core/helpfile.h"
#include "platform/core/input.h"
#include "platform/core/testing.h"
#include "platform/core/wm_internal.h"
#include "platform/resource.h"

namespace {

// Names of the messages LoggingProc saw, in order; a WM_COMMAND carries its wParam, so the command
// 1 logs as "command1".
std::vector<std::string> logged;

// Only the messages the tests look for get a name; any other gives the empty string, which
// LoggingProc does not log.
std::string name(UINT m) {
    switch (m) {
    case WM_PAINT: return "paint";
    case WM_ERASEBKGND: return "erase";
    case WM_SETCURSOR: return "setcursor";
    case WM_MOUSEMOVE: return "move";
    case WM_LBUTTONDOWN: return "down";
    case WM_LBUTTONDBLCLK: return "dblclk";
    case WM_KEYDOWN: return "key";
    case WM_COMMAND: return "command";
    case WM_SIZE: return "size";
    case WM_CREATE: return "create";
    case WM_DESTROY: return "destroy";
    case WM_USER: return "user";
    case WM_USER + 1: return "user1";
    default: return "";
    }
}

// Logs first and then answers WM_USER + 1 with 42 without default handling, so a test can see a
// sent message's result come straight from this procedure; all else goes to DefWindowProc, which
// is where painting and erasing happen.
LRESULT LoggingProc(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam) {
    std::string n = name(message);
    if (!n.empty()) logged.push_back(n + (message == WM_COMMAND ? std::to_string(wParam) : ""));
    if (message == WM_USER + 1) return 42;
    return DefWindowProc(hwnd, message, wParam, lParam);
}

class WindowTest : public ::testing::Test {
protected:
    // Test hooks, windows and queue are reset before any class is registered, so nothing from an
    // earlier test remains. Both classes share LoggingProc and the arrow cursor: "TestWindow"
    // takes double-clicks and a white background, "TestChild" neither and the button face colour.
    // The shown top window is drained so its creation and first paint leave the queue, then the
    // log is cleared.
    void SetUp() override {
        plat::testing::reset();
        plat::resetWindowManager();
        plat::resetQueue();
        WNDCLASS wc{};
        wc.style = CS_DBLCLKS;
        wc.lpfnWndProc = LoggingProc;
        wc.hCursor = LoadCursor(0, IDC_ARROW);
        wc.hbrBackground = static_cast<HBRUSH>(GetStockObject(WHITE_BRUSH));
        wc.lpszClassName = "TestWindow";
        RegisterClass(&wc);
        wc.style = 0;
        wc.hbrBackground = COLOR_BTNFACE + 1;
        wc.lpszClassName = "TestChild";
        RegisterClass(&wc);
        top = CreateWindow("TestWindow", "top", WS_OVERLAPPED, 0, 0, 200, 100, 0, 0, 1, nullptr);
        ShowWindow(top, SW_SHOW);
        drain();
        logged.clear();
    }
    // The same three resets as SetUp, in the reverse order.
    void TearDown() override {
        plat::resetWindowManager();
        plat::resetQueue();
        plat::testing::reset();
    }
    // Dispatches until the queue is empty; a WM_QUIT ends it without being dispatched, and
    // whatever follows it stays queued.
    void drain() {
        MSG m;
        while (PeekMessage(&m, 0, 0, 0, PM_REMOVE) && m.message != WM_QUIT) DispatchMessage(&m);
    }
    // Like drain, but returns the ids taken; a WM_QUIT is included as the last one and stops the
    // loop.
    std::vector<UINT> takeAll() {
        std::vector<UINT> out;
        MSG m;
        while (PeekMessage(&m, 0, 0, 0, PM_REMOVE)) {
            out.push_back(m.message);
            if (m.message == WM_QUIT) break;
            DispatchMessage(&m);
        }
        return out;
    }
    // Reads top's surface row first, so y picks the row and x the column; children draw into this
    // same surface.
    COLORREF pixel(int x, int y) { return plat::findWindow(top)->surface->row(y)[x]; }
    HWND top = 0;
};

TEST_F(WindowTest, SentMessagesRunAtOncePostedOnesWaitTheirTurn) {
    PostMessage(top, WM_USER, 0, 0);
    // The sent message is handled inside SendMessage, ahead of the WM_USER posted before it, which
    // waits for drain.
    EXPECT_EQ(SendMessage(top, WM_USER + 1, 0, 0), 42);
    EXPECT_EQ(logged, std::vector<std::string>{"user1"});
    drain();
    EXPECT_EQ(logged, (std::vector<std::string>{"user1", "user"}));
}

TEST_F(WindowTest, PostedAndInputMessagesComeOutInArrivalOrder) {
    // Mouse and key input queue behind the posted command in the order they come; only the
    // WM_SETCURSOR of the move is handled before takeAll.
    PostMessage(top, WM_COMMAND, 1, 0);
    plat::mouseInput(top, plat::MouseEvent::Move, 5, 5);  // its cursor message is sent at once
    plat::keyInput(top, true, VK_SPACE);
    PostMessage(top, WM_COMMAND, 2, 0);
    plat::mouseInput(top, plat::MouseEvent::LeftDoubleClick, 5, 5);
    EXPECT_EQ(logged, std::vector<std::string>{"setcursor"});
    EXPECT_EQ(takeAll(), (std::vector<UINT>{WM_COMMAND, WM_MOUSEMOVE, WM_KEYDOWN, WM_COMMAND, WM_LBUTTONDBLCLK}));
    EXPECT_EQ(logged, (std::vector<std::string>{"setcursor", "command1", "move", "key", "command2", "dblclk"}));
}

TEST_F(WindowTest, PaintComesOnlyWhenNothingElseWaitsAndQuitBeforeIt) {
    // The invalidation comes first and the quit last, yet the queue gives WM_USER, then WM_QUIT,
    // then WM_PAINT.
    InvalidateRect(top, nullptr, FALSE);
    PostMessage(top, WM_USER, 0, 0);
    PostQuitMessage(7);
    MSG m;
    // PM_NOREMOVE leaves the message in place, so the next peek gets the same WM_USER.
    ASSERT_TRUE(PeekMessage(&m, 0, 0, 0, PM_NOREMOVE));
    EXPECT_EQ(m.message, WM_USER);  // not removed:
    ASSERT_TRUE(PeekMessage(&m, 0, 0, 0, PM_REMOVE));
    EXPECT_EQ(m.message, WM_USER);
    ASSERT_TRUE(PeekMessage(&m, 0, 0, 0, PM_REMOVE));
    EXPECT_EQ(m.message, WM_QUIT);
    EXPECT_EQ(m.wParam, 7);
    ASSERT_TRUE(PeekMessage(&m, 0, 0, 0, PM_REMOVE));
    EXPECT_EQ(m.message, WM_PAINT);
    EXPECT_EQ(m.hwnd, top);
    DispatchMessage(&m);  // the default handling validates
    // Once the default handling has validated the window, nothing remains, not even another
    // WM_PAINT.
    EXPECT_FALSE(PeekMessage(&m, 0, 0, 0, PM_REMOVE));
}

TEST_F(WindowTest, InvalidationWithEraseFillsTheClassBackgroundAndWithoutItKeepsPixels) {
    // The whole client area is filled red first, so the checks can tell erased pixels from kept
    // ones.
    HDC dc = GetDC(top);
    RECT all{0, 0, 200, 100};
    HBRUSH red = CreateSolidBrush(RGB(255, 0, 0));
    FillRect(dc, &all, red);
    ReleaseDC(top, dc);
    RECT part{10, 10, 20, 20};
    // Without erase only "paint" is logged and the red stays.
    InvalidateRect(top, &part, FALSE);
    drain();
    EXPECT_EQ(pixel(15, 15), RGB(255, 0, 0));
    EXPECT_EQ(logged, std::vector<std::string>{"paint"});
    logged.clear();
    // With erase the log shows "erase" after "paint": LoggingProc logs before calling
    // DefWindowProc, so the erase is sent from inside the default paint handling.
    InvalidateRect(top, &part, TRUE);
    drain();
    EXPECT_EQ(logged, (std::vector<std::string>{"paint", "erase"}));
    // Only 10..19 in x and y were invalid, so x 9 and x 20 keep their red.
    EXPECT_EQ(pixel(15, 15), RGB(255, 255, 255));
    EXPECT_EQ(pixel(9, 15), RGB(255, 0, 0));
    EXPECT_EQ(pixel(20, 15), RGB(255, 0, 0));  // the right edge is exclusive
    DeleteObject(red);
}

TEST_F(WindowTest, ChildrenDrawInTheParentsSurfaceClippedToTheirClientArea) {
    // A 50 x 30 child at (20, 10) with a one-pixel border has a 48 x 28 client area whose first
    // pixel is (21, 11) in top's surface.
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
    // The fill is clipped to the child's client area, which ends at 21 + 48 - 1 = 68 and 11 + 28 -
    // 1 = 38.
    FillRect(dc, &huge, blue);
    DeleteObject(blue);
    ReleaseDC(child, dc);
    EXPECT_EQ(pixel(21, 11), RGB(0, 0, 255));
    EXPECT_EQ(pixel(68, 38), RGB(0, 0, 255));
    // The border ring at (20, 10) and (69, 39) is drawn in the window frame colour, and (19, 9)
    // lies outside the child, on top's white.
    EXPECT_EQ(pixel(20, 10), GetSysColor(COLOR_WINDOWFRAME));  // its border is not its client area
    EXPECT_EQ(pixel(69, 39), GetSysColor(COLOR_WINDOWFRAME));
    EXPECT_EQ(pixel(19, 9), RGB(255, 255, 255));
    // The parent does not clip its children: it draws over them.
    dc = GetDC(top);
    // Top has no WS_CLIPCHILDREN, so its DC reaches the pixels the child covers.
    SetPixel(dc, 30, 20, RGB(0, 255, 0));
    ReleaseDC(top, dc);
    EXPECT_EQ(pixel(30, 20), RGB(0, 255, 0));
    // A parent invalidated with erase has its children paint again over it.
    logged.clear();
    // Top paints and erases, then the child does, so its button face colour covers the green at
    // (30, 20) again.
    InvalidateRect(top, nullptr, TRUE);
    drain();
    EXPECT_EQ(pixel(30, 20), GetSysColor(COLOR_BTNFACE));
    EXPECT_EQ(logged, (std::vector<std::string>{"paint", "erase", "paint", "erase"}));
    // The child is found by the id 400 that CreateWindow took in its menu argument.
    EXPECT_EQ(GetDlgItem(top, 400), child);
    EXPECT_EQ(GetParent(child), top);
}

TEST_F(WindowTest, TheCaptureAndTheDeepestChildGetTheMouse) {
    // The child covers x 20..69 and y 10..39 of top.
    HWND child = CreateWindow("TestChild", "", WS_CHILD | WS_VISIBLE, 20, 10, 50, 30, top, 1, 1, nullptr);
    drain();
    // (25, 15) falls in the child and reaches it as (5, 5); (5, 5) falls outside it and goes to
    // top.
    plat::mouseInput(top, plat::MouseEvent::LeftDown, 25, 15);
    plat::mouseInput(top, plat::MouseEvent::LeftDown, 5, 5);
    SetCapture(child);
    // With the child holding the capture, top's (5, 5) goes to the child as (5 - 20, 5 - 10) =
    // (-15, -5).
    plat::mouseInput(top, plat::MouseEvent::LeftDown, 5, 5);
    // Only a class with double-clicks gets them.
    plat::mouseInput(top, plat::MouseEvent::LeftDoubleClick, 150, 5);
    MSG m;
    std::vector<std::pair<HWND, LPARAM>> got;
    while (PeekMessage(&m, 0, 0, 0, PM_REMOVE)) got.emplace_back(m.hwnd, m.lParam);
    ASSERT_EQ(got.size(), 4u);
    EXPECT_EQ(got[0], std::make_pair(child, MAKELPARAM(5, 5)));
    EXPECT_EQ(got[1], std::make_pair(top, MAKELPARAM(5, 5)));
    // MAKELPARAM packs 16-bit halves, so the negative coordinates are cast to WORD.
    EXPECT_EQ(got[2], std::make_pair(child, MAKELPARAM(static_cast<WORD>(-15), static_cast<WORD>(-5))));
    EXPECT_EQ(got[3].first, child);
}

// Answers the loss of focus by taking it straight back, and returns without default handling.
LRESULT KeepsFocusProc(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam) {
    if (message == WM_KILLFOCUS) {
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
    // SetFocus(top) returns the window that had the focus, keeper, but keeper's WM_KILLFOCUS takes
    // it back, so GetFocus still gives keeper.
    SetFocus(keeper);
    EXPECT_EQ(SetFocus(top), keeper);
    EXPECT_EQ(GetFocus(), keeper);
    DestroyWindow(keeper);
    // Destroying the window with the focus leaves no window with it, rather than passing it to
    // top.
    EXPECT_EQ(GetFocus(), 0);
}

TEST_F(WindowTest, MovingWithoutResizingSendsNoSizeAndResizingDoes) {
    HWND child = CreateWindow("TestChild", "", WS_CHILD | WS_VISIBLE, 0, 0, 10, 10, top, 1, 1, nullptr);
    logged.clear();
    // The child was created 10 x 10, so moving it at that size sends no WM_SIZE; a new size sends
    // one, and the same size again sends none.
    SetWindowPos(child, 0, 5, 5, 10, 10, SWP_NOZORDER);
    EXPECT_EQ(std::count(logged.begin(), logged.end(), "size"), 0);
    SetWindowPos(child, 0, 5, 5, 30, 27, SWP_NOZORDER);
    EXPECT_EQ(std::count(logged.begin(), logged.end(), "size"), 1);
    SetWindowPos(child, 0, 5, 5, 30, 27, SWP_NOZORDER);
    EXPECT_EQ(std::count(logged.begin(), logged.end(), "size"), 1);
    RECT r;
    GetClientRect(child, &r);
    EXPECT_EQ(r.right, 30);
    EXPECT_EQ(r.bottom, 27);
    // Without the redraw class styles only the part gained needs painting.
    drain();
    // Growing the width from 30 to 40 leaves only x 30..39 invalid, with the right edge 40
    // exclusive.
    SetWindowPos(child, 0, 5, 5, 40, 27, SWP_NOZORDER);
    RECT update;
    ASSERT_TRUE(GetUpdateRect(child, &update, FALSE));
    EXPECT_EQ(update.left, 30);
    EXPECT_EQ(update.right, 40);
    EXPECT_EQ(update.bottom, 27);
}

TEST_F(WindowTest, ClientAreasLeaveRoomForCaptionsBordersAndMenus) {
    struct Case {
        DWORD style;
        bool child;
        int width, height;  // of the client area of a 300 x 95 window
    };
    // Each case is a 300 x 95 window: WS_OVERLAPPED and WS_POPUP | WS_CAPTION lose 2 in width and
    // 21 in height, WS_OVERLAPPEDWINDOW loses 8 and 27, a bordered child loses 2 and 2, and a bare
    // popup or child keeps all of it.
    for (Case c : {Case{WS_OVERLAPPED, false, 298, 74}, Case{WS_OVERLAPPEDWINDOW, false, 292, 68},
                   Case{WS_POPUP, false, 300, 95}, Case{WS_POPUP | WS_CAPTION, false, 298, 74},
                   Case{WS_CHILD | WS_BORDER, true, 298, 93}, Case{WS_CHILD, true, 300, 95}}) {
        // Child cases need top as parent and the nonzero id 5; top-level ones take neither.
        HWND w = CreateWindow("TestChild", "", c.style, 0, 0, 300, 95, c.child ? top : 0, c.child ? 5 : 0, 1, nullptr);
        RECT r;
        GetClientRect(w, &r);
        EXPECT_EQ(r.right, c.width) << std::hex << c.style;
        EXPECT_EQ(r.bottom, c.height) << std::hex << c.style;
        DestroyWindow(w);
    }
}

TEST_F(WindowTest, WindowWordsHoldValuesWithinTheExtraBytes) {
    WNDCLASS wc{};
    wc.lpfnWndProc = DefWindowProc;
    // Two extra bytes hold exactly one word, at offset 0.
    wc.cbWndExtra = 2;
    wc.lpszClassName = "Worded";
    RegisterClass(&wc);
    HWND w = CreateWindow("Worded", "", WS_CHILD, 0, 0, 1, 1, top, 1, 1, nullptr);
    EXPECT_EQ(GetWindowWord(w, 0), 0);
    SetWindowWord(w, 0, 0xBEEF);
    EXPECT_EQ(GetWindowWord(w, 0), 0xBEEF);
    // A word at offset 1 would need bytes 1 and 2, past the second byte, so the set returns 0 and
    // the word at offset 0 keeps 0xBEEF.
    EXPECT_EQ(SetWindowWord(w, 1, 5), 0);  // past the extra bytes: refused
    EXPECT_EQ(GetWindowWord(w, 0), 0xBEEF);
}

TEST_F(WindowTest, DestroyingAWindowDestroysItsChildrenAndDropsTheirMessages) {
    HWND child = CreateWindow("TestChild", "", WS_CHILD, 0, 0, 5, 5, top, 1, 1, nullptr);
    PostMessage(child, WM_USER, 0, 0);
    logged.clear();
    // Both top and its child log "destroy", and the WM_USER posted to the child is gone from the
    // queue with it.
    DestroyWindow(top);
    EXPECT_FALSE(IsWindow(child));
    EXPECT_EQ(logged, (std::vector<std::string>{"destroy", "destroy"}));
    MSG m;
    EXPECT_FALSE(PeekMessage(&m, 0, 0, 0, PM_REMOVE));
}

// The lParam of DialogBoxParam arrives with WM_INITDIALOG and becomes the static's text; IDOK,
// IDCANCEL and button 20 end the dialog with 100 plus the command, so 101, 102 and 120.
BOOL TestDlgProc(HWND dialog, UINT message, WPARAM wParam, LPARAM lParam) {
    if (message == WM_INITDIALOG) {
        SetDlgItemText(dialog, 10, reinterpret_cast<const char*>(lParam));
        return TRUE;
    }
    if (message == WM_COMMAND && (wParam == IDOK || wParam == IDCANCEL || wParam == 20)) {
        EndDialog(dialog, 100 + wParam);
        return TRUE;
    }
    return FALSE;
}

TEST_F(WindowTest, ModalDialogsRunUntilEndDialogAndTakeEnterAndEscape) {
    // Registered as "TestDlg" and opened below as "testdlg", which is found all the same.
    plat::registerDialog("TestDlg", plat::DialogTemplate{WS_POPUP | WS_CAPTION, 20, 20, 100, 60, "Test",
                                                         {{"STATIC", "", 10, SS_LEFT, 5, 5, 90, 8},
                                                          {"EDIT", "", 11, WS_BORDER | WS_TABSTOP, 5, 15, 90, 12},
                                                          {"BUTTON", "Go", 20, BS_PUSHBUTTON, 5, 40, 30, 14},
                                                          {"BUTTON", "OK", IDOK, BS_DEFPUSHBUTTON, 50, 40, 30, 14}}});
    struct Case {
        WPARAM key;
        int result;
    };
    // Enter acts as the default OK button and gives 101; Escape acts as cancel and gives 102.
    for (Case c : {Case{VK_RETURN, 101}, Case{VK_ESCAPE, 102}}) {
        HWND seen = 0;
        // The hook runs while the dialog is up: it checks the text from WM_INITDIALOG, the focus
        // on the edit box and the disabled owner, then feeds the key that ends the dialog.
        plat::testing::setModalHook([&](HWND dialog) {
            seen = dialog;
            char text[32];
            GetDlgItemText(dialog, 10, text, sizeof text);
            EXPECT_STREQ(text, "hello");
            EXPECT_EQ(GetFocus(), GetDlgItem(dialog, 11));  // the first tab stop
            EXPECT_FALSE(IsWindowEnabled(top));
            plat::keyInput(dialog, true, c.key);
        });
        EXPECT_EQ(DialogBoxParam(1, "testdlg", top, TestDlgProc, reinterpret_cast<LPARAM>("hello")), c.result);
        // Once DialogBoxParam returns, the dialog window is destroyed and the owner enabled again.
        EXPECT_FALSE(IsWindow(seen));
        EXPECT_TRUE(IsWindowEnabled(top));
    }
    // A click on a button reaches the dialog procedure as its command.
    plat::testing::setModalHook([](HWND dialog) { plat::controlClicked(GetDlgItem(dialog, 20)); });
    EXPECT_EQ(DialogBoxParam(1, "TestDlg", top, TestDlgProc, reinterpret_cast<LPARAM>("")), 120);
    // A dialog that was never registered gives -1.
    EXPECT_EQ(DialogBox(1, "NoSuchDialog", top, TestDlgProc), -1);
}

TEST_F(WindowTest, EditBoxesKeepToTheirLimit) {
    HWND edit = CreateWindow("EDIT", "", WS_CHILD | WS_VISIBLE, 0, 0, 50, 12, top, 12, 1, nullptr);
    // With a limit of 5, setting nine characters keeps "12345".
    SendMessage(edit, EM_LIMITTEXT, 5, 0);
    SetWindowText(edit, "123456789");
    char text[16];
    GetWindowText(edit, text, sizeof text);
    EXPECT_STREQ(text, "12345");
    EXPECT_EQ(GetWindowText(edit, text, 3), 2);  // the buffer's size bounds the copy
    EXPECT_STREQ(text, "12");
}

TEST_F(WindowTest, CheckMarksAreSetByCommandAnywhereInTheMenu) {
    plat::registerMenu("TESTMENU", {{"&A", 0, MF_POPUP, {{"&One", 1, 0, {}}, {"&Sub", 0, MF_POPUP, {{"&Two", 2, 0, {}}}}}}});
    HMENU menu = LoadMenu(1, "testmenu");
    ASSERT_NE(menu, 0);
    EXPECT_EQ(CheckMenuItem(menu, 2, MF_BYCOMMAND | MF_CHECKED), MF_UNCHECKED);
    EXPECT_EQ(GetMenuState(menu, 2, MF_BYCOMMAND), MF_CHECKED);
    EXPECT_EQ(CheckMenuItem(menu, 2, MF_BYCOMMAND | MF_UNCHECKED), static_cast<int>(MF_CHECKED));
    EXPECT_EQ(GetMenuState(menu, 1, MF_BYCOMMAND), 0u);
    EXPECT_EQ(CheckMenuItem(menu, 99, MF_CHECKED), -1);
}

// After one forced failure the first LocalAlloc returns 0 and the very next one succeeds.
TEST_F(WindowTest, MemoryBlocksAreZeroedAndFailuresCanBeForced) {
    HGLOBAL g = GlobalAlloc(GMEM_MOVEABLE, 64);
    auto* p = static_cast<uint8_t*>(GlobalLock(g));
    ASSERT_NE(p, nullptr);
    for (int i = 0; i < 64; ++i) EXPECT_EQ(p[i], 0);
    GlobalUnlock(g);
    EXPECT_EQ(GlobalFree(g), 0);
    plat::testing::failNextAllocations(0, 1);
    EXPECT_EQ(LocalAlloc(LMEM_MOVEABLE, 8), 0);
    HLOCAL l = LocalAlloc(LMEM_MOVEABLE, 8);
    EXPECT_NE(l, 0);
    LocalFree(l);
}

TEST(HelpFile, TheShippedHelpFileHasItsContentsAndTheRegistrationTopic) {
    // The help file is looked up by name; an empty path means it was not found.
    std::string path = plat::locateHelpFile("STRATILE.HLP");
    ASSERT_FALSE(path.empty());
    std::ifstream in(path);
    std::string text((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    plat::HelpFile help;
    std::string error;
    ASSERT_TRUE(plat::parseHelpFile(text, &help, &error)) << error;
    EXPECT_EQ(help.topics.front().id, "contents");
    const plat::HelpTopic* reg = nullptr;
    // The registration topic is the one whose context number is 52, and it opens in the window
    // "wnd_reg".
    for (const auto& t : help.topics)
        if (t.context == 52) reg = &t;
    ASSERT_NE(reg, nullptr);
    EXPECT_EQ(reg->window, "wnd_reg");
    // With no topic, helpHtml renders the contents page, which must not include the registration
    // topic, since that one has its own window.
    std::string contents = plat::helpHtml(help, nullptr);
    for (const char* word : {"Newrun", "Rerun", "Shift", "Enhanced1", "Random2", "Xmas trees", "Big triangle",
                             "Save As", "Bitmap", "Zoom", "Draw Upwards", "Loop", "Skip top 5 rows"})
        EXPECT_NE(contents.find(word), std::string::npos) << word;
    EXPECT_EQ(contents.find("nothing to register"), std::string::npos);  // its own window
    EXPECT_NE(plat::helpHtml(help, reg).find("free to use"), std::string::npos);
}

TEST(HelpFile, MalformedFilesAreRefusedWithAReason) {
    struct Case {
        const char* text;
        const char* reason;
    };
    // The first two texts lack the "STRATILE HELP 1" header line, the third has no topic, the
    // fourth has a line before any topic, and the last two give a context that is not a number or
    // is negative.
    for (Case c : {Case{"", "STRATILE HELP 1"}, Case{"HELP\n.topic a\n", "STRATILE HELP 1"},
                   Case{"STRATILE HELP 1\n", "no topic"}, Case{"STRATILE HELP 1\nstray\n", "outside any topic"},
                   Case{"STRATILE HELP 1\n.topic a\n.context x\n", "context"},
                   Case{"STRATILE HELP 1\n.topic a\n.context -3\n", "context"}}) {
        plat::HelpFile help;
        std::string error;
        EXPECT_FALSE(plat::parseHelpFile(c.text, &help, &error)) << c.text;
        EXPECT_NE(error.find(c.reason), std::string::npos) << error;
    }
}

TEST(HelpFile, LinksBecomeAnchorsAndTextIsEscaped) {
    plat::HelpFile help;
    // A title's "&" is escaped, a [[target|text]] link becomes an anchor to #target with its text
    // escaped, and the "* " lines join into one list.
    ASSERT_TRUE(plat::parseHelpFile("STRATILE HELP 1\n.topic a\n.title A & B\nsee [[b|the <b> topic]]\n* one\n* two\n",
                                    &help, nullptr));
    std::string html = plat::helpHtml(help, nullptr);
    EXPECT_NE(html.find("<h2>A &amp; B</h2>"), std::string::npos);
    EXPECT_NE(html.find("<a href=\"#b\">the &lt;b&gt; topic</a>"), std::string::npos);
    EXPECT_NE(html.find("<ul><li>one</li><li>two</li></ul>"), std::string::npos);
}

TEST(HelpFile, AMissingHelpFileIsReportedByTheViewer) {
    plat::testing::reset();
    // Every message box is answered with IDOK and recorded, so the viewer's complaints can be read
    // back in order.
    plat::testing::setMessageBoxHandler([](const plat::testing::MessageBoxCall&) { return IDOK; });
    EXPECT_FALSE(WinHelp(0, "NOSUCH.HLP", HELP_CONTENTS, 0));
    ASSERT_EQ(plat::testing::messageBoxCalls().size(), 1u);
    EXPECT_NE(plat::testing::messageBoxCalls()[0].text.find("Cannot find the help file NOSUCH.HLP"), std::string::npos);
    // A context number with no topic fails too, with a second message naming that number.
    EXPECT_FALSE(WinHelp(0, "STRATILE.HLP", HELP_CONTEXT, 9999));
    EXPECT_NE(plat::testing::messageBoxCalls()[1].text.find("no topic number 9999"), std::string::npos);
    plat::testing::reset();
}

}  // namespace
