// Invalid regions, painting and window device contexts.
#include <algorithm>

#include "platform/core/backend.h"
#include "platform/core/wm_internal.h"

namespace plat {

void eraseBackgroundParts(HWND hwnd, HDC dc, const std::vector<RECT>& parts) {
    Window* w = findWindow(hwnd);
    if (!w || !w->cls) return;
    // The class brush decides the background, and 0 means none is painted.
    HBRUSH brush = w->cls->wc.hbrBackground;
    if (brush == 0) return;
    // Values from 1 to COLOR_COUNT + 1 are a system color index plus one. They get a solid brush
    // made for this call and deleted after it; larger values are used as real brushes.
    bool temporary = brush <= COLOR_COUNT + 1;
    if (temporary) brush = CreateSolidBrush(GetSysColor(brush - 1));
    for (const RECT& r : parts) FillRect(dc, &r, brush);
    if (temporary) DeleteObject(brush);
}

void eraseBackground(HWND hwnd, HDC dc) {
    RECT box;
    // Only the DC's clip box is filled, which in BeginPaint is the area being repainted.
    GetClipBox(dc, &box);
    eraseBackgroundParts(hwnd, dc, {box});
}

namespace {

// The system draws the one-pixel frame of a bordered child of a program's own
// class (built-in controls draw their own look) whenever the child is painted.
void paintChildFrame(HWND hwnd) {
    Window* w = findWindow(hwnd);
    // Applies only to windows of a program's own class (kind None) that have a one-pixel border on
    // every side.
    if (!w || !(w->style & WS_CHILD) || !(w->style & WS_BORDER) || w->kind != ControlKind::None) return;
    if (w->border.left != 1 || w->border.top != 1 || w->border.right != 1 || w->border.bottom != 1) return;
    // The frame lies outside the child's client area, so it is drawn in the parent's DC around the
    // child's rectangle, which is in the parent's client coordinates.
    HDC dc = GetDC(w->parent);
    HBRUSH frame = CreateSolidBrush(GetSysColor(COLOR_WINDOWFRAME));
    FrameRect(dc, &w->rect, frame);
    DeleteObject(frame);
    ReleaseDC(w->parent, dc);
}

}  // namespace

}  // namespace plat

using namespace plat;

void InvalidateRect(HWND hwnd, const RECT* rect, BOOL erase) {
    if (hwnd == 0) {
        // A null handle invalidates every top-level window.
        for (HWND top : topLevelWindows()) InvalidateRect(top, nullptr, erase);
        return;
    }
    Window* w = findWindow(hwnd);
    if (!w) return;
    RECT client{0, 0, std::max(0, w->clientWidth()), std::max(0, w->clientHeight())};
    RECT r = client;
    // The rectangle is clipped to the client area, and nothing is recorded when the result is
    // empty.
    if (rect && !IntersectRect(&r, rect, &client)) return;
    if (IsRectEmpty(&r)) return;
    // The update area is one rectangle, the bounding box of everything invalidated. For example,
    // (0,0,10,10) and (50,50,60,60) give (0,0,60,60).
    if (w->hasUpdate)
        UnionRect(&w->update, &w->update, &r);
    else
        w->update = r;
    w->hasUpdate = true;
    // The erase request stays set until the window is validated or painted.
    if (erase) w->erase = true;
    if (w->style & WS_CLIPCHILDREN) return;
    // Without clipping its children, a parent's repaint covers them: they
    // must paint again over it.
    for (HWND c : w->children) {
        Window* k = findWindow(c);
        if (!k || !k->visible) continue;
        RECT part;
        if (!IntersectRect(&part, &r, &k->rect)) continue;
        // Moves the overlap from the parent's client coordinates into the child's.
        OffsetRect(&part, -(k->rect.left + k->border.left), -(k->rect.top + k->border.top));
        InvalidateRect(c, &part, erase);
    }
}

void ValidateRect(HWND hwnd, const RECT* rect) {
    Window* w = findWindow(hwnd);
    if (!w || !w->hasUpdate) return;
    RECT covered;
    // Only a rectangle covering the whole update area validates. With an update of (0,0,60,60),
    // validating (0,0,10,10) changes nothing.
    if (rect && !(IntersectRect(&covered, rect, &w->update) && EqualRect(&covered, &w->update))) return;
    w->hasUpdate = false;
    w->erase = false;
    w->update = {0, 0, 0, 0};
}

BOOL GetUpdateRect(HWND hwnd, RECT* rect, BOOL) {
    Window* w = findWindow(hwnd);
    if (!w || !w->hasUpdate) {
        if (rect) *rect = {0, 0, 0, 0};
        return FALSE;
    }
    if (rect) *rect = w->update;
    return TRUE;
}

HDC BeginPaint(HWND hwnd, PAINTSTRUCT* ps) {
    Window* w = findWindow(hwnd);
    if (!w || !ps) return 0;
    Window* top = findWindow(topLevelOf(hwnd));
    // The child's frame is drawn before the window's own painting.
    paintChildFrame(hwnd);
    ps->rcPaint = w->hasUpdate ? w->update : RECT{0, 0, 0, 0};
    bool erase = w->erase;
    // The update is taken and cleared here, so a WM_PAINT handled through BeginPaint is not asked
    // for again.
    w->hasUpdate = false;
    w->erase = false;
    w->update = {0, 0, 0, 0};
    POINT origin = clientOriginInSurface(hwnd);
    RECT clip = ps->rcPaint;
    OffsetRect(&clip, origin.x, origin.y);
    RECT allowed = clientClipInSurface(hwnd);
    // The DC is clipped to the update area in surface coordinates, narrowed to what the window may
    // draw on. No overlap gives an empty clip.
    if (!IntersectRect(&clip, &clip, &allowed)) clip = {0, 0, 0, 0};
    ps->hdc = createWindowDC(top ? top->surface.get() : nullptr, origin, clip);
    ps->fErase = FALSE;
    // fErase is TRUE when WM_ERASEBKGND returned 0, telling the painter it must erase the
    // background itself.
    if (erase) ps->fErase = SendMessage(hwnd, WM_ERASEBKGND, ps->hdc, 0) ? FALSE : TRUE;
    return ps->hdc;
}

void EndPaint(HWND, const PAINTSTRUCT* ps) {
    if (ps && ps->hdc) releaseWindowDC(ps->hdc);
}

HDC GetDC(HWND hwnd) {
    // A null handle gives a display information context, which ReleaseDC deletes.
    if (hwnd == 0) return CreateIC("DISPLAY", nullptr, nullptr, nullptr);
    Window* w = findWindow(hwnd);
    if (!w) return 0;
    Window* top = findWindow(topLevelOf(hwnd));
    // Unlike BeginPaint, the DC is clipped to the whole client area.
    return createWindowDC(top ? top->surface.get() : nullptr, clientOriginInSurface(hwnd), clientClipInSurface(hwnd));
}

int ReleaseDC(HWND hwnd, HDC dc) {
    if (!dc) return 0;
    if (hwnd == 0) return DeleteDC(dc);
    releaseWindowDC(dc);
    return 1;
}

void UpdateWindow(HWND hwnd) {
    Window* w = findWindow(hwnd);
    // Paints only when an update is pending and the window is visible. The WM_PAINT is sent
    // directly, not queued.
    if (!w || !w->hasUpdate || !IsWindowVisible(hwnd)) return;
    SendMessage(hwnd, WM_PAINT, 0, 0);
    // The caller may not return to its message loop for a while (a long
    // export): what was just painted goes to the screen now.
    backend().present(topLevelOf(hwnd));
}
