// A rule file written out by hand from the layout, for the tests that read,
// write or damage one.
#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

namespace testsupport {

using Bytes = std::vector<uint8_t>;

// Description "Hi", the start-up rule and colours, Draw Upwards on, the six
// cells 2 2 1 3 3 3.
inline const Bytes knownRuleFile = {
    0x52, 0x55,                                                  // "RU"
    0x03, 0x00,                                                  // description length 3
    0x48, 0x69, 0x00,                                            // "Hi" and its zero byte
    0x00, 0x02, 0x03, 0x01, 0x01, 0x02, 0x03, 0x00, 0x00, 0x03,  // rule
    0x00, 0x00, 0x00, 0x00,                                      // black
    0x00, 0x00, 0xFF, 0x00,                                      // blue
    0xFF, 0x00, 0xFF, 0x00,                                      // magenta
    0xFF, 0xFF, 0xFF, 0x00,                                      // white
    0x01,                                                        // draw upwards
    0x06, 0x00,                                                  // line width 6
    0x02, 0x02, 0x01, 0x03, 0x03, 0x03,                          // start line
};

// knownRuleFile with `count` bytes at `at` replaced by `with`.
inline Bytes patchedRuleFile(size_t at, size_t count, const Bytes& with) {
    Bytes b = knownRuleFile;
    b.erase(b.begin() + static_cast<std::ptrdiff_t>(at), b.begin() + static_cast<std::ptrdiff_t>(at + count));
    b.insert(b.begin() + static_cast<std::ptrdiff_t>(at), with.begin(), with.end());
    return b;
}

}  // namespace testsupport
