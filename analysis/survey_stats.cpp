#include "analysis/survey_stats.h"

#include <algorithm>
#include <bit>
#include <cmath>
#include <cstring>
#include <stdexcept>
#include <string>

#include "engine/rule_code.h"
#include "engine/step_kernel.h"

namespace {

// States 1..3 counted with comparisons the compiler turns into vector code;
// state 0 is what is left.
std::array<int32_t, 4> countStates(const int16_t* x, int width) {
    int32_t c1 = 0, c2 = 0, c3 = 0;
    for (int i = 0; i < width; ++i) {
        c1 += x[i] == 1;
        c2 += x[i] == 2;
        c3 += x[i] == 3;
    }
    return {width - c1 - c2 - c3, c1, c2, c3};
}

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

// The entropy of the neighbourhood sums of a line, as a share of the
// largest possible (all ten sums equally often).
double inputEntropy(const int16_t* x, int width) {
    uint32_t h[4][16] = {};
    const int last = width - 1;
    h[0][x[last] + x[0] + x[1]]++;
    int i = 1;
    for (; i + 4 <= last; i += 4) {
        h[0][x[i - 1] + x[i] + x[i + 1]]++;
        h[1][x[i] + x[i + 1] + x[i + 2]]++;
        h[2][x[i + 1] + x[i + 2] + x[i + 3]]++;
        h[3][x[i + 2] + x[i + 3] + x[i + 4]]++;
    }
    for (; i < last; ++i) h[0][x[i - 1] + x[i] + x[i + 1]]++;
    h[0][x[last - 1] + x[last] + x[0]]++;
    std::array<uint32_t, 10> sums{};
    for (int s = 0; s < 10; ++s) sums[s] = h[0][s] + h[1][s] + h[2][s] + h[3][s];
    return entropyBits(sums, width) / std::log2(10.0);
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
bool equalShifted(const int16_t* a, const int16_t* b, int width, int k) {
    const size_t cell = sizeof(int16_t);
    return std::memcmp(a + k, b, (width - k) * cell) == 0 && std::memcmp(a, b + width - k, k * cell) == 0;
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
    if (s.cycleAt >= 0) return s.cycleAt > t.longTransient * p.generations;
    return s.defects <= t.probedDefects;
}

RuleClass classify(const RuleStats& s, const SurveyParams&, const ClassThresholds& t) {
    if (s.uniformAt >= 0) return RuleClass::Uniform;
    const bool cycled = s.cycleAt >= 0;
    if (!s.probed) return cycled ? RuleClass::Periodic : RuleClass::Disordered;
    const DefectStats& d = s.probe;
    if (d.share > t.disorderedDefects || d.coherence < t.coherentMotion)
        return cycled ? RuleClass::Periodic : RuleClass::Disordered;
    if (d.share < t.fewDefects || d.turnover < t.movingDefects || d.crossing < t.crossingDefects)
        return RuleClass::Periodic;
    return RuleClass::Complex;
}

double complexityScore(const RuleStats& s, const ClassThresholds& t) {
    if (!s.probed) return 0;
    const DefectStats& d = s.probe;
    auto ramp = [](double x) { return std::clamp(x, 0.0, 1.0); };
    // Each factor climbs from 0 to 1 around its threshold of the class.
    const double some = ramp(d.share / (2 * t.fewDefects));
    const double ordered = ramp((t.disorderedDefects + 0.15 - d.share) / 0.2);
    const double moving = ramp(d.turnover / (2 * t.movingDefects));
    const double meeting = ramp(d.crossing / (2.5 * t.crossingDefects));
    const double background = ramp((d.coherence - t.coherentMotion / 2) / t.coherentMotion);
    return 100 * some * ordered * moving * meeting * background;
}

RuleSurveyor::RuleSurveyor(const SurveyParams& params, std::vector<int16_t> startLine, std::vector<int16_t> probeLine)
    : p_(checked(params, startLine)), start_(std::move(startLine)), slots_(p_.maxPeriod + 1), defects_(p_.width),
      probeLine_(std::move(probeLine)) {
    if (!probeLine_.empty()) {
        if (probeLine_.size() != static_cast<size_t>(p_.width) * kProbeScale)
            refuse("the probe line has " + std::to_string(probeLine_.size()) + " cells, not " +
                   std::to_string(kProbeScale) + " x width " + std::to_string(p_.width));
        if (!std::all_of(probeLine_.begin(), probeLine_.end(), [](int16_t cell) { return cell >= 0 && cell <= 3; }))
            refuse("the probe line has a cell that is not a state 0 to 3");
    }
    const size_t w = static_cast<size_t>(p_.width);
    history_.resize(w * static_cast<size_t>(slots_));
    sameBefore_.resize(static_cast<size_t>(slots_));
    canon_.resize(static_cast<size_t>(slots_));
    const size_t table = std::bit_ceil(2 * (static_cast<size_t>(p_.generations) + 1));
    tableKey_.resize(table);
    tableGeneration_.resize(table);
    tableEpoch_.resize(table, 0);
    // Any odd base: the hash only has to tell lines apart, and every match
    // is checked cell by cell.
    base_ = 0x9E3779B97F4A7C15ull;
    uint64_t power = 1;
    for (size_t i = 0; i < w; ++i) power *= base_;
    basePowerWidth_ = power;
    uint64_t state = 0x2545F4914F6CDD1Dull;  // splitmix64: any fixed, well-mixed values will do
    for (uint64_t& v : groupValue_) {
        uint64_t z = (state += 0x9E3779B97F4A7C15ull);
        z = (z ^ (z >> 30)) * 0xBF58476D1CE4E5B9ull;
        z = (z ^ (z >> 27)) * 0x94D049BB133111EBull;
        v = z ^ (z >> 31);
    }
    inputEntropies_.reserve(static_cast<size_t>(p_.generations));
    if (!probeLine_.empty()) return;
    // The start line, then cells of a generator seeded from it, so that the
    // same start line always gives the same probe.
    uint64_t seed = 0x6A09E667F3BCC908ull;
    for (int16_t c : start_) seed = (seed ^ uint64_t(c)) * 0x100000001B3ull;
    probeLine_ = start_;
    probeLine_.resize(w * kProbeScale);
    for (size_t i = w; i < probeLine_.size(); ++i) {
        uint64_t z = (seed += 0x9E3779B97F4A7C15ull);
        z = (z ^ (z >> 30)) * 0xBF58476D1CE4E5B9ull;
        z = (z ^ (z >> 27)) * 0x94D049BB133111EBull;
        probeLine_[i] = int16_t((z ^ (z >> 31)) >> 62);
    }
}

int16_t* RuleSurveyor::line(int32_t generation) {
    return history_.data() + static_cast<size_t>(generation % slots_) * static_cast<size_t>(p_.width);
}

// The sum of a random value per group of four neighbouring cells: equal for
// lines that are rotations of each other, and cheap enough to rule out most
// of the other lines with the same counts before their rotations are hashed.
uint64_t RuleSurveyor::groupHash(int32_t generation) {
    Canon& c = canon_[static_cast<size_t>(generation % slots_)];
    if (c.gramsOf == generation) return c.grams;
    const int16_t* x = line(generation);
    const int w = p_.width;
    auto group = [&](int i) {
        auto at = [&](int k) { return size_t(x[k % w]); };
        return at(i) << 6 | at(i + 1) << 4 | at(i + 2) << 2 | at(i + 3);
    };
    uint64_t sum[2] = {0, 0};
    int i = 0;
    for (; i + 5 <= w; i += 2) {
        sum[0] += groupValue_[size_t(x[i] << 6 | x[i + 1] << 4 | x[i + 2] << 2 | x[i + 3])];
        sum[1] += groupValue_[size_t(x[i + 1] << 6 | x[i + 2] << 4 | x[i + 3] << 2 | x[i + 4])];
    }
    for (; i < w; ++i) sum[0] += groupValue_[group(i)];
    c.gramsOf = generation;
    c.grams = sum[0] + sum[1];
    return c.grams;
}

// The smallest polynomial hash over all rotations of the line, and the
// first rotation that gives it: lines that are rotations of each other get
// the same hash, and the difference of their rotations is the shift.
const RuleSurveyor::Canon& RuleSurveyor::canonical(int32_t generation) {
    Canon& c = canon_[static_cast<size_t>(generation % slots_)];
    if (c.generation == generation) return c;
    const int16_t* x = line(generation);
    const int w = p_.width;
    uint64_t h = 0;
    for (int i = 0; i < w; ++i) h = h * base_ + static_cast<uint64_t>(x[i]);
    uint64_t best = h;
    int32_t at = 0;
    const uint64_t drop = basePowerWidth_ - 1;
    for (int r = 0; r + 1 < w; ++r) {
        h = h * base_ - static_cast<uint64_t>(x[r]) * drop;
        if (h < best) {
            best = h;
            at = r + 1;
        }
    }
    c.generation = generation;
    c.hash = best;
    c.rotation = at;
    return c;
}

int32_t RuleSurveyor::spatialPeriod(const int16_t* x) const {
    const int w = p_.width;
    for (int d = 1; d < w; ++d)
        if (w % d == 0 && equalShifted(x, x, w, d)) return d;
    return w;
}

void RuleSurveyor::remember(int32_t generation, uint64_t key) {
    const size_t mask = tableKey_.size() - 1;
    size_t i = static_cast<size_t>((key * 0x9E3779B97F4A7C15ull) >> 20) & mask;
    while (tableEpoch_[i] == epoch_ && tableKey_[i] != key) i = (i + 1) & mask;
    sameBefore_[static_cast<size_t>(generation % slots_)] = tableEpoch_[i] == epoch_ ? tableGeneration_[i] : -1;
    tableEpoch_[i] = epoch_;
    tableKey_[i] = key;
    tableGeneration_[i] = generation;
}

// Looks for an earlier line, at most maxPeriod generations back, of which
// this one is a rotation. Only lines with the same state counts can be, so
// only those are hashed and compared.
bool RuleSurveyor::findCycle(int32_t t, RuleStats& s) {
    const int w = p_.width;
    for (int32_t c = sameBefore_[static_cast<size_t>(t % slots_)]; c >= 0 && t - c <= p_.maxPeriod;
         c = sameBefore_[static_cast<size_t>(c % slots_)]) {
        if (groupHash(t) != groupHash(c)) continue;
        const Canon now = canonical(t);
        const Canon& then = canonical(c);
        if (now.hash != then.hash) continue;
        // Equal rotations: line(t) is line(c) moved k cells to the right.
        const int k = ((now.rotation - then.rotation) % w + w) % w;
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

// Four histograms, one per cell modulo 4: in a quiet region every block is
// the same, and counting them all in one place would make each count wait
// for the one before.
void RuleSurveyor::windowPair(const int16_t* above, const int16_t* row) {
    const int w = p_.width;
    auto block = [&](int i, int j) { return size_t(above[i] << 6 | above[j] << 4 | row[i] << 2 | row[j]); };
    uint64_t changed = 0;
    int i = 0;
    for (; i + 4 < w; i += 4) {
        blocks_[0][block(i, i + 1)]++;
        blocks_[1][block(i + 1, i + 2)]++;
        blocks_[2][block(i + 2, i + 3)]++;
        blocks_[3][block(i + 3, i + 4)]++;
    }
    for (; i + 1 < w; ++i) blocks_[0][block(i, i + 1)]++;
    blocks_[0][block(w - 1, 0)]++;
    for (int k = 0; k < w; ++k) changed += above[k] != row[k];
    changed_ += changed;
}

RuleStats RuleSurveyor::survey(uint32_t code) {
    if (code >= kRuleCodeCount) refuse("rule code " + std::to_string(code) + " is not from 0 to 1048575");
    RuleStats s;
    s.code = code;
    const RuleTable rule = ruleFromCode(code);
    const int w = p_.width, g = p_.generations;
    const int windowRows = std::min(p_.window, g);
    ++epoch_;
    for (Canon& c : canon_) c.generation = c.gramsOf = -1;
    for (auto& part : blocks_) part.fill(0);
    changed_ = 0;
    inputEntropies_.clear();
    std::copy(start_.begin(), start_.end(), line(0));
    bool searching = true;
    defects_.start(g - windowRows + 1, g, false);
    bool tracking = false;
    for (int32_t t = 0; t <= g; ++t) {
        int16_t* x = line(t);
        const std::array<int32_t, 4> counts = countStates(x, w);
        if (s.uniformAt < 0 && std::find(counts.begin(), counts.end(), w) != counts.end()) s.uniformAt = t;
        if (searching) {
            remember(t, uint64_t(uint32_t(counts[0])) | uint64_t(uint32_t(counts[1])) << 21 |
                            uint64_t(uint32_t(counts[2])) << 42);
            searching = !findCycle(t, s);
        }
        if (t > g / 2) inputEntropies_.push_back(inputEntropy(x, w));
        if (t > g - windowRows) windowPair(line(t - 1), x);
        // Lines that died or cycled are not looked at for defects.
        if (t == defects_.firstNeeded()) tracking = s.uniformAt < 0 && s.cycleAt < 0;
        if (tracking) defects_.push(t, x);
        if (t == g) {
            s.finalCounts = counts;
        } else {
            stepLine(x, line(t + 1), w, rule.data());
        }
    }
    const double samples = double(windowRows) * w;
    // Relative to the states the window holds: a rule that keeps to two
    // states can be as disordered as one that uses all four.
    std::array<uint32_t, 256> blocks{};
    for (const auto& part : blocks_)
        for (size_t b = 0; b < blocks.size(); ++b) blocks[b] += part[b];
    std::array<uint32_t, 4> used{};
    for (size_t b = 0; b < blocks.size(); ++b)
        for (int cell = 0; cell < 4; ++cell) used[(b >> (2 * cell)) & 3] += blocks[b];
    const auto states = std::count_if(used.begin(), used.end(), [](uint32_t n) { return n > 0; });
    s.entropy = states > 1 ? entropyBits(blocks, samples) / (4.0 * std::log2(double(states))) : 0.0;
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
    s.complexity = complexityScore(s);
    s.ruleClass = classify(s, p_);
    return s;
}

RuleStats surveyRule(uint32_t code, const std::vector<int16_t>& startLine, const SurveyParams& params,
                     const std::vector<int16_t>& probeLine) {
    return RuleSurveyor(params, startLine, probeLine).survey(code);
}
