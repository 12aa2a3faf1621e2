// One look and the keyboard of the main window: the classic style and
// colours of the native controls, F10 and Alt for the menu bar, the
// toolbar's tooltips.
#include <QApplication>
#include <QHelpEvent>
#include <QMenuBar>
#include <QMessageBox>
#include <QProxyStyle>
#include <QPushButton>
#include <QStyle>
#include <QTest>
#include <QToolTip>

#include "controls/toolbar.h"
#include "platform/core/input.h"
#include "platform/qt/views.h"
#include "program_fixture.h"

namespace {

plat::qt::TopLevelWidget* mainWidget() { return testsupport::qtBackend()->topLevelFor(mainWindow); }

QColor colour(int index) {
    COLORREF c = GetSysColor(index);
    return QColor(GetRValue(c), GetGValue(c), GetBValue(c));
}

// The centre of the toolbar button that sends `command`, in the main
// window's client area: buttons 24 wide and 22 high from 8,2 of the toolbar,
// each 23 pixels on from the one before, separators their width.
QPoint buttonCentre(WORD command) {
    const int index = static_cast<int>(SendMessage(toolbarWindow, TBAR_FINDCOMMAND, command, 0));
    int left = 8;
    for (int i = 0; i < index; ++i) {
        ToolbarButton b;
        SendMessage(toolbarWindow, TBAR_READBUTTON, static_cast<WPARAM>(i), reinterpret_cast<LPARAM>(&b));
        left += (b.style & TBSY_SEPARATOR) ? b.image : 23;
    }
    POINT bar{0, 0}, main{0, 0};
    ClientToScreen(toolbarWindow, &bar);
    ClientToScreen(mainWindow, &main);
    return {bar.x - main.x + left + 12, bar.y - main.y + 2 + 11};
}

}  // namespace

TEST_F(ProgramTest, NativeControlsUseTheClassicWindowsStyleInTheSystemColours) {
    QStyle* style = QApplication::style();
    if (auto* proxy = qobject_cast<QProxyStyle*>(style)) style = proxy->baseStyle();
    EXPECT_EQ(style->name().toLower(), "windows");
    const QPalette p = QApplication::palette();
    EXPECT_EQ(p.color(QPalette::Button), QColor(192, 192, 192));
    EXPECT_EQ(p.color(QPalette::Dark), QColor(128, 128, 128));
    EXPECT_EQ(p.color(QPalette::Light), QColor(255, 255, 255));
    EXPECT_EQ(p.color(QPalette::ButtonText), QColor(0, 0, 0));
    EXPECT_EQ(p.color(QPalette::Window), colour(COLOR_WINDOW));
    EXPECT_EQ(p.color(QPalette::Highlight), colour(COLOR_HIGHLIGHT));
    EXPECT_EQ(p.color(QPalette::Disabled, QPalette::ButtonText), colour(COLOR_GRAYTEXT));
    // A message box's buttons carry their words only.
    QMessageBox box(QMessageBox::Question, "Stratile", "Replace it?", QMessageBox::Ok | QMessageBox::Cancel,
                    mainWidget());
    box.show();
    const auto buttons = box.findChildren<QPushButton*>();
    ASSERT_EQ(buttons.size(), 2);
    for (QPushButton* b : buttons) EXPECT_TRUE(b->icon().isNull()) << b->text().toStdString();
}

TEST_F(ProgramTest, F10AndAltAloneSelectTheMenuBarsFirstTitle) {
    struct Case {
        const char* keys;
        void (*press)(QWidget*);
    };
    const Case cases[] = {
        {"F10", [](QWidget* w) { QTest::keyClick(w, Qt::Key_F10); }},
        {"Alt alone", [](QWidget* w) {
             QTest::keyPress(w, Qt::Key_Alt, Qt::AltModifier);
             QTest::keyRelease(w, Qt::Key_Alt, Qt::NoModifier);
         }},
    };
    QMenuBar* bar = mainWidget()->menuBar();
    for (const Case& c : cases) {
        SCOPED_TRACE(c.keys);
        mainWidget()->activateWindow();
        QApplication::processEvents();
        ASSERT_EQ(QApplication::focusWidget(), mainWidget()->view());
        ASSERT_EQ(bar->activeAction(), nullptr);
        c.press(mainWidget()->view());
        ASSERT_NE(bar->activeAction(), nullptr);
        EXPECT_EQ(bar->activeAction()->text(), "&File");
        EXPECT_EQ(QApplication::activePopupWidget(), nullptr);  // selected, not opened
        // The arrows go on along the bar; Escape leaves it and the keys go to the window again.
        QTest::keyClick(bar, Qt::Key_Right);
        EXPECT_EQ(bar->activeAction()->text(), "&Options");
        QTest::keyClick(bar, Qt::Key_Escape);
        EXPECT_EQ(bar->activeAction(), nullptr);
        EXPECT_EQ(QApplication::focusWidget(), mainWidget()->view());
    }
    // Taken by the bar, the keys never reached the program (their releases may).
    MSG msg;
    for (UINT pressed : {WM_KEYDOWN, WM_SYSKEYDOWN}) EXPECT_FALSE(PeekMessage(&msg, 0, pressed, pressed, PM_NOREMOVE));
}

TEST_F(ProgramTest, ToolbarButtonsTellTheirMenuItemsNameAsATooltip) {
    struct Case {
        WORD command;
        const char* tip;
    };
    const Case cases[] = {{CM_NEW, "New"},       {CM_OPEN, "Open"},     {CM_SAVE, "Save"},   {CM_RUN, "Run"},
                          {CM_PAUSE, "Pause"},   {CM_NEWRUN, "Newrun"}, {CM_RERUN, "Rerun"}, {CM_SHIFT, "Shift"},
                          {CM_ZOOM, "Zoom"},     {CM_CONTENTS, "Contents"}};
    QWidget* view = mainWidget()->view();
    // Between buttons and below the toolbar: none.
    const QPoint gap = buttonCentre(CM_SAVE) + QPoint(20, 0);
    const QPoint picture(300, 200);
    for (QPoint p : {gap, picture}) {
        EXPECT_FALSE(plat::toolTipAt(mainWindow, p.x(), p.y(), nullptr, nullptr));
        QHelpEvent rest(QEvent::ToolTip, p, view->mapToGlobal(p));
        QApplication::sendEvent(view, &rest);
        EXPECT_FALSE(QToolTip::isVisible());
    }
    for (const Case& c : cases) {
        SCOPED_TRACE(c.tip);
        const QPoint at = buttonCentre(c.command);
        std::string text;
        RECT area;
        ASSERT_TRUE(plat::toolTipAt(mainWindow, at.x(), at.y(), &text, &area));
        EXPECT_EQ(text, c.tip);
        // The tip holds for the button it names.
        EXPECT_TRUE(at.x() > area.left && at.x() < area.right && at.y() > area.top && at.y() < area.bottom);
        EXPECT_EQ(area.right - area.left, 24);
        // As Qt asks once the mouse has rested there.
        QHelpEvent rest(QEvent::ToolTip, at, view->mapToGlobal(at));
        QApplication::sendEvent(view, &rest);
        EXPECT_TRUE(QToolTip::isVisible());
        EXPECT_EQ(QToolTip::text(), c.tip);
    }
    // Nor while the window is disabled under a dialog.
    EnableWindow(mainWindow, FALSE);
    const QPoint run = buttonCentre(CM_RUN);
    EXPECT_FALSE(plat::toolTipAt(mainWindow, run.x(), run.y(), nullptr, nullptr));
    EnableWindow(mainWindow, TRUE);
}
