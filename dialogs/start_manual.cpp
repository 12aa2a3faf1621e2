// The manual start-line dialog: a background state and a pattern of digits,
// centred or repeated, laid into the start line.
#include <algorithm>
#include <cstring>

#include "dialogs/dialogs.h"
#include "engine/automaton.h"
#include "program/program.h"

namespace {
// The background digit shows in control 10, clicking control 11 cycles it, and the two radio
// buttons choose Centre or Repeat.
constexpr int backgroundDigit = 10, backgroundButton = 11, patternBox = 12, centreButton = 13, repeatButton = 14;

void showBackground(HWND dialog) {
    char digit[2] = {static_cast<char>('0' + dialogState.backgroundValue), 0};
    SetDlgItemText(dialog, backgroundDigit, digit);
}

void showMode(HWND dialog) {
    CheckRadioButton(dialog, centreButton, repeatButton, dialogState.centrePattern ? centreButton : repeatButton);
}
}  // namespace

// Repeat sets cell i to pattern digit i mod n. Centre fills the background and then writes the
// pattern at offset (room - n) / 2. For example, "12" centred with room 10 lands in cells 4 and 5.
void layStartLine(int16_t* line, int lineWidth, int capacity, const char* pattern, bool centre, int background,
                  int centringWidth) {
    if (!line || capacity <= 0) return;
    const int width = std::clamp(lineWidth, 0, capacity);
    const int n = static_cast<int>(std::strlen(pattern));
    if (!centre && n > 0) {
        for (int i = 0; i < width; ++i) line[i] = static_cast<int16_t>(pattern[i % n] - '0');
        return;
    }
    // An empty pattern has nothing to repeat: Repeat then gives the background, like Centre.
    for (int i = 0; i < width; ++i) line[i] = static_cast<int16_t>(background);
    if (!centre) return;
    // A window wider than the screen centres within what the line holds.
    const int room = std::min(centringWidth, capacity);
    // When the pattern is longer than the room, the offset is 0 and the pattern starts at the left
    // edge.
    const int offset = std::max(0, (room - n) / 2);
    // The bound is capacity rather than width, so a centred pattern stops only at the end of the
    // line's storage.
    for (int i = 0; i < n && offset + i < capacity; ++i) line[offset + i] = static_cast<int16_t>(pattern[i] - '0');
}

void manualStartLineDialog(int clientWidth) {
    DialogBoxParam(appInstance, "CellDlg", mainWindow, CellDlgProc, clientWidth);
}

BOOL CellDlgProc(HWND dialog, UINT message, WPARAM wParam, LPARAM lParam) {
    DialogState& s = dialogState;
    switch (message) {
    case WM_INITDIALOG:
        showBackground(dialog);
        showMode(dialog);
        // The limit matches the buffer size; the terminator written on OK keeps the text to 79
        // characters.
        SendDlgItemMessage(dialog, patternBox, EM_LIMITTEXT, 80, 0);
        SetDlgItemText(dialog, patternBox, s.patternText);
        // The client width arrives as the DialogBoxParam value, and only its low 16 bits are kept.
        s.centringWidth = LOWORD(lParam);
        return TRUE;
    case WM_COMMAND:
        switch (wParam) {
        case backgroundButton:
            // Each click steps the background through 0..3 and wraps from 3 to 0.
            s.backgroundValue = static_cast<int16_t>((s.backgroundValue + 1) % 4);
            showBackground(dialog);
            return TRUE;
        case centreButton:
        case repeatButton:
            s.centrePattern = wParam == centreButton ? 1 : 0;
            showMode(dialog);
            return TRUE;
        case IDOK:
            // Kept whether or not it is valid: the next opening shows it again.
            GetDlgItemText(dialog, patternBox, s.patternText, sizeof s.patternText);
            s.patternText[sizeof s.patternText - 1] = 0;
            // An empty pattern passes this check, and layStartLine then gives a line of background
            // cells.
            for (const char* c = s.patternText; *c; ++c) {
                if (*c < '0' || *c > '3') {
                    MessageBox(GetFocus(), "Invalid Cell Value (must be 0 - 3)", "Stratile", MB_OK | MB_ICONEXCLAMATION);
                    return TRUE;
                }
            }
            // The line is laid at the automaton's current width, and the dialog closes with code 1
            // only after that.
            layStartLine(automaton.startLine, automaton.lineWidth, automaton.lineCapacity, s.patternText,
                         s.centrePattern != 0, s.backgroundValue, s.centringWidth);
            EndDialog(dialog, 1);
            return TRUE;
        case IDCANCEL:
            EndDialog(dialog, 0);
            return TRUE;
        }
        return FALSE;
    }
    return FALSE;
}
