// The colour dialog: each of the four states given one of the sixteen palette colours.
#include "dialogs/dialogs.h"
#include "engine/automaton.h"
#include "program/program.h"

namespace {
constexpr int firstSwatch = 10, firstState = 20, firstBox = 30, lastBox = 45;

// The swatch is drawn over the static's own painting, so that comes first.
void repaintSwatch(HWND dialog, int k) {
    HWND swatch = GetDlgItem(dialog, firstSwatch + k);
    InvalidateRect(swatch, nullptr, TRUE);
    UpdateWindow(swatch);
    paintSwatch(swatch, automaton.colourTable[static_cast<size_t>(k)]);
}
}  // namespace

void coloursCommand() { DialogBox(appInstance, "ColourDlg", mainWindow, ColourDlgProc); }

BOOL ColourDlgProc(HWND dialog, UINT message, WPARAM wParam, LPARAM) {
    switch (message) {
    case WM_INITDIALOG:
        dialogState.selectedState = 0;
        // Selected once the dialog is up.
        PostMessage(dialog, WM_COMMAND, firstState, 0);
        return TRUE;
    case WM_PAINT:
        for (int k = 0; k < 4; ++k) repaintSwatch(dialog, k);
        return FALSE;
    case WM_COMMAND:
        if (wParam == IDOK || wParam == IDCANCEL) {
            // Nothing to undo: every choice is already in the colour table.
            EndDialog(dialog, 0);
            return TRUE;
        }
        if (wParam >= firstState && wParam < firstState + 4) {
            int k = wParam - firstState;
            dialogState.selectedState = static_cast<int16_t>(k);
            CheckRadioButton(dialog, firstState, firstState + 3, wParam);
            repaintSwatch(dialog, k);
            return TRUE;
        }
        if (wParam >= firstBox && wParam <= lastBox) {
            automaton.colourTable[static_cast<size_t>(dialogState.selectedState)] = PaletteTable[wParam - firstBox];
            PostMessage(dialog, WM_COMMAND, static_cast<WPARAM>(firstState + dialogState.selectedState), 0);
            return TRUE;
        }
        return FALSE;
    }
    return FALSE;
}
