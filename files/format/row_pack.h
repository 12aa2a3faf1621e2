// Cells (states 0..3) packed into picture rows, the first cell in the most
// significant bits: four to a byte for PNG's two-bit rows, two to a byte for
// the bitmap's four-bit rows. Lines come as the window's 16-bit cells or as
// 8-bit ones; only a cell's low two (PNG) or four (bitmap) bits are packed.
// Vector variants are chosen at run time from what the CPU offers and give
// the plain loops' bytes; `out` must not overlap `cells`.
#pragma once

#include <cstddef>
#include <cstdint>

// (count + 3) / 4 bytes; the bits past the last cell are 0.
void packTwoBitRow(const int16_t* cells, size_t count, uint8_t* out);
void packTwoBitRow(const uint8_t* cells, size_t count, uint8_t* out);

// (count + 1) / 2 bytes; the low nibble past an odd last cell is 0. The
// bitmap's row padding is the caller's (see packBitmapRow).
void packFourBitRow(const int16_t* cells, size_t count, uint8_t* out);
void packFourBitRow(const uint8_t* cells, size_t count, uint8_t* out);

// The plain loops, the reference for tests and benchmarks.
void packTwoBitRowPlain(const int16_t* cells, size_t count, uint8_t* out);
void packTwoBitRowPlain(const uint8_t* cells, size_t count, uint8_t* out);
void packFourBitRowPlain(const int16_t* cells, size_t count, uint8_t* out);
void packFourBitRowPlain(const uint8_t* cells, size_t count, uint8_t* out);

enum class PackKernel { Portable, AVX2 };

// The variant in use: the best one the CPU runs, unless a test or benchmark
// forced another.
PackKernel activePackKernel();
// Forces a variant; false (and nothing changes) if the CPU cannot run it.
bool setPackKernel(PackKernel k);
