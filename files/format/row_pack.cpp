/*
 * Picks the packers' vector variant at run time and finishes every row with the plain loops. Each
 * public packer asks the chosen variant (AVX2, or SSE2 for 16-bit cells at four bits) to pack the
 * longest prefix it can. It then hands that count to twoBitFrom or fourBitFrom as their first
 * cell, so the tail, and any row the vector code does not take, is packed in plain C++. The choice
 * lives in one atomic, set from the CPU's features and changed only by setPackKernel.
 */
#include "files/format/row_pack.h"

#include <atomic>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

#if defined(STRATILE_X86_KERNELS)
namespace packvariant {
// Each packs the longest prefix it can and returns how many cells that was
// (a multiple of the bytes it writes, so the rest starts on a byte).
size_t twoBitAvx2(const int16_t* cells, size_t count, uint8_t* out);
size_t twoBitAvx2(const uint8_t* cells, size_t count, uint8_t* out);
size_t fourBitAvx2(const int16_t* cells, size_t count, uint8_t* out);
size_t fourBitAvx2(const uint8_t* cells, size_t count, uint8_t* out);
}  // namespace packvariant
#endif

namespace {

// Packs cells [from, count). `from` must be a multiple of 4 so that out[i / 4] is the byte the
// vector part stopped before. Cells 1, 2, 3, 0 give 01 10 11 00, which is 0x6C.
template <typename Cell>
void twoBitFrom(const Cell* cells, size_t from, size_t count, uint8_t* out) {
    size_t i = from;
    for (; i + 4 <= count; i += 4) {
        const Cell* c = cells + i;
        out[i / 4] = static_cast<uint8_t>((c[0] & 3) << 6 | (c[1] & 3) << 4 | (c[2] & 3) << 2 | (c[3] & 3));
    }
    // A tail of one to three cells fills the top of one last byte, and its low bits stay 0. With
    // count 6 and a tail starting at 4, the byte is cells[4] << 6 | cells[5] << 4.
    if (i < count) {
        uint8_t last = 0;
        for (size_t j = i; j < count; ++j) last = static_cast<uint8_t>(last | (cells[j] & 3) << (6 - 2 * (j - i)));
        out[i / 4] = last;
    }
}

template <typename Cell>
void fourBitFrom(const Cell* cells, size_t from, size_t count, uint8_t* out) {
    // `from` must be even here; cells 5 and 9 give 0x59.
    size_t i = from;
    for (; i + 1 < count; i += 2) out[i / 2] = static_cast<uint8_t>((cells[i] & 0x0F) << 4 | (cells[i + 1] & 0x0F));
    if (i < count) out[i / 2] = static_cast<uint8_t>((cells[i] & 0x0F) << 4);
}

#if defined(__SSE2__)
// Without AVX2, sixteen 16-bit cells at a time: narrowed to bytes, then each
// byte pair folded into one as 16 * first + second.
size_t fourBitSse2(const int16_t* cells, size_t count, uint8_t* out) {
    const __m128i nibble = _mm_set1_epi16(0x000F);
    size_t i = 0;
    for (; i + 16 <= count; i += 16) {
        const __m128i a = _mm_and_si128(_mm_loadu_si128(reinterpret_cast<const __m128i*>(cells + i)), nibble);
        const __m128i b = _mm_and_si128(_mm_loadu_si128(reinterpret_cast<const __m128i*>(cells + i + 8)), nibble);
        const __m128i bytes = _mm_packus_epi16(a, b);  // lane k: cell 2k | cell 2k+1 << 8
        // Each 16-bit word holds cell 2k in its low byte and cell 2k+1 in its high one. (word &
        // 0x0F) << 4 | word >> 8 leaves 16 * first + second in the low byte, and the last pack
        // keeps those eight bytes.
        const __m128i folded =
            _mm_or_si128(_mm_slli_epi16(_mm_and_si128(bytes, nibble), 4), _mm_srli_epi16(bytes, 8));
        _mm_storel_epi64(reinterpret_cast<__m128i*>(out + i / 2), _mm_packus_epi16(folded, folded));
    }
    return i;
}
#else
size_t fourBitSse2(const int16_t*, size_t, uint8_t*) { return 0; }
#endif

bool cpuRuns(PackKernel k) {
    if (k == PackKernel::Portable) return true;
#if defined(STRATILE_X86_KERNELS)
    // GCC needs __builtin_cpu_init before __builtin_cpu_supports when this runs during static
    // initialisation, as it does for active's initialiser.
    __builtin_cpu_init();
    // The AVX2 variants also use SSSE3's byte sums, which every AVX2 CPU has.
    return __builtin_cpu_supports("avx2") && __builtin_cpu_supports("ssse3");
#else
    return false;
#endif
}

PackKernel bestKernel() { return cpuRuns(PackKernel::AVX2) ? PackKernel::AVX2 : PackKernel::Portable; }

// Relaxed order is enough: every variant gives the plain loops' bytes, so a thread that sees the
// old choice writes the same row.
std::atomic<PackKernel> active{bestKernel()};

bool useAvx2() {
#if defined(STRATILE_X86_KERNELS)
    return active.load(std::memory_order_relaxed) == PackKernel::AVX2;
#else
    return false;
#endif
}

}  // namespace

#if defined(STRATILE_X86_KERNELS)
// The number of cells the AVX2 variant packed, or 0 where it is not chosen or not built, so the
// plain loop starts from the first cell.
#define STRATILE_PACK_AVX2(fn) (useAvx2() ? packvariant::fn(cells, count, out) : 0)
#else
#define STRATILE_PACK_AVX2(fn) size_t{0}
#endif

void packTwoBitRow(const int16_t* cells, size_t count, uint8_t* out) {
    twoBitFrom(cells, STRATILE_PACK_AVX2(twoBitAvx2), count, out);
}
void packTwoBitRow(const uint8_t* cells, size_t count, uint8_t* out) {
    twoBitFrom(cells, STRATILE_PACK_AVX2(twoBitAvx2), count, out);
}
void packFourBitRow(const int16_t* cells, size_t count, uint8_t* out) {
    fourBitFrom(cells, useAvx2() ? STRATILE_PACK_AVX2(fourBitAvx2) : fourBitSse2(cells, count, out), count, out);
}
void packFourBitRow(const uint8_t* cells, size_t count, uint8_t* out) {
    fourBitFrom(cells, STRATILE_PACK_AVX2(fourBitAvx2), count, out);
}

void packTwoBitRowPlain(const int16_t* cells, size_t count, uint8_t* out) { twoBitFrom(cells, 0, count, out); }
void packTwoBitRowPlain(const uint8_t* cells, size_t count, uint8_t* out) { twoBitFrom(cells, 0, count, out); }
void packFourBitRowPlain(const int16_t* cells, size_t count, uint8_t* out) { fourBitFrom(cells, 0, count, out); }
void packFourBitRowPlain(const uint8_t* cells, size_t count, uint8_t* out) { fourBitFrom(cells, 0, count, out); }

PackKernel activePackKernel() { return active.load(std::memory_order_relaxed); }

bool setPackKernel(PackKernel k) {
    if (!cpuRuns(k)) return false;
    active.store(k, std::memory_order_relaxed);
    return true;
}
