// Text output and measuring through the one text rasterizer, and the plain
// built-in rasterizer used when no backend has set one.
#include <cctype>
#include <cstring>
#include <vector>

#include "platform/core/gdi_internal.h"

namespace plat {

namespace {

// Every character is an 8 x 16 cell; printable characters other than the
// space have a solid 6 x 10 block of ink at (1, 3) of their cell.
class BuiltInRasterizer final : public TextRasterizer {
public:
    static constexpr int kCellW = 8, kCellH = 16;
    TEXTMETRIC metrics() override { return TEXTMETRIC{kCellH, 13, 3, 0, 0, kCellW, kCellW}; }
    int width(const char*, int length) override { return length > 0 ? length * kCellW : 0; }
    void render(const char* text, int length, uint8_t* mask, int stride, int w, int h) override {
        for (int y = 0; y < h; ++y) std::memset(mask + static_cast<size_t>(y) * static_cast<size_t>(stride), 0, static_cast<size_t>(w));
        for (int i = 0; i < length; ++i) {
            const unsigned char c = static_cast<unsigned char>(text[i]);
            if (!std::isgraph(c)) continue;
            for (int y = 3; y < 13 && y < h; ++y)
                for (int x = i * kCellW + 1; x < i * kCellW + 7 && x < w; ++x) mask[static_cast<size_t>(y) * static_cast<size_t>(stride) + static_cast<size_t>(x)] = 1;
        }
    }
};

BuiltInRasterizer builtIn;
TextRasterizer* current = nullptr;

}  // namespace

void setTextRasterizer(TextRasterizer* rasterizer) { current = rasterizer; }

TextRasterizer& textRasterizer() { return current ? *current : builtIn; }

}  // namespace plat

namespace plat::gdi {

namespace {

// Ink of one run, cell top-left at device (x, y).
void drawInk(const Target& t, int x, int y, const char* text, int length, const RECT& clip) {
    TextRasterizer& tr = textRasterizer();
    const int w = tr.width(text, length), h = tr.metrics().tmHeight;
    const RECT box = intersect(RECT{x, y, x + w, y + h}, clip);
    if (empty(box)) return;
    // Kept between calls: the run loop draws its counter for every row.
    std::vector<uint8_t>& mask = gdiState().textMask;
    mask.resize(static_cast<size_t>(w) * static_cast<size_t>(h));
    tr.render(text, length, mask.data(), w, w, h);
    const uint32_t ink = devicePixel(t.dc->textColour, t.mono());
    const int left = box.left, right = box.right;
    for (int yy = box.top; yy < box.bottom; ++yy) {
        const uint8_t* __restrict m = mask.data() + static_cast<size_t>(yy - y) * static_cast<size_t>(w) - x;
        uint32_t* __restrict row = t.surface->row(yy);
        // Branch-free so that the compiler can do it a vector at a time.
        for (int xx = left; xx < right; ++xx) {
            const uint32_t on = 0u - static_cast<uint32_t>(m[xx]);
            row[xx] = (ink & on) | (row[xx] & ~on);
        }
    }
    t.surface->markDirty(box);
}

void fillBackground(const Target& t, const RECT& deviceBox, const RECT& clip) {
    fill(t, intersect(deviceBox, clip), solidPaint(t, t.dc->bkColour));
}

}  // namespace

void drawText(const Target& t, int x, int y, const char* text, int length, const RECT& clip) {
    if (!text || length <= 0) return;
    TextRasterizer& tr = textRasterizer();
    const int dx = x + t.dx, dy = y + t.dy;
    const RECT c = intersect(clip, t.clip);
    if (t.dc->bkMode == OPAQUE)
        fillBackground(t, RECT{dx, dy, dx + tr.width(text, length), dy + tr.metrics().tmHeight}, c);
    drawInk(t, dx, dy, text, length, c);
}

}  // namespace plat::gdi

using namespace plat::gdi;

BOOL TextOut(HDC hdc, int x, int y, const char* text, int length) {
    Target t;
    if (!target(hdc, &t)) return FALSE;
    drawText(t, x, y, text, length, t.clip);
    return TRUE;
}

// ETO_OPAQUE fills `rect` with the background colour; ETO_CLIPPED keeps the
// text inside it. With `dx`, character i starts dx[0] + ... + dx[i - 1]
// after x and its background cell is dx[i] wide.
BOOL ExtTextOut(HDC hdc, int x, int y, UINT options, const RECT* rect, const char* text, UINT length, const int* dx) {
    Target t;
    if (!target(hdc, &t)) return FALSE;
    RECT clip = t.clip;
    if (rect) {
        const RECT r = t.toDevice(*rect);
        if (options & ETO_OPAQUE) fillBackground(t, r, clip);
        if (options & ETO_CLIPPED) clip = intersect(clip, r);
    }
    if (!text || length == 0) return TRUE;
    const int n = static_cast<int>(length);
    if (!dx) {
        drawText(t, x, y, text, n, clip);
        return TRUE;
    }
    const int h = plat::textRasterizer().metrics().tmHeight;
    const int ox = x + t.dx, oy = y + t.dy;
    if (t.dc->bkMode == OPAQUE) {
        int cx = ox;
        for (int i = 0; i < n; cx += dx[i], ++i) fillBackground(t, RECT{cx, oy, cx + dx[i], oy + h}, clip);
    }
    int cx = ox;
    for (int i = 0; i < n; cx += dx[i], ++i) drawInk(t, cx, oy, text + i, 1, clip);
    return TRUE;
}

BOOL GetTextExtentPoint(HDC hdc, const char* text, int length, SIZE* size) {
    if (!dc(hdc) || !size || (length > 0 && !text)) return FALSE;
    plat::TextRasterizer& tr = plat::textRasterizer();
    *size = SIZE{length > 0 ? tr.width(text, length) : 0, tr.metrics().tmHeight};
    return TRUE;
}

DWORD GetTextExtent(HDC hdc, const char* text, int length) {
    SIZE s;
    if (!GetTextExtentPoint(hdc, text, length, &s)) return 0;
    return static_cast<DWORD>(MAKELONG(static_cast<WORD>(s.cx), static_cast<WORD>(s.cy)));
}

BOOL GetTextMetrics(HDC hdc, TEXTMETRIC* tm) {
    if (!dc(hdc) || !tm) return FALSE;
    *tm = plat::textRasterizer().metrics();
    return TRUE;
}
