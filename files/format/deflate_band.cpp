#include "files/format/deflate_band.h"

#include <libdeflate.h>
#include <zlib.h>

#include <algorithm>
#include <array>
#include <cstring>
#include <numeric>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

namespace {

// The literal/length alphabet, and two symbols of our own for the two
// distances a match can have: the byte before and the row above. A token
// is a symbol and, above bit 9, the value of its extra bits (at most 5).
constexpr int kLiteralCodes = 286, kDistanceCodes = 30, kLengthCodes = 19;
constexpr int kEndOfBlock = 256, kRunDistance = 286, kRowDistance = 287, kSymbols = 288;
constexpr int kTokenShift = 9;
constexpr size_t kMinMatch = 3, kMaxMatch = 258, kMaxStored = 65535;
// A row match costs a longer distance code and its extra bits: it pays from
// four bytes on.
constexpr size_t kMinRowMatch = 4;

// Lengths 3..258 as tokens (symbol and extra value); their extra bits' count per symbol.
struct LengthTable {
    std::array<uint16_t, kMaxMatch + 1> token{};
    std::array<uint8_t, kSymbols> extraBits{};
};

const LengthTable& lengthTable() {
    static const LengthTable table = [] {
        LengthTable t;
        static const uint16_t base[29] = {3,  4,  5,  6,  7,  8,  9,  10, 11,  13,  15,  17,  19,  23, 27,
                                          31, 35, 43, 51, 59, 67, 83, 99, 115, 131, 163, 195, 227, 258};
        static const uint8_t extra[29] = {0, 0, 0, 0, 0, 0, 0, 0, 1, 1, 1, 1, 2, 2, 2,
                                          2, 3, 3, 3, 3, 4, 4, 4, 4, 5, 5, 5, 5, 0};
        for (int s = 0; s < 29; ++s) {
            t.extraBits[static_cast<size_t>(257 + s)] = extra[s];
            const int end = s == 28 ? 259 : base[s] + (1 << extra[s]);
            for (int len = base[s]; len < end && len <= 258; ++len)
                t.token[static_cast<size_t>(len)] = static_cast<uint16_t>((257 + s) | (len - base[s]) << kTokenShift);
        }
        return t;
    }();
    return table;
}

struct DistanceCode {
    uint8_t symbol, extraBits;
    uint16_t extra;
};

DistanceCode distanceCode(size_t distance) {
    static const uint16_t base[30] = {1,   2,   3,   4,   5,   7,    9,    13,   17,   25,   33,   49,   65,    97,    129,
                                      193, 257, 385, 513, 769, 1025, 1537, 2049, 3073, 4097, 6145, 8193, 12289, 16385, 24577};
    int s = 29;
    while (base[s] > distance) --s;
    return {static_cast<uint8_t>(s), static_cast<uint8_t>(s < 4 ? 0 : s / 2 - 1),
            static_cast<uint16_t>(distance - base[s])};
}

[[maybe_unused]] uint64_t load64(const uint8_t* p) {
    uint64_t v;
    std::memcpy(&v, p, 8);
    return v;
}

// 0x80 in every byte of v that is 0, nothing elsewhere.
[[maybe_unused]] uint64_t zeroBytes(uint64_t v) {
    constexpr uint64_t low7 = 0x7F7F7F7F7F7F7F7FULL;
    return ~(((v & low7) + low7) | v | low7);
}

// The 8 bytes from byte k (1..7) of the 16 that x and y hold together
// (little-endian).
[[maybe_unused]] uint64_t shifted(uint64_t x, uint64_t y, int k) { return (x >> (8 * k)) | (y << (64 - 8 * k)); }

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

struct Tokens {
    std::vector<uint16_t> tokens;
    std::array<uint32_t, kSymbols> freq{};
};

// Literals as tokens, counted in four tables so that a run of one byte does
// not wait on its own increments.
uint16_t* literals(const uint8_t* p, size_t n, uint16_t* out, uint32_t (*counts)[256]) {
    size_t i = 0;
    for (; i + 4 <= n; i += 4) {
        out[i] = p[i];
        out[i + 1] = p[i + 1];
        out[i + 2] = p[i + 2];
        out[i + 3] = p[i + 3];
        ++counts[0][p[i]];
        ++counts[1][p[i + 1]];
        ++counts[2][p[i + 2]];
        ++counts[3][p[i + 3]];
    }
    for (; i < n; ++i) {
        out[i] = p[i];
        ++counts[0][p[i]];
    }
    return out + n;
}

// Greedy: at each byte the longer of the run and the row match, else a
// literal. Many places are tested at once for a match's start.
void tokenize(const uint8_t* data, size_t size, size_t history, size_t rowDistance, Tokens& t) {
    const LengthTable& lengths = lengthTable();
    const bool rows = rowDistance >= 2 && rowDistance <= kDeflateWindow;
    // Positions from which each kind of match has its bytes to repeat.
    const size_t runFrom = history >= 1 ? 0 : 1;
    const size_t rowFrom = !rows ? SIZE_MAX : rowDistance > history ? rowDistance - history : 0;
    uint32_t counts[4][256] = {};
    // At most one token a byte, and the end of the block.
    t.tokens.resize(size + 1);
    uint16_t* out = t.tokens.data();
    size_t literalStart = 0, i = runFrom;

    // The longer match at `at` where one of at least its kind's least
    // length starts there.
    auto tryAt = [&](size_t at) {
        const size_t most = std::min(kMaxMatch, size - at);
        const size_t run = at >= runFrom ? matchLength(data + at, data + at - 1, most) : 0;
        const size_t row = at >= rowFrom ? matchLength(data + at, data + at - rowDistance, most) : 0;
        const bool byRow = row >= kMinRowMatch && row > run;
        if (!byRow && run < kMinMatch) return false;
        const size_t length = byRow ? row : run;
        out = literals(data + literalStart, at - literalStart, out, counts);
        const uint16_t token = lengths.token[length];
        *out++ = token;
        *out++ = byRow ? kRowDistance : kRunDistance;
        ++t.freq[token & ((1u << kTokenShift) - 1)];
        ++t.freq[byRow ? kRowDistance : kRunDistance];
        i = at + length;
        literalStart = i;
        return true;
    };

#if defined(__SSE2__)
    // Sixteen places at a time: bit k of a mask for place i + k.
    auto equal = [&](size_t at, size_t back) {
        const __m128i a = _mm_loadu_si128(reinterpret_cast<const __m128i*>(data + at));
        const __m128i b = _mm_loadu_si128(reinterpret_cast<const __m128i*>(data + at - back));
        return static_cast<uint32_t>(_mm_movemask_epi8(_mm_cmpeq_epi8(a, b)));
    };
    while (i + 32 <= size) {
        const uint32_t run = equal(i, 1) | equal(i + 16, 1) << 16;
        uint32_t start = run & run >> 1 & run >> 2;
        if (i >= rowFrom) {
            const uint32_t row = equal(i, rowDistance) | equal(i + 16, rowDistance) << 16;
            start |= row & row >> 1 & row >> 2 & row >> 3;
        }
        start &= 0xFFFF;
        if (start == 0) {
            i += 16;
            continue;
        }
        const size_t at = i + static_cast<size_t>(__builtin_ctz(start));
        if (!tryAt(at)) i = at + 1;
    }
#else
    // Eight places at a time: 0x80 in byte k of a mask for place i + k.
    while (i + 16 <= size) {
        const uint64_t run0 = zeroBytes(load64(data + i) ^ load64(data + i - 1));
        const uint64_t run1 = zeroBytes(load64(data + i + 8) ^ load64(data + i + 7));
        uint64_t start = run0 & shifted(run0, run1, 1) & shifted(run0, run1, 2);
        if (i >= rowFrom) {
            const uint64_t row0 = zeroBytes(load64(data + i) ^ load64(data + i - rowDistance));
            const uint64_t row1 = zeroBytes(load64(data + i + 8) ^ load64(data + i + 8 - rowDistance));
            start |= row0 & shifted(row0, row1, 1) & shifted(row0, row1, 2) & shifted(row0, row1, 3);
        }
        if (start == 0) {
            i += 8;
            continue;
        }
        const size_t at = i + static_cast<size_t>(__builtin_ctzll(start)) / 8;
        if (!tryAt(at)) i = at + 1;
    }
#endif
    while (i < size)
        if (!tryAt(i)) ++i;
    out = literals(data + literalStart, size - literalStart, out, counts);
    *out++ = kEndOfBlock;
    t.tokens.resize(static_cast<size_t>(out - t.tokens.data()));
    for (size_t b = 0; b < 256; ++b) t.freq[b] += counts[0][b] + counts[1][b] + counts[2][b] + counts[3][b];
    t.freq[kEndOfBlock] = 1;
}

// Huffman code lengths of at most `limit` bits for the symbols counted in
// freq; a symbol never seen gets 0. At least two symbols get a code, so
// that the code is complete even where one symbol (or none) occurs.
void codeLengths(const uint32_t* freq, int n, int limit, uint8_t* lengths) {
    std::fill(lengths, lengths + n, 0);
    std::vector<int> order;
    for (int s = 0; s < n; ++s)
        if (freq[s] > 0) order.push_back(s);
    for (int s = 0; s < n && order.size() < 2; ++s)
        if (freq[s] == 0) order.push_back(s);
    const auto weight = [&](int s) { return std::max<uint64_t>(freq[s], 1); };
    std::sort(order.begin(), order.end(), [&](int a, int b) { return weight(a) != weight(b) ? weight(a) < weight(b) : a < b; });
    const size_t m = order.size();
    // Two queues: the leaves in ascending weight, and the inner nodes, which
    // are made in ascending weight too.
    std::vector<uint64_t> w(2 * m - 1);
    std::vector<size_t> parent(2 * m - 1, 0);
    for (size_t k = 0; k < m; ++k) w[k] = weight(order[k]);
    size_t leaf = 0, inner = m;
    for (size_t next = m; next < 2 * m - 1; ++next) {
        for (int pick = 0; pick < 2; ++pick) {
            const bool takeLeaf = leaf < m && (inner >= next || w[leaf] <= w[inner]);
            const size_t node = takeLeaf ? leaf++ : inner++;
            w[next] += w[node];
            parent[node] = next;
        }
    }
    // Depths from the root (the last node) down; then how many leaves lie
    // at each depth, the deepest counted at the limit for now.
    std::vector<int> depth(2 * m - 1, 0);
    std::array<int, 16> count{};
    for (size_t node = 2 * m - 1; node-- > 0;) {
        if (node + 1 < 2 * m - 1) depth[node] = depth[parent[node]] + 1;
        if (node < m) ++count[static_cast<size_t>(std::min(depth[node], limit))];
    }
    // Leaves moved up to the limit overfill the code: take a leaf from the
    // limit and put it, with a leaf from the deepest shorter length, one
    // level below that one, until the code is exactly full.
    uint64_t kraft = 0;
    for (int len = 1; len <= limit; ++len) kraft += uint64_t(count[size_t(len)]) << (limit - len);
    while (kraft > (uint64_t{1} << limit)) {
        --count[size_t(limit)];
        for (int len = limit - 1; len > 0; --len)
            if (count[size_t(len)] > 0) {
                --count[size_t(len)];
                count[size_t(len + 1)] += 2;
                break;
            }
        --kraft;
    }
    // The least frequent symbols get the longest codes.
    size_t k = 0;
    for (int len = limit; len >= 1; --len)
        for (int c = 0; c < count[size_t(len)]; ++c) lengths[order[k++]] = static_cast<uint8_t>(len);
}

// Canonical codes for the lengths, bit-reversed as DEFLATE sends them.
void canonicalCodes(const uint8_t* lengths, int n, uint16_t* codes) {
    uint16_t count[16] = {}, next[16] = {};
    for (int s = 0; s < n; ++s) ++count[lengths[s]];
    count[0] = 0;
    for (int bits = 1, code = 0; bits < 16; ++bits) {
        code = (code + count[bits - 1]) << 1;
        next[bits] = static_cast<uint16_t>(code);
    }
    for (int s = 0; s < n; ++s) {
        const int len = lengths[s];
        if (len == 0) continue;
        uint32_t code = next[len]++, reversed = 0;
        for (int b = 0; b < len; ++b) reversed |= ((code >> b) & 1) << (len - 1 - b);
        codes[s] = static_cast<uint16_t>(reversed);
    }
}

// Bits in DEFLATE's order, least significant first, into a buffer sized
// beforehand for the worst case plus 8 bytes: every put stores a whole
// word and moves on by the bytes it completed.
class BitWriter {
public:
    // The writer's state, to be held in registers through a long loop.
    struct State {
        uint8_t* out;
        uint64_t buffer = 0;
        int count = 0;  // bits held, always below 8 between calls

        // At most 56 bits at once, so that the held bits and these fit a word.
        void put(uint64_t value, int bits) {
            buffer |= value << count;
            count += bits;
            std::memcpy(out, &buffer, 8);
            out += count >> 3;
            buffer >>= count & ~7;
            count &= 7;
        }
    };

    explicit BitWriter(uint8_t* out) : s_{out} {}
    void put(uint64_t value, int bits) { s_.put(value, bits); }
    // Pads with 0 bits to the next byte.
    void align() {
        if (s_.count > 0) put(0, 8 - s_.count);
    }
    void bytes(const uint8_t* p, size_t n) {
        std::memcpy(s_.out, p, n);
        s_.out += n;
    }
    uint8_t* end() const { return s_.out; }
    State state() const { return s_; }
    void setState(const State& s) { s_ = s; }

private:
    State s_;
};

// A stored block's header, the writer left on a byte boundary.
void storedHeader(BitWriter& w, bool final, size_t length) {
    w.put(final ? 1 : 0, 1);
    w.put(0, 2);
    w.align();
    const uint8_t head[4] = {static_cast<uint8_t>(length), static_cast<uint8_t>(length >> 8),
                             static_cast<uint8_t>(~length), static_cast<uint8_t>(~length >> 8)};
    w.bytes(head, 4);
}

size_t storedBytes(size_t size) { return size + 5 * std::max<size_t>(1, (size + kMaxStored - 1) / kMaxStored); }

const uint8_t kLengthOrder[kLengthCodes] = {16, 17, 18, 0, 8, 7, 9, 6, 10, 5, 11, 4, 12, 3, 13, 2, 14, 1, 15};
const uint8_t kLengthExtraBits[kLengthCodes] = {0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 2, 3, 7};

// A dynamic block's codes: per token symbol its code (extra bits go above
// it) and how wide code and extra bits are together; and the table of both
// codes' lengths, run-length coded with the code-length alphabet.
struct Codes {
    std::array<uint64_t, kSymbols> code{};
    std::array<uint8_t, kSymbols> codeBits{}, width{};
    int literalCount = 257, distanceCount = 1, lengthCount = 4;
    std::vector<std::pair<uint8_t, uint8_t>> items;  // code-length symbol, its extra bits' value
    uint8_t lengthLengths[kLengthCodes] = {};
    uint16_t lengthCodes[kLengthCodes] = {};
    uint64_t bits = 0;  // of the whole block
};

void buildCodes(const Tokens& t, size_t rowDistance, Codes& c) {
    const LengthTable& lengths = lengthTable();
    // The two distances' codes in the distance alphabet.
    const DistanceCode run = distanceCode(1);
    const DistanceCode row = rowDistance >= 2 && rowDistance <= kDeflateWindow ? distanceCode(rowDistance) : run;
    uint32_t distanceFreq[kDistanceCodes] = {};
    distanceFreq[run.symbol] += t.freq[kRunDistance];
    distanceFreq[row.symbol] += t.freq[kRowDistance];
    uint8_t literalLengths[kLiteralCodes], distanceLengths[kDistanceCodes];
    uint16_t literalCodes[kLiteralCodes] = {}, distanceCodes[kDistanceCodes] = {};
    codeLengths(t.freq.data(), kLiteralCodes, 15, literalLengths);
    codeLengths(distanceFreq, kDistanceCodes, 15, distanceLengths);
    canonicalCodes(literalLengths, kLiteralCodes, literalCodes);
    canonicalCodes(distanceLengths, kDistanceCodes, distanceCodes);

    for (int s = 0; s < kLiteralCodes; ++s) {
        c.code[size_t(s)] = literalCodes[s];
        c.codeBits[size_t(s)] = literalLengths[s];
        c.width[size_t(s)] = static_cast<uint8_t>(literalLengths[s] + lengths.extraBits[size_t(s)]);
    }
    for (const auto& [symbol, d] : {std::pair{kRunDistance, run}, std::pair{kRowDistance, row}}) {
        c.code[size_t(symbol)] = distanceCodes[d.symbol] | uint64_t{d.extra} << distanceLengths[d.symbol];
        c.width[size_t(symbol)] = static_cast<uint8_t>(distanceLengths[d.symbol] + d.extraBits);
    }
    c.bits = 0;
    for (int s = 0; s < kSymbols; ++s) c.bits += uint64_t{t.freq[size_t(s)]} * c.width[size_t(s)];

    for (c.literalCount = kLiteralCodes; c.literalCount > 257 && literalLengths[c.literalCount - 1] == 0;)
        --c.literalCount;
    for (c.distanceCount = kDistanceCodes; c.distanceCount > 1 && distanceLengths[c.distanceCount - 1] == 0;)
        --c.distanceCount;
    std::vector<uint8_t> all(literalLengths, literalLengths + c.literalCount);
    all.insert(all.end(), distanceLengths, distanceLengths + c.distanceCount);
    uint32_t freq[kLengthCodes] = {};
    auto item = [&](int symbol, size_t extra) {
        c.items.emplace_back(static_cast<uint8_t>(symbol), static_cast<uint8_t>(extra));
        ++freq[symbol];
    };
    for (size_t i = 0; i < all.size();) {
        const uint8_t len = all[i];
        size_t run = 1;
        while (i + run < all.size() && all[i + run] == len) ++run;
        i += run;
        if (len == 0) {
            for (; run >= 11; run -= std::min<size_t>(run, 138)) item(18, std::min<size_t>(run, 138) - 11);
            if (run >= 3) {
                item(17, run - 3);
                run = 0;
            }
        } else {
            item(len, 0);
            --run;
            for (; run >= 3; run -= std::min<size_t>(run, 6)) item(16, std::min<size_t>(run, 6) - 3);
        }
        for (; run > 0; --run) item(len, 0);
    }
    codeLengths(freq, kLengthCodes, 7, c.lengthLengths);
    canonicalCodes(c.lengthLengths, kLengthCodes, c.lengthCodes);
    for (c.lengthCount = kLengthCodes; c.lengthCount > 4 && c.lengthLengths[kLengthOrder[c.lengthCount - 1]] == 0;)
        --c.lengthCount;
    c.bits += 3 + 5 + 5 + 4 + 3 * static_cast<uint64_t>(c.lengthCount);
    for (const auto& [symbol, extra] : c.items) c.bits += c.lengthLengths[symbol] + kLengthExtraBits[symbol];
}

void writeDynamic(BitWriter& w, const Tokens& t, const Codes& c, bool final) {
    w.put(final ? 1 : 0, 1);
    w.put(2, 2);
    w.put(static_cast<uint32_t>(c.literalCount - 257), 5);
    w.put(static_cast<uint32_t>(c.distanceCount - 1), 5);
    w.put(static_cast<uint32_t>(c.lengthCount - 4), 4);
    for (int i = 0; i < c.lengthCount; ++i) w.put(c.lengthLengths[kLengthOrder[i]], 3);
    for (const auto& [symbol, extra] : c.items)
        w.put(c.lengthCodes[symbol] | uint32_t{extra} << c.lengthLengths[symbol],
              c.lengthLengths[symbol] + kLengthExtraBits[symbol]);
    // Without a branch: the extra bits (0 where there are none) go just
    // above the symbol's code, and two tokens (at most 48 bits) make one put.
    const uint64_t* code = c.code.data();
    const uint8_t* codeBits = c.codeBits.data();
    const uint8_t* width = c.width.data();
    const uint16_t* token = t.tokens.data();
    const uint16_t* const end = token + t.tokens.size();
    BitWriter::State s = w.state();
    for (; token + 2 <= end; token += 2) {
        const uint32_t t0 = token[0], t1 = token[1];
        const uint32_t s0 = t0 & ((1u << kTokenShift) - 1), s1 = t1 & ((1u << kTokenShift) - 1);
        const uint64_t v0 = code[s0] | uint64_t{t0 >> kTokenShift} << codeBits[s0];
        const uint64_t v1 = code[s1] | uint64_t{t1 >> kTokenShift} << codeBits[s1];
        s.put(v0 | v1 << width[s0], width[s0] + width[s1]);
    }
    if (token < end) {
        const uint32_t t0 = token[0], s0 = t0 & ((1u << kTokenShift) - 1);
        s.put(code[s0] | uint64_t{t0 >> kTokenShift} << codeBits[s0], width[s0]);
    }
    w.setState(s);
}

}  // namespace

void deflateBand(const uint8_t* data, size_t size, size_t history, size_t rowDistance, bool last, DeflatedBand& out) {
    // (libdeflate's checksums give their start value for a null buffer.)
    out.adler = size > 0 ? static_cast<uint32_t>(libdeflate_adler32(1, data, size)) : 1;
    Tokens tokens;
    tokenize(data, size, history, rowDistance, tokens);
    Codes codes;
    buildCodes(tokens, rowDistance, codes);
    const bool stored = (codes.bits + 7) / 8 >= storedBytes(size);
    // Room for the stored form (never exceeded: the dynamic one is only
    // taken when smaller), an empty block after it and the bit writer's
    // last whole word.
    out.bytes.resize(storedBytes(size) + 16);
    BitWriter w(out.bytes.data());
    if (stored) {
        size_t done = 0;
        do {
            const size_t chunk = std::min(kMaxStored, size - done);
            storedHeader(w, last && done + chunk == size, chunk);
            w.bytes(data + done, chunk);
            done += chunk;
        } while (done < size);
    } else {
        writeDynamic(w, tokens, codes, last);
        if (!last) storedHeader(w, false, 0);
        w.align();
    }
    out.bytes.resize(static_cast<size_t>(w.end() - out.bytes.data()));
}

uint32_t adlerJoin(uint32_t first, uint32_t second, size_t secondSize) {
    return static_cast<uint32_t>(adler32_combine(first, second, static_cast<z_off_t>(secondSize)));
}
