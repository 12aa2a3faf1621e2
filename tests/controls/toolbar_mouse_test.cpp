// Presses, drags and clicks, and what the parent hears of them.
#include "toolbar_fixture.h"

namespace toolbar_test {
namespace {

constexpr WPARAM kId = 400;
// Button 0 at x 8..31, button 1 at 31..54, button 2 at 54..77; rows 2..23 hit.
const std::vector<ToolbarButton> kThree = {push(0, 71), push(0, 72), push(0, 73)};

LPARAM pressNote(WORD command) { return MAKELPARAM(command, WM_LBUTTONDOWN); }
LPARAM endNote(WORD command) { return MAKELPARAM(command, WM_LBUTTONDBLCLK); }

TEST_F(ToolbarTest, AClickSendsPressEndAndThenTheCommand) {
    makeToolbar(kThree);
    bool sunkenWhenTold = false;
    onCommand = [&](WPARAM w, LPARAM l) {
        // The sunken look is on the screen before the parent hears of the press
        // (a pressed button has the shadow colour just inside its frame).
        if (w == kId && l == pressNote(72)) sunkenWhenTold = at(31 + 1, 1 + 1) == kDarkGrey;
    };
    press(40, 12);
    EXPECT_TRUE(sunkenWhenTold);
    EXPECT_EQ(GetCapture(), toolbar);
    EXPECT_EQ(stateOf(72), TBST_ENABLED | TBST_PRESSED);
    release(40, 12);
    EXPECT_EQ(GetCapture(), 0);
    EXPECT_EQ(stateOf(72), TBST_ENABLED);
    auto c = commands();
    ASSERT_EQ(c.size(), 3u);
    EXPECT_EQ(c[0].wParam, kId);
    EXPECT_EQ(c[0].lParam, pressNote(72));
    EXPECT_EQ(c[1].wParam, kId);
    EXPECT_EQ(c[1].lParam, endNote(72));
    EXPECT_EQ(c[2].wParam, 72);
    EXPECT_EQ(c[2].lParam, 0);
    EXPECT_EQ(at(31 + 1, 1 + 1), kWhite);  // raised again
}

TEST_F(ToolbarTest, DraggedOffTheButtonComesUpAndSendsNoCommand) {
    makeToolbar(kThree);
    press(40, 12);
    moveTo(60, 12);  // over the next button: still outside the pressed one
    EXPECT_EQ(stateOf(72), TBST_ENABLED);
    EXPECT_EQ(at(32, 2), kWhite);
    moveTo(40, 120);  // far below the bar, the capture still holds
    release(40, 120);
    auto c = commands();
    ASSERT_EQ(c.size(), 2u);
    EXPECT_EQ(c[1].lParam, endNote(72));
    EXPECT_EQ(GetCapture(), 0);
    EXPECT_EQ(stateOf(72), TBST_ENABLED);
}

TEST_F(ToolbarTest, DraggedOffAndBackTheClickCompletes) {
    makeToolbar(kThree);
    press(40, 12);
    moveTo(40, 30);
    EXPECT_EQ(stateOf(72) & TBST_PRESSED, 0);
    moveTo(45, 20);
    EXPECT_EQ(stateOf(72) & TBST_PRESSED, TBST_PRESSED);
    EXPECT_EQ(at(32, 2), kDarkGrey);
    release(45, 20);
    auto c = commands();
    ASSERT_EQ(c.size(), 3u);
    EXPECT_EQ(c[2].wParam, 72);
}

TEST_F(ToolbarTest, EveryMouseMoveReachesTheParentInToolbarCoordinates) {
    makeToolbar(kThree);
    moveTo(300, 10);  // over the bar, no press
    press(40, 12);
    moveTo(-5, 60);   // outside, held by the capture
    release(-5, 60);
    std::vector<Message> moves;
    for (const Message& m : received)
        if (m.message == WM_MOUSEMOVE) moves.push_back(m);
    ASSERT_EQ(moves.size(), 2u);
    EXPECT_EQ(moves[0].lParam, MAKELPARAM(300, 10));
    EXPECT_EQ(static_cast<int16_t>(LOWORD(moves[1].lParam)), -5);
    EXPECT_EQ(HIWORD(moves[1].lParam), 60);
}

TEST_F(ToolbarTest, ADisabledButtonTellsOfThePressButNeitherSinksNorSendsItsCommand) {
    makeToolbar({push(0, 71), push(0, 72, 0), push(0, 73)});
    pump();
    COLORREF before = at(32, 2);
    press(40, 12);
    EXPECT_EQ(stateOf(72), 0);
    EXPECT_FALSE(invalid());
    EXPECT_EQ(at(32, 2), before);
    release(40, 12);
    auto c = commands();
    ASSERT_EQ(c.size(), 2u);
    EXPECT_EQ(c[0].lParam, pressNote(72));
    EXPECT_EQ(c[1].lParam, endNote(72));
    EXPECT_EQ(GetCapture(), 0);
}

TEST_F(ToolbarTest, PressesBesideTheButtonsDoNothing) {
    makeToolbar(kThree);
    click(4, 12);    // the left margin
    click(40, 24);   // below the band
    click(200, 12);  // past the last button
    EXPECT_TRUE(commands().empty());
    EXPECT_EQ(GetCapture(), 0);
}

TEST_F(ToolbarTest, OnlyTheFirstClickOfADoubleClickActs) {
    makeToolbar(kThree);
    click(40, 12);
    mouse(plat::MouseEvent::LeftDoubleClick, 40, 12);
    EXPECT_EQ(GetCapture(), 0);
    EXPECT_EQ(stateOf(72), TBST_ENABLED);
    release(40, 12);
    auto c = commands();
    ASSERT_EQ(c.size(), 3u);
    EXPECT_EQ(c[2].wParam, 72);
}

TEST_F(ToolbarTest, ACheckButtonTogglesBeforeItsCommandArrives) {
    makeToolbar({push(0, 71), ToolbarButton{0, 72, TBST_ENABLED, TBSY_CHECK}});
    LRESULT checkedWhenTold = -2;
    onCommand = [&](WPARAM w, LPARAM) {
        if (w == 72) checkedWhenTold = SendMessage(toolbar, TBAR_ISCHECKED, 72, 0);
    };
    click(40, 12);
    EXPECT_EQ(checkedWhenTold, TBST_CHECKED);
    EXPECT_EQ(stateOf(72), TBST_ENABLED | TBST_CHECKED);
    // Setting the same value again changes and repaints nothing.
    pump();
    EXPECT_EQ(SendMessage(toolbar, TBAR_SETCHECKED, 72, 1), 1);
    EXPECT_FALSE(invalid());
    click(40, 12);
    EXPECT_EQ(checkedWhenTold, 0);
    EXPECT_EQ(commands().size(), 6u);
}

TEST_F(ToolbarTest, TheParentMaySetTheButtonsStateFromItsCommand) {
    makeToolbar({push(0, 71), ToolbarButton{0, 72, TBST_ENABLED, TBSY_CHECK}});
    bool mode = false;
    onCommand = [&](WPARAM w, LPARAM) {
        if (w != 72) return;
        mode = !mode;
        SendMessage(toolbar, TBAR_SETCHECKED, 72, mode);
    };
    click(40, 12);
    EXPECT_EQ(stateOf(72), TBST_ENABLED | TBST_CHECKED);
    click(40, 12);
    EXPECT_EQ(stateOf(72), TBST_ENABLED);
}

const ToolbarButton radio(uint16_t command, uint8_t state = TBST_ENABLED) {
    return {0, command, state, TBSY_CHECK | TBSY_GROUP};
}

TEST_F(ToolbarTest, ARadioGroupKeepsOneMemberChecked) {
    // Two groups, parted by a plain button: 81 82 83 | 84 | 85 86.
    makeToolbar({radio(81, TBST_ENABLED | TBST_CHECKED), radio(82), radio(83), push(0, 84),
                 radio(85, TBST_ENABLED | TBST_CHECKED), radio(86)});
    click(60, 12);  // 83
    EXPECT_EQ(stateOf(81), TBST_ENABLED);
    EXPECT_EQ(stateOf(83), TBST_ENABLED | TBST_CHECKED);
    EXPECT_EQ(stateOf(85), TBST_ENABLED | TBST_CHECKED);  // another group
    ASSERT_EQ(commands().size(), 3u);
    EXPECT_EQ(commands()[2].wParam, 83);
    // The checked member stays checked and sends nothing.
    click(60, 12);
    EXPECT_EQ(stateOf(83), TBST_ENABLED | TBST_CHECKED);
    EXPECT_EQ(commands().size(), 5u);
    EXPECT_EQ(commands()[4].lParam, endNote(83));
    // The group that ends with the last entry, from either end.
    click(130, 12);  // 86
    EXPECT_EQ(stateOf(85), TBST_ENABLED);
    click(110, 12);  // 85
    EXPECT_EQ(stateOf(85), TBST_ENABLED | TBST_CHECKED);
    EXPECT_EQ(stateOf(86), TBST_ENABLED);
    EXPECT_EQ(stateOf(83), TBST_ENABLED | TBST_CHECKED);
}

TEST_F(ToolbarTest, SetCheckedReleasesTheGroupButSetStateDoesNot) {
    makeToolbar({radio(81, TBST_ENABLED | TBST_CHECKED), radio(82), radio(83)});
    EXPECT_EQ(SendMessage(toolbar, TBAR_SETCHECKED, 82, 1), 1);
    EXPECT_EQ(stateOf(81), TBST_ENABLED);
    EXPECT_EQ(stateOf(82), TBST_ENABLED | TBST_CHECKED);
    EXPECT_EQ(SendMessage(toolbar, TBAR_SETSTATE, 83, TBST_ENABLED | TBST_CHECKED), 1);
    EXPECT_EQ(stateOf(82), TBST_ENABLED | TBST_CHECKED);
    EXPECT_EQ(stateOf(83), TBST_ENABLED | TBST_CHECKED);
    // Clearing a member's check touches no other.
    EXPECT_EQ(SendMessage(toolbar, TBAR_SETCHECKED, 83, 0), 1);
    EXPECT_EQ(stateOf(82), TBST_ENABLED | TBST_CHECKED);
    EXPECT_TRUE(commands().empty());
}

}  // namespace
}  // namespace toolbar_test
