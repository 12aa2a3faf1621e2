// The rule type dialog: records the type by which the next new run forms its rule.
#include "dialogs/dialogs.h"
#include "engine/automaton.h"
#include "program/program.h"

namespace {
constexpr int firstButton = 11, lastButton = 16;

void choose(HWND dialog, int id) {
    CheckRadioButton(dialog, firstButton, lastButton, id);
    dialogState.pendingType = static_cast<int16_t>(id);
}
}  // namespace

void ruleTypeCommand() { DialogBox(appInstance, "RuleType", mainWindow, RuleTypeDlgProc); }

BOOL RuleTypeDlgProc(HWND dialog, UINT message, WPARAM wParam, LPARAM) {
    switch (message) {
    case WM_INITDIALOG:
        // A seeded generator no longer gives the sequence these types promise.
        if (automaton.timeSeeded) {
            EnableWindow(GetDlgItem(dialog, 10 + RuleRandom1), FALSE);
            EnableWindow(GetDlgItem(dialog, 10 + RuleEnhanced1), FALSE);
        }
        choose(dialog, automaton.ruleType + 10);
        return TRUE;
    case WM_COMMAND:
        if (wParam >= firstButton && wParam <= lastButton) {
            choose(dialog, wParam);
            return FALSE;
        }
        if (wParam == IDOK) {
            automaton.ruleType = static_cast<int16_t>(dialogState.pendingType - 10);
            EndDialog(dialog, 0);
            return TRUE;
        }
        // Escape's cancel too: OK is the only way out.
        return FALSE;
    }
    return FALSE;
}
