// Message order: sent at once, posted and input in arrival order, quit, then paint.
#include <chrono>
#include <condition_variable>
#include <mutex>
#include <thread>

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

namespace {

// Sleeps in its waits until another thread wakes it, as a toolkit's loop
// does; a wake that comes before the wait is not lost. A wait that nothing
// ends fails the test rather than hanging it.
class SleepingBackend : public plat::Backend {
public:
    void wait() override {
        std::unique_lock lock(mutex_);
        if (!woken_.wait_for(lock, std::chrono::seconds(20), [this] { return wakes_ > 0; }))
            ADD_FAILURE() << "a wait that no post woke";
        wakes_ = 0;
    }
    void wake() override {
        {
            std::lock_guard lock(mutex_);
            ++wakes_;
        }
        woken_.notify_one();
    }

private:
    std::mutex mutex_;
    std::condition_variable woken_;
    int wakes_ = 0;
};

}  // namespace

TEST_F(WindowTest, MessagesPostedFromOtherThreadsWakeTheLoopAndArriveInTheirOrder) {
    SleepingBackend sleeping;
    plat::setBackend(&sleeping);
    constexpr int kPosts = 200;
    std::thread poster([this] {
        for (int i = 0; i < kPosts; ++i) PostMessageFromThread(top, WM_COMMAND, static_cast<WPARAM>(i), 0);
    });
    std::vector<WPARAM> got;
    while (got.size() < kPosts) {
        MSG m;
        if (!PeekMessage(&m, 0, 0, 0, PM_REMOVE)) {
            WaitMessage();
            continue;
        }
        if (m.message == WM_COMMAND) got.push_back(m.wParam);
        DispatchMessage(&m);
    }
    poster.join();
    plat::setBackend(script.get());
    for (int i = 0; i < kPosts; ++i) ASSERT_EQ(got[static_cast<size_t>(i)], static_cast<WPARAM>(i));
}

TEST_F(WindowTest, AThreadsMessageQueuesBehindWhatWaitsAndNeverReachesAWindowGoneMeanwhile) {
    HWND child = CreateWindow("TestChild", "", WS_CHILD | WS_VISIBLE, 0, 0, 10, 10, top, 0, 1, nullptr);
    drain();
    logged().clear();
    PostMessage(top, WM_COMMAND, 1, 0);
    std::thread([this, child] {
        PostMessageFromThread(child, WM_COMMAND, 9, 0);
        PostMessageFromThread(top, WM_COMMAND, 2, 0);
    }).join();
    DestroyWindow(child);
    ValidateRect(top, nullptr);  // the hole the child leaves is no matter here
    logged().clear();
    EXPECT_EQ(takeAll(), (std::vector<UINT>{WM_COMMAND, WM_COMMAND}));
    EXPECT_EQ(logged(), (std::vector<std::string>{"command1", "command2"}));
}
