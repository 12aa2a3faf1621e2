#include "analysis/defects.h"

#include <algorithm>
#include <bit>

#include "analysis/line_measures.h"
#include "engine/step8.h"
#include "engine/step_kernel.h"

#if defined(__x86_64__)
#include <immintrin.h>
#define STRATILE_DEFECT_KERNELS 1
#endif

#if defined(STRATILE_DEFECT_KERNELS) && defined(STRATILE_X86_KERNELS)
namespace defectvariant {
void backgroundWholeAvx512(const uint64_t* ring, size_t plane, int periods, int32_t t, uint64_t* defects);
void backgroundQuarterAvx512(const uint64_t* ring, size_t plane, int periods, int32_t t, uint64_t* defects);
void overlapsAvx512(const uint64_t* now, const uint64_t* padded, int words, int pad, int lag, uint64_t* overlap);
}  // namespace defectvariant
#define STRATILE_DEFECT_AVX512 1
#endif

namespace {

constexpr int kShifts = 2 * kDefectLag + 1;
constexpr int kDefectSlots = kDefectLag / kDefectStride + 1;
constexpr int kSlack = 2;  // cells a defect may stray from the common motion and still follow it
constexpr int kPad = 64;   // bits of ring copied before and after a padded row

// Bits of a ring row: cell i in bit i % 64 of word i / 64, the bits past the
// last cell clear. A padded row has a word more at each end, bit k holding
// cell (k - kPad) mod width, so that the row turned by s cells is the window
// of the padded row from bit kPad - s.

[[gnu::always_inline]] inline uint64_t bitsFrom(const uint64_t* p, int pos) {
    const int q = pos / 64, r = pos % 64;
    return r == 0 ? p[q] : (p[q] >> r) | (p[q + 1] << (64 - r));
}

// Cells of `now` that are (or, with Not, are not) set in the window of
// `padded` from bit pos.
template <bool Not>
[[gnu::always_inline]] inline uint64_t countWindowImpl(const uint64_t* now, const uint64_t* padded, int pos, int words) {
    uint64_t n = 0;
    for (int w = 0; w < words; ++w) {
        const uint64_t window = bitsFrom(padded, pos + 64 * w);
        n += uint64_t(std::popcount(now[w] & (Not ? ~window : window)));
    }
    return n;
}

[[gnu::always_inline]] inline uint64_t countImpl(const uint64_t* a, int words) {
    uint64_t n = 0;
    for (int w = 0; w < words; ++w) n += uint64_t(std::popcount(a[w]));
    return n;
}

// A row of cells 0..3 as two bit planes: lo[] the low bit of each cell, hi[]
// the high bit, in the layout above.
void packPortable(const uint8_t* row, int width, uint64_t* lo, uint64_t* hi) {
    const int words = (width + 63) / 64;
    std::fill(lo, lo + words, 0);
    std::fill(hi, hi + words, 0);
    for (int i = 0; i < width; ++i) {
        lo[i / 64] |= uint64_t(row[i] & 1) << (i % 64);
        hi[i / 64] |= uint64_t(row[i] >> 1 & 1) << (i % 64);
    }
}

uint64_t countPortable(const uint64_t* a, int words) { return countImpl(a, words); }
// For every shift s = -kDefectLag..kDefectLag, the cells of `now` that are
// set in the padded row turned by s, added to overlap[s + kDefectLag].
void overlapsPortable(const uint64_t* now, const uint64_t* padded, int words, uint64_t* overlap) {
    for (int s = -kDefectLag; s <= kDefectLag; ++s)
        overlap[s + kDefectLag] += countWindowImpl<false>(now, padded, kPad - s, words);
}
uint64_t countOutPortable(const uint64_t* now, const uint64_t* padded, int pos, int words) {
    return countWindowImpl<true>(now, padded, pos, words);
}

// The defects of row t (see defectsOf), 1 bits, into defects[0..words):
// `ring` holds periods + 2 rows of two padded bit planes each, `plane` words
// apart (a row's high plane follows its low one); `same` has room for a
// padded row. Each period's equality is taken over the padded words, whose
// ends repeat the ring's other end, so that a cell's neighbours are the bits
// beside it.
[[gnu::always_inline]] inline void backgroundImpl(const uint64_t* ring, size_t plane, int periods, int32_t t,
                                                  int words, uint64_t lastMask, uint64_t* same, uint64_t* defects) {
    const size_t padded = size_t(words) + 2;
    auto row = [&](int32_t g) { return ring + size_t(g % (periods + 2)) * 2 * plane; };
    const uint64_t* now = row(t);
    const uint64_t* above = row(t - 1);
    for (int w = 0; w < words; ++w) defects[w] = ~uint64_t(0);
    for (int p = 1; p <= periods; ++p) {
        const uint64_t* then = row(t - p);
        const uint64_t* thenAbove = row(t - 1 - p);
        for (size_t w = 0; w < padded; ++w)
            same[w] = ~((now[w] ^ then[w]) | (now[plane + w] ^ then[plane + w]) | (above[w] ^ thenAbove[w]) |
                        (above[plane + w] ^ thenAbove[plane + w]));
        uint64_t missing = 0;
        for (int w = 0; w < words; ++w) {
            const uint64_t c = same[w + 1];
            defects[w] &= ~(c & ((c << 1) | (same[w] >> 63)) & ((c >> 1) | (same[w + 2] << 63)));
            missing |= defects[w] & (w + 1 < words ? ~uint64_t(0) : lastMask);
        }
        if (missing == 0) break;  // all background already
    }
}

void backgroundPortable(const uint64_t* ring, size_t plane, int periods, int32_t t, int words, uint64_t lastMask,
                        uint64_t* same, uint64_t* defects) {
    backgroundImpl(ring, plane, periods, t, words, lastMask, same, defects);
}

#if defined(STRATILE_DEFECT_KERNELS)
// Sixteen, 32 or 64 cells a step; the other variants do the rest of a row
// the portable way. A 16-bit shift moves the wanted bit of each byte to its
// top, which the byte mask reads.
void packSse2(const uint8_t* row, int width, uint64_t* lo, uint64_t* hi) {
    const int words = (width + 63) / 64;
    std::fill(lo, lo + words, 0);
    std::fill(hi, hi + words, 0);
    int i = 0;
    for (; i + 16 <= width; i += 16) {
        const __m128i a = _mm_loadu_si128(reinterpret_cast<const __m128i*>(row + i));
        lo[i / 64] |= uint64_t(uint32_t(_mm_movemask_epi8(_mm_slli_epi16(a, 7)))) << (i % 64);
        hi[i / 64] |= uint64_t(uint32_t(_mm_movemask_epi8(_mm_slli_epi16(a, 6)))) << (i % 64);
    }
    for (; i < width; ++i) {
        lo[i / 64] |= uint64_t(row[i] & 1) << (i % 64);
        hi[i / 64] |= uint64_t(row[i] >> 1 & 1) << (i % 64);
    }
}

// Whole words are written, not cleared first and ORed into: only a last,
// partial word is cleared.
// Bit 0 (shift 7) or bit 1 (shift 6) of 32 cells.
__attribute__((target("avx2"))) inline uint64_t bitsOf32(const uint8_t* cells, int shift) {
    const __m256i a = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(cells));
    return uint64_t(uint32_t(_mm256_movemask_epi8(_mm256_sll_epi16(a, _mm_cvtsi32_si128(shift)))));
}

__attribute__((target("avx2,popcnt"))) void packAvx2(const uint8_t* row, int width, uint64_t* lo, uint64_t* hi) {
    const auto bits = [row](int i, int shift) { return bitsOf32(row + i, shift); };
    int i = 0;
    for (; i + 64 <= width; i += 64) {
        lo[i / 64] = bits(i, 7) | bits(i + 32, 7) << 32;
        hi[i / 64] = bits(i, 6) | bits(i + 32, 6) << 32;
    }
    if (i == width) return;
    lo[i / 64] = hi[i / 64] = 0;
    if (i + 32 <= width) {
        lo[i / 64] = bits(i, 7);
        hi[i / 64] = bits(i, 6);
        i += 32;
    }
    for (; i < width; ++i) {
        lo[i / 64] |= uint64_t(row[i] & 1) << (i % 64);
        hi[i / 64] |= uint64_t(row[i] >> 1 & 1) << (i % 64);
    }
}

__attribute__((target("avx512f,avx512bw,popcnt"))) void packAvx512(const uint8_t* row, int width, uint64_t* lo,
                                                                   uint64_t* hi) {
    const __m512i one = _mm512_set1_epi8(1), two = _mm512_set1_epi8(2);
    int i = 0;
    for (; i + 64 <= width; i += 64) {
        const __m512i cells = _mm512_loadu_si512(row + i);
        lo[i / 64] = _mm512_test_epi8_mask(cells, one);
        hi[i / 64] = _mm512_test_epi8_mask(cells, two);
    }
    if (i < width) {
        // A masked load reads nothing past the row.
        const __m512i cells = _mm512_maskz_loadu_epi8(~uint64_t(0) >> (64 - (width - i)), row + i);
        lo[i / 64] = _mm512_test_epi8_mask(cells, one);
        hi[i / 64] = _mm512_test_epi8_mask(cells, two);
    }
}

// A ring of whole words packed straight into padded rows (see padInPlace):
// word 0 the last of the ring, the word after the ring its first, both from
// registers, not read back from the stores just made.
__attribute__((target("avx512f,avx512bw,popcnt"))) void packPaddedAvx512(const uint8_t* row, int width, uint64_t* lo,
                                                                         uint64_t* hi) {
    const __m512i one = _mm512_set1_epi8(1), two = _mm512_set1_epi8(2);
    const int words = width / 64;
    uint64_t firstLo = 0, firstHi = 0, l = 0, h = 0;
    for (int w = 0; w < words; ++w) {
        const __m512i cells = _mm512_loadu_si512(row + 64 * w);
        l = _mm512_test_epi8_mask(cells, one);
        h = _mm512_test_epi8_mask(cells, two);
        lo[1 + w] = l;
        hi[1 + w] = h;
        if (w == 0) firstLo = l, firstHi = h;
    }
    lo[0] = l;
    hi[0] = h;
    lo[words + 1] = firstLo;
    hi[words + 1] = firstHi;
}

// The same, four words a step. Where the cells of a vector differ from
// those p rows above is worked out for the vector of padded words 4v..4v+3
// and the one after it; the words 4v + 1.. give the middle cells, the words
// either side of them their neighbours. Reads and writes whole vectors: the
// planes hold kVector x (words / kVector + 2) words each, `defects` has room
// for words rounded up to a vector. Defects only stay defects from period to
// period, so they are ANDed up in place of a background ORed up.
__attribute__((target("avx2"))) inline __m256i vectorAt(const uint64_t* p, int v) {
    return _mm256_loadu_si256(reinterpret_cast<const __m256i*>(p) + v);
}

// Where row and above differ from then and thenAbove, in the words of vector v.
__attribute__((target("avx2"))) inline __m256i differAt(const uint64_t* now, const uint64_t* then,
                                                        const uint64_t* above, const uint64_t* thenAbove,
                                                        size_t plane, int v) {
    const __m256i a = _mm256_or_si256(_mm256_xor_si256(vectorAt(now, v), vectorAt(then, v)),
                                      _mm256_xor_si256(vectorAt(now + plane, v), vectorAt(then + plane, v)));
    const __m256i b = _mm256_or_si256(_mm256_xor_si256(vectorAt(above, v), vectorAt(thenAbove, v)),
                                      _mm256_xor_si256(vectorAt(above + plane, v), vectorAt(thenAbove + plane, v)));
    return _mm256_or_si256(a, b);
}

// A ring of one or two whole vectors (256 or 512 cells), the defaults of
// the survey and its probe: the cells of `now` and `above` stay in
// registers, the ring closes on itself at its last vector, and each period
// compares only the ring's words.
template <int V>
__attribute__((target("avx2"))) void backgroundWholeAvx2(const uint64_t* ring, size_t plane, int periods, int32_t t,
                                                         uint64_t* defects) {
    // Slots counted down from t's, not worked out by a division per row.
    const int slots = periods + 2;
    auto row = [&](int slot) { return ring + size_t(slot) * 2 * plane + 1; };
    auto earlier = [slots](int slot) { return slot == 0 ? slots - 1 : slot - 1; };
    int thenSlot = t % slots;
    const uint64_t* now = row(thenSlot);
    thenSlot = earlier(thenSlot);
    const uint64_t* above = row(thenSlot);
    __m256i nowLo[V], nowHi[V], aboveLo[V], aboveHi[V], acc[V];
    for (int v = 0; v < V; ++v) {
        nowLo[v] = vectorAt(now, v);
        nowHi[v] = vectorAt(now + plane, v);
        aboveLo[v] = vectorAt(above, v);
        aboveHi[v] = vectorAt(above + plane, v);
        acc[v] = _mm256_set1_epi64x(-1);
    }
    for (int p = 1; p <= periods; ++p) {
        const uint64_t* then = row(thenSlot);
        thenSlot = earlier(thenSlot);
        const uint64_t* thenAbove = row(thenSlot);
        __m256i d[V];
        for (int v = 0; v < V; ++v)
            d[v] = _mm256_or_si256(_mm256_or_si256(_mm256_xor_si256(nowLo[v], vectorAt(then, v)),
                                                   _mm256_xor_si256(nowHi[v], vectorAt(then + plane, v))),
                                   _mm256_or_si256(_mm256_xor_si256(aboveLo[v], vectorAt(thenAbove, v)),
                                                   _mm256_xor_si256(aboveHi[v], vectorAt(thenAbove + plane, v))));
        __m256i missing = _mm256_setzero_si256();
        for (int v = 0; v < V; ++v) {
            const __m256i prev = d[(v + V - 1) % V], next = d[(v + 1) % V];
            // The words before and after each word of the vector, round the ring.
            const __m256i before = _mm256_alignr_epi8(d[v], _mm256_permute2x128_si256(prev, d[v], 0x21), 8);
            const __m256i after = _mm256_alignr_epi8(_mm256_permute2x128_si256(d[v], next, 0x21), d[v], 8);
            const __m256i left = _mm256_or_si256(_mm256_slli_epi64(d[v], 1), _mm256_srli_epi64(before, 63));
            const __m256i right = _mm256_or_si256(_mm256_srli_epi64(d[v], 1), _mm256_slli_epi64(after, 63));
            acc[v] = _mm256_and_si256(acc[v], _mm256_or_si256(d[v], _mm256_or_si256(left, right)));
            missing = _mm256_or_si256(missing, acc[v]);
        }
        if (_mm256_testz_si256(missing, missing)) break;  // all background already
    }
    for (int v = 0; v < V; ++v) _mm256_storeu_si256(reinterpret_cast<__m256i*>(defects) + v, acc[v]);
}

__attribute__((target("avx2"))) void backgroundAvx2(const uint64_t* ring, size_t plane, int periods, int32_t t,
                                                    int words, uint64_t lastMask, uint64_t*, uint64_t* defects) {
    const int slots = periods + 2;
    auto row = [&](int slot) { return ring + size_t(slot) * 2 * plane; };
    auto earlier = [slots](int slot) { return slot == 0 ? slots - 1 : slot - 1; };
    int thenSlot = t % slots;
    const uint64_t* now = row(thenSlot);
    thenSlot = earlier(thenSlot);
    const uint64_t* above = row(thenSlot);
    if (words % 4 == 0 && lastMask == ~uint64_t(0)) {
        if (words == 4) return backgroundWholeAvx2<1>(ring, plane, periods, t, defects);
        if (words == 8) return backgroundWholeAvx2<2>(ring, plane, periods, t, defects);
    }
    const int vectors = (words + 3) / 4;
    // The cells of the last vector that are in the ring.
    alignas(32) uint64_t tail[4];
    for (int w = 0; w < 4; ++w) {
        const int word = 4 * (vectors - 1) + w;
        tail[w] = word + 1 < words ? ~uint64_t(0) : word + 1 == words ? lastMask : 0;
    }
    const __m256i last = _mm256_load_si256(reinterpret_cast<const __m256i*>(tail));
    const __m256i all = _mm256_set1_epi64x(-1);
    for (int v = 0; v < vectors; ++v) _mm256_storeu_si256(reinterpret_cast<__m256i*>(defects) + v, all);
    for (int p = 1; p <= periods; ++p) {
        const uint64_t* then = row(thenSlot);
        thenSlot = earlier(thenSlot);
        const uint64_t* thenAbove = row(thenSlot);
        __m256i before = differAt(now, then, above, thenAbove, plane, 0), missing = _mm256_setzero_si256();
        for (int v = 0; v < vectors; ++v) {
            const __m256i after = differAt(now, then, above, thenAbove, plane, v + 1);
            const __m256i next = _mm256_permute2x128_si256(before, after, 0x21);  // words 4v+2..4v+5
            const __m256i mid = _mm256_alignr_epi8(next, before, 8);             // words 4v+1..4v+4
            const __m256i left = _mm256_or_si256(_mm256_slli_epi64(mid, 1), _mm256_srli_epi64(before, 63));
            const __m256i right = _mm256_or_si256(_mm256_srli_epi64(mid, 1), _mm256_slli_epi64(next, 63));
            __m256i* out = reinterpret_cast<__m256i*>(defects) + v;
            const __m256i d = _mm256_and_si256(_mm256_loadu_si256(out), _mm256_or_si256(mid, _mm256_or_si256(left, right)));
            _mm256_storeu_si256(out, d);
            missing = _mm256_or_si256(missing, v + 1 < vectors ? d : _mm256_and_si256(d, last));
            before = after;
        }
        if (_mm256_testz_si256(missing, missing)) break;  // all background already
    }
}

__attribute__((target("popcnt"))) uint64_t countPopcnt(const uint64_t* a, int words) { return countImpl(a, words); }
// Set bits of each byte, through a table of the sixteen half-bytes.
__attribute__((target("avx2"))) inline __m256i bitsPerByte(__m256i x) {
    const __m256i table = _mm256_setr_epi8(0, 1, 1, 2, 1, 2, 2, 3, 1, 2, 2, 3, 2, 3, 3, 4, 0, 1, 1, 2, 1, 2, 2, 3, 1,
                                           2, 2, 3, 2, 3, 3, 4);
    const __m256i low = _mm256_set1_epi8(0x0F);
    return _mm256_add_epi8(_mm256_shuffle_epi8(table, _mm256_and_si256(x, low)),
                           _mm256_shuffle_epi8(table, _mm256_and_si256(_mm256_srli_epi16(x, 4), low)));
}

// Four words a step, the words past the last whole vector the portable way.
// A shift by 64 bits gives 0, so a window that starts on a word needs no
// branch.
__attribute__((target("avx2,popcnt"))) void overlapsAvx2(const uint64_t* now, const uint64_t* padded, int words,
                                                         uint64_t* overlap) {
    const int vectors = words / 4;
    for (int s = -kDefectLag; s <= kDefectLag; ++s) {
        const int pos = kPad - s, q = pos / 64, r = pos % 64;
        const __m128i right = _mm_cvtsi32_si128(r), left = _mm_cvtsi32_si128(64 - r);
        __m256i sums = _mm256_setzero_si256();
        for (int v = 0; v < vectors; ++v) {
            const __m256i window = _mm256_or_si256(_mm256_srl_epi64(vectorAt(padded + q, v), right),
                                                   _mm256_sll_epi64(vectorAt(padded + q + 1, v), left));
            const __m256i both = _mm256_and_si256(vectorAt(now, v), window);
            sums = _mm256_add_epi64(sums, _mm256_sad_epu8(bitsPerByte(both), _mm256_setzero_si256()));
        }
        alignas(32) uint64_t lanes[4];
        _mm256_store_si256(reinterpret_cast<__m256i*>(lanes), sums);
        uint64_t n = lanes[0] + lanes[1] + lanes[2] + lanes[3];
        for (int w = 4 * vectors; w < words; ++w) n += uint64_t(std::popcount(now[w] & bitsFrom(padded, pos + 64 * w)));
        overlap[s + kDefectLag] += n;
    }
}
#if defined(STRATILE_DEFECT_AVX512)
// Read once at start-up: the kernels are looked up for every row. Their file
// is built for AVX-512 F and VL (the overlaps also need VPOPCNTDQ).
const bool cpuRunsDefectAvx512 = [] {
    __builtin_cpu_init();
    return __builtin_cpu_supports("avx512f") && __builtin_cpu_supports("avx512vl");
}();
const bool cpuHasVectorPopcount = cpuRunsDefectAvx512 && __builtin_cpu_supports("avx512vpopcntdq");

// The probe's ring of 512 cells, the survey's of 256, and rows of at most
// eight words: AVX-512 variants, compiled apart for that instruction set.
__attribute__((target("avx2"))) void backgroundAvx512(const uint64_t* ring, size_t plane, int periods, int32_t t,
                                                      int words, uint64_t lastMask, uint64_t* same, uint64_t* defects) {
    if (cpuRunsDefectAvx512 && words == 8 && lastMask == ~uint64_t(0))
        return defectvariant::backgroundWholeAvx512(ring, plane, periods, t, defects);
    if (cpuRunsDefectAvx512 && words == 4 && lastMask == ~uint64_t(0))
        return defectvariant::backgroundQuarterAvx512(ring, plane, periods, t, defects);
    backgroundAvx2(ring, plane, periods, t, words, lastMask, same, defects);
}

__attribute__((target("avx2,popcnt"))) void overlapsAvx512(const uint64_t* now, const uint64_t* padded, int words,
                                                           uint64_t* overlap) {
    if (words > 8) return overlapsAvx2(now, padded, words, overlap);
    defectvariant::overlapsAvx512(now, padded, words, kPad, kDefectLag, overlap);
}
#endif

__attribute__((target("popcnt"))) uint64_t countOutPopcnt(const uint64_t* now, const uint64_t* padded, int pos,
                                                          int words) {
    return countWindowImpl<true>(now, padded, pos, words);
}
#endif

struct Kernels {
    void (*pack)(const uint8_t* row, int width, uint64_t* lo, uint64_t* hi);
    void (*background)(const uint64_t* ring, size_t plane, int periods, int32_t t, int words, uint64_t lastMask,
                       uint64_t* same, uint64_t* defects);
    uint64_t (*count)(const uint64_t* a, int words);
    void (*overlaps)(const uint64_t* now, const uint64_t* padded, int words, uint64_t* overlap);
    uint64_t (*countOut)(const uint64_t* now, const uint64_t* padded, int pos, int words);
    // Rings of whole words into padded rows, where a variant has it.
    void (*packPadded)(const uint8_t* row, int width, uint64_t* lo, uint64_t* hi) = nullptr;
};

// The variants follow the step's: what the CPU runs, or what a test forced.
Kernels kernelsFor(StepKernel k) {
#if defined(STRATILE_DEFECT_KERNELS)
    switch (k) {
        case StepKernel::Portable: break;
        case StepKernel::SSE2: return {packSse2, backgroundPortable, countPortable, overlapsPortable, countOutPortable};
        case StepKernel::AVX2: return {packAvx2, backgroundAvx2, countPopcnt, overlapsAvx2, countOutPopcnt};
        case StepKernel::AVX512:
#if defined(STRATILE_DEFECT_AVX512)
            return {packAvx512,     backgroundAvx512, countPopcnt, cpuHasVectorPopcount ? overlapsAvx512 : overlapsAvx2,
                    countOutPopcnt, packPaddedAvx512};
#else
            return {packAvx512, backgroundAvx2, countPopcnt, overlapsAvx2, countOutPopcnt, packPaddedAvx512};
#endif
    }
#endif
    (void)k;
    return {packPortable, backgroundPortable, countPortable, overlapsPortable, countOutPortable};
}

}  // namespace

DefectTracker::DefectTracker(int width, int periods)
    : width_(width), words_((width + 63) / 64), periods_(periods),
      lastMask_(width % 64 ? (uint64_t(1) << (width % 64)) - 1 : ~uint64_t(0)),
      plane_(4 * (size_t(words_) / 4 + 2)) {
    const size_t w = size_t(words_);
    planes_.resize(2 * plane_ * size_t(periods_ + 2));
    packed_.resize(2 * w);
    defects_.resize(w * kDefectSlots);
    slotOf_.resize(kDefectSlots);
    same_.resize(w + 2);
    background_.resize(plane_);
    pad_.resize(w + 2);
    overlap_.resize(kShifts);
}

void DefectTracker::start(int32_t firstLooked, int32_t lastRow, bool motion) {
    firstLooked_ = std::max(firstLooked, 0);
    lastRow_ = lastRow;
    motion_ = motion;
    const int32_t firstSample = motion ? firstLooked_ - kDefectLag : firstLooked_;
    firstNeeded_ = std::max(0, firstSample - periods_ - 1);
    cells_ = defectCells_ = pairedDefects_ = 0;
    chance_ = 0;
    std::fill(overlap_.begin(), overlap_.end(), 0);
    std::fill(slotOf_.begin(), slotOf_.end(), -1);
    pairs_.clear();
}

// Rows come in order: the slot follows from the last one's without a
// division, which took a good part of a push.
uint64_t* DefectTracker::planes(int32_t generation) {
    const int slots = periods_ + 2;
    if (generation == planesOf_ + 1) planesSlot_ = planesSlot_ + 1 == slots ? 0 : planesSlot_ + 1;
    else if (generation != planesOf_) planesSlot_ = generation % slots;
    planesOf_ = generation;
    return planes_.data() + size_t(planesSlot_) * 2 * plane_;
}

void DefectTracker::padded(const uint64_t* bits, uint64_t* out) const {
    const int total = words_ + 2;
    if (width_ < 128) {
        std::fill(out, out + total, 0);
        for (int k = 0; k < 64 * total; ++k) {
            const int cell = ((k - kPad) % width_ + width_) % width_;
            out[k / 64] |= ((bits[cell / 64] >> (cell % 64)) & 1) << (k % 64);
        }
        return;
    }
    out[0] = bitsFrom(bits, width_ - 64);
    std::copy(bits, bits + words_, out + 1);
    out[total - 1] = 0;
    const int q = (kPad + width_) / 64, r = (kPad + width_) % 64;
    out[q] |= bits[0] << r;
    if (r) out[q + 1] |= bits[0] >> (64 - r);
}

// The same for a row already in out[1..words], wide enough that its ends
// are not read after they are written.
void DefectTracker::padInPlace(uint64_t* out) const {
    const uint64_t* bits = out + 1;
    out[0] = bitsFrom(bits, width_ - 64);
    out[words_ + 1] = 0;
    const int q = (kPad + width_) / 64, r = (kPad + width_) % 64;
    out[q] |= bits[0] << r;
    if (r) out[q + 1] |= bits[0] >> (64 - r);
}

// A cell is background when, for some period p, it and its two neighbours
// equal the cells p rows above them, in this row and in the row above. Two
// cells are equal where both of their bit planes are.
void DefectTracker::defectsOf(int32_t t, uint64_t* out) {
    const size_t n = size_t(words_);
    kernelsFor(activeStepKernel())
        .background(planes_.data(), plane_, periods_, t, words_, lastMask_, same_.data(), background_.data());
    std::copy(background_.begin(), background_.begin() + std::ptrdiff_t(n), out);
    out[n - 1] &= lastMask_;
}

// The defects of a row against those kDefectLag rows before: for every shift
// how many it carries onto defects. The row and the earlier ones, widened by
// kSlack cells, are kept for the crossing once the best shift is known.
void DefectTracker::compareWithEarlier(const uint64_t* now, const uint64_t* before) {
    const Kernels k = kernelsFor(activeStepKernel());
    const uint64_t nowCount = k.count(now, words_), beforeCount = k.count(before, words_);
    pairedDefects_ += nowCount;
    chance_ += double(nowCount) * double(beforeCount) / double(width_);
    padded(before, pad_.data());
    k.overlaps(now, pad_.data(), words_, overlap_.data());
    const int total = words_ + 2;
    const size_t at = pairs_.size();
    pairs_.resize(at + size_t(words_ + total));
    std::copy(now, now + words_, pairs_.begin() + std::ptrdiff_t(at));
    uint64_t* wide = pairs_.data() + at + size_t(words_);
    // Shifting the padded row as one long number widens it; its ends are
    // never read.
    for (int w = 0; w < total; ++w) {
        const uint64_t c = pad_[size_t(w)];
        const uint64_t prev = w > 0 ? pad_[size_t(w - 1)] : 0, next = w + 1 < total ? pad_[size_t(w + 1)] : 0;
        uint64_t out = c;
        for (int d = 1; d <= kSlack; ++d) out |= (c << d) | (prev >> (64 - d)) | (c >> d) | (next << (64 - d));
        wide[w] = out;
    }
}

void DefectTracker::push(int32_t generation, const uint8_t* row) {
    if (generation < firstNeeded_ || generation > lastRow_) return;
    const Kernels k = kernelsFor(activeStepKernel());
    uint64_t* slot = planes(generation);
    if (width_ < 128) {
        k.pack(row, width_, packed_.data(), packed_.data() + words_);
        padded(packed_.data(), slot);
        padded(packed_.data() + words_, slot + plane_);
    } else if (k.packPadded && width_ % 64 == 0) {
        k.packPadded(row, width_, slot, slot + plane_);
    } else {
        k.pack(row, width_, slot + 1, slot + plane_ + 1);
        padInPlace(slot);
        padInPlace(slot + plane_);
    }
    packed(generation);
}

void DefectTracker::stepAndPush(int32_t generation, const uint8_t* row, uint8_t* next, const int16_t* rule) {
    if (generation >= firstNeeded_ && generation <= lastRow_ && width_ >= 128) {
        uint64_t* slot = planes(generation);
        if (stepPackingPadded(row, next, width_, rule, slot, slot + plane_)) return packed(generation);
    }
    stepLine8(row, next, width_, rule);
    push(generation, row);
}

void DefectTracker::packed(int32_t generation) {
    const Kernels k = kernelsFor(activeStepKernel());
    const int32_t firstSample = motion_ ? firstLooked_ - kDefectLag : firstLooked_;
    if (generation < firstSample || generation < periods_ + 1 || (lastRow_ - generation) % kDefectStride) return;
    const int defectSlot = int((generation / kDefectStride) % kDefectSlots);
    uint64_t* now = defects_.data() + size_t(defectSlot) * size_t(words_);
    defectsOf(generation, now);
    slotOf_[size_t(defectSlot)] = generation;
    if (generation < firstLooked_) return;
    cells_ += uint64_t(width_);
    defectCells_ += k.count(now, words_);
    if (!motion_) return;
    const int32_t earlier = generation - kDefectLag;
    const int earlierSlot = int((earlier / kDefectStride) % kDefectSlots);
    if (earlier >= 0 && slotOf_[size_t(earlierSlot)] == earlier)
        compareWithEarlier(now, defects_.data() + size_t(earlierSlot) * size_t(words_));
}

DefectStats DefectTracker::result() const {
    DefectStats s;
    if (cells_ == 0) return s;
    s.share = double(defectCells_) / double(cells_);
    if (pairedDefects_ == 0) return s;
    const auto best = std::max_element(overlap_.begin(), overlap_.end()) - overlap_.begin();
    const double above = double(pairedDefects_) - chance_;
    s.coherence = above > 0 ? std::clamp((double(overlap_[size_t(best)]) - chance_) / above, 0.0, 1.0) : 0.0;
    const Kernels k = kernelsFor(activeStepKernel());
    const int shift = int(best) - kDefectLag, stride = 2 * words_ + 2;
    uint64_t off = 0;
    for (size_t at = 0; at < pairs_.size(); at += size_t(stride))
        off += k.countOut(pairs_.data() + at, pairs_.data() + at + size_t(words_), kPad - shift, words_);
    s.crossing = double(off) / double(pairedDefects_);
    return s;
}

RuleProbe::RuleProbe(int width, int generations, int window)
    : width_(width), generations_(generations), window_(std::min(window, generations)), a_(size_t(width)),
      b_(size_t(width)), tracker_(width), stillTracker_(width, kStillPeriods) {}

DefectStats RuleProbe::run(const RuleTable& rule, const std::vector<int16_t>& startLine) {
    tracker_.start(generations_ - window_ + 1, generations_, true);
    stillTracker_.start(generations_ - window_ + 1, generations_, false);
    std::copy(startLine.begin(), startLine.end(), a_.begin());  // cells 0..3: no loss
    // The rows before the first that is kept or tracked are only grown.
    int32_t t = 0;
    const auto growTo = [&](int32_t row) {
        stepLine8Times(a_.data(), b_.data(), width_, rule.data(), row - t);
        t = row;
    };
    const int32_t busy = std::min({tracker_.firstNeeded(), generations_ - window_, generations_});
    if (stillTracker_.firstNeeded() < busy) {
        growTo(stillTracker_.firstNeeded());
        stillStart_ = a_;
    }
    growTo(busy);
    for (; t <= generations_; ++t) {
        // Grown and packed in one pass where the CPU allows; else the next
        // line is grown before this one is packed, so that the packing's
        // wide loads do not wait for the step's stores to land.
        if (t < generations_) tracker_.stepAndPush(t, a_.data(), b_.data(), rule.data());
        else tracker_.push(t, a_.data());
        if (t == stillTracker_.firstNeeded()) stillStart_ = a_;
        if (t == generations_ - window_) windowStart_ = a_;
        if (t < generations_) a_.swap(b_);
    }
    const DefectStats d = tracker_.result();
    share_ = d.share;
    return d;
}

// Grown again from the first row the longer periods need, as only the few
// rules that look complex so far are asked. Fewer periods find fewer
// backgrounds: without defects there, there are none here.
double RuleProbe::moving(const RuleTable& rule) {
    if (share_ <= 0 || stillStart_.size() != size_t(width_)) return 0;
    a_ = stillStart_;
    for (int32_t t = stillTracker_.firstNeeded(); t < generations_; ++t) {
        stillTracker_.stepAndPush(t, a_.data(), b_.data(), rule.data());
        a_.swap(b_);
    }
    stillTracker_.push(generations_, a_.data());
    return stillTracker_.result().share;
}

void RuleProbe::grow(std::vector<uint8_t>& line, const RuleTable& rule, int steps) {
    for (int t = 0; t < steps; ++t) {
        stepLine8(line.data(), b_.data(), width_, rule.data());
        line.swap(b_);
    }
}

// A change reaches at most t cells either side of it in t generations, so
// only that cone is grown again for each change, against the rows of the
// unchanged line kept on the way: the cells either side of the cone are
// those of the unchanged line. On a ring too narrow for the widest cone and
// a cell either side, the whole ring is grown.
double RuleProbe::spread(const RuleTable& rule) {
    const int steps = spreadSteps();
    if (steps < 1 || windowStart_.size() != size_t(width_)) return 0;
    const size_t w = size_t(width_);
    history_.resize(w * size_t(steps + 1));
    std::copy(windowStart_.begin(), windowStart_.end(), history_.begin());
    for (int t = 0; t < steps; ++t) stepLine8(&history_[size_t(t) * w], &history_[size_t(t + 1) * w], width_, rule.data());
    unchanged_.assign(history_.end() - std::ptrdiff_t(w), history_.end());
    // Cone cell j is ring cell at - reach + j.
    const int reach = steps + 1, span = 2 * reach + 1;
    const bool cone = span <= width_;
    coneNow_.resize(size_t(span));
    coneNext_.resize(size_t(span));
    double sum = 0;
    for (int k = 0; k < kSpreadChanges; ++k) {
        // Evenly across the ring, to each of the other three states in turn.
        const size_t at = size_t((int64_t(2 * k + 1) * width_) / (2 * kSpreadChanges));
        const auto changedCell = uint8_t((windowStart_[at] + 1 + k % 3) % 4);
        if (cone) {
            const auto ring = [&](int j) {
                const int i = int(at) - reach + j;  // within one turn either side: no division
                return size_t(i < 0 ? i + width_ : i >= width_ ? i - width_ : i);
            };
            coneNow_[size_t(reach)] = changedCell;
            for (int t = 1; t <= steps; ++t) {
                // Cells reach - t + 1 .. reach + t - 1 hold generation t - 1;
                // the two either side are the unchanged line's.
                const uint8_t* before = &history_[size_t(t - 1) * w];
                for (int j : {reach - t - 1, reach - t, reach + t, reach + t + 1}) coneNow_[size_t(j)] = before[ring(j)];
                // Grown as a ring of its own: only its two end cells come out
                // wrong, and they are outside the cone.
                stepLine8(&coneNow_[size_t(reach - t - 1)], &coneNext_[size_t(reach - t - 1)], 2 * t + 3, rule.data());
                coneNow_.swap(coneNext_);
            }
            changed_ = unchanged_;
            for (int j = reach - steps; j <= reach + steps; ++j) changed_[ring(j)] = coneNow_[size_t(j)];
        } else {
            changed_ = windowStart_;
            changed_[at] = changedCell;
            grow(changed_, rule, steps);
        }
        int first = -1, last = -1, gap = 0;
        for (int i = 0; i < width_; ++i) {
            if (changed_[size_t(i)] == unchanged_[size_t(i)]) continue;
            if (first < 0) first = i;
            else gap = std::max(gap, i - last);
            last = i;
        }
        if (first < 0) continue;  // the change died out
        gap = std::max(gap, width_ - last + first);
        sum += double(width_ - gap + 1) / double(2 * steps + 1);
    }
    return sum / kSpreadChanges;
}
