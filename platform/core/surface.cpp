/*
 * Builds and resizes pixel surfaces and tracks, for each one, the single rectangle that has
 * changed since the backend last showed it. Fill colours pass through gdi::devicePixel with the
 * surface's monochrome flag. Each markDirty grows that rectangle to the bounding box of all
 * changes, clipped to the surface.
 */
#include "platform/core/surface.h"

#include <algorithm>

#include "platform/core/gdi_internal.h"

namespace plat {

namespace {
uint32_t normalise(uint32_t fill, bool mono) { return gdi::devicePixel(fill, mono); }
}  // namespace

// A new or resized surface has never been shown as it is: all of it is dirty.
Surface::Surface(int w, int h, bool monochrome, uint32_t fill)
    : width(std::max(w, 0)), height(std::max(h, 0)), mono(monochrome),
      pixels(static_cast<size_t>(width) * static_cast<size_t>(height), normalise(fill, monochrome)),
      dirty{0, 0, width, height} {}

void Surface::resize(int w, int h, uint32_t fill) {
    w = std::max(w, 0);
    h = std::max(h, 0);
    std::vector<uint32_t> next(static_cast<size_t>(w) * static_cast<size_t>(h), normalise(fill, mono));
    // Only the overlap is copied, row by row. Example: shrinking 100x50 to 60x80 copies 60 pixels
    // from each of the first 50 rows, and rows 50-79 keep the fill.
    const int cw = std::min(w, width), ch = std::min(h, height);
    for (int y = 0; y < ch; ++y)
        std::copy_n(row(y), cw, next.data() + static_cast<size_t>(y) * static_cast<size_t>(w));
    pixels.swap(next);
    width = w;
    height = h;
    dirty = RECT{0, 0, width, height};
}

void Surface::markDirty(const RECT& r) {
    RECT c = gdi::intersect(r, RECT{0, 0, width, height});
    if (gdi::empty(c)) return;
    // An empty dirty rectangle is replaced rather than merged; merging would pull its (0,0) corner
    // into the bounding box.
    if (gdi::empty(dirty)) {
        dirty = c;
        return;
    }
    dirty.left = std::min(dirty.left, c.left);
    dirty.top = std::min(dirty.top, c.top);
    dirty.right = std::max(dirty.right, c.right);
    dirty.bottom = std::max(dirty.bottom, c.bottom);
}

}  // namespace plat
