#include "engine/step8.h"

#include <cstring>
#include <initializer_list>
#include <utility>

// Each variant steps a whole ring of at least its `minWidth` cells; shorter
// rings go to the portable code, which every width suits.
using Step8Fn = void (*)(const uint8_t* cur, uint8_t* next, int width, const int16_t* rule);

#if defined(STRATILE_X86_KERNELS)
namespace stepvariant {
void step8Sse2(const uint8_t* cur, uint8_t* next, int width, const int16_t* rule);
void step8Avx2(const uint8_t* cur, uint8_t* next, int width, const int16_t* rule);
bool step8InRegisters(const uint8_t* from, uint8_t* to, int width, const int16_t* rule, int steps);
}  // namespace stepvariant
#endif

void stepLine8Reference(const uint8_t* cur, uint8_t* next, int width, const int16_t* rule) {
    const int last = width - 1;
    next[0] = static_cast<uint8_t>(rule[cur[last] + cur[0] + cur[1]]);
    for (int i = 1; i < last; ++i) next[i] = static_cast<uint8_t>(rule[cur[i - 1] + cur[i] + cur[i + 1]]);
    next[last] = static_cast<uint8_t>(rule[cur[last - 1] + cur[last] + cur[0]]);
}

namespace {

// Eight cells at a time in a 64-bit word: a lane's sum (at most 9) never
// carries into the next lane, and each lane is looked up on its own. Lanes go
// back to the positions they came from, so byte order does not matter.
void step8Portable(const uint8_t* cur, uint8_t* next, int width, const int16_t* rule) {
    uint8_t r[16] = {};
    for (int s = 0; s < 10; ++s) r[s] = static_cast<uint8_t>(rule[s]);
    const int last = width - 1;
    int i = 1;
    for (; i + 8 <= last; i += 8) {
        uint64_t left, mid, right;
        std::memcpy(&left, cur + i - 1, 8);
        std::memcpy(&mid, cur + i, 8);
        std::memcpy(&right, cur + i + 1, 8);
        const uint64_t sums = left + mid + right;
        uint64_t out = 0;
        for (int lane = 0; lane < 8; ++lane) out |= uint64_t{r[(sums >> (8 * lane)) & 15]} << (8 * lane);
        std::memcpy(next + i, &out, 8);
    }
    for (; i < last; ++i) next[i] = r[cur[i - 1] + cur[i] + cur[i + 1]];
    next[0] = r[cur[last] + cur[0] + cur[1]];
    next[last] = r[cur[last - 1] + cur[last] + cur[0]];
}

// The 16-bit step's CPU check, less the kind this step has no variant of.
bool cpuRuns(StepKernel k) { return k != StepKernel::AVX512 && cpuRunsStepKernel(k); }

struct Variant {
    StepKernel kind;
    Step8Fn step;
    int minWidth;
};

Variant variantFor(StepKernel k) {
#if defined(STRATILE_X86_KERNELS)
    switch (k) {
        case StepKernel::SSE2: return {k, stepvariant::step8Sse2, 18};
        case StepKernel::AVX2: return {k, stepvariant::step8Avx2, 34};
        default: break;
    }
#endif
    return {StepKernel::Portable, step8Portable, 2};
}

Variant& active() {
    static Variant variant = [] {
        for (StepKernel k : {StepKernel::AVX2, StepKernel::SSE2})
            if (cpuRuns(k)) return variantFor(k);
        return variantFor(StepKernel::Portable);
    }();
    return variant;
}

// The AVX2 variant's rings of whole 64-cell vectors, on a CPU with AVX-512
// VBMI: false where it does not apply.
bool inRegisters(const uint8_t* from, uint8_t* to, int width, const int16_t* rule, int steps) {
#if defined(STRATILE_X86_KERNELS)
    static const bool vbmi = [] {
        __builtin_cpu_init();
        return __builtin_cpu_supports("avx512f") && __builtin_cpu_supports("avx512bw") &&
               __builtin_cpu_supports("avx512vbmi");
    }();
    return vbmi && active().kind == StepKernel::AVX2 && stepvariant::step8InRegisters(from, to, width, rule, steps);
#else
    (void)from, (void)to, (void)width, (void)rule, (void)steps;
    return false;
#endif
}

}  // namespace

// (One step in registers is no faster than the AVX2 variant's: the gain is
// in not storing the lines between steps.)
void stepLine8(const uint8_t* cur, uint8_t* next, int width, const int16_t* rule) {
    const Variant& v = active();
    (width < v.minWidth ? step8Portable : v.step)(cur, next, width, rule);
}

void stepLine8Times(uint8_t* line, uint8_t* scratch, int width, const int16_t* rule, int steps) {
    if (inRegisters(line, line, width, rule, steps)) return;
    uint8_t* cur = line;
    uint8_t* next = scratch;
    for (int s = 0; s < steps; ++s) {
        stepLine8(cur, next, width, rule);
        std::swap(cur, next);
    }
    if (cur != line) std::memcpy(line, cur, size_t(width));
}

StepKernel activeStep8Kernel() { return active().kind; }

bool setStep8Kernel(StepKernel k) {
    if (!cpuRuns(k)) return false;
    active() = variantFor(k);
    return true;
}
