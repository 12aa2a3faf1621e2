// Start-up: failures of the line allocations, each reporting its own heap and
// giving back what it took, and the classes it registers.
#include "controls/gauge.h"
#include "program_fixture.h"

class StartUpTest : public ProgramTest {
protected:
    void SetUp() override { freshProgram(); }
};

TEST_F(StartUpTest, AFailedLineAllocationReportsItsHeapAndEndsWithZero) {
    // Two lines of the 1024-pixel screen need 4096 bytes in each heap.
    struct Case {
        size_t global, local;
        const char* message;
    };
    for (Case c : {Case{4095, 0, "insufficient global heap"}, Case{0, 4095, "insufficient local heap"}}) {
        SCOPED_TRACE(c.message);
        freshProgram();
        plat::setHeapLimits(c.global, c.local);
        script->answerMessageBox(IDOK);
        EXPECT_EQ(WinMain(1, 0, "", SW_SHOWNORMAL), 0);
        ASSERT_EQ(script->boxes.size(), 1u);
        EXPECT_EQ(script->boxes[0].text, c.message);
        EXPECT_EQ(script->boxes[0].caption, "Stratile");
        EXPECT_EQ(script->boxes[0].flags, static_cast<UINT>(MB_OK | MB_ICONEXCLAMATION));
        EXPECT_EQ(mainWindow, 0);
        // Whatever the failed start took is back in its heap.
        plat::setHeapLimits(4096, 4096);
        HGLOBAL g = GlobalAlloc(GMEM_MOVEABLE, 4096);
        HLOCAL l = LocalAlloc(LMEM_MOVEABLE, 4096);
        EXPECT_NE(g, 0);
        EXPECT_NE(l, 0);
        GlobalFree(g);
        LocalFree(l);
    }
}

TEST_F(StartUpTest, StartUpRegistersTheProgressFrameClass) {
    ASSERT_TRUE(startUp(1, 0, SW_SHOWNORMAL));
    WNDCLASS wc;
    EXPECT_TRUE(GetClassInfo(1, "GaugeFrame", &wc));
    EXPECT_EQ(wc.lpfnWndProc, GaugeFrameWndProc);
}
