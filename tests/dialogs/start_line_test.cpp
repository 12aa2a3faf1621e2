// The start-line type and manual start-line dialogs, the laying of a pattern
// into the start line, and the pattern's edit box as a user types into it.
#include <QAbstractButton>
#include <QLineEdit>

#include "dialog_fixture.h"

// layStartLine takes the line, its width, its capacity, the pattern, centre or repeat, the
// background and the width to centre in. A centred pattern starts at (centring - length) / 2, so
// two digits start at 49 in both 101 and 100, since 99 / 2 and 98 / 2 both round down to 49.
TEST(LayStartLine, CentresRepeatsAndKeepsWithinTheLine) {
    struct Case {
        const char* name;
        const char* pattern;
        bool centre;
        int background, width, centring;
        std::vector<int16_t> want;  // the first cells of the line
    };
    // A pattern longer than the width keeps only its first width digits. An empty pattern leaves
    // every cell at the background, whether centred or repeated.
    const std::vector<Case> cases = {
        {"two digits in 101 start at 49", "12", true, 3, 101, 101, {}},
        {"two digits in 100 start at 49", "12", true, 3, 100, 100, {}},
        {"longer than the width starts at 0", "0123012", true, 2, 5, 5, {0, 1, 2, 3, 0}},
        {"empty centred is all background", "", true, 2, 4, 4, {2, 2, 2, 2}},
        {"1,2 repeated on five cells", "12", false, 0, 5, 5, {1, 2, 1, 2, 1}},
        {"empty repeated is all background", "", false, 1, 4, 4, {1, 1, 1, 1}},
    };
    for (const Case& c : cases) {
        // Cells start at 9, a value no case writes, so any cell left untouched still shows 9.
        std::vector<int16_t> line(128, 9);
        layStartLine(line.data(), c.width, 120, c.pattern, c.centre, c.background, c.centring);
        if (c.want.empty()) {
            for (int i = 0; i < c.width; ++i)
                EXPECT_EQ(line[static_cast<size_t>(i)], i == 49 ? 1 : i == 50 ? 2 : 3) << c.name << " cell " << i;
        } else {
            EXPECT_EQ(std::vector<int16_t>(line.begin(), line.begin() + static_cast<long>(c.want.size())), c.want)
                << c.name;
        }
        // Index 120 is the capacity passed in, the first cell past the line, and it must never be
        // written.
        EXPECT_EQ(line[120], 9) << c.name;
    }
}

TEST(LayStartLine, ACentringWidthBeyondTheLinesCapacityWritesNothingPastIt) {
    // Cells 0..9 are the line; the rest would be past its buffer.
    std::vector<int16_t> buffer(40, 9);
    // The centring width 30000 is far past the capacity of 10, so the pattern is centred in 10
    // instead: (10 - 4) / 2 = 3, which fills cells 3 to 6.
    layStartLine(buffer.data(), 10, 10, "3333", true, 0, 30000);
    // Centred within what the line holds.
    EXPECT_EQ(std::vector<int16_t>(buffer.begin(), buffer.begin() + 10),
              (std::vector<int16_t>{0, 0, 0, 3, 3, 3, 3, 0, 0, 0}));
    for (size_t i = 10; i < buffer.size(); ++i) EXPECT_EQ(buffer[i], 9) << i;
    // A narrower line (a rule file's) keeps the rest of the buffer as it was.
    std::vector<int16_t> wide(40, 9);
    // Width 4 within capacity 20: only cells 0 to 3 get the background 2. The pattern is centred
    // in 20 at (20 - 2) / 2 = 9, so cells 9 and 10 become 1, while cells 4 to 8 and cell 11 keep
    // their 9.
    layStartLine(wide.data(), 4, 20, "11", true, 2, 20);
    EXPECT_EQ(std::vector<int16_t>(wide.begin(), wide.begin() + 12),
              (std::vector<int16_t>{2, 2, 2, 2, 9, 9, 9, 9, 9, 1, 1, 9}));
    EXPECT_EQ(wide[20], 9);
}

namespace {
// Looks up the Qt widget standing for the dialog control and reports whether it is checked. A
// control with no button widget counts as unchecked.
bool shownChecked(HWND dialog, int id) {
    auto* b = qobject_cast<QAbstractButton*>(DialogTest::qt().widgetFor(GetDlgItem(dialog, id)));
    return b && b->isChecked();
}
// Control 12 is the pattern edit box.
QLineEdit* patternBox(HWND d) { return qobject_cast<QLineEdit*>(DialogTest::widget(d, 12)); }
std::string text(HWND d, int id) {
    char buffer[128];
    GetDlgItemText(d, id, buffer, sizeof buffer);
    return buffer;
}
}  // namespace

// With clock seeding set, the Random1 button (13) is greyed but still shown checked when it is the
// current type. Escape does not close this dialog; Return does.
TEST_F(DialogTest, TheStartLineTypeDialogGreysRandom1AfterSeedingAndIgnoresEscape) {
    automaton.timeSeeded = 1;
    automaton.startLineType = StartRandom1;
    inDialog({
        [](HWND d) {
            EXPECT_FALSE(widget(d, 13)->isEnabled());
            EXPECT_TRUE(widget(d, 14)->isEnabled());
            EXPECT_TRUE(shownChecked(d, 13));
            typeKey(Qt::Key_Escape);
        },
        [](HWND d) {
            EXPECT_TRUE(IsWindowVisible(d));
            typeKey(Qt::Key_Return);
        },
    });
    command(CM_STARTLINE);
    EXPECT_EQ(automaton.startLineType, StartRandom1);
    // Alt+2 acts as the mnemonic of the Random2 button, control 14, and checks it.
    inDialog({[](HWND) { typeKey(Qt::Key_2, Qt::AltModifier); },
              [](HWND d) {
                  EXPECT_TRUE(shownChecked(d, 14));
                  EXPECT_FALSE(shownChecked(d, 13));
                  clickOn(widget(d, IDOK));
              }});
    command(CM_STARTLINE);
    EXPECT_EQ(automaton.startLineType, StartRandom2);
}

TEST_F(DialogTest, AnInvalidPatternIsRefusedKeptAndShownAgain) {
    const std::vector<int16_t> before = cells(automaton.startLine);
    // 1234 has a 4 and 12 3 has a space, so each fails the 0 - 3 check.
    for (const char* bad : {"1234", "12 3"}) {
        // Clearing the stored pattern makes each round open with an empty box.
        dialogState.patternText[0] = 0;
        // One message box is expected for each refusal, and this queued OK answers it.
        script->answerMessageBox(IDOK);
        inDialog({[bad](HWND d) {
            EXPECT_EQ(text(d, 12), "");
            SetDlgItemText(d, 12, bad);
            SendMessage(d, WM_COMMAND, IDOK, 0);
            EXPECT_TRUE(IsWindowVisible(d));  // open still, to correct or cancel
            SendMessage(d, WM_COMMAND, IDCANCEL, 0);
        }});
        // A cancel after the refusal returns 0. The 600 is the width the pattern would be centred
        // in.
        EXPECT_EQ(DialogBoxParam(1, "CellDlg", mainWindow, CellDlgProc, 600), 0);
        ASSERT_EQ(script->boxes.size(), 1u);
        EXPECT_EQ(script->boxes[0].text, "Invalid Cell Value (must be 0 - 3)");
        EXPECT_EQ(script->boxes[0].caption, "Stratile");
        EXPECT_EQ(script->boxes[0].flags, MB_OK | MB_ICONEXCLAMATION);
        EXPECT_EQ(cells(automaton.startLine), before);
        // The next opening shows the refused pattern.
        inDialog({[bad](HWND d) {
            EXPECT_EQ(text(d, 12), bad);
            SetDlgItemText(d, 12, "");
            SendMessage(d, WM_COMMAND, IDCANCEL, 0);
        }});
        DialogBoxParam(1, "CellDlg", mainWindow, CellDlgProc, 600);
        // The boxes are cleared so that the next round's count starts again from zero.
        script->boxes.clear();
    }
}

TEST_F(DialogTest, BackgroundAndModeAreKeptAtOnceEvenThroughCancel) {
    inDialog({[](HWND d) {
        EXPECT_EQ(text(d, 10), "0");
        EXPECT_TRUE(shownChecked(d, 13));
        // The background button 11 cycles 0, 1, 2, 3 and back to 0, so five presses starting from
        // 0 end on 1.
        for (int i = 0; i < 5; ++i) SendMessage(d, WM_COMMAND, 11, 0);  // 1, 2, 3, 0, 1
        EXPECT_EQ(text(d, 10), "1");
        SendMessage(d, WM_COMMAND, 14, 0);
        EXPECT_TRUE(shownChecked(d, 14));
        EXPECT_FALSE(shownChecked(d, 13));
        SendMessage(d, WM_COMMAND, IDCANCEL, 0);
    }});
    // The background value and the repeat mode (centrePattern 0) are stored as soon as they are
    // chosen. Cancel therefore does not undo them, and the next opening shows them.
    DialogBoxParam(1, "CellDlg", mainWindow, CellDlgProc, 600);
    EXPECT_EQ(dialogState.backgroundValue, 1);
    EXPECT_EQ(dialogState.centrePattern, 0);
    inDialog({[](HWND d) {
        EXPECT_EQ(text(d, 10), "1");
        EXPECT_TRUE(shownChecked(d, 14));
        SendMessage(d, WM_COMMAND, IDCANCEL, 0);
    }});
    DialogBoxParam(1, "CellDlg", mainWindow, CellDlgProc, 600);
}

TEST_F(DialogTest, OfEightyCharactersInTheBoxTheFirst79AreTaken) {
    // Seventy-nine ones and a final 2, so the line shows whether the 80th character was taken.
    const std::string eighty = std::string(79, '1') + "2";
    inDialog({[&](HWND d) {
        // The box accepts 80 characters, though only the first 79 are stored.
        EXPECT_EQ(patternBox(d)->maxLength(), 80);
        SetDlgItemText(d, 12, eighty.c_str());
        EXPECT_EQ(text(d, 12), eighty);
        SendMessage(d, WM_COMMAND, IDOK, 0);
    }});
    // The 100 is the width the pattern is centred in: 79 cells start at (100 - 79) / 2 = 10 and
    // end before 89.
    EXPECT_EQ(DialogBoxParam(1, "CellDlg", mainWindow, CellDlgProc, 100), 1);
    EXPECT_EQ(std::string(dialogState.patternText), eighty.substr(0, 79));
    // 79 cells of 1 centred in 100 start at 10; the 2 was not taken.
    std::vector<int16_t> line = cells(automaton.startLine);
    for (int i = 0; i < 100; ++i) EXPECT_EQ(line[static_cast<size_t>(i)], i >= 10 && i < 89 ? 1 : 0) << i;
}

TEST_F(DialogTest, TypingIntoThePatternBoxStopsAtItsEdge) {
    inDialog({[](HWND) { typeKey(Qt::Key_Tab); },  // from the background button to the box
              [](HWND d) {
        QLineEdit* box = patternBox(d);
        ASSERT_NE(box, nullptr);
        ASSERT_EQ(QApplication::focusWidget(), box);
        // The caret's left edge with no text, kept to compare with its place after typing.
        const int emptyCaret = box->inputMethodQuery(Qt::ImCursorRectangle).toRect().left();
        // Eighty presses try to fill the box to its limit; the box stops taking characters once
        // they would no longer fit.
        for (int i = 0; i < 80; ++i) QTest::keyClick(box, Qt::Key_3);
        const QString typed = box->text();
        const int width = box->fontMetrics().horizontalAdvance(typed);
        // Fewer than the 80 allowed fit, and the last one that fits was taken.
        EXPECT_LT(typed.size(), 80);
        EXPECT_GT(typed.size(), 20);
        // One more 3 would overrun the contents width less a 5-pixel margin, so the last character
        // taken was the last one that fitted.
        EXPECT_GT(box->fontMetrics().horizontalAdvance(typed + "3"), box->contentsRect().width() - 5);
        // Nothing scrolled: the caret stands where the text ends.
        EXPECT_EQ(box->inputMethodQuery(Qt::ImCursorRectangle).toRect().left(), emptyCaret + width);
        EXPECT_EQ(text(d, 12), typed.toStdString());
        // Deleting and typing again works.
        QTest::keyClick(box, Qt::Key_Backspace);
        QTest::keyClick(box, Qt::Key_2);
        EXPECT_EQ(text(d, 12), typed.left(typed.size() - 1).toStdString() + "2");
        SendMessage(d, WM_COMMAND, IDCANCEL, 0);
    }});
    DialogBoxParam(1, "CellDlg", mainWindow, CellDlgProc, 100);
}

TEST_F(DialogTest, AManualStartLineEnteredByKeyboardIsTheFirstRowDrawnAfterNewrun) {
    automaton.startLineType = StartManual;
    inDialog({
        [](HWND d) {
            // The focus opens on the background button, and two presses of Space cycle it from 0
            // to 2.
            EXPECT_EQ(GetFocus(), GetDlgItem(d, 11));  // the background button
            typeKey(Qt::Key_Space);
            typeKey(Qt::Key_Space);
            typeKey(Qt::Key_Tab);
        },
        [](HWND d) {
            EXPECT_EQ(text(d, 10), "2");
            EXPECT_EQ(GetFocus(), GetDlgItem(d, 12));
            QTest::keyClicks(QApplication::focusWidget(), "1033");
            // Alt+R checks the repeat button, control 14, and moves the focus to it.
            typeKey(Qt::Key_R, Qt::AltModifier);
        },
        [](HWND d) {
            EXPECT_TRUE(shownChecked(d, 14));
            EXPECT_EQ(GetFocus(), GetDlgItem(d, 14));
            typeKey(Qt::Key_C);  // no edit box has the focus now: a plain letter will do
        },
        [](HWND d) {
            EXPECT_TRUE(shownChecked(d, 13));
            // Enter presses OK, not the other default button.
            typeKey(Qt::Key_Return);
        },
    });
    command(CM_NEWRUN);
    pump();
    passes(1);
    std::vector<int16_t> want(static_cast<size_t>(automaton.lineWidth), 2);
    // The four pattern cells sit over a background of 2, centred in the client width at
    // (clientWidth - 4) / 2.
    const int offset = (clientWidth() - 4) / 2;
    for (int i = 0; i < 4; ++i) want[static_cast<size_t>(offset + i)] = static_cast<int16_t>("1033"[i] - '0');
    EXPECT_EQ(cells(automaton.startLine), want);
    // The new run's top row on screen shows the manual start line.
    EXPECT_TRUE(rowShows(automaton.topRow, want));
}
