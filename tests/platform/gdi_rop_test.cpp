// Raster operations against their boolean definitions, and the colour /
// monochrome conversions of bit-block transfers.
#include <functional>
#include <random>
#include <vector>

#include "gdi_fixture.h"

using namespace gdi_test;

namespace {

struct RopCase {
    const char* name;
    DWORD rop;
    std::function<uint32_t(uint32_t p, uint32_t s, uint32_t d)> expected;
};

const std::vector<RopCase>& ropCases() {
    static const std::vector<RopCase> cases = {
        {"SRCCOPY", SRCCOPY, [](uint32_t, uint32_t s, uint32_t) { return s; }},
        {"SRCPAINT", SRCPAINT, [](uint32_t, uint32_t s, uint32_t d) { return s | d; }},
        {"SRCAND", SRCAND, [](uint32_t, uint32_t s, uint32_t d) { return s & d; }},
        {"SRCINVERT", SRCINVERT, [](uint32_t, uint32_t s, uint32_t d) { return s ^ d; }},
        {"SRCERASE", SRCERASE, [](uint32_t, uint32_t s, uint32_t d) { return s & ~d; }},
        {"NOTSRCCOPY", NOTSRCCOPY, [](uint32_t, uint32_t s, uint32_t) { return ~s; }},
        {"MERGECOPY", MERGECOPY, [](uint32_t p, uint32_t s, uint32_t) { return p & s; }},
        {"MERGEPAINT", MERGEPAINT, [](uint32_t, uint32_t s, uint32_t d) { return ~s | d; }},
        {"PATCOPY", PATCOPY, [](uint32_t p, uint32_t, uint32_t) { return p; }},
        {"PATPAINT", PATPAINT, [](uint32_t p, uint32_t s, uint32_t d) { return p | ~s | d; }},
        {"PATINVERT", PATINVERT, [](uint32_t p, uint32_t, uint32_t d) { return p ^ d; }},
        {"DSTINVERT", DSTINVERT, [](uint32_t, uint32_t, uint32_t d) { return ~d; }},
        {"BLACKNESS", BLACKNESS, [](uint32_t, uint32_t, uint32_t) { return 0u; }},
        {"WHITENESS", WHITENESS, [](uint32_t, uint32_t, uint32_t) { return ~0u; }},
        // Brush where the source is black, destination where it is white.
        {"0xB8074A", 0x00B8074A, [](uint32_t p, uint32_t s, uint32_t d) { return (s & d) | (~s & p); }},
        // Brush where the source is white, destination where it is black.
        {"0xE20746", 0x00E20746, [](uint32_t p, uint32_t s, uint32_t d) { return (s & p) | (~s & d); }},
        {"0xD80745", 0x00D80745, [](uint32_t p, uint32_t s, uint32_t d) { return (d & s) | (~d & p); }},
        {"0x960169", 0x00960169, [](uint32_t p, uint32_t s, uint32_t d) { return p ^ s ^ d; }},
        {"0x6A01E9", 0x006A01E9, [](uint32_t p, uint32_t s, uint32_t d) { return d ^ (p & s); }},
    };
    return cases;
}

std::vector<uint32_t> randomPixels(std::mt19937& rng, size_t n) {
    std::vector<uint32_t> v(n);
    for (auto& x : v) x = rng() & 0xFFFFFF;
    return v;
}

}  // namespace

// Every code on random colour pattern, source and destination pixels, through
// BitBlt, and through PatBlt where the code ignores the source.
TEST(GdiRop, CodesMatchTheirBooleanDefinitions) {
    constexpr int W = 13, H = 11;
    std::mt19937 rng(7);
    for (const RopCase& c : ropCases()) {
        SCOPED_TRACE(c.name);
        const std::vector<uint32_t> pat = randomPixels(rng, 64), src = randomPixels(rng, W * H),
                                    dst = randomPixels(rng, W * H);
        HBITMAP patBitmap = CreateBitmap(8, 8, 1, 32, pat.data());
        HBRUSH brush = CreatePatternBrush(patBitmap);
        DeleteObject(patBitmap);
        HBITMAP srcBitmap = CreateBitmap(W, H, 1, 32, src.data());
        HDC srcDc = CreateCompatibleDC(0);
        HGDIOBJ oldSrc = SelectObject(srcDc, srcBitmap);

        const bool usesSource = ((c.rop >> 18) & 0x33) != ((c.rop >> 16) & 0x33);
        for (bool viaPatBlt : {false, true}) {
            if (viaPatBlt && usesSource) continue;
            HBITMAP dstBitmap = CreateBitmap(W, H, 1, 32, dst.data());
            HDC dstDc = CreateCompatibleDC(0);
            HGDIOBJ oldDst = SelectObject(dstDc, dstBitmap);
            HGDIOBJ oldBrush = SelectObject(dstDc, brush);
            // Offset by one so that source and pattern positions differ from the destination's.
            ASSERT_TRUE(viaPatBlt ? PatBlt(dstDc, 1, 1, W - 1, H - 1, c.rop)
                                  : BitBlt(dstDc, 1, 1, W - 1, H - 1, srcDc, 0, 0, c.rop));
            for (int y = 0; y < H; ++y)
                for (int x = 0; x < W; ++x) {
                    const uint32_t d = dst[static_cast<size_t>(y * W + x)];
                    const uint32_t want = (x == 0 || y == 0)
                                              ? d
                                              : c.expected(pat[static_cast<size_t>((y & 7) * 8 + (x & 7))],
                                                           src[static_cast<size_t>((y - 1) * W + x - 1)], d) &
                                                    0xFFFFFF;
                    ASSERT_EQ(GetPixel(dstDc, x, y), want) << "at " << x << "," << y << (viaPatBlt ? " PatBlt" : "");
                }
            SelectObject(dstDc, oldBrush);
            SelectObject(dstDc, oldDst);
            DeleteDC(dstDc);
            DeleteObject(dstBitmap);
        }
        SelectObject(srcDc, oldSrc);
        DeleteDC(srcDc);
        DeleteObject(srcBitmap);
        DeleteObject(brush);
    }
}

TEST(GdiRop, OperationsNeedWhatTheyUse) {
    MemCanvas c(4, 4, kRed);
    EXPECT_FALSE(PatBlt(c.dc, 0, 0, 4, 4, SRCCOPY));  // PatBlt has no source
    SelectObject(c.dc, GetStockObject(NULL_BRUSH));
    EXPECT_FALSE(PatBlt(c.dc, 0, 0, 4, 4, PATCOPY));  // nothing to paint with
    EXPECT_TRUE(PatBlt(c.dc, 0, 0, 2, 2, WHITENESS));
    EXPECT_EQ(GetPixel(c.dc, 1, 1), kWhite);
    EXPECT_EQ(GetPixel(c.dc, 2, 2), kRed);
    EXPECT_FALSE(BitBlt(c.dc, 0, 0, 4, 4, 0, 0, 0, SRCCOPY));
}

// Colour to monochrome: the source DC's background colour becomes white,
// everything else black; the DCs' other colours play no part.
TEST(GdiRop, ColourToMonoUsesSourceBackground) {
    MemCanvas colour(4, 1);
    const COLORREF row[4] = {kRed, kGreen, kRed, kWhite};
    for (int x = 0; x < 4; ++x) SetPixel(colour.dc, x, 0, row[x]);
    MemCanvas mono(4, 1, kBlack, true);
    SetBkColor(colour.dc, kRed);
    SetTextColor(colour.dc, kGreen);
    SetBkColor(mono.dc, kGreen);
    ASSERT_TRUE(BitBlt(mono.dc, 0, 0, 4, 1, colour.dc, 0, 0, SRCCOPY));
    EXPECT_EQ(picture(mono.surface(), {{kWhite, 'W'}, {kBlack, 'B'}}), "WBWB\n");
}

// Monochrome to colour: black takes the destination DC's text colour, white
// its background colour.
TEST(GdiRop, MonoToColourUsesDestinationColours) {
    const uint8_t bits[2] = {0xA0, 0x00};  // 1010 in a 16-bit row
    HBITMAP bm = CreateBitmap(4, 1, 1, 1, bits);
    HDC src = CreateCompatibleDC(0);
    HGDIOBJ old = SelectObject(src, bm);
    SetTextColor(src, kGreen);
    SetBkColor(src, kGreen);
    MemCanvas colour(4, 1);
    SetTextColor(colour.dc, kRed);
    SetBkColor(colour.dc, kBlue);
    ASSERT_TRUE(BitBlt(colour.dc, 0, 0, 4, 1, src, 0, 0, SRCCOPY));
    EXPECT_EQ(picture(colour.surface(), {{kRed, 'r'}, {kBlue, 'b'}}), "brbr\n");
    SelectObject(src, old);
    DeleteDC(src);
    DeleteObject(bm);
}

// Brushes on a monochrome target go by brightness; a monochrome pattern on a
// monochrome target keeps its bits, on a colour target takes text/bk colours.
TEST(GdiRop, BrushesOnMonochromeAndMonoPatterns) {
    MemCanvas mono(2, 1, kBlack, true);
    RECT left{0, 0, 1, 1}, right{1, 0, 2, 1};
    FillRect(mono.dc, &left, static_cast<HBRUSH>(GetStockObject(LTGRAY_BRUSH)));
    FillRect(mono.dc, &right, static_cast<HBRUSH>(GetStockObject(DKGRAY_BRUSH)));
    EXPECT_EQ(picture(mono.surface(), {{kWhite, 'W'}, {kBlack, 'B'}}), "WB\n");

    uint8_t rows[16] = {};
    for (int y = 0; y < 8; ++y) rows[y * 2] = y == 0 ? 0x80 : 0x00;  // only (0, 0) is white
    HBITMAP bm = CreateBitmap(8, 8, 1, 1, rows);
    HBRUSH brush = CreatePatternBrush(bm);
    DeleteObject(bm);
    RECT two{0, 0, 2, 1};
    SetTextColor(mono.dc, kWhite);  // must not matter on a mono target
    FillRect(mono.dc, &two, brush);
    EXPECT_EQ(picture(mono.surface(), {{kWhite, 'W'}, {kBlack, 'B'}}), "WB\n");

    MemCanvas colour(2, 1);
    SetTextColor(colour.dc, kRed);
    SetBkColor(colour.dc, kBlue);
    FillRect(colour.dc, &two, brush);
    EXPECT_EQ(picture(colour.surface(), {{kRed, 'r'}, {kBlue, 'b'}}), "br\n");
    DeleteObject(brush);
}

// The toolbar's embossing: a mask is black exactly where the glyph is
// neither face nor highlight, then paints a brush through it.
TEST(GdiRop, ToolbarMaskBuildAndPaintThrough) {
    const COLORREF face = RGB(192, 192, 192), highlight = kWhite, shadow = RGB(128, 128, 128);
    // A strip holding images 1 and 2 (4 x 2 each); with the window origin at
    // x = 4, image n is read at x = 4n.
    MemCanvas strip(8, 2, face);
    const COLORREF image1[2][4] = {{face, kBlack, highlight, shadow}, {shadow, face, kBlack, highlight}};
    for (int y = 0; y < 2; ++y)
        for (int x = 0; x < 4; ++x) SetPixel(strip.dc, x, y, image1[y][x]);
    SetWindowOrg(strip.dc, 4, 0);

    MemCanvas mask(6, 4, kBlack, true);
    ASSERT_TRUE(PatBlt(mask.dc, 0, 0, 6, 4, WHITENESS));
    SetBkColor(strip.dc, face);
    ASSERT_TRUE(BitBlt(mask.dc, 1, 1, 4, 2, strip.dc, 4, 0, SRCCOPY));
    SetBkColor(strip.dc, highlight);
    ASSERT_TRUE(BitBlt(mask.dc, 1, 1, 4, 2, strip.dc, 4, 0, SRCPAINT));
    EXPECT_EQ(picture(mask.surface(), {{kWhite, '.'}, {kBlack, '#'}}),
              "......\n"
              "..#.#.\n"
              ".#.#..\n"
              "......\n");

    MemCanvas target(6, 4, face);
    SetTextColor(target.dc, kBlack);
    SetBkColor(target.dc, kWhite);
    HBRUSH brush = CreateSolidBrush(kRed);
    HGDIOBJ old = SelectObject(target.dc, brush);
    ASSERT_TRUE(BitBlt(target.dc, 0, 0, 6, 4, mask.dc, 0, 0, 0x00B8074A));
    EXPECT_EQ(picture(target.surface(), {{face, '.'}, {kRed, 'r'}}),
              "......\n"
              "..r.r.\n"
              ".r.r..\n"
              "......\n");
    // 0xE20746 paints where the mask is white instead.
    HBRUSH blue = CreateSolidBrush(kBlue);
    SelectObject(target.dc, blue);
    ASSERT_TRUE(BitBlt(target.dc, 0, 0, 6, 4, mask.dc, 0, 0, 0x00E20746));
    EXPECT_EQ(picture(target.surface(), {{kBlue, 'b'}, {kRed, 'r'}}),
              "bbbbbb\n"
              "bbrbrb\n"
              "brbrbb\n"
              "bbbbbb\n");
    SelectObject(target.dc, old);
    DeleteObject(brush);
    DeleteObject(blue);
}

// Pixels whose source lies outside the source bitmap are left alone, and a
// copy within one surface reads the source before writing.
TEST(GdiRop, SourceBoundsAndOverlap) {
    MemCanvas src(3, 1, kRed);
    MemCanvas dst(5, 1, kWhite);
    ASSERT_TRUE(BitBlt(dst.dc, 0, 0, 5, 1, src.dc, -1, 0, SRCCOPY));
    EXPECT_EQ(picture(dst.surface(), {{kWhite, '.'}, {kRed, 'r'}}), ".rrr.\n");

    const COLORREF row[5] = {kRed, kGreen, kBlue, kWhite, kBlack};
    for (int x = 0; x < 5; ++x) SetPixel(dst.dc, x, 0, row[x]);
    ASSERT_TRUE(BitBlt(dst.dc, 1, 0, 4, 1, dst.dc, 0, 0, SRCCOPY));
    EXPECT_EQ(picture(dst.surface(), {{kRed, 'r'}, {kGreen, 'g'}, {kBlue, 'b'}, {kWhite, 'w'}}), "rrgbw\n");
}
