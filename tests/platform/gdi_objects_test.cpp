// Handles, stock objects, selection and deletion, DC kinds and their lifetimes.
#include <memory>

#include "gdi_fixture.h"

using namespace gdi_test;

namespace plat {
SIZE screenSize();  // the display size the platform reports
}

TEST(GdiObjects, StockObjectsAreDistinctAndSurviveDeletion) {
    const int indexes[] = {WHITE_BRUSH, LTGRAY_BRUSH, GRAY_BRUSH, DKGRAY_BRUSH, BLACK_BRUSH,
                           NULL_BRUSH,  WHITE_PEN,    BLACK_PEN,  NULL_PEN,     SYSTEM_FONT};
    for (int i : indexes) {
        const HGDIOBJ h = GetStockObject(i);
        EXPECT_GE(h, plat::firstGdiHandle) << i;  // below are system colour indexes
        for (int j : indexes) {
            if (j != i) {
                EXPECT_NE(h, GetStockObject(j));
            }
        }
        EXPECT_TRUE(DeleteObject(h));
        EXPECT_EQ(GetStockObject(i), h);
    }
    EXPECT_EQ(GetStockObject(9), 0);
    // Still usable after the deletion attempts.
    MemCanvas c(3, 1, kBlack);
    const int brushes[3] = {LTGRAY_BRUSH, GRAY_BRUSH, DKGRAY_BRUSH};
    for (int x = 0; x < 3; ++x) {
        RECT r{x, 0, x + 1, 1};
        FillRect(c.dc, &r, static_cast<HBRUSH>(GetStockObject(brushes[x])));
    }
    EXPECT_EQ(picture(c.surface(), {{RGB(192, 192, 192), 'L'}, {RGB(128, 128, 128), 'G'}, {RGB(64, 64, 64), 'D'}}),
              "LGD\n");
}

// A new memory DC holds a 1 x 1 monochrome bitmap and the classic defaults:
// white brush, black pen, black text on white, opaque.
TEST(GdiObjects, MemoryDcDefaults) {
    HDC dc = CreateCompatibleDC(0);
    ASSERT_NE(dc, 0);
    HBITMAP colour = CreateCompatibleBitmap(0, 4, 4);
    const HGDIOBJ original = SelectObject(dc, colour);
    BITMAP bm{};
    ASSERT_EQ(GetObject(original, sizeof bm, &bm), static_cast<int>(sizeof bm));
    EXPECT_EQ(bm.bmWidth, 1);
    EXPECT_EQ(bm.bmHeight, 1);
    EXPECT_EQ(bm.bmBitsPixel, 1);
    EXPECT_EQ(GetTextColor(dc), kBlack);
    EXPECT_EQ(GetBkColor(dc), kWhite);
    EXPECT_EQ(SetBkMode(dc, TRANSPARENT), OPAQUE);
    PatBlt(dc, 0, 0, 4, 4, BLACKNESS);
    Rectangle(dc, 0, 0, 4, 4);
    EXPECT_EQ(picture(*plat::dcSurface(dc), {{kWhite, '.'}, {kBlack, '#'}}),
              "####\n"
              "#..#\n"
              "#..#\n"
              "####\n");
    // A memory DC makes bitmaps like the one it holds; other DCs colour ones.
    HBITMAP fromColour = CreateCompatibleBitmap(dc, 2, 2);
    SelectObject(dc, original);
    HBITMAP fromMono = CreateCompatibleBitmap(dc, 2, 2);
    GetObject(fromColour, sizeof bm, &bm);
    EXPECT_EQ(bm.bmBitsPixel, 32);
    GetObject(fromMono, sizeof bm, &bm);
    EXPECT_EQ(bm.bmBitsPixel, 1);
    EXPECT_EQ(bm.bmWidthBytes, 2);
    for (HGDIOBJ h : {static_cast<HGDIOBJ>(colour), fromColour, fromMono}) EXPECT_TRUE(DeleteObject(h));
    EXPECT_TRUE(DeleteDC(dc));
    EXPECT_FALSE(DeleteDC(dc));
}

// Deleting a selected object is deferred: drawing goes on with it, it cannot
// be selected again, and it goes away when the last DC lets go of it.
TEST(GdiObjects, DeletingSelectedObjectsIsDeferred) {
    MemCanvas c(2, 1);
    HBRUSH red = CreateSolidBrush(kRed);
    const HGDIOBJ old = SelectObject(c.dc, red);
    EXPECT_TRUE(DeleteObject(red));
    SelectObject(c.dc, GetStockObject(NULL_PEN));
    Rectangle(c.dc, 0, 0, 1, 1);
    EXPECT_EQ(c.px(0, 0), kRed);
    MemCanvas other(1, 1);
    EXPECT_EQ(SelectObject(other.dc, red), 0);
    EXPECT_EQ(SelectObject(c.dc, old), red);
    EXPECT_FALSE(DeleteObject(red));  // gone now
    RECT r{1, 0, 2, 1};
    EXPECT_EQ(FillRect(c.dc, &r, red), 0);
    EXPECT_EQ(c.px(1, 0), kWhite);

    // A bitmap deleted while selected lives until its DC is deleted.
    HDC dc = CreateCompatibleDC(0);
    HBITMAP bm = CreateCompatibleBitmap(0, 2, 2);
    SelectObject(dc, bm);
    EXPECT_TRUE(DeleteObject(bm));
    EXPECT_EQ(SetPixel(dc, 1, 1, kRed), kRed);
    EXPECT_TRUE(DeleteDC(dc));
    BITMAP info;
    EXPECT_EQ(GetObject(bm, sizeof info, &info), 0);
}

TEST(GdiObjects, BitmapSelectionRules) {
    HBITMAP bm = CreateCompatibleBitmap(0, 2, 2);
    HDC a = CreateCompatibleDC(0), b = CreateCompatibleDC(0);
    const HGDIOBJ oldA = SelectObject(a, bm);
    EXPECT_NE(oldA, 0);
    EXPECT_EQ(SelectObject(b, bm), 0);  // one DC at a time
    WinCanvas w(2, 2, POINT{0, 0}, RECT{0, 0, 2, 2});
    EXPECT_EQ(SelectObject(w.dc, bm), 0);  // windows draw on their own surface
    SelectObject(a, oldA);
    EXPECT_NE(SelectObject(b, bm), 0);
    DeleteDC(a);
    DeleteDC(b);
    DeleteObject(bm);
}

// DC and object handles never stand for each other, and a freed handle is
// not handed out again straight away.
TEST(GdiObjects, HandlesAreKeptApart) {
    HDC dc = CreateCompatibleDC(0);
    EXPECT_FALSE(DeleteObject(dc));
    HBRUSH brush = CreateSolidBrush(kRed);
    EXPECT_FALSE(DeleteDC(brush));
    EXPECT_EQ(SelectObject(brush, dc), 0);
    EXPECT_TRUE(DeleteObject(brush));
    HBRUSH next = CreateSolidBrush(kRed);
    EXPECT_NE(next, brush);
    DeleteObject(next);
    DeleteDC(dc);
    EXPECT_EQ(CreatePen(3, 1, kRed), 0);  // only solid and null pens
}

TEST(GdiObjects, ForgottenSurfaceIsNeverTouched) {
    auto surface = std::make_unique<plat::Surface>(4, 4, false, kWhite);
    HDC dc = plat::createWindowDC(surface.get(), POINT{0, 0}, RECT{0, 0, 4, 4});
    ASSERT_EQ(plat::dcSurface(dc), surface.get());
    plat::forgetSurface(surface.get());
    surface.reset();
    EXPECT_EQ(plat::dcSurface(dc), nullptr);
    EXPECT_EQ(GetPixel(dc, 0, 0), CLR_INVALID);
    EXPECT_EQ(SetPixel(dc, 0, 0, kRed), CLR_INVALID);
    EXPECT_FALSE(Rectangle(dc, 0, 0, 4, 4));
    EXPECT_FALSE(TextOut(dc, 0, 0, "x", 1));
    plat::RowSpan span;
    EXPECT_FALSE(plat::lockRow(dc, 0, &span));
    plat::releaseWindowDC(dc);
}

// An information context answers questions but draws nothing.
TEST(GdiObjects, InformationContext) {
    HDC ic = CreateIC("DISPLAY", nullptr, nullptr, nullptr);
    ASSERT_NE(ic, 0);
    EXPECT_EQ(CreateIC("PRINTER", nullptr, nullptr, nullptr), 0);
    EXPECT_EQ(GetDeviceCaps(ic, BITSPIXEL), 32);
    EXPECT_EQ(GetDeviceCaps(ic, PLANES), 1);
    EXPECT_GE(GetDeviceCaps(ic, NUMCOLORS), 8);
    EXPECT_EQ(GetDeviceCaps(ic, HORZRES), plat::screenSize().cx);
    EXPECT_EQ(GetDeviceCaps(ic, VERTRES), plat::screenSize().cy);
    EXPECT_EQ(plat::dcSurface(ic), nullptr);
    EXPECT_EQ(SetPixel(ic, 0, 0, kRed), CLR_INVALID);
    EXPECT_FALSE(PatBlt(ic, 0, 0, 1, 1, WHITENESS));
    SIZE extent;
    EXPECT_TRUE(GetTextExtentPoint(ic, "ab", 2, &extent));
    EXPECT_TRUE(DeleteDC(ic));
}
