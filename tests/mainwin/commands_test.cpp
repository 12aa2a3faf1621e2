// The commands of the main window: run control, options, presets, help, About.
#include "platform/core/input.h"
#include "platform/core/wm_internal.h"
#include "platform/qt/views.h"
#include "program_fixture.h"
#include "tests/support/reference_random.h"

namespace {

// Writes each entry as '0' plus its value, so that a rule can be compared directly with the digits
// in titles and presets.
std::string digits(const RuleTable& r) {
    std::string s;
    for (int16_t e : r) s += static_cast<char>('0' + e);
    return s;
}

}  // namespace

TEST_F(ProgramTest, NewrunClearsTheWindowAndFormsAnEnhancedRuleFromTheGenerator) {
    // Ten passes give the window content that the erase must clear.
    command(CM_RUN);
    passes(10);
    std::vector<int16_t> start = cells(automaton.startLine);
    command(CM_NEWRUN);
    EXPECT_EQ(automaton.runState, NewRun);
    // Handles the erase that Newrun queued, so row 5 can be checked before any new pass is drawn.
    pump();  // the erase
    EXPECT_TRUE(rowIsWhite(automaton.topRow + 5));
    passes(1);
    // The start line took the first 1024 values; the rule takes the next nine.
    std::vector<int16_t> entries = testsupport::referenceStates(1024, 9);
    RuleTable expected{0};
    // Entry 0 stays 0, and entries 1..9 take the nine generator values in order.
    for (int i = 0; i < 9; ++i) expected[static_cast<size_t>(i + 1)] = entries[static_cast<size_t>(i)];
    EXPECT_EQ(automaton.ruleTable, expected);
    EXPECT_EQ(title(), "STRATILE - Rule " + digits(expected));
    EXPECT_EQ(cells(automaton.startLine), start);  // start-line type Fixed
    EXPECT_TRUE(rowShows(automaton.topRow, start));
    // After one pass only the top row is drawn, so row 5 must still be white.
    EXPECT_TRUE(rowIsWhite(automaton.topRow + 5));
    EXPECT_EQ(runLoop.generation, 1);
}

TEST_F(ProgramTest, ShiftRotatesThePageLineByAQuarterAndFourShiftsRestoreIt) {
    // Widths are set in sequence and the page line carries over between them. A quarter is 256,
    // 160 and 255 cells, and each shift rotates left by that many.
    for (int width : {1024, 640, 1023}) {
        automaton.lineWidth = static_cast<int16_t>(width);
        std::vector<int16_t> before = cells(automaton.pageLine);
        command(CM_SHIFT);
        EXPECT_EQ(automaton.runState, RestartPage);
        std::vector<int16_t> after = cells(automaton.pageLine);
        int q = width / 4;
        for (int i = 0; i < width; ++i)
            ASSERT_EQ(after[static_cast<size_t>(i)], before[static_cast<size_t>((i + q) % width)]) << width << " " << i;
        command(CM_SHIFT);
        command(CM_SHIFT);
        // Four shifts of 255 cells rotate 1023 cells by only 1020, so the last width is not
        // restored, while 1024 and 640 are.
        command(CM_SHIFT);
        // Four quarters make a whole turn only when the width divides by four.
        EXPECT_EQ(cells(automaton.pageLine) == before, width % 4 == 0) << width;
    }
}

TEST_F(ProgramTest, ShiftDrawsThePageAgainMovedLeft) {
    command(CM_RUN);
    passes(4);
    std::vector<int16_t> page = cells(automaton.pageLine);
    command(CM_SHIFT);
    passes(1);
    std::vector<int16_t> shifted(page.size());
    // 256 is a quarter of the 1024-cell line that this test relies on.
    for (size_t i = 0; i < page.size(); ++i) shifted[i] = page[(i + 256) % page.size()];
    EXPECT_TRUE(rowShows(automaton.topRow, shifted));
    EXPECT_EQ(runLoop.generation, 1);
    EXPECT_EQ(cells(automaton.startLine), page);  // Rerun shows the run unshifted
}

TEST_F(ProgramTest, OptionTogglesFlipTheirFlagsAndCheckMarks) {
    HMENU menu = GetMenu(mainWindow);
    struct Option {
        UINT id;
        int16_t* flag;
    };
    for (Option o : {Option{CM_UPWARDS, &automaton.drawUpwards}, Option{CM_LOOP, &automaton.loopRun},
                     Option{CM_SKIPTOP, &automaton.skipTopRows}}) {
        // Each option starts unchecked, and each command toggles both the flag and the menu check
        // mark.
        EXPECT_EQ(GetMenuState(menu, o.id, MF_BYCOMMAND) & MF_CHECKED, 0u);
        command(o.id);
        EXPECT_EQ(*o.flag, 1);
        EXPECT_EQ(GetMenuState(menu, o.id, MF_BYCOMMAND) & MF_CHECKED, MF_CHECKED);
        command(o.id);
        EXPECT_EQ(*o.flag, 0);
        EXPECT_EQ(GetMenuState(menu, o.id, MF_BYCOMMAND) & MF_CHECKED, 0u);
    }
    // Toggling options leaves the run paused.
    EXPECT_EQ(automaton.runState, Paused);
}

TEST_F(ProgramTest, PiecePresetsSetRuleColoursTypesOptionsAndTitle) {
    // Rule digits, the colours of states 0..3 as 0x00BBGGRR, Draw Upwards.
    struct Preset {
        UINT id;
        const char* rule;
        ColourTable colours;
        int16_t upwards;
    };
    constexpr uint32_t black = 0x000000, blue = 0xFF0000, green = 0x00FF00, red = 0x0000FF, magenta = 0xFF00FF,
                       yellow = 0x00FFFF, white = 0xFFFFFF;
    const Preset presets[] = {
        {CM_RIVERS, "0110213223", {blue, blue, green, green}, 0},
        {CM_FILIGREE, "1232032003", {blue, green, black, white}, 0},
        {CM_DENDRITES, "0231123003", {green, red, white, yellow}, 0},
        {CM_XMASTREES, "0313102313", {white, white, white, black}, 1},
        {CM_NECKLACES, "0131010201", {black, blue, red, white}, 0},
        {CM_FAULTLINES, "0303032220", {black, blue, red, white}, 1},
        {CM_BIGTRIANGLE, "0120133230", {black, blue, red, white}, 0},
        {CM_TENDRILS, "0223010033", {black, blue, magenta, white}, 0},
    };
    for (const Preset& p : presets) {
        SCOPED_TRACE(p.rule);
        // Non-default values are set before each preset so the checks below prove that the preset
        // resets them.
        automaton.loopRun = 1;
        automaton.ruleType = RuleEnhanced2;
        uint32_t seedBefore = automaton.seed;
        command(p.id);
        EXPECT_EQ(digits(automaton.ruleTable), p.rule);
        EXPECT_EQ(automaton.colourTable, p.colours);
        EXPECT_EQ(automaton.drawUpwards, p.upwards);
        EXPECT_EQ(automaton.loopRun, 0);
        EXPECT_EQ(automaton.ruleType, RuleFixed);
        EXPECT_EQ(automaton.startLineType, StartRandom1);
        EXPECT_EQ(automaton.runState, Rerun);
        // This expected title has two spaces before "Rule", unlike the one-space form expected
        // after New.
        EXPECT_EQ(title(), std::string("STRATILE -  Rule ") + p.rule);
        // A random start line draws lineWidth values; Big triangle draws none.
        EXPECT_EQ(automaton.seed != seedBefore, p.id != CM_BIGTRIANGLE);
    }
}

TEST_F(ProgramTest, BigTriangleStartsFromOneCellAtHalfTheClientWidth) {
    // With a 600-pixel client area, half the width puts the single live cell at index 300.
    plat::clientResized(mainWindow, 600, 400);
    pump();
    command(CM_BIGTRIANGLE);
    std::vector<int16_t> line = cells(automaton.startLine);
    for (size_t i = 0; i < line.size(); ++i) ASSERT_EQ(line[i], i == 300 ? 1 : 0) << i;
    pump();
    passes(1);
    // Cell 300 holds state 1, which the preset colours red (0x0000FF); its neighbour holds state
    // 0, which is black.
    EXPECT_EQ(pixel(300, automaton.topRow), RGB(0, 0, 255));
    EXPECT_EQ(pixel(299, automaton.topRow), RGB(0, 0, 0));
}

// The name is the path's last part; a path keeps the system's bytes (UTF-8),
// which the title shows as the code page's characters.
TEST_F(ProgramTest, PresetTitleNamesTheCurrentRuleFile) {
    struct Case {
        const char* path;
        const char* name;    // in the title's bytes
        const char16_t* shown;  // as the window shows it
    };
    // UTF-8 characters that exist in the code page become its single bytes, and characters it
    // lacks become one '?' each.
    const Case cases[] = {
        {"/home/user/rules/SPIRAL.RUL", "SPIRAL.RUL", u"SPIRAL.RUL"},
        {"/home/zo\xC3\xAB/Caf\xC3\xA9\xE2\x80\x94\xE2\x82\xAC.RUL", "Caf\xE9\x97\x80.RUL", u"Caf\u00E9\u2014\u20AC.RUL"},
        {"/tmp/\xD0\x94\xD0\xBE\xD0\xBC.RUL", "???.RUL", u"???.RUL"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        std::strcpy(ruleFileName, c.path);
        command(CM_NECKLACES);
        EXPECT_EQ(title(), std::string("STRATILE - File ") + c.name + " Rule 0131010201");
        EXPECT_EQ(testsupport::qtBackend()->topLevelFor(mainWindow)->windowTitle().toStdU16String(),
                  std::u16string(u"STRATILE - File ") + c.shown + u" Rule 0131010201");
        // The conversion affects only the title; the stored path keeps its original bytes.
        EXPECT_STREQ(ruleFileName, c.path);
    }
    // New clears the file name, so the title drops its "File" part.
    command(CM_NEW);
    EXPECT_EQ(ruleFileName[0], 0);
    EXPECT_EQ(title(), "STRATILE - Rule 0131010201");
}

TEST_F(ProgramTest, ALongFileNameIsShortenedToFitTheTitle) {
    // Letters of one byte and of two (an e acute in UTF-8), shortened as characters.
    struct Case {
        std::string letter;
        const char* shownStart;
    };
    for (const Case& c : {Case{"x", "...xxx"}, Case{"\xC3\xA9", "...\xE9\xE9\xE9"}}) {
        std::string name;
        for (int i = 0; i < 100; ++i) name += c.letter;
        std::snprintf(ruleFileName, sizeof ruleFileName, "/tmp/%s.RUL", name.c_str());
        command(CM_RIVERS);
        std::string t = title();
        // The fixed parts "STRATILE - File " and " Rule 0110213223" take 16 bytes each. That
        // leaves 47 for the name: "...", 40 letters and ".RUL".
        EXPECT_EQ(t.size(), 79u);
        EXPECT_EQ(t.substr(t.size() - 20), ".RUL Rule 0110213223");
        // Each two-byte letter becomes one code-page byte before shortening, so both cases keep 40
        // characters and produce the same title length.
        EXPECT_NE(t.find(c.shownStart), std::string::npos);
    }
}

TEST_F(ProgramTest, UnknownCommandsBeepAndTheToolbarIdIsIgnored) {
    // Command 99 is unknown and beeps once; the toolbar id adds no beep.
    command(99);
    EXPECT_EQ(script->beeps, 1);
    command(ID_TOOLBAR);
    EXPECT_EQ(script->beeps, 1);
    EXPECT_EQ(automaton.runState, Paused);
}

TEST_F(ProgramTest, HelpCommandsOpenTheHelpFileAndRestartThePage) {
    command(CM_CONTENTS);
    EXPECT_EQ(automaton.runState, RestartPage);
    // The pause between the two commands lets the second check see Register set RestartPage again.
    command(CM_PAUSE);
    command(CM_REGISTER);
    EXPECT_EQ(automaton.runState, RestartPage);
    // The contents in the main help window, topic 52 in the window "wnd_reg".
    ASSERT_EQ(script->helps.size(), 2u);
    EXPECT_EQ(script->helps[0].owner, mainWindow);
    EXPECT_EQ(script->helps[0].window, "");
    EXPECT_NE(script->helps[0].html.find("Newrun"), std::string::npos);
    EXPECT_EQ(script->helps[1].window, "wnd_reg");
    EXPECT_NE(script->helps[1].html.find("free to use"), std::string::npos);
    EXPECT_TRUE(script->boxes.empty()) << "the help file was not found";
}

TEST_F(ProgramTest, AboutBoxShowsItsTextsAndOkEndsIt) {
    HWND seen = 0;
    std::vector<std::string> texts;
    // The callback runs once the dialog is modal. It collects the dialog's title and then each
    // child's text, in the order the children are listed.
    script->onModal([&](HWND dialog) {
        seen = dialog;
        char buf[80];
        GetWindowText(dialog, buf, sizeof buf);
        texts.push_back(buf);
        for (HWND c : plat::findWindow(dialog)->children) {
            GetWindowText(c, buf, sizeof buf);
            texts.push_back(buf);
        }
        EXPECT_FALSE(IsWindowEnabled(mainWindow));
        // The IDOK is posted rather than sent, so the dialog ends in its own loop after the
        // callback returns.
        PostMessage(dialog, WM_COMMAND, IDOK, 0);
    });
    command(CM_ABOUT);
    ASSERT_NE(seen, 0);
    EXPECT_FALSE(IsWindow(seen));
    EXPECT_TRUE(IsWindowEnabled(mainWindow));
    // One title plus four child texts; only the title, one label and the button are checked.
    ASSERT_EQ(texts.size(), 5u);
    EXPECT_EQ(texts[0], "STRATILE version 1.00");
    EXPECT_EQ(texts[2], "1-Dimensional Cellular Automata");
    EXPECT_EQ(texts[4], "OK");
}

TEST_F(ProgramTest, ExitClosesTheMainWindowAndEndsTheLoop) {
    command(CM_EXIT);
    // CM_EXIT only posts the close, so the window still exists until messages are pumped.
    EXPECT_TRUE(IsWindow(mainWindow));  // posted, not yet handled
    // pump() is expected to report true once the close has been handled and the loop ended.
    EXPECT_TRUE(pump());
    EXPECT_FALSE(IsWindow(mainWindow));
}
