// Small canvases for drawing tests: a memory DC on a fresh bitmap, or a
// window DC on a surface of its own, plus a picture helper that turns pixels
// into text so expectations read like the image.
#pragma once

#include <gtest/gtest.h>

#include <initializer_list>
#include <string>
#include <utility>

#include "platform/core/surface.h"
#include "platform/win16.h"

namespace gdi_test {

constexpr COLORREF kWhite = RGB(255, 255, 255);
constexpr COLORREF kBlack = RGB(0, 0, 0);
constexpr COLORREF kRed = RGB(255, 0, 0);
constexpr COLORREF kGreen = RGB(0, 255, 0);
constexpr COLORREF kBlue = RGB(0, 0, 255);

// A memory DC holding its own bitmap (colour unless `mono`), filled with `fill`.
class MemCanvas {
public:
    MemCanvas(int w, int h, COLORREF fill = kWhite, bool mono = false) {
        dc = CreateCompatibleDC(0);
        bitmap = mono ? CreateBitmap(w, h, 1, 1, nullptr) : CreateCompatibleBitmap(0, w, h);
        old = SelectObject(dc, bitmap);
        RECT all{0, 0, w, h};
        HBRUSH b = CreateSolidBrush(fill);
        FillRect(dc, &all, b);
        DeleteObject(b);
    }
    ~MemCanvas() {
        SelectObject(dc, old);
        DeleteDC(dc);
        DeleteObject(bitmap);
    }
    MemCanvas(const MemCanvas&) = delete;
    MemCanvas& operator=(const MemCanvas&) = delete;

    plat::Surface& surface() const { return *plat::dcSurface(dc); }
    uint32_t px(int x, int y) const { return surface().row(y)[x]; }

    HDC dc = 0;
    HBITMAP bitmap = 0;
    HGDIOBJ old = 0;
};

// A window DC with client origin `origin` and clip `clip` on its own surface.
class WinCanvas {
public:
    WinCanvas(int w, int h, POINT origin, RECT clip, COLORREF fill = kWhite)
        : surface(w, h, false, fill), dc(plat::createWindowDC(&surface, origin, clip)) {}
    ~WinCanvas() { plat::releaseWindowDC(dc); }
    WinCanvas(const WinCanvas&) = delete;
    WinCanvas& operator=(const WinCanvas&) = delete;

    uint32_t px(int x, int y) const { return surface.row(y)[x]; }

    plat::Surface surface;
    HDC dc;
};

// One character per pixel, rows separated by '\n'; colours not in the
// legend show as '?'.
inline std::string picture(const plat::Surface& s, std::initializer_list<std::pair<COLORREF, char>> legend) {
    std::string out;
    for (int y = 0; y < s.height; ++y) {
        for (int x = 0; x < s.width; ++x) {
            char c = '?';
            for (const auto& [colour, ch] : legend)
                if (s.row(y)[x] == colour) c = ch;
            out.push_back(c);
        }
        out.push_back('\n');
    }
    return out;
}

// The picture of a w x h surface all in the colour shown as `c`.
inline std::string blank(int w, int h, char c = '.') {
    std::string row(static_cast<size_t>(w), c);
    row.push_back('\n');
    std::string out;
    for (int y = 0; y < h; ++y) out += row;
    return out;
}

}  // namespace gdi_test
