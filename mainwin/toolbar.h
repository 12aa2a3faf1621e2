// The main window's toolbar.
#pragma once

#include "platform/win16.h"

extern HWND toolbarWindow;

// Makes the toolbar along the top of the main window, with the most used
// commands as buttons; done once at start-up.
void createMainToolbar();

// The main window's size changed: the toolbar takes its width again (it sizes
// itself to its parent whenever it is told of a size).
void fitMainToolbar(WPARAM wParam, LPARAM lParam);

// Height of the toolbar's client area (0 while there is no toolbar).
int toolbarClientBottom();
