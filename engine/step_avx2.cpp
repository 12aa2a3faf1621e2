// AVX2 variant of the step. This file is compiled with -mavx2: it must not
// use inline functions or templates from shared headers, whose out-of-line
// copies could be picked by the linker for code that runs on any CPU.
#include <immintrin.h>

#include <cstdint>

namespace {

inline __m256i load(const int16_t* p) { return _mm256_loadu_si256(reinterpret_cast<const __m256i*>(p)); }
inline void store(void* p, __m256i v) { _mm256_storeu_si256(reinterpret_cast<__m256i*>(p), v); }

// The rule as a byte-shuffle table, entry s at byte 15 - s in both halves
// (the shuffle looks up within each 128-bit half).
inline __m256i ruleTable(const int16_t* rule) {
    const __m128i first8 = _mm_loadu_si128(reinterpret_cast<const __m128i*>(rule));
    const __m128i last2 = _mm_loadu_si32(rule + 8);
    const __m128i bytes = _mm_packus_epi16(first8, last2);
    const __m128i reversed = _mm_shuffle_epi8(bytes, _mm_setr_epi8(15, 14, 13, 12, 11, 10, 9, 8, 7, 6, 5, 4, 3, 2, 1, 0));
    return _mm256_broadcastsi128_si256(reversed);
}

// The four colours twice, one copy per 128-bit half.
inline __m256i colourTable(const uint32_t* colours) {
    return _mm256_broadcastsi128_si256(_mm_loadu_si128(reinterpret_cast<const __m128i*>(colours)));
}

// Sixteen next cells from cells p[-1..16]. Each 16-bit lane computes
// 0xFF0F - sum: the low byte 15 - sum indexes the table, and the high byte
// 0xFF makes the shuffle write 0 there, so the state comes out as a whole
// cell. Subtracting from a constant lets every cell load fold into an
// arithmetic instruction.
inline __m256i nextCells(const int16_t* p, __m256i table) {
    const __m256i start = _mm256_set1_epi16(static_cast<int16_t>(0xFF0F));
    const __m256i index = _mm256_sub_epi16(_mm256_sub_epi16(_mm256_sub_epi16(start, load(p - 1)), load(p)), load(p + 1));
    return _mm256_shuffle_epi8(table, index);
}

// Eight pixels from cells p[0..8): the permute takes the low three bits of
// each 32-bit index.
inline __m256i pixelsOf(const int16_t* p, __m256i colours) {
    const __m256i index = _mm256_cvtepu16_epi32(_mm_loadu_si128(reinterpret_cast<const __m128i*>(p)));
    return _mm256_permutevar8x32_epi32(colours, index);
}

// Elements until p is 32-byte aligned (p is at least element aligned).
template <typename T>
inline int toAlignment(const T* p) {
    return static_cast<int>((0u - reinterpret_cast<uintptr_t>(p)) & 31u) / static_cast<int>(sizeof(T));
}

// A load that matches the low twelve address bits of a store still waiting
// in the store buffer is held back as if it depended on it. Sweeping the line
// in the direction that keeps the recent stores to next far from the cells
// being read avoids that; it matters when the lines lie a little under or
// over a multiple of 4 KiB apart, as consecutively allocated lines can.
template <typename T>
inline bool sweepDownwards(const T* cur, const T* next) {
    const uintptr_t distance = (reinterpret_cast<uintptr_t>(cur) - reinterpret_cast<uintptr_t>(next)) & 4095u;
    return distance > 2048u;
}

// Hides from the compiler where p points, so that it keeps p in a register of
// its own instead of addressing through another array's base plus an index:
// an arithmetic instruction with a memory operand of the form [base + index]
// costs the core an extra uop.
template <typename T>
inline void opaque(T*& p) {
    asm("" : "+r"(p));
}

// Calls chunk(bases...) on `count` consecutive chunks of Width cells, each
// base advancing by Width per chunk, upwards or downwards. Going downwards the
// bases start just past the last chunk, so that no pointer ever leaves the
// lines.
template <int Width, bool Downwards, typename Chunk, typename... T>
inline void sweepIn(int count, Chunk chunk, T*... base) {
    constexpr int step = Downwards ? -Width : Width;
    constexpr int first = Downwards ? -Width : 0;
    if (Downwards) ((base += count * Width), ...);
    int k = 0;
    for (; k + 4 <= count; k += 4) {
        (opaque(base), ...);
        chunk((base + first)...);
        chunk((base + first + step)...);
        chunk((base + first + 2 * step)...);
        chunk((base + first + 3 * step)...);
        ((base += 4 * step), ...);
    }
    for (; k < count; ++k) {
        chunk((base + first)...);
        ((base += step), ...);
    }
}

template <int Width, typename Chunk, typename... T>
inline void sweep(int count, bool downwards, Chunk chunk, T*... base) {
    if (count <= 0) return;
    if (downwards) {
        sweepIn<Width, true>(count, chunk, base...);
    } else {
        sweepIn<Width, false>(count, chunk, base...);
    }
}

}  // namespace

namespace stepvariant {

void interiorAvx2(const int16_t* cur, int16_t* next, int from, int to, const int16_t* rule) {
    const __m256i table = ruleTable(rule);
    const auto chunk = [table](const int16_t* c, int16_t* n) { store(n, nextCells(c, table)); };
    // One unaligned chunk at each end, aligned stores between them; cells
    // where chunks overlap get the same value twice.
    chunk(cur + from, next + from);
    chunk(cur + to - 16, next + to - 16);
    const int first = from + toAlignment(next + from);
    sweep<16>((to - first) / 16, sweepDownwards(cur, next), chunk, cur + first, next + first);
}

void stepDrawAvx2(const int16_t* cur, int16_t* next, int from, int to, const int16_t* rule, const uint32_t* colours,
                  uint32_t* pixels) {
    const __m256i rules = ruleTable(rule);
    const __m256i palette = colourTable(colours);
    const auto chunk = [rules, palette](const int16_t* c, int16_t* n, uint32_t* p) {
        store(n, nextCells(c, rules));
        store(p, pixelsOf(c, palette));
        store(p + 8, pixelsOf(c + 8, palette));
    };
    chunk(cur + from, next + from, pixels + from);
    chunk(cur + to - 16, next + to - 16, pixels + to - 16);
    // The pixels take two stores per sixteen cells, so they get the alignment.
    const int first = from + toAlignment(pixels + from);
    sweep<16>((to - first) / 16, sweepDownwards(cur, next), chunk, cur + first, next + first, pixels + first);
}

}  // namespace stepvariant

// The 8-bit step: sums of byte cells index the rule table as they are, so
// thirty-two cells take one shuffle.
namespace {

inline __m256i load8(const uint8_t* p) { return _mm256_loadu_si256(reinterpret_cast<const __m256i*>(p)); }

// The rule as a byte-shuffle table, entry s at byte s in both halves.
inline __m256i ruleTable8(const int16_t* rule) {
    const __m128i first8 = _mm_loadu_si128(reinterpret_cast<const __m128i*>(rule));
    const __m128i last2 = _mm_loadu_si32(rule + 8);
    return _mm256_broadcastsi128_si256(_mm_packus_epi16(first8, last2));
}

// Thirty-two next cells from cells p[-1..32].
inline __m256i nextCells8(const uint8_t* p, __m256i table) {
    return _mm256_shuffle_epi8(table, _mm256_add_epi8(_mm256_add_epi8(load8(p - 1), load8(p)), load8(p + 1)));
}

}  // namespace

namespace stepvariant {

// The ring has at least 34 cells, so the interior takes a whole chunk.
void step8Avx2(const uint8_t* cur, uint8_t* next, int width, const int16_t* rule) {
    const __m256i table = ruleTable8(rule);
    const auto chunk = [table](const uint8_t* c, uint8_t* n) { store(n, nextCells8(c, table)); };
    const int last = width - 1;
    chunk(cur + 1, next + 1);
    chunk(cur + last - 32, next + last - 32);
    const int first = 1 + toAlignment(next + 1);
    sweep<32>((last - first) / 32, sweepDownwards(cur, next), chunk, cur + first, next + first);
    next[0] = static_cast<uint8_t>(rule[cur[last] + cur[0] + cur[1]]);
    next[last] = static_cast<uint8_t>(rule[cur[last - 1] + cur[last] + cur[0]]);
}

}  // namespace stepvariant
