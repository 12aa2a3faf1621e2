// The survey's line measures, every variant against plain loops over the
// ring and the plain step, at every narrow width, around the vector sizes
// and past the point where the vector counters are emptied.
#include "analysis/line_measures.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <random>
#include <string>
#include <vector>

#include "engine/step8.h"

namespace {

std::vector<int> testWidths() {
    std::vector<int> widths;
    for (int w = 2; w <= 200; ++w) widths.push_back(w);
    for (int w : {255, 256, 257, 1000, 4097, 8159, 8160, 8161, 8192, 8196, 16385, 32767}) widths.push_back(w);
    return widths;
}

class LineMeasuresTest : public ::testing::TestWithParam<MeasureKernel> {
protected:
    void SetUp() override {
        saved_ = activeMeasureKernel();
        if (!setMeasureKernel(GetParam())) GTEST_SKIP() << "this CPU lacks the variant";
        ASSERT_EQ(activeMeasureKernel(), GetParam());
    }
    void TearDown() override { setMeasureKernel(saved_); }

    // Random cells; some lines mostly one state, some using only two.
    std::vector<uint8_t> randomLine(int width) {
        std::uniform_int_distribution<int> state(0, 3), kind(0, 3);
        const int favourite = state(random_), style = kind(random_);
        std::vector<uint8_t> line(width);
        for (auto& cell : line) {
            const int s = state(random_);
            cell = static_cast<uint8_t>(style == 0 && s != 0 ? favourite : style == 1 ? s & 1 : s);
        }
        return line;
    }

    std::mt19937 random_{7001};
    MeasureKernel saved_ = MeasureKernel::Portable;
};

int at(const std::vector<uint8_t>& x, int i) { return x[static_cast<size_t>(i % static_cast<int>(x.size()))]; }

TEST_P(LineMeasuresTest, CountsHistogramsAndBlocksEqualPlainLoopsRoundTheRing) {
    for (int width : testWidths()) {
        for (int trial = 0; trial < 3; ++trial) {
            const std::vector<uint8_t> x = randomLine(width), y = randomLine(width);
            const std::string where = "width " + std::to_string(width) + " trial " + std::to_string(trial);

            std::array<int32_t, 4> counts{};
            for (uint8_t c : x) counts[c]++;
            ASSERT_EQ(countStates(x.data(), width), counts) << where;

            std::array<uint32_t, 10> sums{};
            for (int i = 0; i < width; ++i) sums[at(x, i + width - 1) + at(x, i) + at(x, i + 1)]++;
            ASSERT_EQ(sumHistogram(x.data(), width), sums) << where;

            // Stepping while measuring gives the plain step's next line.
            std::uniform_int_distribution<int> state(0, 3);
            int16_t rule[10];
            for (auto& entry : rule) entry = static_cast<int16_t>(state(random_));
            std::vector<uint8_t> expected(width), next(width);
            stepLine8Reference(x.data(), expected.data(), width, rule);
            ASSERT_EQ(stepCountingStates(x.data(), next.data(), width, rule), counts) << where;
            ASSERT_EQ(next, expected) << where;
            std::fill(next.begin(), next.end(), 0);
            ASSERT_EQ(stepSummingNeighbourhoods(x.data(), next.data(), width, rule), sums) << where;
            ASSERT_EQ(next, expected) << where;
            // Given the cells' sum, sum 9 comes from it.
            std::fill(next.begin(), next.end(), 0);
            const auto cellSum = static_cast<uint32_t>(counts[1] + 2 * counts[2] + 3 * counts[3]);
            std::array<uint32_t, 10> given{};
            stepSummingNeighbourhoods(x.data(), next.data(), width, rule, cellSum, given);
            ASSERT_EQ(given, sums) << where;
            ASSERT_EQ(next, expected) << where;

            // Added once and then three more times on top.
            std::array<uint32_t, 256> blocks{};
            int32_t changed = 0;
            for (int i = 0; i < width; ++i) {
                blocks[at(x, i) << 6 | at(x, i + 1) << 4 | at(y, i) << 2 | at(y, i + 1)] += 4;
                changed += x[i] != y[i];
            }
            BlockCounts into;
            ASSERT_EQ(addBlocks(x.data(), y.data(), width, 1, into), changed) << where;
            ASSERT_EQ(addBlocks(x.data(), y.data(), width, 3, into), changed) << where;
            ASSERT_EQ(into.take(), blocks) << where;
            ASSERT_EQ(into.take(), decltype(blocks){}) << where;
            // Row by row, mixed with the others.
            ASSERT_EQ(addBlockRow(x.data(), y.data(), width, into), changed) << where;
            ASSERT_EQ(addBlocks(x.data(), y.data(), width, 2, into), changed) << where;
            ASSERT_EQ(addBlockRow(x.data(), y.data(), width, into), changed) << where;
            ASSERT_EQ(into.take(), blocks) << where;
            ASSERT_EQ(into.take(), decltype(blocks){}) << where;
        }
    }
}

// Lines of one state fill every vector counter as far as it can go: the
// counts stay exact past the point where each is emptied.
TEST_P(LineMeasuresTest, LinesOfOneStateAreCountedExactlyAtEveryWidth) {
    const int16_t rule[10] = {1, 2, 3, 0, 1, 2, 3, 0, 1, 2};
    for (int width : {36, 64, 481, 482, 2721, 2722, 2752, 2754, 5442, 8161, 8192, 32767}) {
        for (uint8_t state = 0; state < 4; ++state) {
            const std::vector<uint8_t> x(static_cast<size_t>(width), state);
            const std::string where = "width " + std::to_string(width) + " state " + std::to_string(state);
            std::array<int32_t, 4> counts{};
            counts[state] = width;
            std::array<uint32_t, 10> sums{};
            sums[3 * state] = static_cast<uint32_t>(width);
            EXPECT_EQ(countStates(x.data(), width), counts) << where;
            EXPECT_EQ(sumHistogram(x.data(), width), sums) << where;
            std::vector<uint8_t> next(static_cast<size_t>(width));
            EXPECT_EQ(stepCountingStates(x.data(), next.data(), width, rule), counts) << where;
            EXPECT_EQ(stepSummingNeighbourhoods(x.data(), next.data(), width, rule), sums) << where;
            std::array<uint32_t, 10> given{};
            stepSummingNeighbourhoods(x.data(), next.data(), width, rule, uint32_t(state) * uint32_t(width), given);
            EXPECT_EQ(given, sums) << where;
            EXPECT_EQ(next, std::vector<uint8_t>(static_cast<size_t>(width), static_cast<uint8_t>(rule[3 * state])))
                << where;
        }
    }
}

// Many rows, of random lines and of lines of one state (whose blocks all
// land on one count), at widths where the row-by-row counts must be emptied
// before they overflow, every few rows or every one.
TEST_P(LineMeasuresTest, ManyRowsOneByOneCountAsManyAddedAtOnce) {
    for (int width : {36, 37, 256, 8161, 32767}) {
        for (bool oneState : {false, true}) {
            const std::vector<uint8_t> x = oneState ? std::vector<uint8_t>(static_cast<size_t>(width), 2) : randomLine(width);
            const std::vector<uint8_t> y = oneState ? x : randomLine(width);
            const std::string where = "width " + std::to_string(width) + (oneState ? " one state" : "");
            BlockCounts once, rows;
            const int32_t changed = addBlocks(x.data(), y.data(), width, 40, once);
            for (int r = 0; r < 40; ++r) ASSERT_EQ(addBlockRow(x.data(), y.data(), width, rows), changed) << where;
            ASSERT_EQ(rows.take(), once.take()) << where;
        }
    }
}

// The hash is the same in every variant, does not change when the line is
// turned round the ring, and changes for nearly every other line with the
// same cells in another order.
TEST_P(LineMeasuresTest, GroupHashIsTheSameForRotationsAndInEveryVariant) {
    std::uniform_int_distribution<int> anyCell(0, 1 << 30);
    int collisions = 0, tried = 0;
    for (int width : testWidths()) {
        const std::vector<uint8_t> x = randomLine(width);
        const uint32_t hash = groupHash(x.data(), width);
        setMeasureKernel(MeasureKernel::Portable);
        ASSERT_EQ(groupHash(x.data(), width), hash) << "width " << width;
        setMeasureKernel(GetParam());
        for (int k : {1, 2, 3, 31, 32, 33, width - 1, anyCell(random_) % width}) {
            std::vector<uint8_t> turned(x);
            std::rotate(turned.begin(), turned.begin() + k % width, turned.end());
            ASSERT_EQ(groupHash(turned.data(), width), hash) << "width " << width << " turned by " << k;
        }
        const int i = anyCell(random_) % width, j = anyCell(random_) % width;
        if (width < 8 || x[i] == x[j]) continue;
        std::vector<uint8_t> swapped(x);
        std::swap(swapped[i], swapped[j]);
        ++tried;
        collisions += groupHash(swapped.data(), width) == hash;
    }
    EXPECT_GT(tried, 50);
    EXPECT_LE(collisions, 1) << "of " << tried;
}

// The step with the cells as padded bit planes: where a variant takes the
// width, the step's line and each cell's two bits in its word and bit, the
// ring's last word before the first and its first after the last; where it
// does not, nothing is touched.
TEST_P(LineMeasuresTest, StepPackingPaddedGivesTheStepAndTheCellsBits) {
    const int16_t rule[10] = {0, 2, 3, 1, 1, 2, 3, 0, 0, 3};
    for (int width : {64, 128, 192, 200, 256, 512, 4096}) {
        const std::vector<uint8_t> x = randomLine(width);
        const int words = width / 64;
        std::vector<uint8_t> next(width, 9), want(width);
        std::vector<uint64_t> lo(words + 2, 7), hi(words + 2, 7);
        const bool done = stepPackingPadded(x.data(), next.data(), width, rule, lo.data(), hi.data());
        const std::string where = "width " + std::to_string(width);
        ASSERT_EQ(done, GetParam() == MeasureKernel::AVX512VBMI && width % 64 == 0) << where;
        if (!done) {
            EXPECT_EQ(next, std::vector<uint8_t>(width, 9)) << where;
            EXPECT_EQ(lo, std::vector<uint64_t>(words + 2, 7)) << where;
            continue;
        }
        stepLine8Reference(x.data(), want.data(), width, rule);
        EXPECT_EQ(next, want) << where;
        for (int k = 0; k < 64 * (words + 2); ++k) {
            const int cell = (k - 64 + width) % width, word = k / 64, bit = k % 64;
            ASSERT_EQ(lo[word] >> bit & 1, x[cell] & 1u) << where << " bit " << k;
            ASSERT_EQ(hi[word] >> bit & 1, x[cell] >> 1 & 1u) << where << " bit " << k;
        }
    }
}

std::string kernelName(const ::testing::TestParamInfo<MeasureKernel>& info) {
    switch (info.param) {
        case MeasureKernel::Portable: return "Portable";
        case MeasureKernel::AVX2: return "AVX2";
        case MeasureKernel::AVX512VBMI: return "AVX512VBMI";
    }
    return "Unknown";
}

INSTANTIATE_TEST_SUITE_P(AllVariants, LineMeasuresTest,
                         ::testing::Values(MeasureKernel::Portable, MeasureKernel::AVX2, MeasureKernel::AVX512VBMI),
                         kernelName);

}  // namespace
