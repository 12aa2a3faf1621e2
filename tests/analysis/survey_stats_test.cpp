// The survey's measures as a library: what it refuses, and that a surveyor
// reused from rule to rule carries nothing over.
#include "analysis/survey_stats.h"

#include <stdexcept>
#include <string>

#include <gtest/gtest.h>

#include "engine/automaton.h"
#include "engine/rule_code.h"

namespace {

// Builds a line of `width` cells that repeats 0, 2, 0, 1, 3 every five cells. For example, i = 2
// gives 14 % 5 = 4, and % 4 folds that to 0, so every cell lies in 0..3.
std::vector<int16_t> ramp(int width) {
    std::vector<int16_t> line;
    for (int i = 0; i < width; ++i) line.push_back(int16_t(i * 7 % 5 % 4));
    return line;
}

// Each case breaks one input, and the test passes only if std::invalid_argument is thrown with the
// named word in its message. An input that is accepted is reported as a failure.
TEST(SurveyStats, ParametersAndLinesOutOfRangeAreRefusedByName) {
    struct Case {
        SurveyParams params;
        std::vector<int16_t> line;
        uint32_t code;
        const char* named;
    };
    // The fields are in the order width, generations, window, period, as the cases that change
    // each field in turn show. The line must then have exactly 16 cells.
    const SurveyParams ok{16, 8, 4, 8};
    std::vector<int16_t> five = ramp(16);
    // A state of 5 in one cell, and -1 in another line below, must be refused, although the rest
    // of each line is valid.
    five[9] = 5;
    std::vector<int16_t> negative = ramp(16);
    negative[0] = -1;
    const Case cases[] = {
        {{1, 8, 4, 8}, ramp(1), 0, "width"},
        {{32768, 8, 4, 8}, ramp(32768), 0, "width"},
        {ok, ramp(15), 0, "cells"},
        {ok, ramp(17), 0, "cells"},
        {ok, five, 0, "state"},
        {ok, negative, 0, "state"},
        {{16, 0, 4, 8}, ramp(16), 0, "generations"},
        {{16, 8, 0, 8}, ramp(16), 0, "window"},
        {{16, 8, 4, 0}, ramp(16), 0, "period"},
        {ok, ramp(16), kRuleCodeCount, "rule code"},
    };
    // surveyRule either returns or throws. Its result is ignored here, because only the throw and
    // its message matter.
    for (const Case& c : cases) {
        try {
            surveyRule(c.code, c.line, c.params);
            ADD_FAILURE() << "accepted, expected a complaint about " << c.named;
        } catch (const std::invalid_argument& e) {
            EXPECT_NE(std::string(e.what()).find(c.named), std::string::npos) << e.what();
        }
    }
    // These bracket the accepted ranges. The last code below kRuleCodeCount is accepted, and so is
    // width 2, the smallest width that is not refused, with one generation, window and period.
    EXPECT_EQ(surveyRule(kRuleCodeCount - 1, ramp(16), ok).code, kRuleCodeCount - 1);
    EXPECT_EQ(surveyRule(0, ramp(2), {2, 1, 1, 1}).uniformAt, 1);

    // The probe's line, when given, has twice the cells, all states.
    std::vector<int16_t> wideFive = ramp(32);
    // A probe line of the right length (32 = 2 × 16) is made invalid only by its state 4. This
    // shows that probe cells are checked for state as well as for count.
    wideFive[20] = 4;
    // Lengths 16 and 33 each miss 2 × width and must name the probe line. The third case must name
    // the state instead.
    for (const auto& [probe, named] : {std::pair{ramp(16), "probe line"}, std::pair{ramp(33), "probe line"},
                                       std::pair{wideFive, "state"}}) {
        try {
            surveyRule(0, ramp(16), ok, probe);
            ADD_FAILURE() << "accepted a probe line of " << probe.size() << " cells";
        } catch (const std::invalid_argument& e) {
            EXPECT_NE(std::string(e.what()).find(named), std::string::npos) << e.what();
        }
    }
    // The probe line is accepted at exactly twice the width and leaves the surveyed code
    // unchanged.
    EXPECT_EQ(surveyRule(4, ramp(16), ok, ramp(32)).code, 4u);
}

TEST(SurveyStats, ASurveyorReusedFromRuleToRuleGivesWhatAFreshOneGives) {
    // A 97-cell line over 300 generations gives the rules room to show their behaviour. The window
    // is 40 and the period 64.
    const SurveyParams params{97, 300, 40, 64};
    const std::vector<int16_t> start = ramp(97);
    // Complex, periodic, uniform and disordered rules in turn, and the first again.
    const char* const rules[] = {"0231123003", "1022220010", "0000000000", "0203310000", "0120133230", "0231123003"};
    // One surveyor is built once and used for all six rules. Each of its results must match a
    // fresh surveyRule call on the same code, start and parameters.
    RuleSurveyor reused(params, start);
    for (const char* digits : rules) {
        // Each digit string is parsed, dereferenced and turned into its rule code. The first rule
        // comes back last, so any state left in the surveyor would show up as a changed measure.
        const uint32_t code = codeFromRule(*parseRuleDigits(digits));
        const RuleStats a = reused.survey(code), b = surveyRule(code, start, params);
        EXPECT_EQ(a.code, code);
        // The doubles are compared with EXPECT_EQ, not a tolerance, so the reused results must
        // equal the fresh ones exactly.
        EXPECT_EQ(a.finalCounts, b.finalCounts) << digits;
        EXPECT_EQ(a.uniformAt, b.uniformAt) << digits;
        EXPECT_EQ(a.cycleAt, b.cycleAt) << digits;
        EXPECT_EQ(a.period, b.period) << digits;
        EXPECT_EQ(a.shift, b.shift) << digits;
        EXPECT_EQ(a.entropy, b.entropy) << digits;
        EXPECT_EQ(a.activity, b.activity) << digits;
        EXPECT_EQ(a.inputEntropy, b.inputEntropy) << digits;
        EXPECT_EQ(a.inputEntropySd, b.inputEntropySd) << digits;
        EXPECT_EQ(a.defects, b.defects) << digits;
        EXPECT_EQ(a.probed, b.probed) << digits;
        EXPECT_EQ(a.probe.share, b.probe.share) << digits;
        EXPECT_EQ(a.probe.coherence, b.probe.coherence) << digits;
        EXPECT_EQ(a.probe.crossing, b.probe.crossing) << digits;
        EXPECT_EQ(a.moving, b.moving) << digits;
        EXPECT_EQ(a.spread, b.spread) << digits;
        EXPECT_EQ(a.complexity, b.complexity) << digits;
        EXPECT_EQ(a.ruleClass, b.ruleClass) << digits;
        // classify, run on the surveyed stats, must give back the class the survey stored, so both
        // reach the class the same way.
        EXPECT_EQ(classify(a, params), a.ruleClass) << digits;
    }
}

// The class of probed statistics, each case one step from a complex line.
TEST(SurveyStats, TheClassTestsComeInTheirOrder) {
    const SurveyParams params;
    // The base stats that every case starts from: a defect share of 0.2, probed, and probe share,
    // coherence and crossing of 0.1, 0.5 and 0.3. These classify as Complex.
    RuleStats meeting;
    meeting.defects = 0.2;
    meeting.probed = true;
    meeting.probe = {0.1, 0.5, 0.3};
    struct Case {
        const char* what;
        // A plain function pointer works here because the case lambdas capture nothing and so
        // convert to it.
        void (*change)(RuleStats&);
        RuleClass want;
    };
    const Case cases[] = {
        {"crossing defects on a background", [](RuleStats&) {}, RuleClass::Complex},
        {"a change that spreads slowly", [](RuleStats& s) { s.spread = 0.2; }, RuleClass::Complex},
        {"defects that are mostly not still", [](RuleStats& s) { s.moving = 0.07; }, RuleClass::Complex},
        {"defects left as slowly repeating still columns", [](RuleStats& s) { s.moving = 0; },
         RuleClass::Periodic},
        {"still columns before a fast spread", [](RuleStats& s) { s.moving = 0, s.spread = 0.8; },
         RuleClass::Periodic},
        {"a change that spreads fast", [](RuleStats& s) { s.spread = 0.8; }, RuleClass::Disordered},
        {"fast spread in a short cycle", [](RuleStats& s) { s.spread = 0.8, s.cycleAt = 100, s.period = 2; },
         RuleClass::Periodic},
        {"a short cycle, defects in many motions", [](RuleStats& s) { s.cycleAt = 100, s.period = 2; },
         RuleClass::Complex},
        {"a short cycle, defects sorted into one drift",
         [](RuleStats& s) { s.cycleAt = 100, s.period = 2, s.probe.coherence = 0.9; }, RuleClass::Periodic},
        {"one drift in a long cycle", [](RuleStats& s) { s.cycleAt = 100, s.period = 40, s.probe.coherence = 0.9; },
         RuleClass::Complex},
        {"defects that drift together", [](RuleStats& s) { s.probe.crossing = 0.01; }, RuleClass::Periodic},
        {"defects in no common motion", [](RuleStats& s) { s.probe.coherence = 0.1; }, RuleClass::Disordered},
        {"mostly defects", [](RuleStats& s) { s.probe.share = 0.7; }, RuleClass::Disordered},
        {"almost no defects", [](RuleStats& s) { s.probe.share = 0.001; }, RuleClass::Periodic},
        {"not probed, mostly defects", [](RuleStats& s) { s.probed = false, s.defects = 0.7; }, RuleClass::Disordered},
        {"not probed, settled", [](RuleStats& s) { s.probed = false, s.defects = 0.01; }, RuleClass::Periodic},
        {"uniform", [](RuleStats& s) { s.uniformAt = 10; }, RuleClass::Uniform},
    };
    for (const Case& c : cases) {
        // Each case changes a fresh copy of the base stats, so no change carries over to later
        // cases.
        RuleStats s = meeting;
        c.change(s);
        EXPECT_EQ(classify(s, params), c.want) << c.what;
        // Only what is complex scores much; a sorted, still or fast line scores nothing.
        if (c.want == RuleClass::Complex) {
            EXPECT_GT(complexityScore(s), 50.0) << c.what;
        } else if (std::string(c.what).find("sorted") != std::string::npos || s.moving == 0 || s.spread > 0.6) {
            EXPECT_EQ(complexityScore(s), 0.0) << c.what;
        }
    }
}

}  // namespace
