// The program's code page, Windows-1252, against Unicode, and the system's
// UTF-8 text turned into it.
#include <gtest/gtest.h>

#include <cstring>

#include "platform/core/codepage.h"
#include "platform/win16.h"

TEST(CodePage, BytesMapToTheirCharactersAndEveryByteComesBack) {
    struct Case {
        unsigned char byte;
        char32_t character;
    };
    const Case cases[] = {
        {'A', U'A'},          {0x00, 0},           {0x7F, 0x7F},
        {0x80, U'\u20AC'},    // euro sign
        {0x97, U'\u2014'},    // em dash
        {0x96, U'\u2013'},    // en dash
        {0x85, U'\u2026'},    // ellipsis
        {0x93, U'\u201C'},    {0x94, U'\u201D'},   {0x99, U'\u2122'},
        {0x9F, U'\u0178'},    {0x8A, U'\u0160'},
        {0x81, 0x81},         {0x8D, 0x8D},        {0x8F, 0x8F},  // undefined: the control of that number
        {0x90, 0x90},         {0x9D, 0x9D},
        {0xA0, 0xA0},         {0xE9, U'\u00E9'},   {0xFF, U'\u00FF'},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(static_cast<int>(c.byte));
        EXPECT_EQ(plat::ansiToUnicode(c.byte), c.character);
        EXPECT_EQ(plat::unicodeToAnsi(c.character), c.byte);
    }
    for (int b = 0; b < 256; ++b) {
        const auto byte = static_cast<unsigned char>(b);
        ASSERT_TRUE(plat::inAnsiCodePage(plat::ansiToUnicode(byte))) << b;
        ASSERT_EQ(plat::unicodeToAnsi(plat::ansiToUnicode(byte)), byte) << b;
    }
}

TEST(CodePage, CharactersTheCodePageLacksBecomeAQuestionMark) {
    // Latin-1's C1 controls that Windows-1252 gives other characters, Greek,
    // the replacement character, an emoji.
    for (char32_t c : {char32_t{0x80}, char32_t{0x97}, char32_t{0x9F}, U'\u0394', U'\uFFFD', U'\U0001F600'}) {
        EXPECT_FALSE(plat::inAnsiCodePage(c)) << static_cast<uint32_t>(c);
        EXPECT_EQ(plat::unicodeToAnsi(c), '?') << static_cast<uint32_t>(c);
    }
}

TEST(CodePage, TheSystemsUtf8BecomesTextOfTheCodePage) {
    struct Case {
        const char* utf8;
        const char* ansi;
    };
    const Case cases[] = {
        {"plain.RUL", "plain.RUL"},
        {"/home/zo\xC3\xAB/Caf\xC3\xA9 \xE2\x80\x94 \xE2\x82\xAC" "5.RUL", "/home/zo\xEB/Caf\xE9 \x97 \x80" "5.RUL"},
        {"\xD0\x94\xD0\xB0.RUL", "??.RUL"},              // Cyrillic
        {"\xF0\x9F\x98\x80!", "?!"},                      // one character of four bytes
        {"a\xE9z", "a?z"},                                // Latin-1, no UTF-8
        {"\xC0\xAF", "??"},                               // an overlong slash
        {"\xED\xA0\x80x", "???x"},                        // a surrogate
        {"cut \xE2\x82", "cut ??"},                       // a sequence cut short
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.utf8);
        EXPECT_EQ(plat::utf8ToAnsi(c.utf8), c.ansi);
        char text[64];
        EXPECT_EQ(SystemToAnsi(c.utf8, text, sizeof text), static_cast<int>(std::strlen(c.ansi)));
        EXPECT_STREQ(text, c.ansi);
    }
    // And back, for the characters the code page has.
    EXPECT_EQ(plat::ansiToUtf8("Caf\xE9 \x97 \x80"), "Caf\xC3\xA9 \xE2\x80\x94 \xE2\x82\xAC");
    // Cut to the buffer, always terminated.
    char small[5] = "xxxx";
    EXPECT_EQ(SystemToAnsi("Caf\xC3\xA9s", small, sizeof small), 4);
    EXPECT_STREQ(small, "Caf\xE9");
    EXPECT_EQ(SystemToAnsi("abc", small, 1), 0);
    EXPECT_STREQ(small, "");
}
