// Help and the About box.
#include "engine/automaton.h"
#include "mainwin/mainproc.h"
#include "program/program.h"

void helpContentsCommand() {
    WinHelp(mainWindow, "STRATILE.HLP", HELP_CONTENTS, 0);
    // Only the run state changes here; the run loop acts on RestartPage after the help window is
    // up.
    automaton.runState = RestartPage;
}

void helpRegisterCommand() {
    // Opens the topic with context number 52, in the help window named after the '>'.
    WinHelp(mainWindow, "STRATILE.HLP>wnd_reg", HELP_CONTEXT, 52);
    automaton.runState = RestartPage;
}

// DialogBox is modal: it returns only once AboutDlgProc calls EndDialog.
void aboutCommand() { DialogBox(appInstance, "AboutBox", mainWindow, AboutDlgProc); }

BOOL AboutDlgProc(HWND dialog, UINT message, WPARAM wParam, LPARAM) {
    switch (message) {
    case WM_INITDIALOG:
        // TRUE lets the dialog manager give the focus to the first control.
        return TRUE;
    case WM_COMMAND:
        if (wParam == IDOK || wParam == IDCANCEL) {
            EndDialog(dialog, 0);
            return TRUE;
        }
        break;
    }
    return FALSE;
}
