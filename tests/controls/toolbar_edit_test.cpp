// Editing the button array and the strip list, and the state messages.
#include "toolbar_fixture.h"

namespace toolbar_test {
namespace {

ToolbarButton read(HWND toolbar, int index) {
    // Pre-filled with -99 and zeros so a field the message fails to write stands out.
    ToolbarButton b{-99, 0, 0, 0};
    EXPECT_EQ(SendMessage(toolbar, TBAR_READBUTTON, static_cast<WPARAM>(index), reinterpret_cast<LPARAM>(&b)), 1);
    return b;
}

std::vector<int> commandOrder(HWND toolbar) {
    std::vector<int> out;
    int n = SendMessage(toolbar, TBAR_COUNTBUTTONS, 0, 0);
    for (int i = 0; i < n; ++i) out.push_back(read(toolbar, i).command);
    return out;
}

TEST_F(ToolbarTest, InsertingPlacesEntriesAndWidensNarrowSeparators) {
    makeToolbar({push(0, 71), push(0, 72)});
    // Both separators are given widths below 8, one zero and one negative.
    ToolbarButton first = push(1, 70), last = push(0, 73), zero = separator(0), negative = separator(-5);
    EXPECT_EQ(SendMessage(toolbar, TBAR_INSERTAT, 0, reinterpret_cast<LPARAM>(&first)), 1);
    // An index past the end appends.
    EXPECT_EQ(SendMessage(toolbar, TBAR_INSERTAT, 99, reinterpret_cast<LPARAM>(&last)), 1);  // past the end: appended
    EXPECT_EQ(SendMessage(toolbar, TBAR_INSERTAT, 2, reinterpret_cast<LPARAM>(&zero)), 1);
    EXPECT_EQ(SendMessage(toolbar, TBAR_INSERTAT, 2, reinterpret_cast<LPARAM>(&negative)), 1);
    EXPECT_EQ(commandOrder(toolbar), (std::vector<int>{70, 71, 0, 0, 72, 73}));
    EXPECT_EQ(read(toolbar, 2).image, 8);
    EXPECT_EQ(read(toolbar, 3).image, 8);
    ToolbarButton b = read(toolbar, 0);
    EXPECT_EQ(b.image, 1);
    // A pushed entry comes back enabled.
    EXPECT_EQ(b.state, TBST_ENABLED);
    // The layout follows: 71 at 31, two 8-pixel gaps, 72 at 31 + 23 + 16.
    RECT r;
    // Index 4 is button 72 after the insertions.
    ASSERT_TRUE(ToolbarButtonRect(record(), 4, &r));
    EXPECT_EQ(r.left, 70);
    // Appending many at once keeps their order.
    const ToolbarButton more[3] = {push(0, 74), push(0, 75), push(0, 76)};
    // TBAR_APPENDBUTTONS takes a count and an array, and keeps the array's order.
    EXPECT_EQ(SendMessage(toolbar, TBAR_APPENDBUTTONS, 3, reinterpret_cast<LPARAM>(more)), 1);
    EXPECT_EQ(commandOrder(toolbar), (std::vector<int>{70, 71, 0, 0, 72, 73, 74, 75, 76}));
}

TEST_F(ToolbarTest, EditingRepaintsTheWholeBar) {
    makeToolbar({push(0, 71), push(0, 72)});
    ToolbarButton b = push(0, 73);
    SendMessage(toolbar, TBAR_INSERTAT, 1, reinterpret_cast<LPARAM>(&b));
    RECT update;
    // An insert invalidates the full width of the bar, from 0 to 392, not just the moved buttons.
    ASSERT_TRUE(GetUpdateRect(toolbar, &update, FALSE));
    EXPECT_EQ(update.left, 0);
    EXPECT_EQ(update.right, 392);
    pump();
    SendMessage(toolbar, TBAR_REMOVEAT, 0, 0);
    ASSERT_TRUE(GetUpdateRect(toolbar, &update, FALSE));
    EXPECT_EQ(update.right, 392);
}

TEST_F(ToolbarTest, RemovingAndReadingRefuseIndexesPastTheEnd) {
    makeToolbar({push(0, 71), push(0, 72), push(0, 73)});
    // With three buttons, index 3 is refused and nothing is removed.
    EXPECT_EQ(SendMessage(toolbar, TBAR_REMOVEAT, 3, 0), 0);
    EXPECT_EQ(SendMessage(toolbar, TBAR_REMOVEAT, 1, 0), 1);
    EXPECT_EQ(commandOrder(toolbar), (std::vector<int>{71, 73}));
    ToolbarButton b{};
    EXPECT_EQ(SendMessage(toolbar, TBAR_READBUTTON, 2, reinterpret_cast<LPARAM>(&b)), 0);
    // A null buffer is refused rather than written.
    EXPECT_EQ(SendMessage(toolbar, TBAR_READBUTTON, 0, 0), 0);  // no buffer
    EXPECT_EQ(SendMessage(toolbar, TBAR_INSERTAT, 0, 0), 0);    // no record
    EXPECT_EQ(SendMessage(toolbar, TBAR_REMOVEAT, 0, 0), 1);
    EXPECT_EQ(SendMessage(toolbar, TBAR_REMOVEAT, 0, 0), 1);
    EXPECT_EQ(SendMessage(toolbar, TBAR_COUNTBUTTONS, 0, 0), 0);
    // Removing from an empty array returns 0.
    EXPECT_EQ(SendMessage(toolbar, TBAR_REMOVEAT, 0, 0), 0);
}

TEST_F(ToolbarTest, RemovingThePressedButtonEndsThePress) {
    makeToolbar({push(0, 71), push(0, 72), push(0, 73)});
    // (40, 12) lies in 72's slot, which spans 31 to 55 across.
    press(40, 12);  // 72
    SendMessage(toolbar, TBAR_REMOVEAT, 0, 0);  // the pressed one moves to slot 0
    release(40, 12);                            // now over 73, not the pressed one
    EXPECT_EQ(commands().back().lParam, MAKELPARAM(72, WM_LBUTTONDBLCLK));
    press(40, 12);  // 73
    // Removing the button that is held down releases the capture. The following release then sends
    // no command.
    SendMessage(toolbar, TBAR_REMOVEAT, 1, 0);
    EXPECT_EQ(GetCapture(), 0);
    size_t before = commands().size();
    release(40, 12);
    EXPECT_EQ(commands().size(), before);
}

TEST_F(ToolbarTest, StateMessagesSetAndReadOneBitOfTheFirstButtonWithTheCommand) {
    // Command 72 appears twice. The state messages act only on the first, at index 1, whose extra
    // bit 0x40 must survive every change.
    makeToolbar({push(0, 71), push(0, 72, TBST_ENABLED | 0x40), push(0, 72)});
    struct Bit {
        UINT set, is;
        uint8_t bit;
    };
    const Bit bits[] = {{TBAR_SETCHECKED, TBAR_ISCHECKED, TBST_CHECKED},
                        {TBAR_SETPRESSED, TBAR_ISPRESSED, TBST_PRESSED},
                        {TBAR_SETHIDDEN, TBAR_ISHIDDEN, TBST_HIDDEN},
                        {TBAR_SETINDETERMINATE, TBAR_ISINDETERMINATE, TBST_INDETERMINATE},
                        {TBAR_SETENABLED, TBAR_ISENABLED, TBST_ENABLED}};
    for (const Bit& b : bits) {
        uint8_t before = stateOf(72);
        // A set message returns 1 for a known command, and the matching query returns the bit's
        // own value.
        EXPECT_EQ(SendMessage(toolbar, b.set, 72, MAKELPARAM(1, 0)), 1);
        EXPECT_EQ(SendMessage(toolbar, b.is, 72, 0), b.bit);
        EXPECT_EQ(stateOf(72), before | b.bit);
        EXPECT_EQ(SendMessage(toolbar, b.set, 72, MAKELPARAM(0, 1)), 1);  // only the low word counts
        EXPECT_EQ(SendMessage(toolbar, b.is, 72, 0), 0);
        EXPECT_EQ(stateOf(72), before & ~b.bit);
        // For an unknown command, set returns 0 and the query returns -1.
        EXPECT_EQ(SendMessage(toolbar, b.set, 99, 1), 0);
        EXPECT_EQ(SendMessage(toolbar, b.is, 99, 0), -1);
    }
    // The loop also cleared the enabled bit, so only the caller's 0x40 is left.
    EXPECT_EQ(stateOf(72), 0x40);  // the caller's bits stay
    // The second button with command 72 is untouched.
    EXPECT_EQ(read(toolbar, 2).state, TBST_ENABLED);
    // TBAR_SETSTATE replaces the whole state byte.
    EXPECT_EQ(SendMessage(toolbar, TBAR_SETSTATE, 72, 0xA5), 1);
    EXPECT_EQ(SendMessage(toolbar, TBAR_GETSTATE, 72, 0), 0xA5);
    EXPECT_EQ(SendMessage(toolbar, TBAR_GETSTATE, 99, 0), -1);
    EXPECT_EQ(SendMessage(toolbar, TBAR_SETSTATE, 99, 0), 0);
    // TBAR_FINDCOMMAND returns the index of the first match.
    EXPECT_EQ(SendMessage(toolbar, TBAR_FINDCOMMAND, 72, 0), 1);
    EXPECT_EQ(SendMessage(toolbar, TBAR_FINDCOMMAND, 99, 0), -1);
    // The unused values in between are not toolbar messages.
    for (UINT m : {WM_USER + 6, WM_USER + 7, WM_USER + 8, WM_USER + 14, WM_USER + 15, WM_USER + 16})
        EXPECT_EQ(SendMessage(toolbar, m, 72, 1), 0);
    EXPECT_EQ(stateOf(72), 0xA5);
}

TEST_F(ToolbarTest, StateChangesRepaintTheButtonAndHidingRepaintsTheBar) {
    makeToolbar({push(0, 71), push(0, 72), push(0, 73)});
    RECT update;
    // Setting a bit that is already set invalidates nothing.
    SendMessage(toolbar, TBAR_SETENABLED, 72, 1);  // no change
    EXPECT_FALSE(invalid());
    SendMessage(toolbar, TBAR_SETPRESSED, 72, 1);
    ASSERT_TRUE(GetUpdateRect(toolbar, &update, FALSE));
    // A visible state change invalidates only that button's rectangle, 31 to 55 across and 2 to 24
    // down.
    EXPECT_EQ(update.left, 31);
    EXPECT_EQ(update.right, 55);
    EXPECT_EQ(update.top, 2);
    EXPECT_EQ(update.bottom, 24);
    pump();
    // Hiding changes the layout, so the whole bar is invalidated.
    SendMessage(toolbar, TBAR_SETSTATE, 72, TBST_ENABLED | TBST_HIDDEN);
    ASSERT_TRUE(GetUpdateRect(toolbar, &update, FALSE));
    EXPECT_EQ(update.left, 0);
    EXPECT_EQ(update.right, 392);
    pump();
    // A change to a hidden button invalidates nothing.
    SendMessage(toolbar, TBAR_SETINDETERMINATE, 72, 1);  // hidden: nothing to repaint
    EXPECT_FALSE(invalid());
    SendMessage(toolbar, TBAR_SETHIDDEN, 72, 0);
    ASSERT_TRUE(GetUpdateRect(toolbar, &update, FALSE));
    EXPECT_EQ(update.right, 392);
}

TEST_F(ToolbarTest, StripsNumberTheirImagesInTurn) {
    makeToolbar({push(0, 71)}, kTestStripId, 10);
    // The first strip holds 10 images, so this strip starts at image 10. Adding the same strip
    // again returns the same start.
    EXPECT_EQ(SendMessage(toolbar, TBAR_ADDSTRIP, 5, MAKELPARAM(kInstance, 902)), 10);
    EXPECT_EQ(SendMessage(toolbar, TBAR_ADDSTRIP, 3, MAKELPARAM(kInstance, 902)), 10);  // already there
    EXPECT_EQ(record()->stripCount, 2);
    EXPECT_EQ(SendMessage(toolbar, TBAR_ADDSTRIP, 7, MAKELPARAM(kInstance, 902)), 10);  // the last one grows
    EXPECT_EQ(record()->stripCount, 2);
    EXPECT_EQ(ToolbarStrips(record())[1].imageCount, 7);
    // The first strip is not the last: a larger request adds a new entry.
    EXPECT_EQ(SendMessage(toolbar, TBAR_ADDSTRIP, 12, MAKELPARAM(kInstance, kTestStripId)), 17);
    EXPECT_EQ(record()->stripCount, 3);
    // The next entry starts after 12 more images: 17 + 12 = 29.
    EXPECT_EQ(SendMessage(toolbar, TBAR_ADDSTRIP, 4, MAKELPARAM(0, 0x1234)), 29);
}

TEST_F(ToolbarTest, ACreationThatRunsOutOfMemoryGivesBackItsShares) {
    makeToolbar({push(0, 71)});
    plat::setHeapLimits(0, 1);  // the local heap is full: no record
    // Creation fails for want of a record, and the two shared-object counts drop back to the one
    // existing toolbar.
    EXPECT_EQ(ToolbarCreate(host, WS_VISIBLE, 401, 1, kInstance, kTestStripId, nullptr, 0), 0);
    EXPECT_EQ(toolbarDrawing.surfaceUsers, 1);
    EXPECT_EQ(toolbarDrawing.ditherUsers, 1);
    // Growing the array or the strip list fails cleanly too.
    const ToolbarButton more[40] = {};
    // A failed append leaves the array as it was. A failed strip addition returns -1 and adds no
    // strip.
    EXPECT_EQ(SendMessage(toolbar, TBAR_APPENDBUTTONS, 40, reinterpret_cast<LPARAM>(more)), 0);
    EXPECT_EQ(SendMessage(toolbar, TBAR_COUNTBUTTONS, 0, 0), 1);
    EXPECT_EQ(SendMessage(toolbar, TBAR_ADDSTRIP, 3, MAKELPARAM(kInstance, 903)), -1);
    EXPECT_EQ(record()->stripCount, 1);
    plat::setHeapLimits(0, 0);
}

TEST_F(ToolbarTest, TheLastToolbarToGoDeletesTheSharedObjects) {
    makeToolbar({push(0, 71)});
    // A second toolbar raises both shared-object counts to 2.
    HWND second = ToolbarCreate(host, WS_VISIBLE, 401, 2, kInstance, kTestStripId, nullptr, 0);
    ASSERT_NE(second, 0);
    EXPECT_EQ(toolbarDrawing.surfaceUsers, 2);
    EXPECT_EQ(toolbarDrawing.ditherUsers, 2);
    HDC glyphDC = toolbarDrawing.glyphDC;
    HBRUSH dither = toolbarDrawing.ditherBrush;
    DestroyWindow(second);
    EXPECT_EQ(toolbarDrawing.surfaceUsers, 1);
    // Destroying one of two toolbars keeps the shared DC and brush.
    EXPECT_EQ(toolbarDrawing.glyphDC, glyphDC);
    EXPECT_EQ(toolbarDrawing.ditherBrush, dither);
    DestroyWindow(toolbar);
    // The last destruction brings both counts to 0 and clears every shared handle.
    EXPECT_EQ(toolbarDrawing.surfaceUsers, 0);
    EXPECT_EQ(toolbarDrawing.ditherUsers, 0);
    EXPECT_EQ(toolbarDrawing.glyphDC, 0);
    EXPECT_EQ(toolbarDrawing.maskDC, 0);
    EXPECT_EQ(toolbarDrawing.maskBitmap, 0);
    EXPECT_EQ(toolbarDrawing.ditherBrush, 0);
    EXPECT_FALSE(DeleteDC(glyphDC));  // already gone
}

TEST_F(ToolbarTest, DestroyingDeletesLoadedStripsButNotTheCallersBitmap) {
    HDC screen = GetDC(0);
    HBITMAP own = CreateCompatibleBitmap(screen, 16, 15);
    ReleaseDC(0, screen);
    makeToolbar({push(0, 71), push(2, 72)});
    // A zero instance passes the caller's bitmap handle itself as a strip.
    SendMessage(toolbar, TBAR_ADDSTRIP, 1, MAKELPARAM(0, own));
    InvalidateRect(toolbar, nullptr, TRUE);
    // Painting makes the toolbar load its first strip's bitmap.
    pump();
    ImageStrip* strips = ToolbarStrips(record());
    HBITMAP loaded = strips[0].loaded;
    ASSERT_NE(loaded, 0);
    EXPECT_EQ(strips[1].loaded, own);
    DestroyWindow(toolbar);
    BITMAP info;
    // The loaded bitmap is deleted with the toolbar, but the caller's bitmap still answers
    // GetObject.
    EXPECT_EQ(GetObject(loaded, sizeof info, &info), 0);
    EXPECT_EQ(GetObject(own, sizeof info, &info), static_cast<int>(sizeof info));
    DeleteObject(own);
}

}  // namespace
}  // namespace toolbar_test
