// The program's generator written out once more, plainly, for tests that
// need to know which values a run drew: seed = seed * 1103515245 + 12345,
// value = bits 16..30 of the seed; a state is the value modulo 4.
#pragma once

#include <cstdint>
#include <vector>

namespace testsupport {

// The states drawn from seed 1, after skipping `skip` draws.
inline std::vector<int16_t> referenceStates(int skip, int count) {
    uint32_t seed = 1;
    std::vector<int16_t> out;
    for (int i = 0; i < skip + count; ++i) {
        seed = seed * 1103515245u + 12345u;
        if (i >= skip) out.push_back(static_cast<int16_t>(((seed >> 16) & 0x7FFF) % 4));
    }
    return out;
}

}  // namespace testsupport
