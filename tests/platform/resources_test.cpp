// Bitmap resources: every load is the caller's own copy.
#include <cstring>
#include <vector>

#include <gtest/gtest.h>

#include "platform/resource.h"

namespace {

TEST(Resources, EachLoadIsACopyOfItsOwn) {
    const std::vector<uint8_t> stored = {1, 2, 3, 4, 5, 6, 7, 8, 9};
    plat::registerBitmap(950, stored);
    HRSRC found = FindResource(1, MAKEINTRESOURCE(950), RT_BITMAP);
    ASSERT_NE(found, 0);
    HGLOBAL first = LoadResource(1, found);
    HGLOBAL second = LoadResource(1, found);
    ASSERT_NE(first, 0);
    ASSERT_NE(second, 0);
    EXPECT_NE(first, second);
    EXPECT_EQ(GlobalSize(first), stored.size());
    auto* a = static_cast<uint8_t*>(LockResource(first));
    auto* b = static_cast<uint8_t*>(LockResource(second));
    ASSERT_NE(a, nullptr);
    ASSERT_NE(b, nullptr);
    a[0] = 99;  // a loader may rewrite its copy
    EXPECT_EQ(b[0], 1);
    GlobalUnlock(first);
    EXPECT_FALSE(FreeResource(first));  // FALSE: freed
    HGLOBAL third = LoadResource(1, found);
    auto* c = static_cast<uint8_t*>(LockResource(third));
    ASSERT_NE(c, nullptr);
    EXPECT_EQ(std::memcmp(c, stored.data(), stored.size()), 0);
    GlobalUnlock(second);
    GlobalUnlock(third);
    EXPECT_FALSE(FreeResource(second));
    EXPECT_FALSE(FreeResource(third));
    EXPECT_TRUE(FreeResource(third));  // already gone
}

TEST(Resources, MissingResourcesLoadNothing) {
    EXPECT_EQ(FindResource(1, MAKEINTRESOURCE(951), RT_BITMAP), 0);
    EXPECT_EQ(LoadResource(1, 0), 0);
    EXPECT_EQ(LockResource(0), nullptr);
    EXPECT_EQ(LoadBitmap(1, MAKEINTRESOURCE(951)), 0);
}

// LoadBitmap reads a copy and gives it back: loading many times leaves no
// block behind and always gives the stored pixels.
TEST(Resources, LoadBitmapGivesTheStoredPixelsEveryTime) {
    struct {
        BITMAPINFOHEADER h;
        RGBQUAD table[2];
        uint8_t rows[8];
    } dib{};
    dib.h = BITMAPINFOHEADER{40, 2, 2, 1, 1, BI_RGB, 0, 0, 0, 0, 0};
    dib.table[0] = RGBQUAD{0, 0, 255, 0};  // red
    dib.table[1] = RGBQUAD{255, 0, 0, 0};  // blue
    dib.rows[0] = 0x40;                     // bottom row: red, blue
    dib.rows[4] = 0x80;                     // top row: blue, red
    const auto* bytes = reinterpret_cast<const uint8_t*>(&dib);
    plat::registerBitmap(952, std::vector<uint8_t>(bytes, bytes + sizeof dib));
    for (int i = 0; i < 3; ++i) {
        HBITMAP bm = LoadBitmap(1, MAKEINTRESOURCE(952));
        ASSERT_NE(bm, 0);
        HDC dc = CreateCompatibleDC(0);
        HGDIOBJ old = SelectObject(dc, bm);
        EXPECT_EQ(GetPixel(dc, 0, 0), RGB(0, 0, 255));
        EXPECT_EQ(GetPixel(dc, 1, 0), RGB(255, 0, 0));
        EXPECT_EQ(GetPixel(dc, 0, 1), RGB(255, 0, 0));
        SelectObject(dc, old);
        DeleteDC(dc);
        DeleteObject(bm);
    }
}

}  // namespace
