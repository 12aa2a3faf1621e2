// Where the entries lie and which one a point hits.
#include "toolbar_fixture.h"

namespace toolbar_test {
namespace {

// The program's set: three buttons, a 16 gap, four buttons, an 8 gap, two
// buttons, a 16 gap, one button.
std::vector<ToolbarButton> programSet() {
    return {push(0, 21), push(0, 22), push(0, 23), separator(16), push(0, 11), push(0, 12), push(0, 13),
            push(0, 14), separator(8),  push(0, 15), push(0, 16), separator(16), push(0, 51)};
}

TEST_F(ToolbarTest, TheToolbarSpansItsParentTwentySevenPixelsHigh) {
    makeToolbar(programSet());
    RECT parent, window, client;
    GetClientRect(host, &parent);
    GetWindowRect(toolbar, &window);
    POINT origin{0, 0};
    ClientToScreen(host, &origin);
    EXPECT_EQ(window.left - origin.x, 0);
    EXPECT_EQ(window.top - origin.y, 0);
    EXPECT_EQ(window.right - window.left, parent.right + 2);
    EXPECT_EQ(window.bottom - window.top, 27);
    GetClientRect(toolbar, &client);
    EXPECT_EQ(client.bottom, 25);
    EXPECT_EQ(GetDlgCtrlID(toolbar), 400);
}

TEST_F(ToolbarTest, ButtonsOfTheProgramSetLieAtTheirLeftEdges) {
    makeToolbar(programSet());
    const int lefts[10] = {8, 31, 54, 93, 116, 139, 162, 193, 216, 255};
    int button = 0;
    for (int i = 0; i < 13; ++i) {
        RECT r;
        ASSERT_TRUE(ToolbarButtonRect(record(), i, &r));
        if (record()->buttons()[i].style & TBSY_SEPARATOR) continue;
        EXPECT_EQ(r.left, lefts[button]) << "button " << button;
        EXPECT_EQ(r.right - r.left, 24);
        EXPECT_EQ(r.top, 2);
        EXPECT_EQ(r.bottom, 24);
        ++button;
    }
    RECT last;
    ToolbarButtonRect(record(), 12, &last);
    EXPECT_EQ(last.right - 1, 278);  // the last column of the last button
    RECT none;
    EXPECT_FALSE(ToolbarButtonRect(record(), 13, &none));
}

TEST_F(ToolbarTest, HitTestingGivesTheSharedColumnToTheNextEntry) {
    makeToolbar(programSet());
    struct Case {
        int x, y;
        bool hit;
        int index;  // when hit
    };
    const Case cases[] = {
        {8, 12, true, 0},    {7, 12, false, 0},   {30, 12, true, 0},  {31, 12, true, 1},  // 24th column of 0 is 1's
        {77, 12, false, 0},  // 24th column of the third button lies on the separator
        {92, 12, false, 0},  {93, 12, true, 4},   {185, 12, false, 0}, {193, 12, true, 9},
        {254, 12, false, 0}, {255, 12, true, 12}, {277, 12, true, 12}, {278, 12, false, 0},  // the last one's 24th
        {100, 0, false, 0},  {100, 1, false, 0},  {100, 2, true, 4},  {100, 23, true, 4},  {100, 24, false, 0},
        {100, 30, false, 0}, {400, 12, false, 0},
    };
    for (const Case& c : cases) {
        int hit = ToolbarHitTest(record(), c.x, c.y);
        if (c.hit)
            EXPECT_EQ(hit, c.index) << c.x << "," << c.y;
        else
            EXPECT_LT(hit, 0) << c.x << "," << c.y;
    }
    // Misses say what they fell on: before the bar, on separator i, past the end.
    EXPECT_EQ(ToolbarHitTest(record(), 7, 12), -1);
    EXPECT_EQ(ToolbarHitTest(record(), 80, 12), -4);
    EXPECT_EQ(ToolbarHitTest(record(), 300, 12), -14);
}

TEST_F(ToolbarTest, APressOnTheSharedColumnActsOnTheRightHandNeighbour) {
    makeToolbar(programSet());
    click(31, 12);
    ASSERT_EQ(commands().size(), 3u);
    EXPECT_EQ(commands()[2].wParam, 22);
}

TEST_F(ToolbarTest, HiddenEntriesTakeNoRoomAndCannotBeHit) {
    makeToolbar(programSet());
    EXPECT_EQ(SendMessage(toolbar, TBAR_SETHIDDEN, 22, 1), 1);
    RECT r;
    EXPECT_FALSE(ToolbarButtonRect(record(), 1, &r));
    ASSERT_TRUE(ToolbarButtonRect(record(), 2, &r));
    EXPECT_EQ(r.left, 31);
    EXPECT_EQ(ToolbarHitTest(record(), 31, 12), 2);
    EXPECT_EQ(ToolbarFindCommand(record(), 22), 1);  // still in the array
    click(40, 12);
    ASSERT_EQ(commands().size(), 3u);
    EXPECT_EQ(commands()[2].wParam, 23);
}

}  // namespace
}  // namespace toolbar_test
