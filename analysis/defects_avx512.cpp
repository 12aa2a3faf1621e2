// AVX-512 variants of two defect kernels, for rows of at most eight 64-cell
// words (the probe's 512-cell ring is one vector, the survey's 256 cells
// half of one). Compiled for AVX-512 F, VL and VPOPCNTDQ alone: nothing
// inline from shared headers.
#include <immintrin.h>

#include <cstddef>
#include <cstdint>

namespace defectvariant {

constexpr int kOrXor = 0xF6, kOr3 = 0xFE;  // three-way logic: a | (b ^ c), a | b | c

// The vector operations of a ring of one whole vector, 512 or 256 cells.
struct Zmm {
    using V = __m512i;
    static V load(const uint64_t* p) { return _mm512_loadu_si512(p); }
    static void store(uint64_t* p, V v) { _mm512_storeu_si512(p, v); }
    static V ones() { return _mm512_set1_epi64(-1); }
    static V exclusive(V a, V b) { return _mm512_xor_si512(a, b); }
    static V both(V a, V b) { return _mm512_and_si512(a, b); }
    template <int F>
    static V logic(V a, V b, V c) { return _mm512_ternarylogic_epi64(a, b, c, F); }
    static V before(V d) { return _mm512_alignr_epi64(d, d, 7); }  // word w - 1 round the ring at w
    static V after(V d) { return _mm512_alignr_epi64(d, d, 1); }   // word w + 1
    static V up(V d, int n) { return _mm512_slli_epi64(d, n); }
    static V down(V d, int n) { return _mm512_srli_epi64(d, n); }
    static bool none(V d) { return _mm512_test_epi64_mask(d, d) == 0; }
};
struct Ymm {
    using V = __m256i;
    static V load(const uint64_t* p) { return _mm256_loadu_si256(reinterpret_cast<const __m256i*>(p)); }
    static void store(uint64_t* p, V v) { _mm256_storeu_si256(reinterpret_cast<__m256i*>(p), v); }
    static V ones() { return _mm256_set1_epi64x(-1); }
    static V exclusive(V a, V b) { return _mm256_xor_si256(a, b); }
    static V both(V a, V b) { return _mm256_and_si256(a, b); }
    template <int F>
    static V logic(V a, V b, V c) { return _mm256_ternarylogic_epi64(a, b, c, F); }
    static V before(V d) { return _mm256_alignr_epi64(d, d, 3); }
    static V after(V d) { return _mm256_alignr_epi64(d, d, 1); }
    static V up(V d, int n) { return _mm256_slli_epi64(d, n); }
    static V down(V d, int n) { return _mm256_srli_epi64(d, n); }
    static bool none(V d) { return _mm256_test_epi64_mask(d, d) == 0; }
};

// Where a row and the one above differ from those p rows earlier, spread to
// the cells either side and ANDed over the periods, as the AVX2 variant
// does: here the words either side of each word are the vector turned by one
// word, and three-way logic folds the planes and the neighbours together.
template <typename R>
inline void backgroundWhole(const uint64_t* ring, size_t plane, int periods, int32_t t, uint64_t* defects) {
    using V = typename R::V;
    const int slots = periods + 2;
    auto row = [&](int slot) { return ring + size_t(slot) * 2 * plane + 1; };
    auto earlier = [slots](int slot) { return slot == 0 ? slots - 1 : slot - 1; };
    int thenSlot = t % slots;
    const uint64_t* now = row(thenSlot);
    thenSlot = earlier(thenSlot);
    const uint64_t* above = row(thenSlot);
    const V nowLo = R::load(now), nowHi = R::load(now + plane);
    const V aboveLo = R::load(above), aboveHi = R::load(above + plane);
    V acc = R::ones();
    for (int p = 1; p <= periods; ++p) {
        const uint64_t* then = row(thenSlot);
        thenSlot = earlier(thenSlot);
        const uint64_t* thenAbove = row(thenSlot);
        V d = R::exclusive(nowLo, R::load(then));
        d = R::template logic<kOrXor>(d, nowHi, R::load(then + plane));
        d = R::template logic<kOrXor>(d, aboveLo, R::load(thenAbove));
        d = R::template logic<kOrXor>(d, aboveHi, R::load(thenAbove + plane));
        const V left = R::template logic<kOr3>(d, R::up(d, 1), R::down(R::before(d), 63));
        const V near = R::template logic<kOr3>(left, R::down(d, 1), R::up(R::after(d), 63));
        acc = R::both(acc, near);
        if (R::none(acc)) break;  // all background already
    }
    R::store(defects, acc);
}

void backgroundWholeAvx512(const uint64_t* ring, size_t plane, int periods, int32_t t, uint64_t* defects) {
    backgroundWhole<Zmm>(ring, plane, periods, t, defects);
}

// The survey's own ring of 256 cells in one 256-bit vector (needs AVX-512 VL).
void backgroundQuarterAvx512(const uint64_t* ring, size_t plane, int periods, int32_t t, uint64_t* defects) {
    backgroundWhole<Ymm>(ring, plane, periods, t, defects);
}

// For every shift s = -lag..lag, the cells of `now` set in the padded row
// turned by s (its window from bit pad - s), added to overlap[s + lag]. The
// row stays in a register across the shifts; words past it are masked off.
void overlapsAvx512(const uint64_t* now, const uint64_t* padded, int words, int pad, int lag, uint64_t* overlap) {
    const auto in = static_cast<__mmask8>((1u << words) - 1);
    const __m512i row = _mm512_maskz_loadu_epi64(in, now);
    for (int s = -lag; s <= lag; ++s) {
        const int pos = pad - s, q = pos / 64, r = pos % 64;
        const __m128i right = _mm_cvtsi32_si128(r), left = _mm_cvtsi32_si128(64 - r);
        const __m512i window = _mm512_or_si512(_mm512_srl_epi64(_mm512_maskz_loadu_epi64(in, padded + q), right),
                                               _mm512_sll_epi64(_mm512_maskz_loadu_epi64(in, padded + q + 1), left));
        overlap[s + lag] += uint64_t(_mm512_reduce_add_epi64(_mm512_popcnt_epi64(_mm512_and_si512(row, window))));
    }
}

}  // namespace defectvariant
