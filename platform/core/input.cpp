// Focus, capture, cursors, and user input turned into queued messages.
#include "platform/core/input.h"

#include "platform/core/backend.h"
#include "platform/core/wm_internal.h"

namespace plat {

namespace {


// The deepest visible, enabled child of `hwnd` under a point of its client area.
HWND childAt(HWND hwnd, POINT* p) {
    // Each pass moves `p` from the current window's client coordinates into the hit child's client
    // coordinates by subtracting the child's rectangle origin and its border. For example, a child
    // at left 10 with a 1-pixel left border turns x 25 into x 14. The loop stops when no child
    // holds the point or the handle is unknown. It returns the last window reached, with `p` in
    // that window's client coordinates.
    for (;;) {
        Window* w = findWindow(hwnd);
        if (!w) return hwnd;
        HWND hit = 0;
        // Later children lie on top.
        for (auto it = w->children.rbegin(); it != w->children.rend(); ++it) {
            Window* k = findWindow(*it);
            // Only visibility is tested here. Disabled windows are turned away afterwards by
            // acceptsInput on the window this returns.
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

// Climbs from the window through its parents for as long as each is a WS_CHILD, and refuses if any
// window on the way is unknown or WS_DISABLED. The climb ends at the first window without
// WS_CHILD, so that window's own flag counts but nothing above it does.
bool acceptsInput(HWND hwnd) {
    for (HWND h = hwnd; h;) {
        Window* w = findWindow(h);
        if (!w || (w->style & WS_DISABLED)) return false;
        if (!(w->style & WS_CHILD)) break;
        h = w->parent;
    }
    return true;
}

// The casts to WORD keep negative coordinates in 16-bit two's-complement form. A captured drag
// left of the window at x = -3 arrives as 0xFFFD.
LPARAM pointParam(POINT p) { return MAKELPARAM(static_cast<WORD>(p.x), static_cast<WORD>(p.y)); }

}  // namespace

// Clears the focus without sending WM_KILLFOCUS or WM_SETFOCUS, but still tells the backend so
// native widgets let go of it. A capture held by this window is simply dropped.
void forgetFocusAndCapture(HWND hwnd) {
    if (queueState().focus == hwnd) {
        queueState().focus = 0;
        backend().focusChanged(0);
    }
    if (queueState().capture == hwnd) queueState().capture = 0;
}

void mouseInput(HWND topLevel, MouseEvent event, int x, int y) {
    if (!IsWindow(topLevel)) return;
    HWND target;
    POINT p{x, y};
    // While a window of this top-level holds the capture, it gets every event, even with the
    // pointer over another window. The point is moved from the surface into its client area
    // through its client origin.
    if (queueState().capture && topLevelOf(queueState().capture) == topLevel) {
        target = queueState().capture;
        POINT o = clientOriginInSurface(target);
        p.x -= o.x;
        p.y -= o.y;
    } else {
        // A capture held in a different top-level window swallows events that arrive for this one.
        if (queueState().capture) return;
        target = childAt(topLevel, &p);
    }
    // A target that is disabled, or that has a disabled parent, gets nothing, not even the cursor
    // update.
    if (!acceptsInput(target)) return;
    switch (event) {
    case MouseEvent::Move:
        // WM_SETCURSOR is sent at once, before the move is queued, so the cursor changes without
        // waiting for the program's loop. It is skipped while a capture is held.
        if (!queueState().capture) SendMessage(target, WM_SETCURSOR, target, MAKELPARAM(HTCLIENT, WM_MOUSEMOVE));
        postInputMessage(target, WM_MOUSEMOVE, 0, pointParam(p));
        break;
    case MouseEvent::LeftDown:
        postInputMessage(target, WM_LBUTTONDOWN, MK_LBUTTON, pointParam(p));
        break;
    // Only classes registered with CS_DBLCLKS get WM_LBUTTONDBLCLK. Every other window sees a
    // second WM_LBUTTONDOWN instead.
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

void keyInput(HWND topLevel, bool down, WPARAM virtualKey, unsigned modifiers) {
    if (!IsWindow(topLevel) || !acceptsInput(topLevel)) return;
    // The focused window is used only when it lies in this top-level. Otherwise the top-level
    // window itself takes the key.
    HWND target = (queueState().focus && topLevelOf(queueState().focus) == topLevel) ? queueState().focus : topLevel;
    bool alt = (modifiers & KeyAlt) != 0;
    UINT message = down ? (alt ? WM_SYSKEYDOWN : WM_KEYDOWN) : (alt ? WM_SYSKEYUP : WM_KEYUP);
    // Bit 29: Alt was held; bits 30 and 31: a release.
    LPARAM flags = 1 | (alt ? (1 << 29) : 0) | (down ? 0 : static_cast<LPARAM>(0xC0000000u));
    // The modifiers ride with the queued message. PeekMessage copies them into queueState().keys
    // when it removes a key message, and that is the value GetKeyState reads.
    postInputMessage(target, message, virtualKey, flags, modifiers);
}

// Top-level windows, disabled controls and hidden controls are ignored. SetFocus runs only on a
// real change, so WM_KILLFOCUS and WM_SETFOCUS are not repeated.
void controlFocused(HWND control) {
    Window* w = findWindow(control);
    if (!w || !(w->style & WS_CHILD) || !acceptsInput(control) || !IsWindowVisible(control)) return;
    if (queueState().focus != control) SetFocus(control);
}

void menuCommand(HWND topLevel, UINT id) {
    if (!IsWindow(topLevel) || !acceptsInput(topLevel)) return;
    postInputMessage(topLevel, WM_COMMAND, static_cast<WPARAM>(id), 0);
}

void controlClicked(HWND control) {
    Window* w = findWindow(control);
    if (!w || !w->parent || !acceptsInput(control)) return;
    // The notification is posted rather than sent. lParam carries the control's handle in its low
    // word and BN_CLICKED in its high word.
    postInputMessage(w->parent, WM_COMMAND, static_cast<WPARAM>(w->id), MAKELPARAM(control, BN_CLICKED));
}

void controlTextEdited(HWND control, const char* text) {
    Window* w = findWindow(control);
    // Only the stored text changes. No notification goes to the parent.
    if (w) w->text = text ? text : "";
}

bool toolTipAt(HWND topLevel, int x, int y, std::string* text, RECT* area) {
    if (!IsWindow(topLevel) || !acceptsInput(topLevel)) return false;
    TOOLTIPREQUEST request{};
    request.point = {x, y};
    // childAt turns the point into the target's client coordinates before WM_GETTOOLTIP is sent.
    HWND target = childAt(topLevel, &request.point);
    if (!SendMessage(target, WM_GETTOOLTIP, 0, reinterpret_cast<LPARAM>(&request))) return false;
    // Forces a terminator in case the window filled the whole buffer.
    request.text[sizeof request.text - 1] = 0;
    if (text) *text = request.text;
    if (area) {
        // The area comes back in the target's client coordinates and is shifted by that window's
        // client origin in the surface.
        const POINT o = clientOriginInSurface(target);
        *area = request.area;
        OffsetRect(area, o.x, o.y);
    }
    return true;
}

void closeRequested(HWND topLevel) {
    Window* w = findWindow(topLevel);
    if (!w || !acceptsInput(topLevel)) return;
    // A dialog is closed as if its Cancel button were pressed. Other windows get WM_CLOSE only
    // when they have WS_SYSMENU; without it the request is ignored.
    if (w->isDialog)
        postInputMessage(topLevel, WM_COMMAND, IDCANCEL, 0);
    else if (w->style & WS_SYSMENU)
        postInputMessage(topLevel, WM_CLOSE, 0, 0);
}

}  // namespace plat

using namespace plat;

HWND SetFocus(HWND hwnd) {
    HWND old = queueState().focus;
    // Passing 0 clears the focus. A handle that is not a window changes nothing and returns the
    // current focus.
    if (hwnd && !IsWindow(hwnd)) return old;
    if (hwnd == old) return old;
    // The new focus is stored before WM_KILLFOCUS, so the losing window already sees the new owner
    // through GetFocus.
    queueState().focus = hwnd;
    if (old && IsWindow(old)) SendMessage(old, WM_KILLFOCUS, hwnd, 0);
    // The old window may have taken the focus back.
    if (queueState().focus != hwnd) return old;
    if (hwnd) SendMessage(hwnd, WM_SETFOCUS, old, 0);
    // The backend hears only after both messages, and hears whoever holds the focus at that point.
    backend().focusChanged(queueState().focus);
    return old;
}

HWND GetFocus() { return queueState().focus; }

// Only Shift, Control and Alt are known, taken from the modifiers of the last key message removed
// from the queue. Every other key always reports up; a key that is down reports the sign bit
// 0x8000.
int16_t GetKeyState(int virtualKey) {
    unsigned keys = queueState().keys;
    bool down = (virtualKey == VK_SHIFT && (keys & KeyShift)) || (virtualKey == VK_CONTROL && (keys & KeyControl)) ||
                (virtualKey == VK_MENU && (keys & KeyAlt));
    return down ? static_cast<int16_t>(0x8000) : 0;
}

HWND SetCapture(HWND hwnd) {
    HWND old = queueState().capture;
    // A handle that is not a window clears the capture instead of setting it.
    queueState().capture = IsWindow(hwnd) ? hwnd : 0;
    return old;
}

void ReleaseCapture() { queueState().capture = 0; }

HWND GetCapture() { return queueState().capture; }

HCURSOR LoadCursor(HINSTANCE instance, const char* name) {
    // Only the standard cursors with a null instance are known; named resources give 0. The handle
    // is the StandardCursor value itself.
    if (instance != 0 || !IS_INTRESOURCE(name)) return 0;
    StandardCursor c = name == IDC_ARROW  ? StandardCursor::Arrow
                       : name == IDC_WAIT ? StandardCursor::Wait
                       : name == IDC_CROSS ? StandardCursor::Cross
                                           : StandardCursor::None;
    return static_cast<HCURSOR>(c);
}

HCURSOR SetCursor(HCURSOR cursor) {
    HCURSOR& current = queueState().cursor;
    HCURSOR old = current;
    current = cursor;
    // The backend hears only of a real change, so the WM_SETCURSOR sent on every movement stays
    // cheap.
    if (cursor != old) backend().cursorChanged(static_cast<StandardCursor>(cursor));
    return old;
}

HCURSOR GetCursor() { return queueState().cursor; }

int ShowCursor(BOOL show) {
    int& count = queueState().cursorCount;
    // Only the count is kept. Nothing here shows or hides a cursor.
    count += show ? 1 : -1;
    return count;
}
