// The rule atlas: a window beside the main one that shows rules as live
// thumbnails, filtered by the survey's class and ordered by code or by one
// of its measures. A thumbnail clicked (or Enter on the focused one) gives
// the main window that rule as Rule code's OK does.
#pragma once

#include "platform/win16.h"

// The open atlas, or 0: the message loop gives it the keyboard of a dialog.
extern HWND atlasWindow;

// Options > Rule atlas: opens the atlas, or brings the open one forward.
void atlasCommand();
// The start line's first cells or the colours may have changed: thumbnails
// that no longer show them are grown or drawn again.
void atlasSeesChanges();
void registerAtlasClasses(HINSTANCE instance);
LRESULT AtlasWndProc(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam);
LRESULT AtlasGridProc(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam);
// Everything back to before the first opening (closes no window).
void resetAtlasState();
