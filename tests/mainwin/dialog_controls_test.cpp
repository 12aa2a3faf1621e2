// Dialogs under the Qt backend: what the core draws on the dialog's surface
// and how the native controls and the core keep each other's state.
#include <QApplication>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>

#include "platform/qt/backend.h"
#include "platform/resource.h"
#include "program_fixture.h"

namespace {

plat::qt::QtBackend& qtBackend() { return *testsupport::qtBackend(); }

// Pumps the dialog's painting, as its modal loop does before it waits.
void paintNow() {
    MSG msg;
    while (PeekMessage(&msg, 0, WM_PAINT, WM_PAINT, PM_REMOVE)) DispatchMessage(&msg);
}

COLORREF dialogPixel(HWND dialog, int x, int y) { return plat::windowSurface(dialog)->row(y)[x]; }

// Ends the dialog when a check inside the script gives up early, so that a
// failure never leaves the modal loop waiting.
struct EndsDialog {
    HWND dialog;
    ~EndsDialog() {
        if (::testing::Test::HasFailure() && IsWindow(dialog) && IsWindowVisible(dialog)) EndDialog(dialog, -2);
    }
};

}  // namespace

TEST_F(ProgramTest, TheAboutBoxDrawsItsIconAndTextsOnItsSurface) {
    bool checked = false;
    script->onModal([&](HWND dialog) {
        EndsDialog guard{dialog};
        paintNow();
        // The icon at 8,8 dialog units.
        const plat::IconImage* icon = plat::iconImage(LoadIcon(1, "STRATILE"));
        ASSERT_NE(icon, nullptr);
        int ix = plat::dialogUnitsToPixelsX(8), iy = plat::dialogUnitsToPixelsY(8);
        for (int y = 0; y < 32; y += 3)
            for (int x = 0; x < 32; x += 3)
                ASSERT_EQ(dialogPixel(dialog, ix + x, iy + y), icon->pixels[static_cast<size_t>(y * 32 + x)]) << x << "," << y;
        // The first line at 30,10, left-aligned, drawn as DrawText draws it.
        int tx = plat::dialogUnitsToPixelsX(30), ty = plat::dialogUnitsToPixelsY(10);
        int tw = plat::dialogUnitsToPixelsX(125), th = plat::dialogUnitsToPixelsY(8);
        HDC screen = GetDC(0);
        HDC memory = CreateCompatibleDC(screen);
        HBITMAP bitmap = CreateCompatibleBitmap(screen, tw, th);
        HGDIOBJ old = SelectObject(memory, bitmap);
        PatBlt(memory, 0, 0, tw, th, WHITENESS);
        RECT r{0, 0, tw, th};
        DrawText(memory, "1-Dimensional Cellular Automata", -1, &r, DT_LEFT | DT_WORDBREAK);
        int ink = 0;
        for (int y = 0; y < th; ++y)
            for (int x = 0; x < tw; ++x) {
                ASSERT_EQ(dialogPixel(dialog, tx + x, ty + y), GetPixel(memory, x, y)) << x << "," << y;
                ink += GetPixel(memory, x, y) == 0;
            }
        EXPECT_GT(ink, 100);
        SelectObject(memory, old);
        DeleteObject(bitmap);
        DeleteDC(memory);
        ReleaseDC(0, screen);
        // OK is a native push button, the default one.
        auto* ok = qobject_cast<QPushButton*>(qtBackend().widgetFor(GetDlgItem(dialog, IDOK)));
        ASSERT_NE(ok, nullptr);
        EXPECT_EQ(ok->text(), "OK");
        EXPECT_TRUE(ok->isDefault());
        EXPECT_EQ(ok->geometry(), QRect(plat::dialogUnitsToPixelsX(64), plat::dialogUnitsToPixelsY(40),
                                        plat::dialogUnitsToPixelsX(32), plat::dialogUnitsToPixelsY(14)));
        ok->click();
        checked = true;
    });
    command(CM_ABOUT);
    EXPECT_TRUE(checked);
}

namespace {

BOOL ControlsDlgProc(HWND dialog, UINT message, WPARAM wParam, LPARAM) {
    switch (message) {
    case WM_INITDIALOG:
        CheckRadioButton(dialog, 11, 12, 12);
        SendDlgItemMessage(dialog, 20, EM_LIMITTEXT, 5, 0);
        SetDlgItemText(dialog, 20, "0123");
        EnableWindow(GetDlgItem(dialog, 13), FALSE);
        return TRUE;
    case WM_COMMAND:
        if (wParam == 11 || wParam == 12) {
            CheckRadioButton(dialog, 11, 12, wParam);
            return TRUE;
        }
        if (wParam == IDOK) {
            char text[16];
            GetDlgItemText(dialog, 20, text, sizeof text);
            EndDialog(dialog, std::atoi(text) * 10 + (IsDlgButtonChecked(dialog, 11) ? 1 : 2));
            return TRUE;
        }
        break;
    }
    return FALSE;
}

}  // namespace

TEST_F(ProgramTest, NativeControlsAndTheCoreKeepEachOthersState) {
    plat::registerDialog("ControlsDlg",
                         plat::DialogTemplate{WS_POPUP | WS_CAPTION, 20, 20, 120, 80, "Controls",
                                              {{"BUTTON", "&One", 11, BS_RADIOBUTTON | WS_TABSTOP, 5, 5, 50, 12},
                                               {"BUTTON", "&Two", 12, BS_RADIOBUTTON, 5, 17, 50, 12},
                                               {"BUTTON", "&Three", 13, BS_RADIOBUTTON, 5, 29, 50, 12},
                                               {"EDIT", "", 20, WS_BORDER | WS_TABSTOP, 5, 43, 100, 12},
                                               {"BUTTON", "OK", IDOK, BS_DEFPUSHBUTTON, 40, 60, 32, 14}}});
    script->onModal([](HWND dialog) {
        EndsDialog guard{dialog};
        auto widget = [&](int id) { return qtBackend().widgetFor(GetDlgItem(dialog, id)); };
        auto* one = qobject_cast<QRadioButton*>(widget(11));
        auto* two = qobject_cast<QRadioButton*>(widget(12));
        auto* edit = qobject_cast<QLineEdit*>(widget(20));
        ASSERT_TRUE(one && two && edit);
        EXPECT_FALSE(one->isChecked());
        EXPECT_TRUE(two->isChecked());
        EXPECT_FALSE(widget(13)->isEnabled());
        EXPECT_EQ(edit->text(), "0123");
        EXPECT_EQ(edit->maxLength(), 5);
        // A click on a plain radio button checks nothing by itself: the
        // dialog procedure checks it when its command arrives.
        one->click();
        EXPECT_FALSE(one->isChecked());
        paintNow();
        MSG msg;
        while (PeekMessage(&msg, 0, 0, 0, PM_REMOVE)) DispatchMessage(&msg);
        EXPECT_TRUE(one->isChecked());
        EXPECT_FALSE(two->isChecked());
        // Typing reaches the core's text; the limit holds.
        edit->setFocus();
        edit->selectAll();
        edit->insert("4567890");
        char text[16];
        GetDlgItemText(dialog, 20, text, sizeof text);
        EXPECT_STREQ(text, "45678");
        qobject_cast<QPushButton*>(widget(IDOK))->click();
    });
    EXPECT_EQ(DialogBox(1, "ControlsDlg", mainWindow, ControlsDlgProc), 456781);
}
