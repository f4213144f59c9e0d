/*
 * Checks the free view-geometry functions against tables of cases. CalcViewRect turns a scale
 * mode, an image size and a client size into the drawn rectangle, and in some modes writes the
 * placement back. ScrollTotal, PanStep and ViewPointToImage take such a rectangle. ClampZoom and
 * SelectionToArea handle zoom factors and selection ends. Each test loops over its table under
 * SCOPED_TRACE, so a failure names its case, and the operators at the top let EXPECT_EQ compare
 * and print ViewRect and ViewExtent values.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <ostream>

#include "ViewGeometry.h"

// Exact integer comparison of all four edges, so a one-pixel rounding change fails its case.
bool operator==(const ViewRect& a, const ViewRect& b)
{
    return a.left == b.left && a.top == b.top && a.right == b.right && a.bottom == b.bottom;
}

std::ostream& operator<<(std::ostream& os, const ViewRect& r)
{
    return os << "(" << r.left << ", " << r.top << ", " << r.right << ", " << r.bottom << ")";
}

bool operator==(const ViewExtent& a, const ViewExtent& b)
{
    return a.cx == b.cx && a.cy == b.cy;
}

std::ostream& operator<<(std::ostream& os, const ViewExtent& e)
{
    return os << e.cx << " x " << e.cy;
}

namespace {

// NaN and both infinities feed the zoom tables, reaching the edges of the cap and of the test for
// a zoom above zero.
const double kNaN = std::numeric_limits<double>::quiet_NaN();
const double kInf = std::numeric_limits<double>::infinity();

// Compares doubles by their bits' meaning: equal values, or both NaN.
void ExpectSameDouble(double expected, double actual)
{
    // NaN never equals itself, so EXPECT_DOUBLE_EQ would fail even when both values are NaN; that
    // case only checks that the actual value is NaN too.
    if (std::isnan(expected))
        EXPECT_TRUE(std::isnan(actual)) << actual;
    else
        EXPECT_DOUBLE_EQ(expected, actual);
}

// The fixed scale modes, each on a 1000 x 800 image in a 640 x 480 client, at origin
// (0, 0) and at (30, 40); none of them touches the placement.
struct ScaleCase {
    int mode;
    int originX, originY;
    ViewRect expected;
};

// Traced from the table: modes 1 to 7 give the image at a quarter, a third, a half, three
// quarters, full size, one and a half and twice its size, e.g. mode 2 gives 1000 / 3 = 333 and 800
// / 3 = 266; mode 9 covers the 640 x 480 client from (0, 0) whatever the origin; modes 0, 99, -1
// and 11 fall back to full size.
const ScaleCase kScaleCases[] = {
    {1, 0, 0, {0, 0, 250, 200}},
    {1, 30, 40, {30, 40, 280, 240}},
    {2, 0, 0, {0, 0, 333, 266}},
    {2, 30, 40, {30, 40, 363, 306}},
    {3, 0, 0, {0, 0, 500, 400}},
    {3, 30, 40, {30, 40, 530, 440}},
    {4, 0, 0, {0, 0, 750, 600}},
    {4, 30, 40, {30, 40, 780, 640}},
    {5, 0, 0, {0, 0, 1000, 800}},
    {5, 30, 40, {30, 40, 1030, 840}},
    {6, 0, 0, {0, 0, 1500, 1200}},
    {6, 30, 40, {30, 40, 1530, 1240}},
    {7, 0, 0, {0, 0, 2000, 1600}},
    {7, 30, 40, {30, 40, 2030, 1640}},
    {9, 0, 0, {0, 0, 640, 480}},
    {9, 30, 40, {0, 0, 640, 480}},
    {0, 0, 0, {0, 0, 1000, 800}},
    {0, 30, 40, {30, 40, 1030, 840}},
    {99, 0, 0, {0, 0, 1000, 800}},
    {99, 30, 40, {30, 40, 1030, 840}},
    {-1, 30, 40, {30, 40, 1030, 840}},
    {11, 30, 40, {30, 40, 1030, 840}},
};

TEST(CalcViewRect, FixedScaleModes)
{
    for (const ScaleCase& c : kScaleCases) {
        SCOPED_TRACE(testing::Message() << "mode " << c.mode << " origin " << c.originX << ", " << c.originY);
        // Every fixed mode must leave the start view size of 1.75 unchanged, along with the
        // origin, even mode 9, which ignores the origin when drawing.
        ViewPlacement p{c.originX, c.originY, 1.75};
        EXPECT_EQ(c.expected, CalcViewRect(c.mode, 1000, 800, 640, 480, p));
        EXPECT_EQ(c.originX, p.originX);
        EXPECT_EQ(c.originY, p.originY);
        EXPECT_EQ(1.75, p.viewSize);
    }
}

// Sizes that do not divide evenly show how each mode rounds: 1001 x 803.
struct RoundingCase {
    int mode;
    int width, height;
};

const RoundingCase kRoundingCases[] = {
    {1, 250, 200},   // 1001 >> 2, 803 >> 2
    {2, 333, 267},   // 1001 / 3, 803 / 3
    {3, 500, 401},   // 1001 >> 1, 803 >> 1
    {4, 750, 602},   // 3003 / 4, 2409 / 4 (not 3 * (803 / 4) = 600)
    {5, 1001, 803},
    {6, 1501, 1204}, // 1501.5 and 1204.5 truncated
    {7, 2002, 1606},
};

// The origin (-5, 7), with its negative x, shows that the scaled size is simply added to the
// origin, with no clamping to the client.
TEST(CalcViewRect, FixedScaleModesTruncate)
{
    for (const RoundingCase& c : kRoundingCases) {
        SCOPED_TRACE(testing::Message() << "mode " << c.mode);
        ViewPlacement p{-5, 7, 1.0};
        const ViewRect expected{-5, 7, -5 + c.width, 7 + c.height};
        EXPECT_EQ(expected, CalcViewRect(c.mode, 1001, 803, 640, 480, p));
    }
}

// Each mode listed here, including zoom mode 8 at view size 2 and the unknown mode 99, gives an
// empty rectangle at the origin for a 0 x 0 image; stretch and fit are left out because they cover
// the client instead.
TEST(CalcViewRect, NoImageInScaleModesIsEmptyAtOrigin)
{
    for (int mode : {0, 1, 2, 3, 4, 5, 6, 7, 8, 99}) {
        SCOPED_TRACE(testing::Message() << "mode " << mode);
        ViewPlacement p{30, 40, 2.0};
        EXPECT_EQ((ViewRect{30, 40, 30, 40}), CalcViewRect(mode, 0, 0, 640, 480, p));
    }
}

// Mode 8: the image scaled by viewSize, capped at 100 (stored back); a zoom that is not
// above 0 draws nothing at the origin.
struct ZoomModeCase {
    const char* name;
    int imageW, imageH;
    int originX, originY;
    double viewSize;
    ViewRect expected;
    double storedViewSize;
};

// Traced: 1000 x 0.25 = 250; 1.9999 gives 1999.9 and 1599.92, truncated to 1999 and 1599; 150 is
// stored back as 100 and draws 1000 x 100 = 100000. Zero, negatives, minus infinity and NaN are
// not above 0, so they take the empty path and keep their view size rather than being capped.
const ZoomModeCase kZoomModeCases[] = {
    {"quarter", 1000, 800, 0, 0, 0.25, {0, 0, 250, 200}, 0.25},
    {"quarter at origin", 1000, 800, 30, 40, 0.25, {30, 40, 280, 240}, 0.25},
    {"one and a quarter", 1000, 800, 30, 40, 1.25, {30, 40, 1280, 1040}, 1.25},
    {"truncated", 1000, 800, 0, 0, 1.9999, {0, 0, 1999, 1599}, 1.9999},
    {"truncated third", 1000, 800, 0, 0, 0.333, {0, 0, 333, 266}, 0.333},
    {"cap exactly", 1000, 800, 0, 0, 100.0, {0, 0, 100000, 80000}, 100.0},
    {"capped 150", 1000, 800, 0, 0, 150.0, {0, 0, 100000, 80000}, 100.0},
    {"capped 150 at origin", 10, 8, 30, 40, 150.0, {30, 40, 1030, 840}, 100.0},
    {"capped just above", 10, 8, 0, 0, 100.001, {0, 0, 1000, 800}, 100.0},
    {"capped infinity", 10, 8, 0, 0, kInf, {0, 0, 1000, 800}, 100.0},
    {"zero", 1000, 800, 30, 40, 0.0, {30, 40, 30, 40}, 0.0},
    {"minus one", 1000, 800, 30, 40, -1.0, {30, 40, 30, 40}, -1.0},
    {"minus one at zero origin", 1000, 800, 0, 0, -1.0, {0, 0, 0, 0}, -1.0},
    {"tiny negative", 1000, 800, 30, 40, -1e-9, {30, 40, 30, 40}, -1e-9},
    {"minus infinity", 1000, 800, 30, 40, -kInf, {30, 40, 30, 40}, -kInf},
    {"NaN", 1000, 800, 30, 40, kNaN, {30, 40, 30, 40}, kNaN},
};

TEST(CalcViewRect, ZoomMode)
{
    for (const ZoomModeCase& c : kZoomModeCases) {
        SCOPED_TRACE(c.name);
        ViewPlacement p{c.originX, c.originY, c.viewSize};
        EXPECT_EQ(c.expected, CalcViewRect(8, c.imageW, c.imageH, 640, 480, p));
        EXPECT_EQ(c.originX, p.originX);
        EXPECT_EQ(c.originY, p.originY);
        // Goes through ExpectSameDouble because the NaN case must store NaN back.
        ExpectSameDouble(c.storedViewSize, p.viewSize);
    }
}

// A view size of 150 survives every other mode, so the cap belongs to mode 8 alone.
TEST(CalcViewRect, OnlyZoomModeCapsViewSize)
{
    for (int mode : {0, 1, 5, 7, 9, 99}) {
        SCOPED_TRACE(testing::Message() << "mode " << mode);
        ViewPlacement p{0, 0, 150.0};
        CalcViewRect(mode, 1000, 800, 640, 480, p);
        EXPECT_EQ(150.0, p.viewSize);
    }
}

// Mode 9 stretches over the client whatever the image and origin.
struct StretchCase {
    int imageW, imageH, clientW, clientH;
};

// Zero-sized images, zero-sized clients and a thin, tall client: in each case the result is the
// client from (0, 0), never the image.
const StretchCase kStretchCases[] = {
    {1000, 800, 640, 480},
    {10, 10, 640, 480},
    {0, 0, 640, 480},
    {1000, 800, 0, 0},
    {1000, 800, 1, 2000},
};

TEST(CalcViewRect, StretchMode)
{
    for (const StretchCase& c : kStretchCases) {
        SCOPED_TRACE(testing::Message() << c.imageW << " x " << c.imageH << " in " << c.clientW << " x " << c.clientH);
        // A non-default origin and view size confirm that stretch mode writes neither back.
        ViewPlacement p{30, 40, 3.0};
        EXPECT_EQ((ViewRect{0, 0, c.clientW, c.clientH}), CalcViewRect(9, c.imageW, c.imageH, c.clientW, c.clientH, p));
        EXPECT_EQ(30, p.originX);
        EXPECT_EQ(40, p.originY);
        EXPECT_EQ(3.0, p.viewSize);
    }
}

// Mode 10: the best fit, centred; it writes the origin and the view size (image over
// drawn width when shrinking, drawn over image width when enlarging).
struct FitCase {
    const char* name;
    int imageW, imageH, clientW, clientH;
    ViewRect expected;
    double viewSize; // as stored; the start value is 7.0
};

// Traced for "wide, shrinking": the width ratio 2000 / 800 = 2.5 beats the height ratio 1000 /
// 600, so the image is drawn at 800 x 400, with a top margin of (600 - 400) / 2 = 100 and a view
// size of 2000 / 800 = 2.5. "tall, enlarging" draws 300 x 600 with a left margin of 250 and a view
// size of 300 / 100 = 3. In "one pixel client", 1000 / 2000 rounds the height to 0.
const FitCase kFitCases[] = {
    {"wide, shrinking", 2000, 1000, 800, 600, {0, 100, 800, 500}, 2.5},
    {"tall, shrinking", 500, 1000, 800, 600, {250, 0, 550, 600}, 500.0 / 300.0},
    {"test image", 1000, 800, 640, 480, {20, 0, 620, 480}, 1000.0 / 600.0},
    {"wide, enlarging", 200, 100, 800, 600, {0, 100, 800, 500}, 4.0},
    {"tall, enlarging", 100, 200, 800, 600, {250, 0, 550, 600}, 3.0},
    {"equal ratio, shrinking", 1600, 1200, 800, 600, {0, 0, 800, 600}, 2.0},
    {"equal ratio, enlarging", 400, 300, 800, 600, {0, 0, 800, 600}, 2.0},
    {"equal size", 800, 600, 800, 600, {0, 0, 800, 600}, 1.0},
    // Both ratios are exactly 2, where scaling would give 49 rows: the client is kept.
    {"equal ratio, inexact scale", 668, 334, 100, 50, {0, 0, 100, 50}, 6.68},
    // (601 - 400) / 2 = 100, the half pixel dropped.
    {"odd margin", 2000, 1000, 801, 601, {0, 100, 801, 500}, 2000.0 / 801.0},
    // 100.0 / 668 * 334 is just below 50 in double: the width ratio is taken first.
    {"wide, ratio first", 668, 334, 100, 100, {0, 25, 100, 74}, 6.68},
    {"tall, ratio first", 334, 668, 100, 100, {25, 0, 74, 100}, 334.0 / 49.0},
    {"one pixel client", 2000, 1000, 1, 1, {0, 0, 1, 0}, 2000.0},
    // A fit that rounds the drawn height to 0 still draws the full width.
    {"flat", 10000, 1, 100, 100, {0, 50, 100, 50}, 100.0},
    // No height: the whole client, and the width still gives the view size.
    {"no height", 1000, 0, 800, 600, {0, 0, 800, 600}, 1000.0 / 800.0},
};

TEST(CalcViewRect, FitMode)
{
    for (const FitCase& c : kFitCases) {
        // Two start origins show that the fit overwrites the origin with the rectangle's corner
        // instead of offsetting from it.
        for (int originX : {0, 30}) {
            SCOPED_TRACE(testing::Message() << c.name << ", start origin " << originX);
            ViewPlacement p{originX, 40, 7.0};
            EXPECT_EQ(c.expected, CalcViewRect(10, c.imageW, c.imageH, c.clientW, c.clientH, p));
            EXPECT_EQ(c.expected.left, p.originX);
            EXPECT_EQ(c.expected.top, p.originY);
            EXPECT_DOUBLE_EQ(c.viewSize, p.viewSize);
        }
    }
}

// Without an image width there is no view size to compute: it stays.
struct FitNoWidthCase {
    int imageW, imageH;
};

// Zero width, with zero or nonzero height: the whole 800 x 600 client is used and the origin is
// reset to (0, 0), but the view size of 7 is kept.
const FitNoWidthCase kFitNoWidthCases[] = {{0, 0}, {0, 800}};

TEST(CalcViewRect, FitModeWithoutImageWidthKeepsViewSize)
{
    for (const FitNoWidthCase& c : kFitNoWidthCases) {
        SCOPED_TRACE(testing::Message() << c.imageW << " x " << c.imageH);
        ViewPlacement p{30, 40, 7.0};
        EXPECT_EQ((ViewRect{0, 0, 800, 600}), CalcViewRect(10, c.imageW, c.imageH, 800, 600, p));
        EXPECT_EQ(0, p.originX);
        EXPECT_EQ(0, p.originY);
        EXPECT_EQ(7.0, p.viewSize);
    }
}

// Without a client area the fit draws nothing and leaves the placement alone.
struct FitNoClientCase {
    const char* name;
    int imageW, imageH, clientW, clientH;
};

// Zero or negative client sides return (0, 0, 0, 0) and, unlike the no-width case, leave the
// origin at (30, 40) as well as the view size.
const FitNoClientCase kFitNoClientCases[] = {
    {"zero width", 1000, 800, 0, 600},
    {"zero height", 1000, 800, 800, 0},
    {"zero both", 1000, 800, 0, 0},
    {"zero width, no image", 0, 0, 0, 600},
    {"zero height, tall image", 500, 1000, 800, 0},
    {"negative width", 1000, 800, -10, 600},
    {"negative height", 1000, 800, 800, -10},
};

TEST(CalcViewRect, FitModeWithoutClientIsEmpty)
{
    for (const FitNoClientCase& c : kFitNoClientCases) {
        SCOPED_TRACE(c.name);
        ViewPlacement p{30, 40, 7.0};
        EXPECT_EQ((ViewRect{0, 0, 0, 0}), CalcViewRect(10, c.imageW, c.imageH, c.clientW, c.clientH, p));
        EXPECT_EQ(30, p.originX);
        EXPECT_EQ(40, p.originY);
        EXPECT_EQ(7.0, p.viewSize);
    }
}

// The scrollable area.
struct ScrollCase {
    const char* name;
    int mode;
    ViewRect image;
    int originX, originY, clientW, clientH;
    ViewExtent expected;
};

// Outside stretch mode the expected extent is right minus left plus the origin, floored at 0:
// "only the right and bottom move" gives 1030 - 30 + 0 = 1000, and "inverted rectangle" gives 50 -
// 100 + 0 = -50, so 0. Mode 8 with an empty rectangle is the exception: it gives 0 x 0 where mode
// 5 gives the origin. Stretch gives the client size, floored at 0.
const ScrollCase kScrollCases[] = {
    {"100% at origin", 5, {30, 40, 1030, 840}, 30, 40, 640, 480, {1030, 840}},
    {"100% at zero", 5, {0, 0, 1000, 800}, 0, 0, 640, 480, {1000, 800}},
    {"quarter at origin", 1, {30, 40, 280, 240}, 30, 40, 640, 480, {280, 240}},
    {"double at origin", 7, {30, 40, 2030, 1640}, 30, 40, 640, 480, {2030, 1640}},
    {"zoom at origin", 8, {30, 40, 280, 240}, 30, 40, 640, 480, {280, 240}},
    {"zoom of 0 or less at origin", 8, {30, 40, 30, 40}, 30, 40, 640, 480, {0, 0}},
    {"fit", 10, {0, 100, 800, 500}, 0, 100, 800, 600, {800, 500}},
    {"unknown mode", 99, {30, 40, 1030, 840}, 30, 40, 640, 480, {1030, 840}},
    {"only the right and bottom move", 5, {30, 40, 1030, 840}, 0, 0, 640, 480, {1000, 800}},
    {"stretch", 9, {0, 0, 640, 480}, 30, 40, 640, 480, {640, 480}},
    {"stretch ignores the image", 9, {30, 40, 5030, 4040}, 30, 40, 640, 480, {640, 480}},
    {"stretch, empty client", 9, {0, 0, 0, 0}, 30, 40, 0, 0, {0, 0}},
    {"stretch, negative client", 9, {0, 0, 0, 0}, 0, 0, -5, -6, {0, 0}},
    {"empty image", 5, {30, 40, 30, 40}, 30, 40, 640, 480, {30, 40}},
    {"negative origin", 5, {-300, -400, 700, 400}, -300, -400, 640, 480, {700, 400}},
    {"negative beyond the image", 5, {-300, -400, -200, -300}, -300, -400, 640, 480, {0, 0}},
    {"inverted rectangle", 5, {100, 100, 50, 20}, 0, 0, 640, 480, {0, 0}},
};

TEST(ScrollTotal, Table)
{
    for (const ScrollCase& c : kScrollCases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(c.expected, ScrollTotal(c.mode, c.image, c.originX, c.originY, c.clientW, c.clientH));
    }
}

// The pan step: horizontal only when the client fits in the image at 100% on both
// axes and the drawn image is wider than the client; vertical when it is taller.
struct PanCase {
    const char* name;
    ViewRect image;
    int imageW, imageH, clientW, clientH;
    bool panX, panY;
};

// Traced: the x step needs the image to be at least as large as the client on both axes (equal
// sizes pass) and the drawn width, right minus left, to exceed the client width; the y step needs
// only the drawn height to exceed the client height. "offset rectangle, width counts" is drawn at
// 641 x 481, one pixel over 640 x 480.
const PanCase kPanCases[] = {
    {"all conditions hold", {0, 0, 2000, 1600}, 1000, 800, 640, 480, true, true},
    {"client wider than the image", {0, 0, 2000, 1600}, 600, 800, 640, 480, false, true},
    {"client as wide as the image", {0, 0, 2000, 1600}, 640, 800, 640, 480, true, true},
    {"client taller than the image", {0, 0, 2000, 1600}, 1000, 400, 640, 480, false, true},
    {"client as tall as the image", {0, 0, 2000, 1600}, 1000, 480, 640, 480, true, true},
    {"drawn as wide as the client", {0, 0, 640, 1600}, 1000, 800, 640, 480, false, true},
    {"drawn narrower than the client", {0, 0, 500, 1600}, 1000, 800, 640, 480, false, true},
    {"drawn as tall as the client", {0, 0, 2000, 480}, 1000, 800, 640, 480, true, false},
    {"drawn lower than the client", {0, 0, 2000, 300}, 1000, 800, 640, 480, true, false},
    {"small image enlarged", {0, 0, 2000, 1600}, 100, 80, 640, 480, false, true},
    {"nothing exceeds", {0, 0, 250, 200}, 1000, 800, 640, 480, false, false},
    {"offset rectangle, width counts", {600, 500, 1241, 981}, 1000, 800, 640, 480, true, true},
    {"offset rectangle, too small", {600, 500, 1240, 980}, 1000, 800, 640, 480, false, false},
    {"no image", {0, 0, 0, 0}, 0, 0, 640, 480, false, false},
};

TEST(PanStep, Table)
{
    for (const PanCase& c : kPanCases) {
        for (int dx : {12, -7}) {
            // dy = -3 dx gives steps of unlike size and sign, so a step that was swapped between
            // axes, flipped or clamped would not match.
            const int dy = -dx * 3;
            SCOPED_TRACE(testing::Message() << c.name << ", dx " << dx);
            const ViewExtent expected{c.panX ? dx : 0, c.panY ? dy : 0};
            EXPECT_EQ(expected, PanStep(dx, dy, c.image, c.imageW, c.imageH, c.clientW, c.clientH));
        }
    }
}

// The zoom clamp; the factors start at 1.5 x 2.5.
struct ZoomCase {
    const char* name;
    double requestX, requestY;
    bool accepted;
    double zoomX, zoomY;
};

// The minimum 0.015625 is 1/64 and the maximum is 64. A request of 0 keeps the current factor.
// Anything below the minimum, negatives and minus infinity included, is raised to it. A value
// above 64, or NaN, on either axis rejects the whole request and changes neither factor.
const ZoomCase kZoomCases[] = {
    {"both stored", 2.0, 3.0, true, 2.0, 3.0},
    {"both kept", 0.0, 0.0, true, 1.5, 2.5},
    {"x below the minimum, y kept", 0.001, 0.0, true, 0.015625, 2.5},
    {"x kept, y below the minimum", 0.0, 0.001, true, 1.5, 0.015625},
    {"x kept, y stored", 0.0, 4.0, true, 1.5, 4.0},
    {"minimum exactly", 0.015625, 0.015625, true, 0.015625, 0.015625},
    {"just below the minimum", 0.0156, 1.0, true, 0.015625, 1.0},
    {"maximum exactly", 64.0, 64.0, true, 64.0, 64.0},
    {"negative x", -1.0, 1.0, true, 0.015625, 1.0},
    {"negative both", -5.0, -0.5, true, 0.015625, 0.015625},
    {"minus infinity", -kInf, 2.0, true, 0.015625, 2.0},
    {"x above the maximum", 65.0, 1.0, false, 1.5, 2.5},
    {"y above the maximum", 1.0, 65.0, false, 1.5, 2.5},
    {"y above the maximum, x low", 0.001, 65.0, false, 1.5, 2.5},
    {"x above the maximum, y kept", 65.0, 0.0, false, 1.5, 2.5},
    {"y above the maximum, x kept", 0.0, 65.0, false, 1.5, 2.5},
    {"just above the maximum", 64.001, 1.0, false, 1.5, 2.5},
    {"infinity", kInf, 1.0, false, 1.5, 2.5},
    {"NaN x", kNaN, 1.0, false, 1.5, 2.5},
    {"NaN y", 1.0, kNaN, false, 1.5, 2.5},
};

TEST(ClampZoom, Table)
{
    for (const ZoomCase& c : kZoomCases) {
        SCOPED_TRACE(c.name);
        // The factors start fresh at 1.5 and 2.5 for each case, so a kept factor shows up as its
        // start value.
        double zx = 1.5;
        double zy = 2.5;
        EXPECT_EQ(c.accepted, ClampZoom(c.requestX, c.requestY, zx, zy));
        EXPECT_EQ(c.zoomX, zx);
        EXPECT_EQ(c.zoomY, zy);
    }
}

// The selection ends x1, x2, y1, y2 on a 300 x 200 image.
struct SelectionCase
{
    const char* name;
    int ends[4];
    double zoomX;
    double zoomY;
    bool nonEmpty;
    ViewRect area;
};

// Traced: each end is divided by its axis's zoom and truncated, then the pair is ordered, with
// left and top raised to 0 and right and bottom cut to 300 and 200; at zoom 0.5 x 0.25, ends 10
// and 20 become 20 and 40 on x and 40 and 80 on y. "wholly above" shows that a false result still
// writes the area, with the top raised to 0 and the bottom left at -1.
const SelectionCase kSelectionCases[] = {
    {"zoom 1", {0, 50, 10, 40}, 1.0, 1.0, true, {0, 10, 50, 40}},
    {"row 0 is not empty", {0, 50, 0, 40}, 1.0, 1.0, true, {0, 0, 50, 40}},
    {"zoom 2 halves the ends", {20, 220, 20, 120}, 2.0, 2.0, true, {10, 10, 110, 60}},
    {"swapped ends", {220, 20, 120, 20}, 2.0, 2.0, true, {10, 10, 110, 60}},
    {"ends truncated toward zero", {3, 9, 5, 11}, 2.0, 2.0, true, {1, 2, 4, 5}},
    {"zoom below 1 multiplies", {10, 20, 10, 20}, 0.5, 0.25, true, {20, 40, 40, 80}},
    {"zero width", {30, 30, 10, 40}, 1.0, 1.0, false, {30, 10, 30, 40}},
    {"zero height", {10, 40, 25, 25}, 1.0, 1.0, false, {10, 25, 40, 25}},
    {"width below one pixel at zoom 2", {21, 20, 10, 40}, 2.0, 1.0, false, {10, 10, 10, 40}},
    {"emptied selection: x2 kept, the rest 0", {0, 120, 0, 0}, 1.0, 1.0, false, {0, 0, 120, 0}},
    {"partly outside right and below is clipped", {250, 400, 150, 260}, 1.0, 1.0, true, {250, 150, 300, 200}},
    {"partly outside left and above is clipped", {-40, 30, -5, 20}, 1.0, 1.0, true, {0, 0, 30, 20}},
    {"wholly right of the image", {300, 350, 10, 40}, 1.0, 1.0, false, {300, 10, 300, 40}},
    {"wholly above the image", {10, 40, -30, -1}, 1.0, 1.0, false, {10, 0, 40, -1}},
};

struct ImagePointCase
{
    const char* name;
    int x, y;
    ViewRect rect;
    ViewExtent pixel;
};

// A 300 x 200 image drawn in the ways the view modes draw it.
const ImagePointCase kImagePointCases[] = {
    {"at 100% from the corner", 40, 30, {0, 0, 300, 200}, {40, 30}},
    {"at 100% with an origin", 40, 30, {10, 20, 310, 220}, {30, 10}},
    {"at 200% (mode 7)", 41, 31, {0, 0, 600, 400}, {20, 15}},
    {"at 50% (mode 3)", 40, 30, {0, 0, 150, 100}, {80, 60}},
    {"stretched to 640 x 480 (mode 9)", 320, 240, {0, 0, 640, 480}, {150, 100}},
    {"fitted and centred (mode 10)", 400, 300, {0, 100, 800, 633}, {150, 75}},
    {"left of and above the image", 5, 5, {10, 20, 610, 420}, {-2, -7}},
    {"past the image", 700, 500, {0, 0, 600, 400}, {350, 250}},
    {"an empty rectangle keeps the offset", 40, 30, {10, 10, 10, 10}, {30, 20}},
};

// Traced: the offset from the rectangle's corner is scaled by image size over drawn size and
// truncated toward zero. At 200%, 41 x 300 / 600 = 20.5 becomes 20; left of the image, -5 x 300 /
// 600 = -2.5 becomes -2. Nothing is clamped to the image, and an empty rectangle gives the plain
// offset.
TEST(ViewPointToImage, Table)
{
    for (const ImagePointCase& c : kImagePointCases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(ViewPointToImage(c.x, c.y, c.rect, 300, 200), c.pixel);
    }
}

TEST(SelectionToArea, Table)
{
    for (const SelectionCase& c : kSelectionCases) {
        SCOPED_TRACE(c.name);
        // Seeded with -9, so an area the function never wrote would fail the comparison.
        ViewRect area = {-9, -9, -9, -9};
        EXPECT_EQ(c.nonEmpty, SelectionToArea(c.ends, c.zoomX, c.zoomY, 300, 200, area));
        EXPECT_EQ(c.area, area);
    }
}

} // namespace
