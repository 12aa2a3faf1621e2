// What the display reports of its colours through GetDeviceCaps: 16 colours
// in 32-bit pixels. Tests set another display to reach the looks that
// depend on it; DisplayColours{} is the display's own, and the platform's
// reset brings it back.
#pragma once

namespace plat {

struct DisplayColours {
    int bitsPixel = 32;
    int planes = 1;
    int numColours = 16;
};

void setDisplayColours(const DisplayColours& colours);
DisplayColours displayColours();

}  // namespace plat
