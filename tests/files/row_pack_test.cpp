#include "files/format/row_pack.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <random>
#include <string>
#include <vector>

namespace {

// The program packs with the widest variant the user's CPU has, so in CI a
// CPU that lacks one fails the run instead of skipping its cases.
bool everyVariantMustRun() {
#if defined(__x86_64__)
    const char* ci = std::getenv("CI");
    return ci && std::string(ci) == "true";
#else
    return false;
#endif
}

class RowPack : public ::testing::TestWithParam<PackKernel> {
protected:
    void SetUp() override {
        saved_ = activePackKernel();
        if (!setPackKernel(GetParam())) {
            if (everyVariantMustRun()) FAIL() << "CI needs a CPU with AVX2; this one lacks it";
            GTEST_SKIP() << "this CPU lacks the variant";
        }
    }
    void TearDown() override { setPackKernel(saved_); }

private:
    PackKernel saved_ = PackKernel::Portable;
};

// Every count up to past a few vector loops, then around screen widths and
// the widest line; the cells start one off a vector's alignment.
std::vector<size_t> counts() {
    std::vector<size_t> c;
    for (size_t n = 0; n <= 200; ++n) c.push_back(n);
    for (size_t n : {255, 256, 257, 1023, 1920, 3839, 3840, 3841, 32767}) c.push_back(n);
    return c;
}

// Bits `bits` wide, the first cell highest, from each cell's low bits.
template <typename Cell>
std::vector<uint8_t> byHand(const Cell* cells, size_t count, int bits) {
    const size_t perByte = 8 / static_cast<size_t>(bits);
    std::vector<uint8_t> out((count + perByte - 1) / perByte, 0);
    for (size_t i = 0; i < count; ++i) {
        const int value = cells[i] & ((1 << bits) - 1);
        out[i / perByte] = static_cast<uint8_t>(out[i / perByte] | value << (8 - bits * static_cast<int>(1 + i % perByte)));
    }
    return out;
}

template <typename Cell>
void checkCellType() {
    std::mt19937 random(7);
    // States 0..3 mostly; every tenth cell carries stray high bits, which
    // only the plain loops' masks take away.
    std::vector<Cell> cells(32767 + 1);
    for (size_t i = 0; i < cells.size(); ++i)
        cells[i] = static_cast<Cell>(i % 10 == 9 ? random() : random() % 4);
    using Pack = void (*)(const Cell*, size_t, uint8_t*);
    struct Kind {
        const char* name;
        Pack pack, plain;
        int bits;
    };
    const Kind kinds[] = {{"two-bit", packTwoBitRow, packTwoBitRowPlain, 2},
                          {"four-bit", packFourBitRow, packFourBitRowPlain, 4}};
    for (const Kind& k : kinds) {
        for (size_t n : counts()) {
            const Cell* first = cells.data() + 1;
            const std::vector<uint8_t> expected = byHand(first, n, k.bits);
            std::vector<uint8_t> fast(expected.size() + 40, 0xAA), plain(expected.size() + 40, 0x55);
            k.pack(first, n, fast.data());
            k.plain(first, n, plain.data());
            ASSERT_TRUE(std::equal(expected.begin(), expected.end(), plain.begin())) << k.name << " plain, " << n;
            ASSERT_TRUE(std::equal(expected.begin(), expected.end(), fast.begin())) << k.name << ", " << n << " cells";
            for (size_t i = expected.size(); i < fast.size(); ++i)
                ASSERT_EQ(fast[i], 0xAA) << k.name << ", " << n << " cells: wrote past the row";
        }
    }
}

TEST_P(RowPack, SixteenBitCellsPackAsThePlainLoopsAndNoFurther) { checkCellType<int16_t>(); }
TEST_P(RowPack, EightBitCellsPackAsThePlainLoopsAndNoFurther) { checkCellType<uint8_t>(); }

INSTANTIATE_TEST_SUITE_P(Variants, RowPack, ::testing::Values(PackKernel::Portable, PackKernel::AVX2),
                         [](const auto& info) { return info.param == PackKernel::AVX2 ? "AVX2" : "Portable"; });

}  // namespace
