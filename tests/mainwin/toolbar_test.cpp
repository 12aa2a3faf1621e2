// The main window's toolbar: made at start-up, its buttons, and clicks that
// act like the menu.
#include <QApplication>

#include <functional>

#include "controls/toolbar.h"
#include "platform/core/input.h"
#include "platform/qt/views.h"
#include "program_fixture.h"
#include "tests/support/strip_text.h"

namespace {

// One expected button: the index of its picture in the image strip, the command it sends and its
// style. Entries with style bit 1 are gaps with command 0, and their image field is read as the
// gap's width. Style 2 appears only on the Zoom entry, the button whose check state the zoom test
// reads.
struct Entry {
    int16_t image;
    uint16_t command;
    uint8_t style;
};
// New, Open, Save, gap 16, Run, Pause, Newrun, Rerun, gap 8, Shift, Zoom, gap 16, Contents.
const Entry kEntries[13] = {{3, 21, 0},  {4, 22, 0},  {5, 23, 0},  {16, 0, 1}, {0, 11, 0}, {1, 12, 0}, {2, 13, 0},
                            {6, 14, 0},  {8, 0, 1},   {8, 15, 0},  {9, 16, 2}, {16, 0, 1}, {7, 51, 0}};
// The left edges of the ten real buttons in the toolbar's client coordinates, in kEntries order
// with the gaps skipped. Buttons sit 23 apart, and a gap adds its width: 54 + 23 + 16 = 93 for
// Run, 162 + 23 + 8 = 193 for Shift, and 216 + 23 + 16 = 255 for Contents.
const int kLefts[10] = {8, 31, 54, 93, 116, 139, 162, 193, 216, 255};

class MainToolbarTest : public ProgramTest {
protected:
    // The toolbar's client (0, 0) lies at (1, 1) of the main window's client area.
    COLORREF toolbarPixel(int x, int y) { return pixel(x + 1, y + 1); }
    // A press and a release at the same point, shifted by the one-pixel border. The pump lets the
    // command the click produces run before the caller asserts on it.
    void clickToolbar(int x, int y) {
        plat::mouseInput(mainWindow, plat::MouseEvent::LeftDown, x + 1, y + 1);
        plat::mouseInput(mainWindow, plat::MouseEvent::LeftUp, x + 1, y + 1);
        pump();
    }
};

TEST_F(MainToolbarTest, StartUpRegistersTheClassAndMakesTheToolbarAlongTheTop) {
    WNDCLASS wc{};
    ASSERT_TRUE(GetClassInfo(appInstance, "ButtonBar", &wc));
    EXPECT_EQ(wc.style, static_cast<UINT>(CS_GLOBALCLASS | CS_DBLCLKS));
    EXPECT_EQ(wc.lpfnWndProc, ToolbarWndProc);
    EXPECT_EQ(wc.cbClsExtra, 0);
    EXPECT_EQ(wc.cbWndExtra, 2);
    EXPECT_EQ(wc.hbrBackground, COLOR_BTNFACE + 1);
    EXPECT_EQ(wc.hCursor, LoadCursor(0, IDC_ARROW));
    EXPECT_EQ(wc.hIcon, 0);
    EXPECT_EQ(wc.lpszMenuName, nullptr);

    ASSERT_TRUE(IsWindow(toolbarWindow));
    EXPECT_EQ(GetParent(toolbarWindow), mainWindow);
    EXPECT_EQ(GetDlgCtrlID(toolbarWindow), 400);
    EXPECT_EQ(static_cast<DWORD>(GetWindowLong(toolbarWindow, GWL_STYLE)), WS_CHILD | WS_VISIBLE | WS_BORDER);
    RECT window;
    GetWindowRect(toolbarWindow, &window);
    POINT origin{0, 0};
    ClientToScreen(mainWindow, &origin);
    EXPECT_EQ(window.left, origin.x);
    EXPECT_EQ(window.top, origin.y);
    // The toolbar's left edge is at the client origin and its width is the client width plus 2.
    // This puts the left border on client column 0 and the right border one pixel beyond the
    // client area.
    EXPECT_EQ(window.right - window.left, clientWidth() + 2);
    // 27 = 25 client rows plus a border row above and below, so the picture's first row (topRow
    // 27) falls just under the bottom border.
    EXPECT_EQ(window.bottom - window.top, 27);
    EXPECT_EQ(toolbarClientBottom(), 25);
    EXPECT_EQ(automaton.topRow, 27);

    // The count of 13 includes the three gaps, so TBAR_READBUTTON indexes match kEntries one for
    // one.
    ASSERT_EQ(SendMessage(toolbarWindow, TBAR_COUNTBUTTONS, 0, 0), 13);
    for (int i = 0; i < 13; ++i) {
        ToolbarButton b{};
        SendMessage(toolbarWindow, TBAR_READBUTTON, static_cast<WPARAM>(i), reinterpret_cast<LPARAM>(&b));
        EXPECT_EQ(b.image, kEntries[i].image) << i;
        EXPECT_EQ(b.command, kEntries[i].command) << i;
        EXPECT_EQ(b.state, TBST_ENABLED) << i;
        EXPECT_EQ(b.style, kEntries[i].style) << i;
    }
}

// The strip holds exactly ten images, one per real button, and each Entry's image picks one of
// them.
TEST_F(MainToolbarTest, EachButtonShowsItsImageAtItsPlace) {
    auto images = testsupport::stripImages();
    ASSERT_EQ(images.size(), 10u);
    int button = 0;
    for (const Entry& e : kEntries) {
        // A gap uses up no left edge, so `button` advances only for real buttons.
        if (e.style & 1) continue;
        const int left = kLefts[button++];
        // Each 16x15 image is drawn 3 pixels inside its button, and the button's top lies on
        // toolbar client row 1, hence 1 + 3.
        for (int y = 0; y < 15; ++y)
            for (int x = 0; x < 16; ++x)
                ASSERT_EQ(toolbarPixel(left + 3 + x, 1 + 3 + y), images[e.image][y][x])
                    << "command " << e.command << " at " << x << "," << y;
        // White just inside the top-left and dark grey at offset (22, 20) are the two edges of the
        // raised, unpressed look.
        EXPECT_EQ(toolbarPixel(left + 1, 1 + 1), RGB(255, 255, 255));  // raised
        EXPECT_EQ(toolbarPixel(left + 22, 1 + 20), RGB(128, 128, 128));
    }
    // The gaps show the face.
    for (int x : {78, 92, 186, 192, 240, 254}) EXPECT_EQ(toolbarPixel(x, 12), RGB(192, 192, 192)) << x;
    // The border: client rows 0 and 26 and column 0 of the main window.
    for (int x = 0; x < clientWidth(); x += 5) {
        // Main-window client row 0 is the toolbar's top border and row 26 its bottom border (25
        // client rows below row 0).
        EXPECT_EQ(pixel(x, 0), RGB(0, 0, 0)) << x;
        EXPECT_EQ(pixel(x, 26), RGB(0, 0, 0)) << x;
    }
    for (int y = 0; y < 27; ++y) EXPECT_EQ(pixel(0, y), RGB(0, 0, 0)) << y;
}

// 93 + 12 is about the middle of Run, the first button after the 16-pixel gap.
TEST_F(MainToolbarTest, ACompletedClickOnRunActsLikeTheMenuItem) {
    std::vector<int16_t> start = cells(automaton.startLine);
    clickToolbar(93 + 12, 12);
    EXPECT_EQ(automaton.runState, Running);
    // One pass draws the start line as the first picture row.
    passes(1);
    EXPECT_TRUE(rowShows(27, start));  // the first drawn row is client row 27
    EXPECT_EQ(runLoop.generation, 1);
    clickToolbar(116 + 12, 12);  // Pause
    EXPECT_EQ(automaton.runState, Paused);
}

TEST_F(MainToolbarTest, TheZoomButtonsCheckFollowsZoomMode) {
    command(CM_ZOOM);
    EXPECT_EQ(automaton.zoomMode, 1);
    EXPECT_EQ(SendMessage(toolbarWindow, TBAR_ISCHECKED, CM_ZOOM, 0), TBST_CHECKED);
    command(CM_ZOOM);
    EXPECT_EQ(automaton.zoomMode, 0);
    EXPECT_EQ(SendMessage(toolbarWindow, TBAR_ISCHECKED, CM_ZOOM, 0), 0);
    // Clicking the button switches the mode like the menu item, and they agree.
    clickToolbar(216 + 12, 12);
    EXPECT_EQ(automaton.zoomMode, 1);
    EXPECT_EQ(SendMessage(toolbarWindow, TBAR_ISCHECKED, CM_ZOOM, 0), TBST_CHECKED);
    clickToolbar(216 + 12, 12);
    EXPECT_EQ(automaton.zoomMode, 0);
    EXPECT_EQ(SendMessage(toolbarWindow, TBAR_ISCHECKED, CM_ZOOM, 0), 0);
    // Switching zoom on and off, by menu or by button, leaves the run state at Paused.
    EXPECT_EQ(automaton.runState, Paused);
}

// However the window's size changes, the toolbar keeps as wide as the client
// area (its right border just outside), grey to the right edge.
TEST_F(MainToolbarTest, TheToolbarKeepsTheClientAreasWidthAfterEverySizeChange) {
    // Looks up the Qt top-level window behind the main window, so that some size changes come
    // through Qt as a window manager's or user's would, rather than through MoveWindow.
    auto widget = [] { return testsupport::qtBackend()->topLevelFor(mainWindow); };
    // Keeps the window's position and changes only its outer size by dx and dy.
    auto moveBy = [](int dx, int dy) {
        RECT r;
        GetWindowRect(mainWindow, &r);
        MoveWindow(mainWindow, r.left, r.top, r.right - r.left + dx, r.bottom - r.top + dy, TRUE);
    };
    struct Case {
        const char* change;
        std::function<void()> make;
    };
    const Case cases[] = {
        {"widened by the program", [&] { moveBy(200, 0); }},
        {"narrowed and made taller", [&] { moveBy(-300, 50); }},
        {"maximised by the window manager", [&] { widget()->showMaximized(); }},
        {"restored", [&] { widget()->showNormal(); }},
        {"resized by the user", [&] { widget()->resize(widget()->width() + 123, widget()->height()); }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.change);
        const int before = clientWidth();
        c.make();
        // Qt first delivers its own resize events, then pump dispatches the messages the program
        // gets from them.
        QApplication::processEvents();
        pump();
        // A change that left the width as it was would prove nothing about tracking, so each case
        // must change it.
        ASSERT_NE(clientWidth(), before);
        RECT bar;
        GetWindowRect(toolbarWindow, &bar);
        EXPECT_EQ(bar.right - bar.left, clientWidth() + 2);
        EXPECT_EQ(bar.bottom - bar.top, 27);
        // The face reaches the client area's right edge, the bottom border under it.
        EXPECT_EQ(pixel(clientWidth() - 1, 12), RGB(192, 192, 192));
        EXPECT_EQ(pixel(clientWidth() - 1, 26), RGB(0, 0, 0));
    }
}

}  // namespace
