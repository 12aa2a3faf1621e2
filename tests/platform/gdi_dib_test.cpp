// Device-independent bitmaps into and out of device bitmaps.
#include <cstring>
#include <vector>

#include "gdi_fixture.h"

using namespace gdi_test;

namespace {

// A BITMAPINFO with room for a 16-entry colour table.
struct DibInfo {
    BITMAPINFOHEADER h;
    RGBQUAD colours[16];
    DibInfo(int width, int height, int bpp, std::initializer_list<COLORREF> table = {}) : h{}, colours{} {
        h = BITMAPINFOHEADER{40, width, height, 1, static_cast<WORD>(bpp), BI_RGB, 0, 0, 0, 0, 0};
        int i = 0;
        for (COLORREF c : table) colours[i++] = RGBQUAD{GetBValue(c), GetGValue(c), GetRValue(c), 0};
    }
    const BITMAPINFO* info() const { return reinterpret_cast<const BITMAPINFO*>(this); }
    BITMAPINFO* info() { return reinterpret_cast<BITMAPINFO*>(this); }
};

const auto kLegend = {std::pair{kWhite, '.'}, std::pair{kBlack, '#'}, std::pair{kRed, 'r'}, std::pair{kGreen, 'g'},
                      std::pair{kBlue, 'b'}};

// The bitmap's picture, after checking its size.
std::string show(HBITMAP bm, int w, int h) {
    HDC dc = CreateCompatibleDC(0);
    HGDIOBJ old = SelectObject(dc, bm);
    std::string p = picture(*plat::dcSurface(dc), kLegend);
    EXPECT_EQ(plat::dcSurface(dc)->width, w);
    EXPECT_EQ(plat::dcSurface(dc)->height, h);
    SelectObject(dc, old);
    DeleteDC(dc);
    return p;
}

}  // namespace

// 1 bit per pixel, 10 wide (rows padded to 4 bytes), stored bottom row first.
TEST(GdiDib, OneBitBottomUpIntoColourBitmap) {
    DibInfo info(10, 2, 1, {kRed, kBlue});
    const uint8_t bits[8] = {0xF0, 0x40, 0, 0,   // bottom row: bbbbrrrrrb
                             0x80, 0x80, 0, 0};  // top row:    brrrrrrrbr
    HBITMAP bm = CreateDIBitmap(0, &info.h, CBM_INIT, bits, info.info(), DIB_RGB_COLORS);
    ASSERT_NE(bm, 0);
    EXPECT_EQ(show(bm, 10, 2),
              "brrrrrrrbr\n"
              "bbbbrrrrrb\n");
    BITMAP desc;
    GetObject(bm, sizeof desc, &desc);
    EXPECT_EQ(desc.bmBitsPixel, 32);
    DeleteObject(bm);
}

TEST(GdiDib, FourBitStretchUnscaledBothOrientations) {
    // 3 x 2 with a 16-entry table of which four are used; rows padded to 4 bytes.
    const uint8_t bottomUp[8] = {0x12, 0x30, 0, 0,   // bottom: r g b
                                 0x03, 0x10, 0, 0};  // top:    # b r
    const uint8_t topDown[8] = {0x03, 0x10, 0, 0, 0x12, 0x30, 0, 0};
    for (int sign : {1, -1}) {
        SCOPED_TRACE(sign);
        DibInfo info(3, 2 * sign, 4, {kBlack, kRed, kGreen, kBlue});
        MemCanvas c(5, 4);
        EXPECT_EQ(StretchDIBits(c.dc, 1, 1, 3, 2, 0, 0, 3, 2, sign > 0 ? bottomUp : topDown, info.info(),
                                DIB_RGB_COLORS, SRCCOPY),
                  2);
        EXPECT_EQ(picture(c.surface(), kLegend),
                  ".....\n"
                  ".#br.\n"
                  ".rgb.\n"
                  ".....\n");
        // Scaling is not offered and draws nothing.
        EXPECT_EQ(StretchDIBits(c.dc, 0, 0, 6, 4, 0, 0, 3, 2, bottomUp, info.info(), DIB_RGB_COLORS, SRCCOPY), 0);
        EXPECT_EQ(c.px(0, 0), kWhite);
    }
}

TEST(GdiDib, TrueColourRows) {
    // 3 x 2 at 24 bits: rows of 9 bytes padded to 12, blue-green-red order.
    DibInfo info(3, 2, 24);
    const uint8_t bits[24] = {0, 0, 255, 0, 255, 0, 255, 0, 0, 0, 0, 0,   // bottom: r g b
                              0, 0, 0, 255, 255, 255, 0, 0, 255, 0, 0, 0};  // top: # . r
    HBITMAP bm = CreateDIBitmap(0, &info.h, CBM_INIT, bits, info.info(), DIB_RGB_COLORS);
    EXPECT_EQ(show(bm, 3, 2),
              "#.r\n"
              "rgb\n");
    DeleteObject(bm);
    // Without CBM_INIT only the size counts.
    bm = CreateDIBitmap(0, &info.h, 0, nullptr, nullptr, DIB_RGB_COLORS);
    EXPECT_EQ(show(bm, 3, 2), "###\n###\n");
    DeleteObject(bm);
}

TEST(GdiDib, CreateBitmapMonoRowsAreWordAligned) {
    const uint8_t bits[6] = {0xFF, 0x80, 0x01, 0x00, 0xAA, 0xAA};  // 9 wide: two bytes a row
    HBITMAP bm = CreateBitmap(9, 2, 1, 1, bits);
    EXPECT_EQ(show(bm, 9, 2),
              ".........\n"
              "#######.#\n");
    DeleteObject(bm);
}

