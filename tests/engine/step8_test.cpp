#include "engine/step8.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <random>
#include <string>
#include <vector>

#include "engine/step_kernel.h"

namespace {

// Every ring width up to past several unrolled vector loops, then widths
// around powers of two, screen widths and beyond the widest window line.
std::vector<int> testWidths() {
    std::vector<int> widths;
    for (int w = 2; w <= 300; ++w) widths.push_back(w);
    for (int w : {511, 512, 513, 1000, 1920, 2047, 2049, 4097, 32767, 65536, 65539}) widths.push_back(w);
    return widths;
}

class Step8Test : public ::testing::TestWithParam<StepKernel> {
protected:
    void SetUp() override {
        saved_ = activeStep8Kernel();
        if (!setStep8Kernel(GetParam())) GTEST_SKIP() << "this CPU lacks the variant";
        ASSERT_EQ(activeStep8Kernel(), GetParam());
    }
    void TearDown() override { setStep8Kernel(saved_); }

    // Some lines mostly one state, so that long runs of equal sums occur too.
    std::vector<uint8_t> randomLine(int width) {
        std::uniform_int_distribution<int> state(0, 3), bias(0, 3);
        const int favourite = state(random_);
        const bool skewed = bias(random_) == 0;
        std::vector<uint8_t> line(width);
        for (auto& cell : line) cell = static_cast<uint8_t>(skewed && bias(random_) != 0 ? favourite : state(random_));
        return line;
    }

    std::mt19937 random_{20250101};
    StepKernel saved_ = StepKernel::Portable;
};

constexpr int guard = 64;
constexpr uint8_t cellGuard = 0xA5;

// The step of every kernel equals the 16-bit step cell for cell, whatever
// the width, the rule and the offsets of the lines. The current line sits in
// a block of exactly its size, so a read past either end trips the
// sanitizer build; the next line has guard cells around it that must stay.
TEST_P(Step8Test, StepEqualsTheSixteenBitStepAndWritesOnlyTheRing) {
    std::uniform_int_distribution<int> state(0, 3);
    int trial = 0;
    for (int width : testWidths()) {
        for (int k = 0; k < (width > 300 ? 4 : 2); ++k, ++trial) {
            const std::vector<uint8_t> line = randomLine(width);
            // Rules cycle through every value at every entry; random ones in between.
            int16_t rule[10];
            for (int s = 0; s < 10; ++s) rule[s] = static_cast<int16_t>(trial % 5 < 4 ? (s + trial) % 4 : state(random_));

            const std::vector<int16_t> wide(line.begin(), line.end());
            std::vector<int16_t> expected(width);
            stepLineReference(wide.data(), expected.data(), width, rule);

            std::vector<uint8_t> buffer(width + 2 * guard, cellGuard);
            uint8_t* next = buffer.data() + guard - trial % 32 + 16;
            stepLine8(line.data(), next, width, rule);
            const std::string where = "width " + std::to_string(width) + " trial " + std::to_string(trial);
            ASSERT_EQ(std::vector<int16_t>(next, next + width), expected) << where;
            for (const uint8_t* p = buffer.data(); p < buffer.data() + buffer.size(); ++p) {
                if (p < next || p >= next + width) {
                    ASSERT_EQ(*p, cellGuard) << where << ": cell " << (p - next);
                }
            }
        }
    }
}

// Every entry of the rule is looked up at both ends of the ring, where the
// neighbourhood wraps round.
TEST_P(Step8Test, EachEntryIsLookedUpAtBothEndsOfTheRing) {
    for (int width : {3, 17, 18, 33, 34, 35, 64, 257}) {
        for (int s = 0; s < 10; ++s) {
            for (int centre : {0, width - 1}) {
                // Cells centre-1, centre, centre+1 (round the ring) add up to s; the others are 0.
                std::vector<uint8_t> line(width, 0);
                const int a = std::min(s, 3), b = std::min(s - a, 3), c = s - a - b;
                line[(centre + width - 1) % width] = static_cast<uint8_t>(a);
                line[centre] = static_cast<uint8_t>(b);
                line[(centre + 1) % width] = static_cast<uint8_t>(c);
                int16_t rule[10] = {};
                for (int e = 0; e < 10; ++e) rule[e] = static_cast<int16_t>(e == s ? 3 : e % 3);
                std::vector<uint8_t> next(width);
                stepLine8(line.data(), next.data(), width, rule);
                EXPECT_EQ(next[centre], 3) << "width " << width << " sum " << s << " at cell " << centre;
                const std::vector<int16_t> wide(line.begin(), line.end());
                std::vector<int16_t> expected(width);
                stepLineReference(wide.data(), expected.data(), width, rule);
                EXPECT_EQ(std::vector<int16_t>(next.begin(), next.end()), expected) << "width " << width << " sum " << s;
            }
        }
    }
}

// Many steps at once end where as many single steps do: rings of whole
// 64-cell vectors (which the AVX2 variant may keep in registers) and others,
// no step, one, and enough for a change to go round the ring.
TEST_P(Step8Test, ManyStepsAtOnceEqualSingleSteps) {
    std::uniform_int_distribution<int> state(0, 3);
    for (int width : {2, 33, 63, 64, 65, 128, 192, 256, 320, 384, 448, 512, 513, 576, 1000}) {
        for (int steps : {0, 1, 2, 5, 300}) {
            std::vector<uint8_t> line = randomLine(width), scratch(static_cast<size_t>(width));
            int16_t rule[10];
            for (auto& entry : rule) entry = static_cast<int16_t>(state(random_));
            std::vector<uint8_t> expected = line, next(static_cast<size_t>(width));
            for (int s = 0; s < steps; ++s) {
                stepLine8Reference(expected.data(), next.data(), width, rule);
                expected.swap(next);
            }
            stepLine8Times(line.data(), scratch.data(), width, rule, steps);
            ASSERT_EQ(line, expected) << "width " << width << " steps " << steps;
        }
    }
}

TEST(Step8, NoAvx512VariantIsOfferedAndTheChoiceStands) {
    const StepKernel before = activeStep8Kernel();
    EXPECT_FALSE(setStep8Kernel(StepKernel::AVX512));
    EXPECT_EQ(activeStep8Kernel(), before);
    EXPECT_NE(before, StepKernel::AVX512);
}

std::string kernelName(const ::testing::TestParamInfo<StepKernel>& info) {
    switch (info.param) {
        case StepKernel::Portable: return "Portable";
        case StepKernel::SSE2: return "SSE2";
        case StepKernel::AVX2: return "AVX2";
        case StepKernel::AVX512: return "AVX512";
    }
    return "Unknown";
}

INSTANTIATE_TEST_SUITE_P(AllVariants, Step8Test, ::testing::Values(StepKernel::Portable, StepKernel::SSE2, StepKernel::AVX2),
                         kernelName);

}  // namespace
