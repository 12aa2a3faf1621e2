#include "analysis/defects.h"

#include <algorithm>
#include <bit>

#include "engine/step_kernel.h"

#if defined(__x86_64__)
#include <immintrin.h>
#define STRATILE_DEFECT_KERNELS 1
#endif

namespace {

constexpr int kKeptRows = kDefectPeriods + 2;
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

void equalBitsPortable(const int16_t* a, const int16_t* b, int width, uint64_t* out) {
    std::fill(out, out + (width + 63) / 64, 0);
    for (int i = 0; i < width; ++i) out[i / 64] |= uint64_t(a[i] == b[i]) << (i % 64);
}

uint64_t countPortable(const uint64_t* a, int words) { return countImpl(a, words); }
uint64_t countInPortable(const uint64_t* now, const uint64_t* padded, int pos, int words) {
    return countWindowImpl<false>(now, padded, pos, words);
}
uint64_t countOutPortable(const uint64_t* now, const uint64_t* padded, int pos, int words) {
    return countWindowImpl<true>(now, padded, pos, words);
}

#if defined(STRATILE_DEFECT_KERNELS)
// Sixteen cells a step; the other variants do the rest of a row the portable way.
void equalBitsSse2(const int16_t* a, const int16_t* b, int width, uint64_t* out) {
    std::fill(out, out + (width + 63) / 64, 0);
    int i = 0;
    for (; i + 16 <= width; i += 16) {
        const __m128i lo = _mm_cmpeq_epi16(_mm_loadu_si128(reinterpret_cast<const __m128i*>(a + i)),
                                           _mm_loadu_si128(reinterpret_cast<const __m128i*>(b + i)));
        const __m128i hi = _mm_cmpeq_epi16(_mm_loadu_si128(reinterpret_cast<const __m128i*>(a + i + 8)),
                                           _mm_loadu_si128(reinterpret_cast<const __m128i*>(b + i + 8)));
        out[i / 64] |= uint64_t(uint32_t(_mm_movemask_epi8(_mm_packs_epi16(lo, hi)))) << (i % 64);
    }
    for (; i < width; ++i) out[i / 64] |= uint64_t(a[i] == b[i]) << (i % 64);
}

__attribute__((target("avx2,popcnt"))) void equalBitsAvx2(const int16_t* a, const int16_t* b, int width,
                                                          uint64_t* out) {
    std::fill(out, out + (width + 63) / 64, 0);
    int i = 0;
    for (; i + 32 <= width; i += 32) {
        const __m256i lo = _mm256_cmpeq_epi16(_mm256_loadu_si256(reinterpret_cast<const __m256i*>(a + i)),
                                              _mm256_loadu_si256(reinterpret_cast<const __m256i*>(b + i)));
        const __m256i hi = _mm256_cmpeq_epi16(_mm256_loadu_si256(reinterpret_cast<const __m256i*>(a + i + 16)),
                                              _mm256_loadu_si256(reinterpret_cast<const __m256i*>(b + i + 16)));
        // The pack works within 128-bit halves; the permute puts the bytes back in cell order.
        const __m256i bytes = _mm256_permute4x64_epi64(_mm256_packs_epi16(lo, hi), 0xD8);
        out[i / 64] |= uint64_t(uint32_t(_mm256_movemask_epi8(bytes))) << (i % 64);
    }
    for (; i < width; ++i) out[i / 64] |= uint64_t(a[i] == b[i]) << (i % 64);
}

__attribute__((target("avx512f,avx512bw,popcnt"))) void equalBitsAvx512(const int16_t* a, const int16_t* b,
                                                                        int width, uint64_t* out) {
    std::fill(out, out + (width + 63) / 64, 0);
    int i = 0;
    for (; i + 32 <= width; i += 32) {
        const uint32_t eq = _mm512_cmpeq_epi16_mask(_mm512_loadu_si512(a + i), _mm512_loadu_si512(b + i));
        out[i / 64] |= uint64_t(eq) << (i % 64);
    }
    for (; i < width; ++i) out[i / 64] |= uint64_t(a[i] == b[i]) << (i % 64);
}

__attribute__((target("popcnt"))) uint64_t countPopcnt(const uint64_t* a, int words) { return countImpl(a, words); }
__attribute__((target("popcnt"))) uint64_t countInPopcnt(const uint64_t* now, const uint64_t* padded, int pos,
                                                         int words) {
    return countWindowImpl<false>(now, padded, pos, words);
}
__attribute__((target("popcnt"))) uint64_t countOutPopcnt(const uint64_t* now, const uint64_t* padded, int pos,
                                                          int words) {
    return countWindowImpl<true>(now, padded, pos, words);
}
#endif

struct Kernels {
    void (*equalBits)(const int16_t* a, const int16_t* b, int width, uint64_t* out);
    uint64_t (*count)(const uint64_t* a, int words);
    uint64_t (*countIn)(const uint64_t* now, const uint64_t* padded, int pos, int words);
    uint64_t (*countOut)(const uint64_t* now, const uint64_t* padded, int pos, int words);
};

// The variants follow the step's: what the CPU runs, or what a test forced.
Kernels kernelsFor(StepKernel k) {
#if defined(STRATILE_DEFECT_KERNELS)
    switch (k) {
        case StepKernel::Portable: break;
        case StepKernel::SSE2: return {equalBitsSse2, countPortable, countInPortable, countOutPortable};
        case StepKernel::AVX2: return {equalBitsAvx2, countPopcnt, countInPopcnt, countOutPopcnt};
        case StepKernel::AVX512: return {equalBitsAvx512, countPopcnt, countInPopcnt, countOutPopcnt};
    }
#endif
    (void)k;
    return {equalBitsPortable, countPortable, countInPortable, countOutPortable};
}

// rotated[i] = bits[i - 1] and bits[i + 1] around the ring, both anded in.
void andNeighbours(uint64_t* bits, int width, int words, uint64_t lastMask) {
    const int lastWord = (width - 1) / 64, lastBit = (width - 1) % 64;
    const uint64_t first = bits[0] & 1, last = (bits[lastWord] >> lastBit) & 1;
    uint64_t carryIn = last;  // what enters bit 0 from the left
    for (int w = 0; w < words; ++w) {
        const uint64_t cur = bits[w];
        const uint64_t fromLeft = (cur << 1) | carryIn;
        const uint64_t next = w + 1 < words ? bits[w + 1] : 0;
        uint64_t fromRight = (cur >> 1) | (next << 63);
        if (w == lastWord) fromRight = (fromRight & ~(uint64_t(1) << lastBit)) | (first << lastBit);
        carryIn = cur >> 63;
        bits[w] = cur & fromLeft & fromRight;
    }
    bits[words - 1] &= lastMask;
}

}  // namespace

DefectTracker::DefectTracker(int width)
    : width_(width), words_((width + 63) / 64),
      lastMask_(width % 64 ? (uint64_t(1) << (width % 64)) - 1 : ~uint64_t(0)) {
    const size_t w = size_t(words_);
    rows_.resize(size_t(width) * kKeptRows);
    defects_.resize(w * kDefectSlots);
    slotOf_.resize(kDefectSlots);
    equal_.resize(w);
    equalAbove_.resize(w);
    background_.resize(w);
    pad_.resize(w + 2);
    block_.resize(w);
    lastBlock_.resize(w);
    overlap_.resize(kShifts);
}

void DefectTracker::start(int32_t firstLooked, int32_t lastRow, bool motion) {
    firstLooked_ = std::max(firstLooked, 0);
    lastRow_ = lastRow;
    motion_ = motion;
    const int32_t firstSample = motion ? firstLooked_ - kDefectLag : firstLooked_;
    firstNeeded_ = std::max(0, firstSample - kDefectPeriods - 1);
    cells_ = defectCells_ = changed_ = held_ = pairedDefects_ = 0;
    chance_ = 0;
    blockOf_ = -1;
    lastBlockSet_ = false;
    std::fill(overlap_.begin(), overlap_.end(), 0);
    std::fill(slotOf_.begin(), slotOf_.end(), -1);
    pairs_.clear();
}

const int16_t* DefectTracker::kept(int32_t generation) const {
    return rows_.data() + size_t(generation % kKeptRows) * size_t(width_);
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

// A cell is background when, for some period p, it and its two neighbours
// equal the cells p rows above them, in this row and in the row above.
void DefectTracker::defectsOf(int32_t t, uint64_t* out) {
    const Kernels k = kernelsFor(activeStepKernel());
    std::fill(background_.begin(), background_.end(), 0);
    for (int p = 1; p <= kDefectPeriods; ++p) {
        k.equalBits(kept(t), kept(t - p), width_, equal_.data());
        k.equalBits(kept(t - 1), kept(t - 1 - p), width_, equalAbove_.data());
        for (int w = 0; w < words_; ++w) equal_[size_t(w)] &= equalAbove_[size_t(w)];
        andNeighbours(equal_.data(), width_, words_, lastMask_);
        for (int w = 0; w < words_; ++w) background_[size_t(w)] |= equal_[size_t(w)];
    }
    for (int w = 0; w < words_; ++w) out[w] = ~background_[size_t(w)];
    out[words_ - 1] &= lastMask_;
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
    for (int s = -kDefectLag; s <= kDefectLag; ++s)
        overlap_[size_t(s + kDefectLag)] += k.countIn(now, pad_.data(), kPad - s, words_);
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

// Blocks of kDefectLag rows counted back from the last row: the columns that
// hold defects in a block, against those of the block before.
void DefectTracker::addToBlock(int32_t generation, const uint64_t* defects) {
    const int32_t block = (lastRow_ - generation) / kDefectLag;
    if (block != blockOf_) {
        if (blockOf_ >= 0) {
            if (lastBlockSet_) {
                for (int w = 0; w < words_; ++w) {
                    changed_ += uint64_t(std::popcount(block_[size_t(w)] ^ lastBlock_[size_t(w)]));
                    held_ += uint64_t(std::popcount(block_[size_t(w)]));
                }
            }
            lastBlock_.swap(block_);
            lastBlockSet_ = true;
        }
        std::fill(block_.begin(), block_.end(), 0);
        blockOf_ = block;
    }
    for (int w = 0; w < words_; ++w) block_[size_t(w)] |= defects[w];
}

void DefectTracker::push(int32_t generation, const int16_t* row) {
    if (generation < firstNeeded_ || generation > lastRow_) return;
    std::copy(row, row + width_, rows_.begin() + std::ptrdiff_t(generation % kKeptRows) * width_);
    const int32_t firstSample = motion_ ? firstLooked_ - kDefectLag : firstLooked_;
    if (generation < firstSample || generation < kDefectPeriods + 1 || (lastRow_ - generation) % kDefectStride) return;
    const int slot = int((generation / kDefectStride) % kDefectSlots);
    uint64_t* now = defects_.data() + size_t(slot) * size_t(words_);
    defectsOf(generation, now);
    slotOf_[size_t(slot)] = generation;
    if (generation < firstLooked_) return;
    cells_ += uint64_t(width_);
    defectCells_ += kernelsFor(activeStepKernel()).count(now, words_);
    if (!motion_) return;
    addToBlock(generation, now);
    const int32_t earlier = generation - kDefectLag;
    const int earlierSlot = int((earlier / kDefectStride) % kDefectSlots);
    if (earlier >= 0 && slotOf_[size_t(earlierSlot)] == earlier)
        compareWithEarlier(now, defects_.data() + size_t(earlierSlot) * size_t(words_));
}

DefectStats DefectTracker::result() const {
    DefectStats s;
    if (cells_ == 0) return s;
    s.share = double(defectCells_) / double(cells_);
    // The last block is complete once the last row is in.
    uint64_t changed = changed_, held = held_;
    if (lastBlockSet_ && blockOf_ == 0) {
        for (int w = 0; w < words_; ++w) {
            changed += uint64_t(std::popcount(block_[size_t(w)] ^ lastBlock_[size_t(w)]));
            held += uint64_t(std::popcount(block_[size_t(w)]));
        }
    }
    if (held > 0) s.turnover = double(changed) / double(held);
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
      b_(size_t(width)), tracker_(width) {}

DefectStats RuleProbe::run(const RuleTable& rule, const std::vector<int16_t>& startLine) {
    tracker_.start(generations_ - window_ + 1, generations_, true);
    std::copy(startLine.begin(), startLine.end(), a_.begin());
    for (int32_t t = 0; t <= generations_; ++t) {
        tracker_.push(t, a_.data());
        if (t < generations_) {
            stepLine(a_.data(), b_.data(), width_, rule.data());
            a_.swap(b_);
        }
    }
    return tracker_.result();
}
