// Loading an image strip: a 4-bit device-independent bitmap resource whose
// standard colours are replaced by the system's colours of the moment.
#include <cstring>

#include "controls/toolbar_internal.h"

namespace {

constexpr RGBQUAD quad(BYTE r, BYTE g, BYTE b) { return RGBQUAD{b, g, r, 0}; }

RGBQUAD quadOf(COLORREF c) { return quad(GetRValue(c), GetGValue(c), GetBValue(c)); }

bool sameBytes(const RGBQUAD& a, const RGBQUAD& b) { return std::memcmp(&a, &b, sizeof a) == 0; }

constexpr int kTableEntries = 16;

// Only 4-bit strips with the plain 40-byte header and a full colour table;
// the block must hold everything the header promises.
bool readable(const uint8_t* bytes, DWORD size) {
    if (size < sizeof(BITMAPINFOHEADER)) return false;
    BITMAPINFOHEADER h;
    std::memcpy(&h, bytes, sizeof h);
    if (h.biSize != sizeof(BITMAPINFOHEADER) || h.biBitCount != 4 || h.biPlanes != 1 || h.biCompression != BI_RGB)
        return false;
    if (h.biClrUsed != 0 && h.biClrUsed != kTableEntries) return false;
    if (h.biWidth <= 0 || h.biWidth > 0x7FFF || h.biHeight == 0 || h.biHeight < -0x7FFF || h.biHeight > 0x7FFF)
        return false;
    const uint64_t stride = (static_cast<uint64_t>(h.biWidth) * 4 + 31) / 32 * 4;
    const uint64_t rows = static_cast<uint64_t>(h.biHeight < 0 ? -h.biHeight : h.biHeight);
    return size >= sizeof h + 4u * kTableEntries + stride * rows;
}

void mapColours(uint8_t* bytes) {
    for (StripColour& m : StripColourMap) m.replacement = quadOf(GetSysColor(m.systemColour));
    auto* table = reinterpret_cast<RGBQUAD*>(bytes + sizeof(BITMAPINFOHEADER));
    for (int i = 0; i < kTableEntries; ++i)
        for (const StripColour& m : StripColourMap)
            if (sameBytes(table[i], m.stored)) {
                table[i] = m.replacement;
                break;
            }
}

HBITMAP toScreenBitmap(const uint8_t* bytes) {
    auto* info = reinterpret_cast<const BITMAPINFO*>(bytes);
    const int width = info->bmiHeader.biWidth;
    const int height = info->bmiHeader.biHeight < 0 ? -info->bmiHeader.biHeight : info->bmiHeader.biHeight;
    const uint8_t* bits = bytes + sizeof(BITMAPINFOHEADER) + 4 * kTableEntries;
    HDC screen = GetDC(0);
    HDC memory = CreateCompatibleDC(screen);
    HBITMAP bitmap = memory ? CreateDiscardableBitmap(screen, width, height) : 0;
    if (bitmap) {
        HGDIOBJ old = SelectObject(memory, bitmap);
        StretchDIBits(memory, 0, 0, width, height, 0, 0, width, height, bits, info, DIB_RGB_COLORS, SRCCOPY);
        SelectObject(memory, old);
    }
    if (memory) DeleteDC(memory);
    ReleaseDC(0, screen);
    return bitmap;
}

}  // namespace

StripColour StripColourMap[6] = {
    {quad(0, 0, 0), {}, COLOR_BTNTEXT},
    {quad(128, 128, 128), {}, COLOR_BTNSHADOW},
    {quad(192, 192, 192), {}, COLOR_BTNFACE},
    {quad(255, 255, 255), {}, COLOR_BTNHIGHLIGHT},
    {quad(0, 0, 255), {}, COLOR_HIGHLIGHT},
    {quad(255, 0, 255), {}, COLOR_WINDOW},
};

// The resource block is this load's own copy, so its colour table may be
// changed in place: every load starts again from the stored colours.
HBITMAP ToolbarLoadStrip(HINSTANCE instance, WORD resourceId) {
    HRSRC found = FindResource(instance, MAKEINTRESOURCE(resourceId), RT_BITMAP);
    HGLOBAL block = found ? LoadResource(instance, found) : 0;
    if (!block) return 0;
    auto* bytes = static_cast<uint8_t*>(LockResource(block));
    HBITMAP bitmap = 0;
    if (bytes && readable(bytes, GlobalSize(block))) {
        mapColours(bytes);
        bitmap = toScreenBitmap(bytes);
    }
    if (bytes) GlobalUnlock(block);
    FreeResource(block);
    return bitmap;
}
