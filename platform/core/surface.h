// What the window manager and the drawing code share inside the platform layer.
#pragma once

#include <cstdint>
#include <vector>

#include "platform/rows.h"
#include "platform/win16.h"

namespace plat {

// A pixel surface: every top-level window keeps one for its client area (its
// child windows draw into the same surface), every bitmap is one.
// Colour pixels are COLORREF values (0x00BBGGRR); monochrome pixels are
// 0x000000 (black, bit 0) or 0xFFFFFF (white, bit 1).
struct Surface {
    int width = 0;
    int height = 0;
    bool mono = false;
    std::vector<uint32_t> pixels;
    RECT dirty{0, 0, 0, 0};  // changed since the backend last showed it

    Surface() = default;
    Surface(int w, int h, bool monochrome, uint32_t fill);
    uint32_t* row(int y) { return pixels.data() + static_cast<size_t>(y) * static_cast<size_t>(width); }
    const uint32_t* row(int y) const { return pixels.data() + static_cast<size_t>(y) * static_cast<size_t>(width); }
    // Keeps the overlapping part; new pixels get `fill`.
    void resize(int w, int h, uint32_t fill);
    void markDirty(const RECT& r);
    void markDirty(int left, int top, int right, int bottom) { markDirty(RECT{left, top, right, bottom}); }
};

// Device contexts on a window: the window manager says where the window's
// client (0, 0) lies in the surface and which surface rectangle may be drawn.
HDC createWindowDC(Surface* surface, POINT origin, RECT clip);
void releaseWindowDC(HDC dc);
// The window manager reports that a window's surface is going away.
void forgetSurface(Surface* surface);

// The surface a DC draws on (null for an information context).
Surface* dcSurface(HDC dc);

// The one system font. The Qt backend renders it; core tests use a plain
// built-in stand-in. Measuring and drawing always agree.
class TextRasterizer {
public:
    virtual ~TextRasterizer() = default;
    virtual TEXTMETRIC metrics() = 0;
    virtual int width(const char* text, int length) = 0;
    // Coverage of the text drawn with its cell's top-left at (0, 0) into a
    // w x h mask (1 = ink), rows `stride` bytes apart. The mask is cleared first.
    virtual void render(const char* text, int length, uint8_t* mask, int stride, int w, int h) = 0;
};
void setTextRasterizer(TextRasterizer* rasterizer);  // null restores the built-in one
TextRasterizer& textRasterizer();

// Handles below this value in a class background are system colour index + 1.
constexpr HANDLE firstGdiHandle = 0x0100;

}  // namespace plat
