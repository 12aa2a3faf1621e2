// AVX-512BW variant of the step: thirty-two cells per vector. Like the AVX2
// file, it is compiled for its instruction set alone and shares no inline
// code with the rest of the program.
#include <immintrin.h>

#include <cstdint>

namespace {

inline __m512i load(const int16_t* p) { return _mm512_loadu_si512(p); }

// The rule as a byte-shuffle table, entry s at byte 15 - s of every 128-bit
// lane (the shuffle looks up within each lane).
inline __m512i ruleTable(const int16_t* rule) {
    const __m128i first8 = _mm_loadu_si128(reinterpret_cast<const __m128i*>(rule));
    const __m128i last2 = _mm_loadu_si32(rule + 8);
    const __m128i bytes = _mm_packus_epi16(first8, last2);
    const __m128i reversed = _mm_shuffle_epi8(bytes, _mm_setr_epi8(15, 14, 13, 12, 11, 10, 9, 8, 7, 6, 5, 4, 3, 2, 1, 0));
    return _mm512_broadcast_i32x4(reversed);
}

// Thirty-two next cells from cells p[-1..32]. A lane holds 0xFF0F - sum: its
// low byte 15 - sum picks the entry, its high byte 0xFF makes the shuffle write
// 0 there, so the state comes out as a whole 16-bit cell.
inline __m512i nextCells(const int16_t* p, __m512i table) {
    const __m512i start = _mm512_set1_epi16(static_cast<int16_t>(0xFF0F));
    const __m512i index = _mm512_sub_epi16(_mm512_sub_epi16(_mm512_sub_epi16(start, load(p - 1)), load(p)), load(p + 1));
    return _mm512_shuffle_epi8(table, index);
}

// Sixteen pixels from cells p[0..16).
inline __m512i pixelsOf(const int16_t* p, __m512i colours) {
    const __m512i index = _mm512_cvtepu16_epi32(_mm256_loadu_si256(reinterpret_cast<const __m256i*>(p)));
    return _mm512_permutexvar_epi32(index, colours);
}

// Elements until p is 64-byte aligned.
template <typename T>
inline int toAlignment(const T* p) {
    return static_cast<int>((0u - reinterpret_cast<uintptr_t>(p)) & 63u) / static_cast<int>(sizeof(T));
}

}  // namespace

namespace stepvariant {

void interiorAvx512(const int16_t* cur, int16_t* next, int from, int to, const int16_t* rule) {
    const __m512i table = ruleTable(rule);
    // One unaligned chunk at each end, aligned stores between them; cells
    // where chunks overlap get the same value twice.
    _mm512_storeu_si512(next + from, nextCells(cur + from, table));
    _mm512_storeu_si512(next + to - 32, nextCells(cur + to - 32, table));
    int i = from + toAlignment(next + from);
    for (; i + 64 <= to; i += 64) {
        _mm512_store_si512(next + i, nextCells(cur + i, table));
        _mm512_store_si512(next + i + 32, nextCells(cur + i + 32, table));
    }
    if (i + 32 <= to) _mm512_store_si512(next + i, nextCells(cur + i, table));
}

void stepDrawAvx512(const int16_t* cur, int16_t* next, int from, int to, const int16_t* rule,
                    const uint32_t* colours, uint32_t* pixels) {
    const __m512i rules = ruleTable(rule);
    const __m512i palette = _mm512_broadcast_i32x4(_mm_loadu_si128(reinterpret_cast<const __m128i*>(colours)));
    const auto chunk = [rules, palette](const int16_t* c, int16_t* n, uint32_t* p) {
        _mm512_storeu_si512(n, nextCells(c, rules));
        _mm512_storeu_si512(p, pixelsOf(c, palette));
        _mm512_storeu_si512(p + 16, pixelsOf(c + 16, palette));
    };
    chunk(cur + from, next + from, pixels + from);
    chunk(cur + to - 32, next + to - 32, pixels + to - 32);
    // The pixels take two stores per thirty-two cells, so they get the alignment.
    for (int i = from + toAlignment(pixels + from); i + 32 <= to; i += 32) chunk(cur + i, next + i, pixels + i);
}

}  // namespace stepvariant
