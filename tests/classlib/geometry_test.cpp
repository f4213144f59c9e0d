/*
 * Checks the rectangle, point and size helpers, first with a table of cases, then with direct
 * checks of measurements, hit testing and operators. Each case is a lambda that builds a
 * rectangle, applies one operation and returns the result for comparison.
 */
#include <functional>
#include <vector>

#include <gtest/gtest.h>

#include "clgeom.h"

TEST(Geometry, RectangleOperationsTable)
{
    struct Case
    {
        const char* name;
        std::function<CRect()> run;
        CRect expected;
    };
    // Right and bottom edges are exclusive, so rectangles that meet only at x 5 share no area:
    // IntersectRect returns FALSE and zeroes the result, even though it started as (1, 1, 2, 2).
    // DeflateRect(1, 2, 3, 4) moves left in by 1, top by 2, right by 3 and bottom by 4. UnionRect
    // with two empty inputs returns FALSE and zeroes the result.
    const std::vector<Case> cases = {
        {"stroke bounds inflated by the pen width", [] { CRect r(10, 20, 30, 40); r.InflateRect(2, 2); return r; }, CRect(8, 18, 32, 42)},
        {"deflate by four sides", [] { CRect r(0, 0, 10, 10); r.DeflateRect(1, 2, 3, 4); return r; }, CRect(1, 2, 7, 6)},
        {"offset by a point", [] { CRect r(0, 0, 5, 5); r.OffsetRect(CPoint(3, -1)); return r; }, CRect(3, -1, 8, 4)},
        {"normalize swapped corners", [] { CRect r(10, 10, 0, 5); r.NormalizeRect(); return r; }, CRect(0, 5, 10, 10)},
        {"intersection", [] { CRect r; EXPECT_TRUE(r.IntersectRect(CRect(0, 0, 10, 10), CRect(5, 5, 20, 20))); return r; }, CRect(5, 5, 10, 10)},
        {"touching rectangles do not intersect", [] { CRect r(1, 1, 2, 2); EXPECT_FALSE(r.IntersectRect(CRect(0, 0, 5, 5), CRect(5, 0, 9, 5))); return r; }, CRect(0, 0, 0, 0)},
        {"union ignores an empty one", [] { CRect r; EXPECT_TRUE(r.UnionRect(CRect(0, 0, 0, 0), CRect(2, 2, 4, 4))); return r; }, CRect(2, 2, 4, 4)},
        {"union of two", [] { return CRect(0, 0, 2, 2) | CRect(5, 5, 6, 7); }, CRect(0, 0, 6, 7)},
        {"union of two empty", [] { CRect r(1, 2, 3, 4); EXPECT_FALSE(r.UnionRect(CRect(), CRect(3, 3, 3, 9))); return r; }, CRect(0, 0, 0, 0)},
        {"and operator", [] { return CRect(0, 0, 4, 4) & CRect(2, -2, 9, 3); }, CRect(2, 0, 4, 3)},
        {"point and size", [] { return CRect(CPoint(5, 6), CSize(10, 20)); }, CRect(5, 6, 15, 26)},
        {"move to", [] { CRect r(10, 10, 12, 15); r.MoveToXY(0, 1); return r; }, CRect(0, 1, 2, 6)},
        {"set empty", [] { CRect r(1, 2, 3, 4); r.SetRectEmpty(); return r; }, CRect(0, 0, 0, 0)},
    };
    for (const Case& c : cases)
        EXPECT_TRUE(c.run() == c.expected) << c.name;

    const CRect r(2, 3, 12, 8);
    EXPECT_EQ(r.Width(), 10);
    EXPECT_EQ(r.Height(), 5);
    EXPECT_TRUE(r.Size() == CSize(10, 5));
    // The center is the midpoint of the edges, (2 + 12) / 2 = 7 and (3 + 8) / 2 = 5, while (12, 3)
    // lies on the exclusive right edge and is outside.
    EXPECT_TRUE(r.CenterPoint() == CPoint(7, 5));
    EXPECT_TRUE(r.PtInRect(CPoint(2, 3)));
    EXPECT_FALSE(r.PtInRect(CPoint(12, 3)));
    // A zero width makes a rectangle empty, but only all-zero coordinates make it null.
    EXPECT_TRUE(CRect(5, 5, 5, 9).IsRectEmpty());
    EXPECT_FALSE(CRect(5, 5, 5, 9).IsRectNull());
    EXPECT_TRUE(CRect().IsRectNull());
    EXPECT_TRUE(CPoint(5, 5) - CPoint(2, 7) == CSize(3, -2));
    EXPECT_TRUE(CPoint(1, 1) + CSize(2, 3) == CPoint(3, 4));
    // The rectangle converts to a RECT pointer for calls that take the plain structure.
    const RECT* asRect = r;
    EXPECT_EQ(asRect->right, 12);
}
