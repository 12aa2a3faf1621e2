// The generation loop behind every picture (included by picture.h).
#pragma once

#include <algorithm>
#include <cstdint>
#include <utility>
#include <vector>

#include "engine/step8.h"

// The lines are one byte a cell: a vector steps twice the cells of the
// window's 16-bit lines.
template <typename RowFn>
void growGenerations(const RuleTable& rule, const std::vector<int16_t>& line, int height, RowFn&& row) {
    std::vector<uint8_t> a(line.size()), b(line.size());
    std::transform(line.begin(), line.end(), a.begin(), [](int16_t c) { return static_cast<uint8_t>(c); });
    uint8_t* cur = a.data();
    uint8_t* next = b.data();
    const int width = static_cast<int>(line.size());
    for (int g = 0; g < height; ++g) {
        row(g, static_cast<const uint8_t*>(cur));
        if (g + 1 < height && width >= 2) {
            stepLine8(cur, next, width, rule.data());
            std::swap(cur, next);
        }
    }
}
