// The picture every export shows: the page on the screen grown afresh from
// its top line for the height of the screen, one generation a row.
#pragma once

#include <algorithm>
#include <cstdint>
#include <utility>
#include <vector>

#include "engine/automaton.h"
#include "engine/step8.h"

// Hands generations 0 to screenHeight - 1 of the page to row(g, cells) in
// order, cells one byte each. They are grown in lines of their own, a
// vector holding twice the 16-bit lines' cells; the window's lines are not
// touched. A false from `row` stops the growth there. True when every row
// was taken.
template <typename Row>
bool regrowPage(Row&& row) {
    const AutomatonState& a = automaton;
    const auto width = static_cast<size_t>(std::max<int16_t>(a.lineWidth, 0));
    std::vector<uint8_t> lines(2 * width);
    uint8_t* cur = lines.data();
    uint8_t* next = cur + width;
    if (a.shownPageLine)
        std::transform(a.shownPageLine, a.shownPageLine + width, cur, [](int16_t c) { return static_cast<uint8_t>(c); });
    for (int16_t g = 0; g < a.screenHeight; ++g) {
        if (!row(g, static_cast<const uint8_t*>(cur))) return false;
        // A ring needs two cells; the last row needs no step after it.
        if (width >= 2 && g + 1 < a.screenHeight) {
            stepLine8(cur, next, static_cast<int>(width), a.ruleTable.data());
            std::swap(cur, next);
        }
    }
    return true;
}
