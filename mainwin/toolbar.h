// The main window's toolbar.
#pragma once

#include "platform/win16.h"

extern HWND toolbarWindow;

// Height of the toolbar's client area (0 while there is no toolbar).
int toolbarClientBottom();
