// AVX2 variants of the survey's line measures, for rings of at least 36
// cells. This file is compiled with -mavx2: it must not use inline functions
// or templates from shared headers, whose out-of-line copies could be picked
// by the linker for code that runs on any CPU. Each variant does the cells
// away from the ring's ends in vectors of 32 and the few that wrap round one
// by one; where the last vector overlaps cells already done, those lanes are
// masked off.
#include <immintrin.h>

#include <algorithm>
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

// With n1..n3 cells of states 1..3: the cells add up to n1 + 2 n2 + 3 n3,
// their high bits to n2 + n3, and the high bit anded with the low one to n3.
// The three add up in bytes first, taken into the totals every 85 vectors
// (a cell adds at most 3 to a byte).
struct StateSums {
    __m256i s1 = _mm256_setzero_si256(), s2 = _mm256_setzero_si256(), s3 = _mm256_setzero_si256();
    __m256i b1 = _mm256_setzero_si256(), b2 = _mm256_setzero_si256(), b3 = _mm256_setzero_si256();
    int chunks = 0;

    void add(__m256i v) {
        const __m256i high = _mm256_and_si256(_mm256_srli_epi16(v, 1), _mm256_set1_epi8(1));
        b1 = _mm256_add_epi8(b1, v);
        b2 = _mm256_add_epi8(b2, high);
        b3 = _mm256_add_epi8(b3, _mm256_and_si256(v, high));
        if (++chunks == 85) empty();
    }
    void empty() {
        const __m256i zero = _mm256_setzero_si256();
        s1 = _mm256_add_epi64(s1, _mm256_sad_epu8(b1, zero));
        s2 = _mm256_add_epi64(s2, _mm256_sad_epu8(b2, zero));
        s3 = _mm256_add_epi64(s3, _mm256_sad_epu8(b3, zero));
        b1 = b2 = b3 = zero;
        chunks = 0;
    }
    // Cells counted one by one.
    void add(uint8_t cell) { extra[0] += cell, extra[1] += cell >> 1, extra[2] += cell & cell >> 1; }

    void counts(int width, int32_t* counts) {
        empty();
        // Neither count reaches 2^31 cells: the two share the lanes.
        const uint64_t both = sumOfLanes64(_mm256_or_si256(s2, _mm256_slli_epi64(s3, 32)));
        const auto n3 = static_cast<int32_t>((both >> 32) + extra[2]);
        const auto n2 = static_cast<int32_t>((both & 0xFFFFFFFFu) + extra[1]) - n3;
        const auto n1 = static_cast<int32_t>(sumOfLanes64(s1) + extra[0]) - 2 * n2 - 3 * n3;
        // One store: a caller reading the four at once then need not wait.
        _mm_storeu_si128(reinterpret_cast<__m128i*>(counts), _mm_setr_epi32(width - n1 - n2 - n3, n1, n2, n3));
    }

    uint64_t extra[3] = {};
};

// Sums 1..9 counted in pairs, 2k + 1 in the low and 2k + 2 in the high half
// of a byte lane, looked up with a shuffle; the halves are emptied into the
// totals every 15 vectors, before they can overflow. Sum 0 is what is left.
// Stale lanes of a last vector get sum 255, which the shuffle counts nowhere.
struct PairTables {
    alignas(16) uint8_t bytes[5][16];
};
constexpr PairTables makePairTables() {
    PairTables t{};
    for (int k = 0; k < 5; ++k) {
        t.bytes[k][2 * k + 1] = 1;
        if (2 * k + 2 < 16) t.bytes[k][2 * k + 2] = 16;
    }
    return t;
}
constexpr PairTables kPairTables = makePairTables();

// The tables and the counters are named one by one, not kept in arrays: the
// compiler left arrays of vectors in memory, cleared with a string store
// on every line. Without Nine, sum 9 is not looked up: the caller knows the
// cells' sum, and the sums of a ring add up to three times it.
template <bool Nine>
struct SumCounts {
    __m256i t0, t1, t2, t3, t4;  // tables of sums 1 2, 3 4, 5 6, 7 8, 9
    __m256i h0, h1, h2, h3, h4;  // their counts in half-bytes
    int chunks = 0;
    __m256i low8 = _mm256_setzero_si256();  // totals of sums 1..8, 32 bits each
    uint64_t total9 = 0;

    SumCounts() {
        const auto table = [](int k) {
            return _mm256_broadcastsi128_si256(_mm_load_si128(reinterpret_cast<const __m128i*>(kPairTables.bytes[k])));
        };
        t0 = table(0), t1 = table(1), t2 = table(2), t3 = table(3), t4 = table(4);
        h0 = h1 = h2 = h3 = h4 = _mm256_setzero_si256();
    }
    void add(__m256i sum) {
        h0 = _mm256_add_epi8(h0, _mm256_shuffle_epi8(t0, sum));
        h1 = _mm256_add_epi8(h1, _mm256_shuffle_epi8(t1, sum));
        h2 = _mm256_add_epi8(h2, _mm256_shuffle_epi8(t2, sum));
        h3 = _mm256_add_epi8(h3, _mm256_shuffle_epi8(t3, sum));
        if (Nine) h4 = _mm256_add_epi8(h4, _mm256_shuffle_epi8(t4, sum));
        if (++chunks == 15) empty();
    }
    // Each sum of eight half-bytes is at most 120 and four of them at most
    // 480, so the counts of four sums share a 64-bit lane in 16-bit fields
    // and are taken across the lanes together.
    void empty() {
        const __m256i zero = _mm256_setzero_si256(), low = _mm256_set1_epi8(0x0F);
        const auto lows = [&](__m256i h) { return _mm256_sad_epu8(_mm256_and_si256(h, low), zero); };
        const auto highs = [&](__m256i h) { return _mm256_sad_epu8(_mm256_and_si256(_mm256_srli_epi16(h, 4), low), zero); };
        const auto four = [](__m256i a, __m256i b, __m256i c, __m256i d) {
            return _mm256_or_si256(_mm256_or_si256(a, _mm256_slli_epi64(b, 16)),
                                   _mm256_or_si256(_mm256_slli_epi64(c, 32), _mm256_slli_epi64(d, 48)));
        };
        const __m256i to4 = four(lows(h0), highs(h0), lows(h1), highs(h1));
        const __m256i to8 = four(lows(h2), highs(h2), lows(h3), highs(h3));
        // Lanes 0 + 1 and 2 + 3 of both, then the two halves: sums 1..8 in 16-bit fields.
        const __m256i pairs = _mm256_add_epi64(_mm256_unpacklo_epi64(to4, to8), _mm256_unpackhi_epi64(to4, to8));
        const __m128i eight = _mm_add_epi64(_mm256_castsi256_si128(pairs), _mm256_extracti128_si256(pairs, 1));
        low8 = _mm256_add_epi32(low8, _mm256_cvtepu16_epi32(eight));
        if (Nine) total9 += sumOfLanes64(lows(h4));
        h0 = h1 = h2 = h3 = h4 = zero;
        chunks = 0;
    }
    // With the sums of the ring's two end cells, counted on their own (no
    // array of counts to clear: clearing one took more than the counting).
    void histogram(int width, int firstSum, int lastSum, uint32_t* histogram, uint32_t cellSum = 0) {
        empty();
        if (!Nine) {
            // What sums 1..8 of the cells between the ends leave of the total is sum 9's.
            const __m256i weighted = _mm256_mullo_epi32(low8, _mm256_setr_epi32(1, 2, 3, 4, 5, 6, 7, 8));
            total9 = (3 * cellSum - static_cast<uint32_t>(firstSum + lastSum) - sumOfLanes32(weighted)) / 9;
        }
        _mm256_storeu_si256(reinterpret_cast<__m256i*>(histogram + 1), low8);
        histogram[9] = static_cast<uint32_t>(total9);
        // Sum 0 is what is left of the cells between the ends; worked out
        // from the registers, as reading the counts back just after
        // storing them waited for the stores.
        histogram[0] = static_cast<uint32_t>(width - 2) - sumOfLanes32(low8) - static_cast<uint32_t>(total9);
        histogram[firstSum]++;
        histogram[lastSum]++;
    }
};

inline __m256i sumsAt(const uint8_t* x, int i) {
    return _mm256_add_epi8(_mm256_add_epi8(load(x + i - 1), load(x + i)), load(x + i + 1));
}

// The rule as a byte-shuffle table, entry s at byte s in both halves.
inline __m256i ruleTable(const int16_t* rule) {
    const __m128i first8 = _mm_loadu_si128(reinterpret_cast<const __m128i*>(rule));
    const __m128i last2 = _mm_loadu_si32(rule + 8);
    return _mm256_broadcastsi128_si256(_mm_packus_epi16(first8, last2));
}

// Calls chunk(i, keep) for vectors of cells i .. i + 31 that together cover
// the ring's interior 1 .. width - 2 once: keep is all ones but for a last
// vector overlapping the one before, where the lanes done already are 0.
template <typename Chunk>
inline void overInterior(int width, Chunk chunk) {
    const int last = width - 1;
    int i = 1;
    for (; i + 32 <= last; i += 32) chunk(i, _mm256_set1_epi8(-1));
    if (i < last) chunk(last - 32, freshLanes(last - i));
}

}  // namespace

namespace measurevariant {

void countStatesAvx2(const uint8_t* x, int width, int32_t* counts) {
    StateSums sums;
    int i = 0;
    for (; i + 32 <= width; i += 32) sums.add(load(x + i));
    if (i < width) sums.add(_mm256_and_si256(load(x + width - 32), freshLanes(width - i)));
    sums.counts(width, counts);
}

// The step as stepLine8 does it; cells where the last vector overlaps the
// one before get the same value twice.
void stepCountAvx2(const uint8_t* x, uint8_t* next, int width, const int16_t* rule, int32_t* counts) {
    const __m256i table = ruleTable(rule);
    StateSums states;
    overInterior(width, [&](int i, __m256i keep) {
        const __m256i cells = load(x + i);
        const __m256i sums = _mm256_add_epi8(_mm256_add_epi8(load(x + i - 1), cells), load(x + i + 1));
        _mm256_storeu_si256(reinterpret_cast<__m256i*>(next + i), _mm256_shuffle_epi8(table, sums));
        states.add(_mm256_and_si256(cells, keep));
    });
    const int last = width - 1;
    next[0] = static_cast<uint8_t>(rule[x[last] + x[0] + x[1]]);
    next[last] = static_cast<uint8_t>(rule[x[last - 1] + x[last] + x[0]]);
    states.add(x[0]);
    states.add(x[last]);
    states.counts(width, counts);
}

}  // namespace measurevariant

namespace {

// With Nine false, cellSum is the sum of x's cells.
template <bool Nine>
inline void stepSum(const uint8_t* x, uint8_t* next, int width, const int16_t* rule, uint32_t* histogram,
                    uint32_t cellSum) {
    const __m256i table = ruleTable(rule);
    SumCounts<Nine> counts;
    overInterior(width, [&](int i, __m256i keep) {
        const __m256i sums = sumsAt(x, i);
        _mm256_storeu_si256(reinterpret_cast<__m256i*>(next + i), _mm256_shuffle_epi8(table, sums));
        counts.add(_mm256_or_si256(sums, _mm256_andnot_si256(keep, _mm256_set1_epi8(-1))));
    });
    const int last = width - 1;
    const int first = x[last] + x[0] + x[1], end = x[last - 1] + x[last] + x[0];
    next[0] = static_cast<uint8_t>(rule[first]);
    next[last] = static_cast<uint8_t>(rule[end]);
    counts.histogram(width, first, end, histogram, cellSum);
}

}  // namespace

namespace measurevariant {

void stepSumAvx2(const uint8_t* x, uint8_t* next, int width, const int16_t* rule, uint32_t* histogram) {
    stepSum<true>(x, next, width, rule, histogram, 0);
}

void stepSumGivenCellsAvx2(const uint8_t* x, uint8_t* next, int width, const int16_t* rule, uint32_t cellSum,
                           uint32_t* histogram) {
    stepSum<false>(x, next, width, rule, histogram, cellSum);
}

void sumHistogramAvx2(const uint8_t* x, int width, uint32_t* histogram) {
    SumCounts<true> counts;
    overInterior(width, [&](int i, __m256i keep) {
        counts.add(_mm256_or_si256(sumsAt(x, i), _mm256_andnot_si256(keep, _mm256_set1_epi8(-1))));
    });
    const int last = width - 1;
    counts.histogram(width, x[last] + x[0] + x[1], x[last - 1] + x[last] + x[0], histogram);
}

// The blocks are formed 32 at a time, a stretch of up to kBlockRun of them
// stored before any is counted (counting each vector's blocks straight after
// storing them waited for the store), then counted one by one, cell k of the
// stretch into part k % 8. parts holds the eight parts of 256 counts one
// after another.
constexpr int kBlockRun = 1024;

int32_t addBlocksAvx2(const uint8_t* above, const uint8_t* row, int width, uint32_t times, uint32_t* parts) {
    const int last = width - 1;
    // The cells unlike the one above them are counted from the same loads,
    // `fresh` lanes at the top of the vector.
    int32_t changed = 0;
    const auto blocks = [above, row, &changed](int i, int fresh) {
        const __m256i a = load(above + i), r = load(row + i);
        const auto unlike = ~static_cast<uint32_t>(_mm256_movemask_epi8(_mm256_cmpeq_epi8(a, r)));
        changed += __builtin_popcount(unlike >> (32 - fresh));
        const __m256i top = _mm256_or_si256(_mm256_slli_epi16(a, 2), load(above + i + 1));
        const __m256i bottom = _mm256_or_si256(_mm256_slli_epi16(r, 2), load(row + i + 1));
        return _mm256_or_si256(_mm256_slli_epi16(top, 4), bottom);
    };
    // Room for a last vector that reaches back before the stretch.
    alignas(32) uint8_t stretch[32 + kBlockRun];
    uint8_t* const block = stretch + 32;
    for (int from = 0; from < last; from += kBlockRun) {
        const int to = std::min(last, from + kBlockRun);
        int i = from;
        for (; i + 32 <= to; i += 32) _mm256_store_si256(reinterpret_cast<__m256i*>(block + (i - from)), blocks(i, 32));
        if (i < to) _mm256_storeu_si256(reinterpret_cast<__m256i*>(block + (to - 32 - from)), blocks(to - 32, to - i));
        const int n = to - from;
        int k = 0;
        for (; k + 8 <= n; k += 8) {
            parts[block[k]] += times;
            parts[256 + block[k + 1]] += times;
            parts[512 + block[k + 2]] += times;
            parts[768 + block[k + 3]] += times;
            parts[1024 + block[k + 4]] += times;
            parts[1280 + block[k + 5]] += times;
            parts[1536 + block[k + 6]] += times;
            parts[1792 + block[k + 7]] += times;
        }
        for (; k < n; ++k) parts[(k & 7) * 256 + block[k]] += times;
    }
    parts[above[last] << 6 | above[0] << 4 | row[last] << 2 | row[0]] += times;
    return changed + (above[last] != row[last]);
}

// Pairs of blocks, as BlockCounts has them: for even i, with p(j) = above[j]
// << 2 | row[j] in bytes, the 16-bit lane of the vector at i holds p(i) |
// p(i + 1) << 8 and that of the vector at i + 1 holds p(i + 1) | p(i + 2) <<
// 8, all below 16, so that shifts alone place them. The pairs of blocks 0 ..
// 2 m - 1, m = (width - 1) / 2, are counted; the block left between them and
// the last cell, if any, and the one that wraps go to part 0 of the blocks.
constexpr int kPairRun = 512;

int32_t addBlockRowAvx2(const uint8_t* above, const uint8_t* row, int width, uint16_t* pairs, uint32_t* parts) {
    const int last = width - 1, m = last / 2;
    int32_t changed = 0;
    const auto pairsAt = [above, row, &changed](int i, int fresh) {
        const __m256i a = load(above + i), r = load(row + i);
        const auto unlike = ~static_cast<uint32_t>(_mm256_movemask_epi8(_mm256_cmpeq_epi8(a, r)));
        changed += __builtin_popcount(unlike >> (32 - fresh));
        const __m256i here = _mm256_or_si256(_mm256_slli_epi16(a, 2), r);
        const __m256i next = _mm256_or_si256(_mm256_slli_epi16(load(above + i + 1), 2), load(row + i + 1));
        return _mm256_or_si256(_mm256_or_si256(_mm256_slli_epi16(here, 8), _mm256_srli_epi16(here, 8)),
                               _mm256_srli_epi16(next, 4));
    };
    // Room for a last vector that reaches back before the stretch.
    alignas(32) uint16_t stretch[16 + kPairRun];
    uint16_t* const pair = stretch + 16;
    for (int from = 0; from < m; from += kPairRun) {
        const int to = std::min(m, from + kPairRun);
        int j = from;
        for (; j + 16 <= to; j += 16) _mm256_store_si256(reinterpret_cast<__m256i*>(pair + (j - from)), pairsAt(2 * j, 32));
        if (j < to)
            _mm256_storeu_si256(reinterpret_cast<__m256i*>(pair + (to - 16 - from)), pairsAt(2 * (to - 16), 2 * (to - j)));
        const int n = to - from;
        int k = 0;
        for (; k + 4 <= n; k += 4) {
            pairs[pair[k]]++;
            pairs[4096 + pair[k + 1]]++;
            pairs[8192 + pair[k + 2]]++;
            pairs[12288 + pair[k + 3]]++;
        }
        for (; k < n; ++k) pairs[(k & 3) * 4096 + pair[k]]++;
    }
    for (int i = 2 * m; i <= last; ++i) {
        const int j = i == last ? 0 : i + 1;
        parts[above[i] << 6 | above[j] << 4 | row[i] << 2 | row[j]]++;
        changed += above[i] != row[i];
    }
    return changed;
}

// The four parts of the pairs added up, emptied, and summed over p(i + 2)
// and over p(i) into the blocks' part 0 (no sum exceeds the pending count,
// below 2^16). Sixteen entries of a vector run along p(i + 1).
void settlePairsAvx2(uint16_t* pairs, uint32_t* parts) {
    const __m256i zero = _mm256_setzero_si256();
    alignas(32) uint16_t first[256], second[256];  // by p(i) << 4 | p(i + 1), by p(i + 2) << 4 | p(i + 1)
    for (int k = 0; k < 256; k += 16) _mm256_store_si256(reinterpret_cast<__m256i*>(second + k), zero);
    for (int outer = 0; outer < 16; ++outer) {
        __m256i sum = zero;
        for (int inner = 0; inner < 16; ++inner) {
            __m256i* at = reinterpret_cast<__m256i*>(pairs + (outer << 8 | inner << 4));
            const __m256i all = _mm256_add_epi16(_mm256_add_epi16(_mm256_loadu_si256(at), _mm256_loadu_si256(at + 256)),
                                                 _mm256_add_epi16(_mm256_loadu_si256(at + 512), _mm256_loadu_si256(at + 768)));
            _mm256_storeu_si256(at, zero);
            _mm256_storeu_si256(at + 256, zero);
            _mm256_storeu_si256(at + 512, zero);
            _mm256_storeu_si256(at + 768, zero);
            sum = _mm256_add_epi16(sum, all);
            __m256i* across = reinterpret_cast<__m256i*>(second + 16 * inner);
            _mm256_store_si256(across, _mm256_add_epi16(_mm256_load_si256(across), all));
        }
        _mm256_store_si256(reinterpret_cast<__m256i*>(first + 16 * outer), sum);
    }
    // The block of cells j and j + 1 from p(j) and p(j + 1).
    for (int x = 0; x < 16; ++x)
        for (int y = 0; y < 16; ++y) {
            parts[(x >> 2) << 6 | (y >> 2) << 4 | (x & 3) << 2 | (y & 3)] += first[x << 4 | y];
            parts[(y >> 2) << 6 | (x >> 2) << 4 | (y & 3) << 2 | (x & 3)] += second[x << 4 | y];
        }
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
