#include "headless/start_line.h"

#include <gtest/gtest.h>

#include "engine/automaton.h"
#include "tests/support/reference_random.h"

namespace {

std::vector<int16_t> lineFor(const char* spec, int width) {
    std::string error;
    const auto parsed = parseStartSpec(spec, &error);
    EXPECT_TRUE(parsed) << spec << ": " << error;
    return parsed ? makeStartLine(*parsed, width, 1) : std::vector<int16_t>{};
}

TEST(StartLine, PatternsAreLaidOutAsTheManualDialogDoes) {
    struct Case {
        const char* spec;
        int width;
        std::vector<int16_t> cells;
    };
    const std::vector<Case> cases = {
        {"12:repeat", 5, {1, 2, 1, 2, 1}},
        {"12", 9, {0, 0, 0, 1, 2, 0, 0, 0, 0}},     // (9 - 2) / 2 = 3
        {"12:centre", 8, {0, 0, 0, 1, 2, 0, 0, 0}},  // (8 - 2) / 2 = 3
        {"3210123", 4, {3, 2, 1, 0}},                // longer than the line: from cell 0, the rest dropped
        {"", 4, {0, 0, 0, 0}},                       // nothing to centre: all background
        {"single", 6, {0, 0, 0, 1, 0, 0}},
        {"single", 5, {0, 0, 1, 0, 0}},
    };
    for (const Case& c : cases) EXPECT_EQ(lineFor(c.spec, c.width), c.cells) << c.spec << " on " << c.width;
    // Width 101 and 100 both put a two-cell pattern at cell 49.
    EXPECT_EQ(lineFor("33", 101)[49], 3);
    EXPECT_EQ(lineFor("33", 100)[49], 3);
    EXPECT_EQ(lineFor("33", 100)[48], 0);
}

TEST(StartLine, RandomLinesComeFromTheProgramsGeneratorAndLeaveItAlone) {
    resetAutomaton();
    automaton.seed = 77;
    EXPECT_EQ(randomLine(8, 1), (std::vector<int16_t>{2, 2, 1, 3, 3, 3, 2, 3}));
    EXPECT_EQ(lineFor("random", 1024), testsupport::referenceStates(0, 1024));
    // Wider than the record's 16-bit width, as the survey's probe line can be.
    EXPECT_EQ(randomLine(65534, 1), testsupport::referenceStates(0, 65534));
    EXPECT_EQ(automaton.seed, 77u);
    EXPECT_EQ(automaton.startLine, nullptr);
    // Another seed, another line.
    EXPECT_NE(randomLine(64, 2), randomLine(64, 1));
}

}  // namespace
