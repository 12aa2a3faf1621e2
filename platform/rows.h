// Direct access to a DC's pixels a row at a time, for code that draws whole
// rows (the run loop draws one generation per row). Pixels are COLORREF
// values (0x00BBGGRR).
#pragma once

#include <cstdint>

#include "platform/win16.h"

namespace plat {

// `pixels` points at the device pixel of logical x = 0 (it may lie outside the
// surface: only indexes x0 <= x < x1 may be touched). False when the row is
// clipped away entirely. Marks the span as changed.
struct RowSpan {
    uint32_t* pixels;
    int x0;
    int x1;
};
bool lockRow(HDC dc, int y, RowSpan* span);

}  // namespace plat
