// Device-independent bitmaps in and out: 1, 4 and 8 bits per pixel with
// colour tables, 24 and 32 bits without; rows padded to 4 bytes, stored
// bottom-up for a positive height and top-down for a negative one.
#include <algorithm>
#include <cstring>
#include <vector>

#include "platform/core/gdi_internal.h"

using namespace plat::gdi;

namespace {

size_t dibStride(int width, int bpp) { return static_cast<size_t>((int64_t{width} * bpp + 31) / 32) * 4; }

// A DIB as handed in: `bits` holds the stored rows [firstRow, firstRow + rowCount),
// counted in storage order (from the bottom for bottom-up DIBs).
struct DibView {
    int width = 0, height = 0, bpp = 0;
    bool bottomUp = true;
    size_t stride = 0;
    const uint8_t* bits = nullptr;
    int firstRow = 0, rowCount = 0;
    const RGBQUAD* table = nullptr;
    int tableSize = 0;

    bool hasRow(int r) const { return r >= firstRow && r < firstRow + rowCount; }
    COLORREF pixel(int x, int storedRow) const {
        const uint8_t* row = bits + static_cast<size_t>(storedRow - firstRow) * stride;
        switch (bpp) {
        case 24: return RGB(row[3 * x + 2], row[3 * x + 1], row[3 * x]);
        case 32: return RGB(row[4 * x + 2], row[4 * x + 1], row[4 * x]);
        default: break;
        }
        int index = 0;
        if (bpp == 1) index = (row[x >> 3] >> (7 - (x & 7))) & 1;
        else if (bpp == 4) index = (x & 1) ? row[x >> 1] & 0x0F : row[x >> 1] >> 4;
        else index = row[x];
        if (index >= tableSize) return RGB(0, 0, 0);
        return RGB(table[index].rgbRed, table[index].rgbGreen, table[index].rgbBlue);
    }
};

bool parseDib(const BITMAPINFO* info, UINT usage, DibView* v) {
    if (!info || usage != DIB_RGB_COLORS) return false;
    const BITMAPINFOHEADER& h = info->bmiHeader;
    if (h.biSize < sizeof(BITMAPINFOHEADER) || h.biCompression != BI_RGB || h.biWidth <= 0 || h.biHeight == 0 ||
        h.biHeight == INT32_MIN)
        return false;
    const int bpp = h.biBitCount;
    if (bpp != 1 && bpp != 4 && bpp != 8 && bpp != 24 && bpp != 32) return false;
    v->width = h.biWidth;
    v->height = h.biHeight < 0 ? -h.biHeight : h.biHeight;
    v->bottomUp = h.biHeight > 0;
    v->bpp = bpp;
    v->stride = dibStride(v->width, bpp);
    v->table = reinterpret_cast<const RGBQUAD*>(reinterpret_cast<const uint8_t*>(info) + h.biSize);
    if (bpp <= 8) {
        const int full = 1 << bpp;
        v->tableSize = h.biClrUsed > 0 && h.biClrUsed < static_cast<DWORD>(full) ? static_cast<int>(h.biClrUsed) : full;
    }
    v->rowCount = v->height;
    return true;
}

// Copies the DIB's source rectangle (xSrc, ySrc, w, h) to the logical
// (xDest, yDest); ySrc counts from the bottom of a bottom-up DIB, as on the
// classic platform. Only stored rows that `v` holds are drawn.
bool dibToDevice(HDC hdc, int xDest, int yDest, int w, int h, int xSrc, int ySrc, const DibView& v, DWORD rop) {
    const uint8_t code = ropCode(rop);
    Target t;
    if (!target(hdc, &t)) return false;
    Paint paint;
    const Paint* pat = nullptr;
    if (ropUsesPattern(code)) {
        if (!realizeBrush(t, t.dc->brush, &paint)) return false;
        pat = &paint;
    }
    auto storedRow = [&](int j) { return v.bottomUp ? ySrc + (h - 1 - j) : ySrc + j; };
    const RECT d = intersect(t.toDevice(RECT{xDest, yDest, xDest + w, yDest + h}), t.clip);
    if (empty(d)) return true;
    const int ox = xDest + t.dx, oy = yDest + t.dy;
    // Rows and columns with no source pixel keep the destination: run each
    // band of drawable rows separately.
    int j0 = d.top - oy;
    const int jEnd = d.bottom - oy;
    const int i0 = std::max(d.left - ox, -xSrc), i1 = std::min(d.right - ox, v.width - xSrc);
    if (i0 >= i1) return true;
    std::vector<uint32_t> buffer;
    while (j0 < jEnd) {
        while (j0 < jEnd && !v.hasRow(storedRow(j0))) ++j0;
        int j1 = j0;
        while (j1 < jEnd && v.hasRow(storedRow(j1))) ++j1;
        if (j0 >= j1) break;
        buffer.assign(static_cast<size_t>(i1 - i0) * static_cast<size_t>(j1 - j0), 0);
        uint32_t* out = buffer.data();
        for (int j = j0; j < j1; ++j)
            for (int i = i0; i < i1; ++i) *out++ = devicePixel(v.pixel(xSrc + i, storedRow(j)), t.mono());
        applyRop(t, RECT{ox + i0, oy + j0, ox + i1, oy + j1}, code, pat, buffer.data());
        j0 = j1;
    }
    return true;
}

}  // namespace

namespace plat::gdi {

bool packedDibPixels(const void* packed, size_t size, int* width, int* height, std::vector<COLORREF>* pixels) {
    if (!packed || size < sizeof(BITMAPINFOHEADER)) return false;
    const auto* info = static_cast<const BITMAPINFO*>(packed);
    DibView v;
    if (!parseDib(info, DIB_RGB_COLORS, &v)) return false;
    const BITMAPINFOHEADER& h = info->bmiHeader;
    const uint64_t tableEntries = h.biClrUsed ? h.biClrUsed : (v.bpp <= 8 ? (1u << v.bpp) : 0);
    const uint64_t bitsAt = uint64_t{h.biSize} + 4 * tableEntries;
    if (bitsAt + uint64_t{v.stride} * static_cast<uint64_t>(v.height) > size) return false;
    v.bits = static_cast<const uint8_t*>(packed) + bitsAt;
    pixels->resize(static_cast<size_t>(v.width) * static_cast<size_t>(v.height));
    COLORREF* out = pixels->data();
    for (int y = 0; y < v.height; ++y)
        for (int x = 0; x < v.width; ++x) *out++ = v.pixel(x, v.bottomUp ? v.height - 1 - y : y);
    *width = v.width;
    *height = v.height;
    return true;
}

}  // namespace plat::gdi

// Always a colour bitmap of the header's size; with CBM_INIT filled from the DIB.
HBITMAP CreateDIBitmap(HDC, const BITMAPINFOHEADER* header, DWORD init, const void* bits, const BITMAPINFO* info,
                       UINT usage) {
    if (!header || header->biWidth <= 0 || header->biHeight == 0 || header->biHeight == INT32_MIN) return 0;
    DibView v;
    const bool fillIt = (init & CBM_INIT) != 0;
    if (fillIt && (!bits || !parseDib(info, usage, &v))) return 0;
    const int w = header->biWidth, h = header->biHeight < 0 ? -header->biHeight : header->biHeight;
    HBITMAP bm = CreateBitmap(w, h, 1, 32, nullptr);
    if (!bm || !fillIt) return bm;
    v.bits = static_cast<const uint8_t*>(bits);
    plat::Surface& s = objectAs<BitmapData>(bm)->surface;
    for (int y = 0; y < std::min(h, v.height); ++y) {
        const int r = v.bottomUp ? v.height - 1 - y : y;
        for (int x = 0; x < std::min(w, v.width); ++x) s.row(y)[x] = rgb24(v.pixel(x, r));
    }
    return bm;
}

// Unscaled only: a request whose source and destination sizes differ gives 0.
int StretchDIBits(HDC hdc, int xDest, int yDest, int wDest, int hDest, int xSrc, int ySrc, int wSrc, int hSrc,
                  const void* bits, const BITMAPINFO* info, UINT usage, DWORD rop) {
    DibView v;
    if (!bits || wDest != wSrc || hDest != hSrc || wDest <= 0 || hDest <= 0 || !parseDib(info, usage, &v)) return 0;
    v.bits = static_cast<const uint8_t*>(bits);
    return dibToDevice(hdc, xDest, yDest, wDest, hDest, xSrc, ySrc, v, rop) ? hDest : 0;
}

