// What the Qt backend shows of the main window and what it hands back as input.
#include <QAction>
#include <QActionGroup>
#include <QApplication>
#include <QImage>
#include <QMenu>
#include <QMenuBar>
#include <QMouseEvent>
#include <QScreen>
#include <QTest>
#include <QTextBrowser>
#include <QScrollBar>
#include <QPushButton>

#include "platform/qt/backend.h"
#include "platform/qt/views.h"
#include "program_fixture.h"
#include "tests/support/find_action.h"

namespace {

// Window procedure for the test's own window class: on WM_PAINT it fills the whole client
// rectangle with pure red and deletes the brush before EndPaint, and it hands every other message
// to DefWindowProc, so any pixel grabbed from the window's client area should read red once a
// paint has run.
LRESULT redPainter(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam) {
    if (message != WM_PAINT) return DefWindowProc(hwnd, message, wParam, lParam);
    PAINTSTRUCT ps;
    HDC dc = BeginPaint(hwnd, &ps);
    RECT r;
    GetClientRect(hwnd, &r);
    HBRUSH red = CreateSolidBrush(RGB(255, 0, 0));
    FillRect(dc, &r, red);
    DeleteObject(red);
    EndPaint(hwnd, &ps);
    return 0;
}

// Looks up the Qt top-level widget the backend made for the program's main window; each test goes
// through this rather than keeping a pointer, because the window can be closed or remade between
// steps.
plat::qt::TopLevelWidget* mainWidget() { return testsupport::qtBackend()->topLevelFor(mainWindow); }

}  // namespace

using testsupport::findAction;

TEST_F(ProgramTest, TheMainWindowShowsItsTitleIconAndMenuBar) {
    plat::qt::TopLevelWidget* w = mainWidget();
    ASSERT_NE(w, nullptr);
    EXPECT_TRUE(w->isVisible());
    EXPECT_EQ(w->windowTitle(), "STRATILE - Rule 0231123003");
    EXPECT_FALSE(w->windowIcon().isNull());
    QStringList menus;
    for (QAction* a : w->menuBar()->actions()) menus << a->text();
    EXPECT_EQ(menus, (QStringList{"&File", "&Options", "&Control", "&Help"}));
    QAction* pieces = findAction(w->menuBar(), "Set &Pieces");
    ASSERT_NE(pieces, nullptr);
    ASSERT_NE(pieces->menu(), nullptr);
    EXPECT_EQ(pieces->menu()->actions().size(), 8);
    // The Qt view that draws the client area must be exactly the client size the program works
    // with, or drawing and mouse coordinates would be offset or clipped.
    EXPECT_EQ(w->view()->size(), QSize(clientWidth(), clientHeight()));
    // A preset picks a new rule, so the title text must follow it without the window being
    // recreated.
    command(CM_RIVERS);
    EXPECT_EQ(w->windowTitle(), "STRATILE -  Rule 0110213223");
}

TEST_F(ProgramTest, ChoosingAMenuItemSendsItsCommandAndTheCheckMarkFollows) {
    QAction* loop = findAction(mainWidget()->menuBar(), "&Loop");
    ASSERT_NE(loop, nullptr);
    EXPECT_FALSE(loop->isChecked());
    loop->trigger();
    EXPECT_EQ(automaton.loopRun, 0);  // queued, not yet handled
    // pump dispatches the queued WM_COMMAND; only then does the program toggle the loop flag and
    // set the menu check mark to match.
    pump();
    EXPECT_EQ(automaton.loopRun, 1);
    EXPECT_TRUE(loop->isChecked());
    // A second trigger of the same item toggles back, and the check mark follows the program's
    // state rather than Qt's own toggling.
    loop->trigger();
    pump();
    EXPECT_EQ(automaton.loopRun, 0);
    EXPECT_FALSE(loop->isChecked());
    findAction(mainWidget()->menuBar(), "&Run")->trigger();
    pump();
    EXPECT_EQ(automaton.runState, Running);
}

TEST_F(ProgramTest, TheSpeedsShowARadioDotThatFollowsTheChoice) {
    QAction* full = findAction(mainWidget()->menuBar(), "&Full");
    QAction* slow = findAction(mainWidget()->menuBar(), "&Slow");
    ASSERT_TRUE(full && slow);
    ASSERT_NE(full->actionGroup(), nullptr);
    EXPECT_TRUE(full->actionGroup()->isExclusive());  // what makes Qt draw a dot, not a tick
    EXPECT_EQ(slow->actionGroup(), full->actionGroup());
    EXPECT_TRUE(full->isChecked());
    // Triggering the other speed both sets the run loop's speed and moves the dot, because the two
    // actions share one exclusive group.
    slow->trigger();
    pump();
    EXPECT_EQ(runLoop.speed, SpeedSlow);
    EXPECT_TRUE(slow->isChecked());
    EXPECT_FALSE(full->isChecked());
    // The same menu item again keeps its dot.
    slow->trigger();
    pump();
    EXPECT_TRUE(slow->isChecked());
}

TEST_F(ProgramTest, TheScreenShowsTheRowsTheLoopDrew) {
    // After 30 passes the rows from topRow to topRow + 29 have been drawn; the test checks the
    // first and the last of them.
    command(CM_RUN);
    passes(30);
    // The backend's drawing surface must be flushed and Qt's events processed before grab(), or
    // the grabbed view could still show older contents.
    testsupport::qtBackend()->flush();
    QApplication::processEvents();
    QImage shown = mainWidget()->view()->grab().toImage();
    for (int y : {static_cast<int>(automaton.topRow), automaton.topRow + 29})
        for (int x = 0; x < 600; x += 37) {
            COLORREF c = pixel(x, y);
            // COLORREF holds red in its low byte while QRgb holds it at bits 16 to 23, so the
            // channels are rebuilt in Qt's order and the alpha byte is masked off; for example
            // RGB(255, 0, 0) must match 0xFF0000.
            ASSERT_EQ(shown.pixel(x, y) & 0xFFFFFF, static_cast<QRgb>((GetRValue(c) << 16) | (GetGValue(c) << 8) | GetBValue(c)))
                << x << "," << y;
        }
}

TEST_F(ProgramTest, MouseInputOnTheViewBecomesQueuedMessages) {
    QWidget* view = mainWidget()->view();
    QMouseEvent press(QEvent::MouseButtonPress, QPointF(40, 50), view->mapToGlobal(QPointF(40, 50)), Qt::LeftButton,
                      Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(view, &press);
    MSG msg;
    // PM_REMOVE takes the message off the queue, so only a mouse press that was turned into a
    // queued WM_LBUTTONDOWN for the main window passes.
    ASSERT_TRUE(PeekMessage(&msg, 0, WM_LBUTTONDOWN, WM_LBUTTONDOWN, PM_REMOVE));
    EXPECT_EQ(msg.hwnd, mainWindow);
    // MAKELPARAM packs x into the low word and y into the high word, so the view's local point
    // (40, 50) must arrive unchanged.
    EXPECT_EQ(msg.lParam, MAKELPARAM(40, 50));
}

TEST_F(ProgramTest, ClosingTheWindowEndsTheProgram) {
    mainWidget()->close();
    // Closing the Qt window must turn into the program's own close handling; pump is expected to
    // report true once that has run, and the native window handle must be gone afterwards.
    EXPECT_TRUE(pump());
    EXPECT_FALSE(IsWindow(mainWindow));
}

TEST_F(ProgramTest, OpeningTheAboutBoxFiftyTimesLeavesNoNativeWindowBehind) {
    QApplication::processEvents();
    // The number of Qt top-level widgets is taken only after pending events are processed, so
    // deferred deletions do not skew the count.
    const auto before = QApplication::topLevelWidgets().size();
    for (int i = 0; i < 50; ++i) {
        // Each About box is answered with OK as soon as it comes up; fifty rounds would show up as
        // a growing widget count if any dialog's Qt widget outlived its window.
        script->onModal([](HWND dialog) { PostMessage(dialog, WM_COMMAND, IDOK, 0); });
        command(CM_ABOUT);
    }
    QApplication::processEvents();
    EXPECT_EQ(QApplication::topLevelWidgets().size(), before);
}

TEST_F(ProgramTest, TheAboutBoxHasACaptionButNoSystemMenuOrSizeButtons) {
    Qt::WindowFlags about;
    // The flags are read while the modal About box is still up, since its Qt widget is gone once
    // OK has been handled.
    script->onModal([&](HWND dialog) {
        about = testsupport::qtBackend()->topLevelFor(dialog)->windowFlags();
        PostMessage(dialog, WM_COMMAND, IDOK, 0);
    });
    command(CM_ABOUT);
    EXPECT_TRUE(about & Qt::WindowTitleHint);
    for (Qt::WindowType hint : {Qt::WindowSystemMenuHint, Qt::WindowMinimizeButtonHint, Qt::WindowMaximizeButtonHint,
                                Qt::WindowCloseButtonHint})
        EXPECT_FALSE(about & hint) << hint;
    // The main window, unlike the About box, keeps the full set of title-bar buttons.
    Qt::WindowFlags main = mainWidget()->windowFlags();
    for (Qt::WindowType hint : {Qt::WindowTitleHint, Qt::WindowSystemMenuHint, Qt::WindowMinimizeButtonHint,
                                Qt::WindowMaximizeButtonHint, Qt::WindowCloseButtonHint})
        EXPECT_TRUE(main & hint) << hint;
}

TEST_F(ProgramTest, TheHelpWindowHasTheProgramsIconAndEscapeClosesIt) {
    // showHelp is called with an empty window name, the topic "Contents" and the page HTML; the
    // help window is then found by its object name and title.
    ASSERT_TRUE(testsupport::qtBackend()->showHelp(mainWindow, "", "Contents", "<p>help</p>"));
    QWidget* help = nullptr;
    for (QWidget* w : QApplication::topLevelWidgets())
        if (w->objectName() == "helpWindow" && w->windowTitle() == "STRATILE Help") help = w;
    ASSERT_NE(help, nullptr);
    EXPECT_TRUE(help->isVisible());
    // The icons are compared as 32-pixel images, because two QIcon objects built separately do not
    // compare equal even when they look the same.
    EXPECT_EQ(help->windowIcon().pixmap(32).toImage(), mainWidget()->windowIcon().pixmap(32).toImage());
    QWidget* text = help->findChild<QWidget*>("helpText");
    QKeyEvent escape(QEvent::KeyPress, Qt::Key_Escape, Qt::NoModifier);
    // Escape sent to the text browser inside the window must close the whole help window, not just
    // be taken by the browser.
    QApplication::sendEvent(text, &escape);
    EXPECT_FALSE(help->isVisible());
}

// Links, the Back button and Alt+Left walk the topics visited, each back to
// where it was left; a topic the program asks for is a visit too.
TEST_F(ProgramTest, TheHelpWindowGoesBackThroughTheTopicsVisited) {
    QString filler;
    // Forty filler paragraphs after each heading push the next anchor far enough down that a jump
    // to it has to scroll, which makes the scroll position a measure of the topic shown.
    for (int i = 0; i < 40; ++i) filler += "<p>Some text of the topic, long enough to be read.</p>";
    const QString pages = "<a name=\"contents\"></a><h2>Contents</h2><p><a href=\"#b\">to B</a></p>" + filler +
                          "<a name=\"b\"></a><h2>B</h2><p><a href=\"#c\">to C</a></p>" + filler +
                          "<a name=\"c\"></a><h2>C</h2>" + filler;
    auto showHelp = [](const QString& html) {
        testsupport::qtBackend()->showHelp(mainWindow, "", "Contents", html.toStdString().c_str());
    };
    showHelp(pages);
    QWidget* help = nullptr;
    for (QWidget* w : QApplication::topLevelWidgets())
        if (w->objectName() == "helpWindow" && w->windowTitle() == "STRATILE Help") help = w;
    ASSERT_NE(help, nullptr);
    auto* browser = help->findChild<QTextBrowser*>("helpText");
    auto* back = help->findChild<QPushButton*>("helpBack");
    ASSERT_NE(browser, nullptr);
    ASSERT_NE(back, nullptr);
    // The help window must be active and the browser focused, or the Alt+Left key click would go
    // elsewhere.
    QApplication::setActiveWindow(help);
    browser->setFocus();
    auto scroll = [&] { return browser->verticalScrollBar()->value(); };
    auto clickLink = [&](const QString& text) {
        const QTextCursor link = browser->document()->find(text);
        ASSERT_FALSE(link.isNull()) << text.toStdString();
        const QRect end = browser->cursorRect(link);
        // cursorRect of the found text gives the caret rectangle at the end of the match; stepping
        // 4 pixels left lands on the link's last character, so the click hits the link itself.
        QTest::mouseClick(browser->viewport(), Qt::LeftButton, Qt::NoModifier, end.center() - QPoint(4, 0));
    };
    EXPECT_FALSE(back->isEnabled());
    EXPECT_EQ(scroll(), 0);

    clickLink("to B");
    const int atB = scroll();
    EXPECT_GT(atB, 0);
    EXPECT_TRUE(back->isEnabled());
    clickLink("to C");
    EXPECT_GT(scroll(), atB);
    back->click();
    EXPECT_EQ(scroll(), atB);
    // Alt+Left is the keyboard form of Back; two steps back from C reach the contents at scroll 0,
    // with nothing left to go back to.
    QTest::keyClick(browser, Qt::Key_Left, Qt::AltModifier);
    EXPECT_EQ(scroll(), 0);
    EXPECT_FALSE(back->isEnabled());

    // The program asks for another page: Back returns to the topic left.
    clickLink("to B");
    // A page the program shows counts as a visit, so Back returns to the long page at topic B
    // rather than starting at its top.
    showHelp("<h2>Another</h2>");
    EXPECT_TRUE(browser->toPlainText().startsWith("Another"));
    QTest::keyClick(browser, Qt::Key_Left, Qt::AltModifier);
    EXPECT_TRUE(browser->toPlainText().startsWith("Contents"));
    EXPECT_EQ(scroll(), atB);
    EXPECT_TRUE(back->isEnabled());

    // Closed and opened again, the window starts afresh.
    help->close();
    // Closing drops the history, so the same pages shown again start with Back disabled.
    showHelp(pages);
    EXPECT_FALSE(back->isEnabled());
    EXPECT_EQ(scroll(), 0);
    help->close();
}

TEST_F(ProgramTest, UsualShortcutsStandBesideTheMenuTextsAndSendTheSameCommands) {
    struct Case {
        const char* text;
        const char* keys;
    };
    // "&New" is paired with an empty string: it must carry no shortcut at all, and an empty
    // QKeySequence is what it is compared against.
    for (Case c : {Case{"&Open...", "Ctrl+O"}, Case{"&Save...", "Ctrl+S"}, Case{"Save &As...", "Ctrl+Shift+S"},
                   Case{"E&xit", "Ctrl+Q"}, Case{"&Contents", "F1"}, Case{"&New", ""},
                   Case{"&Copy picture", "Ctrl+C"}}) {
        QAction* a = findAction(mainWidget()->menuBar(), c.text);
        ASSERT_NE(a, nullptr) << c.text;
        EXPECT_EQ(a->shortcut(), QKeySequence(c.keys)) << c.text;
    }
    // F1 pressed on the window opens the contents like the menu item.
    mainWidget()->activateWindow();
    QApplication::setActiveWindow(mainWidget());
    // The key goes to the view while the main window is active; the shortcut must reach the same
    // command as the Help menu's Contents item.
    QTest::keyClick(mainWidget()->view(), Qt::Key_F1);
    pump();
    ASSERT_EQ(script->helps.size(), 1u);
    // An empty window name marks the request as one for the program's own contents.
    EXPECT_EQ(script->helps[0].window, "");
    EXPECT_EQ(automaton.runState, RestartPage);
}

TEST_F(ProgramTest, AWindowJustShownReachesTheScreenOnUpdateWindowWithoutTheLoop) {
    WNDCLASS wc{};
    wc.lpfnWndProc = redPainter;
    wc.hInstance = appInstance;
    wc.hbrBackground = static_cast<HBRUSH>(GetStockObject(WHITE_BRUSH));
    wc.lpszClassName = "RedWindow";
    // The class is registered under the test's own name so its procedure, not the program's,
    // paints the window.
    ASSERT_NE(RegisterClass(&wc), 0);
    HWND red = CreateWindow("RedWindow", "busy", WS_OVERLAPPED, 20, 20, 200, 100, 0, 0, appInstance, nullptr);
    ShowWindow(red, SW_SHOWNORMAL);
    UpdateWindow(red);  // as a long piece of work does before it goes on
    plat::qt::TopLevelWidget* widget = testsupport::qtBackend()->topLevelFor(red);
    ASSERT_NE(widget, nullptr);
    // The picture comes from the screen rather than from the widget's grab(), so it shows only
    // what has reached the screen, with no run of the event loop in between.
    const QImage shown = QGuiApplication::primaryScreen()->grabWindow(widget->winId()).toImage();
    ASSERT_FALSE(shown.isNull());
    // Two corner points just inside the edges and one point in the middle must all be red, meaning
    // the whole client area was painted.
    for (QPoint p : {QPoint(1, 1), QPoint(100, 40), QPoint(shown.width() - 2, shown.height() - 2)})
        EXPECT_EQ(shown.pixel(p) & 0xFFFFFF, 0xFF0000u) << p.x() << "," << p.y();
    DestroyWindow(red);
}
