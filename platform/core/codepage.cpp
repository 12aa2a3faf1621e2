// Windows-1252 to Unicode and back, and the system's UTF-8 to it.
#include "platform/core/codepage.h"

#include <algorithm>
#include <cstring>

#include "platform/win16.h"

namespace plat {

namespace {

// 0x80 to 0x9F; the rest of the code page is Latin-1.
constexpr char16_t kHigh[32] = {
    0x20AC, 0x0081, 0x201A, 0x0192, 0x201E, 0x2026, 0x2020, 0x2021,  // 80
    0x02C6, 0x2030, 0x0160, 0x2039, 0x0152, 0x008D, 0x017D, 0x008F,  // 88
    0x0090, 0x2018, 0x2019, 0x201C, 0x201D, 0x2022, 0x2013, 0x2014,  // 90
    0x02DC, 0x2122, 0x0161, 0x203A, 0x0153, 0x009D, 0x017E, 0x0178,  // 98
};

// Encodes one code point as UTF-8 in one to three bytes. Every value ansiToUnicode yields is below
// 0x10000, so three bytes are enough here. For example, U+20AC becomes 0xE0|2, 0x80|0x02,
// 0x80|0x2C, which is E2 82 AC.
void appendUtf8(std::string& out, char32_t c) {
    if (c < 0x80) {
        out += static_cast<char>(c);
    } else if (c < 0x800) {
        out += static_cast<char>(0xC0 | (c >> 6));
        out += static_cast<char>(0x80 | (c & 0x3F));
    } else {
        out += static_cast<char>(0xE0 | (c >> 12));
        out += static_cast<char>(0x80 | ((c >> 6) & 0x3F));
        out += static_cast<char>(0x80 | (c & 0x3F));
    }
}

// The character starting at text[i] and its length in bytes; length 1 and
// U+FFFD for a byte that starts no well-formed sequence.
char32_t nextUtf8(std::string_view text, size_t i, size_t* length) {
    const auto byte = [&](size_t k) { return static_cast<unsigned char>(text[k]); };
    const unsigned char lead = byte(i);
    *length = 1;
    if (lead < 0x80) return lead;
    // The lead byte gives the sequence length. Continuation bytes 0x80–0xBF, leads 0xC0–0xC1
    // (which could only be overlong) and 0xF5–0xFF get n = 0.
    const size_t n = lead >= 0xC2 && lead <= 0xDF ? 2 : lead >= 0xE0 && lead <= 0xEF ? 3
                                                     : lead >= 0xF0 && lead <= 0xF4 ? 4
                                                                                    : 0;
    // A sequence cut off by the end of the text is one bad byte. The caller steps past it and
    // retries at the next byte.
    if (n == 0 || i + n > text.size()) return 0xFFFD;
    // 0x7F >> n keeps only the payload bits of the lead: n = 2 keeps 0x1F, 3 keeps 0x0F, 4 keeps
    // 0x07.
    char32_t c = lead & (0x7F >> n);
    for (size_t k = 1; k < n; ++k) {
        // A byte that is not 10xxxxxx ends the sequence as bad, with length still 1. That byte is
        // then read afresh as a possible lead.
        if ((byte(i + k) & 0xC0) != 0x80) return 0xFFFD;
        c = (c << 6) | (byte(i + k) & 0x3F);
    }
    // Overlong forms, surrogates and values past Unicode are no characters.
    static constexpr char32_t kLeast[5] = {0, 0, 0x80, 0x800, 0x10000};
    // For example, E0 80 80 decodes to 0, below 0x800, and ED A0 80 decodes to the surrogate
    // 0xD800. Both give U+FFFD.
    if (c < kLeast[n] || (c >= 0xD800 && c <= 0xDFFF) || c > 0x10FFFF) return 0xFFFD;
    *length = n;
    return c;
}

}  // namespace

// Only 0x80–0x9F go through the table, so 0x80 gives U+20AC while 0xE9 stays U+00E9.
char32_t ansiToUnicode(unsigned char byte) { return byte >= 0x80 && byte < 0xA0 ? kHigh[byte - 0x80] : byte; }

bool inAnsiCodePage(char32_t c) {
    if (c < 0x80 || (c >= 0xA0 && c <= 0xFF)) return true;
    return std::find(std::begin(kHigh), std::end(kHigh), c) != std::end(kHigh);
}

unsigned char unicodeToAnsi(char32_t c) {
    if (c < 0x80 || (c >= 0xA0 && c <= 0xFF)) return static_cast<unsigned char>(c);
    const auto* at = std::find(std::begin(kHigh), std::end(kHigh), c);
    // The table index gives the byte back: U+20AC at index 0 becomes 0x80. U+0081 at index 1
    // becomes 0x81, so undefined bytes round-trip.
    return at != std::end(kHigh) ? static_cast<unsigned char>(0x80 + (at - kHigh)) : '?';
}

std::string ansiToUtf8(std::string_view text) {
    std::string out;
    out.reserve(text.size());
    for (char b : text) appendUtf8(out, ansiToUnicode(static_cast<unsigned char>(b)));
    return out;
}

std::string utf8ToAnsi(std::string_view text) {
    std::string out;
    out.reserve(text.size());
    // i advances by the length nextUtf8 reports, so each character or bad byte yields exactly one
    // byte. U+FFFD is not in the code page and turns into '?'.
    for (size_t i = 0, n = 0; i < text.size(); i += n) out += static_cast<char>(unicodeToAnsi(nextUtf8(text, i, &n)));
    return out;
}

}  // namespace plat

// Converts UTF-8 to code-page bytes, treating a null source as empty. It writes at most size − 1
// bytes plus a terminating zero and returns the count without the zero.
int SystemToAnsi(const char* system, char* text, int size) {
    if (!text || size <= 0) return 0;
    const std::string shown = plat::utf8ToAnsi(system ? system : "");
    // Since output is one byte per character, cutting here never splits a character. A size of 1
    // writes only the terminator.
    const size_t n = std::min(shown.size(), static_cast<size_t>(size - 1));
    std::memcpy(text, shown.data(), n);
    text[n] = 0;
    return static_cast<int>(n);
}
