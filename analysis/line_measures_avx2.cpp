// AVX2 variants of the survey's line measures, for rings of at least 36
// cells. This file is compiled with -mavx2: it must not use inline functions
// or templates from shared headers, whose out-of-line copies could be picked
// by the linker for code that runs on any CPU. Each variant does the cells
// away from the ring's ends in vectors of 32 and the few that wrap round one
// by one; where the last vector overlaps cells already done, those lanes are
// masked off.
#include <immintrin.h>

#include <cstdint>

namespace {

inline __m256i load(const uint8_t* p) { return _mm256_loadu_si256(reinterpret_cast<const __m256i*>(p)); }

// 0xFF, then 0, then 0xFF again, 32 bytes each.
struct Edge {
    alignas(32) uint8_t bytes[96];
};
constexpr Edge makeEdge() {
    Edge e{};
    for (int i = 0; i < 96; ++i) e.bytes[i] = i < 32 || i >= 64 ? 0xFF : 0;
    return e;
}
constexpr Edge kEdge = makeEdge();

// For a last vector whose top `fresh` lanes (1..32) are new: 0xFF in those
// lanes and 0 in the others, or the opposite.
inline __m256i freshLanes(int fresh) { return load(kEdge.bytes + 32 + fresh); }
inline __m256i staleLanes(int fresh) { return load(kEdge.bytes + fresh); }

inline uint64_t sumOfLanes64(__m256i v) {
    const __m128i s = _mm_add_epi64(_mm256_castsi256_si128(v), _mm256_extracti128_si256(v, 1));
    return static_cast<uint64_t>(_mm_cvtsi128_si64(s)) + static_cast<uint64_t>(_mm_extract_epi64(s, 1));
}

inline uint32_t sumOfLanes32(__m256i v) {
    __m128i s = _mm_add_epi32(_mm256_castsi256_si128(v), _mm256_extracti128_si256(v, 1));
    s = _mm_add_epi32(s, _mm_shuffle_epi32(s, 0x4E));
    s = _mm_add_epi32(s, _mm_shuffle_epi32(s, 0xB1));
    return static_cast<uint32_t>(_mm_cvtsi128_si32(s));
}

}  // namespace

namespace measurevariant {

// With n1..n3 cells of states 1..3: the cells add up to n1 + 2 n2 + 3 n3,
// their high bits to n2 + n3, and the high bit anded with the low one to n3.
void countStatesAvx2(const uint8_t* x, int width, int32_t* counts) {
    const __m256i zero = _mm256_setzero_si256(), one = _mm256_set1_epi8(1);
    __m256i s1 = zero, s2 = zero, s3 = zero;
    const auto add = [&](__m256i v) {
        const __m256i high = _mm256_and_si256(_mm256_srli_epi16(v, 1), one);
        s1 = _mm256_add_epi64(s1, _mm256_sad_epu8(v, zero));
        s2 = _mm256_add_epi64(s2, _mm256_sad_epu8(high, zero));
        s3 = _mm256_add_epi64(s3, _mm256_sad_epu8(_mm256_and_si256(v, high), zero));
    };
    int i = 0;
    for (; i + 32 <= width; i += 32) add(load(x + i));
    if (i < width) add(_mm256_and_si256(load(x + width - 32), freshLanes(width - i)));
    const auto n3 = static_cast<int32_t>(sumOfLanes64(s3));
    const auto n2 = static_cast<int32_t>(sumOfLanes64(s2)) - n3;
    const auto n1 = static_cast<int32_t>(sumOfLanes64(s1)) - 2 * n2 - 3 * n3;
    counts[0] = width - n1 - n2 - n3;
    counts[1] = n1;
    counts[2] = n2;
    counts[3] = n3;
}

// Sums 1..9 are counted in byte lanes, emptied before they can overflow;
// sum 0 is what is left. Stale lanes of the last vector get sum 255.
void sumHistogramAvx2(const uint8_t* x, int width, uint32_t* histogram) {
    const int last = width - 1;
    uint64_t total[10] = {};
    total[x[last] + x[0] + x[1]]++;
    total[x[last - 1] + x[last] + x[0]]++;
    const auto sums = [x](int i) { return _mm256_add_epi8(_mm256_add_epi8(load(x + i - 1), load(x + i)), load(x + i + 1)); };
    int i = 1;
    while (i < last) {
        __m256i count[10];
        for (int s = 1; s < 10; ++s) count[s] = _mm256_setzero_si256();
        const auto tally = [&count](__m256i sum) {
            for (int s = 1; s < 10; ++s)
                count[s] = _mm256_sub_epi8(count[s], _mm256_cmpeq_epi8(sum, _mm256_set1_epi8(static_cast<char>(s))));
        };
        for (int chunks = 0; chunks < 255 && i < last; ++chunks) {
            if (i + 32 <= last) {
                tally(sums(i));
                i += 32;
            } else {
                tally(_mm256_or_si256(sums(last - 32), staleLanes(last - i)));
                i = last;
            }
        }
        for (int s = 1; s < 10; ++s) total[s] += sumOfLanes64(_mm256_sad_epu8(count[s], _mm256_setzero_si256()));
    }
    uint64_t counted = total[0];
    for (int s = 1; s < 10; ++s) counted += total[s];
    histogram[0] = static_cast<uint32_t>(total[0] + (static_cast<uint64_t>(width) - counted));
    for (int s = 1; s < 10; ++s) histogram[s] = static_cast<uint32_t>(total[s]);
}

// The blocks are formed 32 at a time and counted one by one, lane k into
// part k % 8. parts holds the eight parts of 256 counts one after another.
int32_t addBlocksAvx2(const uint8_t* above, const uint8_t* row, int width, uint32_t times, uint32_t* parts) {
    const int last = width - 1;
    const auto blocks = [above, row](int i) {
        const __m256i top = _mm256_or_si256(_mm256_slli_epi16(load(above + i), 2), load(above + i + 1));
        const __m256i bottom = _mm256_or_si256(_mm256_slli_epi16(load(row + i), 2), load(row + i + 1));
        return _mm256_or_si256(_mm256_slli_epi16(top, 4), bottom);
    };
    alignas(32) uint8_t block[32];
    const auto tally = [&block, parts, times](int from) {
        // Read back from memory: one load a lane, where taking the lanes out
        // of the register costs more.
        asm volatile("" : : "r"(block) : "memory");
        int k = from;
        for (; k & 7; ++k) parts[(k & 7) * 256 + block[k]] += times;
        for (; k < 32; k += 8) {
            parts[block[k]] += times;
            parts[256 + block[k + 1]] += times;
            parts[512 + block[k + 2]] += times;
            parts[768 + block[k + 3]] += times;
            parts[1024 + block[k + 4]] += times;
            parts[1280 + block[k + 5]] += times;
            parts[1536 + block[k + 6]] += times;
            parts[1792 + block[k + 7]] += times;
        }
    };
    int i = 0;
    for (; i + 32 <= last; i += 32) {
        _mm256_store_si256(reinterpret_cast<__m256i*>(block), blocks(i));
        tally(0);
    }
    if (i < last) {
        _mm256_store_si256(reinterpret_cast<__m256i*>(block), blocks(last - 32));
        tally(32 - (last - i));
    }
    parts[above[last] << 6 | above[0] << 4 | row[last] << 2 | row[0]] += times;

    int32_t changed = 0;
    const auto unlike = [above, row](int k) {
        return ~static_cast<uint32_t>(_mm256_movemask_epi8(_mm256_cmpeq_epi8(load(above + k), load(row + k))));
    };
    int k = 0;
    for (; k + 32 <= width; k += 32) changed += __builtin_popcount(unlike(k));
    if (k < width) changed += __builtin_popcount(unlike(width - 32) >> (32 - (width - k)));
    return changed;
}

// Groups at cells 0 .. width - 4 lie inside the line; the last three wrap.
uint32_t groupHashAvx2(const uint8_t* x, int width, const uint8_t* a, const uint8_t* b, const uint8_t* c,
                       const uint8_t* d) {
    const auto table = [](const uint8_t* t) {
        return _mm256_broadcastsi128_si256(_mm_loadu_si128(reinterpret_cast<const __m128i*>(t)));
    };
    const __m256i ta = table(a), tb = table(b), tc = table(c), td = table(d);
    const __m256i ones = _mm256_set1_epi16(1);
    __m256i sum = _mm256_setzero_si256();
    const auto add = [&](int i, __m256i keep) {
        const __m256i hi = _mm256_or_si256(_mm256_slli_epi16(load(x + i), 2), load(x + i + 1));
        const __m256i lo = _mm256_or_si256(_mm256_slli_epi16(load(x + i + 2), 2), load(x + i + 3));
        const __m256i p = _mm256_maddubs_epi16(_mm256_and_si256(_mm256_shuffle_epi8(ta, lo), keep), _mm256_shuffle_epi8(tb, hi));
        const __m256i q = _mm256_maddubs_epi16(_mm256_and_si256(_mm256_shuffle_epi8(tc, hi), keep), _mm256_shuffle_epi8(td, lo));
        sum = _mm256_add_epi32(sum, _mm256_add_epi32(_mm256_madd_epi16(p, ones), _mm256_madd_epi16(q, ones)));
    };
    const int inside = width - 3;
    int i = 0;
    for (; i + 32 <= inside; i += 32) add(i, _mm256_set1_epi8(-1));
    if (i < inside) add(inside - 32, freshLanes(inside - i));
    uint32_t total = sumOfLanes32(sum);
    for (int k = inside; k < width; ++k) {
        const auto at = [x, width](int j) { return j < width ? x[j] : x[j - width]; };
        const int hi = at(k) << 2 | at(k + 1), lo = at(k + 2) << 2 | at(k + 3);
        total += uint32_t(a[lo]) * uint32_t(int8_t(b[hi])) + uint32_t(c[hi]) * uint32_t(int8_t(d[lo]));
    }
    return total;
}

}  // namespace measurevariant
