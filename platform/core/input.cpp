// Focus, capture, cursors, and user input turned into queued messages.
#include "platform/core/input.h"

#include "platform/core/backend.h"
#include "platform/core/testing_internal.h"
#include "platform/core/wm_internal.h"

namespace plat {

namespace {

HWND focusWindow = 0;
HWND captureWindow = 0;
HCURSOR currentCursor = 0;
int cursorCount = 0;

constexpr HCURSOR arrowCursor = 1, waitCursor = 2, crossCursor = 3;

// The deepest visible, enabled child of `hwnd` under a point of its client area.
HWND childAt(HWND hwnd, POINT* p) {
    for (;;) {
        Window* w = findWindow(hwnd);
        if (!w) return hwnd;
        HWND hit = 0;
        // Later children lie on top.
        for (auto it = w->children.rbegin(); it != w->children.rend(); ++it) {
            Window* k = findWindow(*it);
            if (k && k->visible && PtInRect(&k->rect, *p)) {
                hit = *it;
                p->x -= k->rect.left + k->border.left;
                p->y -= k->rect.top + k->border.top;
                break;
            }
        }
        if (!hit) return hwnd;
        hwnd = hit;
    }
}

bool acceptsInput(HWND hwnd) {
    for (HWND h = hwnd; h;) {
        Window* w = findWindow(h);
        if (!w || (w->style & WS_DISABLED)) return false;
        if (!(w->style & WS_CHILD)) break;
        h = w->parent;
    }
    return true;
}

LPARAM pointParam(POINT p) { return MAKELPARAM(static_cast<WORD>(p.x), static_cast<WORD>(p.y)); }

}  // namespace

void forgetFocusAndCapture(HWND hwnd) {
    if (focusWindow == hwnd) {
        focusWindow = 0;
        backend().focusChanged(0);
    }
    if (captureWindow == hwnd) captureWindow = 0;
}

void mouseInput(HWND topLevel, MouseEvent event, int x, int y) {
    if (!IsWindow(topLevel)) return;
    HWND target;
    POINT p{x, y};
    if (captureWindow && topLevelOf(captureWindow) == topLevel) {
        target = captureWindow;
        POINT o = clientOriginInSurface(target);
        p.x -= o.x;
        p.y -= o.y;
    } else {
        if (captureWindow) return;
        target = childAt(topLevel, &p);
    }
    if (!acceptsInput(target)) return;
    switch (event) {
    case MouseEvent::Move:
        if (!captureWindow) SendMessage(target, WM_SETCURSOR, target, MAKELPARAM(HTCLIENT, WM_MOUSEMOVE));
        postInputMessage(target, WM_MOUSEMOVE, 0, pointParam(p));
        break;
    case MouseEvent::LeftDown:
        postInputMessage(target, WM_LBUTTONDOWN, MK_LBUTTON, pointParam(p));
        break;
    case MouseEvent::LeftDoubleClick: {
        Window* w = findWindow(target);
        bool wantsDouble = w && w->cls && (w->cls->wc.style & CS_DBLCLKS);
        postInputMessage(target, wantsDouble ? WM_LBUTTONDBLCLK : WM_LBUTTONDOWN, MK_LBUTTON, pointParam(p));
        break;
    }
    case MouseEvent::LeftUp:
        postInputMessage(target, WM_LBUTTONUP, 0, pointParam(p));
        break;
    }
}

void keyInput(HWND topLevel, bool down, WPARAM virtualKey) {
    if (!IsWindow(topLevel) || !acceptsInput(topLevel)) return;
    HWND target = (focusWindow && topLevelOf(focusWindow) == topLevel) ? focusWindow : topLevel;
    postInputMessage(target, down ? WM_KEYDOWN : WM_KEYUP, virtualKey, 1);
}

void menuCommand(HWND topLevel, UINT id) {
    if (!IsWindow(topLevel) || !acceptsInput(topLevel)) return;
    postInputMessage(topLevel, WM_COMMAND, static_cast<WPARAM>(id), 0);
}

void controlClicked(HWND control) {
    Window* w = findWindow(control);
    if (!w || !w->parent || !acceptsInput(control)) return;
    postInputMessage(w->parent, WM_COMMAND, static_cast<WPARAM>(w->id), MAKELPARAM(control, BN_CLICKED));
}

void controlTextEdited(HWND control, const char* text) {
    Window* w = findWindow(control);
    if (w) w->text = text ? text : "";
}

void closeRequested(HWND topLevel) {
    Window* w = findWindow(topLevel);
    if (!w || !acceptsInput(topLevel)) return;
    if (w->isDialog)
        postInputMessage(topLevel, WM_COMMAND, IDCANCEL, 0);
    else if (w->style & WS_SYSMENU)
        postInputMessage(topLevel, WM_CLOSE, 0, 0);
}

}  // namespace plat

using namespace plat;

HWND SetFocus(HWND hwnd) {
    HWND old = focusWindow;
    if (hwnd && !IsWindow(hwnd)) return old;
    if (hwnd == old) return old;
    focusWindow = hwnd;
    if (old && IsWindow(old)) SendMessage(old, WM_KILLFOCUS, hwnd, 0);
    // The old window may have taken the focus back.
    if (focusWindow != hwnd) return old;
    if (hwnd) SendMessage(hwnd, WM_SETFOCUS, old, 0);
    backend().focusChanged(focusWindow);
    return old;
}

HWND GetFocus() { return focusWindow; }

HWND GetActiveWindow() { return focusWindow ? topLevelOf(focusWindow) : 0; }

HWND SetCapture(HWND hwnd) {
    HWND old = captureWindow;
    captureWindow = IsWindow(hwnd) ? hwnd : 0;
    return old;
}

void ReleaseCapture() { captureWindow = 0; }

HWND GetCapture() { return captureWindow; }

HCURSOR LoadCursor(HINSTANCE instance, const char* name) {
    if (instance != 0 || !IS_INTRESOURCE(name)) return 0;
    if (name == IDC_ARROW) return arrowCursor;
    if (name == IDC_WAIT) return waitCursor;
    if (name == IDC_CROSS) return crossCursor;
    return 0;
}

HCURSOR SetCursor(HCURSOR cursor) {
    HCURSOR old = currentCursor;
    currentCursor = cursor;
    if (cursor != old) backend().cursorChanged(cursor);
    return old;
}

HCURSOR GetCursor() { return currentCursor; }

int ShowCursor(BOOL show) {
    cursorCount += show ? 1 : -1;
    return cursorCount;
}
