// The scan that finds a band's matches and the coder that turns them into
// bits, built once for each instruction set the band coder can run on:
// every file that includes this gets its own copy (the names below the
// types are internal), compiled with that file's options.
#pragma once

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstring>

#if defined(__AVX2__)
#include <immintrin.h>
#elif defined(__SSE2__)
#include <emmintrin.h>
#endif

#include "files/format/deflate_band.h"

// A bit writer's state, held in registers through a band: bits go out
// least significant first, and every put stores a whole word, so the
// buffer needs 8 bytes of room past the last bit.
struct BandBits {
    uint8_t* out;
    uint64_t buffer = 0;
    int count = 0;  // bits held, always below 8 between puts
};

// A band's codes as the coder looks them up: each literal's code and its
// width, and each match's whole bits by distance (the byte before, then the
// row above) and length, their width above bit 56.
struct BandTables {
    const uint16_t* literalCode;
    const uint8_t* literalWidth;
    const uint64_t* matches;
};

#if defined(STRATILE_X86_KERNELS)
namespace deflatevariant {
// The band coder on AVX2 and BMI2; called only where the CPU has them.
BandBits codeBandAvx2(const uint8_t* data, size_t size, size_t history, size_t rowDistance, const BandTables& tables,
                      BandBits bits);
// The same on AVX-512 (F, BW and VBMI), which codes a window of literals
// alone with the vector unit's table lookups.
BandBits codeBandAvx512(const uint8_t* data, size_t size, size_t history, size_t rowDistance, const BandTables& tables,
                        BandBits bits);
}  // namespace deflatevariant
#endif

namespace {

constexpr size_t kMinMatch = 3, kMaxMatch = 258;
// A row match costs a longer distance code and its extra bits: it pays from
// four bytes on.
constexpr size_t kMinRowMatch = 4;
constexpr uint64_t kMatchBits = (uint64_t{1} << 56) - 1;

// At most 56 bits at once, so that the held bits and these fit a word.
[[gnu::always_inline]] inline void put(BandBits& s, uint64_t value, int bits) {
    s.buffer |= value << s.count;
    s.count += bits;
    std::memcpy(s.out, &s.buffer, 8);
    s.out += s.count >> 3;
    s.buffer >>= s.count & ~7;
    s.count &= 7;
}

uint64_t load64(const uint8_t* p) {
    uint64_t v;
    std::memcpy(&v, p, 8);
    return v;
}

// How many bytes from a equal those from b, up to `most`.
size_t matchLength(const uint8_t* a, const uint8_t* b, size_t most) {
    size_t n = 0;
    for (; n + 8 <= most; n += 8) {
        const uint64_t x = load64(a + n) ^ load64(b + n);
        if (x != 0) return n + static_cast<size_t>(__builtin_ctzll(x)) / 8;
    }
    while (n < most && a[n] == b[n]) ++n;
    return n;
}

// Bit k set where a[k] == b[k], for k below 64.
uint64_t equalMask64(const uint8_t* a, const uint8_t* b) {
#if defined(__AVX2__)
    const auto half = [&](int k) {
        const __m256i x = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(a + k));
        const __m256i y = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(b + k));
        return uint64_t{static_cast<uint32_t>(_mm256_movemask_epi8(_mm256_cmpeq_epi8(x, y)))};
    };
    return half(0) | half(32) << 32;
#elif defined(__SSE2__)
    uint64_t mask = 0;
    for (int k = 0; k < 64; k += 16) {
        const __m128i x = _mm_loadu_si128(reinterpret_cast<const __m128i*>(a + k));
        const __m128i y = _mm_loadu_si128(reinterpret_cast<const __m128i*>(b + k));
        mask |= uint64_t{static_cast<uint16_t>(_mm_movemask_epi8(_mm_cmpeq_epi8(x, y)))} << k;
    }
    return mask;
#else
    uint64_t mask = 0;
    for (int k = 0; k < 64; ++k) mask |= uint64_t{a[k] == b[k]} << k;
    return mask;
#endif
}

// The length of the match that bit k (below 48) of `mask` starts (bit j:
// the byte at i + j equals the one `distance` back), carried on past the
// 64 bytes the mask covers where all of them match; at most `most`.
size_t maskedLength(uint64_t mask, int k, const uint8_t* at, size_t distance, size_t most) {
    const uint64_t rest = ~(mask >> k);
    const size_t inMask = rest == 0 ? 64 : static_cast<size_t>(__builtin_ctzll(rest));
    if (inMask >= most) return most;
    if (inMask < static_cast<size_t>(64 - k)) return inMask;
    return inMask + matchLength(at + inMask, at + inMask - distance, most - inMask);
}

// Greedy matching, the same whatever a scan's findings go to: at each byte
// the longer of the run and the row match, else a literal. Places are
// compared 64 at a time, and the first 48 of them tested for a match's
// start. Scans the bytes from `from` to `to` of data, whose `history` bytes
// before data may be repeated too; matches end at `to`.
template <typename Sink>
[[gnu::always_inline]] inline void scanInto(const uint8_t* data, size_t from, size_t to, size_t history, size_t rowDistance, Sink& sink) {
    const bool rows = rowDistance >= 2 && rowDistance <= kDeflateWindow;
    // Positions from which each kind of match has its bytes to repeat.
    const size_t runFrom = history >= 1 ? 0 : 1;
    const size_t rowFrom = !rows ? SIZE_MAX : rowDistance > history ? rowDistance - history : 0;
    size_t i = from;
    if (i < runFrom && i < to) {
        sink.literals(data + i, 1);
        ++i;
    }
    while (i + 64 <= to) {
        const uint64_t run = equalMask64(data + i, data + i - 1);
        const uint64_t row = i >= rowFrom ? equalMask64(data + i, data + i - rowDistance) : 0;
        uint64_t start = ((run & run >> 1 & run >> 2) | (row & row >> 1 & row >> 2 & row >> 3)) & 0xFFFFFFFFFFFF;
        // Before the row above is there, look no further than where it
        // begins, so as not to pass over the row matches there.
        int end = 48;
        if (i < rowFrom && rowFrom - i < 48) {
            end = static_cast<int>(rowFrom - i);
            start &= (uint64_t{1} << end) - 1;
        }
        // Every match that starts among these places, each found in the
        // masks made once for them all.
        int at = 0;
        while (start != 0) {
            const int k = __builtin_ctzll(start);
            sink.literalsBefore(data + i + at, k - at);
            const size_t most = std::min(kMaxMatch, to - i - static_cast<size_t>(k));
            const size_t byRun = maskedLength(run, k, data + i + k, 1, most);
            const size_t byRow = row != 0 ? maskedLength(row, k, data + i + k, rowDistance, most) : 0;
            const bool byRows = byRow >= kMinRowMatch && byRow > byRun;
            const size_t length = byRows ? byRow : byRun;
            sink.match(length, byRows);
            at = k + static_cast<int>(length);
            if (at >= end) break;
            start &= ~uint64_t{0} << at;
        }
        if (at < end) {
            if (at == 0 && end == 48)
                sink.literals48(data + i);
            else
                sink.literalsBefore(data + i + at, end - at);
            at = end;
        }
        i += static_cast<size_t>(at);
    }
    // The last bytes one at a time.
    while (i < to) {
        const size_t most = std::min(kMaxMatch, to - i);
        const size_t byRun = i >= runFrom ? matchLength(data + i, data + i - 1, most) : 0;
        const size_t byRow = i >= rowFrom ? matchLength(data + i, data + i - rowDistance, most) : 0;
        if (byRow >= kMinRowMatch && byRow > byRun) {
            sink.match(byRow, true);
            i += byRow;
        } else if (byRun >= kMinMatch) {
            sink.match(byRun, false);
            i += byRun;
        } else {
            sink.literals(data + i, 1);
            ++i;
        }
    }
}

// Codes what a scan finds straight into the bits. Literals go four to a
// put (their codes are at most kLiteralLimit bits); a match's length code,
// extra bits and distance (at most 19 + 28 bits) one.
struct Emitter {
    BandBits s;
    const uint16_t* literalCode;
    const uint8_t* literalWidth;
    const uint64_t* matches;  // Codes::match

    // Literals p[0..4).
    void four(const uint8_t* p) {
        uint64_t c[4];
        int w[4];
        for (int j = 0; j < 4; ++j) {
            c[j] = literalCode[p[j]];
            w[j] = literalWidth[p[j]];
        }
        const uint64_t bits = c[0] | c[1] << w[0] | c[2] << (w[0] + w[1]) | c[3] << (w[0] + w[1] + w[2]);
        put(s, bits, w[0] + w[1] + w[2] + w[3]);
    }
    // Literals p[0..n) for n below 4, in one put with no branch: where n
    // falls is as good as random.
    void fewer(const uint8_t* p, int n) {
        const int w0 = literalWidth[p[0]], w1 = literalWidth[p[1]], w2 = literalWidth[p[2]];
        const uint64_t all = literalCode[p[0]] | uint64_t{literalCode[p[1]]} << w0 | uint64_t{literalCode[p[2]]} << (w0 + w1);
        const int width = (w0 & -(n > 0)) + (w1 & -(n > 1)) + (w2 & -(n > 2));
        put(s, all & ((uint64_t{1} << width) - 1), width);
    }
    void literals48(const uint8_t* p) {
        for (int k = 0; k < 48; k += 4) four(p + k);
    }
    void literals(const uint8_t* p, size_t n) {
        size_t k = 0;
        for (; k + 4 <= n; k += 4) four(p + k);
        for (; k < n; ++k) put(s, literalCode[p[k]], literalWidth[p[k]]);
    }
    // The first n (0..47) of 48 bytes: whole fours, then the rest in one
    // put. Matches come often and the literals before them are mostly few.
    void literalsBefore(const uint8_t* p, int n) {
        int k = 0;
        for (; k + 4 <= n; k += 4) four(p + k);
        fewer(p + k, n - k);
    }
    void match(size_t length, bool byRow) {
        const uint64_t m = matches[byRow ? kMaxMatch + 1 + length : length];
        put(s, m & kMatchBits, static_cast<int>(m >> 56));
    }
};

// Codes the band's bytes with its tables, from the writer's state `bits`;
// the state after them. The coder lives in this function's registers: no
// byte it writes can alias it.
[[maybe_unused]] BandBits codeBand(const uint8_t* data, size_t size, size_t history, size_t rowDistance,
                                   const BandTables& tables, BandBits bits) {
    Emitter emit{bits, tables.literalCode, tables.literalWidth, tables.matches};
    scanInto(data, 0, size, history, rowDistance, emit);
    return emit.s;
}

}  // namespace
