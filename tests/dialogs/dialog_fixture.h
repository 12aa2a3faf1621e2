// The program started afresh for each test, with helpers to reach a dialog's
// controls as the core holds them and as Qt shows them, and to type at it.
#pragma once

#include <functional>

#include <QApplication>
#include <QTest>
#include <QWidget>

#include "dialogs/dialogs.h"
#include "platform/core/input.h"
#include "platform/qt/backend.h"
#include "platform/resource.h"
#include "tests/mainwin/program_fixture.h"

class DialogTest : public ProgramTest {
public:
    static plat::qt::QtBackend& qt() { return *testsupport::qtBackend(); }
    static QWidget* widget(HWND dialog, int id) { return qt().widgetFor(GetDlgItem(dialog, id)); }

    // Pumps the dialog's painting, as its loop does before it waits.
    static void paintNow() {
        MSG msg;
        while (PeekMessage(&msg, 0, WM_PAINT, WM_PAINT, PM_REMOVE)) DispatchMessage(&msg);
    }
    static COLORREF dialogPixel(HWND dialog, int x, int y) { return plat::windowSurface(dialog)->row(y)[x]; }
    // Where a control's client area lies on the dialog's surface.
    static RECT controlRect(HWND dialog, int id) {
        plat::WindowView v;
        plat::viewWindow(GetDlgItem(dialog, id), &v);
        return v.rect;
    }
    // A key pressed and released on the widget that has Qt's focus, as the
    // keyboard does it (shortcuts first, then the widget).
    static void typeKey(Qt::Key key, Qt::KeyboardModifiers modifiers = Qt::NoModifier) {
        QWidget* target = QApplication::focusWidget();
        ASSERT_NE(target, nullptr) << "no widget has Qt's focus";
        QTest::keyClick(target, key, modifiers);
    }
    // A click of the left button at a point of a widget, with the focus
    // change a real click makes.
    static void clickAt(QWidget* w, QPoint at) { QTest::mouseClick(w, Qt::LeftButton, Qt::NoModifier, at); }
    static void clickOn(QWidget* w) { clickAt(w, w->rect().center()); }
    // Qt's focus sits where the core's focus is.
    static ::testing::AssertionResult qtFocusFollowsCore() {
        QApplication::processEvents();
        QWidget* want = qt().focusWidgetFor(GetFocus());
        if (QApplication::focusWidget() == want) return ::testing::AssertionSuccess();
        return ::testing::AssertionFailure() << "Qt's focus is not on the widget of the core's focus";
    }

protected:
    // Runs the modal dialog that `open` brings up: `steps` act one after the
    // other, the first when it is up and each next one when its loop has
    // handled what the one before did and waits again. A failing step ends
    // the dialog, so that no loop is left waiting.
    void inDialog(std::vector<std::function<void(HWND)>> steps) {
        auto dialog = std::make_shared<HWND>(0);
        auto guard = [dialog](const std::function<void(HWND)>& step) {
            step(*dialog);
            if (::testing::Test::HasFailure() && IsWindow(*dialog) && IsWindowVisible(*dialog)) EndDialog(*dialog, -2);
        };
        script->onModal([dialog, guard, first = steps.front()](HWND d) {
            *dialog = d;
            // The window system makes the new window the active one.
            QApplication::processEvents();
            guard(first);
        });
        for (size_t i = 1; i < steps.size(); ++i) script->onWait([guard, step = steps[i]] { guard(step); });
    }
};
