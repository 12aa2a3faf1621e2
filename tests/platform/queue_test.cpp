// Message order: sent at once, posted and input in arrival order, quit, then paint.
#include "platform/core/input.h"
#include "tests/platform/window_fixture.h"

using window_test::logged;
using window_test::WindowTest;

TEST_F(WindowTest, SentMessagesRunAtOncePostedOnesWaitTheirTurn) {
    PostMessage(top, WM_USER, 0, 0);
    EXPECT_EQ(SendMessage(top, WM_USER + 1, 0, 0), 42);
    EXPECT_EQ(logged(), std::vector<std::string>{"user1"});
    drain();
    EXPECT_EQ(logged(), (std::vector<std::string>{"user1", "user"}));
}

TEST_F(WindowTest, PostedAndInputMessagesComeOutInArrivalOrder) {
    PostMessage(top, WM_COMMAND, 1, 0);
    plat::mouseInput(top, plat::MouseEvent::Move, 5, 5);  // its cursor message is sent at once
    plat::keyInput(top, true, VK_SPACE);
    PostMessage(top, WM_COMMAND, 2, 0);
    plat::mouseInput(top, plat::MouseEvent::LeftDoubleClick, 5, 5);
    EXPECT_EQ(logged(), std::vector<std::string>{"setcursor"});
    EXPECT_EQ(takeAll(), (std::vector<UINT>{WM_COMMAND, WM_MOUSEMOVE, WM_KEYDOWN, WM_COMMAND, WM_LBUTTONDBLCLK}));
    EXPECT_EQ(logged(), (std::vector<std::string>{"setcursor", "command1", "move", "key", "command2", "dblclk"}));
}

TEST_F(WindowTest, PaintComesOnlyWhenNothingElseWaitsAndQuitBeforeIt) {
    InvalidateRect(top, nullptr, FALSE);
    PostMessage(top, WM_USER, 0, 0);
    PostQuitMessage(7);
    MSG m;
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
    EXPECT_FALSE(PeekMessage(&m, 0, 0, 0, PM_REMOVE));
}

TEST_F(WindowTest, WaitMessageWaitsOnlyWhenNothingIsWaiting) {
    PostMessage(top, WM_USER, 0, 0);
    WaitMessage();
    EXPECT_EQ(script->waits, 0);
    drain();
    script->onWait([] {});
    WaitMessage();
    EXPECT_EQ(script->waits, 1);
}

TEST_F(WindowTest, WaitMessageTimeoutSleepsOnlyWhenNothingWaitsAndNoLongerThanAsked) {
    PostMessage(top, WM_USER, 0, 0);
    EXPECT_TRUE(WaitMessageTimeout(50));
    EXPECT_EQ(script->waits, 0);
    drain();
    script->onWait([this] { PostMessage(top, WM_USER, 0, 0); });  // a message comes within the time
    EXPECT_TRUE(WaitMessageTimeout(50));
    drain();
    script->onWait([] {});  // the time runs out with nothing come
    EXPECT_FALSE(WaitMessageTimeout(20));
    EXPECT_EQ(script->waitTimeouts, (std::vector<DWORD>{50, 20}));
    EXPECT_FALSE(WaitMessageTimeout(0));  // no time to sleep at all
    EXPECT_EQ(script->waits, 2);
}
