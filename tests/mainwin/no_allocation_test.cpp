// An idle pass of the run loop draws one row without touching the heap.
#include "program_fixture.h"
#include "tests/support/allocation_counter.h"

TEST_F(ProgramTest, AnIdlePassAllocatesNothing) {
    command(CM_RUN);
    passes(10);  // the font makes each digit's glyph on its first use
    std::size_t before = testsupport::allocationCount();
    passes(20);
    EXPECT_EQ(testsupport::allocationCount(), before);
    EXPECT_EQ(runLoop.generation, 30);
}
