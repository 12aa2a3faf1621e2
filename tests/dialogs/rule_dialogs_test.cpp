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
            EXPECT_EQ(GetFocus(), GetDlgItem(d, 12));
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
            EXPECT_EQ(GetFocus(), GetDlgItem(d, 12));
            typeKey(Qt::Key_Down);
        },
        [](HWND d) {
            EXPECT_EQ(GetFocus(), GetDlgItem(d, 13));
            EXPECT_TRUE(shownChecked(d, 13));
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
    command(CM_RULETYPE);
    EXPECT_EQ(automaton.ruleType, RuleManual);
    EXPECT_EQ(title(), "STRATILE - Rule 0231123003");  // nothing else changes until a new run
}
