// Walks through rule space from the Control menu, and Back and Forward
// through the rules every kind of change visited.
#include <filesystem>
#include <fstream>

#include <QAction>
#include <QMenuBar>
#include <QTest>

#include "analysis/survey_defaults.h"
#include "engine/rule_code.h"
#include "mainwin/walks.h"
#include "platform/qt/views.h"
#include "program/rule_history.h"
#include "program_fixture.h"
#include "tests/support/find_action.h"
#include "tests/support/known_rule_file.h"

namespace {

class WalkTest : public ProgramTest {
protected:
    // The current rule table packed into its numeric code. setCode does the reverse and goes
    // through takeRule like any other rule change.
    uint32_t code() { return codeFromRule(automaton.ruleTable); }
    void setCode(uint32_t c) { takeRule(ruleFromCode(c)); }
    // Taken as Rule code's OK takes a rule: title form 1, the run again from its first line.
    ::testing::AssertionResult takenAsRuleCode(uint32_t c) {
        // Checks the code first, then the title built from the rule's digits, then the Rerun
        // state.
        if (code() != c) return ::testing::AssertionFailure() << "rule " << code() << ", want " << c;
        if (title() != "STRATILE - Rule " + digitsFromRule(ruleFromCode(c)))
            return ::testing::AssertionFailure() << "title " << title();
        if (automaton.runState != Rerun) return ::testing::AssertionFailure() << "run state " << automaton.runState;
        return ::testing::AssertionSuccess();
    }
    // Reads only the MF_GRAYED bit of the item's state in the main window's menu.
    bool greyed(UINT id) { return GetMenuState(GetMenu(mainWindow), id, MF_BYCOMMAND) & MF_GRAYED; }
};

// Counts the positions where the two tables differ: 0 for equal tables, 1 after a single mutation.
int changedEntries(const RuleTable& a, const RuleTable& b) {
    int n = 0;
    for (size_t i = 0; i < a.size(); ++i) n += a[i] != b[i];
    return n;
}

}  // namespace

using testsupport::findAction;

TEST_F(WalkTest, NextAndPreviousStepTheCodeAndGoRoundAtTheEnds) {
    struct Case {
        uint32_t from;
        UINT command;
        uint32_t to;
    };
    // 1048575 is the last code. Next from it wraps to 0, and Previous from 0 wraps back to it.
    for (Case c : {Case{801144, CM_NEXTRULE, 801145}, Case{801144, CM_PREVRULE, 801143}, Case{1048575, CM_NEXTRULE, 0},
                   Case{0, CM_PREVRULE, 1048575}, Case{0, CM_NEXTRULE, 1}}) {
        setCode(c.from);
        // Pausing before each walk ensures the Rerun state checked afterwards comes from the walk
        // command itself.
        command(CM_PAUSE);
        command(c.command);
        EXPECT_TRUE(takenAsRuleCode(c.to)) << "from " << c.from;
    }
    // The run starts again from its first line with the new rule.
    passes(2);
    // After two passes the row under topRow holds the start line's second generation, from the new
    // rule.
    EXPECT_TRUE(rowShows(automaton.topRow + 1, generations(cells(automaton.startLine), 2)[1]));
}

TEST_F(WalkTest, AMutationChangesExactlyOneEntryAndLeavesEntryZeroUnderTheEnhancedTypes) {
    struct Case {
        int16_t ruleType;
        bool entryZeroMayChange;
    };
    for (Case c : {Case{RuleEnhanced1, false}, Case{RuleEnhanced2, false}, Case{RuleRandom1, true},
                   Case{RuleFixed, true}, Case{RuleManual, true}}) {
        automaton.ruleType = c.ruleType;
        setCode(801144);
        bool entryZeroChanged = false;
        // How often each of the ten entries was the one changed across the 300 mutations.
        std::vector<int> chosen(10, 0);
        for (int i = 0; i < 300; ++i) {
            const RuleTable before = automaton.ruleTable;
            const uint32_t seedBefore = automaton.seed;
            command(CM_MUTATE);
            ASSERT_EQ(changedEntries(before, automaton.ruleTable), 1) << "type " << c.ruleType;
            for (size_t e = 0; e < 10; ++e) chosen[e] += before[e] != automaton.ruleTable[e];
            entryZeroChanged |= before[0] != automaton.ruleTable[0];
            ASSERT_TRUE(takenAsRuleCode(code()));
            // Two draws of the program's generator: the entry, then its new value.
            const uint32_t seedAfter = automaton.seed;
            // Replays the mutation from its starting seed: two calls of nextRandom must land on
            // the same seed the command left.
            automaton.seed = seedBefore;
            nextRandom();
            nextRandom();
            ASSERT_EQ(automaton.seed, seedAfter);
        }
        // Over 300 mutations, the enhanced types must never touch entry 0, and every other type
        // must touch it at least once.
        EXPECT_EQ(entryZeroChanged, c.entryZeroMayChange) << "type " << c.ruleType;
        for (size_t e = 1; e < 10; ++e) EXPECT_GT(chosen[e], 0) << "entry " << e << " never mutated, type " << c.ruleType;
        if (!c.entryZeroMayChange) {
            EXPECT_EQ(automaton.ruleTable[0], 0);
        }
    }
}

TEST_F(WalkTest, AnInterestingRuleIsTheFirstEnhancedDrawTheSurveyCallsComplex) {
    command(CM_PAUSE);
    // The draws the command will make, replayed here on the program's
    // generator from the first seed whose first draw is not complex, so that
    // the search is seen to go on.
    RuleSurveyor surveyor = defaultSurveyor();
    RuleTable expected{};
    uint32_t seed = 0;
    // For each seed, tries counts the draws up to the first complex rule. The outer loop moves on
    // while the first draw is already complex (tries 1) and stops at the first seed needing two or
    // more. The inner loop has no bound and relies on a complex draw turning up.
    for (int tries = 0; tries < 2;) {
        automaton.seed = ++seed;
        for (tries = 1;; ++tries) {
            randomRule(true);
            if (surveyor.survey(code()).ruleClass == RuleClass::Complex) break;
        }
    }
    // The table now holds that first complex draw, the rule the command should land on.
    expected = automaton.ruleTable;
    const uint32_t seedAfter = automaton.seed;
    // Resetting the table means a result equal to expected cannot be a leftover. Restoring the
    // seed makes the command repeat the same draws.
    automaton.ruleTable = ruleFromCode(kInitialRuleCode);
    automaton.seed = seed;
    command(CM_INTERESTING);
    EXPECT_TRUE(takenAsRuleCode(codeFromRule(expected)));
    EXPECT_EQ(automaton.ruleTable[0], 0);
    EXPECT_EQ(automaton.seed, seedAfter);  // nine draws a rule, no more
    EXPECT_TRUE(script->boxes.empty());
}

TEST_F(WalkTest, WithoutAComplexRuleTheMostActiveOfThoseTriedIsFound) {
    const RuleTable before = automaton.ruleTable;
    RuleSurveyor surveyor = defaultSurveyor();
    // The first seed whose first three draws are none of them complex.
    RuleTable mostActive{};
    uint32_t seed = 0;
    // Each seed gets up to three draws and is dropped as soon as one is complex. While none is,
    // the most active draw so far is kept.
    for (bool dull = false; !dull;) {
        automaton.seed = ++seed;
        double best = -1;
        dull = true;
        for (int i = 0; i < 3 && dull; ++i) {
            randomRule(true);
            const RuleStats s = surveyor.survey(code());
            dull = s.ruleClass != RuleClass::Complex;
            // The strict comparison keeps the earlier draw when two activities tie.
            if (s.activity > best) {
                best = s.activity;
                mostActive = automaton.ruleTable;
            }
        }
    }
    automaton.ruleTable = before;
    automaton.seed = seed;
    // The limit of 3 matches the three draws replayed above, so every try is used and none is
    // complex.
    const InterestingFind found = findInterestingRule(3);
    EXPECT_FALSE(found.complex);
    EXPECT_EQ(found.tries, 3);
    EXPECT_EQ(found.rule, mostActive);
    EXPECT_EQ(automaton.ruleTable, before);  // the search alone changes no rule
}

TEST_F(WalkTest, BackAndForwardRetraceEveryKindOfChange) {
    namespace fs = std::filesystem;
    // The process id in the name keeps test runs in parallel from sharing the file.
    const fs::path file = fs::temp_directory_path() / ("stratile-walks-" + std::to_string(::getpid()) + ".RUL");
    {
        std::ofstream out(file, std::ios::binary);
        out.write(reinterpret_cast<const char*>(testsupport::knownRuleFile.data()),
                  static_cast<std::streamsize>(testsupport::knownRuleFile.size()));
    }
    EXPECT_TRUE(greyed(CM_BACK));
    EXPECT_TRUE(greyed(CM_FORWARD));
    std::vector<uint32_t> visited{code()};  // start-up
    command(CM_RIVERS);
    visited.push_back(code());
    // The modal hook types a code into the Rule code dialog's control 12 and posts OK, as a user
    // would.
    script->onModal([](HWND d) {
        SetDlgItemText(d, 12, "245028");
        PostMessage(d, WM_COMMAND, IDOK, 0);
    });
    command(CM_RULECODE);
    visited.push_back(code());
    automaton.ruleType = RuleEnhanced1;
    command(CM_NEWRUN);
    passes(1);
    visited.push_back(code());
    command(CM_NEXTRULE);
    visited.push_back(code());
    command(CM_MUTATE);
    visited.push_back(code());
    script->chooseFile(file.string());
    script->answerMessageBox(IDOK);  // the file's description
    command(CM_OPEN);
    visited.push_back(code());  // the start-up rule again, a visit of its own
    fs::remove(file);
    command(CM_INTERESTING);
    visited.push_back(code());
    // The history holds each change as its own entry in order, even when a code repeats an earlier
    // one.
    EXPECT_EQ(ruleHistory.codes, visited);
    EXPECT_FALSE(greyed(CM_BACK));
    EXPECT_TRUE(greyed(CM_FORWARD));

    // `i-- > 0` tests and then decrements, so i runs from size - 2 down to 0. With 8 visits that
    // is seven Backs, ending on visit 0.
    for (size_t i = visited.size() - 1; i-- > 0;) {
        command(CM_BACK);
        ASSERT_TRUE(takenAsRuleCode(visited[i])) << "back to visit " << i;
    }
    EXPECT_TRUE(greyed(CM_BACK));
    command(CM_BACK);  // nothing before the first: a beep, nothing else
    EXPECT_EQ(script->beeps, 1);
    EXPECT_EQ(code(), visited[0]);
    // Two Forwards from visit 0 reach visit 2, and visits 3 onward stay ahead, so Forward is still
    // enabled.
    command(CM_FORWARD);
    command(CM_FORWARD);
    EXPECT_TRUE(takenAsRuleCode(visited[2]));
    EXPECT_FALSE(greyed(CM_FORWARD));
    // A new rule here forgets the ones ahead.
    command(CM_PREVRULE);
    EXPECT_EQ(ruleHistory.codes, (std::vector<uint32_t>{visited[0], visited[1], visited[2], visited[2] - 1}));
    EXPECT_TRUE(greyed(CM_FORWARD));
    command(CM_FORWARD);
    EXPECT_EQ(script->beeps, 2);
}

TEST_F(WalkTest, TheHistoryKeepsTheNewestThousandRules) {
    setCode(0);
    // From 0, 1005 Nexts visit 1 through 1005. With only the newest kRuleHistoryLength kept, the
    // front is 6: 1005 - 6 + 1 = 1000 entries.
    for (int i = 0; i < 1005; ++i) command(CM_NEXTRULE);
    ASSERT_EQ(ruleHistory.codes.size(), kRuleHistoryLength);
    EXPECT_EQ(ruleHistory.codes.front(), 6u);
    EXPECT_EQ(ruleHistory.codes.back(), 1005u);
    // Taking the rule in use again adds nothing.
    setCode(1005);
    EXPECT_EQ(ruleHistory.codes.size(), kRuleHistoryLength);
    // Stepping back one fewer time than the length reaches the oldest kept entry, 6, after which
    // Back is greyed.
    for (size_t i = 0; i < kRuleHistoryLength - 1; ++i) command(CM_BACK);
    EXPECT_EQ(code(), 6u);
    EXPECT_TRUE(greyed(CM_BACK));
}

TEST_F(WalkTest, TheWalksStandInTheControlMenuWithTheirKeys) {
    plat::qt::TopLevelWidget* w = testsupport::qtBackend()->topLevelFor(mainWindow);
    struct Case {
        const char* text;
        const char* keys;
        UINT id;
    };
    // Menu texts carry their & mnemonics, and each shortcut must equal the key sequence parsed
    // from its string.
    for (Case c : {Case{"Ne&xt rule", "Ctrl+Right", CM_NEXTRULE}, Case{"Pre&vious rule", "Ctrl+Left", CM_PREVRULE},
                   Case{"&Mutate rule", "Ctrl+M", CM_MUTATE}, Case{"&Interesting rule", "Ctrl+I", CM_INTERESTING},
                   Case{"&Back", "Alt+Left", CM_BACK}, Case{"&Forward", "Alt+Right", CM_FORWARD}}) {
        QAction* a = findAction(w->menuBar(), c.text);
        ASSERT_NE(a, nullptr) << c.text;
        EXPECT_EQ(a->shortcut(), QKeySequence(c.keys)) << c.text;
    }
    QAction* atlas = findAction(w->menuBar(), "Rule &atlas...");
    ASSERT_NE(atlas, nullptr);
    // Submenu 1, position 2 of the main window's menu must send CM_ATLAS.
    EXPECT_EQ(GetMenuItemID(GetSubMenu(GetMenu(mainWindow), 1), 2), static_cast<UINT>(CM_ATLAS));  // after Rule code
    // Ctrl+Right on the window walks on, Alt+Left comes back.
    command(CM_PAUSE);
    // The window is made active so that the key clicks reach its shortcuts.
    w->activateWindow();
    QApplication::setActiveWindow(w);
    QTest::keyClick(w->view(), Qt::Key_Right, Qt::ControlModifier);
    pump();
    EXPECT_TRUE(takenAsRuleCode(kInitialRuleCode + 1));
    QTest::keyClick(w->view(), Qt::Key_Left, Qt::AltModifier);
    pump();
    EXPECT_TRUE(takenAsRuleCode(kInitialRuleCode));
}
