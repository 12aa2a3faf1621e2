// Survey statistics on rules whose behaviour is known, and results that do
// not depend on threads or shards.
#include "analysis/survey_stats.h"

#include <sstream>

#include "engine/rule_code.h"
#include "headless/survey_run.h"
#include "headless_fixture.h"

namespace {

using namespace headlesstest;

std::vector<std::string> fields(const std::string& line) {
    std::vector<std::string> out;
    std::stringstream in(line);
    for (std::string f; std::getline(in, f, ',');) out.push_back(f);
    if (!line.empty() && line.back() == ',') out.push_back("");
    return out;
}

std::vector<int16_t> repeated(const char* pattern, int width) {
    std::vector<int16_t> line;
    for (int i = 0; i < width; ++i) line.push_back(int16_t(pattern[i % std::strlen(pattern)] - '0'));
    return line;
}

TEST(Survey, KnownRulesGetTheirBehaviourAndClass) {
    struct Case {
        const char* rule;
        const char* uniformAt;
        const char* cycle;  // cycle_at,period,shift
        const char* ruleClass;
    };
    const Case cases[] = {
        {"0000000000", "1", "1,1,0", "uniform"},  // dies at once
        {"1022220010", "", "19,3,-1", "periodic"},  // everything drifts left a cell every three generations
        {"0231123003", "", ",,", "complex"},      // the initial rule: patches of triangles and gliders that meet
        {"0120133230", "", ",,", "complex"},      // Big triangle's rule from a random line
        {"0203310000", "", ",,", "disordered"},   // nested triangles of two states throughout
    };
    for (const Case& c : cases) {
        const Outcome o = survey({"--codes", std::to_string(codeFromRule(*parseRuleDigits(c.rule))), "--no-header"});
        ASSERT_EQ(o.status, 0) << o.err;
        const auto f = fields(o.out.substr(0, o.out.size() - 1));
        ASSERT_EQ(f.size(), 16u) << o.out;
        EXPECT_EQ(f[1], c.rule);
        EXPECT_EQ(f[6], c.uniformAt) << c.rule;
        EXPECT_EQ(f[7] + "," + f[8] + "," + f[9], c.cycle) << c.rule;
        EXPECT_EQ(f[15], c.ruleClass) << o.out;
        // Only a rule that structures meet in scores.
        EXPECT_EQ(std::stod(f[14]) > 0, c.ruleClass == std::string("complex")) << o.out;
    }
}

TEST(Survey, DensitiesAndMeasuresOfALineThatDies) {
    RuleSurveyor surveyor({16, 8, 4, 8}, repeated("0123", 16));
    const RuleStats s = surveyor.survey(0);
    EXPECT_EQ(s.finalCounts, (std::array<int32_t, 4>{16, 0, 0, 0}));
    EXPECT_EQ(s.uniformAt, 1);
    EXPECT_EQ(s.entropy, 0.0);
    EXPECT_EQ(s.activity, 0.0);
    EXPECT_EQ(s.ruleClass, RuleClass::Uniform);
    EXPECT_EQ(surveyCsvLine(s), "0,0000000000,1.0000,0.0000,0.0000,0.0000,1,1,1,0,0.0000,0.0000,0.0000,0.0000,0.00,uniform\n");
}

TEST(Survey, CyclesAreFoundUpToAShiftAndReportedWithTheSmallestOne) {
    // Sums 4, 3, 6, 5 of the ring 0123... become 3, 0, 1, 2: each cell takes
    // its left neighbour's state, so the line moves one cell to the right.
    const uint32_t drift = codeFromRule({0, 0, 0, 0, 3, 2, 1, 0, 0, 0});
    struct Case {
        const char* pattern;
        int shift;
    };
    for (const Case& c : {Case{"0123", 1}, Case{"3210", -1}, Case{"0123012301230123012301230123012301230123", 1}}) {
        RuleSurveyor surveyor({80, 40, 8, 8}, repeated(c.pattern, 80));
        const RuleStats s = surveyor.survey(drift);
        EXPECT_EQ(s.cycleAt, 0) << c.pattern;
        EXPECT_EQ(s.period, 1) << c.pattern;
        EXPECT_EQ(s.shift, c.shift) << c.pattern;
        EXPECT_EQ(s.ruleClass, RuleClass::Periodic) << c.pattern;
    }
    // Two states swapping places every generation is a shift by one cell
    // of a line that repeats every two cells.
    RuleSurveyor swap({80, 40, 8, 8}, repeated("01", 80));
    const RuleStats swapped = swap.survey(codeFromRule({0, 0, 1, 0, 0, 0, 0, 0, 0, 0}));
    EXPECT_EQ(swapped.period, 1);
    EXPECT_EQ(swapped.shift, 1);
}

TEST(Survey, CyclesLongerThanTheLimitAreNotReported) {
    const Outcome o = survey({"--codes", std::to_string(codeFromRule(*parseRuleDigits("1022220010"))), "--no-header",
                              "--max-period", "2"});
    ASSERT_EQ(o.status, 0) << o.err;
    const auto f = fields(o.out.substr(0, o.out.size() - 1));
    ASSERT_EQ(f.size(), 16u);
    EXPECT_EQ(f[7] + f[8] + f[9], "");
}

TEST(Survey, ResultsAreTheSameForAnyThreadCountAndAnyShards) {
    const std::vector<std::string> base = {"--codes", "1000-2999", "--width", "64", "--generations", "96"};
    auto with = [&](std::vector<std::string> more) {
        std::vector<std::string> args = base;
        args.insert(args.end(), more.begin(), more.end());
        const Outcome o = survey(args);
        EXPECT_EQ(o.status, 0) << o.err;
        return o.out;
    };
    const std::string whole = with({"--threads", "1"});
    ASSERT_EQ(std::count(whole.begin(), whole.end(), '\n'), 2001);
    EXPECT_TRUE(whole.starts_with(kSurveyHeader));
    EXPECT_EQ(with({"--threads", "2"}), whole);
    EXPECT_EQ(with({"--threads", "7"}), whole);
    // Shard 1 brings the header, the others none: concatenated they are the whole.
    const std::string shards = with({"--shard", "1/3"}) + with({"--shard", "2/3", "--threads", "2"}) + with({"--shard", "3/3"});
    EXPECT_EQ(shards, whole);
    EXPECT_FALSE(with({"--shard", "2/3"}).starts_with("code,"));
    EXPECT_TRUE(with({"--shard", "2/3", "--header"}).starts_with(kSurveyHeader));
    EXPECT_FALSE(with({"--no-header"}).starts_with("code,"));
    // Quiescent rules only: every fourth code.
    const std::string quiet = with({"--quiescent", "--no-header", "--shard", "2/2"});
    EXPECT_EQ(std::count(quiet.begin(), quiet.end(), '\n'), 250);
    EXPECT_TRUE(quiet.starts_with("2000,"));
}

TEST(Survey, ShardsPartitionTheSelectionInOrder) {
    for (int shards : {1, 3, 7, 10, 13}) {
        std::vector<uint32_t> joined;
        for (int i = 1; i <= shards; ++i) {
            const auto part = selectedCodes({3, 42, true, i, shards});
            EXPECT_LE(part.size(), 10u / size_t(shards) + 1) << i << "/" << shards;
            joined.insert(joined.end(), part.begin(), part.end());
        }
        EXPECT_EQ(joined, (std::vector<uint32_t>{4, 8, 12, 16, 20, 24, 28, 32, 36, 40}));
    }
}

class SurveyFile : public HeadlessTest {};

TEST_F(SurveyFile, AnOutputFileHoldsWhatStandardOutputWouldShow) {
    const Outcome o = survey({"--codes", "0-99", "--width", "32", "--generations", "20", "-o", path("s.csv")});
    ASSERT_EQ(o.status, 0) << o.err;
    EXPECT_TRUE(o.out.empty());
    const Outcome printed = survey({"--codes", "0-99", "--width", "32", "--generations", "20"});
    const auto bytes = fileBytes(dir / "s.csv");
    EXPECT_EQ(std::string(bytes.begin(), bytes.end()), printed.out);
}

}  // namespace
