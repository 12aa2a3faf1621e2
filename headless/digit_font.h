// A tiny built-in bitmap font for the labels of a contact sheet: the digits
// 0-9, 5 pixels wide and 7 high, one pixel apart.
#pragma once

#include <cstdint>
#include <string_view>

constexpr int kDigitWidth = 5, kDigitHeight = 7, kDigitAdvance = 6;

// Bit (4 - x) of row y is set where digit d has ink at (x, y).
uint8_t digitRow(int digit, int y);

// Width in pixels of a text of digits.
inline int digitTextWidth(std::string_view text) {
    return text.empty() ? 0 : static_cast<int>(text.size()) * kDigitAdvance - 1;
}

// Sets pixels[y * stride + x] = ink for the ink of `text` with its top left
// at (left, top); pixels outside [0, width) x [0, height) are left alone, and
// characters other than digits draw nothing.
void drawDigits(std::string_view text, int left, int top, uint8_t ink, uint8_t* pixels, int width, int height,
                size_t stride);
