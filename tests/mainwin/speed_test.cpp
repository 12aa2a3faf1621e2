// Control > Speed: the run's pace on a clock the test moves on itself, so
// that nothing here depends on how fast the machine is.
#include "program_fixture.h"

namespace {

DWORD fakeNow = 0;
DWORD fakeClock() { return fakeNow; }

// Every wait of the loop lasts exactly as long as the loop asked, until the
// end of the time given; then the loop is ended.
class ClockDriver : public testsupport::Responder {
public:
    ClockDriver(testsupport::ScriptedBackend& script, DWORD end) : script_(script), end_(end) {}
    void waiting() override {
        if (script_.waitTimeouts.size() <= seen_) {
            ADD_FAILURE() << "the loop waited without a deadline";
            PostQuitMessage(0);
            return;
        }
        fakeNow += script_.waitTimeouts[seen_++];
        if (static_cast<int32_t>(fakeNow - end_) >= 0) PostQuitMessage(0);
    }
    int messageBox(const testsupport::MessageBoxCall& call) override {
        ADD_FAILURE() << "unexpected message box: " << call.text;
        return IDOK;
    }
    bool fileDialog(const plat::FileDialogRequest&, std::string*) override {
        ADD_FAILURE() << "unexpected file dialog";
        return false;
    }
    void modalStarted(HWND dialog) override {
        ADD_FAILURE() << "unexpected dialog";
        EndDialog(dialog, -1);
    }

private:
    testsupport::ScriptedBackend& script_;
    DWORD end_;
    size_t seen_ = 0;
};

class SpeedTest : public ProgramTest {
protected:
    void SetUp() override {
        ProgramTest::SetUp();
        fakeNow = 0xFFFFF000u;  // the clock wraps around within the tests
        runLoop.clock = fakeClock;
    }

    HMENU speedMenu() {
        HMENU control = GetSubMenu(GetMenu(mainWindow), 2);
        return GetSubMenu(control, GetMenuItemCount(control) - 1);
    }
    std::vector<UINT> checkedSpeeds() {
        std::vector<UINT> out;
        for (UINT id = CM_SPEEDFULL; id <= CM_SPEEDVERYSLOW; ++id)
            if (GetMenuState(GetMenu(mainWindow), id, MF_BYCOMMAND) & MF_CHECKED) out.push_back(id);
        return out;
    }
};

TEST_F(SpeedTest, TheSpeedMenuEndsTheControlMenuWithFullCheckedByARadioDot) {
    HMENU menu = GetMenu(mainWindow);
    HMENU control = GetSubMenu(menu, 2);
    char text[32];
    GetMenuString(control, static_cast<UINT>(GetMenuItemCount(control) - 1), text, sizeof text, MF_BYPOSITION);
    EXPECT_STREQ(text, "Spee&d");
    HMENU speed = speedMenu();
    const char* names[] = {"&Full", "F&ast", "&Normal", "&Slow", "&Very slow"};
    ASSERT_EQ(GetMenuItemCount(speed), 5);
    for (int i = 0; i < 5; ++i) {
        EXPECT_EQ(GetMenuItemID(speed, i), CM_SPEEDFULL + static_cast<UINT>(i));
        GetMenuString(speed, static_cast<UINT>(i), text, sizeof text, MF_BYPOSITION);
        EXPECT_STREQ(text, names[i]);
        EXPECT_TRUE(GetMenuState(speed, static_cast<UINT>(i), MF_BYPOSITION) & MFT_RADIOCHECK);
    }
    EXPECT_EQ(runLoop.speed, SpeedFull);
    EXPECT_EQ(checkedSpeeds(), std::vector<UINT>{CM_SPEEDFULL});
    command(CM_SPEEDSLOW);
    EXPECT_EQ(runLoop.speed, SpeedSlow);
    EXPECT_EQ(checkedSpeeds(), std::vector<UINT>{CM_SPEEDSLOW});
    command(CM_SPEEDVERYSLOW);
    command(CM_SPEEDVERYSLOW);
    EXPECT_EQ(checkedSpeeds(), std::vector<UINT>{CM_SPEEDVERYSLOW});
    // Choosing a speed neither starts nor stops the run.
    EXPECT_EQ(automaton.runState, Paused);
}

TEST_F(SpeedTest, EachSpeedMakesItsNumberOfGenerationsInASecondOfTheClock) {
    command(CM_LOOP);  // a full page must not pause the count
    const struct {
        UINT id;
        int perSecond;
    } speeds[] = {{CM_SPEEDFAST, 1000}, {CM_SPEEDNORMAL, 200}, {CM_SPEEDSLOW, 50}, {CM_SPEEDVERYSLOW, 10}};
    for (const auto& s : speeds) {
        script->waitTimeouts.clear();
        ClockDriver driver(*script, fakeNow + 1000);
        script->setResponder(&driver);
        command(s.id);
        command(CM_RUN);
        const int32_t before = runLoop.generation;
        EXPECT_EQ(runMessageLoop(), 0);
        script->setResponder(nullptr);
        EXPECT_EQ(runLoop.generation - before, s.perSecond) << "command " << s.id;
        // One sleep between two generations, each as long as the pace.
        EXPECT_EQ(script->waitTimeouts.size(), static_cast<size_t>(s.perSecond)) << "command " << s.id;
        EXPECT_EQ(script->waitTimeouts.back(), static_cast<DWORD>(1000 / s.perSecond));
        ASSERT_TRUE(IsWindow(mainWindow));
    }
}

TEST_F(SpeedTest, FullMakesAGenerationAtEveryIdlePassWithoutLookingAtTheClock) {
    const int rows = clientHeight() - automaton.topRow;
    // Time stands still, and Full does not mind: the page fills, then the
    // paused loop sleeps without a deadline.
    script->onWait([] { PostQuitMessage(0); });
    PostMessage(mainWindow, WM_COMMAND, CM_RUN, 0);
    runMessageLoop();
    EXPECT_EQ(runLoop.generation, rows);
    EXPECT_EQ(script->waits, 1);
    EXPECT_TRUE(script->waitTimeouts.empty());
}

TEST_F(SpeedTest, AMessageThatComesDuringTheSleepIsHandledBeforeTheNextGeneration) {
    command(CM_SPEEDSLOW);  // one generation every 20 ms
    PostMessage(mainWindow, WM_COMMAND, CM_RUN, 0);
    script->onWait([this] {
        EXPECT_EQ(runLoop.generation, 1);
        fakeNow += 5;
        PostMessage(mainWindow, WM_COMMAND, CM_UPWARDS, 0);
    });
    script->onWait([this] {
        // Handled at once, and the loop sleeps on for the rest of the time.
        EXPECT_EQ(automaton.drawUpwards, 1);
        EXPECT_EQ(runLoop.generation, 1);
        fakeNow += 15;
    });
    script->onWait([] { PostQuitMessage(0); });
    runMessageLoop();
    EXPECT_EQ(script->waitTimeouts, (std::vector<DWORD>{20, 15, 20}));
    EXPECT_EQ(runLoop.generation, 2);
    // The second generation already went by the changed option.
    auto expected = generations(cells(automaton.startLine), 2);
    EXPECT_TRUE(rowShows(automaton.topRow, expected[0]));
    EXPECT_TRUE(rowShows(clientHeight() - 1 - 1, expected[1]));
}

TEST_F(SpeedTest, AHoldUpIsNotMadeUpByABurstButAShortDelayIs) {
    command(CM_SPEEDNORMAL);  // every 5 ms
    PostMessage(mainWindow, WM_COMMAND, CM_RUN, 0);
    // Woken 3 ms late: the next generation comes 2 ms after, keeping the pace.
    script->onWait([] { fakeNow += 8; });
    // Then a long hold-up (a second): one generation, then the pace again.
    script->onWait([] { fakeNow += 1000; });
    script->onWait([] { PostQuitMessage(0); });
    runMessageLoop();
    EXPECT_EQ(script->waitTimeouts, (std::vector<DWORD>{5, 2, 5}));
    EXPECT_EQ(runLoop.generation, 3);
}

TEST_F(SpeedTest, AChangeOfSpeedActsAtOnce) {
    command(CM_SPEEDVERYSLOW);
    PostMessage(mainWindow, WM_COMMAND, CM_RUN, 0);
    script->onWait([this] { PostMessage(mainWindow, WM_COMMAND, CM_SPEEDFAST, 0); });
    script->onWait([] { PostQuitMessage(0); });
    runMessageLoop();
    // Made at once at the new speed, without the rest of the slow wait.
    EXPECT_EQ(script->waitTimeouts, (std::vector<DWORD>{100, 1}));
    EXPECT_EQ(runLoop.generation, 2);
}

}  // namespace
