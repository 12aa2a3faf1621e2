// Dialogs keep the keyboard and show where it is: a click on the window
// under a dialog or message box gives the keys back to it, and the focused
// button carries a focus frame.
#include <QAbstractButton>
#include <QImage>
#include <QMessageBox>
#include <QTimer>

#include "dialog_fixture.h"
#include "platform/qt/views.h"

namespace {

QWidget* mainWidget() { return DialogTest::qt().topLevelFor(mainWindow); }

// What the window system does on a click on the main window: make it the active one.
void clickMainWindow() {
    mainWidget()->activateWindow();
    QApplication::processEvents();
}

// `focused` differs from `plain` on a dotted frame only: every changed pixel
// lies on the edge of the changed area, which stays inside the picture, and
// no edge is changed all along.
::testing::AssertionResult dottedFrame(const QImage& focused, const QImage& plain) {
    if (focused.size() != plain.size()) return ::testing::AssertionFailure() << "sizes differ";
    QRect changed;
    for (int y = 0; y < focused.height(); ++y)
        for (int x = 0; x < focused.width(); ++x)
            if (focused.pixel(x, y) != plain.pixel(x, y)) changed |= QRect(x, y, 1, 1);
    if (changed.isEmpty()) return ::testing::AssertionFailure() << "no focus frame";
    if (changed.left() < 1 || changed.top() < 1 || changed.right() > focused.width() - 2 ||
        changed.bottom() > focused.height() - 2)
        return ::testing::AssertionFailure() << "the change reaches the edge";
    int top = 0;
    for (int y = changed.top(); y <= changed.bottom(); ++y)
        for (int x = changed.left(); x <= changed.right(); ++x) {
            bool edge = x == changed.left() || x == changed.right() || y == changed.top() || y == changed.bottom();
            bool differs = focused.pixel(x, y) != plain.pixel(x, y);
            if (differs && !edge) return ::testing::AssertionFailure() << "pixel " << x << "," << y << " inside the frame changed";
            if (differs && y == changed.top()) ++top;
        }
    if (top >= changed.width()) return ::testing::AssertionFailure() << "a solid line, not dots";
    return ::testing::AssertionSuccess();
}

QImage picture(HWND dialog, int id) { return DialogTest::widget(dialog, id)->grab().toImage(); }

}  // namespace

TEST_F(DialogTest, AClickOnTheMainWindowUnderADialogGivesItBackTheKeysWithABeep) {
    inDialog({[](HWND d) {
                  ASSERT_EQ(QApplication::activeWindow(), qt().topLevelFor(d));
                  clickMainWindow();
                  // The dialog is active again, its focus where it was.
                  EXPECT_EQ(QApplication::activeWindow(), qt().topLevelFor(d));
                  EXPECT_EQ(GetFocus(), GetDlgItem(d, 20));
                  EXPECT_TRUE(qtFocusFollowsCore());
                  typeKey(Qt::Key_Right);
              },
              [](HWND) {
                  EXPECT_EQ(dialogState.selectedState, 1);
                  clickMainWindow();
                  typeKey(Qt::Key_Escape);
              }});
    command(CM_COLOURS);
    EXPECT_EQ(script->beeps, 2);
    ASSERT_EQ(script->activations.size(), 2u);
    EXPECT_NE(script->activations[0], mainWindow);
    // The dialog gone, the main window keeps its activation.
    clickMainWindow();
    EXPECT_EQ(QApplication::activeWindow(), mainWidget());
    EXPECT_EQ(script->beeps, 2);
}

TEST_F(DialogTest, AClickOnTheMainWindowUnderAMessageBoxGivesItBackTheKeys) {
    // The message box itself, as the window shows it; the core has disabled its owner.
    EnableWindow(mainWindow, FALSE);
    bool boxActiveAfterClick = false;
    bool closedByKey = false;
    QTimer::singleShot(0, [&] {
        clickMainWindow();
        boxActiveAfterClick = qobject_cast<QMessageBox*>(QApplication::activeWindow()) != nullptr;
        if (QWidget* focus = QApplication::focusWidget()) QTest::keyClick(focus, Qt::Key_Escape);
        closedByKey = QApplication::activeModalWidget() == nullptr;
        // Whatever happened, no box is left waiting.
        if (QWidget* box = QApplication::activeModalWidget()) box->close();
    });
    int answer = qt().messageBox(mainWindow, "Replace it?", "Stratile", MB_OKCANCEL | MB_ICONQUESTION);
    EnableWindow(mainWindow, TRUE);
    EXPECT_TRUE(boxActiveAfterClick);
    EXPECT_TRUE(closedByKey);
    EXPECT_EQ(answer, IDCANCEL);
    EXPECT_EQ(script->beeps, 1);
}

TEST_F(DialogTest, TheFocusedPushButtonAndRadioButtonShowAFocusFrame) {
    auto ok = std::make_shared<QImage>(), state = std::make_shared<QImage>();
    inDialog({[](HWND) {},  // state 0 is checked first
              [=](HWND d) {
                  EXPECT_EQ(GetFocus(), GetDlgItem(d, 20));
                  *ok = picture(d, IDOK);
                  *state = picture(d, 20);
                  typeKey(Qt::Key_Backtab, Qt::ShiftModifier);
              },
              [=](HWND d) {
                  EXPECT_EQ(GetFocus(), GetDlgItem(d, IDOK));
                  EXPECT_TRUE(dottedFrame(picture(d, IDOK), *ok)) << "OK";
                  EXPECT_TRUE(dottedFrame(*state, picture(d, 20))) << "state 0";
                  typeKey(Qt::Key_Return);
              }});
    command(CM_COLOURS);
}
