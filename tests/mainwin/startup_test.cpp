// Start-up: failures of the line allocations, each reporting its own heap, and the classes it registers.
#include "controls/gauge.h"
#include "program_fixture.h"

class StartUpTest : public ProgramTest {
protected:
    void SetUp() override {}
    void TearDown() override {
        plat::resetWindowManager();
        plat::resetQueue();
        plat::testing::reset();
    }
};

TEST_F(StartUpTest, AFailedLineAllocationReportsItsHeapAndEndsWithZero) {
    struct Case {
        int global, local;
        const char* message;
    };
    for (Case c : {Case{1, 0, "insufficient global heap"}, Case{0, 1, "insufficient local heap"}}) {
        plat::testing::reset();
        resetAutomaton();
        plat::testing::setMessageBoxHandler([](const plat::testing::MessageBoxCall&) { return IDOK; });
        plat::testing::failNextAllocations(c.global, c.local);
        EXPECT_EQ(WinMain(1, 0, "", SW_SHOWNORMAL), 0);
        const auto& boxes = plat::testing::messageBoxCalls();
        ASSERT_EQ(boxes.size(), 1u);
        EXPECT_EQ(boxes[0].text, c.message);
        EXPECT_EQ(boxes[0].caption, "Stratile");
        EXPECT_EQ(boxes[0].flags, static_cast<UINT>(MB_OK | MB_ICONEXCLAMATION));
        EXPECT_EQ(automaton.startLine, nullptr);
    }
}

TEST_F(StartUpTest, StartUpRegistersTheProgressFrameClass) {
    UnregisterClass("GaugeFrame", 1);
    ASSERT_TRUE(startUp(1, 0, SW_SHOWNORMAL));
    WNDCLASS wc;
    EXPECT_TRUE(GetClassInfo(1, "GaugeFrame", &wc));
    EXPECT_EQ(wc.lpfnWndProc, GaugeFrameWndProc);
    DestroyWindow(mainWindow);
    shutDown();

    // A second instance registers nothing.
    UnregisterClass("GaugeFrame", 1);
    ASSERT_TRUE(startUp(1, 1, SW_SHOWNORMAL));
    EXPECT_FALSE(GetClassInfo(1, "GaugeFrame", &wc));
    DestroyWindow(mainWindow);
    shutDown();
    registerGaugeFrameClass(1);
}
