// Pixels, rectangles, frames and polygons.
#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <vector>

#include "platform/core/gdi_internal.h"

namespace plat::gdi {

Paint solidPaint(const Target& t, COLORREF colour) {
    Paint p;
    p.pixels.fill(devicePixel(colour, t.mono()));
    return p;
}

// Pattern pixels repeat every 8 device pixels from the DC's device origin
// (the client origin of a window, (0, 0) of a bitmap), whatever the window
// origin. Monochrome patterns on a colour target take the DC's text colour
// for black and its background colour for white.
bool realizeBrush(const Target& t, HBRUSH brush, Paint* out) {
    if (brush >= 1 && brush <= COLOR_COUNT) {
        *out = solidPaint(t, GetSysColor(brush - 1));
        return true;
    }
    const BrushData* b = objectAs<BrushData>(brush);
    if (!b || b->style == BrushData::Style::Null) return false;
    if (b->style == BrushData::Style::Solid) {
        *out = solidPaint(t, b->colour);
        return true;
    }
    const bool mono = t.mono();
    for (size_t i = 0; i < 64; ++i) {
        const uint32_t px = b->pattern[i];
        if (b->monoPattern)
            out->pixels[i] = mono ? px : rgb24(px ? t.dc->bkColour : t.dc->textColour);
        else
            out->pixels[i] = devicePixel(px, mono);
    }
    out->alignX = t.dc->origin.x;
    out->alignY = t.dc->origin.y;
    return true;
}

namespace {

struct PenInfo {
    bool draw = false;
    uint32_t pixel = 0;
    int width = 1;
};

PenInfo penFor(const Target& t) {
    const PenData* pen = objectAs<PenData>(t.dc->pen);
    if (!pen || pen->null) return {};
    return PenInfo{true, devicePixel(pen->colour, t.mono()), pen->width};
}

// A pen of width w covers a w x w square centred on each point of its path.
void plot(const Target& t, const PenInfo& pen, int x, int y) {
    const int lo = -(pen.width - 1) / 2;
    RECT r = intersect(RECT{x + lo, y + lo, x + lo + pen.width, y + lo + pen.width}, t.clip);
    if (empty(r)) return;
    for (int yy = r.top; yy < r.bottom; ++yy)
        for (int xx = r.left; xx < r.right; ++xx) t.surface->row(yy)[xx] = pen.pixel;
    t.surface->markDirty(r);
}

// Both end points included.
void line(const Target& t, const PenInfo& pen, POINT a, POINT b) {
    const int dx = std::abs(b.x - a.x), dy = -std::abs(b.y - a.y);
    const int sx = a.x < b.x ? 1 : -1, sy = a.y < b.y ? 1 : -1;
    int err = dx + dy;
    for (;;) {
        plot(t, pen, a.x, a.y);
        if (a.x == b.x && a.y == b.y) break;
        const int e2 = 2 * err;
        if (e2 >= dy) {
            err += dy;
            a.x += sx;
        }
        if (e2 <= dx) {
            err += dx;
            a.y += sy;
        }
    }
}

int64_t ceilDiv(int64_t n, int64_t d) {  // d > 0
    return n >= 0 ? (n + d - 1) / d : -((-n) / d);
}

// Even-odd fill sampled at pixel centres: (x, y) is inside when the point
// (x + 0.5, y + 0.5) is, so right and bottom edges stay outside.
void fillPolygon(const Target& t, const std::vector<POINT>& pts, const Paint& paint) {
    int top = pts[0].y, bottom = pts[0].y;
    for (const POINT& p : pts) {
        top = std::min(top, p.y);
        bottom = std::max(bottom, p.y);
    }
    top = std::max(top, t.clip.top);
    bottom = std::min(bottom, t.clip.bottom);
    std::vector<int64_t> xs;
    for (int y = top; y < bottom; ++y) {
        xs.clear();
        for (size_t i = 0; i < pts.size(); ++i) {
            POINT a = pts[i], b = pts[(i + 1) % pts.size()];
            if (a.y == b.y) continue;
            if (a.y > b.y) std::swap(a, b);
            // The centre line y + 0.5 crosses edges with a.y <= y < b.y.
            if (y < a.y || y >= b.y) continue;
            // First pixel whose centre lies at or right of the crossing:
            // ceil(X - 1/2) with X = a.x + (2y + 1 - 2a.y)(b.x - a.x) / (2(b.y - a.y)).
            const int64_t h = b.y - a.y;
            const int64_t num = 2 * int64_t{a.x} * h + (2 * int64_t{y} + 1 - 2 * int64_t{a.y}) * (b.x - a.x) - h;
            xs.push_back(ceilDiv(num, 2 * h));
        }
        std::sort(xs.begin(), xs.end());
        for (size_t i = 0; i + 1 < xs.size(); i += 2) {
            const int64_t l = std::max<int64_t>(xs[i], t.clip.left), r = std::min<int64_t>(xs[i + 1], t.clip.right);
            if (l < r) fill(t, RECT{static_cast<int>(l), y, static_cast<int>(r), y + 1}, paint);
        }
    }
}

}  // namespace

}  // namespace plat::gdi

using namespace plat::gdi;

// Outside the clip or the surface: CLR_INVALID, and nothing is set.
COLORREF SetPixel(HDC hdc, int x, int y, COLORREF colour) {
    Target t;
    if (!target(hdc, &t)) return CLR_INVALID;
    const POINT p{x + t.dx, y + t.dy};
    if (p.x < t.clip.left || p.x >= t.clip.right || p.y < t.clip.top || p.y >= t.clip.bottom) return CLR_INVALID;
    const uint32_t px = devicePixel(colour, t.mono());
    t.surface->row(p.y)[p.x] = px;
    t.surface->markDirty(p.x, p.y, p.x + 1, p.y + 1);
    return px;
}

COLORREF GetPixel(HDC hdc, int x, int y) {
    Target t;
    if (!target(hdc, &t)) return CLR_INVALID;
    const POINT p{x + t.dx, y + t.dy};
    if (p.x < t.clip.left || p.x >= t.clip.right || p.y < t.clip.top || p.y >= t.clip.bottom) return CLR_INVALID;
    return t.surface->row(p.y)[p.x];
}

// The pen outlines columns left and right - 1 and rows top and bottom - 1;
// the brush fills what lies inside. With the null pen the brush fills all of
// [left, right) x [top, bottom).
BOOL Rectangle(HDC hdc, int left, int top, int right, int bottom) {
    Target t;
    if (!target(hdc, &t)) return FALSE;
    if (left > right) std::swap(left, right);
    if (top > bottom) std::swap(top, bottom);
    const RECT r = t.toDevice(RECT{left, top, right, bottom});
    if (empty(r)) return TRUE;
    const PenInfo pen = penFor(t);
    Paint paint;
    if (realizeBrush(t, t.dc->brush, &paint)) {
        const RECT inner = pen.draw ? RECT{r.left + 1, r.top + 1, r.right - 1, r.bottom - 1} : r;
        if (!empty(inner)) fill(t, inner, paint);
    }
    if (pen.draw) {
        const POINT corners[4] = {{r.left, r.top}, {r.right - 1, r.top}, {r.right - 1, r.bottom - 1}, {r.left, r.bottom - 1}};
        for (int i = 0; i < 4; ++i) line(t, pen, corners[i], corners[(i + 1) % 4]);
    }
    return TRUE;
}

int FillRect(HDC hdc, const RECT* rect, HBRUSH brush) {
    Target t;
    Paint paint;
    if (!rect || !target(hdc, &t) || !realizeBrush(t, brush, &paint)) return 0;
    fill(t, t.toDevice(*rect), paint);
    return 1;
}

// A one-pixel border just inside the rectangle.
int FrameRect(HDC hdc, const RECT* rect, HBRUSH brush) {
    Target t;
    Paint paint;
    if (!rect || !target(hdc, &t) || !realizeBrush(t, brush, &paint)) return 0;
    const RECT r = t.toDevice(*rect);
    if (empty(r)) return 1;
    fill(t, RECT{r.left, r.top, r.right, r.top + 1}, paint);
    fill(t, RECT{r.left, r.bottom - 1, r.right, r.bottom}, paint);
    fill(t, RECT{r.left, r.top, r.left + 1, r.bottom}, paint);
    fill(t, RECT{r.right - 1, r.top, r.right, r.bottom}, paint);
    return 1;
}

// Filled with the brush (even-odd, pixel centres), then outlined with the pen
// through the vertices themselves.
BOOL Polygon(HDC hdc, const POINT* points, int count) {
    Target t;
    if (!points || count < 2 || !target(hdc, &t)) return FALSE;
    std::vector<POINT> pts(static_cast<size_t>(count));
    for (int i = 0; i < count; ++i) pts[static_cast<size_t>(i)] = POINT{points[i].x + t.dx, points[i].y + t.dy};
    Paint paint;
    if (realizeBrush(t, t.dc->brush, &paint)) fillPolygon(t, pts, paint);
    const PenInfo pen = penFor(t);
    if (pen.draw)
        for (size_t i = 0; i < pts.size(); ++i) line(t, pen, pts[i], pts[(i + 1) % pts.size()]);
    return TRUE;
}
