// SSE2 variant of the step, for CPUs without AVX2. SSE2 has no byte shuffle,
// so the ten-entry rule is looked up with compares and masks.
#include <emmintrin.h>

#include <cstdint>

namespace {

inline __m128i load(const int16_t* p) { return _mm_loadu_si128(reinterpret_cast<const __m128i*>(p)); }
inline void store(void* p, __m128i v) { _mm_storeu_si128(reinterpret_cast<__m128i*>(p), v); }

inline __m128i sums(const int16_t* p) { return _mm_add_epi16(_mm_add_epi16(load(p - 1), load(p)), load(p + 1)); }

// The rule packed two bits per entry, four entries per byte: byte k holds
// entries 4k..4k+3. A sum s picks byte s / 4 and then shifts it right by
// 2 * (s % 4), in two conditional steps of 4 and 2 bits.
struct PackedRule {
    __m128i byte0, diff01, diff12;
};

inline PackedRule packRule(const int16_t* rule) {
    int packed[3] = {0, 0, 0};
    for (int s = 0; s < 10; ++s) packed[s / 4] |= (rule[s] & 3) << (2 * (s % 4));
    return {_mm_set1_epi8(static_cast<char>(packed[0])), _mm_set1_epi8(static_cast<char>(packed[0] ^ packed[1])),
            _mm_set1_epi8(static_cast<char>(packed[1] ^ packed[2]))};
}

inline __m128i lookup(__m128i sum, const PackedRule& rule) {
    const __m128i over3 = _mm_cmpgt_epi8(sum, _mm_set1_epi8(3));
    const __m128i over7 = _mm_cmpgt_epi8(sum, _mm_set1_epi8(7));
    __m128i x = _mm_xor_si128(rule.byte0, _mm_and_si128(over3, rule.diff01));
    x = _mm_xor_si128(x, _mm_and_si128(over7, rule.diff12));
    // 16-bit shifts move bits of the neighbouring byte into the top of a byte;
    // the at most 6 bits shifted never reach the two bits kept at the end.
    const __m128i two = _mm_set1_epi8(2);
    const __m128i shift4 = _mm_cmpeq_epi8(_mm_and_si128(sum, two), two);
    x = _mm_xor_si128(x, _mm_and_si128(shift4, _mm_xor_si128(x, _mm_srli_epi16(x, 4))));
    const __m128i one = _mm_set1_epi8(1);
    const __m128i shift2 = _mm_cmpeq_epi8(_mm_and_si128(sum, one), one);
    x = _mm_xor_si128(x, _mm_and_si128(shift2, _mm_xor_si128(x, _mm_srli_epi16(x, 2))));
    return _mm_and_si128(x, _mm_set1_epi8(3));
}

// Sixteen next cells from cells p[-1..16].
inline void next16(const int16_t* p, int16_t* out, const PackedRule& rule) {
    const __m128i sum = _mm_packus_epi16(sums(p), sums(p + 8));
    const __m128i cells = lookup(sum, rule);
    const __m128i zero = _mm_setzero_si128();
    store(out, _mm_unpacklo_epi8(cells, zero));
    store(out + 8, _mm_unpackhi_epi8(cells, zero));
}

struct Palette {
    __m128i c0, c2, diff01, diff23;
};

inline Palette makePalette(const uint32_t* colours) {
    return {_mm_set1_epi32(static_cast<int>(colours[0])), _mm_set1_epi32(static_cast<int>(colours[2])),
            _mm_set1_epi32(static_cast<int>(colours[0] ^ colours[1])),
            _mm_set1_epi32(static_cast<int>(colours[2] ^ colours[3]))};
}

// Eight pixels from cells p[0..8): bit 0 of a cell chooses within the pairs
// (0, 1) and (2, 3), bit 1 between the pairs.
inline void pixels8(const int16_t* p, uint32_t* out, const Palette& pal) {
    const __m128i cells = load(p);
    const __m128i one = _mm_set1_epi16(1);
    const __m128i two = _mm_set1_epi16(2);
    const __m128i bit0 = _mm_cmpeq_epi16(_mm_and_si128(cells, one), one);
    const __m128i bit1 = _mm_cmpeq_epi16(_mm_and_si128(cells, two), two);
    const __m128i lowBit0[2] = {_mm_unpacklo_epi16(bit0, bit0), _mm_unpackhi_epi16(bit0, bit0)};
    const __m128i lowBit1[2] = {_mm_unpacklo_epi16(bit1, bit1), _mm_unpackhi_epi16(bit1, bit1)};
    for (int h = 0; h < 2; ++h) {
        const __m128i low = _mm_xor_si128(pal.c0, _mm_and_si128(lowBit0[h], pal.diff01));
        const __m128i high = _mm_xor_si128(pal.c2, _mm_and_si128(lowBit0[h], pal.diff23));
        store(out + 4 * h, _mm_xor_si128(low, _mm_and_si128(lowBit1[h], _mm_xor_si128(low, high))));
    }
}

}  // namespace

namespace stepvariant {

void interiorSse2(const int16_t* cur, int16_t* next, int from, int to, const int16_t* rule) {
    const PackedRule pr = packRule(rule);
    int i = from;
    for (; i + 16 <= to; i += 16) next16(cur + i, next + i, pr);
    // The last sixteen again, overlapping cells already done with equal values.
    if (i < to) next16(cur + to - 16, next + to - 16, pr);
}

void stepDrawSse2(const int16_t* cur, int16_t* next, int from, int to, const int16_t* rule, const uint32_t* colours,
                  uint32_t* pixels) {
    const PackedRule pr = packRule(rule);
    const Palette pal = makePalette(colours);
    auto chunk = [&](int i) {
        next16(cur + i, next + i, pr);
        pixels8(cur + i, pixels + i, pal);
        pixels8(cur + i + 8, pixels + i + 8, pal);
    };
    int i = from;
    for (; i + 16 <= to; i += 16) chunk(i);
    if (i < to) chunk(to - 16);
}

}  // namespace stepvariant

// The 8-bit step: the sums fit bytes as they are, so sixteen cells are
// looked up at once with no packing. The ring has at least 18 cells.
namespace stepvariant {

void step8Sse2(const uint8_t* cur, uint8_t* next, int width, const int16_t* rule) {
    const PackedRule pr = packRule(rule);
    auto next16 = [&pr](const uint8_t* p, uint8_t* out) {
        auto at = [](const uint8_t* q) { return _mm_loadu_si128(reinterpret_cast<const __m128i*>(q)); };
        store(out, lookup(_mm_add_epi8(_mm_add_epi8(at(p - 1), at(p)), at(p + 1)), pr));
    };
    const int last = width - 1;
    int i = 1;
    for (; i + 16 <= last; i += 16) next16(cur + i, next + i);
    // The last sixteen again, overlapping cells already done with equal values.
    if (i < last) next16(cur + last - 16, next + last - 16);
    next[0] = static_cast<uint8_t>(rule[cur[last] + cur[0] + cur[1]]);
    next[last] = static_cast<uint8_t>(rule[cur[last - 1] + cur[last] + cur[0]]);
}

}  // namespace stepvariant
