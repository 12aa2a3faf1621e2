// The manual rule dialog: each of the ten rule entries set by clicking its button.
#include "dialogs/dialogs.h"
#include "engine/automaton.h"
#include "program/program.h"

namespace {
void showEntry(HWND dialog, int k) {
    char digit[2] = {static_cast<char>('0' + dialogState.workingRule[k]), 0};
    SetDlgItemText(dialog, 10 + k, digit);
}
}  // namespace

void manualRuleDialog() { DialogBox(appInstance, "RuleDlg", mainWindow, RuleDlgProc); }

BOOL RuleDlgProc(HWND dialog, UINT message, WPARAM wParam, LPARAM) {
    switch (message) {
    case WM_INITDIALOG:
        for (int k = 0; k < 10; ++k) {
            // The edits go into a copy in dialogState, so Cancel leaves automaton.ruleTable as it
            // was.
            dialogState.workingRule[k] = automaton.ruleTable[static_cast<size_t>(k)];
            showEntry(dialog, k);
        }
        return TRUE;
    case WM_COMMAND:
        if (wParam >= 20 && wParam <= 29) {
            int k = wParam - 20;
            // Button 20 + k cycles entry k through 0, 1, 2, 3 and back, e.g. 3 becomes (3 + 1) % 4
            // = 0, and the digit in control 10 + k is redrawn.
            dialogState.workingRule[k] = static_cast<int16_t>((dialogState.workingRule[k] + 1) % 4);
            showEntry(dialog, k);
            return FALSE;
        }
        if (wParam == IDOK) {
            // Only OK copies the ten edited entries back into the automaton.
            for (int k = 0; k < 10; ++k) automaton.ruleTable[static_cast<size_t>(k)] = dialogState.workingRule[k];
            EndDialog(dialog, 1);
            return TRUE;
        }
        if (wParam == IDCANCEL) {
            EndDialog(dialog, 0);
            return TRUE;
        }
        return FALSE;
    }
    return FALSE;
}
