// What one rule does to one start line: densities at the end, when the line
// became uniform or entered a cycle, how disordered the last rows are, what
// moves on the background of a wider and longer run, and a class and a
// complexity score from those (see the README for what each one means).
// Toolkit-free, for the survey program and any other caller.
#pragma once

#include <array>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "analysis/defects.h"
#include "analysis/line_measures.h"

struct SurveyParams {
    int width = 256;        // cells of the start line, 2..32767
    int generations = 256;  // steps: lines 0 .. generations are looked at
    int window = 64;        // the last rows whose disorder is measured
    int maxPeriod = 256;    // longest cycle looked for
};

enum class RuleClass { Uniform, Periodic, Disordered, Complex };
const char* className(RuleClass c);

struct RuleStats {
    uint32_t code = 0;
    std::array<int32_t, 4> finalCounts{};  // cells of each state in the last line
    int32_t uniformAt = -1;                // first generation whose cells are all alike, or -1
    int32_t cycleAt = -1;                  // first generation of the cycle the line ran into, or -1
    int32_t period = 0;                    // its length in generations
    int32_t shift = 0;                     // cells the line moves right per period (negative: left)
    double entropy = 0;                    // of 2x2 blocks in the window, 0 (none) to 1 (random in the states used)
    double activity = 0;                   // share of window cells unlike the cell above
    double inputEntropy = 0;               // mean entropy of the neighbourhood sums over the second half, 0..1
    double inputEntropySd = 0;             // its standard deviation, over means of 8 generations
    double defects = -1;                   // share of defects in the window (see defects.h); -1: the line had
                                           // become uniform or entered a short cycle before the window, not
                                           // measured
    bool probed = false;                   // grown again, see kProbeScale
    DefectStats probe;                     // the defects of the probe's last rows
    double moving = -1;                    // the share of defects in those rows that are not still columns
                                           // (see RuleProbe::moving); -1: not measured, as for the spread
    double spread = -1;                    // how far a change of one cell spreads in the probe (see
                                           // RuleProbe::spread), 0..1; -1: not measured, as for every rule
                                           // that is not complex by the other measures
    double complexity = 0;                 // 0 to 100: more for more structure that moves and meets
    RuleClass ruleClass = RuleClass::Uniform;
};

// The probe: a rule that may be complex is grown again on a ring kProbeScale
// times as wide, for kProbeScale times the generations, and the defects of
// the last kProbeWindow of its generations are measured. A small ring loses
// its particles to each other quickly, so what goes on looks settled too
// soon. The survey grows the probe from the program's random line of the
// probe's width and the same seed, whose first cells are the start line.
constexpr int kProbeScale = 2;
constexpr double kProbeWindow = 0.375;

// The thresholds of the class, applied in this order: a line that became
// uniform is uniform; one that entered a short cycle early is periodic (a
// long cycle, on a small ring, can be chaos that repeats: such a line is
// looked at as if it had not cycled); one whose window has almost no defects
// has settled and is periodic; one whose window is mostly defects is
// disordered. The others were probed: almost no defects make a settled,
// periodic line; many defects, or defects with no common motion, are
// disorder (or, for a line in a short cycle, periodic after all); defects
// that all drift together make a periodic line. Defects that cross each
// other on a background are complex, unless the line entered a short cycle
// and most of its probe's defects share one motion (gliders that have sorted
// themselves into one drift), or almost none are left once still columns
// that repeat slowly count as background (the line settled), or a change of
// one cell spreads nearly as fast as it can (chaos, or nested triangles,
// whose walls cross too: disorder).
struct ClassThresholds {
    double longTransient = 0.25;      // share of the generations after which a cycle start is late
    int32_t periodicCycle = 32;       // longest period of a cycle that makes a line periodic
    double probedDefects = 0.55;      // largest share of defects in the window of a rule that is probed
    double fewDefects = 0.02;         // share of defects (window or probe) below which the line has settled
    double disorderedDefects = 0.38;  // probe: share of defects above which it is disorder
    double coherentMotion = 0.3;      // probe: coherence below which it is disorder
    double crossingDefects = 0.08;    // probe: crossing below which the defects drift together
    double sortedMotion = 0.8;        // probe: coherence above which the defects of a cycled line drift together
    double movingDefects = 0.0125;    // probe: share of defects that are not still columns below which the line
                                      // has settled
    double fastSpread = 0.5;          // probe: spread above which it is disorder
};
// Whether the survey probes a rule with these statistics of its own run.
bool needsProbe(const RuleStats& s, const SurveyParams& p, const ClassThresholds& t = {});
RuleClass classify(const RuleStats& s, const SurveyParams& p, const ClassThresholds& t = {});
// The complexity score of probed statistics, 0 for the others.
double complexityScore(const RuleStats& s, const ClassThresholds& t = {});

// Surveys rules one after another with buffers kept from rule to rule; one
// per thread. The parameters and the start line are checked once, here:
// std::invalid_argument names the first that is out of range (width 2 to
// 32767, a start line of `width` cells 0 to 3, generations, window and
// maxPeriod at least 1, a probe line of kProbeScale x width cells 0 to 3).
// Without a probe line, the probe grows the start line followed by cells of
// a fixed generator seeded from it.
class RuleSurveyor {
public:
    RuleSurveyor(const SurveyParams& params, std::vector<int16_t> startLine, std::vector<int16_t> probeLine = {});
    // Throws std::invalid_argument for a code of kRuleCodeCount or more.
    RuleStats survey(uint32_t code);

private:
    // Whose line each is, as stamp() gives it: those of earlier rules are
    // stale, so nothing has to be cleared from rule to rule.
    struct Canon {
        uint64_t of = ~uint64_t{0};
        uint64_t hash = 0;
        int32_t rotation = 0;
        uint32_t grams = 0;
        uint64_t gramsOf = ~uint64_t{0};  // the same for the hash of the four-cell groups
    };
    size_t slot(int32_t generation) const { return static_cast<size_t>(generation) & slotMask_; }
    uint64_t stamp(int32_t generation) const { return uint64_t{epoch_} << 32 | static_cast<uint32_t>(generation); }
    uint8_t* line(int32_t generation);
    uint32_t groupHashOf(int32_t generation);
    const Canon& canonical(int32_t generation);
    bool findCycle(int32_t generation, RuleStats& s);
    // Chains the generation to the last one whose counts hash alike, and
    // returns that one (-1 for none).
    int32_t remember(int32_t generation, uint64_t counts);
    double inputEntropyOf(const std::array<uint32_t, 10>& sums) const;
    void finishFromCycle(int32_t found, RuleStats& s);
    int32_t spatialPeriod(const uint8_t* cells) const;

    SurveyParams p_;
    std::vector<uint8_t> start_;
    size_t slotMask_;                     // lines kept: a power of two above maxPeriod + 1
    size_t stride_;                       // bytes from one kept line to the next
    std::vector<uint8_t> history_;        // generation g in slot g & slotMask_, from lines_ on
    uint8_t* lines_ = nullptr;
    // Generations whose state counts hash alike are chained, latest first:
    // a bucket per hash holds the latest (with the epoch of its rule; those
    // of earlier rules are stale), and each line's slot the one before it.
    std::vector<uint64_t> buckets_;       // epoch << 32 | generation
    int bucketShift_;                     // 64 less the bits of a bucket's index
    std::vector<int32_t> sameBefore_;     // per slot
    std::vector<uint64_t> counts_;        // per slot: the line's state counts, packed
    std::vector<Canon> canon_;            // per slot
    uint32_t epoch_ = 0;
    uint64_t base_, basePowerWidth_;      // rotation hash
    std::array<uint64_t, 16> dropTerms_;  // (base^width - 1) v base^(3 - k) at 4 k + v, for cells v = 0..3
    std::vector<double> plogp_;           // p log2 p for p = n / width, n = 0 .. width
    static constexpr size_t kBlockTermsMax = size_t{1} << 17;
    std::vector<double> blockTerms_;      // p log2 p for p = n / the window's cells, where they are few enough
    BlockCounts blocks_;                  // 2x2 blocks of the window
    uint64_t changed_ = 0;
    std::vector<std::array<uint32_t, 10>> lineSums_;  // neighbourhood sums of the second half's lines
    std::vector<double> inputEntropies_;
    std::vector<double> cycleEntropies_;  // per line of a found cycle, NaN until needed
    std::vector<uint32_t> cyclePairs_;    // per pair of lines of the cycle: window rows that repeat it
    DefectTracker defects_;
    std::vector<int16_t> probeLine_;
    std::unique_ptr<RuleProbe> probe_;  // made when first needed
};

// The statistics and class of one rule grown from `startLine` (and the
// probe from `probeLine`, as RuleSurveyor takes it), checked as the surveyor
// checks them. For many rules a RuleSurveyor is faster.
RuleStats surveyRule(uint32_t code, const std::vector<int16_t>& startLine, const SurveyParams& params,
                     const std::vector<int16_t>& probeLine = {});
