/*
 * Routes each line measure to a portable loop or to an AVX2 or AVX-512 VBMI variant in
 * measurevariant, with the variant chosen once from the CPU's features and replaceable through
 * setMeasureKernel. Each entry point first checks the ring width: vectors() accepts rings of at
 * least kVectorWidth cells under a vector kernel, and wholeVectors() accepts multiples of 64 cells
 * under VBMI. Other rings get stepLine8 plus the portable counters. BlockCounts gathers blocks
 * across calls; take() settles its 16-bit pairs, then sums and clears the parts. Without
 * STRATILE_X86_KERNELS every entry point goes straight to the portable code.
 */
#include "analysis/line_measures.h"

#include "engine/step8.h"

#include <algorithm>
#include <cstddef>

namespace {

// The group hash's value of a group: a[lo] * b[hi] + c[hi] * d[lo], where hi
// and lo are the group's first and last two cells as numbers 0..15. The a
// and c entries are 0..127 and the b and d entries -128..127, so that a
// vector's byte products add up in pairs without saturating. The entries are
// arbitrary; the hash only has to tell most lines apart, and every match is
// checked cell by cell.
struct GroupTables {
    uint8_t a[16], b[16], c[16], d[16];
};

// Built at compile time from xorshift32 with a fixed seed. The portable code and every vector
// variant read these same entries, so all of them give the same hash.
constexpr GroupTables makeGroupTables() {
    GroupTables t{};
    uint32_t state = 0x9E3779B9u;  // xorshift32
    auto next = [&state] {
        state ^= state << 13;
        state ^= state >> 17;
        state ^= state << 5;
        return state;
    };
    for (int i = 0; i < 16; ++i) {
        // Masking a and c to 7 bits keeps each unsigned-by-signed byte product within
        // -16256..16129. Two of them add to at most 32512 in magnitude, which fits a 16-bit lane,
        // so the pairwise sums in the vector variants never saturate.
        t.a[i] = static_cast<uint8_t>(next() & 127);
        t.b[i] = static_cast<uint8_t>(next() & 255);
        t.c[i] = static_cast<uint8_t>(next() & 127);
        t.d[i] = static_cast<uint8_t>(next() & 255);
    }
    return t;
}

constexpr GroupTables kGroupTables = makeGroupTables();

}  // namespace

#if defined(STRATILE_X86_KERNELS)
namespace measurevariant {
void countStatesAvx2(const uint8_t* x, int width, int32_t* counts);
void sumHistogramAvx2(const uint8_t* x, int width, uint32_t* histogram);
void stepCountAvx2(const uint8_t* x, uint8_t* next, int width, const int16_t* rule, int32_t* counts);
void stepSumAvx2(const uint8_t* x, uint8_t* next, int width, const int16_t* rule, uint32_t* histogram);
void stepSumGivenCellsAvx2(const uint8_t* x, uint8_t* next, int width, const int16_t* rule, uint32_t cellSum,
                           uint32_t* histogram);
int32_t addBlocksAvx2(const uint8_t* above, const uint8_t* row, int width, uint32_t times, uint32_t* parts);
int32_t addBlockRowAvx2(const uint8_t* above, const uint8_t* row, int width, uint16_t* pairs, uint32_t* parts);
void settlePairsAvx2(uint16_t* pairs, uint32_t* parts);
void stepCountVbmi(const uint8_t* x, uint8_t* next, int width, const int16_t* rule, int32_t* counts);
uint32_t groupHashVbmi(const uint8_t* x, int width, const uint8_t* a, const uint8_t* b, const uint8_t* c,
                       const uint8_t* d);
void stepPackPaddedVbmi(const uint8_t* x, uint8_t* next, int width, const int16_t* rule, uint64_t* lo, uint64_t* hi);
void stepSumGivenCellsVbmi(const uint8_t* x, uint8_t* next, int width, const int16_t* rule, uint32_t cellSum,
                           uint32_t* histogram);
uint32_t groupHashAvx2(const uint8_t* x, int width, const uint8_t* a, const uint8_t* b, const uint8_t* c,
                       const uint8_t* d);
}  // namespace measurevariant
#endif

// Only the vector variant counts pairs.
void BlockCounts::settlePairs() {
#if defined(STRATILE_X86_KERNELS)
    // The pairs are swept only when something was counted into them since the last settle; an
    // empty sweep would still read all 16384 entries.
    if (pending > 0) measurevariant::settlePairsAvx2(pairs.data(), parts.data());
#endif
    pending = 0;
}

std::array<uint32_t, 256> BlockCounts::take() {
    settlePairs();
    std::array<uint32_t, 256> sum{};
    // While firstPartOnly holds, only part 0 can be non-zero: settlePairs and the wrapping and
    // leftover blocks of addBlockRowAvx2 write only there. In that case the other 1792 entries are
    // skipped.
    const size_t used = firstPartOnly ? 256 : parts.size();
    firstPartOnly = true;
    for (size_t part = 0; part < used; part += 256) {
        for (size_t b = 0; b < 256; ++b) sum[b] += parts[part + b];
        // Each summed part is cleared. Parts outside `used` are already zero under the same rule,
        // so every part starts the next round at 0.
        std::fill_n(parts.begin() + static_cast<std::ptrdiff_t>(part), 256, 0u);
    }
    return sum;
}

namespace {

// States 1..3 counted with comparisons the compiler turns into vector code;
// state 0 is what is left.
std::array<int32_t, 4> countStatesPortable(const uint8_t* x, int width) {
    int32_t c1 = 0, c2 = 0, c3 = 0;
    for (int i = 0; i < width; ++i) {
        c1 += x[i] == 1;
        c2 += x[i] == 2;
        c3 += x[i] == 3;
    }
    // State 0 is what is left. For example, width 8 with c1 = 2, c2 = 1 and c3 = 0 gives 5.
    return {width - c1 - c2 - c3, c1, c2, c3};
}

// Four histograms, one per cell modulo 4: in a quiet region every sum is the
// same, and counting them all in one place would make each count wait for
// the one before.
std::array<uint32_t, 10> sumHistogramPortable(const uint8_t* x, int width) {
    uint32_t h[4][16] = {};
    const int last = width - 1;
    h[0][x[last] + x[0] + x[1]]++;
    int i = 1;
    for (; i + 4 <= last; i += 4) {
        h[0][x[i - 1] + x[i] + x[i + 1]]++;
        h[1][x[i] + x[i + 1] + x[i + 2]]++;
        h[2][x[i + 1] + x[i + 2] + x[i + 3]]++;
        h[3][x[i + 2] + x[i + 3] + x[i + 4]]++;
    }
    for (; i < last; ++i) h[0][x[i - 1] + x[i] + x[i + 1]]++;
    h[0][x[last - 1] + x[last] + x[0]]++;
    std::array<uint32_t, 10> sums{};
    for (int s = 0; s < 10; ++s) sums[s] = h[0][s] + h[1][s] + h[2][s] + h[3][s];
    return sums;
}

int32_t addBlocksPortable(const uint8_t* above, const uint8_t* row, int width, uint32_t times, BlockCounts& counts) {
    // Blocks go into parts 0..3 here, so take() has to add up more than part 0.
    counts.firstPartOnly = false;
    uint32_t* part = counts.parts.data();
    auto block = [&](int i, int j) { return size_t(above[i] << 6 | above[j] << 4 | row[i] << 2 | row[j]); };
    int i = 0;
    // Keeping i + 4 < width means block(i + 3, i + 4) still reads a real cell. The block that
    // wraps from the last cell to cell 0 goes to part 0 at the end.
    for (; i + 4 < width; i += 4) {
        part[block(i, i + 1)] += times;
        part[256 + block(i + 1, i + 2)] += times;
        part[512 + block(i + 2, i + 3)] += times;
        part[768 + block(i + 3, i + 4)] += times;
    }
    for (; i + 1 < width; ++i) part[block(i, i + 1)] += times;
    part[block(width - 1, 0)] += times;
    int32_t changed = 0;
    // Counted over every cell, including the last, whose block wraps round the ring.
    for (int k = 0; k < width; ++k) changed += above[k] != row[k];
    return changed;
}

uint32_t groupHashPortable(const uint8_t* x, int width) {
    const GroupTables& t = kGroupTables;
    // The index reaches width + 2. A ring of 2 can then ask for cell 4, which is twice the width,
    // so only a modulo wraps every case.
    auto at = [&](int k) { return k < width ? x[k] : x[k % width]; };
    uint32_t sum = 0;
    for (int i = 0; i < width; ++i) {
        const int hi = at(i) << 2 | at(i + 1), lo = at(i + 2) << 2 | at(i + 3);
        // The int8 cast makes b and d signed. Their negative products wrap modulo 2^32, so the
        // unsigned sum equals the signed sum truncated to 32 bits, as the vector variants compute
        // it. Rotating the line only reorders the groups, so the sum stays the same.
        sum += uint32_t(t.a[lo]) * uint32_t(int8_t(t.b[hi])) + uint32_t(t.c[hi]) * uint32_t(int8_t(t.d[lo]));
    }
    return sum;
}

bool cpuRuns(MeasureKernel k) {
#if defined(STRATILE_X86_KERNELS)
    // Must run before __builtin_cpu_supports, because active() may call this during static
    // initialisation.
    __builtin_cpu_init();
    const bool avx2 = __builtin_cpu_supports("avx2") && __builtin_cpu_supports("popcnt");
    switch (k) {
        case MeasureKernel::Portable: return true;
        case MeasureKernel::AVX2: return avx2;
        case MeasureKernel::AVX512VBMI:
            // VBMI also needs AVX2, because under it every width other than a multiple of 64 uses
            // the AVX2 variants.
            return avx2 && __builtin_cpu_supports("avx512f") && __builtin_cpu_supports("avx512bw") &&
                   __builtin_cpu_supports("avx512vbmi");
    }
    return false;
#else
    return k == MeasureKernel::Portable;
#endif
}

MeasureKernel& active() {
    // Set on the first call. It is returned by reference so that setMeasureKernel can overwrite
    // it.
    static MeasureKernel kernel = cpuRuns(MeasureKernel::AVX512VBMI) ? MeasureKernel::AVX512VBMI
                                  : cpuRuns(MeasureKernel::AVX2)      ? MeasureKernel::AVX2
                                                                      : MeasureKernel::Portable;
    return kernel;
}

// Rings narrower than these go to the portable code: the vector variants
// need a whole vector of cells away from the ring's ends.
constexpr int kVectorWidth = 36;

bool vectors(int width) {
#if defined(STRATILE_X86_KERNELS)
    // Rings narrower than kVectorWidth cells always take the portable path, whatever kernel is
    // active.
    return width >= kVectorWidth && active() != MeasureKernel::Portable;
#else
    (void)width;
    return false;
#endif
}

// Rings of whole 64-cell vectors, for the AVX-512 VBMI variants.
bool wholeVectors(int width) {
#if defined(STRATILE_X86_KERNELS)
    // A width that is a multiple of 64 is at least 64, so wholeVectors implies vectors. The order
    // of the checks below therefore does not change which variant runs.
    return width % 64 == 0 && active() == MeasureKernel::AVX512VBMI;
#else
    (void)width;
    return false;
#endif
}

}  // namespace

MeasureKernel activeMeasureKernel() { return active(); }

bool setMeasureKernel(MeasureKernel k) {
    // If the CPU lacks the features, the current variant stays in place.
    if (!cpuRuns(k)) return false;
    active() = k;
    return true;
}

#if defined(STRATILE_X86_KERNELS)
std::array<int32_t, 4> countStates(const uint8_t* x, int width) {
    if (!vectors(width)) return countStatesPortable(x, width);
    std::array<int32_t, 4> counts;
    measurevariant::countStatesAvx2(x, width, counts.data());
    return counts;
}

void sumHistogram(const uint8_t* x, int width, std::array<uint32_t, 10>& sums) {
    if (!vectors(width)) sums = sumHistogramPortable(x, width);
    else measurevariant::sumHistogramAvx2(x, width, sums.data());
}

void stepCountingStates(const uint8_t* x, uint8_t* next, int width, const int16_t* rule, std::array<int32_t, 4>& counts) {
    if (wholeVectors(width)) {
        measurevariant::stepCountVbmi(x, next, width, rule, counts.data());
    } else if (!vectors(width)) {
        stepLine8(x, next, width, rule);
        // The counts are of x, the line before the step, not of next.
        counts = countStatesPortable(x, width);
    } else {
        measurevariant::stepCountAvx2(x, next, width, rule, counts.data());
    }
}

void stepSummingNeighbourhoods(const uint8_t* x, uint8_t* next, int width, const int16_t* rule,
                               std::array<uint32_t, 10>& sums) {
    if (!vectors(width)) {
        stepLine8(x, next, width, rule);
        sums = sumHistogramPortable(x, width);
    } else {
        measurevariant::stepSumAvx2(x, next, width, rule, sums.data());
    }
}

void stepSummingNeighbourhoods(const uint8_t* x, uint8_t* next, int width, const int16_t* rule, uint32_t cellSum,
                               std::array<uint32_t, 10>& sums) {
    if (!vectors(width)) {
        stepLine8(x, next, width, rule);
        sums = sumHistogramPortable(x, width);
    } else if (wholeVectors(width)) {
        measurevariant::stepSumGivenCellsVbmi(x, next, width, rule, cellSum, sums.data());
    } else {
        measurevariant::stepSumGivenCellsAvx2(x, next, width, rule, cellSum, sums.data());
    }
}

int32_t addBlocks(const uint8_t* above, const uint8_t* row, int width, uint32_t times, BlockCounts& counts) {
    if (!vectors(width)) return addBlocksPortable(above, row, width, times, counts);
    // The AVX2 variant spreads blocks over all eight parts.
    counts.firstPartOnly = false;
    return measurevariant::addBlocksAvx2(above, row, width, times, counts.parts.data());
}

int32_t addBlockRow(const uint8_t* above, const uint8_t* row, int width, BlockCounts& counts) {
    if (!vectors(width)) return addBlocksPortable(above, row, width, 1, counts);
    // Each row adds (width - 1) / 2 to every pair count at most. Keeping pending at or below
    // 0xFFFF keeps every 16-bit entry from overflowing. For width 256 that is 127 a row, so the
    // pairs are settled before row 517 adds its counts.
    const auto pairs = static_cast<uint32_t>((width - 1) / 2);
    if (counts.pending + pairs > 0xFFFF) counts.settlePairs();
    counts.pending += pairs;
    return measurevariant::addBlockRowAvx2(above, row, width, counts.pairs.data(), counts.parts.data());
}

bool stepPackingPadded(const uint8_t* x, uint8_t* next, int width, const int16_t* rule, uint64_t* lo, uint64_t* hi) {
    // Callers must pack the planes themselves when this returns false; next is left untouched too.
    if (!wholeVectors(width)) return false;
    measurevariant::stepPackPaddedVbmi(x, next, width, rule, lo, hi);
    return true;
}

uint32_t groupHash(const uint8_t* x, int width) {
    const GroupTables& t = kGroupTables;
    if (wholeVectors(width)) return measurevariant::groupHashVbmi(x, width, t.a, t.b, t.c, t.d);
    // VBMI first for whole 64-cell rings, then AVX2 for rings of at least kVectorWidth, otherwise
    // the portable sum. All three use kGroupTables.
    return vectors(width) ? measurevariant::groupHashAvx2(x, width, t.a, t.b, t.c, t.d) : groupHashPortable(x, width);
}
#else
// Without the x86 kernels, no width can be packed.
bool stepPackingPadded(const uint8_t*, uint8_t*, int, const int16_t*, uint64_t*, uint64_t*) { return false; }
std::array<int32_t, 4> countStates(const uint8_t* x, int width) { return countStatesPortable(x, width); }
void sumHistogram(const uint8_t* x, int width, std::array<uint32_t, 10>& sums) { sums = sumHistogramPortable(x, width); }
int32_t addBlocks(const uint8_t* above, const uint8_t* row, int width, uint32_t times, BlockCounts& counts) {
    return addBlocksPortable(above, row, width, times, counts);
}
uint32_t groupHash(const uint8_t* x, int width) { return groupHashPortable(x, width); }
int32_t addBlockRow(const uint8_t* above, const uint8_t* row, int width, BlockCounts& counts) {
    return addBlocksPortable(above, row, width, 1, counts);
}
void stepCountingStates(const uint8_t* x, uint8_t* next, int width, const int16_t* rule, std::array<int32_t, 4>& counts) {
    stepLine8(x, next, width, rule);
    counts = countStatesPortable(x, width);
}
void stepSummingNeighbourhoods(const uint8_t* x, uint8_t* next, int width, const int16_t* rule,
                               std::array<uint32_t, 10>& sums) {
    stepLine8(x, next, width, rule);
    sums = sumHistogramPortable(x, width);
}
void stepSummingNeighbourhoods(const uint8_t* x, uint8_t* next, int width, const int16_t* rule, uint32_t,
                               std::array<uint32_t, 10>& sums) {
    stepLine8(x, next, width, rule);
    sums = sumHistogramPortable(x, width);
}
#endif

// Wrappers that return the arrays, for callers that do not keep the results in place.
std::array<int32_t, 4> stepCountingStates(const uint8_t* x, uint8_t* next, int width, const int16_t* rule) {
    std::array<int32_t, 4> counts;
    stepCountingStates(x, next, width, rule, counts);
    return counts;
}

std::array<uint32_t, 10> sumHistogram(const uint8_t* x, int width) {
    std::array<uint32_t, 10> sums;
    sumHistogram(x, width, sums);
    return sums;
}

std::array<uint32_t, 10> stepSummingNeighbourhoods(const uint8_t* x, uint8_t* next, int width, const int16_t* rule) {
    std::array<uint32_t, 10> sums;
    stepSummingNeighbourhoods(x, next, width, rule, sums);
    return sums;
}
