// Zoom mode; the toolbar's Zoom button shows it.
#include "mainwin/zoom.h"

#include "controls/toolbar.h"
#include "engine/automaton.h"
#include "mainwin/mainproc.h"
#include "mainwin/toolbar.h"
#include "program/program.h"
#include "resources/commands.h"

ZoomState zoom;

void resetZoomState() { zoom = ZoomState{}; }

void zoomCommand() {
    if (automaton.zoomMode) {
        automaton.zoomMode = 0;
        SetCursor(zoom.savedCursor);
    } else {
        zoom.zoomCursor = LoadCursor(0, IDC_CROSS);
        zoom.savedCursor = SetCursor(zoom.zoomCursor);
        automaton.zoomMode = 1;
    }
    SendMessage(toolbarWindow, TBAR_SETCHECKED, CM_ZOOM, automaton.zoomMode);
}

// The toolbar passes its own moves on in its own coordinates, so the row is
// small while the mouse is over the toolbar.
void zoomMouseMove(LPARAM lParam) { zoom.lastMouseY = static_cast<int16_t>(HIWORD(lParam)); }

// The platform asks for the cursor before it reports the move, so the row
// tested is that of the move before.
bool zoomSetCursor(LPARAM lParam) {
    if (!automaton.zoomMode || LOWORD(lParam) != HTCLIENT || zoom.lastMouseY <= automaton.topRow) return false;
    SetCursor(zoom.zoomCursor);
    return true;
}

uint8_t paletteIndexOf(COLORREF colour) {
    for (uint8_t k = 0; k < 16; ++k)
        if (PaletteTable[k] == colour) return k;
    return kZoomNoColour;
}

namespace {

// What the main window shows from (x, y) on; beyond the client area the
// device context reads the invalid colour, which is no palette colour.
void capture(uint8_t* block, int x, int y) {
    HDC dc = GetDC(mainWindow);
    for (int r = 0; r < kZoomSide; ++r)
        for (int c = 0; c < kZoomSide; ++c) *block++ = paletteIndexOf(GetPixel(dc, x + c, y + r));
    ReleaseDC(mainWindow, dc);
}

void insufficientMemory() {
    MessageBox(GetFocus(), "Insufficient memory for zoom", "Stratile", MB_OK | MB_ICONEXCLAMATION);
}

}  // namespace

void zoomDoubleClick(LPARAM lParam) {
    if (!automaton.zoomMode) return;
    HGLOBAL block = GlobalAlloc(GMEM_MOVEABLE | GMEM_ZEROINIT, kZoomBytes);
    if (!block) {
        insufficientMemory();
        return;
    }
    auto* pixels = static_cast<uint8_t*>(GlobalLock(block));
    if (!pixels) {
        GlobalFree(block);
        insufficientMemory();
        return;
    }
    capture(pixels, static_cast<int16_t>(LOWORD(lParam)), static_cast<int16_t>(HIWORD(lParam)));
    DialogBoxParam(appInstance, "ZoomDlg", mainWindow, ZoomDlgProc, reinterpret_cast<LPARAM>(pixels));
    // The dialog is gone: nothing may reach the block any more.
    zoom.zoomPixels = nullptr;
    GlobalUnlock(block);
    GlobalFree(block);
}
