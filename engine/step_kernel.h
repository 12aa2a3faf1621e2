// The generation step over a ring of 16-bit cells, vectorised where the CPU
// allows. All variants give the same result as stepLineReference for cells
// and rule entries within 0..3; none of them allocates.
#pragma once

#include <cstdint>

// Next generation of the ring cur[0..width) into next (width >= 2; cur and
// next do not overlap). rule has ten entries.
void stepLine(const int16_t* cur, int16_t* next, int width, const int16_t* rule);

// The same, and also pixels[i] = colours[cur[i]] for drawBegin <= i < drawEnd
// (0 <= drawBegin <= drawEnd <= width): draws the current line into a row of
// 32-bit pixels while computing the next one. No other pixel is touched, so
// pixels may point outside the buffer as long as the drawn span lies inside.
void stepLineDraw(const int16_t* cur, int16_t* next, int width, const int16_t* rule,
                  const uint32_t* colours, uint32_t* pixels, int drawBegin, int drawEnd);

// The plain cell-by-cell step, the yardstick for the others.
void stepLineReference(const int16_t* cur, int16_t* next, int width, const int16_t* rule);

enum class StepKernel { Portable, SSE2, AVX2, AVX512 };

// The variant in use: the best one the CPU runs, unless a test or benchmark
// forced another.
StepKernel activeStepKernel();
// Forces a variant; false (and nothing changes) if the CPU cannot run it.
bool setStepKernel(StepKernel k);

// Whether this CPU has the instructions a variant of that kind needs.
bool cpuRunsStepKernel(StepKernel k);
