// The background of a space-time picture and what moves on it. A cell is
// background where it, its two neighbours and the three cells above them
// repeat, unmoved, with a period of at most kDefectPeriods generations; every
// other cell is a defect: a particle, a wall between two backgrounds, a
// collision, or chaos. How many defects there are, whether they move, and
// whether they all move together tell structures that meet from stripes,
// from gliders drifting side by side and from noise.
#pragma once

#include <cstdint>
#include <vector>

#include "engine/rule_code.h"

constexpr int kDefectPeriods = 8;  // longest period of a background, in generations
constexpr int kDefectLag = 16;     // generations between the rows that motion is read from
constexpr int kDefectStride = 4;   // every fourth row of a window is looked at

// Sums over the looked-at rows of a window.
struct DefectStats {
    double share = 0;      // defects among the cells
    double turnover = 0;   // cells that became or stopped being defects over kDefectLag generations, over share
    double coherence = 0;  // of the defects, the share that one common motion carries, above chance (0..1)
    double crossing = 0;   // share of the defects more than 2 cells off where that motion carries earlier ones
};

// Rows of one picture go in one after another; the rows from `firstLooked`
// on, every kDefectStride-th counted back from `lastRow`, are looked at (the
// kDefectLag rows before them only as earlier rows to compare with).
class DefectTracker {
public:
    explicit DefectTracker(int width);
    // Starts a picture whose rows firstLooked..lastRow are looked at;
    // motion is measured only when `motion` is set.
    void start(int32_t firstLooked, int32_t lastRow, bool motion);
    // Row `generation` of the picture; rows come in order from 0.
    void push(int32_t generation, const int16_t* row);
    DefectStats result() const;
    // The first row that push() needs to see for the current picture.
    int32_t firstNeeded() const { return firstNeeded_; }

private:
    using Bits = std::vector<uint64_t>;
    void equalBits(const uint8_t* a, const uint8_t* b, uint64_t* out) const;
    void defectsOf(int32_t generation, uint64_t* out);
    void compareWithEarlier(const uint64_t* now, const uint64_t* before);
    const uint8_t* kept(int32_t generation) const;

    int width_, words_;
    uint64_t lastMask_;
    int32_t firstLooked_ = 0, lastRow_ = 0, firstNeeded_ = 0;
    bool motion_ = false;
    std::vector<uint8_t> rows_;  // the last kDefectPeriods + 2 rows, generation g in slot g % (kDefectPeriods + 2)
    Bits defects_;                 // the defects of the looked-at rows within kDefectLag of the newest
    std::vector<int32_t> slotOf_;  // whose defects each slot holds, -1 for none
    Bits scratch_, equal_, equalAbove_, wide_;
    // Sums over the looked-at rows.
    uint64_t cells_ = 0, defectCells_ = 0, changed_ = 0;
    uint64_t pairs_ = 0, pairedDefects_ = 0;  // rows compared with kDefectLag before, and their defects
    double chance_ = 0;                       // expected overlap of unrelated defects
    std::vector<uint64_t> overlap_, outside_;  // per shift -kDefectLag..kDefectLag
};

// Grows a rule on its own ring and tracks the defects of its last rows.
class RuleProbe {
public:
    RuleProbe(int width, int generations, int window);
    DefectStats run(const RuleTable& rule, const std::vector<int16_t>& startLine);

private:
    int width_, generations_, window_;
    std::vector<int16_t> a_, b_;
    DefectTracker tracker_;
};
