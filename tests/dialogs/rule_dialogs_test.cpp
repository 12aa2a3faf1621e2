// The rule type and manual rule dialogs, by their messages and through the
// widgets and keys a user has.
#include <QAbstractButton>

#include "dialog_fixture.h"

namespace {
bool shownChecked(HWND dialog, int id) {
    auto* b = qobject_cast<QAbstractButton*>(DialogTest::qt().widgetFor(GetDlgItem(dialog, id)));
    return b && b->isChecked();
}
}  // namespace

TEST_F(DialogTest, TheRuleTypeDialogWorksByKeyboardAlone) {
    inDialog({
        [](HWND d) {
            EXPECT_EQ(GetFocus(), GetDlgItem(d, 11));  // the first tab stop
            EXPECT_TRUE(qtFocusFollowsCore());
            EXPECT_TRUE(shownChecked(d, 15));
            for (int id = 11; id <= 16; ++id) EXPECT_TRUE(widget(d, id)->isEnabled()) << id;
            typeKey(Qt::Key_Tab);
        },
        [](HWND d) {
            // Into the group of "Manual" at its checked button.
            EXPECT_EQ(GetFocus(), GetDlgItem(d, 15));
            EXPECT_TRUE(qtFocusFollowsCore());
            typeKey(Qt::Key_Tab);
        },
        [](HWND d) {
            EXPECT_EQ(GetFocus(), GetDlgItem(d, IDOK));
            EXPECT_TRUE(qtFocusFollowsCore());
            typeKey(Qt::Key_Tab);  // round to the first
        },
        [](HWND d) {
            EXPECT_EQ(GetFocus(), GetDlgItem(d, 11));
            typeKey(Qt::Key_Backtab, Qt::ShiftModifier);
        },
        [](HWND d) {
            EXPECT_EQ(GetFocus(), GetDlgItem(d, IDOK));
            typeKey(Qt::Key_Backtab, Qt::ShiftModifier);
        },
        [](HWND d) {
            // The arrows go through the group of "Manual" and check what they reach.
            EXPECT_EQ(GetFocus(), GetDlgItem(d, 15));
            typeKey(Qt::Key_Up);
        },
        [](HWND d) {
            EXPECT_EQ(GetFocus(), GetDlgItem(d, 14));
            EXPECT_TRUE(shownChecked(d, 14));
            EXPECT_FALSE(shownChecked(d, 15));
            typeKey(Qt::Key_N, Qt::AltModifier);
        },
        [](HWND d) {
            EXPECT_EQ(GetFocus(), GetDlgItem(d, 16));
            EXPECT_TRUE(shownChecked(d, 16));
            EXPECT_TRUE(qtFocusFollowsCore());
            typeKey(Qt::Key_Escape);
        },
        [](HWND d) {
            // Escape changes nothing and leaves the dialog up.
            EXPECT_TRUE(IsWindowVisible(d));
            EXPECT_EQ(automaton.ruleType, RuleEnhanced1);
            typeKey(Qt::Key_M);  // a plain letter where no edit box has the focus
        },
        [](HWND d) {
            EXPECT_TRUE(shownChecked(d, 12));
            EXPECT_EQ(GetFocus(), GetDlgItem(d, 12));
            typeKey(Qt::Key_Return);
        },
    });
    const RuleTable before = automaton.ruleTable;
    command(CM_RULETYPE);
    EXPECT_EQ(automaton.ruleType, RuleManual);
    // Nothing else changes until a new run.
    EXPECT_EQ(automaton.ruleTable, before);
    EXPECT_EQ(title(), "STRATILE - Rule 0231123003");
}

TEST_F(DialogTest, AfterClockSeedingRandom1AndEnhanced1AreGreyedAndAChosenOneStays) {
    automaton.timeSeeded = 1;
    automaton.ruleType = RuleRandom1;
    inDialog({
        [](HWND d) {
            for (int id : {13, 15}) {
                EXPECT_FALSE(IsWindowEnabled(GetDlgItem(d, id))) << id;
                EXPECT_FALSE(widget(d, id)->isEnabled()) << id;
            }
            for (int id : {11, 12, 14, 16}) EXPECT_TRUE(widget(d, id)->isEnabled()) << id;
            EXPECT_TRUE(shownChecked(d, 13));
            typeKey(Qt::Key_R);  // the mnemonic of a greyed button does nothing
            clickOn(widget(d, 15));
        },
        [](HWND d) {
            EXPECT_TRUE(shownChecked(d, 13));
            EXPECT_FALSE(shownChecked(d, 15));
            clickOn(widget(d, IDOK));
        },
    });
    command(CM_RULETYPE);
    EXPECT_EQ(automaton.ruleType, RuleRandom1);
}

TEST_F(DialogTest, AClickOnARadioButtonMovesTheFocusAndChecksIt) {
    inDialog({
        [](HWND d) { clickOn(widget(d, 14)); },
        [](HWND d) {
            EXPECT_EQ(GetFocus(), GetDlgItem(d, 14));
            EXPECT_TRUE(qtFocusFollowsCore());
            EXPECT_TRUE(shownChecked(d, 14));
            EXPECT_FALSE(shownChecked(d, 15));
            typeKey(Qt::Key_Tab);  // on from where the click left the focus: OK
        },
        [](HWND d) {
            EXPECT_EQ(GetFocus(), GetDlgItem(d, IDOK));
            typeKey(Qt::Key_Space);
        },
    });
    command(CM_RULETYPE);
    EXPECT_EQ(automaton.ruleType, RuleRandom2);
}

namespace {
// The ten digits the manual rule dialog shows.
std::string shownRule(HWND d) {
    std::string digits;
    for (int k = 0; k < 10; ++k) {
        char text[4];
        GetDlgItemText(d, 10 + k, text, sizeof text);
        digits += text;
    }
    return digits;
}
}  // namespace

TEST_F(DialogTest, ManualRuleButtonsCycleAndOnlyOKKeepsTheEntries) {
    const RuleTable before = automaton.ruleTable;
    // Cancel after clicks keeps the table, and the next opening shows the table again.
    inDialog({[](HWND d) {
        EXPECT_EQ(shownRule(d), "0231123003");
        for (int i = 0; i < 3; ++i) SendMessage(d, WM_COMMAND, 21, 0);
        EXPECT_EQ(shownRule(d), "0131123003");  // 2, 3, 0, 1
        SendMessage(d, WM_COMMAND, IDCANCEL, 0);
    }});
    EXPECT_EQ(DialogBox(1, "RuleDlg", mainWindow, RuleDlgProc), 0);
    EXPECT_EQ(automaton.ruleTable, before);
    // Four clicks come round; OK without a change keeps the table.
    inDialog({[](HWND d) {
        EXPECT_EQ(shownRule(d), "0231123003");
        for (int i = 0; i < 4; ++i) SendMessage(d, WM_COMMAND, 29, 0);
        EXPECT_EQ(shownRule(d), "0231123003");
        SendMessage(d, WM_COMMAND, IDOK, 0);
    }});
    EXPECT_EQ(DialogBox(1, "RuleDlg", mainWindow, RuleDlgProc), 1);
    EXPECT_EQ(automaton.ruleTable, before);
    // OK takes the clicked entries, index by index.
    inDialog({[](HWND d) {
        SendMessage(d, WM_COMMAND, 20, 0);
        SendMessage(d, WM_COMMAND, 29, 0);
        SendMessage(d, WM_COMMAND, 29, 0);
        SendMessage(d, WM_COMMAND, IDOK, 0);
    }});
    DialogBox(1, "RuleDlg", mainWindow, RuleDlgProc);
    EXPECT_EQ(automaton.ruleTable, (RuleTable{1, 2, 3, 1, 1, 2, 3, 0, 0, 1}));
}

TEST_F(DialogTest, ManualRuleByKeyboardSpaceAndEnterPressTheFocusedButtonEscapeCancels) {
    inDialog({
        [](HWND d) {
            EXPECT_EQ(GetFocus(), GetDlgItem(d, 20));
            typeKey(Qt::Key_Space);
        },
        [](HWND d) {
            EXPECT_EQ(shownRule(d), "1231123003");
            typeKey(Qt::Key_Tab);
            typeKey(Qt::Key_Tab);
        },
        [](HWND d) {
            EXPECT_EQ(GetFocus(), GetDlgItem(d, 22));
            typeKey(Qt::Key_Return);
        },
        [](HWND d) {
            EXPECT_EQ(shownRule(d), "1201123003");
            typeKey(Qt::Key_Escape);
        },
    });
    EXPECT_EQ(DialogBox(1, "RuleDlg", mainWindow, RuleDlgProc), 0);
    EXPECT_EQ(automaton.ruleTable, (RuleTable{0, 2, 3, 1, 1, 2, 3, 0, 0, 3}));
}

TEST_F(DialogTest, ANewRunWithBothManualTypesAsksForTheRuleFirstAndTheStartLineSecond) {
    automaton.ruleType = RuleManual;
    automaton.startLineType = StartManual;
    std::vector<std::string> order;
    inDialog({[&](HWND d) {
        char caption[64];
        GetWindowText(d, caption, sizeof caption);
        order.push_back(caption);
        // The rule of the previous run is shown.
        EXPECT_EQ(shownRule(d), "0231123003");
        SendMessage(d, WM_COMMAND, 29, 0);
        SendMessage(d, WM_COMMAND, IDOK, 0);
    }});
    inDialog({[&](HWND d) {
        char caption[64];
        GetWindowText(d, caption, sizeof caption);
        order.push_back(caption);
        // The title already shows the new rule.
        EXPECT_EQ(title(), "STRATILE - Rule 0231123000");
        SendMessage(d, WM_COMMAND, IDCANCEL, 0);
    }});
    command(CM_NEWRUN);
    pump();
    passes(1);
    EXPECT_EQ(order, (std::vector<std::string>{"Manual Rule Specification", "Manual Cell Initialisation"}));
    EXPECT_EQ(automaton.runState, Running);
}
