// The clipboard takes a packed DIB and hands its pixels to the backend.
#include <cstring>

#include "tests/platform/window_fixture.h"

using window_test::WindowTest;

namespace {

// A 3 x 2 four-bit DIB, stored bottom-up, `cut` bytes short of complete.
HGLOBAL fourBitDib(size_t cut = 0) {
    const uint8_t table[16] = {0, 0, 0, 0, 0xFF, 0, 0, 0, 0, 0xFF, 0, 0, 0xFF, 0xFF, 0xFF, 0};
    // Rows of 4 bytes: the bottom row holds states 3 2 1, the top row 0 1 2.
    const uint8_t rows[8] = {0x32, 0x10, 0, 0, 0x01, 0x20, 0, 0};
    BITMAPINFOHEADER h{40, 3, 2, 1, 4, BI_RGB, 0, 0, 0, 4, 4};
    const size_t size = sizeof h + sizeof table + sizeof rows - cut;
    HGLOBAL block = GlobalAlloc(GMEM_MOVEABLE, static_cast<DWORD>(size));
    auto* p = static_cast<uint8_t*>(GlobalLock(block));
    std::memcpy(p, &h, sizeof h);
    std::memcpy(p + sizeof h, table, sizeof table);
    std::memcpy(p + sizeof h + sizeof table, rows, sizeof rows - cut);
    GlobalUnlock(block);
    return block;
}

}  // namespace

TEST_F(WindowTest, APackedDibReachesTheBackendAsPixelsFromTheTop) {
    ASSERT_TRUE(OpenClipboard(top));
    EXPECT_FALSE(OpenClipboard(top));  // already open
    EXPECT_TRUE(EmptyClipboard());
    HGLOBAL block = fourBitDib();
    EXPECT_EQ(SetClipboardData(CF_DIB, block), block);
    EXPECT_TRUE(CloseClipboard());
    ASSERT_EQ(script->clipboardImages.size(), 1u);
    const testsupport::ClipboardImage& image = script->clipboardImages[0];
    EXPECT_EQ(image.width, 3);
    EXPECT_EQ(image.height, 2);
    const COLORREF black = RGB(0, 0, 0), blue = RGB(0, 0, 255), green = RGB(0, 255, 0), white = RGB(255, 255, 255);
    EXPECT_EQ(image.pixels, (std::vector<COLORREF>{black, blue, green, white, green, blue}));
    EXPECT_EQ(GlobalSize(block), 0u);  // the clipboard took the block
}

TEST_F(WindowTest, TheClipboardRefusesWhatItCannotTake) {
    HGLOBAL block = fourBitDib();
    EXPECT_EQ(SetClipboardData(CF_DIB, block), 0);  // not opened
    EXPECT_EQ(GlobalSize(block), 0u);
    ASSERT_TRUE(OpenClipboard(top));
    EXPECT_EQ(SetClipboardData(CF_DIB, fourBitDib(1)), 0);  // the last row reaches past the block
    EXPECT_EQ(SetClipboardData(CF_DIB + 1, fourBitDib()), 0);
    EXPECT_TRUE(CloseClipboard());
    EXPECT_FALSE(CloseClipboard());
    EXPECT_TRUE(script->clipboardImages.empty());
}
