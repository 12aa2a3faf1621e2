// What the survey measures on every line it grows, over rings of 8-bit
// cells (states 0..3): vectorised where the CPU allows, chosen at run time.
// Every variant gives exactly what the portable one gives; none allocates.
#pragma once

#include <array>
#include <cstdint>

// AVX512VBMI does the two stepping measures and the group hash over rings
// of whole 64-cell vectors with AVX-512 VBMI, and everything else as AVX2
// does.
enum class MeasureKernel { Portable, AVX2, AVX512VBMI };

// The variant in use: the best one the CPU runs, unless a test or benchmark
// forced another.
MeasureKernel activeMeasureKernel();
// Forces a variant; false (and nothing changes) if the CPU cannot run it.
bool setMeasureKernel(MeasureKernel k);

// Cells of each state (width >= 1).
std::array<int32_t, 4> countStates(const uint8_t* x, int width);

// How often each neighbourhood sum 0..9 occurs round the ring (width >= 2).
std::array<uint32_t, 10> sumHistogram(const uint8_t* x, int width);
// The same into `sums`, for callers that keep the histograms in place.
void sumHistogram(const uint8_t* x, int width, std::array<uint32_t, 10>& sums);

// The next line of the ring as stepLine8 gives it (rule has ten entries,
// next does not overlap x), and in the same pass the state counts or the
// neighbourhood sums of x as above.
std::array<int32_t, 4> stepCountingStates(const uint8_t* x, uint8_t* next, int width, const int16_t* rule);
// The same into `counts`.
void stepCountingStates(const uint8_t* x, uint8_t* next, int width, const int16_t* rule, std::array<int32_t, 4>& counts);
std::array<uint32_t, 10> stepSummingNeighbourhoods(const uint8_t* x, uint8_t* next, int width, const int16_t* rule);
void stepSummingNeighbourhoods(const uint8_t* x, uint8_t* next, int width, const int16_t* rule,
                               std::array<uint32_t, 10>& sums);
// The same, given the sum of x's cells (n1 + 2 n2 + 3 n3 of its counts): a
// ring's neighbourhood sums add up to three times it, which spares counting
// one of them. A wrong cellSum gives a wrong histogram.
void stepSummingNeighbourhoods(const uint8_t* x, uint8_t* next, int width, const int16_t* rule, uint32_t cellSum,
                               std::array<uint32_t, 10>& sums);

// The 2x2 blocks of two consecutive lines, one per cell i round the ring:
// above[i] << 6 | above[i + 1] << 4 | row[i] << 2 | row[i + 1]. Kept in
// eight parts so that equal blocks in a row do not wait for each other.
//
// Row by row (addBlockRow), the vector variant counts two neighbouring
// blocks as one, a twelve-bit index of the six cells at i, i + 1 and i + 2
// for even i, into `pairs`: half the counts in memory to bump, for a few
// thousand to add up into the parts again, which pays from a few rows on.
struct BlockCounts {
    std::array<uint32_t, 8 * 256> parts{};  // part k from 256 k on
    std::array<uint16_t, 4 * 4096> pairs{};  // four parts of 4096
    uint32_t pending = 0;                    // counted into pairs since they were last emptied: no entry holds more
    bool firstPartOnly = true;               // nothing counted outside part 0 since the last take()
    // The sum of the parts; the parts are left at 0.
    std::array<uint32_t, 256> take();
    // Empties pairs into part 0.
    void settlePairs();
};
// Adds each block of the pair `times` times to `counts` and returns the
// cells of row unlike the one above them (width >= 2).
int32_t addBlocks(const uint8_t* above, const uint8_t* row, int width, uint32_t times, BlockCounts& counts);
// The same once, for callers that add many rows.
int32_t addBlockRow(const uint8_t* above, const uint8_t* row, int width, BlockCounts& counts);

// Steps x into next as stepLine8 does, and writes x's cells as two padded
// bit planes: word k + 1 of lo and of hi holds the low and the high bits of
// cells 64 k .. 64 k + 63, word 0 the last word's again, word width / 64 + 1
// the first's. Only where a vector variant takes the width (a whole number
// of 64-cell words); elsewhere false, and nothing is done.
bool stepPackingPadded(const uint8_t* x, uint8_t* next, int width, const int16_t* rule, uint64_t* lo, uint64_t* hi);

// A sum over the ring of a fixed pseudo-random value per group of four
// neighbouring cells: lines that are rotations of each other get the same
// value, most others not (width >= 2).
uint32_t groupHash(const uint8_t* x, int width);
