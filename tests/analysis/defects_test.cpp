// The background filter and the motion of defects: every step kernel gives
// what a cell-by-cell reading of the definitions gives, and pictures whose
// defects are known read as they should.
#include "analysis/defects.h"

#include <algorithm>
#include <cstdlib>

#include <gtest/gtest.h>

#include "analysis/survey_stats.h"
#include "engine/step_kernel.h"

namespace {

using Rows = std::vector<std::vector<int16_t>>;

// Rows 0..count-1 of a rule grown from a line that varies the states.
Rows grown(uint32_t code, int width, int count) {
    Rows rows(1, std::vector<int16_t>(static_cast<size_t>(width)));
    uint32_t seed = 12345;
    for (auto& cell : rows[0]) cell = int16_t((seed = seed * 1103515245u + 12345u) >> 16 & 3);
    const RuleTable rule = ruleFromCode(code);
    while (int(rows.size()) < count) {
        std::vector<int16_t> next(static_cast<size_t>(width));
        stepLineReference(rows.back().data(), next.data(), width, rule.data());
        rows.push_back(next);
    }
    return rows;
}

// The definitions, cell by cell.
struct Reference {
    const Rows& rows;
    int width;
    int periods = kDefectPeriods;
    int16_t at(int t, int i) const { return rows[size_t(t)][size_t(((i % width) + width) % width)]; }
    bool defect(int t, int i) const {
        for (int p = 1; p <= periods; ++p) {
            bool same = true;
            for (int dt = 0; dt < 2 && same; ++dt)
                for (int di = -1; di <= 1 && same; ++di) same = at(t - dt, i + di) == at(t - dt - p, i + di);
            if (same) return false;
        }
        return true;
    }
    DefectStats stats(int firstLooked, int lastRow) const {
        std::vector<int> looked;
        for (int t = lastRow; t >= firstLooked; t -= kDefectStride) looked.insert(looked.begin(), t);
        auto defects = [&](int t) {
            std::vector<bool> d(static_cast<size_t>(width));
            for (int i = 0; i < width; ++i) d[size_t(i)] = defect(t, i);
            return d;
        };
        double cells = 0, count = 0, paired = 0, chance = 0;
        std::vector<double> overlap(2 * kDefectLag + 1);
        std::vector<std::pair<std::vector<bool>, std::vector<bool>>> pairs;
        for (int t : looked) {
            const auto d = defects(t);
            cells += width;
            count += double(std::count(d.begin(), d.end(), true));
            const auto before = defects(t - kDefectLag);
            const double n = double(std::count(d.begin(), d.end(), true));
            paired += n;
            chance += n * double(std::count(before.begin(), before.end(), true)) / width;
            for (int s = -kDefectLag; s <= kDefectLag; ++s)
                for (int i = 0; i < width; ++i)
                    overlap[size_t(s + kDefectLag)] += d[size_t(i)] && before[size_t(((i - s) % width + width) % width)];
            pairs.emplace_back(d, before);
        }
        DefectStats s;
        s.share = count / cells;
        if (paired == 0) return s;
        const int best = int(std::max_element(overlap.begin(), overlap.end()) - overlap.begin());
        s.coherence = std::clamp((overlap[size_t(best)] - chance) / (paired - chance), 0.0, 1.0);
        double off = 0;
        for (const auto& [d, before] : pairs)
            for (int i = 0; i < width; ++i) {
                bool near = false;
                for (int k = -2; k <= 2; ++k)
                    near = near || before[size_t(((i - (best - kDefectLag) + k) % width + width) % width)];
                off += d[size_t(i)] && !near;
            }
        s.crossing = off / paired;
        return s;
    }
};

DefectStats tracked(const Rows& rows, int firstLooked, int lastRow, int periods = kDefectPeriods) {
    DefectTracker tracker(int(rows[0].size()), periods);
    tracker.start(firstLooked, lastRow, true);
    for (int t = 0; t <= lastRow; ++t) {
        const std::vector<uint8_t> row(rows[size_t(t)].begin(), rows[size_t(t)].end());
        tracker.push(t, row.data());
    }
    return tracker.result();
}

TEST(Defects, EveryKernelCountsWhatTheDefinitionsCount) {
    struct Case {
        uint32_t code;
        int width;
    };
    // Widths around the 64-cell words and the vectors of four words; rules
    // with walls, gliders and chaos.
    const Case cases[] = {{801144, 2},   {801144, 3},   {245028, 63},  {245028, 64},  {68257, 65},
                          {801144, 127}, {447144, 128}, {1992, 129},   {801144, 200}, {278144, 255},
                          {278144, 256}, {68257, 257},  {245028, 320}, {447144, 511}, {68257, 512},
                          {801144, 513}};
    // The survey's backgrounds, and the longer periods of still columns;
    // the definitions are read once per case, each kernel against them.
    struct Want {
        uint32_t code;
        Rows rows;
        int periods, first, last;
        DefectStats stats;
    };
    std::vector<Want> wants;
    for (const Case& c : cases)
        for (int periods : {kDefectPeriods, kStillPeriods}) {
            const int last = periods + 87, first = last - 49;
            Rows rows = grown(c.code, c.width, last + 1);
            const DefectStats stats = Reference{rows, c.width, periods}.stats(first, last);
            wants.push_back({c.code, std::move(rows), periods, first, last, stats});
        }
    const StepKernel before = activeStepKernel();
    for (StepKernel k : {StepKernel::Portable, StepKernel::SSE2, StepKernel::AVX2, StepKernel::AVX512}) {
        if (!setStepKernel(k)) continue;
        for (const Want& w : wants) {
            const DefectStats got = tracked(w.rows, w.first, w.last, w.periods);
            const std::string what = std::to_string(w.code) + " at width " + std::to_string(w.rows[0].size()) +
                                     ", kernel " + std::to_string(int(k)) + ", periods " + std::to_string(w.periods);
            EXPECT_DOUBLE_EQ(got.share, w.stats.share) << what;
            EXPECT_DOUBLE_EQ(got.coherence, w.stats.coherence) << what;
            EXPECT_DOUBLE_EQ(got.crossing, w.stats.crossing) << what;
        }
    }
    setStepKernel(before);
}

// Hand-made pictures: a background with a period, and what moves on it.
Rows drawn(int width, int count, auto cell) {
    Rows rows(static_cast<size_t>(count), std::vector<int16_t>(static_cast<size_t>(width)));
    for (int t = 0; t < count; ++t)
        for (int i = 0; i < width; ++i) rows[size_t(t)][size_t(i)] = int16_t(cell(t, i));
    return rows;
}

TEST(Defects, PicturesReadAsTheirMotion) {
    const int w = 256, n = 200;
    auto wrap = [w](int i) { return ((i % w) + w) % w; };
    // Stripes in time (period 2) with nothing on them.
    const DefectStats still = tracked(drawn(w, n, [](int t, int) { return t % 2; }), 100, n - 1);
    EXPECT_EQ(still.share, 0.0);
    // Three gliders drifting right side by side: defects that all follow one motion.
    const DefectStats drift = tracked(drawn(w, n, [&](int t, int i) {
        return (wrap(i - t) % 80 < 2) ? 3 : 0;
    }), 100, n - 1);
    EXPECT_GT(drift.share, 0.0);
    EXPECT_LT(drift.share, 0.1);
    EXPECT_GT(drift.coherence, 0.9);
    EXPECT_EQ(drift.crossing, 0.0);
    // Gliders going both ways through each other: a second motion crosses the first.
    const DefectStats both = tracked(drawn(w, n, [&](int t, int i) {
        return (wrap(i - t) % 80 < 2) ? 3 : (wrap(i + t) % 64 < 2) ? 2 : 0;
    }), 100, n - 1);
    EXPECT_GT(both.crossing, 0.3);
    uint32_t seed = 7;
    auto random = [&seed] { return int((seed = seed * 1103515245u + 12345u) >> 16 & 0x7FFF); };
    // A band of noise that stays in place: defects that stand still, all
    // carried by the motion "none".
    const DefectStats band = tracked(drawn(w, n, [&](int, int i) { return i >= 100 && i < 110 ? random() % 4 : 0; }),
                                     100, n - 1);
    EXPECT_GT(band.share, 0.0);
    EXPECT_GT(band.coherence, 0.9);
    EXPECT_LT(band.crossing, ClassThresholds{}.crossingDefects);
    // A wider band repeating every 48 rows: defects to the survey's
    // background, still to the longer periods; a glider going round the
    // ring beside it stays a defect to both.
    std::vector<int> column(48 * 20);
    for (int& cell : column) cell = random() % 4;
    const Rows slow = drawn(w, n, [&](int t, int i) {
        return i >= 100 && i < 120 ? column[size_t(t % 48 * 20 + i - 100)] : wrap(i - t) < 2 ? 3 : 0;
    });
    const int first = kStillPeriods + 1;
    const DefectStats fast = tracked(slow, first, n - 1), longer = tracked(slow, first, n - 1, kStillPeriods);
    EXPECT_GT(fast.share, longer.share + 0.03);
    EXPECT_GT(longer.share, 0.0);
    EXPECT_LT(tracked(slow, first, n - 1, 48).share, fast.share - 0.03);
    EXPECT_GT(tracked(slow, first, n - 1, 47).share, longer.share + 0.03);
    // Specks strewn anywhere: defects that follow no common motion (a speck
    // that happens to repeat one within 32 rows above it passes for
    // background, the others do not).
    const DefectStats specks = tracked(drawn(w, n, [&](int, int) { return random() % 40 == 0 ? 1 : 0; }), 100, n - 1);
    EXPECT_GT(specks.share, 0.05);
    EXPECT_LT(specks.coherence, 0.1);
}

TEST(Defects, AChangeSpreadsAtFullSpeedInAnAdditiveRuleAndNotAtAllWhereEverythingDies) {
    std::vector<int16_t> line(64);
    uint32_t seed = 99;
    for (auto& cell : line) cell = int16_t((seed = seed * 1103515245u + 12345u) >> 16 & 3);
    RuleProbe probe(64, 64, 24);
    ASSERT_EQ(probe.spreadSteps(), 16);
    // The sum modulo 4: a change moves out one cell a generation each way,
    // with the edge of its cone always changed, so every arc is 2 x 16 + 1.
    const RuleTable additive = ruleFromCode(codeFromRule({0, 1, 2, 3, 0, 1, 2, 3, 0, 1}));
    probe.run(additive, line);
    EXPECT_EQ(probe.spread(additive), 1.0);
    const RuleTable dies = ruleFromCode(0);
    probe.run(dies, line);
    EXPECT_EQ(probe.spread(dies), 0.0);
    // On a ring too small for a whole cone, the arc is still the ring's at most.
    RuleProbe tiny(4, 8, 4);
    tiny.run(additive, {1, 2, 3, 0});
    EXPECT_GE(tiny.spread(additive), 0.0);
    EXPECT_LE(tiny.spread(additive), 1.0);
}

}  // namespace

namespace {

// The spread by its definition: the whole ring grown again for every change.
double spreadOfWholeRings(const RuleTable& rule, const std::vector<int16_t>& line, int generations, int window) {
    const int width = int(line.size()), steps = std::min(width, generations) / 4;
    if (steps < 1) return 0;
    const auto growFrom = [&](std::vector<int16_t> cells, int count) {
        std::vector<int16_t> next(cells.size());
        for (int t = 0; t < count; ++t) {
            stepLineReference(cells.data(), next.data(), width, rule.data());
            cells.swap(next);
        }
        return cells;
    };
    const std::vector<int16_t> start = growFrom(line, generations - window);
    const std::vector<int16_t> unchanged = growFrom(start, steps);
    double sum = 0;
    for (int k = 0; k < kSpreadChanges; ++k) {
        std::vector<int16_t> changed = start;
        const size_t at = size_t((int64_t(2 * k + 1) * width) / (2 * kSpreadChanges));
        changed[at] = int16_t((changed[at] + 1 + k % 3) % 4);
        changed = growFrom(changed, steps);
        int first = -1, last = -1, gap = 0;
        for (int i = 0; i < width; ++i) {
            if (changed[size_t(i)] == unchanged[size_t(i)]) continue;
            if (first < 0) first = i;
            else gap = std::max(gap, i - last);
            last = i;
        }
        if (first < 0) continue;
        gap = std::max(gap, width - last + first);
        sum += double(width - gap + 1) / double(2 * steps + 1);
    }
    return sum / kSpreadChanges;
}

// Only the cells a change can reach are grown again: every ring, wide or
// barely wider than the widest reach (5 and 10 cells), and the rings too
// narrow for it, must still give what growing whole rings gives.
TEST(Defects, TheSpreadEqualsGrowingTheWholeRingForEveryChange) {
    struct Case {
        int width, generations, window;
    };
    const Case cases[] = {{4, 8, 4}, {5, 20, 8}, {6, 8, 4}, {10, 40, 16}, {11, 8, 4}, {64, 64, 24}, {97, 300, 100},
                          {512, 512, 192}};
    uint32_t seed = 4242;
    const auto random = [&seed] { return (seed = seed * 1103515245u + 12345u) >> 16; };
    for (const Case& c : cases) {
        RuleProbe probe(c.width, c.generations, c.window);
        for (int trial = 0; trial < 6; ++trial) {
            std::vector<int16_t> line(size_t(c.width));
            for (auto& cell : line) cell = int16_t(random() & 3);
            const RuleTable rule = ruleFromCode(trial == 0 ? codeFromRule({0, 1, 2, 3, 0, 1, 2, 3, 0, 1})
                                                           : (random() << 4 ^ random()) % kRuleCodeCount);
            probe.run(rule, line);
            EXPECT_EQ(probe.spread(rule), spreadOfWholeRings(rule, line, c.generations, std::min(c.window, c.generations)))
                << "width " << c.width << " trial " << trial;
        }
    }
}

}  // namespace
