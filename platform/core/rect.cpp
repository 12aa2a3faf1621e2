/*
 * Rectangle helpers on RECT, treated as half-open: left and top are inside, right and bottom are
 * not, so right <= left or bottom <= top means empty. A null pointer is ignored or gives FALSE,
 * except in IsRectEmpty, which counts null as empty.
 */
#include <algorithm>

#include "platform/win16.h"

void SetRect(RECT* r, int left, int top, int right, int bottom) {
    if (r) *r = RECT{left, top, right, bottom};
}

void SetRectEmpty(RECT* r) {
    if (r) *r = RECT{0, 0, 0, 0};
}

// A negative dx or dy shrinks the rectangle. Shrinking past its centre leaves right < left, which
// IsRectEmpty then reports as empty.
void InflateRect(RECT* r, int dx, int dy) {
    if (!r) return;
    r->left -= dx;
    r->top -= dy;
    r->right += dx;
    r->bottom += dy;
}

void OffsetRect(RECT* r, int dx, int dy) {
    if (!r) return;
    r->left += dx;
    r->top += dy;
    r->right += dx;
    r->bottom += dy;
}

BOOL IsRectEmpty(const RECT* r) { return !r || r->right <= r->left || r->bottom <= r->top; }

// An empty result is stored as (0, 0, 0, 0).
BOOL IntersectRect(RECT* out, const RECT* a, const RECT* b) {
    if (!out || !a || !b) return FALSE;
    // Example: (0,0,10,10) and (5,5,20,20) give (5,5,10,10). Disjoint inputs give right <= left or
    // bottom <= top here.
    RECT r{std::max(a->left, b->left), std::max(a->top, b->top), std::min(a->right, b->right),
           std::min(a->bottom, b->bottom)};
    if (IsRectEmpty(&r)) {
        SetRectEmpty(out);
        return FALSE;
    }
    *out = r;
    return TRUE;
}

// Empty rectangles take no part in the union.
BOOL UnionRect(RECT* out, const RECT* a, const RECT* b) {
    if (!out || !a || !b) return FALSE;
    // Without these checks an empty input such as (5,5,5,9) would still stretch the union out to
    // its corner at (5,5).
    const bool ea = IsRectEmpty(a), eb = IsRectEmpty(b);
    if (ea && eb) {
        SetRectEmpty(out);
        return FALSE;
    }
    if (ea) {
        *out = *b;
        return TRUE;
    }
    if (eb) {
        *out = *a;
        return TRUE;
    }
    *out = RECT{std::min(a->left, b->left), std::min(a->top, b->top), std::max(a->right, b->right),
                std::max(a->bottom, b->bottom)};
    return TRUE;
}

BOOL PtInRect(const RECT* r, POINT p) {
    // Half-open test: with r = (0,0,10,10), the point (9,9) is inside and (10,0) is not.
    return r && p.x >= r->left && p.x < r->right && p.y >= r->top && p.y < r->bottom;
}

BOOL EqualRect(const RECT* a, const RECT* b) {
    return a && b && a->left == b->left && a->top == b->top && a->right == b->right && a->bottom == b->bottom;
}
