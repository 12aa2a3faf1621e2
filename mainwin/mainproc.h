// The main window procedure and the commands it carries out.
#pragma once

#include "platform/win16.h"

LRESULT MainProc(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam);
BOOL AboutDlgProc(HWND dialog, UINT message, WPARAM wParam, LPARAM lParam);

void dispatchCommand(WPARAM id);
// The main window's own program-wide values back to their start-up values.
void resetMainWindowState();

// Run control
void runCommand();
void pauseCommand();
void newRunCommand();
void rerunCommand();
void shiftCommand();
void sizeChanged();
// Control > Speed: the run's pace, shown by a radio mark in the menu.
void speedCommand(UINT id);
// Options and presets
void toggleOption(int16_t* flag, UINT id);
void pieceCommand(UINT id);
// Help
void helpContentsCommand();
void helpRegisterCommand();
void aboutCommand();
// Zoom
void zoomCommand();
void exitCommand();
