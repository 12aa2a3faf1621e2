// AVX-512 VBMI variants of the survey's two stepping measures and of the
// group hash, for rings of whole 64-cell vectors. Each vector is loaded where the step before stored
// it, and its neighbours come from the vectors either side through a
// two-vector byte permute: the AVX2 variants' loads one cell off the stored
// vectors wait for the stores to land. Compiled for its instruction set
// alone: no inline functions or templates from shared headers, only data
// made at compile time.
#include <immintrin.h>

#include <cstdint>

#include "engine/vector_neighbours.h"

namespace {

inline __m512i load(const uint8_t* p) { return _mm512_loadu_si512(p); }

struct PairTables {
    alignas(16) uint8_t bytes[4][16];
};
constexpr PairTables makePairTables() {
    PairTables t{};
    for (int k = 0; k < 4; ++k) {
        t.bytes[k][2 * k + 1] = 1;
        t.bytes[k][2 * k + 2] = 16;
    }
    return t;
}
constexpr PairTables kPairTables = makePairTables();

// Calls cells(v, vector v, neighbourhood sums of vector v) for each vector of
// the ring, and stores next's vector v from the sums.
template <typename Cells>
inline void overVectors(const uint8_t* x, uint8_t* next, int width, const int16_t* rule, Cells cells) {
    const __m128i first8 = _mm_loadu_si128(reinterpret_cast<const __m128i*>(rule));
    const __m128i last2 = _mm_loadu_si32(rule + 8);
    const __m512i table = _mm512_broadcast_i32x4(_mm_packus_epi16(first8, last2));
    const __m512i toLeft = _mm512_load_si512(kVectorNeighbours.left), toRight = _mm512_load_si512(kVectorNeighbours.right);
    const int vectors = width / 64;
    const __m512i first = load(x);
    __m512i before = load(x + width - 64), now = first;
    for (int v = 0; v < vectors; ++v) {
        const __m512i after = v + 1 < vectors ? load(x + 64 * (v + 1)) : first;
        const __m512i sums = _mm512_add_epi8(_mm512_add_epi8(_mm512_permutex2var_epi8(now, toLeft, before), now),
                                             _mm512_permutex2var_epi8(now, toRight, after));
        _mm512_storeu_si512(next + 64 * v, _mm512_shuffle_epi8(table, sums));
        cells(now, sums);
        before = now;
        now = after;
    }
}

}  // namespace

namespace measurevariant {

// States 1 and 3 have the low bit, 2 and 3 the high one.
void stepCountVbmi(const uint8_t* x, uint8_t* next, int width, const int16_t* rule, int32_t* counts) {
    int64_t low = 0, high = 0, both = 0;
    const __m512i one = _mm512_set1_epi8(1), two = _mm512_set1_epi8(2);
    overVectors(x, next, width, rule, [&](__m512i cells, __m512i) {
        const __mmask64 l = _mm512_test_epi8_mask(cells, one), h = _mm512_test_epi8_mask(cells, two);
        low += _mm_popcnt_u64(l);
        high += _mm_popcnt_u64(h);
        both += _mm_popcnt_u64(l & h);
    });
    counts[3] = static_cast<int32_t>(both);
    counts[2] = static_cast<int32_t>(high - both);
    counts[1] = static_cast<int32_t>(low - both);
    counts[0] = width - counts[1] - counts[2] - counts[3];
}

// Sums 1..8 counted in pairs, 2k + 1 in the low and 2k + 2 in the high half
// of a byte lane, looked up with a shuffle and emptied every 15 vectors,
// before a half-byte can overflow; sum 9 from the cells' sum, as the sums of
// a ring add up to three times it, and sum 0 is what is left.
void stepSumGivenCellsVbmi(const uint8_t* x, uint8_t* next, int width, const int16_t* rule, uint32_t cellSum,
                           uint32_t* histogram) {
    const auto table = [](int k) {
        return _mm512_broadcast_i32x4(_mm_load_si128(reinterpret_cast<const __m128i*>(kPairTables.bytes[k])));
    };
    const __m512i t0 = table(0), t1 = table(1), t2 = table(2), t3 = table(3);
    const __m512i zero = _mm512_setzero_si512(), low = _mm512_set1_epi8(0x0F);
    __m512i h0 = zero, h1 = zero, h2 = zero, h3 = zero;
    int chunks = 0;
    // Each sum of eight half-bytes is at most 120, and of eight of those at
    // most 960: four share a 64-bit lane in 16-bit fields. No sum occurs
    // more often than the ring has cells, fewer than 2^16, so the fields are
    // added up whole.
    uint64_t sums1to4 = 0, sums5to8 = 0;
    const auto empty = [&] {
        const auto lows = [&](__m512i h) { return _mm512_sad_epu8(_mm512_and_si512(h, low), zero); };
        const auto highs = [&](__m512i h) { return _mm512_sad_epu8(_mm512_and_si512(_mm512_srli_epi16(h, 4), low), zero); };
        const auto four = [](__m512i a, __m512i b, __m512i c, __m512i d) {
            return _mm512_or_si512(_mm512_or_si512(a, _mm512_slli_epi64(b, 16)),
                                   _mm512_or_si512(_mm512_slli_epi64(c, 32), _mm512_slli_epi64(d, 48)));
        };
        sums1to4 += static_cast<uint64_t>(_mm512_reduce_add_epi64(four(lows(h0), highs(h0), lows(h1), highs(h1))));
        sums5to8 += static_cast<uint64_t>(_mm512_reduce_add_epi64(four(lows(h2), highs(h2), lows(h3), highs(h3))));
        h0 = h1 = h2 = h3 = zero;
        chunks = 0;
    };
    overVectors(x, next, width, rule, [&](__m512i, __m512i sums) {
        h0 = _mm512_add_epi8(h0, _mm512_shuffle_epi8(t0, sums));
        h1 = _mm512_add_epi8(h1, _mm512_shuffle_epi8(t1, sums));
        h2 = _mm512_add_epi8(h2, _mm512_shuffle_epi8(t2, sums));
        h3 = _mm512_add_epi8(h3, _mm512_shuffle_epi8(t3, sums));
        if (++chunks == 15) empty();
    });
    empty();
    const auto field = [](uint64_t fields, int f) { return static_cast<uint32_t>(fields >> (16 * f) & 0xFFFF); };
    uint32_t weighted = 0, counted = 0;
    for (int f = 0; f < 4; ++f) {
        const uint32_t a = field(sums1to4, f), b = field(sums5to8, f);
        histogram[1 + f] = a;
        histogram[5 + f] = b;
        weighted += uint32_t(1 + f) * a + uint32_t(5 + f) * b;
        counted += a + b;
    }
    const uint32_t nines = (3 * cellSum - weighted) / 9;
    histogram[9] = nines;
    histogram[0] = static_cast<uint32_t>(width) - counted - nines;
}

// The step, and the cells of x as two bit planes, read from the vectors the
// step holds anyway: the planes' words 1..words are the ring's, word 0 the
// last again and word words + 1 the first.
void stepPackPaddedVbmi(const uint8_t* x, uint8_t* next, int width, const int16_t* rule, uint64_t* lo, uint64_t* hi) {
    const __m512i one = _mm512_set1_epi8(1), two = _mm512_set1_epi8(2);
    const int words = width / 64;
    uint64_t l = 0, h = 0, firstLo = 0, firstHi = 0;
    int w = 0;
    overVectors(x, next, width, rule, [&](__m512i cells, __m512i) {
        l = _mm512_test_epi8_mask(cells, one);
        h = _mm512_test_epi8_mask(cells, two);
        lo[1 + w] = l;
        hi[1 + w] = h;
        if (w++ == 0) firstLo = l, firstHi = h;
    });
    lo[0] = l;
    hi[0] = h;
    lo[words + 1] = firstLo;
    hi[words + 1] = firstHi;
}

// The group hash as groupHashAvx2 has it, a group of four cells from each
// cell and the three after it round the ring.
uint32_t groupHashVbmi(const uint8_t* x, int width, const uint8_t* a, const uint8_t* b, const uint8_t* c,
                       const uint8_t* d) {
    const auto table = [](const uint8_t* t) {
        return _mm512_broadcast_i32x4(_mm_loadu_si128(reinterpret_cast<const __m128i*>(t)));
    };
    const __m512i ta = table(a), tb = table(b), tc = table(c), td = table(d);
    const __m512i ones = _mm512_set1_epi16(1);
    // Byte j of the k-th turn is byte j + k of the vector and the next.
    const __m512i toRight = _mm512_load_si512(kVectorNeighbours.right);
    const __m512i oneMore = _mm512_set1_epi8(1);
    const __m512i toRight2 = _mm512_add_epi8(toRight, oneMore), toRight3 = _mm512_add_epi8(toRight2, oneMore);
    const int vectors = width / 64;
    const __m512i first = load(x);
    __m512i now = first, sum = _mm512_setzero_si512();
    for (int v = 0; v < vectors; ++v) {
        const __m512i after = v + 1 < vectors ? load(x + 64 * (v + 1)) : first;
        const __m512i x1 = _mm512_permutex2var_epi8(now, toRight, after);
        const __m512i x2 = _mm512_permutex2var_epi8(now, toRight2, after);
        const __m512i x3 = _mm512_permutex2var_epi8(now, toRight3, after);
        const __m512i hi = _mm512_or_si512(_mm512_slli_epi16(now, 2), x1);
        const __m512i lo = _mm512_or_si512(_mm512_slli_epi16(x2, 2), x3);
        const __m512i p = _mm512_maddubs_epi16(_mm512_shuffle_epi8(ta, lo), _mm512_shuffle_epi8(tb, hi));
        const __m512i q = _mm512_maddubs_epi16(_mm512_shuffle_epi8(tc, hi), _mm512_shuffle_epi8(td, lo));
        sum = _mm512_add_epi32(sum, _mm512_add_epi32(_mm512_madd_epi16(p, ones), _mm512_madd_epi16(q, ones)));
        now = after;
    }
    return static_cast<uint32_t>(_mm512_reduce_add_epi32(sum));
}

}  // namespace measurevariant
