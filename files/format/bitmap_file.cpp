#include "files/format/bitmap_file.h"

#include <cstring>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

namespace {

uint32_t cellCount(int16_t lineWidth) { return lineWidth > 0 ? static_cast<uint32_t>(lineWidth) : 0; }

void put16(uint8_t* at, uint16_t v) {
    at[0] = static_cast<uint8_t>(v);
    at[1] = static_cast<uint8_t>(v >> 8);
}

void put32(uint8_t* at, uint32_t v) {
    for (int i = 0; i < 4; ++i) at[i] = static_cast<uint8_t>(v >> (8 * i));
}

uint8_t pair(int16_t high, int16_t low) { return static_cast<uint8_t>(((high & 0x0F) << 4) | (low & 0x0F)); }

// Cells from `from` on, one pair at a time, then zeros up to the row's end.
void packTail(const int16_t* cells, uint32_t width, uint32_t from, uint8_t* row, uint32_t rowBytes) {
    uint32_t i = from;
    for (; i + 1 < width; i += 2) row[i / 2] = pair(cells[i], cells[i + 1]);
    if (i < width) row[i / 2] = pair(cells[i], 0);
    const uint32_t used = (width + 1) / 2;
    if (rowBytes > used) std::memset(row + used, 0, rowBytes - used);
}

#if defined(__SSE2__)
// Sixteen cells at a time: narrow the cells to bytes, then fold each byte
// pair into one byte as 16 * first + second.
uint32_t packVector(const int16_t* cells, uint32_t width, uint8_t* row) {
    const __m128i nibble = _mm_set1_epi16(0x000F);
    uint32_t i = 0;
    for (; i + 16 <= width; i += 16) {
        const __m128i a = _mm_and_si128(_mm_loadu_si128(reinterpret_cast<const __m128i*>(cells + i)), nibble);
        const __m128i b = _mm_and_si128(_mm_loadu_si128(reinterpret_cast<const __m128i*>(cells + i + 8)), nibble);
        const __m128i bytes = _mm_packus_epi16(a, b);  // lane k: cell 2k | cell 2k+1 << 8
        const __m128i folded =
            _mm_or_si128(_mm_slli_epi16(_mm_and_si128(bytes, nibble), 4), _mm_srli_epi16(bytes, 8));
        _mm_storel_epi64(reinterpret_cast<__m128i*>(row + i / 2), _mm_packus_epi16(folded, folded));
    }
    return i;
}
#else
// Elsewhere the plain loop does all of the row.
uint32_t packVector(const int16_t*, uint32_t, uint8_t*) { return 0; }
#endif

}  // namespace

uint32_t bitmapRowBits(int16_t lineWidth) { return (cellCount(lineWidth) * 4 + 31) / 32 * 32; }

uint32_t bitmapRowBytes(int16_t lineWidth) { return bitmapRowBits(lineWidth) / 8; }

std::array<uint8_t, kBitmapHeaderBytes> bitmapHeader(int16_t lineWidth, int16_t screenHeight,
                                                     const ColourTable& colours) {
    std::array<uint8_t, kBitmapHeaderBytes> h{};
    const uint32_t rows = screenHeight > 0 ? static_cast<uint32_t>(screenHeight) : 0;
    h[0] = 'B';
    h[1] = 'M';
    put32(&h[2], kBitmapHeaderBytes + rows * bitmapRowBytes(lineWidth));
    put32(&h[10], kBitmapHeaderBytes);
    put32(&h[14], 40);
    put32(&h[18], static_cast<uint32_t>(int32_t{lineWidth}));
    put32(&h[22], static_cast<uint32_t>(int32_t{screenHeight}));
    put16(&h[26], 1);
    put16(&h[28], 4);
    put32(&h[38], 3000);
    put32(&h[42], 3000);
    put32(&h[46], 4);
    put32(&h[50], 4);
    for (size_t i = 0; i < colours.size(); ++i) {
        uint8_t* entry = &h[54 + 4 * i];
        entry[0] = static_cast<uint8_t>(colours[i] >> 16);  // blue
        entry[1] = static_cast<uint8_t>(colours[i] >> 8);   // green
        entry[2] = static_cast<uint8_t>(colours[i]);        // red
    }
    return h;
}

uint32_t bitmapRowOffset(int16_t generation, int16_t screenHeight, int16_t lineWidth, int16_t drawUpwards) {
    const int32_t row = drawUpwards ? generation : int32_t{screenHeight} - 1 - generation;
    const uint64_t fileRow = row > 0 ? static_cast<uint64_t>(row) : 0;
    return static_cast<uint32_t>(fileRow * bitmapRowBits(lineWidth) / 8 + kBitmapHeaderBytes);
}

void packBitmapRow(const int16_t* cells, int16_t lineWidth, uint8_t* row) {
    const uint32_t width = cellCount(lineWidth);
    const uint32_t done = packVector(cells, width, row);
    packTail(cells, width, done, row, bitmapRowBytes(lineWidth));
}

void packBitmapRowPlain(const int16_t* cells, int16_t lineWidth, uint8_t* row) {
    packTail(cells, cellCount(lineWidth), 0, row, bitmapRowBytes(lineWidth));
}
