/*
 * Checks the engine's shared automaton state: the random generator and its seeding, the random
 * rule and start-line fills and how many draws each takes, the rule digit text, the initial
 * colours and types, farCopy, and stepGeneration against the reference stepper stepLineReference.
 * The fixture resets the automaton before and after each test, so every test begins from seed 1
 * and the rule 0231123003. Tests point the automaton's line pointers at local vectors and set
 * lineWidth and lineCapacity themselves, so those vectors must outlive each call that uses them.
 */
#include "engine/automaton.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <ctime>
#include <string>
#include <vector>

#include "engine/step_kernel.h"

namespace {

class AutomatonTest : public ::testing::Test {
protected:
    void SetUp() override { resetAutomaton(); }
    void TearDown() override { resetAutomaton(); }
};

TEST_F(AutomatonTest, GeneratorFromSeedOneGivesTheKnownSequence) {
    // The first eight draws from seed 1; a cell state is a draw modulo 4.
    const int16_t raw[8] = {16838, 5758, 10113, 17515, 31051, 5627, 23010, 7419};
    const int16_t states[8] = {2, 2, 1, 3, 3, 3, 2, 3};
    for (int i = 0; i < 8; ++i) {
        const int16_t value = nextRandom();
        EXPECT_EQ(value, raw[i]) << "draw " << i;
        EXPECT_EQ(value % 4, states[i]) << "draw " << i;
    }

    // After a reset the generator repeats the same thousand draws.
    std::vector<int16_t> first;
    resetAutomaton();
    for (int i = 0; i < 1000; ++i) first.push_back(nextRandom());
    resetAutomaton();
    for (int i = 0; i < 1000; ++i) ASSERT_EQ(nextRandom(), first[i]) << "draw " << i;
}

TEST_F(AutomatonTest, SeedingTakesSixteenBitsWithoutSignAndClockSeedingIsRemembered) {
    // The seed is kept as an unsigned 16-bit value, so 0xFFFF stays 65535 and does not become
    // negative.
    seedRandom(0xFFFF);
    EXPECT_EQ(automaton.seed, 0xFFFFu);
    EXPECT_EQ(nextRandom(), 3238);

    seedRandom(1);
    EXPECT_EQ(nextRandom(), 16838);

    // Clock seeding takes the low 16 bits of the time. Reading the clock before and after allows
    // for the second changing in between.
    const auto before = static_cast<uint32_t>(std::time(nullptr) & 0xFFFF);
    seedFromClock();
    const auto after = static_cast<uint32_t>(std::time(nullptr) & 0xFFFF);
    EXPECT_TRUE(automaton.seed == before || automaton.seed == after) << automaton.seed;
    EXPECT_EQ(automaton.timeSeeded, 1);
}

// Spells the states 0 to 3 as the digits '0' to '3'.
std::string states(const int16_t* cells, int count) {
    std::string out;
    for (int i = 0; i < count; ++i) out += static_cast<char>('0' + cells[i]);
    return out;
}

// Each random fill takes exactly its share of draws, in order, so that the
// same choices made after start-up give the same lines and rules.
TEST_F(AutomatonTest, RandomRuleDrawsTenEntriesAndEnhancedRuleNineAfterAZero) {
    struct Case {
        bool enhanced;
        uint32_t seed;
        const char* rule;  // the draws from that seed, modulo 4
        int draws;
    };
    // The enhanced rule fixes its first entry at 0 and fills the other nine from draws. From seed
    // 1 it is therefore 0 followed by the first nine plain draws, 221333230.
    for (Case c : {Case{false, 1, "2213332302", 10}, Case{true, 1, "0221333230", 9},
                   Case{false, 4321, "1023233022", 10}}) {
        SCOPED_TRACE(c.rule);
        automaton.ruleTable.fill(3);
        automaton.seed = c.seed;
        randomRule(c.enhanced);
        EXPECT_EQ(states(automaton.ruleTable.data(), 10), c.rule);
        // Replaying the expected number of draws from the same seed must reach the same seed,
        // which shows the fill took exactly that many.
        const uint32_t seedAfter = automaton.seed;
        automaton.seed = c.seed;
        for (int i = 0; i < c.draws; ++i) nextRandom();
        EXPECT_EQ(automaton.seed, seedAfter) << "the fill took another number of draws";
    }
}

TEST_F(AutomatonTest, RandomStartLineDrawsOneStatePerCellOfTheLineWidthOnly) {
    std::vector<int16_t> line(40, -7);
    automaton.startLine = line.data();
    automaton.lineCapacity = 40;
    automaton.lineWidth = 33;
    randomStartLine();
    // The line made at start-up is the first draws from seed 1: 2, 2, 1, 3, 3, 3, 2, 3, ...
    EXPECT_EQ(states(line.data(), 33), "221333230213001313122233323120012");
    // Cells from lineWidth up to lineCapacity are not drawn and keep their -7.
    for (int i = 33; i < 40; ++i) EXPECT_EQ(line[i], -7) << "cell " << i;
    const uint32_t seedAfter = automaton.seed;
    automaton.seed = 1;
    for (int i = 0; i < 33; ++i) nextRandom();
    EXPECT_EQ(automaton.seed, seedAfter);
}

TEST_F(AutomatonTest, RandomCellsDrawAsTheStartLineDoesWithoutTouchingTheProgramsGenerator) {
    automaton.seed = 99;
    // randomCells draws from its own seed, here 1, and gives the same states as the start-up line.
    // It leaves automaton.seed at 99.
    EXPECT_EQ(states(randomCells(33, 1).data(), 33), "221333230213001313122233323120012");
    EXPECT_EQ(automaton.seed, 99u);
    std::vector<int16_t> line(20);
    automaton.startLine = line.data();
    automaton.lineCapacity = automaton.lineWidth = 20;
    randomStartLine();
    // randomStartLine from seed 99 and randomCells(20, 99) give the same twenty cells.
    EXPECT_EQ(randomCells(20, 99), line);
    EXPECT_TRUE(randomCells(0, 1).empty());
}

TEST_F(AutomatonTest, EnhancedRandomRuleKeepsAZeroLineZero) {
    const int width = 64;
    std::vector<int16_t> current(width, 0), next(width, 1);
    automaton.currentLine = current.data();
    automaton.nextLine = next.data();
    automaton.lineCapacity = automaton.lineWidth = width;
    for (int run = 0; run < 50; ++run) {
        // Each pass draws a new enhanced rule. An all-zero line sums to 0 everywhere, and entry 0
        // of such a rule is 0, so the line must stay zero.
        randomRule(true);
        stepGeneration();
        ASSERT_EQ(current, std::vector<int16_t>(width, 0)) << "rule " << ruleDigits(automaton.ruleTable);
    }
}

TEST_F(AutomatonTest, RuleDigitsSpellTheTableInOneReusedBuffer) {
    const char* text = ruleDigits(automaton.ruleTable);
    EXPECT_STREQ(text, "0231123003");
    EXPECT_EQ(text[10], '\0');
    const RuleTable other{3, 3, 2, 2, 1, 1, 0, 0, 3, 1};
    // Both calls return the same buffer, so the earlier pointer now reads the second table's
    // digits.
    EXPECT_EQ(ruleDigits(other), text);
    EXPECT_STREQ(text, "3322110031");
}

TEST_F(AutomatonTest, InitialValues) {
    // The four state colours are palette entries 0, 1, 5 and 7.
    EXPECT_EQ(automaton.colourTable, (ColourTable{PaletteTable[0], PaletteTable[1], PaletteTable[5], PaletteTable[7]}));
    EXPECT_EQ(automaton.colourTable, (ColourTable{0x000000, 0xFF0000, 0xFF00FF, 0xFFFFFF}));
    EXPECT_EQ(PaletteTable[8], 0xC0C0C0u);
    EXPECT_EQ(PaletteTable[9], 0x800000u);
    EXPECT_EQ(PaletteTable[12], 0x000080u);
    EXPECT_EQ(automaton.ruleType, RuleEnhanced1);
    EXPECT_EQ(automaton.startLineType, StartFixed);
    EXPECT_EQ(automaton.runState, Starting);
    EXPECT_EQ(automaton.seed, 1u);
}

TEST_F(AutomatonTest, FarCopyCopiesExactlyCountBytesAndIgnoresNullOrNegative) {
    const unsigned char source[6] = {1, 2, 3, 4, 5, 6};
    unsigned char dest[6] = {9, 9, 9, 9, 9, 9};
    const unsigned char untouched[6] = {9, 9, 9, 9, 9, 9};

    // Null pointers, a negative count and a zero count each leave the destination untouched.
    farCopy(nullptr, source, 4);
    farCopy(dest, nullptr, 4);
    farCopy(dest, source, -3);
    farCopy(dest, source, 0);
    EXPECT_EQ(0, std::memcmp(dest, untouched, 6));

    farCopy(dest, source, 3);
    const unsigned char expected[6] = {1, 2, 3, 9, 9, 9};
    EXPECT_EQ(0, std::memcmp(dest, expected, 6));
}

struct StepExample {
    std::vector<int16_t> ring, expected;
};

// With the initial rule: sums 7, 5, 6, 7, 9, 8, 8, 7 in the first ring; in
// the second the last cell sees the first.
const StepExample stepExamples[] = {
    {{2, 2, 1, 3, 3, 3, 2, 3}, {0, 2, 3, 0, 3, 0, 0, 0}},
    {{1, 0, 0, 0, 0, 0, 0, 0}, {2, 2, 0, 0, 0, 0, 0, 2}},
};

// Each new cell is ruleTable[left + self + right] around a ring of lineWidth cells. In the first
// ring, cell 0 sees 3 + 2 + 2 = 7, and entry 7 of 0231123003 is 0. In the second ring, cell 7
// takes cell 0 as its right neighbour, so its sum is 1 and it becomes entry 1, which is 2.
TEST_F(AutomatonTest, StepGenerationLeavesTheNewRingInBothLines) {
    for (const StepExample& example : stepExamples) {
        // Buffers wider than the ring: the ring closes at lineWidth, and
        // cells past it stay as they are.
        std::vector<int16_t> current = example.ring, next(10, 3);
        // Current is padded with 1 and next with 3 up to a capacity of 10. With lineWidth 8, those
        // last two cells must keep their padding in both lines.
        current.resize(10, 1);
        automaton.currentLine = current.data();
        automaton.nextLine = next.data();
        automaton.lineCapacity = 10;
        automaton.lineWidth = 8;
        stepGeneration();
        std::vector<int16_t> expectedCurrent = example.expected, expectedNext = example.expected;
        expectedCurrent.resize(10, 1);
        expectedNext.resize(10, 3);
        EXPECT_EQ(current, expectedCurrent);
        EXPECT_EQ(next, expectedNext);

        std::vector<int16_t> reference(8, -1);
        // Given the same ring and rule, the reference stepper must agree with stepGeneration.
        stepLineReference(example.ring.data(), reference.data(), 8, automaton.ruleTable.data());
        EXPECT_EQ(reference, example.expected);
    }
}

TEST_F(AutomatonTest, StepGenerationMatchesTheReferenceOverManyGenerations) {
    const int width = 1000;
    std::vector<int16_t> start(width), current(width), next(width), expected(width), scratch(width);
    automaton.startLine = start.data();
    automaton.currentLine = current.data();
    automaton.nextLine = next.data();
    automaton.lineCapacity = automaton.lineWidth = width;
    randomStartLine();
    randomRule(false);
    std::copy(start.begin(), start.end(), current.begin());
    expected = start;
    // The reference steps into scratch and swaps. stepGeneration must leave the new line in both
    // current and next after each of 200 generations of a random plain rule.
    for (int generation = 0; generation < 200; ++generation) {
        stepLineReference(expected.data(), scratch.data(), width, automaton.ruleTable.data());
        expected.swap(scratch);
        stepGeneration();
        ASSERT_EQ(current, expected) << "generation " << generation;
        ASSERT_EQ(next, expected) << "generation " << generation;
    }
}

}  // namespace
