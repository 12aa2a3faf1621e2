// The generation step over a ring of 8-bit cells, for lines that never meet
// the run loop's 16-bit ones: the survey, pictures grown without a window.
// Same rule and same result as stepLine; a vector holds twice the cells.
// All variants give what stepLine8Reference gives for cells and rule entries
// within 0..3; none of them allocates.
#pragma once

#include <cstdint>

#include "engine/step_kernel.h"

// Next generation of the ring cur[0..width) into next (width >= 2; cur and
// next do not overlap). rule has ten entries, as a RuleTable.
void stepLine8(const uint8_t* cur, uint8_t* next, int width, const int16_t* rule);

// Steps the ring line[0..width) `steps` times in place (steps >= 0), with
// scratch as room for width cells, as many calls of stepLine8 would. On a
// CPU with AVX-512 VBMI the AVX2 variant steps a ring of 64 to 512 cells in
// whole vectors in registers from step to step, without storing the lines
// between.
void stepLine8Times(uint8_t* line, uint8_t* scratch, int width, const int16_t* rule, int steps);

// The plain cell-by-cell step, the yardstick for the others.
void stepLine8Reference(const uint8_t* cur, uint8_t* next, int width, const int16_t* rule);

// The variant in use: the best the CPU runs (Portable, SSE2 or AVX2; there
// is no AVX-512 variant of this step), unless a test or benchmark forced one.
StepKernel activeStep8Kernel();
// Forces a variant; false (and nothing changes) if the CPU cannot run it or
// this step has none of that kind.
bool setStep8Kernel(StepKernel k);
