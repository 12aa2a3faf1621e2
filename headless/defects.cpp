/*
 * Measures defects in an automaton's history, cells that no short period explains. DefectTracker
 * is set up by start and then fed rows in generation order through push; it keeps the last few
 * rows in a ring buffer, marks each sampled row's defects as bits and, when motion is asked for,
 * compares them with the defects kDefectLag generations earlier under every shift. result turns
 * the counts into statistics, and RuleProbe runs a rule from a start line through a tracker.
 */
#include "headless/defects.h"

#include <algorithm>
#include <bit>

#include "engine/step_kernel.h"

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

namespace {

// defectsOf(t) reads rows t, t-1, t-p and t-1-p for p up to kDefectPeriods, so rows t back to
// t-1-kDefectPeriods, kDefectPeriods + 2 of them, must be held.
constexpr int kKeptRows = kDefectPeriods + 2;
constexpr int kShifts = 2 * kDefectLag + 1;
constexpr int kDefectSlots = kDefectLag / kDefectStride + 1;
constexpr int kCrossingSlack = 2;  // cells a defect may stray from the common motion and still follow it

// Rows of `width` cells as bits, cell i in bit i % 64 of word i / 64; the
// bits past the last cell stay clear.
struct Ring {
    int width, words;
    uint64_t lastMask;

    // out[i] = in[i - shift] around the ring (0 <= shift < width).
    void rotate(const uint64_t* in, int shift, uint64_t* out) const {
        if (shift == 0) {
            std::copy(in, in + words, out);
            return;
        }
        // (in << shift) | (in >> (width - shift)), on numbers of `width` bits.
        const int back = width - shift;
        // Width 100, shift 70: cell 0 reaches cell 70 as word 0 moved into word 1 by 6 bits, and
        // cell 30 reaches cell 0 through the down part shifted by 30. The down part relies on the
        // bits past the last cell being clear; the up part spills into them, which the final mask
        // clears.
        const int upWords = shift / 64, upBits = shift % 64;
        const int downWords = back / 64, downBits = back % 64;
        for (int w = 0; w < words; ++w) {
            uint64_t up = 0, down = 0;
            const int from = w - upWords;
            if (from >= 0) {
                up = in[from] << upBits;
                if (upBits && from > 0) up |= in[from - 1] >> (64 - upBits);
            }
            const int src = w + downWords;
            if (src < words) {
                down = in[src] >> downBits;
                if (downBits && src + 1 < words) down |= in[src + 1] << (64 - downBits);
            }
            out[w] = up | down;
        }
        out[words - 1] &= lastMask;
    }
    int wrap(int shift) const { return ((shift % width) + width) % width; }
};

uint64_t popcount(const uint64_t* a, int words) {
    uint64_t n = 0;
    for (int w = 0; w < words; ++w) n += uint64_t(std::popcount(a[w]));
    return n;
}

}  // namespace

DefectTracker::DefectTracker(int width)
    : width_(width), words_((width + 63) / 64),
      lastMask_(width % 64 ? (uint64_t(1) << (width % 64)) - 1 : ~uint64_t(0)) {
    const size_t w = size_t(words_);
    rows_.resize(size_t(width) * kKeptRows);
    defects_.resize(w * kDefectSlots);
    scratch_.resize(w * 8);
    equal_.resize(w);
    equalAbove_.resize(w);
    wide_.resize(w);
    overlap_.resize(kShifts);
    outside_.resize(kShifts);
    slotOf_.resize(kDefectSlots);
}

void DefectTracker::start(int32_t firstLooked, int32_t lastRow, bool motion) {
    firstLooked_ = std::max(firstLooked, 0);
    lastRow_ = lastRow;
    motion_ = motion;
    // With motion, rows kDefectLag before the first looked-at row are sampled too, as later rows
    // are compared with them; each sample needs kDefectPeriods + 1 rows before it, hence
    // firstNeeded_.
    const int32_t firstSample = motion ? firstLooked_ - kDefectLag : firstLooked_;
    firstNeeded_ = std::max(0, firstSample - kDefectPeriods - 1);
    cells_ = defectCells_ = changed_ = pairs_ = pairedDefects_ = 0;
    chance_ = 0;
    std::fill(overlap_.begin(), overlap_.end(), 0);
    std::fill(outside_.begin(), outside_.end(), 0);
    std::fill(slotOf_.begin(), slotOf_.end(), -1);
}

const uint8_t* DefectTracker::kept(int32_t generation) const {
    return rows_.data() + size_t(generation % kKeptRows) * size_t(width_);
}

void DefectTracker::equalBits(const uint8_t* a, const uint8_t* b, uint64_t* out) const {
    std::fill(out, out + words_, 0);
    int i = 0;
#if defined(__SSE2__)
    for (; i + 16 <= width_; i += 16) {
        const __m128i eq = _mm_cmpeq_epi8(_mm_loadu_si128(reinterpret_cast<const __m128i*>(a + i)),
                                          _mm_loadu_si128(reinterpret_cast<const __m128i*>(b + i)));
        // movemask gives one bit per byte, 16 bits for 16 cells; i is a multiple of 16, so the 16
        // bits never cross a word.
        out[i / 64] |= uint64_t(uint32_t(_mm_movemask_epi8(eq))) << (i % 64);
    }
#endif
    for (; i < width_; ++i) out[i / 64] |= uint64_t(a[i] == b[i]) << (i % 64);
}

// A cell is background when, for some period p, it and its two neighbours
// equal the cells p rows above them, in this row and in the row above.
void DefectTracker::defectsOf(int32_t t, uint64_t* out) {
    const Ring ring{width_, words_, lastMask_};
    uint64_t* left = scratch_.data();
    uint64_t* right = scratch_.data() + words_;
    std::fill(out, out + words_, 0);
    for (int p = 1; p <= kDefectPeriods; ++p) {
        equalBits(kept(t), kept(t - p), equal_.data());
        equalBits(kept(t - 1), kept(t - 1 - p), equalAbove_.data());
        for (int w = 0; w < words_; ++w) equal_[size_t(w)] &= equalAbove_[size_t(w)];
        // Rotating by 1 puts each cell's left neighbour's bit on it and rotating by width - 1 its
        // right neighbour's, around the ring, so the AND needs all three cells to match.
        ring.rotate(equal_.data(), 1, left);
        ring.rotate(equal_.data(), width_ - 1, right);
        for (int w = 0; w < words_; ++w) out[w] |= equal_[size_t(w)] & left[w] & right[w];
    }
    for (int w = 0; w < words_; ++w) out[w] = ~out[w];
    out[words_ - 1] &= lastMask_;
}

// The defects of a row against those kDefectLag rows before: how many
// changed, and for every shift how many it carries onto defects and how many
// defects lie beyond kCrossingSlack cells of the carried ones.
void DefectTracker::compareWithEarlier(const uint64_t* now, const uint64_t* before) {
    const Ring ring{width_, words_, lastMask_};
    uint64_t* moved = scratch_.data();
    uint64_t* widened = wide_.data();
    const uint64_t nowCount = popcount(now, words_), beforeCount = popcount(before, words_);
    for (int w = 0; w < words_; ++w) changed_ += uint64_t(std::popcount(now[w] ^ before[w]));
    ++pairs_;
    pairedDefects_ += nowCount;
    // The overlap expected for defects placed at random: each of nowCount defects hits an earlier
    // defect with probability beforeCount / width.
    chance_ += double(nowCount) * double(beforeCount) / double(width_);
    std::copy(before, before + words_, widened);
    // The earlier defects grown by kCrossingSlack cells each way around the ring, so a defect
    // within that distance of where the motion carries an earlier one is not counted as outside.
    for (int d = 1; d <= kCrossingSlack; ++d) {
        ring.rotate(before, d, moved);
        for (int w = 0; w < words_; ++w) widened[w] |= moved[w];
        ring.rotate(before, width_ - d, moved);
        for (int w = 0; w < words_; ++w) widened[w] |= moved[w];
    }
    uint64_t* movedWide = scratch_.data() + words_;
    // For each shift s, overlap_ counts defects that an earlier defect moved by s lands on, and
    // outside_ counts those beyond the slack of every such landing; index s + kDefectLag puts s =
    // -kDefectLag at 0.
    for (int s = -kDefectLag; s <= kDefectLag; ++s) {
        const int shift = ring.wrap(s);
        ring.rotate(before, shift, moved);
        ring.rotate(widened, shift, movedWide);
        uint64_t both = 0, off = 0;
        for (int w = 0; w < words_; ++w) {
            both += uint64_t(std::popcount(now[w] & moved[w]));
            off += uint64_t(std::popcount(now[w] & ~movedWide[w]));
        }
        overlap_[size_t(s + kDefectLag)] += both;
        outside_[size_t(s + kDefectLag)] += off;
    }
}

void DefectTracker::push(int32_t generation, const int16_t* row) {
    if (generation < firstNeeded_ || generation > lastRow_) return;
    uint8_t* keep = rows_.data() + size_t(generation % kKeptRows) * size_t(width_);
    for (int i = 0; i < width_; ++i) keep[i] = uint8_t(row[i]);
    const int32_t firstSample = motion_ ? firstLooked_ - kDefectLag : firstLooked_;
    // A sample needs kDefectPeriods + 1 rows before it, and samples are counted back from lastRow_
    // in steps of kDefectStride, so lastRow_ is sampled whenever it is late enough.
    if (generation < firstSample || generation < kDefectPeriods + 1 || (lastRow_ - generation) % kDefectStride) return;
    const int slot = int((generation / kDefectStride) % kDefectSlots);
    uint64_t* now = defects_.data() + size_t(slot) * size_t(words_);
    defectsOf(generation, now);
    slotOf_[size_t(slot)] = generation;
    if (generation < firstLooked_) return;
    cells_ += uint64_t(width_);
    defectCells_ += popcount(now, words_);
    if (!motion_) return;
    const int32_t earlier = generation - kDefectLag;
    const int earlierSlot = int((earlier / kDefectStride) % kDefectSlots);
    // slotOf_ holds the generation each slot was last filled from, so a slot never filled or since
    // reused is not taken for the earlier row.
    if (earlier >= 0 && slotOf_[size_t(earlierSlot)] == earlier)
        compareWithEarlier(now, defects_.data() + size_t(earlierSlot) * size_t(words_));
}

DefectStats DefectTracker::result() const {
    DefectStats s;
    if (cells_ == 0) return s;
    s.share = double(defectCells_) / double(cells_);
    if (pairedDefects_ == 0) return s;
    s.turnover = double(changed_) / double(pairedDefects_);
    // The shift with the most overlap is taken as the common motion; max_element gives the first
    // of equals, the most negative shift.
    const auto best = std::max_element(overlap_.begin(), overlap_.end()) - overlap_.begin();
    const double above = double(pairedDefects_) - chance_;
    // How far the overlap at that shift rises above chance, as a share of how far it could: 100
    // paired defects, chance 20 and overlap 60 give (60-20)/(100-20) = 0.5.
    s.coherence = above > 0 ? std::clamp((double(overlap_[size_t(best)]) - chance_) / above, 0.0, 1.0) : 0.0;
    s.crossing = double(outside_[size_t(best)]) / double(pairedDefects_);
    return s;
}

RuleProbe::RuleProbe(int width, int generations, int window)
    : width_(width), generations_(generations), window_(std::min(window, generations)), a_(size_t(width)),
      b_(size_t(width)), tracker_(width) {}

DefectStats RuleProbe::run(const RuleTable& rule, const std::vector<int16_t>& startLine) {
    // The tracker looks at the last window_ generations up to generations_; window_ is at most
    // generations, so the first looked-at row is at least 1.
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
