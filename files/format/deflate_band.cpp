#include "files/format/deflate_band.h"

#include <libdeflate.h>
#include <zlib.h>

#include <algorithm>
#include <array>
#include <atomic>
#include <cstring>
#include <numeric>

#include "files/format/deflate_scan.h"

namespace {

// The literal/length alphabet, and two symbols of our own for the two
// distances a match can have: the byte before and the row above. A token
// is a symbol and, above bit 9, the value of its extra bits (at most 5).
constexpr int kLiteralCodes = 286, kDistanceCodes = 30, kLengthCodes = 19;
constexpr int kEndOfBlock = 256, kRunDistance = 286, kRowDistance = 287, kSymbols = 288;
constexpr int kTokenShift = 9;
constexpr size_t kMaxStored = 65535;
// The codes of a band are made from the symbols of a sample, as the whole
// band is coded in one pass as it is scanned: one short stretch in up to
// sixteen, spread over the band, and at least kSampleLeast bytes of it.
constexpr size_t kSampleStretch = 1024, kSampleEvery = 16, kSampleLeast = 8192;
// Literal and length codes this long at most, so that four literals and
// the bits a writer holds fit one word.
constexpr int kLiteralLimit = 14;

// Lengths 3..258 as tokens (symbol and extra value); their extra bits' count per symbol.
struct LengthTable {
    std::array<uint16_t, kMaxMatch + 1> token{};
    std::array<uint8_t, kSymbols> extraBits{};
};

constexpr LengthTable makeLengthTable() {
    LengthTable t{};
    constexpr uint16_t base[29] = {3,  4,  5,  6,  7,  8,  9,  10, 11,  13,  15,  17,  19,  23, 27,
                                   31, 35, 43, 51, 59, 67, 83, 99, 115, 131, 163, 195, 227, 258};
    constexpr uint8_t extra[29] = {0, 0, 0, 0, 0, 0, 0, 0, 1, 1, 1, 1, 2, 2, 2, 2, 3, 3, 3, 3, 4, 4, 4, 4, 5, 5, 5, 5, 0};
    for (int s = 0; s < 29; ++s) {
        t.extraBits[static_cast<size_t>(257 + s)] = extra[s];
        const int end = s == 28 ? 259 : base[s] + (1 << extra[s]);
        for (int len = base[s]; len < end && len <= 258; ++len)
            t.token[static_cast<size_t>(len)] = static_cast<uint16_t>((257 + s) | (len - base[s]) << kTokenShift);
    }
    return t;
}
constexpr LengthTable kLengths = makeLengthTable();
const LengthTable& lengthTable() { return kLengths; }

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

// The symbol of a literal or length, or one of our two distance symbols, and
// its extra bits' value.
struct Symbol {
    uint32_t symbol, extra;
};
Symbol lengthSymbol(size_t length) {
    const uint16_t token = lengthTable().token[length];
    return {token & ((1u << kTokenShift) - 1u), static_cast<uint32_t>(token >> kTokenShift)};
}

// How often each symbol occurs, in four tables so that a run of one
// literal does not wait on its own increments.
struct Counter {
    uint32_t counts[4][kSymbols] = {};
    void four(const uint8_t* p) {
        ++counts[0][p[0]];
        ++counts[1][p[1]];
        ++counts[2][p[2]];
        ++counts[3][p[3]];
    }
    void literals48(const uint8_t* p) {
        for (int k = 0; k < 48; k += 4) four(p + k);
    }
    void literals(const uint8_t* p, size_t n) {
        for (size_t k = 0; k < n; ++k) ++counts[k & 3][p[k]];
    }
    // The first n (0..47) of 48 bytes: whole fours, then the rest counted
    // with no branch on how many there are.
    void literalsBefore(const uint8_t* p, int n) {
        int k = 0;
        for (; k + 4 <= n; k += 4) four(p + k);
        counts[0][p[k]] += k < n;
        counts[1][p[k + 1]] += k + 1 < n;
        counts[2][p[k + 2]] += k + 2 < n;
    }
    void match(size_t length, bool byRow) {
        ++counts[3][lengthSymbol(length).symbol];
        ++counts[3][byRow ? kRowDistance : kRunDistance];
    }
    uint32_t total(int symbol) const {
        return counts[0][symbol] + counts[1][symbol] + counts[2][symbol] + counts[3][symbol];
    }
};

// Huffman code lengths of at most `limit` bits for the symbols counted in
// freq; a symbol never seen gets 0. At least two symbols get a code, so
// that the code is complete even where one symbol (or none) occurs.
void codeLengths(const uint32_t* freq, int n, int limit, uint8_t* lengths) {
    constexpr int kMostSymbols = kSymbols;
    std::fill(lengths, lengths + n, 0);
    // The symbols coded, in symbol order: those counted, and where fewer
    // than two are, the first ones not counted, as if counted once.
    int counted = 0;
    for (int s = 0; s < n; ++s) counted += freq[s] > 0;
    int padding = std::max(0, 2 - counted);
    uint32_t weight[kMostSymbols];
    int symbols[kMostSymbols], other[kMostSymbols];
    size_t m = 0;
    uint32_t heaviest = 0;
    for (int s = 0; s < n; ++s) {
        uint32_t f = freq[s];
        if (f == 0 && padding > 0) {
            f = 1;
            --padding;
        }
        if (f == 0) continue;
        weight[s] = f;
        heaviest = std::max(heaviest, f);
        symbols[m++] = s;
    }
    // In ascending weight, ties by symbol: a stable radix sort, a byte a pass.
    for (int shift = 0; shift < 32 && (heaviest >> shift) != 0; shift += 8) {
        size_t start[257] = {};
        for (size_t k = 0; k < m; ++k) ++start[((weight[symbols[k]] >> shift) & 255) + 1];
        for (int d = 0; d < 256; ++d) start[d + 1] += start[d];
        for (size_t k = 0; k < m; ++k) other[start[(weight[symbols[k]] >> shift) & 255]++] = symbols[k];
        std::copy(other, other + m, symbols);
    }
    const int* order = symbols;
    uint64_t w[2 * kMostSymbols];
    for (size_t k = 0; k < m; ++k) w[k] = weight[order[k]];
    std::fill(w + m, w + 2 * m - 1, 0);
    // Two queues: the leaves in ascending weight, and the inner nodes, which
    // are made in ascending weight too.
    size_t parent[2 * kMostSymbols];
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
    int depth[2 * kMostSymbols];
    std::array<int, 16> count{};
    for (size_t node = 2 * m - 1; node-- > 0;) {
        depth[node] = node + 1 < 2 * m - 1 ? depth[parent[node]] + 1 : 0;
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

constexpr std::array<uint8_t, 256> makeReversedBytes() {
    std::array<uint8_t, 256> r{};
    for (int v = 0; v < 256; ++v)
        for (int b = 0; b < 8; ++b) r[size_t(v)] = static_cast<uint8_t>(r[size_t(v)] | ((v >> b) & 1) << (7 - b));
    return r;
}
constexpr std::array<uint8_t, 256> kReversedBytes = makeReversedBytes();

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
        const uint32_t code = next[len]++;
        const uint32_t reversed = uint32_t{kReversedBytes[code & 255]} << 8 | kReversedBytes[code >> 8];
        codes[s] = static_cast<uint16_t>(reversed >> (16 - len));
    }
}

// Bits in DEFLATE's order, least significant first, into a buffer sized
// beforehand for the worst case plus 8 bytes: every put stores a whole
// word and moves on by the bytes it completed.
class BitWriter {
public:
    explicit BitWriter(uint8_t* out) : s_{out} {}
    void put(uint64_t value, int bits) { ::put(s_, value, bits); }
    // Pads with 0 bits to the next byte.
    void align() {
        if (s_.count > 0) put(0, 8 - s_.count);
    }
    void bytes(const uint8_t* p, size_t n) {
        if (n == 0) return;  // an empty band may come with no buffer at all
        std::memcpy(s_.out, p, n);
        s_.out += n;
    }
    uint8_t* end() const { return s_.out; }
    BandBits state() const { return s_; }
    void setState(const BandBits& s) { s_ = s; }

private:
    BandBits s_;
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

// A dynamic block's codes: per symbol its code (a length's extra bits go
// above it; a distance symbol's code holds its extra bits already) and how
// wide code and extra bits are together; and the table of both codes'
// lengths, run-length coded with the code-length alphabet.
struct Codes {
    std::array<uint32_t, kSymbols> code{};
    std::array<uint16_t, 256> literalCode{};
    std::array<uint8_t, 256> literalWidth{};
    // A match's bits, by its distance (the byte before, the row above) and
    // length: length code, extra bits and distance code, their width above
    // bit 56.
    std::array<uint64_t, 2 * (kMaxMatch + 1)> match{};
    std::array<uint8_t, kSymbols> codeBits{}, width{};
    int literalCount = 257, distanceCount = 1, lengthCount = 4;
    std::vector<std::pair<uint8_t, uint8_t>> items;  // code-length symbol, its extra bits' value
    uint8_t lengthLengths[kLengthCodes] = {};
    uint16_t lengthCodes[kLengthCodes] = {};
};

// Codes for symbol counts taken from part of a band: every literal and
// length gets a code, so that the whole band can be coded with them.
void buildCodes(const Counter& counted, size_t rowDistance, Codes& c) {
    const LengthTable& lengths = lengthTable();
    // The two distances' codes in the distance alphabet.
    const bool rows = rowDistance >= 2 && rowDistance <= kDeflateWindow;
    const DistanceCode run = distanceCode(1);
    const DistanceCode row = rows ? distanceCode(rowDistance) : run;
    uint32_t literalFreq[kLiteralCodes], distanceFreq[kDistanceCodes] = {};
    for (int s = 0; s < kLiteralCodes; ++s) literalFreq[s] = counted.total(s) + 1;
    distanceFreq[run.symbol] += counted.total(kRunDistance) + 1;
    if (rows) distanceFreq[row.symbol] += counted.total(kRowDistance) + 1;
    uint8_t literalLengths[kLiteralCodes], distanceLengths[kDistanceCodes];
    uint16_t literalCodes[kLiteralCodes] = {}, distanceCodes[kDistanceCodes] = {};
    codeLengths(literalFreq, kLiteralCodes, kLiteralLimit, literalLengths);
    codeLengths(distanceFreq, kDistanceCodes, 15, distanceLengths);
    canonicalCodes(literalLengths, kLiteralCodes, literalCodes);
    canonicalCodes(distanceLengths, kDistanceCodes, distanceCodes);

    for (int s = 0; s < kLiteralCodes; ++s) {
        c.code[size_t(s)] = literalCodes[s];
        c.codeBits[size_t(s)] = literalLengths[s];
        c.width[size_t(s)] = static_cast<uint8_t>(literalLengths[s] + lengths.extraBits[size_t(s)]);
    }
    for (int s = 0; s < 256; ++s) {
        c.literalCode[size_t(s)] = literalCodes[s];
        c.literalWidth[size_t(s)] = literalLengths[s];
    }
    for (const auto& [symbol, d] : {std::pair{kRunDistance, run}, std::pair{kRowDistance, row}}) {
        c.code[size_t(symbol)] = distanceCodes[d.symbol] | uint32_t{d.extra} << distanceLengths[d.symbol];
        c.width[size_t(symbol)] = static_cast<uint8_t>(distanceLengths[d.symbol] + d.extraBits);
    }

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
    for (size_t length = kMinMatch; length <= kMaxMatch; ++length) {
        const Symbol l = lengthSymbol(length);
        const int w = c.width[l.symbol];
        for (const int distance : {kRunDistance, kRowDistance}) {
            const uint64_t bits = (c.code[l.symbol] | uint64_t{l.extra} << c.codeBits[l.symbol]) |
                                  uint64_t{c.code[size_t(distance)]} << w;
            const uint64_t width = static_cast<uint64_t>(w + c.width[size_t(distance)]);
            c.match[(distance == kRowDistance ? kMaxMatch + 1 : 0) + length] = bits | width << 56;
        }
    }
    for (c.lengthCount = kLengthCodes; c.lengthCount > 4 && c.lengthLengths[kLengthOrder[c.lengthCount - 1]] == 0;)
        --c.lengthCount;
}

void writeHeader(BitWriter& w, const Codes& c, bool final) {
    w.put(final ? 1 : 0, 1);
    w.put(2, 2);
    w.put(static_cast<uint32_t>(c.literalCount - 257), 5);
    w.put(static_cast<uint32_t>(c.distanceCount - 1), 5);
    w.put(static_cast<uint32_t>(c.lengthCount - 4), 4);
    for (int i = 0; i < c.lengthCount; ++i) w.put(c.lengthLengths[kLengthOrder[i]], 3);
    for (const auto& [symbol, extra] : c.items)
        w.put(c.lengthCodes[symbol] | uint32_t{extra} << c.lengthLengths[symbol],
              c.lengthLengths[symbol] + kLengthExtraBits[symbol]);
}

bool cpuRuns(DeflateKernel k) {
    if (k == DeflateKernel::Portable) return true;
#if defined(STRATILE_X86_KERNELS)
    __builtin_cpu_init();
    const bool avx2 = __builtin_cpu_supports("avx2") && __builtin_cpu_supports("bmi") && __builtin_cpu_supports("bmi2");
    if (k == DeflateKernel::AVX2) return avx2;
    return avx2 && __builtin_cpu_supports("avx512f") && __builtin_cpu_supports("avx512bw") &&
           __builtin_cpu_supports("avx512vbmi");
#else
    return false;
#endif
}

DeflateKernel bestKernel() {
    for (DeflateKernel k : {DeflateKernel::AVX512, DeflateKernel::AVX2})
        if (cpuRuns(k)) return k;
    return DeflateKernel::Portable;
}

std::atomic<DeflateKernel> active{bestKernel()};

}  // namespace

DeflateKernel activeDeflateKernel() { return active.load(std::memory_order_relaxed); }

bool setDeflateKernel(DeflateKernel k) {
    if (!cpuRuns(k)) return false;
    active.store(k, std::memory_order_relaxed);
    return true;
}

void deflateBand(const uint8_t* data, size_t size, size_t history, size_t rowDistance, bool last, DeflatedBand& out) {
    // (libdeflate's checksums give their start value for a null buffer.)
    out.adler = size > 0 ? static_cast<uint32_t>(libdeflate_adler32(1, data, size)) : 1;
    Counter counter;
    const size_t every = std::clamp<size_t>(size / kSampleLeast, 1, kSampleEvery);
    for (size_t at = 0; at < size; at += kSampleStretch * every)
        scanInto(data, at, std::min(size, at + kSampleStretch), history, rowDistance, counter);
    Codes codes;
    buildCodes(counter, rowDistance, codes);
    // Room for the coded band at its worst (15 bits a literal, less a byte
    // in a match), its table, an empty block after it and the bit writer's
    // last whole word; the stored form takes less.
    const size_t room = 2 * size + 1024;
    if (out.buffer.size() < room) out.buffer.resize(room);
    BitWriter w(out.buffer.data());
    writeHeader(w, codes, last);
    const BandTables tables{codes.literalCode.data(), codes.literalWidth.data(), codes.match.data()};
#if defined(STRATILE_X86_KERNELS)
    if (activeDeflateKernel() == DeflateKernel::AVX512)
        w.setState(deflatevariant::codeBandAvx512(data, size, history, rowDistance, tables, w.state()));
    else if (activeDeflateKernel() == DeflateKernel::AVX2)
        w.setState(deflatevariant::codeBandAvx2(data, size, history, rowDistance, tables, w.state()));
    else
#endif
        w.setState(codeBand(data, size, history, rowDistance, tables, w.state()));
    w.put(codes.code[kEndOfBlock], codes.width[kEndOfBlock]);
    if (!last) storedHeader(w, false, 0);
    w.align();
    if (static_cast<size_t>(w.end() - out.buffer.data()) > storedBytes(size)) {
        // Coding did not pay: the band as it is.
        BitWriter stored(out.buffer.data());
        size_t done = 0;
        do {
            const size_t chunk = std::min(kMaxStored, size - done);
            storedHeader(stored, last && done + chunk == size, chunk);
            stored.bytes(data + done, chunk);
            done += chunk;
        } while (done < size);
        w = stored;
    }
    out.size = static_cast<size_t>(w.end() - out.buffer.data());
}

uint32_t adlerJoin(uint32_t first, uint32_t second, size_t secondSize) {
    return static_cast<uint32_t>(adler32_combine(first, second, static_cast<z_off_t>(secondSize)));
}
