// Combo boxes and scroll bars: the state the core keeps, the keys a combo
// box takes, and what the parent hears of the user's choices.
#include "platform/core/input.h"
#include "tests/platform/window_fixture.h"

using window_test::logged;
using window_test::WindowTest;

namespace {

// combo creates a drop-down list combo box with id 7 as a child of top and adds the items in
// order. bar creates a scroll bar with id 8.
class ListControlTest : public WindowTest {
protected:
    HWND combo(std::initializer_list<const char*> items) {
        HWND c = CreateWindow("COMBOBOX", "", WS_CHILD | WS_VISIBLE | WS_TABSTOP | CBS_DROPDOWNLIST, 10, 10, 100, 20,
                              top, 7, 1, nullptr);
        for (const char* item : items) SendMessage(c, CB_ADDSTRING, 0, reinterpret_cast<LPARAM>(item));
        return c;
    }
    HWND bar(DWORD direction) {
        return CreateWindow("SCROLLBAR", "", WS_CHILD | WS_VISIBLE | direction, 180, 0, 16, 100, top, 8, 1, nullptr);
    }
    // The message the parent takes next, dispatched.
    MSG next() {
        MSG m{};
        // If the queue is empty, EXPECT_TRUE records a failure and the zeroed m is still returned
        // and dispatched.
        EXPECT_TRUE(PeekMessage(&m, 0, 0, 0, PM_REMOVE));
        DispatchMessage(&m);
        return m;
    }
};

}  // namespace

TEST_F(ListControlTest, AComboBoxKeepsItsListAndAChoiceWithinIt) {
    HWND c = combo({"Any", "Complex", "Uniform"});
    EXPECT_EQ(SendMessage(c, CB_GETCOUNT, 0, 0), 3);
    // A new combo box has no selection.
    EXPECT_EQ(SendMessage(c, CB_GETCURSEL, 0, 0), CB_ERR);
    EXPECT_EQ(SendMessage(c, CB_SETCURSEL, 1, 0), 1);
    // Index 3 in a three-item list is refused and the selection stays at 1.
    EXPECT_EQ(SendMessage(c, CB_SETCURSEL, 3, 0), CB_ERR);  // past the end: refused
    EXPECT_EQ(SendMessage(c, CB_GETCURSEL, 0, 0), 1);
    char text[16];
    // The returned length excludes the terminator, so "Uniform" gives 7; the 16-byte buffer holds
    // it.
    EXPECT_EQ(SendMessage(c, CB_GETLBTEXT, 2, reinterpret_cast<LPARAM>(text)), 7);
    EXPECT_STREQ(text, "Uniform");
    EXPECT_EQ(SendMessage(c, CB_GETLBTEXT, 3, reinterpret_cast<LPARAM>(text)), CB_ERR);
    plat::WindowView v;
    // viewWindow exposes the core's copy of the list and selection, which must agree with the
    // messages.
    ASSERT_TRUE(plat::viewWindow(c, &v));
    EXPECT_EQ(v.kind, plat::WindowKind::ComboBox);
    EXPECT_EQ(v.items, (std::vector<std::string>{"Any", "Complex", "Uniform"}));
    EXPECT_EQ(v.selection, 1);
    // Resetting empties the list and also drops the selection.
    SendMessage(c, CB_RESETCONTENT, 0, 0);
    EXPECT_EQ(SendMessage(c, CB_GETCOUNT, 0, 0), 0);
    EXPECT_EQ(SendMessage(c, CB_GETCURSEL, 0, 0), CB_ERR);
}

TEST_F(ListControlTest, KeysMoveTheChoiceAndTellTheParentOnlyOfAChange) {
    HWND c = combo({"a", "b", "c", "d"});
    SendMessage(c, CB_SETCURSEL, 1, 0);
    struct Case {
        WPARAM key;
        int selection;
        bool told;
    };
    // Starting at 1: Down gives 2 and End gives 3. Down at the end stays at 3 and tells nothing.
    // Up gives 2 and PageUp gives 0. Up at 0 stays and tells nothing. PageDown gives 3 and Home
    // gives 0.
    for (Case k : {Case{VK_DOWN, 2, true}, Case{VK_END, 3, true}, Case{VK_DOWN, 3, false}, Case{VK_UP, 2, true},
                   Case{VK_PRIOR, 0, true}, Case{VK_UP, 0, false}, Case{VK_NEXT, 3, true}, Case{VK_HOME, 0, true}}) {
        // Cleared for each key, so only this key's notifications (the parent logs "command7" for
        // id 7) are compared.
        logged().clear();
        SendMessage(c, WM_KEYDOWN, k.key, 0);
        EXPECT_EQ(SendMessage(c, CB_GETCURSEL, 0, 0), k.selection) << "key " << k.key;
        EXPECT_EQ(logged(), k.told ? std::vector<std::string>{"command7"} : std::vector<std::string>{}) << "key " << k.key;
    }
}

TEST_F(ListControlTest, AComboBoxInADialogKeepsTheArrowsWhileTabStillLeavesIt) {
    HWND c = combo({"a", "b"});
    // A group of its own: Tab goes from group to group.
    HWND other = CreateWindow("BUTTON", "&Go", WS_CHILD | WS_VISIBLE | WS_TABSTOP | WS_GROUP, 10, 40, 50, 20, top, 9,
                              1, nullptr);
    SetFocus(c);
    // Because the box claims the arrow keys, IsDialogMessage leaves Down to it and returns FALSE,
    // but still handles Tab.
    EXPECT_EQ(SendMessage(c, WM_GETDLGCODE, 0, 0) & DLGC_WANTARROWS, DLGC_WANTARROWS);
    MSG down{c, WM_KEYDOWN, VK_DOWN, 1, 0, {0, 0}};
    EXPECT_FALSE(IsDialogMessage(top, &down));
    MSG tab{c, WM_KEYDOWN, VK_TAB, 1, 0, {0, 0}};
    EXPECT_TRUE(IsDialogMessage(top, &tab));
    // Tab moves focus to the tab stop in the next group.
    EXPECT_EQ(GetFocus(), other);
    MSG elsewhere{top, WM_KEYDOWN, VK_TAB, 1, 0, {0, 0}};
    EXPECT_FALSE(IsDialogMessage(other, &elsewhere));  // not a message for that window
}

TEST_F(ListControlTest, AChoiceTheUserMadeReachesTheParentAsAQueuedCommand) {
    HWND c = combo({"a", "b"});
    // controlSelected acts as the user's choice. It sets the selection and posts WM_COMMAND to the
    // parent with the id in wParam, CBN_SELCHANGE in the high word of lParam and the control in
    // the low word.
    plat::controlSelected(c, 1);
    EXPECT_EQ(SendMessage(c, CB_GETCURSEL, 0, 0), 1);
    MSG m = next();
    EXPECT_EQ(m.message, WM_COMMAND);
    EXPECT_EQ(m.hwnd, top);
    EXPECT_EQ(m.wParam, 7);
    EXPECT_EQ(HIWORD(m.lParam), CBN_SELCHANGE);
    EXPECT_EQ(LOWORD(m.lParam), c);
    // The same choice again, one outside the list, and a disabled box tell nothing.
    plat::controlSelected(c, 1);
    plat::controlSelected(c, 2);
    EnableWindow(c, FALSE);
    plat::controlSelected(c, 0);
    EXPECT_EQ(SendMessage(c, CB_GETCURSEL, 0, 0), 1);
    MSG none;
    // The filter limits the check to WM_COMMAND, so other queued messages do not count.
    EXPECT_FALSE(PeekMessage(&none, 0, WM_COMMAND, WM_COMMAND, PM_REMOVE));
}

TEST_F(ListControlTest, AScrollBarKeepsItsPositionWithinItsRange) {
    HWND b = bar(SBS_VERT);
    SetScrollRange(b, SB_CTL, 0, 50, TRUE);
    struct Case {
        int set, previous, now;
    };
    // With the range 0..50, 20 is kept, 80 is clamped to 50 (returning the previous 20), and -5 is
    // clamped to 0 (returning 50).
    for (Case k : {Case{20, 0, 20}, Case{80, 20, 50}, Case{-5, 50, 0}}) {
        EXPECT_EQ(SetScrollPos(b, SB_CTL, k.set, TRUE), k.previous);
        EXPECT_EQ(GetScrollPos(b, SB_CTL), k.now);
    }
    SetScrollPos(b, SB_CTL, 40, TRUE);
    // 40 is above the new maximum of 30, so it becomes 30.
    SetScrollRange(b, SB_CTL, 10, 30, TRUE);  // the position follows a narrower range
    EXPECT_EQ(GetScrollPos(b, SB_CTL), 30);
    SetScrollRange(b, SB_CTL, 0, 100000, TRUE);  // at most 32767 wide
    int low = -1, high = -1;
    GetScrollRange(b, SB_CTL, &low, &high);
    EXPECT_EQ(low, 0);
    EXPECT_EQ(high, 32767);
    SetScrollRange(b, SB_CTL, 5, 2, TRUE);  // reversed: nowhere to go
    GetScrollRange(b, SB_CTL, &low, &high);
    EXPECT_EQ(high, low);
    // With the collapsed range the position sits at the low end, 5.
    EXPECT_EQ(GetScrollPos(b, SB_CTL), 5);
    // Only the control kind (SB_CTL) of a scroll bar has a position.
    EXPECT_EQ(SetScrollPos(top, SB_CTL, 3, TRUE), 0);
    EXPECT_EQ(GetScrollPos(b, SB_VERT), 0);
}

TEST_F(ListControlTest, WhatTheUserDoesToAScrollBarReachesItsParentWithoutMovingIt) {
    HWND upright = bar(SBS_VERT), flat = bar(SBS_HORZ);
    SetScrollRange(upright, SB_CTL, 0, 200, TRUE);
    SetScrollRange(flat, SB_CTL, 0, 200, TRUE);
    struct Case {
        HWND bar;
        WPARAM code;
        int position;
        UINT message;
        int told;
    };
    // PageDown carries no position and reports 0, and thumb tracking reports 120 unchanged. The
    // thumb position 999 is reported clamped to the maximum, 200. The horizontal bar sends
    // WM_HSCROLL.
    for (Case k : {Case{upright, SB_PAGEDOWN, 0, WM_VSCROLL, 0}, Case{upright, SB_THUMBTRACK, 120, WM_VSCROLL, 120},
                   Case{upright, SB_THUMBPOSITION, 999, WM_VSCROLL, 200}, Case{flat, SB_LINEUP, 0, WM_HSCROLL, 0}}) {
        plat::controlScrolled(k.bar, k.code, k.position);
        MSG m = next();
        EXPECT_EQ(m.message, k.message);
        EXPECT_EQ(m.hwnd, top);
        EXPECT_EQ(m.wParam, k.code);
        EXPECT_EQ(LOWORD(m.lParam), k.told);
        EXPECT_EQ(HIWORD(m.lParam), k.bar);
        // The bar never moves itself; the parent must call SetScrollPos.
        EXPECT_EQ(GetScrollPos(k.bar, SB_CTL), 0);
    }
    EnableWindow(upright, FALSE);
    // A disabled bar posts nothing for what the user does.
    plat::controlScrolled(upright, SB_LINEDOWN, 0);
    MSG none;
    EXPECT_FALSE(PeekMessage(&none, 0, WM_VSCROLL, WM_VSCROLL, PM_REMOVE));
}
