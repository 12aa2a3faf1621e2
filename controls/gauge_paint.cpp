// Painting a gauge: the black frame, the optional bevels and band, and the
// bar split into its empty and filled parts with the percentage across both.
#include <algorithm>
#include <array>
#include <cstdint>
#include <cstdio>
#include <cstring>

#include "controls/gauge_internal.h"

namespace {

void shrink(RECT* r, int by) { InflateRect(r, -by, -by); }

// The empty part E and the filled part F of the bar R, fw or fh of it filled.
void splitBar(const RECT& r, WORD orientation, int fw, int fh, RECT* e, RECT* f) {
    *e = *f = r;
    switch (orientation) {
    case GAUGE_RIGHTTOLEFT:
        f->left = r.right - fw;
        e->right = f->left;
        break;
    case GAUGE_BOTTOMTOTOP:
        f->top = r.bottom - fh;
        e->bottom = f->top;
        break;
    case GAUGE_TOPTOBOTTOM:
        e->top = r.top + fh;
        f->bottom = e->top;
        break;
    default:
        e->left = r.left + fw;
        f->right = e->left;
        break;
    }
}

}  // namespace

void paintGauge(HWND window, HDC dc) {
    LockedGauge info(window);
    if (!info) return;
    SetTextColor(dc, info->barColour);
    SetBkColor(dc, info->backColour);

    RECT r;
    GetClientRect(window, &r);
    HBRUSH black = static_cast<HBRUSH>(GetStockObject(BLACK_BRUSH));
    FrameRect(dc, &r, black);
    shrink(&r, 1);
    int textOffset = 1;
    if (gaugeLooks3D(window)) {
        const int bevel = info->bevelWidth, band = info->bandWidth;
        drawBevelFrame(dc, r, bevel, BEVEL_RAISED);
        shrink(&r, bevel + 1);
        drawBevelBand(dc, r, band);
        shrink(&r, band + 1);
        drawBevelFrame(dc, r, bevel, BEVEL_SUNKEN);
        shrink(&r, bevel + 1);
        FrameRect(dc, &r, black);
        shrink(&r, 1);
        textOffset = 2 * bevel + band + 2;
    }

    // A range of 0 counts as 1, a position past the range as full. A gauge too
    // small for its bevels has no bar at all.
    const uint32_t range = info->range ? info->range : 1;
    const uint32_t position = std::min<uint32_t>(info->position, range);
    const int w = std::max(0, r.right - r.left), h = std::max(0, r.bottom - r.top);
    const int fw = static_cast<int>(position * static_cast<uint32_t>(w) / range);
    const int fh = static_cast<int>(position * static_cast<uint32_t>(h) / range);
    RECT empty, filled;
    splitBar(r, info->orientation, fw, fh, &empty, &filled);

    HGDIOBJ oldFont = SelectObject(dc, info->font);
    char text[16];
    std::snprintf(text, sizeof text, "%3d%%", static_cast<int>(position * 100 / range));
    const int length = static_cast<int>(std::strlen(text));
    SIZE extent;
    GetTextExtentPoint(dc, text, length, &extent);
    const int x = (static_cast<uint16_t>(w - extent.cx) >> 1) + textOffset;
    const int y = (static_cast<uint16_t>(h - extent.cy) >> 1) + textOffset;
    ExtTextOut(dc, x, y, ETO_OPAQUE | ETO_CLIPPED, &empty, text, static_cast<UINT>(length), nullptr);
    SetBkColor(dc, info->barColour);
    SetTextColor(dc, info->backColour);
    ExtTextOut(dc, x, y, ETO_OPAQUE | ETO_CLIPPED, &filled, text, static_cast<UINT>(length), nullptr);
    SelectObject(dc, oldFont);
}

void drawBevelFrame(HDC dc, const RECT& r, int width, UINT style) {
    if (width == 0 || !RectVisible(dc, &r)) return;
    drawBevelEdge(dc, r.left, r.top, r.right - r.left, width, style | BEVEL_TOP);
    drawBevelEdge(dc, r.right, r.top, r.bottom - r.top, width, style | BEVEL_RIGHT);
    drawBevelEdge(dc, r.left, r.bottom, r.right - r.left, width, style | BEVEL_BOTTOM);
    drawBevelEdge(dc, r.left, r.top, r.bottom - r.top, width, style | BEVEL_LEFT);
}

// One edge as a four-point polygon without outline: light where the edge
// faces the light (top and left raised, bottom and right sunken), grey elsewhere.
void drawBevelEdge(HDC dc, int x, int y, int n, int d, UINT flags) {
    if (d == 0) return;
    const int e = d == 1 ? 1 : 0;
    std::array<POINT, 4> p;
    bool lit;
    if (flags & BEVEL_TOP) {
        p = {POINT{x, y}, POINT{x + n - e, y}, POINT{x + n - d, y + d}, POINT{x + d, y + d}};
        lit = true;
    } else if (flags & BEVEL_BOTTOM) {
        p = {POINT{x, y}, POINT{x + n, y}, POINT{x + n - d, y - d}, POINT{x + d, y - d}};
        lit = false;
    } else if (flags & BEVEL_LEFT) {
        p = {POINT{x, y}, POINT{x, y + n - e}, POINT{x + d, y + n - d}, POINT{x + d, y + d}};
        lit = true;
    } else if (flags & BEVEL_RIGHT) {
        p = {POINT{x, y}, POINT{x, y + n}, POINT{x - d, y + n - d}, POINT{x - d, y + d}};
        lit = false;
    } else {
        return;
    }
    if (flags & BEVEL_SUNKEN) lit = !lit;
    HGDIOBJ oldBrush = SelectObject(dc, GetStockObject(lit ? WHITE_BRUSH : GRAY_BRUSH));
    HGDIOBJ oldPen = SelectObject(dc, GetStockObject(NULL_PEN));
    Polygon(dc, p.data(), 4);
    SelectObject(dc, oldPen);
    SelectObject(dc, oldBrush);
}

void drawBevelBand(HDC dc, const RECT& r, int d) {
    if (d == 0) return;
    const COLORREF old = SetBkColor(dc, GetSysColor(COLOR_BTNFACE));
    const RECT sides[4] = {
        {r.left, r.top, r.right, r.top + d},
        {r.right - d, r.top, r.right, r.bottom},
        {r.left, r.top, r.left + d, r.bottom},
        {r.left, r.bottom - d, r.right, r.bottom},
    };
    for (const RECT& side : sides) ExtTextOut(dc, 0, 0, ETO_OPAQUE, &side, nullptr, 0, nullptr);
    SetBkColor(dc, old);
}
