// The band coder built for AVX-512 (F, BW and VBMI). Where a window holds
// literals alone, as in a noisy picture, their codes are looked up and
// joined four by four in vectors, and each four is one put.
#include <immintrin.h>

#include "files/format/deflate_scan.h"

namespace {

// A table of 256 bytes held in four registers.
struct ByteTable {
    __m512i part[4];
};

template <typename ByteOf>
ByteTable byteTable(ByteOf byteOf) {
    alignas(64) uint8_t bytes[256];
    for (int v = 0; v < 256; ++v) bytes[v] = byteOf(v);
    ByteTable t;
    for (int k = 0; k < 4; ++k) t.part[k] = _mm512_load_si512(bytes + 64 * k);
    return t;
}

__m512i lookUp(const ByteTable& t, __m512i v, __mmask64 high) {
    const __m512i below = _mm512_permutex2var_epi8(t.part[0], v, t.part[1]);
    const __m512i above = _mm512_permutex2var_epi8(t.part[2], v, t.part[3]);
    return _mm512_mask_blend_epi8(high, below, above);
}

// Codes (in the low half of each lane, their widths in `width`) joined two
// by two: the lanes' halves, the upper one shifted past the lower's width.
__m512i join32(__m512i code, __m512i width) {
    const __m512i low = _mm512_set1_epi32(0xFFFF);
    return _mm512_or_si512(_mm512_and_si512(code, low),
                           _mm512_sllv_epi32(_mm512_srli_epi32(code, 16), _mm512_and_si512(width, low)));
}
__m512i add32(__m512i width) {
    return _mm512_add_epi32(_mm512_and_si512(width, _mm512_set1_epi32(0xFFFF)), _mm512_srli_epi32(width, 16));
}
// The same a level up, with the four codes' width put above bit 56.
__m512i join64(__m512i code, __m512i width) {
    const __m512i low = _mm512_set1_epi64(0xFFFFFFFF);
    const __m512i lowWidth = _mm512_and_si512(width, low);
    const __m512i joined = _mm512_or_si512(_mm512_and_si512(code, low),
                                           _mm512_sllv_epi64(_mm512_srli_epi64(code, 32), lowWidth));
    const __m512i total = _mm512_add_epi64(lowWidth, _mm512_srli_epi64(width, 32));
    return _mm512_or_si512(joined, _mm512_slli_epi64(total, 56));
}

struct VectorEmitter {
    Emitter e;
    ByteTable codeLow, codeHigh, width;

    VectorEmitter(const BandTables& t, BandBits bits) : e{bits, t.literalCode, t.literalWidth, t.matches} {
        codeLow = byteTable([&](int v) { return static_cast<uint8_t>(t.literalCode[v]); });
        codeHigh = byteTable([&](int v) { return static_cast<uint8_t>(t.literalCode[v] >> 8); });
        width = byteTable([&](int v) { return t.literalWidth[v]; });
    }

    void literals48(const uint8_t* p) {
        const __m512i v = _mm512_loadu_si512(p);
        const __mmask64 high = _mm512_movepi8_mask(v);
        const __m512i low = lookUp(codeLow, v, high), up = lookUp(codeHigh, v, high), w = lookUp(width, v, high);
        // Unpacking works in 128-bit lanes: `first` holds places 0-7 of
        // each 16, `second` places 8-15, each four of places a 64-bit lane.
        const __m512i zero = _mm512_setzero_si512();
        const __m512i first = join64(join32(_mm512_unpacklo_epi8(low, up), _mm512_unpacklo_epi8(w, zero)),
                                     add32(_mm512_unpacklo_epi8(w, zero)));
        const __m512i second = join64(join32(_mm512_unpackhi_epi8(low, up), _mm512_unpackhi_epi8(w, zero)),
                                      add32(_mm512_unpackhi_epi8(w, zero)));
        alignas(64) uint64_t a[8], b[8];
        _mm512_store_si512(a, first);
        _mm512_store_si512(b, second);
        for (int lane = 0; lane < 3; ++lane) {
            for (const uint64_t g : {a[2 * lane], a[2 * lane + 1], b[2 * lane], b[2 * lane + 1]})
                put(e.s, g & kMatchBits, static_cast<int>(g >> 56));
        }
    }
    void literalsBefore(const uint8_t* p, int n) { e.literalsBefore(p, n); }
    void literals(const uint8_t* p, size_t n) { e.literals(p, n); }
    void match(size_t length, bool byRow) { e.match(length, byRow); }
};

}  // namespace

namespace deflatevariant {

BandBits codeBandAvx512(const uint8_t* data, size_t size, size_t history, size_t rowDistance, const BandTables& tables,
                        BandBits bits) {
    VectorEmitter emit(tables, bits);
    scanInto(data, 0, size, history, rowDistance, emit);
    return emit.e.s;
}

}  // namespace deflatevariant
