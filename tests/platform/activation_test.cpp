// Where the activation of a window goes while a modal pop-up has it disabled.
#include "platform/core/input.h"
#include "platform/resource.h"
#include "tests/platform/window_fixture.h"

using window_test::WindowTest;

namespace {

// Only gives WindowTest a name of its own for these tests.
class ActivationTest : public WindowTest {};

// A captioned 80 by 60 pop-up at 10,10, owned by owner and shown at once.
HWND popup(HWND owner) {
    HWND h = CreateWindow("TestWindow", "popup", WS_POPUP | WS_CAPTION, 10, 10, 80, 60, owner, 0, 1, nullptr);
    ShowWindow(h, SW_SHOW);
    return h;
}

}  // namespace

// Each case builds windows over a fresh owner, then activates the owner. The case passes if
// nothing is recorded, or exactly one activation of the expected window and one beep.
TEST_F(ActivationTest, AClickOnADisabledOwnerActivatesItsLastActiveEnabledPopupWithABeep) {
    struct Case {
        const char* what;
        // Builds the windows over `top` and names the window expected to be
        // activated instead (0: none, no beep).
        HWND (*build)(HWND top);
    };
    const Case cases[] = {
        {"an enabled window keeps its activation", [](HWND top) {
             popup(top);
             return HWND(0);
         }},
        {"the one pop-up", [](HWND top) {
             HWND a = popup(top);
             EnableWindow(top, FALSE);
             return a;
         }},
        {"the pop-up active last, not the newest", [](HWND top) {
             HWND a = popup(top);
             popup(top);
             // Makes a the last active pop-up, though the second one is newer.
             plat::windowActivated(a);
             EnableWindow(top, FALSE);
             return a;
         }},
        {"a hidden one passed over for the newest shown", [](HWND top) {
             HWND a = popup(top);
             HWND b = popup(top);
             // The hidden b is newer and was shown last, yet the shown a gets the activation.
             ShowWindow(b, SW_HIDE);
             EnableWindow(top, FALSE);
             return a;
         }},
        {"down a chain of modal pop-ups", [](HWND top) {
             HWND a = popup(top);
             HWND c = popup(a);
             // Disabling a, the owner of c, makes the search go on down the chain from a to c.
             EnableWindow(a, FALSE);
             EnableWindow(top, FALSE);
             return c;
         }},
        {"a disabled pop-up under the backend's own message box", [](HWND top) {
             HWND a = popup(top);
             // No enabled pop-up is left, yet the disabled a is the one activated.
             EnableWindow(a, FALSE);
             EnableWindow(top, FALSE);
             return a;
         }},
        {"the window itself under a message box", [](HWND top) {
             // With no pop-up at all, the disabled owner itself is reported activated, with a
             // beep.
             EnableWindow(top, FALSE);
             return top;
         }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        HWND owner = CreateWindow("TestWindow", "owner", WS_OVERLAPPED, 0, 0, 200, 100, 0, 0, 1, nullptr);
        ShowWindow(owner, SW_SHOW);
        HWND want = c.build(owner);
        // Cleared after building, so only the activation on the next line is counted.
        script->activations.clear();
        script->beeps = 0;
        plat::windowActivated(owner);
        EXPECT_EQ(script->activations, want ? std::vector<HWND>{want} : std::vector<HWND>{});
        EXPECT_EQ(script->beeps, want ? 1 : 0);
        DestroyWindow(owner);
    }
}

TEST_F(ActivationTest, DuringAModalDialogItsOwnerPassesTheActivationOnAndTheFocusStaysInTheDialog) {
    plat::registerDialog("Modal", plat::DialogTemplate{WS_POPUP | WS_CAPTION, 0, 0, 100, 50, "Modal",
                                                       {{"BUTTON", "OK", IDOK, BS_DEFPUSHBUTTON | WS_TABSTOP, 5, 30, 32, 14}}});
    HWND seenDialog = 0;
    // Runs once the dialog has disabled top. Activating top then must pass the activation to the
    // dialog.
    script->onModal([&](HWND d) {
        seenDialog = d;
        plat::windowActivated(top);
    });
    // After checking the focus, Enter goes to OK, and the procedure below ends the dialog with
    // IDOK.
    script->onWait([&] {
        EXPECT_EQ(GetFocus(), GetDlgItem(seenDialog, IDOK));
        // A key typed next reaches the dialog.
        plat::keyInput(seenDialog, true, VK_RETURN);
    });
    DialogBox(1, "Modal", top, [](HWND d, UINT m, WPARAM w, LPARAM) -> BOOL {
        if (m == WM_COMMAND && w == IDOK) EndDialog(d, IDOK);
        // TRUE for WM_INITDIALOG and every command; other messages are left to the default
        // handling.
        return m == WM_INITDIALOG || m == WM_COMMAND;
    });
    // Exactly one activation, passed to the dialog, with its beep.
    EXPECT_EQ(script->activations, std::vector<HWND>{seenDialog});
    EXPECT_EQ(script->beeps, 1);
    // Closed, the dialog gives the owner back its input.
    script->activations.clear();
    // After DialogBox returns, top is enabled again, so its activation is not passed on and
    // nothing is recorded.
    plat::windowActivated(top);
    EXPECT_TRUE(script->activations.empty());
}
