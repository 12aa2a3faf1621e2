// The system font draws a string glyph by glyph from a cache; it must give
// exactly what Qt draws for the whole string (but for ligatures such as "fi",
// which the system font does not form).
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include <QFontMetrics>
#include <gtest/gtest.h>

#include "platform/qt/text.h"

TEST(SystemFont, GlyphByGlyphEqualsTheWholeStringPixelForPixel) {
    plat::qt::QtTextRasterizer font;
    std::string printable;
    for (char c = ' '; c <= '~'; ++c) printable += c;
    for (const std::string& s : {std::string("Generation:      0    "), std::string("Generation: -12345    "),
                                 std::string("1-Dimensional Cellular Automata"), std::string("AVAWAT Tf"),
                                 std::string("Invalid Cell Value (must be 0 - 3)"), printable,
                                 std::string("Caf\xE9 \x97 \x80" "5 \x89")}) {
        int n = static_cast<int>(s.size());
        int w = font.width(s.c_str(), n) + 8;
        int h = font.metrics().tmHeight;
        EXPECT_EQ(font.width(s.c_str(), n), QFontMetrics(font.font()).horizontalAdvance(plat::qt::fromAnsi(s)))
            << s;
        std::vector<uint8_t> cached(static_cast<size_t>(w * h)), whole(static_cast<size_t>(w * h));
        font.render(s.c_str(), n, cached.data(), w, w, h);
        font.renderWhole(s.c_str(), n, whole.data(), w, w, h);
        EXPECT_EQ(cached, whole) << s;
        int ink = 0;
        for (uint8_t b : cached) ink += b;
        EXPECT_GT(ink, n) << s;
    }
}

TEST(SystemFont, ACounterDrawnOverItsLastValueIsStillExact) {
    plat::qt::QtTextRasterizer font;
    // Successive strings share a prefix; each must come out as if drawn alone.
    for (long g : {0L, 1L, 9L, 10L, 11L, 99L, 100L, 7L, 123456L, 123457L, 1L}) {
        char s[40];
        std::snprintf(s, sizeof s, "Generation: %6ld    ", g);
        int n = static_cast<int>(std::strlen(s));
        int w = 220, h = font.metrics().tmHeight;
        std::vector<uint8_t> cached(static_cast<size_t>(w * h), 7), whole(static_cast<size_t>(w * h));
        font.render(s, n, cached.data(), w, w, h);
        font.renderWhole(s, n, whole.data(), w, w, h);
        ASSERT_EQ(cached, whole) << s;
    }
    // A different mask size starts afresh.
    std::vector<uint8_t> small(60 * 15), whole(60 * 15);
    font.render("Rule", 4, small.data(), 60, 60, 15);
    font.renderWhole("Rule", 4, whole.data(), 60, 60, 15);
    EXPECT_EQ(small, whole);
}
