// The start-up and the idle passes of the run loop, read off the main window's pixels.
#include <cstdio>
#include <thread>

#include "platform/core/input.h"
#include "program_fixture.h"
#include "tests/support/reference_random.h"

namespace {

// Reference cell states for the given width; the program's start line is expected to hold exactly
// these before any run.
std::vector<int16_t> seedOneLine(int width) { return testsupport::referenceStates(0, width); }

}  // namespace

TEST_F(ProgramTest, StartsPausedAndBlankWithTheInitialRuleInTheTitle) {
    EXPECT_EQ(title(), "STRATILE - Rule 0231123003");
    EXPECT_EQ(automaton.runState, Paused);
    EXPECT_EQ(automaton.lineCapacity, 1024);
    EXPECT_EQ(automaton.lineWidth, 1024);
    EXPECT_EQ(automaton.screenHeight, 768);
    EXPECT_EQ(automaton.topRow, 27);  // below the toolbar's 25 client rows and its border
    // Samples every seventh row from the first client row below the toolbar down to the bottom,
    // rather than every row.
    for (int y = automaton.topRow; y < clientHeight(); y += 7) ASSERT_TRUE(rowIsWhite(y));
    std::vector<uint32_t> before = surface().pixels;
    passes(3);  // paused: nothing is drawn, not even the counter
    // Exact equality of the whole surface shows that a paused pass draws nothing at all.
    EXPECT_TRUE(surface().pixels == before);
}

TEST_F(ProgramTest, RunDrawsTheSeedOneLineWithTheCounterForGenerationZero) {
    std::vector<int16_t> expected = seedOneLine(1024);
    // Checks the start line before the run, so any later mismatch comes from drawing or stepping
    // rather than from the seed.
    ASSERT_EQ(cells(automaton.startLine), expected);
    command(CM_RUN);
    passes(1);
    EXPECT_TRUE(rowShows(automaton.topRow, expected));
    // The first cells are 2, 2, 1, 3: magenta, magenta, blue, white, on the
    // first client row below the toolbar.
    EXPECT_EQ(pixel(0, 27), RGB(255, 0, 255));
    EXPECT_EQ(pixel(2, 27), RGB(0, 0, 255));
    EXPECT_EQ(pixel(3, 27), RGB(255, 255, 255));
    // Only one pass has run, so only one row has been drawn and the row below is still blank.
    EXPECT_TRUE(rowIsWhite(28));
    // The counter shows the generation of the row just drawn, here 0, although the generation
    // count is then 1, as the rerun test shows.
    EXPECT_STREQ(runLoop.counterText, "Generation:      0    ");

    // The counter is the text drawn opaque on grey at (350, 5), pixel for pixel.
    HDC screen = GetDC(0);
    // Renders a reference counter off-screen: white field, then the text with a grey background,
    // so its pixels can be compared one by one with the window's.
    HDC memory = CreateCompatibleDC(screen);
    HBITMAP bitmap = CreateCompatibleBitmap(screen, 400, 40);
    HGDIOBJ old = SelectObject(memory, bitmap);
    PatBlt(memory, 0, 0, 400, 40, WHITENESS);
    SetBkColor(memory, RGB(192, 192, 192));
    TextOut(memory, 0, 0, runLoop.counterText, static_cast<int>(std::strlen(runLoop.counterText)));
    SIZE extent;
    // The text extent bounds the rectangle compared at (350, 5).
    GetTextExtentPoint(memory, runLoop.counterText, static_cast<int>(std::strlen(runLoop.counterText)), &extent);
    int ink = 0;
    for (int y = 0; y < extent.cy; ++y)
        for (int x = 0; x < extent.cx; ++x) {
            COLORREF want = GetPixel(memory, x, y);
            ASSERT_EQ(pixel(350 + x, 5 + y), want) << "counter pixel " << x << "," << y;
            ink += want == RGB(0, 0, 0);
        }
    // Requires some black glyph pixels, so the comparison cannot pass on a reference render that
    // holds only grey.
    EXPECT_GT(ink, 20);
    // The old object goes back into the memory DC before the bitmap is deleted, since GDI objects
    // still selected into a DC should not be deleted.
    SelectObject(memory, old);
    DeleteObject(bitmap);
    DeleteDC(memory);
    ReleaseDC(0, screen);
}

TEST_F(ProgramTest, EachPassDrawsTheNextGenerationOneRowLower) {
    // expected[0] is the start line itself, drawn as generation 0 on the first pass.
    auto expected = generations(cells(automaton.startLine), 5);
    command(CM_RUN);
    passes(5);
    for (int g = 0; g < 5; ++g) EXPECT_TRUE(rowShows(automaton.topRow + g, expected[static_cast<size_t>(g)]));
    EXPECT_EQ(runLoop.generation, 5);
    // drawRow is the row the next pass will draw on.
    EXPECT_EQ(automaton.drawRow, automaton.topRow + 5);
}

TEST_F(ProgramTest, AFullPagePausesAndRunGoesOnAtTheTopWithTheNextGeneration) {
    // One row per generation, so a page holds the client height less the toolbar rows; a 500-row
    // client would give 473.
    int rows = clientHeight() - automaton.topRow;
    auto expected = generations(cells(automaton.startLine), rows + 1);
    command(CM_RUN);
    passes(rows);
    EXPECT_EQ(automaton.runState, Paused);
    EXPECT_EQ(automaton.drawRow, automaton.topRow);
    // The page line already holds generation rows, which is the first generation of the next page.
    EXPECT_EQ(cells(automaton.pageLine), expected[static_cast<size_t>(rows)]);
    EXPECT_TRUE(rowShows(clientHeight() - 1, expected[static_cast<size_t>(rows - 1)]));
    command(CM_RUN);
    passes(1);
    EXPECT_TRUE(rowShows(automaton.topRow, expected[static_cast<size_t>(rows)]));
    EXPECT_EQ(runLoop.generation, rows + 1);
}

TEST_F(ProgramTest, WithLoopAFullPageGoesOnAtTheTop) {
    int rows = clientHeight() - automaton.topRow;
    auto expected = generations(cells(automaton.startLine), rows + 2);
    command(CM_LOOP);
    command(CM_RUN);
    // With looping on, the run never pauses, so after rows + 2 passes the top two rows show
    // generations rows and rows + 1.
    passes(rows + 2);
    EXPECT_EQ(automaton.runState, Running);
    EXPECT_TRUE(rowShows(automaton.topRow, expected[static_cast<size_t>(rows)]));
    EXPECT_TRUE(rowShows(automaton.topRow + 1, expected[static_cast<size_t>(rows + 1)]));
    EXPECT_TRUE(rowShows(automaton.topRow + 2, expected[2]));  // the old picture stays below
}

TEST_F(ProgramTest, DrawUpwardsPutsTheFirstGenerationOnTheBottomRow) {
    auto expected = generations(cells(automaton.startLine), 3);
    command(CM_UPWARDS);
    command(CM_RUN);
    passes(3);
    int bottom = clientHeight() - 1;
    for (int g = 0; g < 3; ++g) EXPECT_TRUE(rowShows(bottom - g, expected[static_cast<size_t>(g)]));
    // Drawing upwards leaves the top row blank until the page fills.
    EXPECT_TRUE(rowIsWhite(automaton.topRow));
}

TEST_F(ProgramTest, SkipTopRowsDrawsGenerationFiveOnTheFirstRowAfterSevenPasses) {
    auto expected = generations(cells(automaton.startLine), 7);
    command(CM_SKIPTOP);
    command(CM_RUN);
    passes(7);
    // Seven passes make generations 0 to 6; the first five are skipped, so 5 and 6 land on the
    // first two rows.
    EXPECT_TRUE(rowShows(automaton.topRow, expected[5]));
    EXPECT_TRUE(rowShows(automaton.topRow + 1, expected[6]));
    EXPECT_TRUE(rowIsWhite(automaton.topRow + 2));
}

TEST_F(ProgramTest, PauseAndRunLoseOrRepeatNoGeneration) {
    auto expected = generations(cells(automaton.startLine), 6);
    command(CM_RUN);
    passes(3);
    command(CM_PAUSE);
    passes(4);
    // The four paused passes did not advance the count.
    EXPECT_EQ(runLoop.generation, 3);
    EXPECT_TRUE(rowIsWhite(automaton.topRow + 3));
    command(CM_RUN);
    passes(3);
    // The six generations sit on six adjacent rows, with no gap and no repeat at the pause.
    for (int g = 0; g < 6; ++g) EXPECT_TRUE(rowShows(automaton.topRow + g, expected[static_cast<size_t>(g)]));
}

TEST_F(ProgramTest, RerunStartsAgainFromTheStartLineOverThePicture) {
    auto expected = generations(cells(automaton.startLine), 8);
    command(CM_RUN);
    passes(8);
    command(CM_RERUN);
    pump();
    passes(1);
    EXPECT_EQ(runLoop.generation, 1);
    EXPECT_STREQ(runLoop.counterText, "Generation:      0    ");
    // One pass after the rerun redraws the start line on the top row, and the counter goes back to
    // 0.
    EXPECT_TRUE(rowShows(automaton.topRow, expected[0]));
    EXPECT_TRUE(rowShows(automaton.topRow + 5, expected[5]));  // not cleared
    EXPECT_EQ(automaton.runState, Running);
}

TEST_F(ProgramTest, AResizeMidPageDrawsThatPageAgainFromItsTop) {
    int rows = clientHeight() - automaton.topRow;
    auto expected = generations(cells(automaton.startLine), rows + 4);
    command(CM_RUN);
    passes(rows + 3);  // a full page, then three rows of the next
    command(CM_PAUSE);
    plat::clientResized(mainWindow, clientWidth() - 40, clientHeight() - 30);
    pump();
    EXPECT_EQ(automaton.runState, RestartPage);
    passes(1);
    EXPECT_EQ(automaton.runState, Running);
    // The restarted page begins again with generation rows, the first of the interrupted page, and
    // the counter shows that number.
    EXPECT_TRUE(rowShows(automaton.topRow, expected[static_cast<size_t>(rows)]));
    char want[80];
    std::snprintf(want, sizeof want, "Generation: %6d    ", rows);
    EXPECT_STREQ(runLoop.counterText, want);
}

TEST_F(ProgramTest, ANarrowWindowShowsOnlyItsCellsButTheRingClosesAtTheLineWidth) {
    plat::clientResized(mainWindow, 100, 200);
    pump();
    auto expected = generations(cells(automaton.startLine), 2);
    command(CM_RUN);
    passes(2);
    EXPECT_EQ(clientWidth(), 100);
    EXPECT_TRUE(rowShows(automaton.topRow + 1, expected[1]));
    // Two passes leave generation 2 in the current line, computed over all 1024 cells even though
    // only 100 are shown.
    EXPECT_EQ(cells(automaton.currentLine), generations(cells(automaton.startLine), 3)[2]);
}

TEST_F(ProgramTest, PausedTheLoopSleepsInsteadOfMakingPasses) {
    script->onWait([] {});
    script->onWait([] {});
    // After three idle waits, the third posts WM_CLOSE, which ends the loop and destroys the
    // window.
    script->onWait([] { PostMessage(mainWindow, WM_CLOSE, 0, 0); });
    int32_t before = runLoop.generation;
    EXPECT_EQ(runMessageLoop(), 0);
    EXPECT_EQ(script->waits, 3);
    EXPECT_EQ(runLoop.generation, before);
    EXPECT_FALSE(IsWindow(mainWindow));
}

TEST_F(ProgramTest, RunningTheLoopDrawsWithoutWaitingUntilThePageIsFull) {
    int rows = clientHeight() - automaton.topRow;
    script->onWait([] { PostMessage(mainWindow, WM_CLOSE, 0, 0); });
    PostMessage(mainWindow, WM_COMMAND, CM_RUN, 0);
    runMessageLoop();
    // The run paused at the full page; only then did the loop wait.
    EXPECT_EQ(runLoop.generation, rows);
    // A single wait shows the running loop never slept between generations; it waited only once
    // the full page paused it.
    EXPECT_EQ(script->waits, 1);
}
