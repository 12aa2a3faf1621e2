// Loading strips: the colour map to the system colours, the program's own
// strip, and resources the loader refuses.
#include "tests/support/strip_text.h"
#include "toolbar_fixture.h"

namespace toolbar_test {
namespace {

using Pixels = std::vector<std::vector<COLORREF>>;

Pixels pixelsOf(HBITMAP bitmap) {
    BITMAP info{};
    EXPECT_EQ(GetObject(bitmap, sizeof info, &info), static_cast<int>(sizeof info));
    HDC dc = CreateCompatibleDC(0);
    HGDIOBJ old = SelectObject(dc, bitmap);
    Pixels out(static_cast<size_t>(info.bmHeight), std::vector<COLORREF>(static_cast<size_t>(info.bmWidth)));
    for (int y = 0; y < info.bmHeight; ++y)
        for (int x = 0; x < info.bmWidth; ++x) out[static_cast<size_t>(y)][static_cast<size_t>(x)] = GetPixel(dc, x, y);
    SelectObject(dc, old);
    DeleteDC(dc);
    return out;
}

Pixels load(int id) {
    HBITMAP b = ToolbarLoadStrip(kInstance, static_cast<WORD>(id));
    EXPECT_NE(b, 0) << id;
    if (!b) return {};
    Pixels p = pixelsOf(b);
    DeleteObject(b);
    return p;
}

struct Roles {
    COLORREF text, shadow, face, highlight, selection, window;
};

class StripTest : public ToolbarTest {
protected:
    void useRoles(const Roles& r) {
        setColours({{COLOR_BTNTEXT, r.text},
                    {COLOR_BTNSHADOW, r.shadow},
                    {COLOR_BTNFACE, r.face},
                    {COLOR_BTNHIGHLIGHT, r.highlight},
                    {COLOR_HIGHLIGHT, r.selection},
                    {COLOR_WINDOW, r.window}});
    }

    // Image 1 of the test strip, column pairs: black, dark grey, light grey,
    // white, blue, magenta, then red and navy, which map to nothing.
    void expectMapped(const Pixels& p, const Roles& r) {
        const COLORREF want[8] = {r.text, r.shadow, r.face, r.highlight, r.selection, r.window, RGB(255, 0, 0),
                                  RGB(0, 0, 128)};
        for (int y = 0; y < 15; ++y)
            for (int x = 0; x < 16; ++x) ASSERT_EQ(p[y][16 + x], want[x / 2]) << x << "," << y;
    }
};

const Roles kRolesA{RGB(1, 2, 3), RGB(4, 5, 6), RGB(7, 8, 9), RGB(10, 11, 12), RGB(13, 14, 15), RGB(16, 17, 18)};
const Roles kRolesB{RGB(90, 0, 0), RGB(0, 90, 0), RGB(0, 0, 90), RGB(90, 90, 0), RGB(0, 90, 90), RGB(90, 0, 90)};

TEST_F(StripTest, StandardColoursBecomeTheSystemColoursOfTheMoment) {
    useRoles(kRolesA);
    expectMapped(load(kTestStripId), kRolesA);
    // Each load starts again from the stored colours.
    useRoles(kRolesB);
    expectMapped(load(kTestStripId), kRolesB);
}

TEST_F(StripTest, TheProgramsStripHoldsTheImagesAsWrittenAndLoadsAlike) {
    auto images = testsupport::stripImages();
    ASSERT_EQ(images.size(), 10u);
    Pixels first = load(999);
    ASSERT_EQ(first.size(), 15u);
    ASSERT_EQ(first[0].size(), 160u);
    for (int n = 0; n < 10; ++n)
        for (int y = 0; y < 15; ++y)
            for (int x = 0; x < 16; ++x) {
                COLORREF c = first[y][16 * n + x];
                ASSERT_EQ(c, images[n][y][x]) << "image " << n << " at " << x << "," << y;
                ASSERT_TRUE(c == kBlack || c == kDarkGrey || c == kLightGrey || c == kWhite);
            }
    EXPECT_EQ(load(999), first);
    useRoles(kRolesA);
    load(999);
    useRoles(Roles{kBlack, kDarkGrey, kLightGrey, kWhite, RGB(0, 0, 128), kWhite});
    EXPECT_EQ(load(999), first);
}

TEST_F(StripTest, ResourcesTheLoaderCannotReadGiveNoBitmap) {
    std::vector<uint8_t> good = packedStrip(kTestStrip);
    auto withField = [&](size_t offset, uint32_t value, int bytes) {
        std::vector<uint8_t> v = good;
        for (int i = 0; i < bytes; ++i) v[offset + static_cast<size_t>(i)] = static_cast<uint8_t>(value >> (8 * i));
        return v;
    };
    const std::vector<std::vector<uint8_t>> bad = {
        {},                                                   // empty
        std::vector<uint8_t>(good.begin(), good.begin() + 30),  // shorter than its header
        std::vector<uint8_t>(good.begin(), good.end() - 1),     // one byte of pixels missing
        withField(0, 12, 4),                                  // another header size
        withField(14, 8, 2),                                  // 8 bits per pixel
        withField(16, 1, 4),                                  // compressed
        withField(32, 2, 4),                                  // a short colour table
        withField(4, 0, 4),                                   // no width
        withField(8, 60000, 4),                               // more rows than it holds
    };
    for (size_t i = 0; i < bad.size(); ++i) {
        plat::registerBitmap(910, bad[i]);
        EXPECT_EQ(ToolbarLoadStrip(kInstance, 910), 0) << "case " << i;
    }
    EXPECT_EQ(ToolbarLoadStrip(kInstance, 911), 0);  // no such resource
}

TEST_F(StripTest, AStripLoadedInOneSchemeIsLoadedAgainAfterAChange) {
    makeToolbar({push(1, 71)});
    useRoles(kRolesA);
    pump();
    // The button's glyph (at 8 + 3, 1 + 3) shows image 1's columns in the new colours.
    EXPECT_EQ(at(11, 4), kRolesA.text);
    EXPECT_EQ(at(11 + 8, 4), kRolesA.selection);
    useRoles(kRolesB);
    pump();
    EXPECT_EQ(at(11, 4), kRolesB.text);
    EXPECT_EQ(at(11 + 10, 4), kRolesB.window);
    EXPECT_EQ(at(11 + 12, 4), RGB(255, 0, 0));
}

}  // namespace
}  // namespace toolbar_test
