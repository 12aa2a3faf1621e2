// The background of a space-time picture and what moves on it. A cell is
// background where it, its two neighbours and the three cells above them
// repeat, unmoved, with a period of at most kDefectPeriods generations; every
// other cell is a defect: a particle, a wall between two backgrounds, a
// collision, or chaos. How many defects there are, and whether they all move
// together, tell structures that meet from stripes, from gliders drifting
// side by side and from noise.
#pragma once

#include <cstdint>
#include <vector>

#include "engine/rule_code.h"

// Longest period of a background, in generations: long enough that columns
// of slowly repeating chains, which the eye reads as still, are background.
constexpr int kDefectPeriods = 32;
constexpr int kDefectLag = 16;     // generations between the rows that motion is read from
constexpr int kDefectStride = 8;   // every eighth row of a window is looked at
// Longest period of a still column in a line that has settled: chains that
// repeat more slowly than a background does, which the eye still reads as
// standing.
constexpr int kStillPeriods = 128;

// Sums over the looked-at rows of a window.
struct DefectStats {
    double share = 0;      // defects among the cells
    double coherence = 0;  // of the defects, the share that one common motion carries, above chance (0..1)
    double crossing = 0;   // share of the defects more than 2 cells off where that motion carries those
                           // kDefectLag rows before: 0 for defects that all drift together
};

// Rows of one picture go in one after another; the rows from `firstLooked`
// to `lastRow`, every kDefectStride-th counted back from `lastRow`, are
// looked at (with motion, also those kDefectLag rows earlier, to compare
// with). A ring of `width` >= 2 cells; a background repeats within `periods`
// generations.
class DefectTracker {
public:
    explicit DefectTracker(int width, int periods = kDefectPeriods);
    // Starts a picture whose rows firstLooked..lastRow are looked at;
    // motion is measured only when `motion` is set.
    void start(int32_t firstLooked, int32_t lastRow, bool motion);
    // Row `generation` of the picture, cells 0 to 3; rows come in order from
    // 0 (rows before firstNeeded() may be left out).
    void push(int32_t generation, const uint8_t* row);
    // As stepLine8(row, next, width, rule) and then push(generation, row),
    // in one pass over the row where the CPU allows.
    void stepAndPush(int32_t generation, const uint8_t* row, uint8_t* next, const int16_t* rule);
    int32_t firstNeeded() const { return firstNeeded_; }
    DefectStats result() const;

private:
    using Bits = std::vector<uint64_t>;
    void packed(int32_t generation);  // the rest of push(), once the row is in its planes
    void defectsOf(int32_t generation, uint64_t* out);
    void compareWithEarlier(const uint64_t* now, const uint64_t* before);
    void padded(const uint64_t* bits, uint64_t* out) const;
    void padInPlace(uint64_t* out) const;
    uint64_t* planes(int32_t generation);

    int width_, words_, periods_;
    uint64_t lastMask_;
    size_t plane_;  // words of a padded bit plane, with room for whole vectors
    int32_t firstLooked_ = 0, lastRow_ = 0, firstNeeded_ = 0;
    bool motion_ = false;
    // The last periods_ + 2 rows as two padded bit planes (the low, then the
    // high bit of each cell), generation g in slot g % (periods_ + 2).
    Bits planes_, packed_;
    int32_t planesOf_ = -2;  // the generation planes() was last asked for, and its slot
    int planesSlot_ = 0;
    Bits defects_;                 // the defects of the looked-at rows within kDefectLag of the newest
    std::vector<int32_t> slotOf_;  // whose defects each slot holds, -1 for none
    Bits same_, background_, pad_;
    // Sums over the looked-at rows.
    uint64_t cells_ = 0, defectCells_ = 0;
    uint64_t pairedDefects_ = 0;  // defects of the rows compared with kDefectLag rows before
    double chance_ = 0;           // expected overlap of unrelated defects
    std::vector<uint64_t> overlap_;  // per shift -kDefectLag..kDefectLag
    Bits pairs_;  // per compared row: its defects, then the widened earlier ones, padded
};

// Cells changed one at a time, across the ring, to see how far a change
// spreads.
constexpr int kSpreadChanges = 16;

// Grows a rule on its own ring and tracks the defects of its last rows.
class RuleProbe {
public:
    RuleProbe(int width, int generations, int window);
    DefectStats run(const RuleTable& rule, const std::vector<int16_t>& startLine);
    // After run(), with the same rule: the share of the window's cells that
    // are defects even where a background may repeat as slowly as
    // kStillPeriods generations. What is left where a line settled, columns
    // of slowly repeating chains, is not; what moves, meets or churns is.
    double moving(const RuleTable& rule);
    // After run(), with the same rule: how far a change of one cell in the
    // line at the start of the window spreads in spreadSteps() generations.
    // Per changed cell, the narrowest arc of the ring that holds every cell
    // where the two lines then differ, as a share of the 2 x steps + 1 cells
    // a change can reach at most; the mean over kSpreadChanges cells. Chaos
    // spreads a change at nearly full speed both ways (near 1); particles on
    // a background carry it slowly, or it dies (near 0).
    double spread(const RuleTable& rule);
    int spreadSteps() const { return std::min(width_, generations_) / 4; }

private:
    void grow(std::vector<uint8_t>& line, const RuleTable& rule, int steps);

    int width_, generations_, window_;
    std::vector<uint8_t> a_, b_;  // the lines are grown on 8-bit cells, twice as many a vector
    std::vector<uint8_t> windowStart_, stillStart_, unchanged_, changed_;
    std::vector<uint8_t> history_;           // the unchanged line's rows while a change spreads
    std::vector<uint8_t> coneNow_, coneNext_;  // the cells a change can reach
    DefectTracker tracker_, stillTracker_;
    double share_ = 0;  // of the last run
};
