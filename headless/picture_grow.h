// The generation loop behind every picture (included by picture.h).
#pragma once

#include <utility>

#include "engine/step_kernel.h"

template <typename RowFn>
void growGenerations(const RuleTable& rule, const std::vector<int16_t>& line, int height, RowFn&& row) {
    std::vector<int16_t> a(line), b(line.size());
    int16_t* cur = a.data();
    int16_t* next = b.data();
    const int width = static_cast<int>(line.size());
    for (int g = 0; g < height; ++g) {
        row(g, static_cast<const int16_t*>(cur));
        if (g + 1 < height) {
            stepLine(cur, next, width, rule.data());
            std::swap(cur, next);
        }
    }
}
