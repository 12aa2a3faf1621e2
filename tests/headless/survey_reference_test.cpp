// The survey's lines for rules taken from wide runs, against the lines the
// program wrote before its statistics were reworked for speed: each column
// the reference holds must read the same, digit for digit, except the class,
// which the classifier is free to change.
#include <fstream>
#include <map>
#include <sstream>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "analysis/line_measures.h"
#include "analysis/survey_stats.h"
#include "engine/step8.h"
#include "headless/start_line.h"
#include "headless/survey_run.h"

namespace {

std::vector<std::string> split(const std::string& line) {
    std::vector<std::string> out;
    std::stringstream in(line);
    for (std::string f; std::getline(in, f, ',');) out.push_back(f);
    if (!line.empty() && line.back() == ',') out.push_back("");
    return out;
}

// One block of the reference file: the arguments it was run with, its
// header and its lines.
struct Block {
    std::string arguments;
    SurveyParams params;
    uint32_t seed = 1;
    std::vector<std::string> header;
    std::vector<std::string> lines;
};

std::vector<Block> readReference() {
    std::ifstream in(STRATILE_SOURCE_DIR "/tests/headless/data/survey_reference.csv");
    std::vector<Block> blocks;
    bool argumentsNext = false;
    for (std::string line; std::getline(in, line);) {
        if (line.starts_with("# ")) {
            // Comment lines before the first block; each block starts with its arguments.
            if (line == "# (defaults)" || line.starts_with("# --")) {
                blocks.emplace_back();
                blocks.back().arguments = line.substr(2);
                std::stringstream words(line.substr(2));
                for (std::string name, value; words >> name >> value;) {
                    const int n = std::stoi(value);
                    if (name == "--width") blocks.back().params.width = n;
                    else if (name == "--generations") blocks.back().params.generations = n;
                    else if (name == "--window") blocks.back().params.window = n;
                    else if (name == "--max-period") blocks.back().params.maxPeriod = n;
                    else if (name == "--seed") blocks.back().seed = static_cast<uint32_t>(n);
                    else ADD_FAILURE() << "unknown argument " << name;
                }
                argumentsNext = true;
            }
        } else if (argumentsNext) {
            blocks.back().header = split(line);
            argumentsNext = false;
        } else if (!blocks.empty()) {
            blocks.back().lines.push_back(line);
        }
    }
    return blocks;
}

// Run with the vector variants this CPU offers, and again with the portable
// code throughout.
class SurveyReference : public ::testing::TestWithParam<bool> {
protected:
    void SetUp() override {
        if (GetParam()) {
            setMeasureKernel(MeasureKernel::Portable);
            setStep8Kernel(StepKernel::Portable);
        }
    }
    void TearDown() override {
        setMeasureKernel(savedMeasures_);
        setStep8Kernel(savedStep_);
    }
    const MeasureKernel savedMeasures_ = activeMeasureKernel();
    const StepKernel savedStep_ = activeStep8Kernel();
};

TEST_P(SurveyReference, EveryColumnButTheClassReadsAsBefore) {
    const std::vector<Block> blocks = readReference();
    ASSERT_EQ(blocks.size(), 8u);
    std::string header = kSurveyHeader;
    header.pop_back();
    std::map<std::string, size_t> column;
    for (const std::string& name : split(header)) column[name] = column.size();

    for (const Block& block : blocks) {
        ASSERT_GT(block.lines.size(), 50u) << block.arguments;
        RuleSurveyor surveyor(block.params, randomLine(block.params.width, block.seed));
        for (const std::string& expected : block.lines) {
            const std::vector<std::string> want = split(expected);
            ASSERT_EQ(want.size(), block.header.size()) << expected;
            std::string line = surveyCsvLine(surveyor.survey(static_cast<uint32_t>(std::stoul(want[0]))));
            line.pop_back();
            const std::vector<std::string> got = split(line);
            ASSERT_EQ(got.size(), column.size()) << line;
            for (size_t i = 0; i < want.size(); ++i) {
                const std::string& name = block.header[i];
                if (name == "class") continue;
                ASSERT_TRUE(column.count(name)) << "no column " << name;
                EXPECT_EQ(got[column[name]], want[i]) << name << " of " << block.arguments << "\n  was " << expected
                                                      << "\n  now " << line;
            }
        }
    }
}

INSTANTIATE_TEST_SUITE_P(Kernels, SurveyReference, ::testing::Values(false, true),
                         [](const ::testing::TestParamInfo<bool>& info) { return info.param ? "Portable" : "Chosen"; });

}  // namespace
