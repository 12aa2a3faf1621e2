// Options > Rule code: the rule by its digits and its code, a new one
// entered either way, and what is refused.
#include <QApplication>
#include <QLineEdit>

#include "dialog_fixture.h"
#include "engine/rule_code.h"

namespace {

// Reads a control's text through a 128-byte buffer, which is enough for the codes and entries used
// here.
std::string itemText(HWND d, int id) {
    char buffer[128];
    GetDlgItemText(d, id, buffer, sizeof buffer);
    return buffer;
}

}  // namespace

// The shown code is the ten rule digits read as base 4, first digit lowest: 0231123003 gives 2·4 +
// 3·16 + 1·64 + 1·256 + 2·1024 + 3·4096 + 3·262144 = 801144.
TEST_F(DialogTest, TheRuleCodeDialogShowsTheRuleAndTakesATypedCode) {
    command(CM_PAUSE);
    inDialog({
        [](HWND d) {
            char caption[32];
            GetWindowText(d, caption, sizeof caption);
            EXPECT_STREQ(caption, "Rule code");
            EXPECT_EQ(itemText(d, 10), "0231123003");
            EXPECT_EQ(itemText(d, 11), "801144");
            // The box has the focus with the code offered for replacing.
            EXPECT_EQ(GetFocus(), GetDlgItem(d, 12));
            EXPECT_TRUE(qtFocusFollowsCore());
            auto* box = qobject_cast<QLineEdit*>(widget(d, 12));
            ASSERT_NE(box, nullptr);
            EXPECT_EQ(box->text().toStdString(), "801144");
            EXPECT_EQ(box->selectedText().toStdString(), "801144");
            // The whole code is selected, so the typed digits replace it rather than being added
            // to it.
            QTest::keyClicks(QApplication::focusWidget(), "245028");
        },
        [](HWND d) {
            EXPECT_EQ(itemText(d, 12), "245028");
            typeKey(Qt::Key_Return);
        },
    });
    // The steps queued by inDialog run in turn while the dialog this command opens is up. Read in
    // base 4 from the lowest digit, 245028 gives the digits 0120133230.
    command(CM_RULECODE);
    EXPECT_EQ(automaton.ruleTable, (RuleTable{0, 1, 2, 0, 1, 3, 3, 2, 3, 0}));
    EXPECT_EQ(title(), "STRATILE - Rule 0120133230");
    EXPECT_EQ(automaton.runState, Rerun);
    // The run starts again from its first line with the new rule.
    passes(2);
    EXPECT_EQ(runLoop.generation, 2);
    auto expected = generations(cells(automaton.startLine), 2);
    EXPECT_TRUE(rowShows(automaton.topRow + 1, expected[1]));
}

TEST_F(DialogTest, TenDigitsAndTheEndsOfTheRangeAreTakenToo) {
    // 1048575 is 4^10 - 1, the largest code, so all ten digits are 3. A ten-character entry of
    // digits 0 - 3 is read as digits, which is why 0000000001 does not become the decimal 1.
    // Spaces around an entry are ignored.
    const struct {
        const char* entry;
        const char* digits;
    } cases[] = {{"3333333333", "3333333333"}, {"1048575", "3333333333"}, {"0", "0000000000"},
                 {"  1 ", "1000000000"},       {"0000000001", "0000000001"}};
    for (const auto& c : cases) {
        inDialog({[&c](HWND d) {
            SetDlgItemText(d, 12, c.entry);
            SendMessage(d, WM_COMMAND, IDOK, 0);
        }});
        command(CM_RULECODE);
        EXPECT_EQ(digitsFromRule(automaton.ruleTable), c.digits) << c.entry;
        EXPECT_EQ(title(), std::string("STRATILE - Rule ") + c.digits);
    }
}

TEST_F(DialogTest, AnInvalidCodeIsRefusedAndTheDialogStaysOpen) {
    const RuleTable before = automaton.ruleTable;
    const std::string titleBefore = title();
    const char* invalid[] = {"1048576", "-1", "abc", "80114x", "023112300", "0231123004", "",
                             "12 34",   "+5", "02311230031", "99999999999999999999"};
    // Each refused entry raises one message box, so one OK answer is queued per entry before the
    // dialog opens.
    for (size_t i = 0; i < std::size(invalid); ++i) script->answerMessageBox(IDOK);
    inDialog({[&invalid](HWND d) {
        // Refused entries include codes past 1048575, signs, letters, inner spaces, eleven digits
        // and a ten-digit entry with a 4. 023112300 has only nine digits, so it is read as the
        // decimal 23112300, which is out of range.
        for (const char* bad : invalid) {
            SetDlgItemText(d, 12, bad);
            SendMessage(d, WM_COMMAND, IDOK, 0);
            EXPECT_TRUE(IsWindowVisible(d)) << bad;
            EXPECT_EQ(itemText(d, 12), bad);  // there to be corrected
        }
        SendMessage(d, WM_COMMAND, IDCANCEL, 0);
    }});
    command(CM_RULECODE);
    ASSERT_EQ(script->boxes.size(), std::size(invalid));
    for (const auto& box : script->boxes) {
        EXPECT_EQ(box.text, "Invalid rule code (must be 0 - 1048575, or ten digits 0 - 3)");
        EXPECT_EQ(box.caption, "Stratile");
        EXPECT_EQ(box.flags, MB_OK | MB_ICONEXCLAMATION);
    }
    // Every entry was refused and the dialog was then cancelled, so the rule, the title and the
    // paused state stay as they were.
    EXPECT_EQ(automaton.ruleTable, before);
    EXPECT_EQ(title(), titleBefore);
    EXPECT_EQ(automaton.runState, Paused);
}

TEST_F(DialogTest, CancelAfterAValidCodeChangesNothing) {
    // CM_RIVERS sets a run going with another rule, whose digits the dialog then shows. After
    // three passes that run stands at generation 3.
    command(CM_RIVERS);
    pump();
    passes(3);
    const RuleTable before = automaton.ruleTable;
    const std::string titleBefore = title();
    inDialog({[](HWND d) {
        EXPECT_EQ(itemText(d, 10), "0110213223");
        SetDlgItemText(d, 12, "0");
        SendMessage(d, WM_COMMAND, IDCANCEL, 0);
    }});
    command(CM_RULECODE);
    // Cancel drops the valid typed 0, so the run neither gets the new rule nor restarts: it keeps
    // running at generation 3.
    EXPECT_EQ(automaton.ruleTable, before);
    EXPECT_EQ(title(), titleBefore);
    EXPECT_EQ(automaton.runState, Running);
    EXPECT_EQ(runLoop.generation, 3);
}
