// The program's text is Windows-1252: wherever it crosses to the toolkit, an
// em dash, a euro sign or an accented letter shows as itself, and what the
// user types comes back as the same bytes.
#include <QApplication>
#include <QFontMetrics>
#include <QLineEdit>
#include <QMenuBar>
#include <QMessageBox>
#include <QPushButton>
#include <QTextBrowser>
#include <QTimer>

#include <functional>

#include "platform/qt/text.h"
#include "platform/qt/views.h"
#include "platform/resource.h"
#include "program_fixture.h"

namespace {

// "Café — €5 ‰ Œ" and one byte the code page leaves undefined.
const char kBytes[] = "Caf\xE9 \x97 \x80" "5 \x89 \x8C \x81";
const QString kShown = QString::fromUtf8("Caf\xC3\xA9 \xE2\x80\x94 \xE2\x82\xAC" "5 \xE2\x80\xB0 \xC5\x92 ") + QChar(0x81);

// Shorthand every case uses to reach the toolkit widget behind a window handle.
plat::qt::QtBackend& qt() { return *testsupport::qtBackend(); }

// Only a visible window counts, so a help window that an earlier call closed is not found again.
QWidget* helpWindow() {
    for (QWidget* w : QApplication::topLevelWidgets())
        if (w->objectName() == "helpWindow" && w->isVisible()) return w;
    return nullptr;
}

}  // namespace

// Each case puts kBytes into one place where text reaches the toolkit and returns every string the
// toolkit shows for it. All of those strings must equal kShown, including the undefined byte,
// which is expected as the code point U+0081.
TEST_F(ProgramTest, TextOfTheCodePageShowsAsItselfWhereverItCrossesToTheToolkit) {
    // The menu case needs a top-level window of its own that can carry a menu, so a plain class
    // with the default window procedure is registered first.
    WNDCLASS wc{};
    wc.lpfnWndProc = DefWindowProc;
    wc.hInstance = appInstance;
    wc.hbrBackground = static_cast<HBRUSH>(GetStockObject(WHITE_BRUSH));
    wc.lpszClassName = "CodePageTest";
    ASSERT_NE(RegisterClass(&wc), 0);
    // The popup title and its single item (id 101) are both kBytes, so the menu case checks two
    // separate text paths.
    plat::registerMenu("CodePageMenu", {{kBytes, 0, MF_POPUP, {{kBytes, 101, 0, {}}}}});

    struct Case {
        const char* where;
        std::function<QStringList()> shown;  // puts kBytes there and reads what the toolkit shows
    };
    const Case cases[] = {
        {"a window title",
         [] {
             SetWindowText(mainWindow, kBytes);
             return QStringList{qt().topLevelFor(mainWindow)->windowTitle()};
         }},
        {"a push button",
         [] {
             HWND b = CreateWindow("BUTTON", kBytes, WS_CHILD | WS_VISIBLE | BS_PUSHBUTTON, 0, 40, 200, 24, mainWindow,
                                   static_cast<HMENU>(77), appInstance, nullptr);
             // qobject_cast gives null for any other widget type, and the placeholder string then
             // fails the comparison instead of crashing.
             auto* button = qobject_cast<QPushButton*>(qt().widgetFor(b));
             return QStringList{button ? button->text() : "no button"};
         }},
        {"an edit box",
         [] {
             HWND e = CreateWindow("EDIT", kBytes, WS_CHILD | WS_VISIBLE | ES_AUTOHSCROLL, 0, 70, 300, 24, mainWindow,
                                   static_cast<HMENU>(78), appInstance, nullptr);
             auto* edit = qobject_cast<QLineEdit*>(qt().widgetFor(e));
             return QStringList{edit ? edit->text() : "no edit box"};
         }},
        {"a menu",
         [] {
             // With parent 0 this is a top-level window, and its menu comes from the resource
             // registered above.
             HWND w = CreateWindow("CodePageTest", "menu", WS_OVERLAPPEDWINDOW, 0, 0, 300, 200, 0,
                                   LoadMenu(appInstance, "CodePageMenu"), appInstance, nullptr);
             ShowWindow(w, SW_SHOWNORMAL);
             QMenuBar* bar = qt().topLevelFor(w)->menuBar();
             QStringList shown{"no menu"};
             if (bar && !bar->actions().empty() && bar->actions()[0]->menu())
                 shown = {bar->actions()[0]->text(), bar->actions()[0]->menu()->actions().value(0)->text()};
             // Destroyed so that later cases and tests see only the main window.
             DestroyWindow(w);
             return shown;
         }},
        {"a message box",
         [] {
             QStringList shown{"no box"};
             // messageBox does not return until its box closes, so the check is queued with a
             // zero-delay timer that runs inside the box's modal loop. accept() closes the box and
             // lets messageBox return, which keeps the captured `shown` alive for the whole time.
             // With no modal box, `shown` stays "no box".
             QTimer::singleShot(0, [&] {
                 auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
                 if (!box) return;
                 shown = {box->windowTitle(), box->text()};
                 box->accept();
             });
             qt().messageBox(mainWindow, kBytes, kBytes, MB_OK);
             return shown;
         }},
        {"a help window",
         [] {
             // The topic text wraps kBytes in a paragraph, so its plain text is expected to be
             // exactly kShown.
             qt().showHelp(mainWindow, "wnd_test", kBytes, (std::string("<p>") + kBytes + "</p>").c_str());
             QWidget* help = helpWindow();
             if (!help) return QStringList{"no help window"};
             const QStringList shown{help->windowTitle(), help->findChild<QTextBrowser*>("helpText")->toPlainText()};
             // Closed so that a later call to helpWindow() does not find it.
             help->close();
             return shown;
         }},
        {"text the program draws",
         [] {
             plat::qt::QtTextRasterizer font;
             const int n = static_cast<int>(std::strlen(kBytes));
             // Drawn glyph by glyph, measured as Qt measures the whole text.
             const bool same = font.width(kBytes, n) == QFontMetrics(font.font()).horizontalAdvance(kShown);
             return QStringList{same ? kShown : "drawn in another width"};
         }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.where);
        // Compared as UTF-16 so that a mismatch shows code units rather than bytes in the locale's
        // encoding.
        for (const QString& shown : c.shown()) EXPECT_EQ(shown.toStdU16String(), kShown.toStdU16String());
    }
}

TEST_F(ProgramTest, WhatIsTypedIntoAnEditBoxComesBackInTheCodePageAndOnlyItsCharactersAreTaken) {
    HWND e = CreateWindow("EDIT", "", WS_CHILD | WS_VISIBLE | ES_AUTOHSCROLL, 0, 40, 400, 24, mainWindow,
                          static_cast<HMENU>(78), appInstance, nullptr);
    auto* edit = qobject_cast<QLineEdit*>(qt().widgetFor(e));
    ASSERT_NE(edit, nullptr);
    // Focus first, so the key events below go to the edit box.
    edit->setFocus();
    auto type = [&](const QString& text) {
        // Key_unknown carries no key meaning; only the event's text is inserted.
        QKeyEvent press(QEvent::KeyPress, Qt::Key_unknown, Qt::NoModifier, text);
        QApplication::sendEvent(edit, &press);
    };
    struct Case {
        QString typed;
        const char* kept;  // the box's text as the program reads it afterwards
    };
    // The cases run in order on the same box, so each expected text includes everything typed
    // before it: the rejected character leaves the text unchanged, and the space and ellipsis are
    // appended as " \x85".
    const Case cases[] = {
        {kShown, kBytes},
        {QString::fromUtf8("\xCE\x94"), kBytes},          // Greek: not in the code page, not taken
        {QString::fromUtf8(" \xE2\x80\xA6"), "Caf\xE9 \x97 \x80" "5 \x89 \x8C \x81 \x85"},  // an ellipsis is
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.typed.toStdString());
        type(c.typed);
        char text[128];
        GetWindowText(e, text, sizeof text);
        EXPECT_STREQ(text, c.kept);
    }
}
