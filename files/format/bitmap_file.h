// The exported picture as a four-bit Windows bitmap: header, colour table,
// packed rows and where each generation's row lies in the file. Pure
// functions over values; writing the file is the caller's business.
#pragma once

#include <array>
#include <cstdint>

#include "engine/automaton.h"
#include "files/format/row_pack.h"

// File header (14), information header (40) and four colour entries (16).
constexpr uint32_t kBitmapHeaderBytes = 70;

// A row of `lineWidth` four-bit pixels, rounded up to whole 32-bit words.
// Both are 32-bit: the widest line (32767 cells) needs 131072 bits.
uint32_t bitmapRowBits(int16_t lineWidth);
uint32_t bitmapRowBytes(int16_t lineWidth);

// Everything before the first pixel row: "BM", the file size for
// `screenHeight` rows, the 40-byte information header (4 bits per pixel,
// 3000 pixels per metre, 4 colours) and the colour table as blue, green,
// red, 0 per state.
std::array<uint8_t, kBitmapHeaderBytes> bitmapHeader(int16_t lineWidth, int16_t screenHeight,
                                                     const ColourTable& colours);

// Where generation g's row starts: rows are stored bottom-up, so drawing
// downwards puts generation 0 in the last row of the file and drawing
// upwards in the first.
uint32_t bitmapRowOffset(int16_t generation, int16_t screenHeight, int16_t lineWidth, int16_t drawUpwards);

// Packs cells 0..lineWidth-1 (states 0..3) into bitmapRowBytes(lineWidth)
// bytes: cell 2j in the high nibble of byte j, cell 2j+1 in the low one.
// Nibbles past the last cell are 0. `row` must not overlap `cells`.
void packBitmapRow(const int16_t* cells, int16_t lineWidth, uint8_t* row);
void packBitmapRow(const uint8_t* cells, int16_t lineWidth, uint8_t* row);
// The same one pair at a time, the reference for tests and benchmarks.
void packBitmapRowPlain(const int16_t* cells, int16_t lineWidth, uint8_t* row);
