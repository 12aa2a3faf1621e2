// Modal dialogs from templates, their keyboard interface, and edit boxes.
#include "platform/core/input.h"
#include "platform/resource.h"
#include "tests/platform/window_fixture.h"

using window_test::WindowTest;

namespace {

// Hands the WM_INITDIALOG parameter to static 10 as its text. Ends the dialog with 100 plus the
// command id for IDOK, IDCANCEL or button 20, so each way out gives its own result: 101, 102 or
// 120.
BOOL TestDlgProc(HWND dialog, UINT message, WPARAM wParam, LPARAM lParam) {
    if (message == WM_INITDIALOG) {
        SetDlgItemText(dialog, 10, reinterpret_cast<const char*>(lParam));
        return TRUE;
    }
    if (message == WM_COMMAND && (wParam == IDOK || wParam == IDCANCEL || wParam == 20)) {
        EndDialog(dialog, 100 + wParam);
        return TRUE;
    }
    return FALSE;
}

// Control 11 is the first control with WS_TABSTOP, so it takes the focus when the dialog opens;
// IDOK is the default push button that Enter picks.
void registerTestDialog() {
    plat::registerDialog("TestDlg", plat::DialogTemplate{WS_POPUP | WS_CAPTION, 20, 20, 100, 60, "Test",
                                                         {{"STATIC", "", 10, SS_LEFT, 5, 5, 90, 8},
                                                          {"EDIT", "", 11, WS_BORDER | WS_TABSTOP, 5, 15, 90, 12},
                                                          {"BUTTON", "Go", 20, BS_PUSHBUTTON, 5, 40, 30, 14},
                                                          {"BUTTON", "OK", IDOK, BS_DEFPUSHBUTTON, 50, 40, 30, 14}}});
}

}  // namespace

TEST_F(WindowTest, ModalDialogsRunUntilEndDialogAndTakeEnterAndEscape) {
    registerTestDialog();
    struct Case {
        WPARAM key;
        int result;
    };
    // Enter ends the dialog through IDOK (101) and Escape through IDCANCEL (102).
    for (Case c : {Case{VK_RETURN, 101}, Case{VK_ESCAPE, 102}}) {
        HWND seen = 0;
        // The key arrives while the dialog's own loop runs.
        script->onModal([&](HWND dialog) {
            // Kept so that the wait callback knows where to send the key, and so that the test can
            // check afterwards that the dialog was destroyed.
            seen = dialog;
            char text[32];
            GetDlgItemText(dialog, 10, text, sizeof text);
            EXPECT_STREQ(text, "hello");
            EXPECT_EQ(GetFocus(), GetDlgItem(dialog, 11));  // the first tab stop
            // The owner stays disabled while the modal loop runs, and is enabled again once
            // DialogBoxParam returns.
            EXPECT_FALSE(IsWindowEnabled(top));
        });
        script->onWait([&] { plat::keyInput(seen, true, c.key); });
        // The lower-case name still finds the template registered as "TestDlg".
        EXPECT_EQ(DialogBoxParam(1, "testdlg", top, TestDlgProc, reinterpret_cast<LPARAM>("hello")), c.result);
        EXPECT_FALSE(IsWindow(seen));
        EXPECT_TRUE(IsWindowEnabled(top));
    }
    // A click on a button reaches the dialog procedure as its command.
    script->onModal([](HWND dialog) { plat::controlClicked(GetDlgItem(dialog, 20)); });
    // Button 20 gives 100 + 20.
    EXPECT_EQ(DialogBoxParam(1, "TestDlg", top, TestDlgProc, reinterpret_cast<LPARAM>("")), 120);
}

TEST_F(WindowTest, AnUnknownTemplateFailsLoudlyInDebugBuilds) {
    // Release builds get -1 back; debug builds stop with the message.
    EXPECT_DEBUG_DEATH(EXPECT_EQ(DialogBox(1, "NoSuchDialog", top, TestDlgProc), -1), "no dialog template");
}

TEST_F(WindowTest, ADialogLeftWaitingWithNothingScriptedIsEndedNotHung) {
    registerTestDialog();
    // With strict mode off, a wait that has nothing scripted ends the dialog with -1 instead of
    // failing the test, and exactly one such wait is counted.
    script->setStrict(false);
    script->onModal([](HWND) {});
    EXPECT_EQ(DialogBoxParam(1, "TestDlg", top, TestDlgProc, reinterpret_cast<LPARAM>("")), -1);
    EXPECT_EQ(script->waits, 1);
}

TEST_F(WindowTest, EditBoxesKeepToTheirLimit) {
    HWND edit = CreateWindow("EDIT", "", WS_CHILD | WS_VISIBLE, 0, 0, 50, 12, top, 12, 1, nullptr);
    SendMessage(edit, EM_LIMITTEXT, 5, 0);
    SetWindowText(edit, "123456789");
    char text[16];
    GetWindowText(edit, text, sizeof text);
    EXPECT_STREQ(text, "12345");
    // Three bytes hold two characters and the terminator, and the return value counts only the
    // characters.
    EXPECT_EQ(GetWindowText(edit, text, 3), 2);  // the buffer's size bounds the copy
    EXPECT_STREQ(text, "12");
}

TEST_F(WindowTest, MessageBoxesAndFileDialogsGoToTheBackend) {
    script->answerMessageBox(IDOK);
    EXPECT_EQ(MessageBox(top, "Replace?", "Stratile", MB_OKCANCEL | MB_ICONQUESTION), IDOK);
    ASSERT_EQ(script->boxes.size(), 1u);
    EXPECT_EQ(script->boxes[0].owner, top);
    EXPECT_EQ(script->boxes[0].text, "Replace?");
    // The style's button part and icon part are each recorded and checked on their own.
    EXPECT_EQ(script->boxes[0].buttons(), MB_OKCANCEL);
    EXPECT_EQ(script->boxes[0].icon(), MB_ICONQUESTION);

    char name[16] = "";
    OPENFILENAME ofn{};
    ofn.hwndOwner = top;
    // Each description and pattern ends in NUL, and the list ends in a double NUL; this gives the
    // two pairs checked below.
    ofn.lpstrFilter = "Rule files (*.RUL)\0*.RUL\0All files (*.*)\0*.*\0";
    ofn.nFilterIndex = 1;
    ofn.lpstrFile = name;
    ofn.nMaxFile = sizeof name;
    ofn.lpstrDefExt = "RUL";
    ofn.Flags = OFN_HIDEREADONLY | OFN_CREATEPROMPT;
    script->chooseFile("/tmp/a/b.RUL");
    ASSERT_TRUE(GetSaveFileName(&ofn));
    EXPECT_STREQ(name, "/tmp/a/b.RUL");
    // "/tmp/a/" is 7 characters, so the name starts at 7 and the extension after the dot at 9.
    EXPECT_EQ(ofn.nFileOffset, 7);
    EXPECT_EQ(ofn.nFileExtension, 9);
    const plat::FileDialogRequest& asked = script->fileDialogs.at(0);
    EXPECT_TRUE(asked.save);
    // OFN_CREATEPROMPT was set, but OFN_FILEMUSTEXIST and OFN_OVERWRITEPROMPT were not.
    EXPECT_TRUE(asked.createPrompt);
    EXPECT_FALSE(asked.mustExist);
    EXPECT_FALSE(asked.overwritePrompt);
    EXPECT_EQ(asked.defaultExtension, "RUL");
    ASSERT_EQ(asked.filters.size(), 2u);
    EXPECT_EQ(asked.filters[1], (std::pair<std::string, std::string>{"All files (*.*)", "*.*"}));
    // A path that does not fit the caller's buffer is refused, not cut.
    script->chooseFile("/tmp/a/much-too-long-a-name.RUL");
    // The path is longer than the 15 characters that `name` can hold, so the earlier path stays in
    // place.
    EXPECT_FALSE(GetOpenFileName(&ofn));
    EXPECT_STREQ(name, "/tmp/a/b.RUL");
    script->cancelFileDialog();
    // Cancelling also returns FALSE.
    EXPECT_FALSE(GetOpenFileName(&ofn));
}
