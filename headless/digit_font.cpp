/*
 * Draws strings of digits into an 8-bit pixel buffer from a fixed five-by-seven glyph table.
 * drawDigits walks the text one character at a time, reads each glyph row through digitRow and
 * sets only the pixels whose bit is set, clipping each pixel to the buffer rather than the whole
 * label.
 */
#include "headless/digit_font.h"

namespace {

// Seven rows of five bits per digit, leftmost pixel in bit 4.
constexpr uint8_t kGlyphs[10][kDigitHeight] = {
    {0b01110, 0b10001, 0b10011, 0b10101, 0b11001, 0b10001, 0b01110},  // 0
    {0b00100, 0b01100, 0b00100, 0b00100, 0b00100, 0b00100, 0b01110},  // 1
    {0b01110, 0b10001, 0b00001, 0b00010, 0b00100, 0b01000, 0b11111},  // 2
    {0b11111, 0b00010, 0b00100, 0b00010, 0b00001, 0b10001, 0b01110},  // 3
    {0b00010, 0b00110, 0b01010, 0b10010, 0b11111, 0b00010, 0b00010},  // 4
    {0b11111, 0b10000, 0b11110, 0b00001, 0b00001, 0b10001, 0b01110},  // 5
    {0b00110, 0b01000, 0b10000, 0b11110, 0b10001, 0b10001, 0b01110},  // 6
    {0b11111, 0b00001, 0b00010, 0b00100, 0b01000, 0b01000, 0b01000},  // 7
    {0b01110, 0b10001, 0b10001, 0b01110, 0b10001, 0b10001, 0b01110},  // 8
    {0b01110, 0b10001, 0b10001, 0b01111, 0b00001, 0b00010, 0b01100},  // 9
};

}  // namespace

uint8_t digitRow(int digit, int y) {
    // Out-of-range digits and rows give an empty row, so drawDigits needs no check of its own for
    // characters other than '0'..'9'; a space, for example, gives digit ' ' - '0' = -16 and draws
    // nothing.
    if (digit < 0 || digit > 9 || y < 0 || y >= kDigitHeight) return 0;
    return kGlyphs[digit][y];
}

void drawDigits(std::string_view text, int left, int top, uint8_t ink, uint8_t* pixels, int width, int height,
                size_t stride) {
    for (size_t c = 0; c < text.size(); ++c) {
        const int digit = text[c] - '0';
        // Every character takes kDigitAdvance (6) pixels whatever it is, so a non-digit leaves a
        // blank gap; the third character starts at left + 12.
        const int x0 = left + static_cast<int>(c) * kDigitAdvance;
        for (int y = 0; y < kDigitHeight; ++y) {
            const int py = top + y;
            if (py < 0 || py >= height) continue;
            for (int x = 0; x < kDigitWidth; ++x) {
                const int px = x0 + x;
                // Column x reads bit kDigitWidth - 1 - x, so x = 0 reads bit 4, the leftmost
                // pixel; the per-pixel bounds test lets a label hang partly off the picture.
                if (px >= 0 && px < width && (digitRow(digit, y) >> (kDigitWidth - 1 - x)) & 1)
                    pixels[static_cast<size_t>(py) * stride + static_cast<size_t>(px)] = ink;
            }
        }
    }
}
