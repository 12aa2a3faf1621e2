/*
 * Builds the pieces of a four-bit Windows bitmap from plain values: the 70-byte header with its
 * colour table, the row size padded to 32-bit words, each generation's offset in the file, and
 * rows packed two cells a byte. A width or height at or below zero counts as no cells or rows, so
 * no size goes negative. A writer puts the header at offset 0 and each packed row at its
 * bitmapRowOffset.
 */
#include "files/format/bitmap_file.h"

#include <cstring>

namespace {

uint32_t cellCount(int16_t lineWidth) { return lineWidth > 0 ? static_cast<uint32_t>(lineWidth) : 0; }

void put16(uint8_t* at, uint16_t v) {
    at[0] = static_cast<uint8_t>(v);
    at[1] = static_cast<uint8_t>(v >> 8);
}

void put32(uint8_t* at, uint32_t v) {
    for (int i = 0; i < 4; ++i) at[i] = static_cast<uint8_t>(v >> (8 * i));
}

}  // namespace

// Rounds up to whole 32-bit words: width 9 gives 36 bits, so 64 bits, or 8 bytes.
uint32_t bitmapRowBits(int16_t lineWidth) { return (cellCount(lineWidth) * 4 + 31) / 32 * 32; }

uint32_t bitmapRowBytes(int16_t lineWidth) { return bitmapRowBits(lineWidth) / 8; }

std::array<uint8_t, kBitmapHeaderBytes> bitmapHeader(int16_t lineWidth, int16_t screenHeight,
                                                     const ColourTable& colours) {
    std::array<uint8_t, kBitmapHeaderBytes> h{};
    const uint32_t rows = screenHeight > 0 ? static_cast<uint32_t>(screenHeight) : 0;
    h[0] = 'B';
    h[1] = 'M';
    // Width 9 and height 10 give 70 + 10 × 8 = 150 bytes.
    put32(&h[2], kBitmapHeaderBytes + rows * bitmapRowBytes(lineWidth));
    put32(&h[10], kBitmapHeaderBytes);
    put32(&h[14], 40);
    put32(&h[18], static_cast<uint32_t>(int32_t{lineWidth}));
    // The height is stored as given; a positive height marks the rows as stored bottom-up.
    put32(&h[22], static_cast<uint32_t>(int32_t{screenHeight}));
    put16(&h[26], 1);
    put16(&h[28], 4);
    put32(&h[38], 3000);
    put32(&h[42], 3000);
    put32(&h[46], 4);
    put32(&h[50], 4);
    // Entries follow the 14- and 40-byte headers at 54; each fourth byte stays 0 from the zeroed
    // array.
    for (size_t i = 0; i < colours.size(); ++i) {
        uint8_t* entry = &h[54 + 4 * i];
        entry[0] = static_cast<uint8_t>(colours[i] >> 16);  // blue
        entry[1] = static_cast<uint8_t>(colours[i] >> 8);   // green
        entry[2] = static_cast<uint8_t>(colours[i]);        // red
    }
    return h;
}

uint32_t bitmapRowOffset(int16_t generation, int16_t screenHeight, int16_t lineWidth, int16_t drawUpwards) {
    // With height 10, drawing downwards puts generation 0 in file row 9; drawing upwards puts it
    // in row 0.
    const int32_t row = drawUpwards ? generation : int32_t{screenHeight} - 1 - generation;
    // A negative row, from a generation at or past the screen height, falls back to row 0.
    const uint64_t fileRow = row > 0 ? static_cast<uint64_t>(row) : 0;
    // The product is taken in 64 bits: row 32766 times 131072 bits would overflow 32.
    return static_cast<uint32_t>(fileRow * bitmapRowBits(lineWidth) / 8 + kBitmapHeaderBytes);
}

void packBitmapRow(const int16_t* cells, int16_t lineWidth, uint8_t* row) {
    const uint32_t width = cellCount(lineWidth), used = (width + 1) / 2, rowBytes = bitmapRowBytes(lineWidth);
    packFourBitRow(cells, width, row);
    // Zeroes the bytes between the packed cells and the word-padded row end: width 9 packs 5
    // bytes, so 3 of 8 are cleared.
    if (rowBytes > used) std::memset(row + used, 0, rowBytes - used);
}

void packBitmapRow(const uint8_t* cells, int16_t lineWidth, uint8_t* row) {
    const uint32_t width = cellCount(lineWidth), used = (width + 1) / 2, rowBytes = bitmapRowBytes(lineWidth);
    packFourBitRow(cells, width, row);
    if (rowBytes > used) std::memset(row + used, 0, rowBytes - used);
}

void packBitmapRowPlain(const int16_t* cells, int16_t lineWidth, uint8_t* row) {
    const uint32_t width = cellCount(lineWidth), used = (width + 1) / 2, rowBytes = bitmapRowBytes(lineWidth);
    packFourBitRowPlain(cells, width, row);
    if (rowBytes > used) std::memset(row + used, 0, rowBytes - used);
}
