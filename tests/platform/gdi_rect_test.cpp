// Rectangle helpers: right and bottom edges are exclusive, empty results are
// all zeros.
#include "gdi_fixture.h"

namespace {

// Wraps EqualRect so that whole rectangles, including the all-zero empty result, can be checked
// with one EXPECT_TRUE.
bool same(const RECT& a, const RECT& b) { return EqualRect(&a, &b); }

}  // namespace

TEST(GdiRect, IntersectAndUnion) {
    struct Case {
        RECT a, b;
        BOOL meets;
        RECT intersection, unionRect;
    };
    // In the first case the intersection takes the larger left and top, max(0,2)=2 and max(0,1)=1,
    // and the smaller right and bottom, min(4,6)=4 and min(4,3)=3, giving {2,1,4,3}. In the last
    // case a is reversed and so empty, which leaves the union as b alone.
    const Case cases[] = {
        {{0, 0, 4, 4}, {2, 1, 6, 3}, TRUE, {2, 1, 4, 3}, {0, 0, 6, 4}},
        {{0, 0, 4, 4}, {4, 0, 6, 4}, FALSE, {0, 0, 0, 0}, {0, 0, 6, 4}},  // touching edges do not meet
        {{0, 0, 4, 4}, {5, 5, 5, 9}, FALSE, {0, 0, 0, 0}, {0, 0, 4, 4}},  // empty rectangles drop out of unions
        {{3, 3, 1, 1}, {0, 0, 2, 2}, FALSE, {0, 0, 0, 0}, {0, 0, 2, 2}},
    };
    for (const Case& k : cases) {
        // out is preset to nines, so a failed intersection must still overwrite it with all zeros.
        RECT out{9, 9, 9, 9};
        EXPECT_EQ(IntersectRect(&out, &k.a, &k.b), k.meets);
        EXPECT_TRUE(same(out, k.intersection));
        // The swapped call checks only that meeting is symmetric, because UnionRect overwrites out
        // next.
        EXPECT_EQ(IntersectRect(&out, &k.b, &k.a), k.meets);
        EXPECT_TRUE(UnionRect(&out, &k.a, &k.b));
        EXPECT_TRUE(same(out, k.unionRect));
    }
    const RECT e{1, 1, 1, 5};
    RECT out;
    EXPECT_FALSE(UnionRect(&out, &e, &e));
    EXPECT_TRUE(IsRectEmpty(&out));
}

TEST(GdiRect, PointsAndAdjustments) {
    RECT r;
    SetRect(&r, 1, 2, 4, 6);
    EXPECT_TRUE(PtInRect(&r, POINT{1, 2}));
    EXPECT_TRUE(PtInRect(&r, POINT{3, 5}));
    // x = 4 equals right, which is exclusive.
    EXPECT_FALSE(PtInRect(&r, POINT{4, 5}));
    EXPECT_FALSE(PtInRect(&r, POINT{3, 6}));
    EXPECT_FALSE(PtInRect(&r, POINT{0, 2}));
    // {1,2,4,6} grows by 1 sideways and shrinks by 1 vertically, giving {0,3,5,5}.
    InflateRect(&r, 1, -1);
    EXPECT_TRUE(same(r, RECT{0, 3, 5, 5}));
    // {0-2, 3+3, 5-2, 5+3} gives {-2,6,3,8}.
    OffsetRect(&r, -2, 3);
    EXPECT_TRUE(same(r, RECT{-2, 6, 3, 8}));
    EXPECT_FALSE(IsRectEmpty(&r));
    SetRectEmpty(&r);
    EXPECT_TRUE(IsRectEmpty(&r));
    EXPECT_TRUE(same(r, RECT{0, 0, 0, 0}));
}
