// Zoom mode: a cross-hair over the picture, and a double-click that shows the
// 50 x 50 pixels below and to the right of the point enlarged in a dialog.
#pragma once

#include <cstdint>

#include "platform/win16.h"

constexpr int kZoomSide = 50;                     // pixels captured per row and column
constexpr int kZoomBytes = kZoomSide * kZoomSide;
constexpr uint8_t kZoomNoColour = 16;             // a pixel none of the palette's colours

// The zoom mode flag itself is automaton.zoomMode.
struct ZoomState {
    HCURSOR zoomCursor = 0;
    HCURSOR savedCursor = 0;     // current when zoom mode was switched on
    int16_t lastMouseY = 0;      // client row of the main window's last mouse move
    const uint8_t* zoomPixels = nullptr;  // the open dialog's block, row by row
};
extern ZoomState zoom;

void resetZoomState();

// The main window's share of zoom. zoomSetCursor is true when it set the
// cross-hair, so that the default cursor is not set over it.
void zoomMouseMove(LPARAM lParam);
bool zoomSetCursor(LPARAM lParam);
void zoomDoubleClick(LPARAM lParam);

// Palette index of a colour, kZoomNoColour for any other value.
uint8_t paletteIndexOf(COLORREF colour);

BOOL ZoomDlgProc(HWND dialog, UINT message, WPARAM wParam, LPARAM lParam);
LRESULT ZoomBoxWndProc(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam);
void registerZoomBoxClass(HINSTANCE instance);
