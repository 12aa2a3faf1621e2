// Pixels, rectangles, frames, polygons, pattern alignment, clipping, window
// origins, row access and dirty tracking.
#include <functional>
#include <vector>

#include "gdi_fixture.h"

using namespace gdi_test;

namespace {

// Selects a brush and pen for the scope of a test and deletes the brush after.
struct Tools {
    Tools(HDC dc, COLORREF brushColour, int penIndex) : dc(dc), brush(CreateSolidBrush(brushColour)) {
        oldBrush = SelectObject(dc, brush);
        oldPen = SelectObject(dc, GetStockObject(penIndex));
    }
    ~Tools() {
        SelectObject(dc, oldBrush);
        SelectObject(dc, oldPen);
        DeleteObject(brush);
    }
    HDC dc;
    HBRUSH brush;
    HGDIOBJ oldBrush, oldPen;
};

const auto kLegend = {std::pair{kWhite, '.'}, std::pair{kBlack, '#'}, std::pair{kRed, 'r'}};

// The 8 x 8 checkerboard the toolbar dithers with: entry 0 face, entry 1
// highlight, rows bottom first 0xAA, 0x55, ...
HBITMAP checkerboard(COLORREF face, COLORREF highlight) {
    struct {
        BITMAPINFOHEADER h;
        RGBQUAD colours[2];
    } info{};
    info.h = BITMAPINFOHEADER{40, 8, 8, 1, 1, BI_RGB, 0, 0, 0, 0, 0};
    info.colours[0] = RGBQUAD{GetBValue(face), GetGValue(face), GetRValue(face), 0};
    info.colours[1] = RGBQUAD{GetBValue(highlight), GetGValue(highlight), GetRValue(highlight), 0};
    uint8_t rows[32] = {};
    for (int r = 0; r < 8; ++r) rows[r * 4] = r % 2 ? 0x55 : 0xAA;
    return CreateDIBitmap(0, &info.h, CBM_INIT, rows, reinterpret_cast<BITMAPINFO*>(&info), DIB_RGB_COLORS);
}

}  // namespace

// Right and bottom are exclusive; the pen takes the outermost pixels.
TEST(GdiDraw, RectangleOutlineAndFill) {
    MemCanvas c(7, 6);
    {
        Tools t(c.dc, kRed, BLACK_PEN);
        Rectangle(c.dc, 1, 1, 6, 5);
    }
    EXPECT_EQ(picture(c.surface(), kLegend),
              ".......\n"
              ".#####.\n"
              ".#rrr#.\n"
              ".#rrr#.\n"
              ".#####.\n"
              ".......\n");
    MemCanvas n(7, 6);
    {
        Tools t(n.dc, kRed, NULL_PEN);
        Rectangle(n.dc, 6, 5, 1, 1);  // corners in either order
    }
    EXPECT_EQ(picture(n.surface(), kLegend),
              ".......\n"
              ".rrrrr.\n"
              ".rrrrr.\n"
              ".rrrrr.\n"
              ".rrrrr.\n"
              ".......\n");
}

TEST(GdiDraw, FillAndFrameRect) {
    MemCanvas c(6, 5);
    HBRUSH red = CreateSolidBrush(kRed);
    RECT fill{0, 0, 3, 2}, frame{1, 1, 5, 4};
    FillRect(c.dc, &fill, red);
    FrameRect(c.dc, &frame, static_cast<HBRUSH>(GetStockObject(BLACK_BRUSH)));
    EXPECT_EQ(picture(c.surface(), kLegend),
              "rrr...\n"
              "r####.\n"
              ".#..#.\n"
              ".####.\n"
              "......\n");
    DeleteObject(red);
    // A class background's system colour index + 1 fills with that colour.
    RECT one{5, 4, 6, 5};
    EXPECT_TRUE(FillRect(c.dc, &one, static_cast<HBRUSH>(COLOR_BTNFACE + 1)));
    EXPECT_EQ(c.px(5, 4), GetSysColor(COLOR_BTNFACE) & 0xFFFFFF);
}

// Pixel centres decide: a rectangle-shaped polygon fills exactly its
// width x height; the pen then runs through the vertices themselves.
TEST(GdiDraw, PolygonFillRuleAndOutline) {
    const POINT box[4] = {{1, 1}, {5, 1}, {5, 4}, {1, 4}};
    MemCanvas filled(6, 5);
    {
        Tools t(filled.dc, kRed, NULL_PEN);
        Polygon(filled.dc, box, 4);
    }
    EXPECT_EQ(picture(filled.surface(), kLegend),
              "......\n"
              ".rrrr.\n"
              ".rrrr.\n"
              ".rrrr.\n"
              "......\n");
    MemCanvas outlined(6, 5);
    {
        Tools t(outlined.dc, kRed, BLACK_PEN);
        Polygon(outlined.dc, box, 4);
    }
    EXPECT_EQ(picture(outlined.surface(), kLegend),
              "......\n"
              ".#####\n"
              ".#rrr#\n"
              ".#rrr#\n"
              ".#####\n");
}

TEST(GdiDraw, PolygonTrapezoidAndEvenOdd) {
    // A bevel's top edge, 8 long and 2 deep.
    MemCanvas bevel(9, 3);
    {
        Tools t(bevel.dc, kRed, NULL_PEN);
        const POINT pts[4] = {{0, 0}, {8, 0}, {6, 2}, {2, 2}};
        Polygon(bevel.dc, pts, 4);
    }
    EXPECT_EQ(picture(bevel.surface(), kLegend),
              "rrrrrrr..\n"
              ".rrrrr...\n"
              ".........\n");
    // An inner loop turning the same way as the outer one is a hole under the
    // alternate rule (the winding rule would fill it).
    MemCanvas ring(6, 6);
    {
        Tools t(ring.dc, kRed, NULL_PEN);
        const POINT pts[10] = {{0, 0}, {6, 0}, {6, 6}, {0, 6}, {0, 0}, {2, 2}, {4, 2}, {4, 4}, {2, 4}, {2, 2}};
        Polygon(ring.dc, pts, 10);
    }
    EXPECT_EQ(picture(ring.surface(), kLegend),
              "rrrrrr\n"
              "rrrrrr\n"
              "rr..rr\n"
              "rr..rr\n"
              "rrrrrr\n"
              "rrrrrr\n");
}

// The pattern repeats from the window's client origin, whatever the window
// origin: client pixel (x, y) is highlight exactly when x + y is odd.
TEST(GdiDraw, PatternBrushAlignsToClientOrigin) {
    const COLORREF face = RGB(192, 192, 192), highlight = RGB(255, 255, 255);
    HBITMAP bm = checkerboard(face, highlight);
    ASSERT_NE(bm, 0);
    HBRUSH dither = CreatePatternBrush(bm);
    DeleteObject(bm);
    for (POINT org : {POINT{0, 0}, POINT{1, 0}}) {
        WinCanvas w(20, 20, POINT{3, 5}, RECT{0, 0, 20, 20}, kBlack);
        SetWindowOrg(w.dc, org.x, org.y);
        RECT r{-3 + org.x, -5 + org.y, 17 + org.x, 15 + org.y};  // the whole surface
        FillRect(w.dc, &r, dither);
        for (int y = 0; y < 20; ++y)
            for (int x = 0; x < 20; ++x)
                ASSERT_EQ(w.px(x, y), ((x - 3) + (y - 5)) % 2 ? highlight : face) << x << "," << y;
    }
    DeleteObject(dither);
}

// Drawing through a clipped DC equals drawing unclipped and then keeping only
// the clip; nothing lands outside it.
TEST(GdiDraw, ClippedEqualsUnclippedMasked) {
    MemCanvas source(6, 6, kBlue);
    SetPixel(source.dc, 2, 2, kGreen);
    const std::vector<std::pair<const char*, std::function<void(HDC)>>> ops = {
        {"Rectangle", [](HDC dc) { Tools t(dc, kRed, BLACK_PEN); Rectangle(dc, -1, 0, 12, 5); }},
        {"Polygon", [](HDC dc) {
             Tools t(dc, kRed, BLACK_PEN);
             const POINT p[3] = {{0, -1}, {13, 4}, {2, 11}};
             Polygon(dc, p, 3);
         }},
        {"FillRect", [](HDC dc) { RECT r{-2, -2, 20, 20}; FillRect(dc, &r, static_cast<HBRUSH>(GetStockObject(GRAY_BRUSH))); }},
        {"PatBlt", [](HDC dc) { Tools t(dc, kRed, BLACK_PEN); PatBlt(dc, 1, 1, 12, 9, PATINVERT); }},
        {"BitBlt", [&](HDC dc) { BitBlt(dc, 5, 4, 6, 6, source.dc, 0, 0, SRCCOPY); }},
        {"SetPixel", [](HDC dc) { for (int i = -1; i < 13; ++i) SetPixel(dc, i, i, kRed); }},
        {"TextOut", [](HDC dc) { SetBkColor(dc, kGreen); TextOut(dc, -3, -4, "Ab", 2); }},
        {"ExtTextOut", [](HDC dc) {
             RECT r{0, 0, 12, 12};
             ExtTextOut(dc, 4, -6, ETO_OPAQUE, &r, "x", 1, nullptr);
         }},
    };
    const RECT clip{3, 2, 11, 9};
    for (const auto& [name, op] : ops) {
        SCOPED_TRACE(name);
        WinCanvas full(14, 12, POINT{2, 1}, RECT{0, 0, 14, 12});
        WinCanvas clipped(14, 12, POINT{2, 1}, clip);
        op(full.dc);
        op(clipped.dc);
        bool drewInside = false;
        for (int y = 0; y < 12; ++y)
            for (int x = 0; x < 14; ++x) {
                const bool inside = x >= clip.left && x < clip.right && y >= clip.top && y < clip.bottom;
                ASSERT_EQ(clipped.px(x, y), inside ? full.px(x, y) : kWhite) << x << "," << y;
                drewInside |= inside && clipped.px(x, y) != kWhite;
            }
        EXPECT_TRUE(drewInside);
    }
}

TEST(GdiDraw, PixelsOutsideClipOrSurfaceAreInvalid) {
    WinCanvas w(8, 6, POINT{2, 1}, RECT{1, 1, 6, 20});
    const POINT outside[] = {{-2, 0}, {4, 0}, {0, -1}, {0, 5}, {-3, -1}, {100, 100}};
    for (POINT p : outside) {
        EXPECT_EQ(GetPixel(w.dc, p.x, p.y), CLR_INVALID) << p.x << "," << p.y;
        EXPECT_EQ(SetPixel(w.dc, p.x, p.y, kRed), CLR_INVALID) << p.x << "," << p.y;
    }
    EXPECT_EQ(picture(w.surface, kLegend), blank(8, 6));
    EXPECT_EQ(SetPixel(w.dc, -1, 0, kRed), kRed);  // device (1, 1)
    EXPECT_EQ(GetPixel(w.dc, -1, 0), kRed);
    // Monochrome targets keep what the colour becomes.
    MemCanvas mono(1, 1, kBlack, true);
    EXPECT_EQ(SetPixel(mono.dc, 0, 0, RGB(200, 200, 200)), kWhite);
    EXPECT_EQ(GetPixel(mono.dc, 0, 0), kWhite);
}

TEST(GdiDraw, WindowOriginsAndClipBox) {
    WinCanvas w(14, 12, POINT{2, 1}, RECT{3, 2, 11, 9});
    EXPECT_EQ(SetWindowOrg(w.dc, -1, 2), 0u);
    EXPECT_EQ(SetWindowOrg(w.dc, 5, 0), 0x0002FFFFu);  // previous x low word, y high word
    EXPECT_EQ(GetWindowOrg(w.dc), 5u);
    RECT box;
    EXPECT_EQ(GetClipBox(w.dc, &box), SIMPLEREGION);
    const RECT want{6, 1, 14, 8};  // device - client origin + window origin
    EXPECT_TRUE(EqualRect(&box, &want));
    const RECT touching{13, 7, 20, 20}, beside{14, 0, 20, 20};
    EXPECT_TRUE(RectVisible(w.dc, &touching));
    EXPECT_FALSE(RectVisible(w.dc, &beside));
    SetPixel(w.dc, 6, 1, kRed);
    EXPECT_EQ(w.px(3, 2), kRed);
}

// A strip holding images 1 to 3, 16 pixels wide each: with the window origin
// at x = 16, image n is read at x = 16n.
TEST(GdiDraw, WindowOriginPicksImageFromStrip) {
    const COLORREF colours[3] = {kRed, kGreen, kBlue};
    MemCanvas strip(48, 2);
    for (int k = 0; k < 3; ++k) {
        HBRUSH b = CreateSolidBrush(colours[k]);
        RECT r{16 * k, 0, 16 * k + 16, 2};
        FillRect(strip.dc, &r, b);
        DeleteObject(b);
    }
    SetWindowOrg(strip.dc, 16, 0);
    for (int n = 1; n <= 3; ++n) {
        MemCanvas glyph(16, 2);
        ASSERT_TRUE(BitBlt(glyph.dc, 0, 0, 16, 2, strip.dc, 16 * n, 0, SRCCOPY));
        EXPECT_EQ(picture(glyph.surface(), {{colours[n - 1], 'x'}}), blank(16, 2, 'x')) << n;
    }
}

// Row access covers exactly the clipped part of the row, with the pointer
// placed at logical x = 0, and marks that span dirty.
TEST(GdiDraw, LockRowBounds) {
    WinCanvas w(10, 6, POINT{2, 1}, RECT{3, 1, 8, 4});
    plat::RowSpan span{};
    EXPECT_FALSE(plat::lockRow(w.dc, -1, &span));
    EXPECT_FALSE(plat::lockRow(w.dc, 3, &span));
    w.surface.dirty = RECT{0, 0, 0, 0};
    ASSERT_TRUE(plat::lockRow(w.dc, 2, &span));
    EXPECT_EQ(span.x0, 1);
    EXPECT_EQ(span.x1, 6);
    for (int x = span.x0; x < span.x1; ++x) span.pixels[x] = kRed;
    const RECT dirty{3, 3, 8, 4};
    EXPECT_TRUE(EqualRect(&w.surface.dirty, &dirty));
    EXPECT_EQ(picture(w.surface, kLegend),
              "..........\n"
              "..........\n"
              "..........\n"
              "...rrrrr..\n"
              "..........\n"
              "..........\n");
    // A clip reaching past the surface is cut to it; the window origin shifts the pointer.
    WinCanvas wide(10, 2, POINT{-3, 0}, RECT{0, 0, 100, 100});
    SetWindowOrg(wide.dc, 1, 0);
    ASSERT_TRUE(plat::lockRow(wide.dc, 1, &span));
    EXPECT_EQ(span.x0, 4);
    EXPECT_EQ(span.x1, 14);
    span.pixels[4] = kRed;
    EXPECT_EQ(wide.px(0, 1), kRed);
}

TEST(GdiDraw, DirtyTrackingCoversChangedPixels) {
    WinCanvas w(10, 8, POINT{0, 0}, RECT{2, 2, 8, 8});
    w.surface.dirty = RECT{0, 0, 0, 0};
    RECT outside{0, 0, 2, 2};
    FillRect(w.dc, &outside, static_cast<HBRUSH>(GetStockObject(BLACK_BRUSH)));
    EXPECT_TRUE(IsRectEmpty(&w.surface.dirty));
    RECT part{0, 0, 4, 3};
    FillRect(w.dc, &part, static_cast<HBRUSH>(GetStockObject(BLACK_BRUSH)));
    SetPixel(w.dc, 6, 7, kRed);
    const RECT want{2, 2, 7, 8};
    EXPECT_TRUE(EqualRect(&w.surface.dirty, &want));
}

TEST(GdiDraw, SurfaceResizeKeepsOverlap) {
    plat::Surface s(3, 2, false, kRed);
    s.row(1)[2] = kBlue;
    s.resize(4, 3, kWhite);
    EXPECT_EQ(picture(s, {{kRed, 'r'}, {kBlue, 'b'}, {kWhite, '.'}}),
              "rrr.\n"
              "rrb.\n"
              "....\n");
    const RECT all{0, 0, 4, 3};
    EXPECT_TRUE(EqualRect(&s.dirty, &all));
}
