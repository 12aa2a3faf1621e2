// AVX-512 variants of two defect kernels, for rows of at most eight 64-cell
// words (the probe's 512-cell ring is one vector). Compiled for that
// instruction set alone: nothing inline from shared headers.
#include <immintrin.h>

#include <cstddef>
#include <cstdint>

namespace defectvariant {

// Where a row and the one above differ from those p rows earlier, spread to
// the cells either side and ANDed over the periods, as the AVX2 variant
// does: here the words either side of each word are the vector turned by one
// word, and three-way logic folds the planes and the neighbours together.
void backgroundWholeAvx512(const uint64_t* ring, size_t plane, int periods, int32_t t, uint64_t* defects) {
    const int slots = periods + 2;
    auto row = [&](int slot) { return ring + size_t(slot) * 2 * plane + 1; };
    auto earlier = [slots](int slot) { return slot == 0 ? slots - 1 : slot - 1; };
    int thenSlot = t % slots;
    const uint64_t* now = row(thenSlot);
    thenSlot = earlier(thenSlot);
    const uint64_t* above = row(thenSlot);
    const __m512i nowLo = _mm512_loadu_si512(now), nowHi = _mm512_loadu_si512(now + plane);
    const __m512i aboveLo = _mm512_loadu_si512(above), aboveHi = _mm512_loadu_si512(above + plane);
    constexpr int kOrXor = 0xF6, kOr3 = 0xFE;  // a | (b ^ c), a | b | c
    __m512i acc = _mm512_set1_epi64(-1);
    for (int p = 1; p <= periods; ++p) {
        const uint64_t* then = row(thenSlot);
        thenSlot = earlier(thenSlot);
        const uint64_t* thenAbove = row(thenSlot);
        __m512i d = _mm512_xor_si512(nowLo, _mm512_loadu_si512(then));
        d = _mm512_ternarylogic_epi64(d, nowHi, _mm512_loadu_si512(then + plane), kOrXor);
        d = _mm512_ternarylogic_epi64(d, aboveLo, _mm512_loadu_si512(thenAbove), kOrXor);
        d = _mm512_ternarylogic_epi64(d, aboveHi, _mm512_loadu_si512(thenAbove + plane), kOrXor);
        const __m512i before = _mm512_alignr_epi64(d, d, 7), after = _mm512_alignr_epi64(d, d, 1);
        const __m512i left = _mm512_ternarylogic_epi64(d, _mm512_slli_epi64(d, 1), _mm512_srli_epi64(before, 63), kOr3);
        const __m512i near =
            _mm512_ternarylogic_epi64(left, _mm512_srli_epi64(d, 1), _mm512_slli_epi64(after, 63), kOr3);
        acc = _mm512_and_si512(acc, near);
        if (_mm512_test_epi64_mask(acc, acc) == 0) break;  // all background already
    }
    _mm512_storeu_si512(defects, acc);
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
