#include "engine/step_kernel.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstddef>
#include <cstdlib>
#include <random>
#include <string>
#include <utility>
#include <vector>

namespace {

const StepKernel allKernels[] = {StepKernel::Portable, StepKernel::SSE2, StepKernel::AVX2, StepKernel::AVX512};

// The program runs the widest variant the user's CPU has, so each one built
// in must have run somewhere before it ships: in CI, a CPU that lacks one
// fails the run instead of skipping its cases.
bool everyVariantMustRun() {
#if defined(__x86_64__)
    const char* ci = std::getenv("CI");
    return ci && std::string(ci) == "true";
#else
    return false;  // only the portable variant is built
#endif
}

// Every ring width up to past several unrolled vector loops, then widths
// around powers of two, screen widths and the largest line there can be.
std::vector<int> testWidths() {
    std::vector<int> widths;
    for (int w = 2; w <= 300; ++w) widths.push_back(w);
    for (int w : {511, 512, 513, 1000, 1920, 2047, 2048, 2049, 2050, 3840, 4097, 4111, 32767}) widths.push_back(w);
    return widths;
}

class StepKernelTest : public ::testing::TestWithParam<StepKernel> {
protected:
    void SetUp() override {
        saved_ = activeStepKernel();
        if (!setStepKernel(GetParam())) {
            if (everyVariantMustRun())
                FAIL() << "CI needs a CPU with every variant (AVX-512BW included); this one lacks it";
            GTEST_SKIP() << "this CPU lacks the variant";
        }
        ASSERT_EQ(activeStepKernel(), GetParam());
    }
    void TearDown() override { setStepKernel(saved_); }

    std::vector<int16_t> randomLine(int width) {
        // Some lines mostly one state, so that long runs of equal sums occur too.
        std::uniform_int_distribution<int> state(0, 3), bias(0, 3);
        const int favourite = state(random_);
        const bool skewed = bias(random_) == 0;
        std::vector<int16_t> line(width);
        for (auto& cell : line) cell = static_cast<int16_t>(skewed && bias(random_) != 0 ? favourite : state(random_));
        return line;
    }
    std::vector<int16_t> randomRule() {
        std::uniform_int_distribution<int> state(0, 3);
        std::vector<int16_t> rule(10);
        for (auto& entry : rule) entry = static_cast<int16_t>(state(random_));
        return rule;
    }

    std::mt19937 random_{20240611};
    StepKernel saved_ = StepKernel::Portable;
};

constexpr int guard = 40;
constexpr int16_t cellGuard = -5;
constexpr uint32_t pixelGuard = 0xDEADBEEF;

// Where the lines lie decides the variants' alignment and the direction in
// which they sweep a line, so the tests place them in several ways: cur in a
// block of exactly its length (a read past it trips the sanitizer build), or
// copied into an arena at a distance from next below or above half a page.
enum class Placement { Exact, Near, Far };

struct Lines {
    std::vector<int16_t> exact, arena, nextBuffer;
    const int16_t* cur = nullptr;
    int16_t* next = nullptr;

    Lines(const std::vector<int16_t>& line, Placement placement, int nextShift) {
        const int width = static_cast<int>(line.size());
        nextBuffer.assign(width + 2 * guard + 16, cellGuard);
        next = nextBuffer.data() + guard + nextShift;
        if (placement == Placement::Exact) {
            exact = line;
            cur = exact.data();
            return;
        }
        arena.assign(line.size() + 2048, cellGuard);
        const uintptr_t base = (reinterpret_cast<uintptr_t>(arena.data()) - reinterpret_cast<uintptr_t>(next)) & 4095;
        const uintptr_t target = placement == Placement::Far ? 3000 : 1000;
        const size_t offset = ((target - base) & 4095) / 2;
        std::copy(line.begin(), line.end(), arena.begin() + static_cast<std::ptrdiff_t>(offset));
        cur = arena.data() + offset;
    }

    // The new line, after checking that nothing around it was written.
    std::vector<int16_t> result(int width) const {
        const int16_t* first = nextBuffer.data();
        const int16_t* end = first + nextBuffer.size();
        for (const int16_t* p = first; p < end; ++p) {
            if ((p < next || p >= next + width) && *p != cellGuard) {
                ADD_FAILURE() << "next cell " << (p - next) << " outside the ring written";
                break;
            }
        }
        return std::vector<int16_t>(next, next + width);
    }
};

const Placement placements[] = {Placement::Exact, Placement::Near, Placement::Far};

TEST_P(StepKernelTest, StepEqualsTheReference) {
    for (int width : testWidths()) {
        for (int trial = 0; trial < (width > 300 ? 6 : 3); ++trial) {
            const std::vector<int16_t> line = randomLine(width);
            const std::vector<int16_t> rule = randomRule();
            std::vector<int16_t> expected(width);
            stepLineReference(line.data(), expected.data(), width, rule.data());

            Lines lines(line, placements[trial % 3], (trial * 5) % 16);
            stepLine(lines.cur, lines.next, width, rule.data());
            ASSERT_EQ(lines.result(width), expected) << "width " << width << " trial " << trial;
        }
    }
}

TEST_P(StepKernelTest, DrawGivesEachSpanCellItsColourAndTheSameStep) {
    for (int width : testWidths()) {
        std::uniform_int_distribution<int> position(0, width);
        std::uniform_int_distribution<uint32_t> anyColour;
        std::vector<std::pair<int, int>> spans = {{0, width}, {0, 0}, {width, width}, {width - 1, width}, {1, width - 1}};
        for (int k = 0; k < 4; ++k) {
            int a = position(random_), b = position(random_);
            if (a > b) std::swap(a, b);
            spans.emplace_back(a, b);
        }
        for (size_t trial = 0; trial < spans.size(); ++trial) {
            const auto [begin, end] = spans[trial];
            const std::vector<int16_t> line = randomLine(width);
            const std::vector<int16_t> rule = randomRule();
            // Every byte of a colour matters, even the one a screen colour leaves 0.
            const uint32_t colours[4] = {anyColour(random_), anyColour(random_), anyColour(random_), anyColour(random_)};
            std::vector<int16_t> expected(width);
            stepLineReference(line.data(), expected.data(), width, rule.data());

            Lines lines(line, placements[trial % 3], static_cast<int>(trial * 3) % 16);
            std::vector<uint32_t> pixels(width + 2 * guard, pixelGuard);
            stepLineDraw(lines.cur, lines.next, width, rule.data(), colours, pixels.data() + guard, begin, end);
            const std::string where = "width " + std::to_string(width) + " span [" + std::to_string(begin) + ", " +
                                      std::to_string(end) + ")";
            ASSERT_EQ(lines.result(width), expected) << where;
            for (int i = 0; i < width + 2 * guard; ++i) {
                const int cell = i - guard;
                const uint32_t want = cell >= begin && cell < end ? colours[line[cell]] : pixelGuard;
                ASSERT_EQ(pixels[i], want) << where << " pixel " << cell;
            }
        }
    }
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

INSTANTIATE_TEST_SUITE_P(AllVariants, StepKernelTest, ::testing::ValuesIn(allKernels), kernelName);

// The variant in use before any is forced is the widest this CPU runs, so
// the cases above ran the one the program uses here.
TEST(StepKernelChoice, TheProgramUsesTheWidestVariantThisCpuRuns) {
    const StepKernel chosen = activeStepKernel();
    StepKernel widest = StepKernel::Portable;
    for (StepKernel k : allKernels)
        if (setStepKernel(k)) widest = k;
    setStepKernel(chosen);
    EXPECT_EQ(chosen, widest) << "in use: " << kernelName({chosen, 0}) << ", widest: " << kernelName({widest, 0});
}

}  // namespace
