// The start-line type dialog: records the type by which the next new run forms its first line.
#include "dialogs/dialogs.h"
#include "engine/automaton.h"
#include "program/program.h"

namespace {
// The button ids are the type plus 10, so ids 11..14 stand for StartFixed to StartRandom2.
constexpr int firstButton = 11, lastButton = 14;

void choose(HWND dialog, int id) {
    CheckRadioButton(dialog, firstButton, lastButton, id);
    dialogState.pendingType = static_cast<int16_t>(id);
}
}  // namespace

void startLineCommand() { DialogBox(appInstance, "CellValue", mainWindow, CellValueDlgProc); }

BOOL CellValueDlgProc(HWND dialog, UINT message, WPARAM wParam, LPARAM) {
    switch (message) {
    case WM_INITDIALOG:
        // With a clock seed the StartRandom1 button is disabled, yet choose below still checks
        // whatever type is stored.
        if (automaton.timeSeeded) EnableWindow(GetDlgItem(dialog, 10 + StartRandom1), FALSE);
        choose(dialog, automaton.startLineType + 10);
        return TRUE;
    case WM_COMMAND:
        if (wParam >= firstButton && wParam <= lastButton) {
            choose(dialog, wParam);
            return FALSE;
        }
        if (wParam == IDOK) {
            // Only OK stores the choice, and subtracting 10 from the button id turns it back into
            // a type.
            automaton.startLineType = static_cast<int16_t>(dialogState.pendingType - 10);
            EndDialog(dialog, 0);
            return TRUE;
        }
        // IDCANCEL has no branch here, so Cancel and Escape leave the dialog open.
        return FALSE;
    }
    return FALSE;
}
