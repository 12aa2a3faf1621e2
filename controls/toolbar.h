// The toolbar control, window class "ButtonBar": one row of image buttons and
// separators that tells its parent about presses and completed clicks.
#pragma once

#include <cstddef>
#include <cstdint>

#include "platform/win16.h"

// One entry of a toolbar, in the layout callers pass and read back.
struct ToolbarButton {
    int16_t image;     // image number; for a separator its width in pixels
    uint16_t command;  // sent to the parent on a completed click
    uint8_t state;     // TBST_*
    uint8_t style;     // TBSY_*
};
static_assert(sizeof(ToolbarButton) == 6);
static_assert(offsetof(ToolbarButton, command) == 2 && offsetof(ToolbarButton, state) == 4 &&
              offsetof(ToolbarButton, style) == 5);

// State bits; 0x20 to 0x80 are the caller's and left alone.
constexpr uint8_t TBST_CHECKED = 0x01, TBST_PRESSED = 0x02, TBST_ENABLED = 0x04, TBST_HIDDEN = 0x08,
                  TBST_INDETERMINATE = 0x10;
// Style bits; a plain push button has none.
constexpr uint8_t TBSY_SEPARATOR = 0x01, TBSY_CHECK = 0x02, TBSY_GROUP = 0x04;

// Messages naming a button by command id act on the first entry with it.
constexpr UINT TBAR_SETENABLED = WM_USER + 1, TBAR_SETCHECKED = WM_USER + 2, TBAR_SETPRESSED = WM_USER + 3,
               TBAR_SETHIDDEN = WM_USER + 4, TBAR_SETINDETERMINATE = WM_USER + 5, TBAR_ISENABLED = WM_USER + 9,
               TBAR_ISCHECKED = WM_USER + 10, TBAR_ISPRESSED = WM_USER + 11, TBAR_ISHIDDEN = WM_USER + 12,
               TBAR_ISINDETERMINATE = WM_USER + 13, TBAR_SETSTATE = WM_USER + 17, TBAR_GETSTATE = WM_USER + 18,
               TBAR_ADDSTRIP = WM_USER + 19, TBAR_APPENDBUTTONS = WM_USER + 20, TBAR_INSERTAT = WM_USER + 21,
               TBAR_REMOVEAT = WM_USER + 22, TBAR_READBUTTON = WM_USER + 23, TBAR_COUNTBUTTONS = WM_USER + 24,
               TBAR_FINDCOMMAND = WM_USER + 25;

LRESULT ToolbarWndProc(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam);

// Creates a toolbar child of `parent` with one image strip (bitmap resource
// `bitmapId` of `instance`) and the given buttons; 0 when the window cannot be made.
HWND ToolbarCreate(HWND parent, DWORD style, int id, int imageCount, HINSTANCE instance, int bitmapId,
                   const ToolbarButton* buttons, int buttonCount);
// The drawing objects all toolbars share back to none, for a fresh start.
void resetToolbarDrawing();
