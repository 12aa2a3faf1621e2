// Counts the program's heap allocations, to show that a hot path makes none.
// The test program that includes allocation_counter.cpp replaces the global
// operator new.
#pragma once

#include <cstddef>

namespace testsupport {
std::size_t allocationCount();
}
