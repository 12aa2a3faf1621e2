// The toolbar's window procedure: creation, destruction, sizing and the
// dispatch of its messages.
#include "controls/toolbar_internal.h"

namespace {

// Shares are taken before the record exists; a window without a record gave
// back what it took when its creation failed.
LRESULT createToolbar(HWND hwnd, const CREATESTRUCT* cs) {
    // The dither brush is taken first and the surfaces second, and each failure gives back exactly
    // what was already taken, so the shared user counts stay balanced.
    if (!ToolbarAcquireDither(false)) return -1;
    if (!ToolbarAcquireSurfaces()) {
        ToolbarReleaseDither();
        return -1;
    }
    // Zero-fill leaves the record with no buttons and no strips, so ToolbarStrips returns null
    // until a strip is added.
    HLOCAL block = LocalAlloc(LMEM_MOVEABLE | LMEM_ZEROINIT, sizeof(ToolbarRecord));
    if (!block) {
        ToolbarReleaseSurfaces();
        ToolbarReleaseDither();
        return -1;
    }
    // Window word 0 keeps the block's handle, not this pointer, and every later access locks it
    // again through ToolbarRecordOf.
    auto* record = static_cast<ToolbarRecord*>(LocalLock(block));
    LocalUnlock(block);
    // Zero-fill covers the other fields, but the press marker is set to kNoButton so that the move
    // and release handlers see no press in progress.
    record->pressedButton = kNoButton;
    // Notifications, forwarded messages and tooltip lookups all go to this stored window.
    record->parent = cs ? cs->hwndParent : 0;
    // The record becomes visible only after it is fully set up; returning 0 lets creation finish,
    // while -1 above makes it fail.
    SetWindowWord(hwnd, 0, block);
    return 0;
}

void destroyToolbar(HWND hwnd, ToolbarRecord* record) {
    if (!record) return;
    if (ImageStrip* strips = ToolbarStrips(record)) {
        for (int i = 0; i < record->stripCount; ++i)
            if (strips[i].instance != 0 && strips[i].loaded) DeleteObject(strips[i].loaded);
        LocalFree(record->strips);
    }
    if (record->pressedButton != kNoButton && GetCapture() == hwnd) ReleaseCapture();
    // Clearing the word makes ToolbarRecordOf return null for any message that arrives afterwards.
    LocalFree(GetWindowWord(hwnd, 0));
    SetWindowWord(hwnd, 0, 0);
    // The last toolbar destroyed deletes the shared objects, released in the reverse order of
    // acquisition.
    ToolbarReleaseSurfaces();
    ToolbarReleaseDither();
}

// Spans the parent's client width, the right border falling outside it.
void sizeToParent(HWND hwnd) {
    HWND parent = GetParent(hwnd);
    if (!parent) return;
    RECT client;
    GetClientRect(parent, &client);
    // SWP_NOMOVE is absent, so the bar also moves to the parent's origin; for a client right edge
    // of 640 and a border of 1, the width is 642.
    SetWindowPos(hwnd, 0, 0, 0, client.right + 2 * GetSystemMetrics(SM_CXBORDER), kToolbarHeight, SWP_NOZORDER);
}

}  // namespace

ToolbarRecord* ToolbarRecordOf(HWND hwnd) {
    HLOCAL block = GetWindowWord(hwnd, 0);
    if (!block) return nullptr;
    void* p = LocalLock(block);
    LocalUnlock(block);
    return static_cast<ToolbarRecord*>(p);
}

ImageStrip* ToolbarStrips(ToolbarRecord* record) {
    if (!record || !record->strips) return nullptr;
    void* p = LocalLock(record->strips);
    LocalUnlock(record->strips);
    return static_cast<ImageStrip*>(p);
}

LRESULT ToolbarWndProc(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam) {
    ToolbarRecord* record = ToolbarRecordOf(hwnd);
    switch (message) {
    // These four cases run whether or not the window has a record: creation makes the record, and
    // the others cope with a null one.
    case WM_CREATE: return createToolbar(hwnd, reinterpret_cast<const CREATESTRUCT*>(lParam));
    case WM_DESTROY: destroyToolbar(hwnd, record); return 0;
    case WM_SIZE: sizeToParent(hwnd); return 0;
    case WM_MOUSEMOVE: ToolbarMouseMove(hwnd, wParam, lParam); return 0;
    default: break;
    }
    // Without a record, every later message goes to the default procedure.
    if (!record) return DefWindowProc(hwnd, message, wParam, lParam);
    switch (message) {
    case WM_PAINT: ToolbarPaint(hwnd, record); return 0;
    case WM_COMMAND:
    case WM_DRAWITEM:
    case WM_MEASUREITEM:
    case WM_VKEYTOITEM:
    case WM_CHARTOITEM: SendMessage(record->parent, message, wParam, lParam); return 0;
    case WM_LBUTTONDOWN: ToolbarMouseDown(hwnd, record, lParam); return 0;
    case WM_LBUTTONUP: ToolbarMouseUp(hwnd, record, lParam); return 0;
    case WM_GETTOOLTIP: return ToolbarToolTip(record, reinterpret_cast<TOOLTIPREQUEST*>(lParam));
    case TBAR_ADDSTRIP: return ToolbarAddStrip(record, wParam, LOWORD(lParam), HIWORD(lParam));
    case TBAR_APPENDBUTTONS:
        // Appending is insertion at index buttonCount, with wParam giving the count.
        return ToolbarInsertButtons(hwnd, record->buttonCount, wParam, reinterpret_cast<const ToolbarButton*>(lParam));
    // This inserts a single button at index wParam.
    case TBAR_INSERTAT: return ToolbarInsertButtons(hwnd, wParam, 1, reinterpret_cast<const ToolbarButton*>(lParam));
    case TBAR_REMOVEAT: return ToolbarDeleteButton(hwnd, record, wParam);
    case TBAR_COUNTBUTTONS: return record->buttonCount;
    case TBAR_FINDCOMMAND: return ToolbarFindCommand(record, wParam);
    case TBAR_READBUTTON: return ToolbarReadButton(record, wParam, reinterpret_cast<ToolbarButton*>(lParam));
    case TBAR_SETENABLED:
    case TBAR_SETCHECKED:
    case TBAR_SETPRESSED:
    case TBAR_SETHIDDEN:
    case TBAR_SETINDETERMINATE:
    case TBAR_ISENABLED:
    case TBAR_ISCHECKED:
    case TBAR_ISPRESSED:
    case TBAR_ISHIDDEN:
    case TBAR_ISINDETERMINATE:
    case TBAR_SETSTATE:
    // Every state message goes to one handler, which tells them apart by the message.
    case TBAR_GETSTATE: return ToolbarStateMessage(hwnd, record, message, wParam, lParam);
    default: return DefWindowProc(hwnd, message, wParam, lParam);
    }
}

HWND ToolbarCreate(HWND parent, DWORD style, int id, int imageCount, HINSTANCE instance, int bitmapId,
                   const ToolbarButton* buttons, int buttonCount) {
    HWND hwnd = CreateWindowEx(0, "ButtonBar", nullptr, style | WS_CHILD, 0, 0, 10, 10, parent,
                               static_cast<HMENU>(id), instance, nullptr);
    if (!hwnd) return 0;
    // The instance is packed into the low word and the bitmap id into the high word, matching how
    // TBAR_ADDSTRIP unpacks them; the strip is added before the buttons.
    SendMessage(hwnd, TBAR_ADDSTRIP, static_cast<WPARAM>(imageCount),
                MAKELPARAM(instance, static_cast<WORD>(bitmapId)));
    SendMessage(hwnd, TBAR_APPENDBUTTONS, static_cast<WPARAM>(buttonCount), reinterpret_cast<LPARAM>(buttons));
    return hwnd;
}
