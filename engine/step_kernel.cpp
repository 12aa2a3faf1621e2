#include "engine/step_kernel.h"

#include <cstring>

// Each variant supplies two pieces over a span [from, to) of interior cells
// (1 <= from, to <= width - 1, so no neighbour wraps around): the step, and
// the step together with the drawing. The two ring ends are done here.
using InteriorFn = void (*)(const int16_t* cur, int16_t* next, int from, int to, const int16_t* rule);
using StepDrawFn = void (*)(const int16_t* cur, int16_t* next, int from, int to, const int16_t* rule,
                            const uint32_t* colours, uint32_t* pixels);

#if defined(STRATILE_X86_KERNELS)
namespace stepvariant {
void interiorSse2(const int16_t* cur, int16_t* next, int from, int to, const int16_t* rule);
void stepDrawSse2(const int16_t* cur, int16_t* next, int from, int to, const int16_t* rule, const uint32_t* colours,
                  uint32_t* pixels);
void interiorAvx2(const int16_t* cur, int16_t* next, int from, int to, const int16_t* rule);
void stepDrawAvx2(const int16_t* cur, int16_t* next, int from, int to, const int16_t* rule, const uint32_t* colours,
                  uint32_t* pixels);
void interiorAvx512(const int16_t* cur, int16_t* next, int from, int to, const int16_t* rule);
void stepDrawAvx512(const int16_t* cur, int16_t* next, int from, int to, const int16_t* rule,
                    const uint32_t* colours, uint32_t* pixels);
}  // namespace stepvariant
#endif

void stepLineReference(const int16_t* cur, int16_t* next, int width, const int16_t* rule) {
    const int last = width - 1;
    next[0] = rule[static_cast<int16_t>(cur[0] + cur[1] + cur[last])];
    for (int i = 1; i < last; ++i) next[i] = rule[static_cast<int16_t>(cur[i] + cur[i - 1] + cur[i + 1])];
    next[last] = rule[static_cast<int16_t>(cur[last] + cur[0] + cur[last - 1])];
}

namespace {

// Four cells at a time in a 64-bit word: a lane's sum (at most 9) never
// carries into the next lane, and each lane is looked up on its own. Lanes go
// back to the positions they came from, so byte order does not matter.
void interiorPortable(const int16_t* cur, int16_t* next, int from, int to, const int16_t* rule) {
    uint16_t r[16] = {};
    for (int s = 0; s < 10; ++s) r[s] = static_cast<uint16_t>(rule[s]);
    int i = from;
    for (; i + 4 <= to; i += 4) {
        uint64_t left, mid, right;
        std::memcpy(&left, cur + i - 1, 8);
        std::memcpy(&mid, cur + i, 8);
        std::memcpy(&right, cur + i + 1, 8);
        const uint64_t sums = left + mid + right;
        const uint64_t out = uint64_t{r[sums & 15]} | uint64_t{r[(sums >> 16) & 15]} << 16 |
                             uint64_t{r[(sums >> 32) & 15]} << 32 | uint64_t{r[(sums >> 48) & 15]} << 48;
        std::memcpy(next + i, &out, 8);
    }
    for (; i < to; ++i) next[i] = rule[cur[i - 1] + cur[i] + cur[i + 1]];
}

void stepDrawPortable(const int16_t* cur, int16_t* next, int from, int to, const int16_t* rule,
                      const uint32_t* colours, uint32_t* pixels) {
    for (int i = from; i < to; ++i) pixels[i] = colours[cur[i]];
    interiorPortable(cur, next, from, to, rule);
}

// A vector variant needs a span of at least `minSpan` cells; shorter spans
// go to the portable code.
struct Variant {
    StepKernel kind;
    InteriorFn interior;
    StepDrawFn stepDraw;
    int minSpan;
};

}  // namespace

bool cpuRunsStepKernel(StepKernel k) {
#if defined(STRATILE_X86_KERNELS)
    __builtin_cpu_init();
    switch (k) {
        case StepKernel::Portable: return true;
        case StepKernel::SSE2: return __builtin_cpu_supports("sse2");
        // The AVX2 variant also uses SSSE3's byte shuffle, which every AVX2 CPU has.
        case StepKernel::AVX2: return __builtin_cpu_supports("avx2") && __builtin_cpu_supports("ssse3");
        case StepKernel::AVX512: return __builtin_cpu_supports("avx512f") && __builtin_cpu_supports("avx512bw");
    }
    return false;
#else
    return k == StepKernel::Portable;
#endif
}

namespace {

Variant variantFor(StepKernel k) {
#if defined(STRATILE_X86_KERNELS)
    switch (k) {
        case StepKernel::Portable: break;
        case StepKernel::SSE2: return {k, stepvariant::interiorSse2, stepvariant::stepDrawSse2, 16};
        case StepKernel::AVX2: return {k, stepvariant::interiorAvx2, stepvariant::stepDrawAvx2, 16};
        case StepKernel::AVX512: return {k, stepvariant::interiorAvx512, stepvariant::stepDrawAvx512, 32};
    }
#endif
    return {StepKernel::Portable, interiorPortable, stepDrawPortable, 0};
}

Variant& active() {
    static Variant variant = [] {
        if (cpuRunsStepKernel(StepKernel::AVX512)) return variantFor(StepKernel::AVX512);
        if (cpuRunsStepKernel(StepKernel::AVX2)) return variantFor(StepKernel::AVX2);
        if (cpuRunsStepKernel(StepKernel::SSE2)) return variantFor(StepKernel::SSE2);
        return variantFor(StepKernel::Portable);
    }();
    return variant;
}

void interior(const Variant& v, const int16_t* cur, int16_t* next, int from, int to, const int16_t* rule) {
    (to - from < v.minSpan ? interiorPortable : v.interior)(cur, next, from, to, rule);
}

void stepDraw(const Variant& v, const int16_t* cur, int16_t* next, int from, int to, const int16_t* rule,
              const uint32_t* colours, uint32_t* pixels) {
    (to - from < v.minSpan ? stepDrawPortable : v.stepDraw)(cur, next, from, to, rule, colours, pixels);
}

void stepEnds(const int16_t* cur, int16_t* next, int width, const int16_t* rule) {
    const int last = width - 1;
    next[0] = rule[cur[0] + cur[1] + cur[last]];
    next[last] = rule[cur[last] + cur[0] + cur[last - 1]];
}

}  // namespace

void stepLine(const int16_t* cur, int16_t* next, int width, const int16_t* rule) {
    if (width > 2) interior(active(), cur, next, 1, width - 1, rule);
    stepEnds(cur, next, width, rule);
}

void stepLineDraw(const int16_t* cur, int16_t* next, int width, const int16_t* rule,
                  const uint32_t* colours, uint32_t* pixels, int drawBegin, int drawEnd) {
    const Variant& v = active();
    // Interior cells inside the drawn span are stepped and drawn in one pass,
    // those outside it only stepped. Only the two ring ends can be drawn
    // cells outside the interior.
    const int last = width - 1;
    const int bothFrom = drawBegin > 1 ? drawBegin : 1;
    const int bothTo = drawEnd < last ? drawEnd : last;
    if (bothFrom < bothTo) {
        if (1 < bothFrom) interior(v, cur, next, 1, bothFrom, rule);
        stepDraw(v, cur, next, bothFrom, bothTo, rule, colours, pixels);
        if (bothTo < last) interior(v, cur, next, bothTo, last, rule);
    } else if (1 < last) {
        interior(v, cur, next, 1, last, rule);
    }
    if (drawBegin == 0 && drawEnd > 0) pixels[0] = colours[cur[0]];
    if (drawBegin <= last && drawEnd > last) pixels[last] = colours[cur[last]];
    stepEnds(cur, next, width, rule);
}

StepKernel activeStepKernel() { return active().kind; }

bool setStepKernel(StepKernel k) {
    if (!cpuRunsStepKernel(k)) return false;
    active() = variantFor(k);
    return true;
}
