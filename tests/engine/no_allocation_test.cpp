// The step runs once for every drawn row: it must not touch the heap.
#include <vector>

#include <gtest/gtest.h>

#include "engine/automaton.h"
#include "engine/step_kernel.h"
#include "tests/support/allocation_counter.h"

TEST(StepAllocation, NeitherTheStepNorTheDrawingStepAllocates) {
    resetAutomaton();
    // Every buffer is sized here, before the count is taken, so the vectors' own allocations do
    // not count: a holds state 1 throughout and b is zeroed.
    std::vector<int16_t> a(1920, 1), b(1920, 0);
    std::vector<uint32_t> pixels(1920);
    automaton.lineWidth = automaton.lineCapacity = 1920;
    automaton.currentLine = a.data();
    automaton.nextLine = b.data();
    // Taken after all setup, so only the ten rounds of stepping and drawing below can raise the
    // count.
    std::size_t before = testsupport::allocationCount();
    for (int i = 0; i < 10; ++i) {
        stepGeneration();
        stepLineDraw(a.data(), b.data(), 1920, automaton.ruleTable.data(), automaton.colourTable.data(), pixels.data(),
                     0, 1920);
    }
    EXPECT_EQ(testsupport::allocationCount(), before);
    resetAutomaton();
}
