// The packers on AVX2 (built with -mavx2, called only where the CPU has it).
// Cells are masked and narrowed to bytes, then folded by weighted sums:
// bytes in pairs as 4 * first + second (or 16 * first + second), the pairs
// in pairs as 16 * first + second. The 256-bit operations work on two
// 128-bit halves each, so the results come out of order; the last unpack
// puts them back.
#include <immintrin.h>

#include <cstddef>
#include <cstdint>

namespace packvariant {

namespace {

__m256i load(const void* at) { return _mm256_loadu_si256(static_cast<const __m256i*>(at)); }

// Low and high 128-bit halves of v.
__m128i low(__m256i v) { return _mm256_castsi256_si128(v); }
__m128i high(__m256i v) { return _mm256_extracti128_si256(v, 1); }

}  // namespace

size_t twoBitAvx2(const int16_t* cells, size_t count, uint8_t* out) {
    const __m256i three = _mm256_set1_epi16(3);
    const __m256i pairWeights = _mm256_set1_epi16(0x0104);      // bytes 4, 1
    const __m256i quadWeights = _mm256_set1_epi32(0x00010010);  // words 16, 1
    size_t i = 0;
    for (; i + 64 <= count; i += 64) {
        const __m256i x0 = _mm256_and_si256(load(cells + i), three);
        const __m256i x1 = _mm256_and_si256(load(cells + i + 16), three);
        const __m256i x2 = _mm256_and_si256(load(cells + i + 32), three);
        const __m256i x3 = _mm256_and_si256(load(cells + i + 48), three);
        // Halves of four cells each: q0 q1 q4 q5 | q2 q3 q6 q7, then 8.. 15 alike.
        const __m256i n01 = _mm256_madd_epi16(_mm256_maddubs_epi16(_mm256_packus_epi16(x0, x1), pairWeights), quadWeights);
        const __m256i n23 = _mm256_madd_epi16(_mm256_maddubs_epi16(_mm256_packus_epi16(x2, x3), pairWeights), quadWeights);
        const __m256i q = _mm256_packus_epi16(_mm256_packus_epi32(n01, n23), _mm256_setzero_si256());
        // q0 q1 q4 q5 q8 q9 q12 q13 | q2 q3 q6 q7 q10 q11 q14 q15
        _mm_storeu_si128(reinterpret_cast<__m128i*>(out + i / 4), _mm_unpacklo_epi16(low(q), high(q)));
    }
    return i;
}

size_t twoBitAvx2(const uint8_t* cells, size_t count, uint8_t* out) {
    const __m256i three = _mm256_set1_epi8(3);
    const __m256i pairWeights = _mm256_set1_epi16(0x0104);
    const __m256i quadWeights = _mm256_set1_epi32(0x00010010);
    size_t i = 0;
    for (; i + 64 <= count; i += 64) {
        // q0..q3 | q4..q7 and q8..q11 | q12..q15
        const __m256i n0 = _mm256_madd_epi16(_mm256_maddubs_epi16(_mm256_and_si256(load(cells + i), three), pairWeights),
                                             quadWeights);
        const __m256i n1 = _mm256_madd_epi16(
            _mm256_maddubs_epi16(_mm256_and_si256(load(cells + i + 32), three), pairWeights), quadWeights);
        const __m256i q = _mm256_packus_epi16(_mm256_packus_epi32(n0, n1), _mm256_setzero_si256());
        // q0..q3 q8..q11 | q4..q7 q12..q15
        _mm_storeu_si128(reinterpret_cast<__m128i*>(out + i / 4), _mm_unpacklo_epi32(low(q), high(q)));
    }
    return i;
}

size_t fourBitAvx2(const int16_t* cells, size_t count, uint8_t* out) {
    const __m256i nibble = _mm256_set1_epi16(0x000F);
    const __m256i pairWeights = _mm256_set1_epi16(0x0110);  // bytes 16, 1
    size_t i = 0;
    for (; i + 32 <= count; i += 32) {
        const __m256i x0 = _mm256_and_si256(load(cells + i), nibble);
        const __m256i x1 = _mm256_and_si256(load(cells + i + 16), nibble);
        const __m256i pairs = _mm256_maddubs_epi16(_mm256_packus_epi16(x0, x1), pairWeights);
        const __m256i q = _mm256_packus_epi16(pairs, _mm256_setzero_si256());
        // p0..p3 p8..p11 | p4..p7 p12..p15
        _mm_storeu_si128(reinterpret_cast<__m128i*>(out + i / 2), _mm_unpacklo_epi32(low(q), high(q)));
    }
    return i;
}

size_t fourBitAvx2(const uint8_t* cells, size_t count, uint8_t* out) {
    const __m256i nibble = _mm256_set1_epi8(0x0F);
    const __m256i pairWeights = _mm256_set1_epi16(0x0110);
    size_t i = 0;
    for (; i + 32 <= count; i += 32) {
        const __m256i pairs = _mm256_maddubs_epi16(_mm256_and_si256(load(cells + i), nibble), pairWeights);
        const __m256i q = _mm256_packus_epi16(pairs, _mm256_setzero_si256());
        // p0..p7 | p8..p15
        _mm_storeu_si128(reinterpret_cast<__m128i*>(out + i / 2), _mm_unpacklo_epi64(low(q), high(q)));
    }
    return i;
}

}  // namespace packvariant
