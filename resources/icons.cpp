// The program's two icons, grown by the automaton itself from one cell.
#include <cstdint>

#include "platform/resource.h"

namespace {

// Row y of the 32 x 32 icon is generation y of a 32-cell ring that starts from one cell of state 1
// at position 16, each pixel coloured by its cell's state. A cell's next state is rule[left + self
// + right]; with states 0 to 3 the sum runs from 0 to 9, so rule needs ten entries.
plat::IconImage grow(const int rule[10], const COLORREF colours[4]) {
    plat::IconImage icon;
    icon.pixels.resize(32 * 32);
    icon.opaque.assign(32 * 32, 1);
    int line[32] = {};
    line[16] = 1;
    for (int y = 0; y < 32; ++y) {
        int next[32];
        for (int x = 0; x < 32; ++x) {
            icon.pixels[static_cast<size_t>(y * 32 + x)] = colours[line[x]];
            // (x + 31) % 32 is the left neighbour, wrapping from 0 to 31.
            next[x] = rule[line[(x + 31) % 32] + line[x] + line[(x + 1) % 32]];
        }
        for (int x = 0; x < 32; ++x) line[x] = next[x];
    }
    return icon;
}

}  // namespace

void registerIcons() {
    const int triangle[10] = {0, 1, 2, 0, 1, 3, 3, 2, 3, 0};
    const COLORREF dark[4] = {RGB(0, 0, 0), RGB(0, 0, 255), RGB(255, 0, 0), RGB(255, 255, 255)};
    plat::registerIcon("STRATILE", grow(triangle, dark));
    const int trees[10] = {0, 3, 1, 3, 1, 0, 2, 3, 1, 3};
    const COLORREF light[4] = {RGB(255, 255, 255), RGB(0, 128, 0), RGB(0, 128, 0), RGB(0, 0, 0)};
    plat::registerIcon("ALTERNAT", grow(trees, light));
}
