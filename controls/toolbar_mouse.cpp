// Press tracking: a press takes the capture, the sunken look follows the
// cursor in and out of the button, and a release over it completes a click.
#include "controls/toolbar_internal.h"

namespace {

int pointX(LPARAM p) { return static_cast<int16_t>(LOWORD(p)); }
int pointY(LPARAM p) { return static_cast<int16_t>(HIWORD(p)); }

// The press notifications carry the button's command where a control's
// handle would stand, and the mouse message as the notification code.
void notifyPress(HWND hwnd, ToolbarRecord* record, WORD command, UINT mouseMessage) {
    SendMessage(record->parent, WM_COMMAND, static_cast<WPARAM>(GetDlgCtrlID(hwnd)),
                MAKELPARAM(command, static_cast<WORD>(mouseMessage)));
}

}  // namespace

void ToolbarMouseDown(HWND hwnd, ToolbarRecord* record, LPARAM point) {
    int hit = ToolbarHitTest(record, pointX(point), pointY(point));
    if (hit < 0) return;
    record->pressedButton = static_cast<int16_t>(hit);
    SetCapture(hwnd);
    ToolbarButton& b = record->buttons()[hit];
    if (b.state & TBST_ENABLED) {
        b.state |= TBST_PRESSED;
        ToolbarInvalidateButton(hwnd, record, hit);
        // The sunken look shows before the parent hears of the press.
        UpdateWindow(hwnd);
    }
    notifyPress(hwnd, record, b.command, WM_LBUTTONDOWN);
}

void ToolbarMouseMove(HWND hwnd, WPARAM keys, LPARAM point) {
    ToolbarRecord* record = ToolbarRecordOf(hwnd);
    if (!record) return;
    SendMessage(record->parent, WM_MOUSEMOVE, keys, point);
    // The parent may have changed the toolbar meanwhile.
    record = ToolbarRecordOf(hwnd);
    if (!record || record->pressedButton == kNoButton) return;
    int index = record->pressedButton;
    ToolbarButton& b = record->buttons()[index];
    if (!(b.state & TBST_ENABLED)) return;
    bool inside = ToolbarHitTest(record, pointX(point), pointY(point)) == index;
    bool drawnPressed = (b.state & TBST_PRESSED) != 0;
    if (inside != drawnPressed) {
        b.state ^= TBST_PRESSED;
        ToolbarInvalidateButton(hwnd, record, index);
    }
}

void ToolbarMouseUp(HWND hwnd, ToolbarRecord* record, LPARAM point) {
    if (record->pressedButton == kNoButton) return;
    ReleaseCapture();
    int index = record->pressedButton;
    notifyPress(hwnd, record, record->buttons()[index].command, WM_LBUTTONDBLCLK);
    // The parent's handler may have edited the toolbar.
    record = ToolbarRecordOf(hwnd);
    if (!record || record->pressedButton == kNoButton) return;
    index = record->pressedButton;
    ToolbarButton& b = record->buttons()[index];
    if (!(b.state & TBST_ENABLED) || ToolbarHitTest(record, pointX(point), pointY(point)) != index) {
        record->pressedButton = kNoButton;
        return;
    }
    b.state &= ~TBST_PRESSED;
    if (b.style & TBSY_CHECK) {
        if (b.style & TBSY_GROUP) {
            if (b.state & TBST_CHECKED) {
                ToolbarInvalidateButton(hwnd, record, index);
                record->pressedButton = kNoButton;
                return;
            }
            b.state |= TBST_CHECKED;
            ToolbarReleaseGroup(hwnd, record, b.command);
        } else {
            b.state ^= TBST_CHECKED;
        }
    }
    WORD command = b.command;
    ToolbarInvalidateButton(hwnd, record, index);
    record->pressedButton = kNoButton;
    // Last, so that the parent may send the toolbar messages back.
    SendMessage(record->parent, WM_COMMAND, command, 0);
}
