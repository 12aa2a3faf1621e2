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

// Bit k set where a[k] == b[k], for k below 16.
uint32_t equalMask(const uint8_t* a, const uint8_t* b) {
#if defined(__SSE2__)
    const __m128i x = _mm_loadu_si128(reinterpret_cast<const __m128i*>(a));
    const __m128i y = _mm_loadu_si128(reinterpret_cast<const __m128i*>(b));
    return static_cast<uint32_t>(_mm_movemask_epi8(_mm_cmpeq_epi8(x, y)));
#else
    uint32_t mask = 0;
    for (int k = 0; k < 16; ++k) mask |= uint32_t{a[k] == b[k]} << k;
    return mask;
#endif
}

// Sixteen bytes as literal tokens.
void literalTokens(const uint8_t* p, uint16_t* out) {
#if defined(__SSE2__)
    const __m128i x = _mm_loadu_si128(reinterpret_cast<const __m128i*>(p));
    _mm_storeu_si128(reinterpret_cast<__m128i*>(out), _mm_unpacklo_epi8(x, _mm_setzero_si128()));
    _mm_storeu_si128(reinterpret_cast<__m128i*>(out + 8), _mm_unpackhi_epi8(x, _mm_setzero_si128()));
#else
    for (int k = 0; k < 16; ++k) out[k] = p[k];
#endif
}

// The length of the match that bits k on of `mask` (bit j: the byte at
// i + j equals the one it would repeat) start, carried on past the 32 bytes
// the mask covers where all of them match; at most `most`.
size_t maskedLength(uint32_t mask, int k, const uint8_t* at, size_t distance, size_t most) {
    const size_t inMask = static_cast<size_t>(__builtin_ctzll(~(uint64_t{mask} >> k)));
    if (inMask >= most) return most;
    if (inMask < static_cast<size_t>(32 - k)) return inMask;
    return inMask + matchLength(at + inMask, at + inMask - distance, most - inMask);
}

// A band's tokens: the buffer only grows (growing zero-fills it), count
// says how many are the band's.
struct Tokens {
    std::vector<uint16_t>& buffer;
    size_t count = 0;
    std::array<uint32_t, kSymbols> freq{};
};

// Greedy: at each byte the longer of the run and the row match, else a
// literal. Sixteen places at a time are tested for a match's start.
void tokenize(const uint8_t* data, size_t size, size_t history, size_t rowDistance, Tokens& t) {
    const LengthTable& lengths = lengthTable();
    const bool rows = rowDistance >= 2 && rowDistance <= kDeflateWindow;
    // Positions from which each kind of match has its bytes to repeat.
    const size_t runFrom = history >= 1 ? 0 : 1;
    const size_t rowFrom = !rows ? SIZE_MAX : rowDistance > history ? rowDistance - history : 0;
    // At most one token a byte, the end of the block, and room for a whole
    // store of sixteen literals past the last.
    if (t.buffer.size() < size + 1 + 16) t.buffer.resize(size + 1 + 16);
    uint16_t* out = t.buffer.data();
    size_t i = 0;
    for (; i < std::min(runFrom, size); ++i) *out++ = data[i];
    auto match = [&](size_t length, bool byRow) {
        out[0] = lengths.token[length];
        out[1] = byRow ? kRowDistance : kRunDistance;
        out += 2;
        i += length;
    };

    while (i + 32 <= size) {
        const uint32_t run = equalMask(data + i, data + i - 1) | equalMask(data + i + 16, data + i + 15) << 16;
        const uint32_t row = i >= rowFrom ? equalMask(data + i, data + i - rowDistance) |
                                                equalMask(data + i + 16, data + i + 16 - rowDistance) << 16
                                          : 0;
        const uint32_t start = ((run & run >> 1 & run >> 2) | (row & row >> 1 & row >> 2 & row >> 3)) & 0xFFFF;
        // The literals up to the match (or all sixteen) in one store.
        literalTokens(data + i, out);
        if (start == 0) {
            out += 16;
            i += 16;
            continue;
        }
        const int k = __builtin_ctz(start);
        out += k;
        i += static_cast<size_t>(k);
        const size_t most = std::min(kMaxMatch, size - i);
        const size_t byRun = maskedLength(run, k, data + i, 1, most);
        const size_t byRow = row != 0 ? maskedLength(row, k, data + i, rowDistance, most) : 0;
        if (byRow >= kMinRowMatch && byRow > byRun)
            match(byRow, true);
        else
            match(byRun, false);
    }
    // The last bytes one at a time.
    while (i < size) {
        const size_t most = std::min(kMaxMatch, size - i);
        const size_t byRun = i >= runFrom ? matchLength(data + i, data + i - 1, most) : 0;
        const size_t byRow = i >= rowFrom ? matchLength(data + i, data + i - rowDistance, most) : 0;
        if (byRow >= kMinRowMatch && byRow > byRun)
            match(byRow, true);
        else if (byRun >= kMinMatch)
            match(byRun, false);
        else
            *out++ = data[i++];
    }
    *out++ = kEndOfBlock;
    t.count = static_cast<size_t>(out - t.buffer.data());
    // Counted in four tables, so that a run of one symbol does not wait on
    // its own increments.
    uint32_t counts[4][kSymbols] = {};
    const uint16_t* token = t.buffer.data();
    const size_t n = t.count;
    constexpr uint32_t symbol = (1u << kTokenShift) - 1;
    size_t j = 0;
    for (; j + 4 <= n; j += 4) {
        ++counts[0][token[j] & symbol];
        ++counts[1][token[j + 1] & symbol];
        ++counts[2][token[j + 2] & symbol];
        ++counts[3][token[j + 3] & symbol];
    }
    for (; j < n; ++j) ++counts[0][token[j] & symbol];
    for (size_t s = 0; s < kSymbols; ++s) t.freq[s] = counts[0][s] + counts[1][s] + counts[2][s] + counts[3][s];
}

// Huffman code lengths of at most `limit` bits for the symbols counted in
// freq; a symbol never seen gets 0. At least two symbols get a code, so
// that the code is complete even where one symbol (or none) occurs.
void codeLengths(const uint32_t* freq, int n, int limit, uint8_t* lengths) {
    std::fill(lengths, lengths + n, 0);
    // Symbols in ascending count (ties by symbol), as count << 9 | symbol.
    std::vector<uint64_t> keys;
    for (int s = 0; s < n; ++s)
        if (freq[s] > 0) keys.push_back(uint64_t{freq[s]} << 9 | static_cast<uint64_t>(s));
    for (int s = 0; s < n && keys.size() < 2; ++s)
        if (freq[s] == 0) keys.push_back(uint64_t{1} << 9 | static_cast<uint64_t>(s));
    std::sort(keys.begin(), keys.end());
    std::vector<int> order(keys.size());
    for (size_t k = 0; k < keys.size(); ++k) order[k] = static_cast<int>(keys[k] & 511);
    const size_t m = order.size();
    // Two queues: the leaves in ascending weight, and the inner nodes, which
    // are made in ascending weight too.
    std::vector<uint64_t> w(2 * m - 1);
    std::vector<size_t> parent(2 * m - 1, 0);
    for (size_t k = 0; k < m; ++k) w[k] = keys[k] >> 9;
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
    const uint16_t* token = t.buffer.data();
    const uint16_t* const end = token + t.count;
    BitWriter::State s = w.state();
    // Three tokens make one put: a length's code and extra bits take at
    // most 20 bits, a distance's at most 14 (one of two codes, 13 extra
    // bits), a literal's 15, and a length is always followed by its
    // distance, so three are at most 54 bits.
    auto bits = [&](uint32_t t, int& w) {
        const uint32_t symbol = t & ((1u << kTokenShift) - 1);
        w = width[symbol];
        return code[symbol] | uint64_t{t >> kTokenShift} << codeBits[symbol];
    };
    for (; token + 3 <= end; token += 3) {
        int w0, w1, w2;
        const uint64_t v0 = bits(token[0], w0), v1 = bits(token[1], w1), v2 = bits(token[2], w2);
        s.put(v0 | (v1 | v2 << w1) << w0, w0 + w1 + w2);
    }
    for (; token < end; ++token) {
        int w0;
        const uint64_t v0 = bits(token[0], w0);
        s.put(v0, w0);
    }
    w.setState(s);
}

}  // namespace

void deflateBand(const uint8_t* data, size_t size, size_t history, size_t rowDistance, bool last, DeflatedBand& out) {
    // (libdeflate's checksums give their start value for a null buffer.)
    out.adler = size > 0 ? static_cast<uint32_t>(libdeflate_adler32(1, data, size)) : 1;
    Tokens tokens{out.tokens};
    tokenize(data, size, history, rowDistance, tokens);
    Codes codes;
    buildCodes(tokens, rowDistance, codes);
    const bool stored = (codes.bits + 7) / 8 >= storedBytes(size);
    // Room for the stored form (never exceeded: the dynamic one is only
    // taken when smaller), an empty block after it and the bit writer's
    // last whole word.
    if (out.buffer.size() < storedBytes(size) + 16) out.buffer.resize(storedBytes(size) + 16);
    BitWriter w(out.buffer.data());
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
    out.size = static_cast<size_t>(w.end() - out.buffer.data());
    // A band of a few enormous rows does not keep its tokens' memory.
    if (out.tokens.size() > (size_t{1} << 22)) out.tokens = {};
}

uint32_t adlerJoin(uint32_t first, uint32_t second, size_t secondSize) {
    return static_cast<uint32_t>(adler32_combine(first, second, static_cast<z_off_t>(secondSize)));
}
