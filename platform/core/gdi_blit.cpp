// Bit-block transfers: the raster-operation loop shared by every blit,
// PatBlt and BitBlt with colour/monochrome conversion.
#include <algorithm>
#include <vector>

#include "platform/core/gdi_internal.h"

namespace plat::gdi {

void applyRop(const Target& t, const RECT& r, uint8_t code, const Paint* pat, const uint32_t* src) {
    const RECT c = intersect(r, t.clip);
    if (empty(c)) return;
    const size_t stride = static_cast<size_t>(r.right - r.left);
    if (code == 0xF0 && pat && std::all_of(pat->pixels.begin(), pat->pixels.end(),
                                           [&](uint32_t p) { return p == pat->pixels[0]; })) {
        // A solid fill, as for every opaque text background.
        const uint32_t colour = rgb24(pat->pixels[0]);
        for (int y = c.top; y < c.bottom; ++y) std::fill(t.surface->row(y) + c.left, t.surface->row(y) + c.right, colour);
        t.surface->markDirty(c);
        return;
    }
    for (int y = c.top; y < c.bottom; ++y) {
        uint32_t* row = t.surface->row(y);
        const uint32_t* s = src ? src + static_cast<size_t>(y - r.top) * stride + static_cast<size_t>(c.left - r.left) : nullptr;
        // Straight copies give what rop3 gives for them, only faster.
        if (code == 0xF0 && pat) {
            for (int x = c.left; x < c.right; ++x) row[x] = rgb24(pat->at(x, y));
        } else if (code == 0xCC && s) {
            for (int x = c.left; x < c.right; ++x) row[x] = rgb24(s[x - c.left]);
        } else {
            for (int x = c.left; x < c.right; ++x)
                row[x] = rop3(code, pat ? pat->at(x, y) : 0, s ? s[x - c.left] : 0, row[x]);
        }
    }
    t.surface->markDirty(c);
}

}  // namespace plat::gdi

using namespace plat::gdi;

namespace {

RECT blitRect(int x, int y, int width, int height) { return RECT{x, y, x + width, y + height}; }

// The selected brush when the operation needs a pattern; false when it needs
// one and the DC has none (the null brush).
bool patternFor(const Target& t, uint8_t code, Paint* paint, const Paint** use) {
    *use = nullptr;
    if (!ropUsesPattern(code)) return true;
    if (!realizeBrush(t, t.dc->brush, paint)) return false;
    *use = paint;
    return true;
}

}  // namespace

BOOL PatBlt(HDC hdc, int x, int y, int width, int height, DWORD rop) {
    const uint8_t code = ropCode(rop);
    Target t;
    if (ropUsesSource(code) || !target(hdc, &t)) return FALSE;
    if (width < 0) {
        x += width;
        width = -width;
    }
    if (height < 0) {
        y += height;
        height = -height;
    }
    Paint paint;
    const Paint* pat;
    if (!patternFor(t, code, &paint, &pat)) return FALSE;
    applyRop(t, t.toDevice(blitRect(x, y, width, height)), code, pat, nullptr);
    return TRUE;
}

// Source pixels are brought into the destination's format first: from colour
// to monochrome, pixels equal to the source DC's background colour become
// white and all others black; from monochrome to colour, black becomes the
// destination DC's text colour and white its background colour. Destination
// pixels whose source lies outside the source DC's surface (or clip) are left
// as they are.
BOOL BitBlt(HDC dest, int x, int y, int width, int height, HDC src, int xSrc, int ySrc, DWORD rop) {
    const uint8_t code = ropCode(rop);
    Target td;
    if (!target(dest, &td)) return FALSE;
    if (width <= 0 || height <= 0) return TRUE;
    Paint paint;
    const Paint* pat;
    if (!patternFor(td, code, &paint, &pat)) return FALSE;
    RECT d = intersect(td.toDevice(blitRect(x, y, width, height)), td.clip);
    if (!ropUsesSource(code)) {
        applyRop(td, d, code, pat, nullptr);
        return TRUE;
    }
    Target ts;
    if (!target(src, &ts)) return FALSE;
    // Source device position = destination device position + shift.
    const int shiftX = xSrc + ts.dx - (x + td.dx), shiftY = ySrc + ts.dy - (y + td.dy);
    d = intersect(d, offset(ts.clip, -shiftX, -shiftY));
    if (empty(d)) return TRUE;

    const bool toMono = td.mono() && !ts.mono(), toColour = !td.mono() && ts.mono();
    const uint32_t srcBk = rgb24(ts.dc->bkColour);
    const uint32_t black = rgb24(td.dc->textColour), white = rgb24(td.dc->bkColour);
    std::vector<uint32_t> buffer(static_cast<size_t>(d.right - d.left) * static_cast<size_t>(d.bottom - d.top));
    uint32_t* out = buffer.data();
    for (int yy = d.top; yy < d.bottom; ++yy) {
        const uint32_t* row = ts.surface->row(yy + shiftY);
        for (int xx = d.left; xx < d.right; ++xx) {
            const uint32_t s = rgb24(row[xx + shiftX]);
            *out++ = toMono ? (s == srcBk ? kWhite : kBlack) : toColour ? (s ? white : black) : s;
        }
    }
    applyRop(td, d, code, pat, buffer.data());
    return TRUE;
}
