// The picture every export shows: the page on the screen grown afresh from
// its top line for the height of the screen, one generation a row.
#pragma once

#include <algorithm>
#include <cstring>

#include "engine/automaton.h"

// Hands generations 0 to screenHeight - 1 of the page to row(g, cells) in
// order, grown in currentLine with nextLine as the step's work line (both are
// changed). A false from `row` stops the growth there. True when every row
// was taken.
template <typename Row>
bool regrowPage(Row&& row) {
    AutomatonState& a = automaton;
    // Not farCopy: on a screen wider than 16383 pixels a line has more bytes
    // than its 16-bit count holds, and nothing would be copied.
    std::memcpy(a.currentLine, a.shownPageLine, 2 * static_cast<size_t>(std::max<int16_t>(a.lineWidth, 0)));
    for (int16_t g = 0; g < a.screenHeight; ++g) {
        if (!row(g, static_cast<const int16_t*>(a.currentLine))) return false;
        stepGeneration();
    }
    return true;
}
