#include "analysis/survey_stats.h"

#include <algorithm>
#include <array>
#include <bit>
#include <cmath>
#include <cstring>
#include <limits>
#include <optional>
#include <stdexcept>
#include <string>

#include "engine/rule_code.h"
#include "engine/step8.h"

namespace {

// The states (as bits 0-3) of the four cells of each 2 x 2 block.
struct BlockStates {
    std::array<uint32_t, 256> of{};
};
constexpr BlockStates makeBlockStates() {
    BlockStates t{};
    for (uint32_t b = 0; b < 256; ++b) t.of[b] = 1u << (b & 3) | 1u << (b >> 2 & 3) | 1u << (b >> 4 & 3) | 1u << (b >> 6);
    return t;
}
constexpr BlockStates kBlockStates = makeBlockStates();

// Entropy in bits of a histogram with `total` entries.
template <typename Counts>
double entropyBits(const Counts& counts, double total) {
    double h = 0;
    for (auto c : counts)
        if (c > 0) {
            const double p = c / total;
            h -= p * std::log2(p);
        }
    return h;
}

[[noreturn]] void refuse(const std::string& what) { throw std::invalid_argument(what); }

// The kernels index tables with cell values and sums unchecked, and the
// cycle search packs a state count into 21 bits: what comes in is checked.
const SurveyParams& checked(const SurveyParams& p, const std::vector<int16_t>& start) {
    if (p.width < 2 || p.width > 32767) refuse("width " + std::to_string(p.width) + " is not from 2 to 32767");
    if (start.size() != static_cast<size_t>(p.width))
        refuse("the start line has " + std::to_string(start.size()) + " cells, not width " + std::to_string(p.width));
    if (!std::all_of(start.begin(), start.end(), [](int16_t cell) { return cell >= 0 && cell <= 3; }))
        refuse("the start line has a cell that is not a state 0 to 3");
    if (p.generations < 1) refuse("generations " + std::to_string(p.generations) + " is less than 1");
    if (p.window < 1) refuse("window " + std::to_string(p.window) + " is less than 1");
    if (p.maxPeriod < 1) refuse("maximum period " + std::to_string(p.maxPeriod) + " is less than 1");
    return p;
}

// a[j] == b[j - k] for every cell j of the ring.
bool equalShifted(const uint8_t* a, const uint8_t* b, int width, int k) {
    return std::memcmp(a + k, b, size_t(width - k)) == 0 && std::memcmp(a, b + width - k, size_t(k)) == 0;
}

// A cycle short enough to look periodic to the eye.
bool inShortCycle(const RuleStats& s, const ClassThresholds& t) {
    return s.cycleAt >= 0 && s.period <= t.periodicCycle;
}

}  // namespace

const char* className(RuleClass c) {
    switch (c) {
        case RuleClass::Uniform: return "uniform";
        case RuleClass::Periodic: return "periodic";
        case RuleClass::Disordered: return "disordered";
        case RuleClass::Complex: return "complex";
    }
    return "?";
}

bool needsProbe(const RuleStats& s, const SurveyParams& p, const ClassThresholds& t) {
    if (s.uniformAt >= 0) return false;
    if (inShortCycle(s, t)) return s.cycleAt > t.longTransient * p.generations;
    return s.defects >= t.fewDefects && s.defects <= t.probedDefects;
}

RuleClass classify(const RuleStats& s, const SurveyParams&, const ClassThresholds& t) {
    if (s.uniformAt >= 0) return RuleClass::Uniform;
    const bool cycled = inShortCycle(s, t);
    if (!s.probed) return cycled || s.defects < t.fewDefects ? RuleClass::Periodic : RuleClass::Disordered;
    const DefectStats& d = s.probe;
    if (d.share < t.fewDefects) return RuleClass::Periodic;
    if (d.share > t.disorderedDefects || d.coherence < t.coherentMotion)
        return cycled ? RuleClass::Periodic : RuleClass::Disordered;
    if (d.crossing < t.crossingDefects) return RuleClass::Periodic;
    if (cycled && d.coherence > t.sortedMotion) return RuleClass::Periodic;
    if (s.moving >= 0 && s.moving < t.movingDefects) return RuleClass::Periodic;
    if (s.spread > t.fastSpread) return cycled ? RuleClass::Periodic : RuleClass::Disordered;
    return RuleClass::Complex;
}

double complexityScore(const RuleStats& s, const ClassThresholds& t) {
    if (!s.probed) return 0;
    const DefectStats& d = s.probe;
    auto ramp = [](double x) { return std::clamp(x, 0.0, 1.0); };
    // Each factor climbs from 0 to 1 around its threshold of the class.
    const double some = ramp(d.share / (2 * t.fewDefects));
    const double ordered = ramp((t.disorderedDefects + 0.15 - d.share) / 0.2);
    const double meeting = ramp(d.crossing / (2.5 * t.crossingDefects));
    const double background = ramp((d.coherence - t.coherentMotion / 2) / t.coherentMotion);
    const double unsorted = inShortCycle(s, t) ? ramp((t.sortedMotion + 0.1 - d.coherence) / 0.2) : 1.0;
    const double moving = s.moving >= 0 ? ramp(s.moving / (2 * t.movingDefects)) : 1.0;
    const double slow = s.spread >= 0 ? ramp((t.fastSpread + 0.1 - s.spread) / 0.2) : 1.0;
    return 100 * some * ordered * meeting * background * unsorted * moving * slow;
}

RuleSurveyor::RuleSurveyor(const SurveyParams& params, std::vector<int16_t> startLine, std::vector<int16_t> probeLine)
    : p_(checked(params, startLine)), start_(startLine.begin(), startLine.end()), defects_(p_.width),
      probeLine_(std::move(probeLine)) {
    if (!probeLine_.empty()) {
        if (probeLine_.size() != static_cast<size_t>(p_.width) * kProbeScale)
            refuse("the probe line has " + std::to_string(probeLine_.size()) + " cells, not " +
                   std::to_string(kProbeScale) + " x width " + std::to_string(p_.width));
        if (!std::all_of(probeLine_.begin(), probeLine_.end(), [](int16_t cell) { return cell >= 0 && cell <= 3; }))
            refuse("the probe line has a cell that is not a state 0 to 3");
    }
    const size_t w = static_cast<size_t>(p_.width);
    // A cycle's lines, up to maxPeriod + 1 of them, and the next line beside them.
    const size_t slots = std::bit_ceil(static_cast<size_t>(p_.maxPeriod) + 2);
    slotMask_ = slots - 1;
    stride_ = (w + 63) & ~size_t{63};
    // Lines start on a cache line, so that whole-line vectors are not split.
    history_.resize(stride_ * slots + 63);
    lines_ = history_.data() + (-reinterpret_cast<uintptr_t>(history_.data()) & 63);
    sameBefore_.resize(slots);
    counts_.resize(slots);
    canon_.resize(slots);
    buckets_.resize(std::bit_ceil(static_cast<size_t>(p_.generations) + 1) * 2);
    bucketShift_ = 64 - std::countr_zero(buckets_.size());
    // Any odd base: the hash only has to tell lines apart, and every match
    // is checked cell by cell.
    base_ = 0x9E3779B97F4A7C15ull;
    uint64_t power = 1;
    for (size_t i = 0; i < w; ++i) power *= base_;
    basePowerWidth_ = power;
    for (uint64_t v = 0; v < 4; ++v) {
        const uint64_t drop = basePowerWidth_ - 1;
        dropTerms_[v] = drop * (v * base_ * base_ * base_);
        dropTerms_[4 + v] = drop * (v * base_ * base_);
        dropTerms_[8 + v] = drop * (v * base_);
        dropTerms_[12 + v] = drop * v;
    }
    // The terms of the input entropy, worked out as entropyBits would.
    plogp_.resize(w + 1);
    for (size_t n = 1; n <= w; ++n) {
        const double p = static_cast<uint32_t>(n) / double(p_.width);
        plogp_[n] = p * std::log2(p);
    }
    // The same for the window's blocks, where the table stays small: a
    // logarithm per block kind and rule took a share of the survey.
    const size_t samples = static_cast<size_t>(std::min(p_.window, p_.generations)) * w;
    if (samples <= kBlockTermsMax) {
        blockTerms_.resize(samples + 1);
        for (size_t n = 1; n <= samples; ++n) {
            const double p = static_cast<uint32_t>(n) / double(samples);
            blockTerms_[n] = p * std::log2(p);
        }
    }
    inputEntropies_.reserve(static_cast<size_t>(p_.generations));
    lineSums_.reserve(static_cast<size_t>(p_.generations));
    if (!probeLine_.empty()) return;
    // The start line, then cells of a generator seeded from it, so that the
    // same start line always gives the same probe.
    uint64_t seed = 0x6A09E667F3BCC908ull;
    for (int16_t c : start_) seed = (seed ^ uint64_t(c)) * 0x100000001B3ull;
    probeLine_.assign(start_.begin(), start_.end());
    probeLine_.resize(w * kProbeScale);
    for (size_t i = w; i < probeLine_.size(); ++i) {
        uint64_t z = (seed += 0x9E3779B97F4A7C15ull);
        z = (z ^ (z >> 30)) * 0xBF58476D1CE4E5B9ull;
        z = (z ^ (z >> 27)) * 0x94D049BB133111EBull;
        probeLine_[i] = int16_t((z ^ (z >> 31)) >> 62);
    }
}

uint8_t* RuleSurveyor::line(int32_t generation) { return lines_ + slot(generation) * stride_; }

// The smallest polynomial hash over all rotations of the line, and the
// first rotation that gives it: lines that are rotations of each other get
// the same hash, and the difference of their rotations is the shift. The
// hashes are worked out in four independent chains (arithmetic modulo 2^64
// gives the same values in any order), so that the multiplications overlap.
const RuleSurveyor::Canon& RuleSurveyor::canonical(int32_t generation) {
    Canon& c = canon_[slot(generation)];
    const uint64_t key = stamp(generation);
    if (c.of == key) return c;
    const uint8_t* x = line(generation);
    const int w = p_.width;
    const uint64_t base = base_, drop = basePowerWidth_ - 1;
    auto power = [base](int n) {
        uint64_t result = 1, b = base;
        for (; n > 0; n >>= 1, b *= b)
            if (n & 1) result *= b;
        return result;
    };
    c.of = key;
    if (w < 16) {
        uint64_t h = 0;
        for (int i = 0; i < w; ++i) h = h * base + x[i];
        c.hash = h;
        c.rotation = 0;
        for (int r = 0; r + 1 < w; ++r) {
            h = h * base - x[r] * drop;
            if (h < c.hash) {
                c.hash = h;
                c.rotation = r + 1;
            }
        }
        return c;
    }
    // Rotation 0: sum of x[i] base^(w - 1 - i), in four segments of q cells
    // (the last one longer).
    const int q = w / 4;
    uint64_t part[4] = {0, 0, 0, 0};
    for (int i = 0; i < q; ++i)
        for (int j = 0; j < 4; ++j) part[j] = part[j] * base + x[j * q + i];
    for (int i = 4 * q; i < w; ++i) part[3] = part[3] * base + x[i];
    // Rotation r + 1 is rotation r times base, less x[r] (base^w - 1); four
    // steps at once lead from rotation r to r + 4.
    uint64_t h[4];
    h[0] = part[0] * power(w - q) + part[1] * power(w - 2 * q) + part[2] * power(w - 3 * q) + part[3];
    for (int j = 1; j < 4; ++j) h[j] = h[j - 1] * base - x[j - 1] * drop;
    uint64_t best[4] = {h[0], h[1], h[2], h[3]};
    int32_t at[4] = {0, 1, 2, 3};
    const uint64_t b4 = base * base * base * base;
    // The four cells' part, drop (x0 b^3 + x1 b^2 + x2 b + x3), from the
    // table: the same value modulo 2^64 with one multiplication a rotation
    // instead of five, which bounded the time.
    const auto& d = dropTerms_;
    for (int r = 4; r < w; r += 4) {
        for (int j = 0; j < 4 && r + j < w; ++j) {
            const int from = r + j - 4;
            h[j] = h[j] * b4 - (d[x[from]] + d[4 + x[from + 1]] + d[8 + x[from + 2]] + d[12 + x[from + 3]]);
            if (h[j] < best[j]) {
                best[j] = h[j];
                at[j] = r + j;
            }
        }
    }
    c.hash = best[0];
    c.rotation = at[0];
    for (int j = 1; j < 4; ++j) {
        if (best[j] < c.hash || (best[j] == c.hash && at[j] < c.rotation)) {
            c.hash = best[j];
            c.rotation = at[j];
        }
    }
    return c;
}

int32_t RuleSurveyor::spatialPeriod(const uint8_t* x) const {
    const int w = p_.width;
    for (int d = 1; d < w; ++d)
        if (w % d == 0 && equalShifted(x, x, w, d)) return d;
    return w;
}

// Kept inline: the cycle search asks it for every line of a chain, and most
// were worked out already.
inline uint32_t RuleSurveyor::groupHashOf(int32_t generation) {
    Canon& c = canon_[slot(generation)];
    if (c.gramsOf != stamp(generation)) {
        c.gramsOf = stamp(generation);
        c.grams = groupHash(line(generation), p_.width);
    }
    return c.grams;
}

int32_t RuleSurveyor::remember(int32_t generation, uint64_t counts) {
    // The top bits of the product, which every bit of the counts reaches:
    // lower ones saw only the low counts, and lines that differ in the
    // others (a rule that keeps to states 2 and 3) shared one long chain.
    uint64_t& bucket = buckets_[static_cast<size_t>((counts * 0x9E3779B97F4A7C15ull) >> bucketShift_)];
    const int32_t before = bucket >> 32 == epoch_ ? static_cast<int32_t>(bucket & 0xFFFFFFFFu) : -1;
    sameBefore_[slot(generation)] = before;
    counts_[slot(generation)] = counts;
    bucket = uint64_t{epoch_} << 32 | static_cast<uint32_t>(generation);
    return before;
}

// Looks for an earlier line, at most maxPeriod generations back, of which
// this one is a rotation. Only lines with the same state counts can be, so
// only those are hashed and compared.
bool RuleSurveyor::findCycle(int32_t t, RuleStats& s) {
    const int w = p_.width;
    // Known once a first candidate was not the same line: from then on the
    // hashes, which every earlier line of the chain soon has, rule out the
    // others without comparing their cells.
    std::optional<Canon> now;
    const uint64_t counts = counts_[slot(t)];
    std::optional<uint32_t> grams;
    for (int32_t c = sameBefore_[slot(t)]; c >= 0 && t - c <= p_.maxPeriod; c = sameBefore_[slot(c)]) {
        if (counts_[slot(c)] != counts) continue;
        if (!grams) grams = groupHashOf(t);
        if (groupHashOf(c) != *grams) continue;
        if (now && canonical(c).hash != now->hash) continue;
        // Most cycles stand still: a line equal to the earlier one has not
        // moved, whatever its own period.
        if (std::memcmp(line(t), line(c), size_t(w)) == 0) {
            s.cycleAt = c;
            s.period = t - c;
            s.shift = 0;
            return true;
        }
        if (!now) now = canonical(t);
        const Canon& then = canonical(c);
        if (now->hash != then.hash) continue;
        // Equal rotations: line(t) is line(c) moved k cells to the right.
        const int k = ((now->rotation - then.rotation) % w + w) % w;
        if (!equalShifted(line(t), line(c), w, k)) continue;
        // A line that repeats itself every q cells has moved by any amount
        // equal to k modulo q; the smallest is reported.
        const int q = spatialPeriod(line(t));
        int shift = k % q;
        if (shift > q / 2) shift -= q;
        s.cycleAt = c;
        s.period = t - c;
        s.shift = shift;
        return true;
    }
    return false;
}

// The entropy of the neighbourhood sums of a line, as a share of the
// largest possible (all ten sums equally often). The terms of absent sums
// are 0 and change nothing, so no branch has to skip them.
double RuleSurveyor::inputEntropyOf(const std::array<uint32_t, 10>& sums) const {
    double h = 0;
    for (uint32_t n : sums) h -= plogp_[n];
    return h / std::log2(10.0);
}

// Once line t is found to be line c moved round the ring, every later line
// is an earlier one of the cycle moved round, and none of the measures
// depends on where a line stands on the ring: the later generations'
// measures are those of the cycle's lines, taken in the same order, so the
// sums come out exactly as if the lines had been grown.
void RuleSurveyor::finishFromCycle(int32_t t, RuleStats& s) {
    const int32_t c = s.cycleAt, period = s.period, g = p_.generations;
    const int32_t firstWindowRow = g - std::min(p_.window, g) + 1;
    const int w = p_.width;
    cycleEntropies_.assign(static_cast<size_t>(period), std::numeric_limits<double>::quiet_NaN());
    cyclePairs_.assign(static_cast<size_t>(period), 0);
    // Line u is a turn of line c + k; the window row u pairs it with line
    // u - 1, a turn of c + k - 1 by the same amount.
    int32_t k = (t + 1 - c) % period;
    for (int32_t u = t + 1; u <= g; ++u) {
        if (u > g / 2) {
            double& e = cycleEntropies_[size_t(k)];
            if (std::isnan(e)) e = inputEntropyOf(sumHistogram(line(c + k), w));
            inputEntropies_.push_back(e);
        }
        if (u >= firstWindowRow) cyclePairs_[size_t(k == 0 ? period - 1 : k - 1)]++;
        k = k + 1 == period ? 0 : k + 1;
    }
    for (int32_t j = 0; j < period; ++j) {
        const uint32_t times = cyclePairs_[size_t(j)];
        if (times > 0) changed_ += uint64_t{times} * uint64_t(addBlocks(line(c + j), line(c + j + 1), w, times, blocks_));
    }
    s.finalCounts = countStates(line(c + (g - c) % period), w);
}

RuleStats RuleSurveyor::survey(uint32_t code) {
    if (code >= kRuleCodeCount) refuse("rule code " + std::to_string(code) + " is not from 0 to 1048575");
    RuleStats s;
    s.code = code;
    const RuleTable rule = ruleFromCode(code);
    const int w = p_.width, g = p_.generations;
    const int windowRows = std::min(p_.window, g);
    ++epoch_;
    changed_ = 0;  // blocks_ is left empty by the survey before
    inputEntropies_.clear();
    lineSums_.clear();
    int32_t end = g;
    std::copy(start_.begin(), start_.end(), line(0));
    // Per sum, where the count of the state its cells become sits in a
    // word of four 16-bit fields: a ring has fewer than 2^15 cells, so the
    // next line's counts are one sum of shifted values, with no branch on
    // the rule.
    std::array<uint32_t, 10> fieldOf;
    for (size_t n = 0; n < 10; ++n) fieldOf[n] = 16 * uint32_t(rule[n]);
    // The state counts of the current line. In the second half the sums of
    // one line give the counts of the next. Four values, not an array: the
    // compiler kept an array in memory, stored entry by entry and read back
    // whole, which waited for the stores.
    int32_t n0 = 0, n1 = 0, n2 = 0, n3 = 0;
    std::array<int32_t, 4> measured;
    const auto take = [&](const std::array<int32_t, 4>& c) { n0 = c[0], n1 = c[1], n2 = c[2], n3 = c[3]; };
    bool countsKnown = false;
    bool searching = true;
    defects_.start(g - windowRows + 1, g, false);
    bool tracking = false;
    for (int32_t t = 0;; ++t) {
        uint8_t* x = line(t);
        // The next line is grown in the same pass as the current one is
        // measured. Where this generation turns out to be the last, it is
        // not used. The sums go straight into their place in the list.
        const bool secondHalf = t > g / 2;
        std::array<uint32_t, 10>* sums = nullptr;
        if (!secondHalf) {
            stepCountingStates(x, line(t + 1), w, rule.data(), measured);
            take(measured);
        } else {
            if (!countsKnown) take(countStates(x, w));
            sums = &lineSums_.emplace_back();
            if (t < g) stepSummingNeighbourhoods(x, line(t + 1), w, rule.data(), uint32_t(n1 + 2 * n2 + 3 * n3), *sums);
            else sumHistogram(x, w, *sums);
        }
        if (s.uniformAt < 0 && (n0 == w || n1 == w || n2 == w || n3 == w)) s.uniformAt = t;
        bool found = false;
        if (searching) {
            const int32_t before =
                remember(t, uint64_t(uint32_t(n0)) | uint64_t(uint32_t(n1)) << 21 | uint64_t(uint32_t(n2)) << 42);
            found = before >= 0 && t - before <= p_.maxPeriod && findCycle(t, s);
            searching = !found;
        }
        if (t > g - windowRows) changed_ += uint64_t(addBlockRow(line(t - 1), x, w, blocks_));
        // Lines that died or entered a short cycle are not looked at for
        // defects (a long cycle, on a small ring, can be chaos that repeats).
        const bool lookedAt = s.uniformAt < 0 && (s.cycleAt < 0 || s.period > ClassThresholds{}.periodicCycle);
        if (t == defects_.firstNeeded()) tracking = lookedAt;
        if (tracking) defects_.push(t, x);
        if (t == g) s.finalCounts = {n0, n1, n2, n3};
        // After a cycle is found the lines are grown on only for the defects,
        // which look at how they move.
        if (t == g || (found && !(t < defects_.firstNeeded() ? lookedAt : tracking))) {
            end = t;
            break;
        }
        if (secondHalf) {
            uint64_t next = 0;
            for (size_t n = 0; n < 10; ++n) next += uint64_t{(*sums)[n]} << fieldOf[n];
            n0 = int32_t(next & 0xFFFF), n1 = int32_t(next >> 16 & 0xFFFF), n2 = int32_t(next >> 32 & 0xFFFF);
            n3 = int32_t(next >> 48);
            countsKnown = true;
        }
    }
    // Worked out here rather than line by line: the lines' sums of terms do
    // not wait for each other.
    for (const auto& sums : lineSums_) inputEntropies_.push_back(inputEntropyOf(sums));
    if (end < g) finishFromCycle(end, s);
    const double samples = double(windowRows) * w;
    // Relative to the states the window holds: a rule that keeps to two
    // states can be as disordered as one that uses all four.
    const std::array<uint32_t, 256> blocks = blocks_.take();
    // A state is in the window when some block that occurs holds it.
    uint32_t present = 0;
    for (size_t b = 0; b < blocks.size(); ++b) present |= (blocks[b] > 0 ? ~0u : 0u) & kBlockStates.of[b];
    const int states = std::popcount(present);
    double blockBits = 0;
    if (blockTerms_.empty()) blockBits = entropyBits(blocks, samples);
    else
        for (uint32_t n : blocks)
            if (n > 0) blockBits -= blockTerms_[n];
    s.entropy = states > 1 ? blockBits / (4.0 * std::log2(double(states))) : 0.0;
    s.activity = windowRows > 0 ? double(changed_) / samples : 0.0;
    double sum = 0;
    for (double e : inputEntropies_) sum += e;
    s.inputEntropy = sum / double(inputEntropies_.size());
    // Averaged over runs of a few generations first, so that what is left is
    // the slow swing of structures meeting and dying, not the noise of a
    // short line.
    const size_t run = 8, runs = std::max<size_t>(inputEntropies_.size() / run, 1);
    double squares = 0;
    for (size_t r = 0; r < runs; ++r) {
        const size_t from = r * run, to = std::min(inputEntropies_.size(), from + run);
        double mean = 0;
        for (size_t i = from; i < to; ++i) mean += inputEntropies_[i];
        mean /= double(to - from);
        squares += (mean - s.inputEntropy) * (mean - s.inputEntropy);
    }
    s.inputEntropySd = std::sqrt(squares / double(runs));
    if (tracking) s.defects = defects_.result().share;
    s.probed = needsProbe(s, p_);
    if (s.probed) {
        const int wide = p_.width * kProbeScale, long_ = p_.generations * kProbeScale;
        if (!probe_) probe_ = std::make_unique<RuleProbe>(wide, long_, int(kProbeWindow * long_));
        s.probe = probe_->run(rule, probeLine_);
    }
    s.ruleClass = classify(s, p_);
    // The moving share and the spread cost most of a probe and several: only
    // what looks complex so far is tried.
    if (s.ruleClass == RuleClass::Complex) {
        s.moving = probe_->moving(rule);
        s.ruleClass = classify(s, p_);
    }
    if (s.ruleClass == RuleClass::Complex) {
        s.spread = probe_->spread(rule);
        s.ruleClass = classify(s, p_);
    }
    s.complexity = complexityScore(s);
    return s;
}

RuleStats surveyRule(uint32_t code, const std::vector<int16_t>& startLine, const SurveyParams& params,
                     const std::vector<int16_t>& probeLine) {
    return RuleSurveyor(params, startLine, probeLine).survey(code);
}
