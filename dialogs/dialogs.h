// The settings dialogs: rule type and manual rule, start-line type and manual
// start line, colours with their colour boxes.
#pragma once

#include <cstdint>

#include "platform/win16.h"

// What the manual start-line dialog keeps from one opening to the next, and
// what the dialogs hold while they are open.
struct DialogState {
    int16_t backgroundValue = 0;  // the state of cells the pattern leaves in Centre mode
    char patternText[80] = "";    // the pattern as last entered, at most 79 characters
    int16_t centrePattern = 1;    // nonzero: Centre mode; zero: Repeat mode
    // While a dialog is open.
    uint16_t centringWidth = 0;   // manual start line: the width a pattern is centred in
    int16_t pendingType = 0;      // type dialogs: the id of the checked button
    int16_t workingRule[10] = {};  // manual rule: the entries being edited
    int16_t selectedState = 0;    // colours: the state a colour box sets
};
extern DialogState dialogState;
void resetDialogState();

BOOL RuleTypeDlgProc(HWND dialog, UINT message, WPARAM wParam, LPARAM lParam);
BOOL RuleDlgProc(HWND dialog, UINT message, WPARAM wParam, LPARAM lParam);
BOOL CellValueDlgProc(HWND dialog, UINT message, WPARAM wParam, LPARAM lParam);
BOOL CellDlgProc(HWND dialog, UINT message, WPARAM wParam, LPARAM lParam);
BOOL ColourDlgProc(HWND dialog, UINT message, WPARAM wParam, LPARAM lParam);

// The colour box ("ColourBox"): a square of the palette colour of its control
// id (30 + palette index) that reports a click or the Space key to its parent
// as the command of its id.
LRESULT ColourBoxWndProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam);
void registerColourBoxClass(HINSTANCE instance);
// Fills the window's client rectangle with the colour inside a one-pixel
// outline of the DC's current pen, drawing from outside the window's painting.
void paintSwatch(HWND window, COLORREF colour);

// Lays the pattern (its characters all in "0123") into the first `lineWidth`
// cells of `line`, which holds `capacity` cells: centred in `centringWidth`
// over a background, or repeated. Writes nothing past `capacity`.
void layStartLine(int16_t* line, int lineWidth, int capacity, const char* pattern, bool centre, int background,
                  int centringWidth);

// The Options commands.
void ruleTypeCommand();
void startLineCommand();
void coloursCommand();
// The new run's manual steps: a rule by hand; a start line centred in this width.
void manualRuleDialog();
void manualStartLineDialog(int clientWidth);
