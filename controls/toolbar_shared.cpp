// The drawing objects all toolbars share, made by the first user and deleted
// by the last: two memory DCs, the mask bitmap and the dither brush.
#include <cstring>

#include "controls/toolbar_internal.h"

ToolbarDrawingObjects toolbarDrawing;

// The objects themselves belong to the platform, which is reset on its own.
void resetToolbarDrawing() { toolbarDrawing = ToolbarDrawingObjects{}; }

bool ToolbarAcquireSurfaces() {
    ToolbarDrawingObjects& d = toolbarDrawing;
    if (d.surfaceUsers > 0) {
        ++d.surfaceUsers;
        return true;
    }
    HDC glyph = CreateCompatibleDC(0);
    HDC mask = CreateCompatibleDC(0);
    HBITMAP maskBitmap = CreateBitmap(kButtonWidth, kButtonHeight, 1, 1, nullptr);
    HGDIOBJ first = mask && maskBitmap ? SelectObject(mask, maskBitmap) : 0;
    if (!glyph || !first) {
        if (glyph) DeleteDC(glyph);
        if (mask) DeleteDC(mask);
        if (maskBitmap) DeleteObject(maskBitmap);
        return false;
    }
    d.glyphDC = glyph;
    d.maskDC = mask;
    d.maskBitmap = maskBitmap;
    d.maskDCFirstBitmap = first;
    d.surfaceUsers = 1;
    return true;
}

void ToolbarReleaseSurfaces() {
    ToolbarDrawingObjects& d = toolbarDrawing;
    if (--d.surfaceUsers > 0) return;
    d.surfaceUsers = 0;
    if (d.maskDC) {
        SelectObject(d.maskDC, d.maskDCFirstBitmap);
        DeleteDC(d.maskDC);
    }
    if (d.glyphDC) DeleteDC(d.glyphDC);
    if (d.maskBitmap) DeleteObject(d.maskBitmap);
    d.glyphDC = d.maskDC = 0;
    d.maskBitmap = 0;
    d.maskDCFirstBitmap = 0;
}

namespace {

HBRUSH makeDitherBrush() {
    HBITMAP pattern = ToolbarMakeDither();
    if (!pattern) return 0;
    HBRUSH brush = CreatePatternBrush(pattern);
    DeleteObject(pattern);
    return brush;
}

}  // namespace

bool ToolbarAcquireDither(bool rebuild) {
    ToolbarDrawingObjects& d = toolbarDrawing;
    if (rebuild) {
        if (d.ditherUsers == 0) return true;
        HBRUSH brush = makeDitherBrush();
        if (!brush) return false;  // the old brush stays in use
        DeleteObject(d.ditherBrush);
        d.ditherBrush = brush;
        return true;
    }
    if (d.ditherUsers > 0) {
        ++d.ditherUsers;
        return true;
    }
    HBRUSH brush = makeDitherBrush();
    if (!brush) return false;
    d.ditherBrush = brush;
    d.ditherUsers = 1;
    return true;
}

void ToolbarReleaseDither() {
    ToolbarDrawingObjects& d = toolbarDrawing;
    if (--d.ditherUsers > 0) return;
    d.ditherUsers = 0;
    if (d.ditherBrush) DeleteObject(d.ditherBrush);
    d.ditherBrush = 0;
}

// An 8 x 8 checkerboard: face where x + y is even, highlight where it is odd.
HBITMAP ToolbarMakeDither() {
    struct DitherInfo {
        BITMAPINFOHEADER header;
        RGBQUAD colours[2];
    };
    HGLOBAL block = GlobalAlloc(GMEM_MOVEABLE | GMEM_ZEROINIT, sizeof(DitherInfo));
    if (!block) return 0;
    auto* info = static_cast<DitherInfo*>(GlobalLock(block));
    if (!info) {
        GlobalFree(block);
        return 0;
    }
    info->header.biSize = sizeof(BITMAPINFOHEADER);
    info->header.biWidth = 8;
    info->header.biHeight = 8;
    info->header.biPlanes = 1;
    info->header.biBitCount = 1;
    info->header.biCompression = BI_RGB;
    COLORREF face = GetSysColor(COLOR_BTNFACE), highlight = GetSysColor(COLOR_BTNHIGHLIGHT);
    info->colours[0] = RGBQUAD{GetBValue(face), GetGValue(face), GetRValue(face), 0};
    info->colours[1] = RGBQUAD{GetBValue(highlight), GetGValue(highlight), GetRValue(highlight), 0};
    // Stored bottom row first, each row padded to four bytes.
    uint8_t rows[8 * 4] = {};
    for (int r = 0; r < 8; ++r) rows[r * 4] = r % 2 ? 0x55 : 0xAA;
    HDC screen = GetDC(0);
    HBITMAP bitmap = CreateDIBitmap(screen, &info->header, CBM_INIT, rows, reinterpret_cast<BITMAPINFO*>(info),
                                    DIB_RGB_COLORS);
    ReleaseDC(0, screen);
    GlobalUnlock(block);
    GlobalFree(block);
    return bitmap;
}
