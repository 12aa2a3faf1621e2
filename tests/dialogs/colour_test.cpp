// The colour dialog and its colour boxes: what they draw, and how mouse and
// keyboard choose colours.
#include <functional>
#include <utility>
#include <vector>

#include <QAbstractButton>

#include "dialog_fixture.h"
#include "platform/qt/views.h"

namespace {

// The rectangle filled with `colour` inside a one-pixel black outline.
::testing::AssertionResult outlined(HWND dialog, RECT r, COLORREF colour) {
    for (int y = r.top; y < r.bottom; ++y)
        for (int x = r.left; x < r.right; ++x) {
            // A RECT's right and bottom lie just outside it, so the outline is the columns left
            // and right - 1 and the rows top and bottom - 1. For a box 16 pixels wide, columns 0
            // and 15 of it must be black and columns 1 to 14 the colour.
            bool edge = x == r.left || x == r.right - 1 || y == r.top || y == r.bottom - 1;
            COLORREF want = edge ? RGB(0, 0, 0) : colour;
            COLORREF got = DialogTest::dialogPixel(dialog, x, y);
            // The scan stops at the first wrong pixel and reports it relative to the rectangle's
            // top-left corner, so one message names the exact spot.
            if (got != want)
                return ::testing::AssertionFailure() << "pixel " << x - r.left << "," << y - r.top << " is " << std::hex
                                                     << got << ", want " << want;
        }
    return ::testing::AssertionSuccess();
}

// The same with a frame of black and white dots two pixels inside the outline.
::testing::AssertionResult focusFramed(HWND dialog, RECT r, COLORREF colour) {
    // The dots lie on the outline of this inner rectangle, two pixels in from each side. For r
    // from 0 to 20 wide, its columns 2 and 17 carry the frame.
    const RECT ring{r.left + 2, r.top + 2, r.right - 2, r.bottom - 2};
    int black = 0, white = 0;
    for (int y = r.top; y < r.bottom; ++y)
        for (int x = r.left; x < r.right; ++x) {
            bool edge = x == r.left || x == r.right - 1 || y == r.top || y == r.bottom - 1;
            bool onRing = x >= ring.left && x < ring.right && y >= ring.top && y < ring.bottom &&
                          (x == ring.left || x == ring.right - 1 || y == ring.top || y == ring.bottom - 1);
            COLORREF got = DialogTest::dialogPixel(dialog, x, y);
            COLORREF want = edge ? RGB(0, 0, 0) : colour;
            if (onRing) {
                // Neighbours on the frame differ.
                const bool first = ((x + y) & 1) == ((ring.left + ring.top) & 1);
                const COLORREF corner = DialogTest::dialogPixel(dialog, ring.left, ring.top);
                want = first ? corner : (corner ^ 0xFFFFFF);
                (got == RGB(0, 0, 0) ? black : white) += 1;
                // The corner must be pure black or pure white, so that XOR with 0xFFFFFF yields
                // the other one of the two.
                if (corner != RGB(0, 0, 0) && corner != RGB(255, 255, 255))
                    return ::testing::AssertionFailure() << "the frame's corner is neither black nor white";
            }
            if (got != want)
                return ::testing::AssertionFailure() << "pixel " << x - r.left << "," << y - r.top << " is " << std::hex
                                                     << got << ", want " << want;
        }
    // Both colours must appear somewhere on the frame.
    if (black == 0 || white == 0) return ::testing::AssertionFailure() << "no dotted frame";
    return ::testing::AssertionSuccess();
}

// This gives false when the control's widget is not a button, because qobject_cast then yields
// null.
bool shownChecked(HWND dialog, int id) {
    auto* b = qobject_cast<QAbstractButton*>(DialogTest::widget(dialog, id));
    return b && b->isChecked();
}

// The colour boxes have no widget of their own. Mouse events for them go to the dialog's view, the
// surface they are drawn on.
QWidget* surfaceOf(HWND dialog) { return DialogTest::qt().topLevelFor(dialog)->view(); }
// Integer division rounds down, so a box from 10 to 25 has its centre at 17.
QPoint centreOf(HWND dialog, int id) {
    RECT r = DialogTest::controlRect(dialog, id);
    return {(r.left + r.right) / 2, (r.top + r.bottom) / 2};
}

}  // namespace

TEST_F(DialogTest, TheColourBoxClassIsRegisteredAtStartUp) {
    WNDCLASS wc;
    ASSERT_TRUE(GetClassInfo(appInstance, "ColourBox", &wc));
    EXPECT_EQ(wc.style, CS_HREDRAW | CS_VREDRAW);
    EXPECT_EQ(wc.lpfnWndProc, ColourBoxWndProc);
    // The class reserves no extra bytes, either per class or per window.
    EXPECT_EQ(wc.cbClsExtra + wc.cbWndExtra, 0);
    EXPECT_EQ(wc.hbrBackground, GetStockObject(WHITE_BRUSH));
    EXPECT_EQ(wc.hCursor, LoadCursor(0, IDC_ARROW));
}

TEST_F(DialogTest, SwatchesAndColourBoxesShowTheirColoursInABlackOutline) {
    // Four different palette entries, so that each of swatches 10 to 13 can be told apart from the
    // others.
    automaton.colourTable = {PaletteTable[4], PaletteTable[9], PaletteTable[14], PaletteTable[7]};
    inDialog({[](HWND) {},  // the posted selection of state 0 and the painting come first
              [](HWND d) {
                  paintNow();
                  EXPECT_TRUE(shownChecked(d, 20));
                  for (int k = 0; k < 4; ++k) {
                      RECT r = controlRect(d, 10 + k);
                      EXPECT_EQ(r.right - r.left, plat::dialogUnitsToPixelsX(16));
                      EXPECT_TRUE(outlined(d, r, automaton.colourTable[static_cast<size_t>(k)])) << "swatch " << k;
                  }
                  // Boxes 30 to 45 sit four to a row, 14 dialog units apart, starting at 108 and
                  // 6. Box 37 (i = 7) is in column 3 of row 1, so it lies at x 150 and y 20 dialog
                  // units.
                  for (int i = 0; i < 16; ++i) {
                      RECT r = controlRect(d, 30 + i);
                      EXPECT_EQ(r.left, plat::dialogUnitsToPixelsX(108 + 14 * (i % 4))) << i;
                      EXPECT_EQ(r.top, plat::dialogUnitsToPixelsY(6 + 14 * (i / 4))) << i;
                      EXPECT_TRUE(outlined(d, r, PaletteTable[i])) << "box " << i;
                  }
                  // The dialog painting itself again leaves the swatches.
                  InvalidateRect(d, nullptr, TRUE);
                  paintNow();
                  EXPECT_TRUE(outlined(d, controlRect(d, 11), PaletteTable[9]));
                  typeKey(Qt::Key_Escape);
              }});
    command(CM_COLOURS);
}

TEST_F(DialogTest, ByKeyboardTabReachesTheStatesOnlyTheFirstBoxAndOKAndSpaceThereSetsBlack) {
    // State 2 starts at a colour other than black, so that Space on the first box visibly changes
    // it.
    automaton.colourTable[2] = PaletteTable[7];
    inDialog({
        [](HWND d) {
            EXPECT_EQ(GetFocus(), GetDlgItem(d, 20));  // the first tab stop: the state group
            EXPECT_TRUE(qtFocusFollowsCore());
            typeKey(Qt::Key_Tab);
        },
        [](HWND d) {
            EXPECT_EQ(GetFocus(), GetDlgItem(d, 30));
            EXPECT_TRUE(qtFocusFollowsCore());  // Qt's focus on the surface the box is drawn on
            typeKey(Qt::Key_Tab);
        },
        [](HWND d) {
            EXPECT_EQ(GetFocus(), GetDlgItem(d, IDOK));
            typeKey(Qt::Key_Tab);
        },
        [](HWND d) {
            EXPECT_EQ(GetFocus(), GetDlgItem(d, 20));
            clickOn(widget(d, 22));  // state 2
        },
        [](HWND d) {
            EXPECT_TRUE(shownChecked(d, 22));
            EXPECT_FALSE(shownChecked(d, 20));
            typeKey(Qt::Key_Tab);  // from the clicked button on to the box
        },
        [](HWND d) {
            EXPECT_EQ(GetFocus(), GetDlgItem(d, 30));
            // Box 30 shows palette entry 0. Space on it gives that colour to the checked state, 2.
            typeKey(Qt::Key_Space);
        },
        [](HWND d) {
            EXPECT_EQ(automaton.colourTable[2], PaletteTable[0]);
            paintNow();
            EXPECT_TRUE(outlined(d, controlRect(d, 12), PaletteTable[0]));
            EXPECT_TRUE(shownChecked(d, 22));
            typeKey(Qt::Key_Escape);
        },
    });
    command(CM_COLOURS);
    // The colour is set at the moment Space is pressed, so closing the dialog with Escape leaves
    // it in place.
    EXPECT_EQ(automaton.colourTable[2], PaletteTable[0]);  // Escape undoes nothing
}

TEST_F(DialogTest, KeysAloneGiveState3TheLastColourAndTheFocusedBoxShowsAFrame) {
    // Each state starts at a colour other than entry 15, so that only the final Space can make
    // state 3 show that entry.
    automaton.colourTable = {PaletteTable[0], PaletteTable[1], PaletteTable[5], PaletteTable[7]};
    // The arrows on the grid of four rows of four, going round at its edges.
    const std::vector<std::pair<Qt::Key, int>> moves = {
        {Qt::Key_Left, 45}, {Qt::Key_Up, 41},    {Qt::Key_Right, 42}, {Qt::Key_Down, 30},
        {Qt::Key_Up, 42},   {Qt::Key_Right, 43}, {Qt::Key_Right, 44}, {Qt::Key_Right, 45},
    };
    // Box n is entry n of the grid: row n / 4, column n % 4. Left and Right step in reading order,
    // with 0 and 15 wrapping onto each other. Up and Down stay in the same column and wrap from
    // the top to the bottom: Down from 42 (row 3) goes to 30, and Up from 30 goes back to 42.
    std::vector<std::function<void(HWND)>> steps = {
        [](HWND) { typeKey(Qt::Key_Left); },  // round from "0" to "3"
        [](HWND d) {
            EXPECT_EQ(GetFocus(), GetDlgItem(d, 23));
            EXPECT_TRUE(shownChecked(d, 23));
            EXPECT_FALSE(shownChecked(d, 20));
            EXPECT_EQ(dialogState.selectedState, 3);
            typeKey(Qt::Key_Tab);
        },
    };
    int from = 30;
    // Each move becomes one step. The step checks that the box it starts from has the focus and
    // the frame, then presses the key, and the next step expects the target box.
    for (auto [key, to] : moves) {
        // `from` is captured by value because the loop changes it afterwards. `key` is copied into
        // a named capture because structured bindings cannot be captured before C++20.
        steps.push_back([from, key = key](HWND d) {
            EXPECT_EQ(GetFocus(), GetDlgItem(d, from));
            paintNow();
            // Box id shows palette entry id - 30.
            EXPECT_TRUE(focusFramed(d, controlRect(d, from), PaletteTable[from - 30])) << "box " << from;
            typeKey(key);
        });
        from = to;
    }
    steps.push_back([](HWND d) {
        EXPECT_EQ(GetFocus(), GetDlgItem(d, 45));
        paintNow();
        // Only the focused box has the frame.
        EXPECT_TRUE(outlined(d, controlRect(d, 44), PaletteTable[14]));
        EXPECT_TRUE(focusFramed(d, controlRect(d, 45), PaletteTable[15]));
        EXPECT_TRUE(automaton.colourTable[3] == PaletteTable[7]);  // moving chose nothing
        typeKey(Qt::Key_Space);
    });
    steps.push_back([](HWND d) {
        EXPECT_EQ(automaton.colourTable[3], PaletteTable[15]);
        paintNow();
        EXPECT_TRUE(outlined(d, controlRect(d, 13), PaletteTable[15]));
        // Going backwards from the box lands on the checked state, 23, not on the first state.
        typeKey(Qt::Key_Backtab, Qt::ShiftModifier);
    });
    steps.push_back([](HWND d) {
        // Back into the states at the chosen one; the box lost its frame.
        EXPECT_EQ(GetFocus(), GetDlgItem(d, 23));
        EXPECT_TRUE(qtFocusFollowsCore());
        paintNow();
        EXPECT_TRUE(outlined(d, controlRect(d, 45), PaletteTable[15]));
        typeKey(Qt::Key_Return);
    });
    inDialog(steps);
    command(CM_COLOURS);
    // Only state 3 has changed. The other three keep the colours set at the start.
    const ColourTable want = {PaletteTable[0], PaletteTable[1], PaletteTable[5], PaletteTable[15]};
    EXPECT_EQ(automaton.colourTable, want);
}

// The first step checks state 3, so every later colour goes to state 3.
TEST_F(DialogTest, AColourIsSetByTheReleaseOverABoxAndEachOpeningStartsWithState0) {
    inDialog({[](HWND d) { clickOn(widget(d, 23)); },
              [](HWND d) {
                  EXPECT_EQ(dialogState.selectedState, 3);
                  // Pressed on the background, released over the yellow box.
                  QTest::mousePress(surfaceOf(d), Qt::LeftButton, {}, QPoint(2, 2));
                  // The press on the background at 2,2 does not matter: the release over box 36
                  // alone picks entry 6.
                  QTest::mouseRelease(surfaceOf(d), Qt::LeftButton, {}, centreOf(d, 36));
              },
              [](HWND d) {
                  EXPECT_EQ(automaton.colourTable[3], PaletteTable[6]);
                  // The press on the surface took Qt's focus; it went back to the core's.
                  EXPECT_EQ(GetFocus(), GetDlgItem(d, 23));
                  EXPECT_TRUE(qtFocusFollowsCore());
                  // Pressed over a box, released elsewhere: nothing.
                  QTest::mousePress(surfaceOf(d), Qt::LeftButton, {}, centreOf(d, 33));
                  QTest::mouseRelease(surfaceOf(d), Qt::LeftButton, {}, QPoint(2, 2));
                  // A press alone does nothing either.
                  SendMessage(GetDlgItem(d, 40), WM_LBUTTONDOWN, MK_LBUTTON, 0);
              },
              [](HWND d) {
                  EXPECT_EQ(automaton.colourTable[3], PaletteTable[6]);
                  // Through the window, as the window system sends it: press, release, press, release.
                  QWidget* view = surfaceOf(d);
                  // This is sent at window level, so the dialog receives the full press, release,
                  // press, release sequence of a double click.
                  QTest::mouseDClick(view->window()->windowHandle(), Qt::LeftButton, {},
                                     view->mapTo(view->window(), centreOf(d, 41)));
              },
              [](HWND d) {
                  // Two clicks, with the result of one; two states may share a colour.
                  EXPECT_EQ(automaton.colourTable[3], PaletteTable[11]);
                  // As WM_COMMAND, 20 checks state 0 and 41 gives it entry 11. This leaves states
                  // 0 and 3 with the same colour.
                  SendMessage(d, WM_COMMAND, 20, 0);
                  SendMessage(d, WM_COMMAND, 41, 0);
              },
              [](HWND d) {
                  EXPECT_EQ(automaton.colourTable[0], PaletteTable[11]);
                  clickOn(widget(d, IDOK));
              }});
    command(CM_COLOURS);
    // The dialog is opened a second time after state 3 was left checked. It starts again at state
    // 0.
    inDialog({[](HWND) {},
              [](HWND d) {
                  EXPECT_TRUE(shownChecked(d, 20));
                  EXPECT_FALSE(shownChecked(d, 23));
                  EXPECT_EQ(dialogState.selectedState, 0);
                  typeKey(Qt::Key_Return);
              }});
    command(CM_COLOURS);
}

TEST_F(DialogTest, TheLastBoxSetsTheLastPaletteColour) {
    // State 0 starts at entry 0, so the click on box 45 visibly changes it to entry 15.
    automaton.colourTable[0] = PaletteTable[0];
    inDialog({[](HWND) {},
              [](HWND d) { clickAt(surfaceOf(d), centreOf(d, 45)); },
              [](HWND) {
                  EXPECT_EQ(automaton.colourTable[0], PaletteTable[15]);
                  typeKey(Qt::Key_Escape);
              }});
    command(CM_COLOURS);
}

TEST_F(DialogTest, RowsDrawnAfterTheDialogUseTheNewColoursAndOlderRowsKeepTheirs) {
    const ColourTable old = automaton.colourTable;
    command(CM_RUN);
    // Three passes are drawn under the old colours before the dialog opens.
    passes(3);
    inDialog({[](HWND d) {
                  // As commands, 21 checks state 1 and 32 gives it entry 2.
                  SendMessage(d, WM_COMMAND, 21, 0);
                  SendMessage(d, WM_COMMAND, 32, 0);  // green for state 1
              },
              [](HWND) { typeKey(Qt::Key_Escape); }});
    command(CM_COLOURS);
    passes(1);
    ASSERT_EQ(automaton.colourTable[1], PaletteTable[2]);
    // These are the first four generations grown from the start line. Row 3 was drawn after the
    // dialog closed.
    auto rows = generations(cells(automaton.startLine), 4);
    EXPECT_TRUE(rowShows(automaton.topRow + 3, rows[3]));
    // The first three rows were drawn before the change, so the old table is put back before they
    // are checked.
    automaton.colourTable = old;
    for (int g = 0; g < 3; ++g) EXPECT_TRUE(rowShows(automaton.topRow + g, rows[static_cast<size_t>(g)])) << g;
}
