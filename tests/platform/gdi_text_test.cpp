// Text output, measuring and DrawText with the built-in rasterizer (8 x 16
// cells, ink a 6 x 10 block at (1, 3) of every printable non-space cell).
#include <algorithm>
#include <string>

#include "gdi_fixture.h"

using namespace gdi_test;

namespace {

bool standInInk(const char* text, int cx, int cy) {
    const char c = text[cx / 8];
    return c != ' ' && cx % 8 >= 1 && cx % 8 <= 6 && cy >= 3 && cy <= 12;
}

// The smallest rectangle holding every pixel of colour `c`.
RECT boundsOf(const plat::Surface& s, COLORREF c) {
    RECT r{s.width, s.height, 0, 0};
    for (int y = 0; y < s.height; ++y)
        for (int x = 0; x < s.width; ++x)
            if (s.row(y)[x] == c) r = RECT{std::min<int>(r.left, x), std::min<int>(r.top, y), std::max<int>(r.right, x + 1), std::max<int>(r.bottom, y + 1)};
    return r;
}

void expectRect(const RECT& got, const RECT& want) {
    EXPECT_TRUE(EqualRect(&got, &want)) << got.left << "," << got.top << "," << got.right << "," << got.bottom;
}

class NarrowFont final : public plat::TextRasterizer {
public:
    TEXTMETRIC metrics() override { return TEXTMETRIC{7, 6, 1, 0, 0, 5, 5}; }
    int width(const char*, int length) override { return 5 * length; }
    void render(const char*, int length, uint8_t* mask, int stride, int w, int h) override {
        for (int y = 0; y < h; ++y)
            for (int x = 0; x < w; ++x) mask[y * stride + x] = x % 5 == 0 && x / 5 < length;
    }
};

}  // namespace

// OPAQUE fills the whole cell box with the background colour; TRANSPARENT
// leaves everything but the ink alone.
TEST(GdiText, TextOutOpaqueAndTransparent) {
    const char* text = "A b";
    for (int mode : {OPAQUE, TRANSPARENT}) {
        SCOPED_TRACE(mode);
        MemCanvas c(30, 20);
        SetBkColor(c.dc, kGreen);
        SetTextColor(c.dc, kRed);
        SetBkMode(c.dc, mode);
        ASSERT_TRUE(TextOut(c.dc, 2, 1, text, 3));
        for (int y = 0; y < 20; ++y)
            for (int x = 0; x < 30; ++x) {
                const bool inCell = x >= 2 && x < 26 && y >= 1 && y < 17;
                const COLORREF want = inCell && standInInk(text, x - 2, y - 1) ? kRed
                                      : inCell && mode == OPAQUE              ? kGreen
                                                                              : kWhite;
                ASSERT_EQ(c.px(x, y), want) << x << "," << y;
            }
    }
}

// The gauge's way: fill a rectangle with the background colour and keep the
// text inside it.
TEST(GdiText, ExtTextOutOpaqueAndClipped) {
    const char* text = "AB";
    MemCanvas c(24, 20);
    SetBkColor(c.dc, kGreen);
    SetTextColor(c.dc, kRed);
    RECT r{4, 2, 14, 12};
    ASSERT_TRUE(ExtTextOut(c.dc, 0, 0, ETO_OPAQUE | ETO_CLIPPED, &r, text, 2, nullptr));
    for (int y = 0; y < 20; ++y)
        for (int x = 0; x < 24; ++x) {
            const bool inRect = x >= 4 && x < 14 && y >= 2 && y < 12;
            const COLORREF want = !inRect ? kWhite : x < 16 && standInInk(text, x, y) ? kRed : kGreen;
            ASSERT_EQ(c.px(x, y), want) << x << "," << y;
        }
    // Without text it only fills.
    MemCanvas s(30, 16);
    SetBkColor(s.dc, kGreen);
    RECT corner{0, 0, 2, 2};
    ASSERT_TRUE(ExtTextOut(s.dc, 0, 0, ETO_OPAQUE, &corner, "", 0, nullptr));
    EXPECT_EQ(s.px(1, 1), kGreen);
    EXPECT_EQ(s.px(2, 2), kWhite);
    // With spacing, character i starts at the sum of the earlier widths.
    SetBkMode(s.dc, TRANSPARENT);
    SetTextColor(s.dc, kRed);
    const int dx[2] = {12, 8};
    ASSERT_TRUE(ExtTextOut(s.dc, 4, 0, 0, nullptr, "ab", 2, dx));
    expectRect(boundsOf(s.surface(), kRed), RECT{5, 3, 23, 13});
    EXPECT_EQ(s.px(13, 5), kWhite);
}

TEST(GdiText, MeasuringAgreesWithTheRasterizer) {
    MemCanvas c(20, 10);
    EXPECT_EQ(GetTextExtent(c.dc, "abc", 3), static_cast<DWORD>(MAKELONG(24, 16)));
    NarrowFont narrow;
    plat::setTextRasterizer(&narrow);
    SIZE size;
    EXPECT_TRUE(GetTextExtentPoint(c.dc, "abc", 3, &size));
    TEXTMETRIC tm;
    EXPECT_TRUE(GetTextMetrics(c.dc, &tm));
    SetBkColor(c.dc, kGreen);
    TextOut(c.dc, 1, 1, "abc", 3);
    plat::setTextRasterizer(nullptr);
    EXPECT_EQ(size.cx, 15);
    EXPECT_EQ(size.cy, 7);
    EXPECT_EQ(tm.tmHeight, 7);
    expectRect(boundsOf(c.surface(), kGreen), RECT{2, 1, 16, 8});  // the cell box minus the ink column at x = 1
    EXPECT_EQ(c.px(1, 1), kBlack);
    EXPECT_EQ(c.px(11, 7), kBlack);
    EXPECT_EQ(c.px(16, 1), kWhite);
    EXPECT_EQ(GetTextExtent(c.dc, "abc", 3), static_cast<DWORD>(MAKELONG(24, 16)));
}

TEST(GdiText, DrawTextAlignment) {
    struct Case {
        UINT format;
        RECT ink;  // of "ab" in (0, 0, 40, 30): cells at x, x + 8, ink 1..6 and 3..12 inside
    };
    const Case cases[] = {
        {DT_LEFT, {1, 3, 15, 13}},
        {DT_RIGHT, {25, 3, 39, 13}},
        {DT_CENTER | DT_VCENTER | DT_SINGLELINE, {13, 10, 27, 20}},
        {DT_VCENTER, {1, 3, 15, 13}},  // vertical centring needs a single line
    };
    for (const Case& k : cases) {
        SCOPED_TRACE(k.format);
        MemCanvas c(40, 30);
        SetBkMode(c.dc, TRANSPARENT);
        SetTextColor(c.dc, kRed);
        RECT r{0, 0, 40, 30};
        EXPECT_EQ(DrawText(c.dc, "ab", -1, &r, k.format), 16);
        expectRect(boundsOf(c.surface(), kRed), k.ink);
    }
}

TEST(GdiText, DrawTextWrapsAndMeasures) {
    MemCanvas c(40, 60);
    struct Case {
        const char* text;
        int width;
        UINT format;
        int right, bottom;
    };
    const Case cases[] = {
        {"aa bb cc", 40, DT_WORDBREAK, 40, 32},  // "aa bb" fits exactly
        {"aa bb cc", 39, DT_WORDBREAK, 39, 48},
        {"abcdefgh x", 40, DT_WORDBREAK, 64, 32},  // an overlong word keeps its line
        {"a\r\nbcd", 100, DT_LEFT, 24, 32},
        {"a\nbcd", 100, DT_SINGLELINE, 40, 16},
        {"&Open", 100, DT_SINGLELINE, 32, 16},
        {"A&&B", 100, DT_SINGLELINE, 24, 16},
        {"&Open", 100, DT_SINGLELINE | DT_NOPREFIX, 40, 16},
    };
    for (const Case& k : cases) {
        SCOPED_TRACE(k.text);
        RECT r{0, 0, k.width, 1};
        EXPECT_EQ(DrawText(c.dc, k.text, -1, &r, k.format | DT_CALCRECT), k.bottom);
        expectRect(r, RECT{0, 0, k.right, k.bottom});
    }
    EXPECT_EQ(c.px(1, 4), kWhite);  // measuring draws nothing

    SetBkMode(c.dc, TRANSPARENT);
    SetTextColor(c.dc, kRed);
    RECT r{0, 0, 39, 60};
    DrawText(c.dc, "aa bb cc", -1, &r, DT_WORDBREAK);
    expectRect(boundsOf(c.surface(), kRed), RECT{1, 3, 15, 45});
    EXPECT_EQ(c.px(1, 35), kRed);  // "cc" on the third line
}

// '&' underlines the next character one row below the baseline; the text is
// clipped to the rectangle.
TEST(GdiText, DrawTextPrefixAndClip) {
    MemCanvas c(40, 16);
    SetBkMode(c.dc, TRANSPARENT);
    SetTextColor(c.dc, kRed);
    RECT r{0, 0, 20, 16};
    DrawText(c.dc, "&Open", -1, &r, DT_SINGLELINE);
    for (int x = 0; x < 40; ++x) EXPECT_EQ(c.px(x, 14), x < 8 ? kRed : kWhite) << x;
    expectRect(boundsOf(c.surface(), kRed), RECT{0, 3, 20, 15});
    EXPECT_EQ(c.px(22, 5), kWhite);  // "e" lies beyond the rectangle
}
