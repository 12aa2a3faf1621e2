// A dialog's keyboard interface in the core: Tab order over native and
// program-drawn controls, arrows in a group, mnemonics, Enter, Escape and
// Space; and how a dialog paints around its controls.
#include <functional>
#include <memory>

#include "platform/core/input.h"
#include "platform/resource.h"
#include "tests/platform/window_fixture.h"

using window_test::WindowTest;

namespace {

// What the dialog and its program-drawn control saw.
struct Seen {
    std::vector<int> commands;
    std::vector<std::string> box;  // the box's focus and key messages
};
Seen seen;

BOOL KeysDlgProc(HWND dialog, UINT message, WPARAM wParam, LPARAM) {
    if (message != WM_COMMAND) return message == WM_INITDIALOG;
    seen.commands.push_back(wParam);
    if (wParam == IDOK) EndDialog(dialog, IDOK);
    return TRUE;  // Escape's cancel is taken and ignored: only OK ends it
}

LRESULT BoxProc(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam) {
    switch (message) {
    case WM_SETFOCUS: seen.box.push_back("setfocus"); break;
    case WM_KILLFOCUS: seen.box.push_back("killfocus"); break;
    case WM_KEYDOWN: seen.box.push_back("down" + std::to_string(wParam)); break;
    case WM_KEYUP: seen.box.push_back("up" + std::to_string(wParam)); break;
    case WM_GETDLGCODE: return GetDlgCtrlID(hwnd) == 31 ? DLGC_WANTARROWS : 0;
    }
    return DefWindowProc(hwnd, message, wParam, lParam);
}

class DialogKeysTest : public WindowTest {
protected:
    void SetUp() override {
        WindowTest::SetUp();
        seen = {};
        WNDCLASS wc{};
        wc.lpfnWndProc = BoxProc;
        wc.hbrBackground = static_cast<HBRUSH>(GetStockObject(WHITE_BRUSH));
        wc.lpszClassName = "KeyBox";
        RegisterClass(&wc);
        plat::registerDialog(
            "KeysDlg",
            plat::DialogTemplate{WS_POPUP | WS_CAPTION, 0, 0, 200, 120, "Keys",
                                 {{"BUTTON", "", -1, BS_GROUPBOX | WS_GROUP, 2, 2, 90, 60},
                                  {"BUTTON", "&Alpha", 11, BS_RADIOBUTTON | WS_GROUP | WS_TABSTOP, 5, 5, 50, 12},
                                  {"BUTTON", "&Beta", 12, BS_RADIOBUTTON, 5, 17, 50, 12},
                                  {"STATIC", "label", 13, SS_LEFT, 5, 29, 50, 8},
                                  {"BUTTON", "&Gamma", 14, BS_RADIOBUTTON, 5, 41, 50, 12},
                                  {"STATIC", "&Text:", -1, SS_LEFT | WS_GROUP, 100, 5, 30, 8},
                                  {"EDIT", "", 20, WS_BORDER | WS_GROUP | WS_TABSTOP, 100, 15, 60, 12},
                                  {"BUTTON", "&Off", 21, BS_PUSHBUTTON | WS_GROUP | WS_TABSTOP, 100, 30, 30, 12},
                                  {"KeyBox", "", 30, WS_GROUP | WS_TABSTOP, 100, 45, 12, 12},
                                  {"KeyBox", "", 31, WS_GROUP, 115, 45, 12, 12},
                                  {"BUTTON", "Save && &go", 22, BS_PUSHBUTTON | WS_GROUP | WS_TABSTOP, 100, 60, 50, 14},
                                  {"BUTTON", "OK", IDOK, BS_DEFPUSHBUTTON | WS_GROUP | WS_TABSTOP, 5, 100, 32, 14}}});
    }

    // Runs the dialog; each step acts once the loop has handled the one before.
    void run(std::vector<std::function<void(HWND)>> steps) {
        auto dialog = std::make_shared<HWND>(0);
        script->onModal([dialog, first = steps.front()](HWND d) {
            *dialog = d;
            EnableWindow(GetDlgItem(d, 21), FALSE);
            first(d);
        });
        for (size_t i = 1; i < steps.size(); ++i) script->onWait([dialog, step = steps[i]] { step(*dialog); });
        EXPECT_EQ(DialogBox(1, "KeysDlg", top, KeysDlgProc), IDOK);
    }

    static void key(HWND d, WPARAM vk, unsigned modifiers = 0) {
        plat::keyInput(d, true, vk, modifiers);
        plat::keyInput(d, false, vk, modifiers);
    }
};

}  // namespace

TEST_F(DialogKeysTest, TabGoesRoundTheEnabledTabStopsOfBothKindsAndShiftTabBack) {
    std::vector<int> forward, backward;
    auto at = [](HWND d) { return GetDlgCtrlID(GetFocus()) + 0 * d; };
    std::vector<std::function<void(HWND)>> steps;
    for (int i = 0; i < 6; ++i)
        steps.push_back([&, at](HWND d) {
            forward.push_back(at(d));
            key(d, VK_TAB);
        });
    for (int i = 0; i < 6; ++i)
        steps.push_back([&, at](HWND d) {
            backward.push_back(at(d));
            key(d, VK_TAB, plat::KeyShift);
        });
    steps.push_back([](HWND d) { EndDialog(d, IDOK); });
    run(steps);
    // The disabled "&Off" and the box without a tab stop are passed over.
    EXPECT_EQ(forward, (std::vector<int>{11, 20, 30, 22, IDOK, 11}));
    EXPECT_EQ(backward, (std::vector<int>{20, 11, IDOK, 22, 30, 20}));
    // The program-drawn box heard of its focus both times it came and went;
    // each Tab pressed on it is released on it too.
    EXPECT_EQ(seen.box,
              (std::vector<std::string>{"setfocus", "killfocus", "up9", "setfocus", "killfocus", "up9"}));
}

TEST_F(DialogKeysTest, KeysReachTheFocusedProgramControlAndSpaceClicksAButton) {
    run({[](HWND d) { SetFocus(GetDlgItem(d, 30)); key(d, VK_SPACE); key(d, 'Q'); },
         [](HWND d) {
             SetFocus(GetDlgItem(d, 22));
             plat::keyInput(d, true, VK_SPACE);
         },
         [](HWND d) {
             // Pressed while the key is down, clicked when it comes up.
             EXPECT_EQ(SendDlgItemMessage(d, 22, BM_GETSTATE, 0, 0) & 4, 4);
             EXPECT_TRUE(seen.commands.empty());
             plat::keyInput(d, false, VK_SPACE);
         },
         [](HWND d) {
             EXPECT_EQ(SendDlgItemMessage(d, 22, BM_GETSTATE, 0, 0) & 4, 0);
             EXPECT_EQ(seen.commands, std::vector<int>{22});
             // A release without its press clicks nothing.
             plat::keyInput(d, false, VK_SPACE);
         },
         [](HWND d) { EXPECT_EQ(seen.commands, std::vector<int>{22}); EndDialog(d, IDOK); }});
    // 'Q' is no mnemonic here, so the box has it.
    EXPECT_EQ(seen.box, (std::vector<std::string>{"setfocus", "down32", "up32", "down81", "up81", "killfocus"}));
}

TEST_F(DialogKeysTest, MnemonicsActivateTheirControls) {
    run({[](HWND d) { key(d, 'B'); },
         [](HWND d) {
             // A radio button takes the focus and is clicked.
             EXPECT_EQ(GetFocus(), GetDlgItem(d, 12));
             EXPECT_EQ(seen.commands, std::vector<int>{12});
             key(d, 'O');  // the disabled push button
             key(d, 'S');  // "&&" is a plain ampersand, no mnemonic
             key(d, 'G', plat::KeyControl);
         },
         [](HWND d) {
             EXPECT_EQ(seen.commands, std::vector<int>{12});
             key(d, 'T');
         },
         [](HWND d) {
             // A label hands the focus to the control after it.
             EXPECT_EQ(GetFocus(), GetDlgItem(d, 20));
             key(d, 'G');  // in an edit box a plain letter is text
         },
         [](HWND d) {
             EXPECT_EQ(seen.commands, std::vector<int>{12});
             key(d, 'G', plat::KeyAlt);  // with Alt it is a mnemonic again; both kinds share 'G'
         },
         [](HWND d) {
             // The first control with the letter after the focus: the push button, clicked, focus kept.
             EXPECT_EQ(seen.commands, (std::vector<int>{12, 22}));
             EXPECT_EQ(GetFocus(), GetDlgItem(d, 20));
             SetFocus(GetDlgItem(d, 22));
             key(d, 'G');
         },
         [](HWND d) {
             // Onwards from the focus it goes round to the radio button.
             EXPECT_EQ(seen.commands, (std::vector<int>{12, 22, 14}));
             EXPECT_EQ(GetFocus(), GetDlgItem(d, 14));
             EndDialog(d, IDOK);
         }});
}

TEST_F(DialogKeysTest, ArrowsMoveWithinTheGroupAndClickTheRadioButtonsTheyReach) {
    run({[](HWND d) { key(d, VK_DOWN); },
         [](HWND d) {
             EXPECT_EQ(GetFocus(), GetDlgItem(d, 12));
             key(d, VK_DOWN);  // over the label, which cannot hold the focus
         },
         [](HWND d) {
             EXPECT_EQ(GetFocus(), GetDlgItem(d, 14));
             key(d, VK_RIGHT);  // round within the group
         },
         [](HWND d) {
             EXPECT_EQ(GetFocus(), GetDlgItem(d, 11));
             key(d, VK_UP);
         },
         [](HWND d) {
             EXPECT_EQ(GetFocus(), GetDlgItem(d, 14));
             EXPECT_EQ(seen.commands, (std::vector<int>{12, 14, 11, 14}));
             SetFocus(GetDlgItem(d, 30));
             key(d, VK_DOWN);  // a box alone in its group stays
         },
         [](HWND d) {
             EXPECT_EQ(GetFocus(), GetDlgItem(d, 30));
             EndDialog(d, IDOK);
         }});
}

TEST_F(DialogKeysTest, EnterPressesTheFocusedPushButtonElseOKAndEscapeSendsCancel) {
    run({[](HWND d) {
             SetFocus(GetDlgItem(d, 22));
             key(d, VK_RETURN);
             key(d, VK_ESCAPE);
         },
         [](HWND d) {
             EXPECT_EQ(seen.commands, (std::vector<int>{22, IDCANCEL}));
             EXPECT_TRUE(IsWindowVisible(d));  // the procedure ignored the cancel
             SetFocus(GetDlgItem(d, 20));
             EnableWindow(GetDlgItem(d, IDOK), FALSE);
             key(d, VK_RETURN);
         },
         [](HWND d) {
             EXPECT_EQ(seen.commands, (std::vector<int>{22, IDCANCEL}));  // a disabled default button is not pressed
             EnableWindow(GetDlgItem(d, IDOK), TRUE);
             key(d, VK_RETURN);
         }});
    EXPECT_EQ(seen.commands, (std::vector<int>{22, IDCANCEL, IDOK}));
}

TEST_F(DialogKeysTest, TheDialogErasesAroundItsControlsAndAGroupBoxShowsWhatIsInside) {
    COLORREF label = 0, inside = 0, dialogArea = 0;
    run({[&](HWND d) {
        MSG msg;
        while (PeekMessage(&msg, 0, WM_PAINT, WM_PAINT, PM_REMOVE)) DispatchMessage(&msg);
        // Drawn onto the label from outside its painting, and into the group box.
        HDC dc = GetDC(GetDlgItem(d, 13));
        SetPixel(dc, 1, 1, RGB(255, 0, 0));
        ReleaseDC(GetDlgItem(d, 13), dc);
        dc = GetDC(d);
        SetPixel(dc, 10, 40, RGB(0, 255, 0));
        SetPixel(dc, 260, 200, RGB(0, 0, 255));
        ReleaseDC(d, dc);
        // The dialog alone repaints: its own area and the group box's inside
        // are erased, the label keeps what was drawn on it.
        InvalidateRect(d, nullptr, TRUE);
        ValidateRect(GetDlgItem(d, 13), nullptr);
        while (PeekMessage(&msg, 0, WM_PAINT, WM_PAINT, PM_REMOVE)) DispatchMessage(&msg);
        RECT r;
        GetWindowRect(GetDlgItem(d, 13), &r);
        POINT p{r.left + 1, r.top + 1};
        ScreenToClient(d, &p);
        label = plat::windowSurface(d)->row(p.y)[p.x];
        inside = plat::windowSurface(d)->row(40)[10];
        dialogArea = plat::windowSurface(d)->row(200)[260];
        EndDialog(d, IDOK);
    }});
    EXPECT_EQ(label, RGB(255, 0, 0));
    EXPECT_EQ(inside, GetSysColor(COLOR_WINDOW));
    EXPECT_EQ(dialogArea, GetSysColor(COLOR_WINDOW));
}

TEST_F(DialogKeysTest, TabLeavesTheGroupAndEntersARadioGroupAtItsCheckedButton) {
    std::vector<int> at;
    auto tab = [&at](WPARAM modifiers) {
        return [&at, modifiers](HWND d) {
            at.push_back(GetDlgCtrlID(GetFocus()));
            key(d, VK_TAB, static_cast<unsigned>(modifiers));
        };
    };
    run({[](HWND d) {
             CheckDlgButton(d, 14, 1);
             SetFocus(GetDlgItem(d, 20));
             key(d, VK_TAB, plat::KeyShift);
         },
         tab(plat::KeyShift), tab(0), tab(0),
         [&at](HWND d) {
             at.push_back(GetDlgCtrlID(GetFocus()));
             EndDialog(d, IDOK);
         }});
    // From the edit box back to "&Gamma", the checked one; on back to OK, not
    // to "&Alpha" of Gamma's own group; and forward again.
    EXPECT_EQ(at, (std::vector<int>{14, IDOK, 14, 20}));
    // Tab only moved the focus: nothing was clicked.
    EXPECT_TRUE(seen.commands.empty());
}

TEST_F(DialogKeysTest, AControlThatAsksForTheArrowsGetsThem) {
    run({[](HWND d) {
             SetFocus(GetDlgItem(d, 31));
             key(d, VK_DOWN);
             key(d, VK_LEFT);
         },
         [](HWND d) {
             EXPECT_EQ(GetFocus(), GetDlgItem(d, 31));
             EndDialog(d, IDOK);
         }});
    EXPECT_EQ(seen.box, (std::vector<std::string>{"setfocus", "down40", "up40", "down37", "up37"}));
}
