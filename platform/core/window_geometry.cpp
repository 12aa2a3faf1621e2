// Where windows lie: non-client widths, client rectangles, coordinates,
// moving and sizing.
#include <algorithm>

#include "platform/core/backend.h"
#include "platform/core/input.h"
#include "platform/core/wm_internal.h"

namespace plat {

// Non-client widths of a window of this style.
RECT nonClientFor(DWORD style, bool child, bool hasMenu) {
    // An overlapped window always has a caption and a border.
    if (!child && !(style & WS_POPUP)) style |= WS_CAPTION;
    // The widths are left, top, right, bottom. For example, a child with only WS_BORDER gets
    // {1,1,1,1} and no caption, because only non-child, non-popup windows are forced to have one.
    RECT b{0, 0, 0, 0};
    if (style & WS_THICKFRAME) {
        b = {4, 4, 4, 4};
    } else if ((style & WS_DLGFRAME) && !(style & WS_BORDER)) {
        // WS_CAPTION is WS_BORDER|WS_DLGFRAME, so this case is a dialog frame without a caption.
        // It gets the same 4-pixel width as a sizing frame.
        b = {4, 4, 4, 4};
    } else if (style & (WS_BORDER | WS_DLGFRAME)) {
        b = {1, 1, 1, 1};
    }
    // Both caption bits must be set here. A lone WS_DLGFRAME adds no caption height.
    if ((style & WS_CAPTION) == WS_CAPTION) b.top += GetSystemMetrics(SM_CYCAPTION) - 1;
    if (hasMenu && !child) b.top += GetSystemMetrics(SM_CYMENU);
    return b;
}

void sendSize(HWND hwnd) {
    Window* w = findWindow(hwnd);
    if (!w) return;
    SendMessage(hwnd, WM_SIZE, SIZE_RESTORED,
                MAKELPARAM(static_cast<WORD>(w->clientWidth()), static_cast<WORD>(w->clientHeight())));
}

POINT clientOriginInSurface(HWND hwnd) {
    POINT p{0, 0};
    Window* w = findWindow(hwnd);
    // The loop starts at the window and walks up through its parents. Each step adds the window's
    // border, and for a child also its rect offset in the parent's client. It stops after the
    // first non-child. For example, with a top border {4,20} and a child at (10,5) with border 1:
    // (1,1), then (11,6), then (15,26), and subtracting the top border below gives (11,6).
    while (w) {
        p.x += w->border.left;
        p.y += w->border.top;
        if (!(w->style & WS_CHILD) || !w->parent) break;
        p.x += w->rect.left;
        p.y += w->rect.top;
        w = findWindow(w->parent);
    }
    // The surface holds the top-level client only.
    Window* top = findWindow(topLevelOf(hwnd));
    if (top) {
        p.x -= top->border.left;
        p.y -= top->border.top;
    }
    return p;
}

RECT clientClipInSurface(HWND hwnd) {
    Window* w = findWindow(hwnd);
    if (!w) return {0, 0, 0, 0};
    POINT o = clientOriginInSurface(hwnd);
    // Negative client sizes become empty. The recursion then narrows the clip by every ancestor,
    // so a child draws only where all their clients overlap.
    RECT clip{o.x, o.y, o.x + std::max(0, w->clientWidth()), o.y + std::max(0, w->clientHeight())};
    if ((w->style & WS_CHILD) && w->parent) {
        RECT parentClip = clientClipInSurface(w->parent);
        IntersectRect(&clip, &clip, &parentClip);
    }
    return clip;
}

void clientMoved(HWND hwnd, int x, int y) {
    Window* w = findWindow(hwnd);
    if (!w || (w->style & WS_CHILD)) return;
    // Here x, y is where the client's (0,0) now lies on screen. For example, with border.left 4
    // and x 100, rect.left becomes 96 and the size is kept.
    OffsetRect(&w->rect, x - w->border.left - w->rect.left, y - w->border.top - w->rect.top);
}

void clientResized(HWND hwnd, int width, int height) {
    Window* w = findWindow(hwnd);
    if (!w) return;
    const int oldWidth = w->clientWidth(), oldHeight = w->clientHeight();
    // An unchanged size sends no WM_SIZE and repaints nothing.
    if (width == oldWidth && height == oldHeight) return;
    w->rect.right = w->rect.left + width + w->border.left + w->border.right;
    w->rect.bottom = w->rect.top + height + w->border.top + w->border.bottom;
    afterResize(hwnd, oldWidth, oldHeight);
}

// A window's client area changed from oldWidth x oldHeight: keep its surface
// in step, repaint as its class asks, and tell it.
void afterResize(HWND hwnd, int oldWidth, int oldHeight) {
    Window* w = findWindow(hwnd);
    if (!w) return;
    const int width = std::max(0, w->clientWidth()), height = std::max(0, w->clientHeight());
    if (w->surface) w->surface->resize(width, height, 0xFFFFFF);
    UINT cs = w->cls ? w->cls->wc.style : 0;
    if (cs & (CS_HREDRAW | CS_VREDRAW)) {
        InvalidateRect(hwnd, nullptr, TRUE);
    } else {
        // Only what the window gained needs painting.
        RECT right{oldWidth, 0, width, height}, below{0, oldHeight, width, height};
        if (!IsRectEmpty(&right)) InvalidateRect(hwnd, &right, TRUE);
        if (!IsRectEmpty(&below)) InvalidateRect(hwnd, &below, TRUE);
    }
    sendSize(hwnd);
}

}  // namespace plat

using namespace plat;

void GetClientRect(HWND hwnd, RECT* rect) {
    Window* w = findWindow(hwnd);
    if (!rect) return;
    *rect = w ? RECT{0, 0, std::max(0, w->clientWidth()), std::max(0, w->clientHeight())} : RECT{0, 0, 0, 0};
}

void ClientToScreen(HWND hwnd, POINT* point) {
    Window* w = findWindow(hwnd);
    // A top-level rect is in screen coordinates and a child's is in its parent's client
    // coordinates. Summing client offsets up to the first non-child therefore gives screen
    // coordinates.
    while (w && point) {
        point->x += w->rect.left + w->border.left;
        point->y += w->rect.top + w->border.top;
        if (!(w->style & WS_CHILD)) break;
        w = findWindow(w->parent);
    }
}

void ScreenToClient(HWND hwnd, POINT* point) {
    if (!point) return;
    POINT o{0, 0};
    // The result is the screen position of the client origin, which is subtracted to go back from
    // screen to client.
    ClientToScreen(hwnd, &o);
    point->x -= o.x;
    point->y -= o.y;
}

void GetWindowRect(HWND hwnd, RECT* rect) {
    Window* w = findWindow(hwnd);
    if (!rect) return;
    if (!w) {
        *rect = {0, 0, 0, 0};
        return;
    }
    *rect = w->rect;
    // A child's rect is relative to its parent's client, so it is shifted by that client's screen
    // origin.
    if ((w->style & WS_CHILD) && w->parent) {
        POINT o{0, 0};
        ClientToScreen(w->parent, &o);
        OffsetRect(rect, o.x, o.y);
    }
}

BOOL MoveWindow(HWND hwnd, int x, int y, int width, int height, BOOL) {
    // The repaint flag is ignored, and the z-order is never touched.
    return SetWindowPos(hwnd, 0, x, y, width, height, SWP_NOZORDER);
}

BOOL SetWindowPos(HWND hwnd, HWND, int x, int y, int width, int height, UINT flags) {
    Window* w = findWindow(hwnd);
    if (!w) return FALSE;
    RECT old = w->rect;
    // Width and height here are outer window sizes, borders included, not client sizes.
    if (flags & SWP_NOMOVE) {
        x = old.left;
        y = old.top;
    }
    if (flags & SWP_NOSIZE) {
        width = old.right - old.left;
        height = old.bottom - old.top;
    }
    RECT now{x, y, x + std::max(0, width), y + std::max(0, height)};
    if (EqualRect(&now, &old)) return TRUE;
    bool sized = (now.right - now.left) != (old.right - old.left) || (now.bottom - now.top) != (old.bottom - old.top);
    const int oldWidth = w->clientWidth(), oldHeight = w->clientHeight();
    w->rect = now;
    // The parent shows again what the child no longer covers.
    RECT kept;
    // This holds only when the new rect contains all of the old one. For example, moving
    // {0,0,10,10} to {5,0,15,10} leaves {5,0,10,10} covered, which is not equal to old, so the
    // parent repaints all of old.
    bool stillCovered = IntersectRect(&kept, &old, &now) && EqualRect(&kept, &old);
    if ((w->style & WS_CHILD) && w->parent && w->visible && !stillCovered) InvalidateRect(w->parent, &old, TRUE);
    backend().windowMoved(hwnd);
    if (sized) {
        afterResize(hwnd, oldWidth, oldHeight);
    } else if (w->visible) {
        // A pure move still repaints the whole window.
        InvalidateRect(hwnd, nullptr, TRUE);
    }
    // The WM_SIZE sent above may have run code that destroyed the window. WM_MOVE carries the
    // outer x, y as used, after SWP_NOMOVE substitution.
    if (IsWindow(hwnd)) SendMessage(hwnd, WM_MOVE, 0, MAKELPARAM(static_cast<WORD>(x), static_cast<WORD>(y)));
    return TRUE;
}
