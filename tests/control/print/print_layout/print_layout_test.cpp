/*
 * Table-driven tests of the print layout helpers. LayoutPrintCells splits a device page into a
 * grid of cells inside margins and gaps given in millimetres. NaturalPrintSize turns a bitmap's
 * pixels and resolution into printer pixels, and PlaceInCell fits that size into one cell by
 * alignment and optional stretch. PrintAlignFromProperty maps property numbers to alignments, and
 * ResolvePrintRange turns 1-based frame bounds into a 0-based range. Each row names its case for
 * SCOPED_TRACE, so a failure shows which row broke.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <ostream>
#include <vector>

#include "PrintLayout.h"

// EXPECT_EQ on single cells and on vectors of them needs this edge-by-edge equality.
bool operator==(const PrintCell& a, const PrintCell& b)
{
    return a.left == b.left && a.top == b.top && a.right == b.right && a.bottom == b.bottom;
}

// Lets gtest print a mismatched cell as its four edges.
std::ostream& operator<<(std::ostream& os, const PrintCell& c)
{
    return os << "(" << c.left << ", " << c.top << ", " << c.right << ", " << c.bottom << ")";
}

namespace {

// A4 at 300 dpi, as the PDF queue's printer reports it.
const PrintDevice kA4At300 = {300, 300, 2479, 3508};

TEST(PrintLayout, CellsOfTheGrid)
{
    struct Row {
        const char* what;
        unsigned cols, rows;
        PrintDevice device;
        PrintSpacing spacing;
        bool room;
        std::vector<PrintCell> cells;
    };
    const PrintSpacing tenMm = {10, 10, 10, 10};
    // The rows fit mm / 25.4 * dpi, truncated: 10 / 25.4 * 300 = 118.1 gives 118, so the far edges
    // are 2479 - 118 = 2361 and 3508 - 118 = 3390. In the 2 x 2 row the inner width 2243 less one
    // 118 gap leaves 2125, halved to 1062, so the right column ends at 2360 and the odd pixel is
    // dropped. The same happens with LOGPIXELS 0: 2479 / 2 = 1239, so the second cell ends at
    // 2478.
    const Row rows[] = {
        {"10 mm margins are 118 px at 300 dpi", 1, 1, kA4At300, tenMm, true, {{118, 118, 2361, 3390}}},
        {"a margin of 266 acts as 10", 1, 1, kA4At300,
         {PrintLowByte(266), PrintLowByte(266), PrintLowByte(266), PrintLowByte(266)}, true, {{118, 118, 2361, 3390}}},
        {"2 x 2 with 10 mm gaps", 2, 2, kA4At300, tenMm, true,
         {{118, 118, 1180, 1695}, {1298, 118, 2360, 1695}, {118, 1813, 1180, 3390}, {1298, 1813, 2360, 3390}}},
        {"no margins", 1, 1, kA4At300, {0, 0, 0, 0}, true, {{0, 0, 2479, 3508}}},
        {"reversed sides swapped back", 1, 1, kA4At300, {255, 255, 0, 0}, true, {{-532, 497, 3011, 3011}}},
        {"LOGPIXELS 0: the margins and gaps are 0", 2, 1, {0, 0, 2479, 3508}, tenMm, true,
         {{0, 0, 1239, 3508}, {1239, 0, 2478, 3508}}},
        {"0 columns (256 counts as 0)", PrintLowByte(256), 1, kA4At300, tenMm, false, {}},
        {"0 rows", 1, 0, kA4At300, tenMm, false, {}},
        {"no room: 255 columns with 10 mm gaps", 255, 1, kA4At300, tenMm, false, {}},
        {"no room: a cell 0 wide", 2244, 1, kA4At300, {10, 10, 0, 0}, false, {}},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.what);
        // Cells start non-empty so the rows expecting {} show that the function clears the output
        // when there is no room.
        std::vector<PrintCell> cells = {{1, 2, 3, 4}};
        EXPECT_EQ(LayoutPrintCells(cells, row.cols, row.rows, row.device, row.spacing), row.room);
        EXPECT_EQ(cells, row.cells);
    }
}

TEST(PrintLayout, NaturalSize)
{
    struct Row {
        const char* what;
        uint32_t width, height;
        double resX, resY;
        PrintDevice device;
        int64_t naturalWidth, naturalHeight;
    };
    const double nan = std::numeric_limits<double>::quiet_NaN();
    const double inf = std::numeric_limits<double>::infinity();
    // Each axis is pixels / resolution * printer dpi, truncated: 1000 / 100 * 300 = 3000. A
    // resolution that is not a positive finite number counts as 96, so 500 / 96 * 300 = 1562.5
    // gives 1562. Results under 1 are raised to 1.
    const Row rows[] = {
        {"1000 x 500 at 100 x 200 dpi is 10 x 2.5 in", 1000, 500, 100, 200, kA4At300, 3000, 750},
        {"200 x 100 dpi: each axis by its own resolution", 1000, 500, 200, 100, kA4At300, 1500, 1500},
        {"square 300 dpi", 2479, 3508, 300, 300, kA4At300, 2479, 3508},
        {"resolution 0 counts as 96", 1000, 500, 0, 0, kA4At300, 3125, 1562},
        {"negative, NaN and infinite count as 96", 1000, 500, -200, nan, kA4At300, 3125, 1562},
        {"infinite counts as 96", 96, 96, inf, inf, kA4At300, 300, 300},
        {"LOGPIXELS 0 gives at least 1", 1000, 500, 100, 100, {0, 0, 2479, 3508}, 1, 1},
        {"less than a printer pixel gives 1", 1, 1, 600, 600, kA4At300, 1, 1},
        {"no pixels gives 1", 0, 0, 300, 300, kA4At300, 1, 1},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.what);
        const PrintSize size = NaturalPrintSize(row.width, row.height, row.resX, row.resY, row.device);
        EXPECT_EQ(size.width, row.naturalWidth);
        EXPECT_EQ(size.height, row.naturalHeight);
    }
}

TEST(PrintLayout, PlaceInCell)
{
    struct Row {
        const char* what;
        PrintCell cell;
        PrintSize natural;
        bool stretch;
        PrintAlign horz, vert;
        PrintCell placed;
    };
    const PrintCell cell = {0, 0, 2000, 4000};
    // Without stretch a smaller image keeps its size, and centring splits the spare room: (2000 -
    // 500) / 2 = 750. With stretch the scale is the smaller ratio, min(2000 / 500, 4000 / 250) =
    // 4, giving 2000 x 1000 at top 1500. In the odd-remainder row the spare width 1643 halves to
    // 821, so the left edge is 118 + 821 = 939.
    const Row rows[] = {
        {"smaller, no stretch: natural size, centred", cell, {500, 250}, false, PrintAlign::Centre,
         PrintAlign::Centre, {750, 1875, 1250, 2125}},
        {"smaller, stretch: until one side meets the cell", cell, {500, 250}, true, PrintAlign::Centre,
         PrintAlign::Centre, {0, 1500, 2000, 2500}},
        {"left and top", cell, {500, 250}, false, PrintAlign::Start, PrintAlign::Start, {0, 0, 500, 250}},
        {"right and bottom", cell, {500, 250}, false, PrintAlign::End, PrintAlign::End, {1500, 3750, 2000, 4000}},
        {"larger shrinks without stretch", cell, {4000, 2000}, false, PrintAlign::Centre, PrintAlign::Centre,
         {0, 1500, 2000, 2500}},
        {"an odd remainder rounds toward the start", {118, 118, 2361, 3390}, {600, 301}, false, PrintAlign::Centre,
         PrintAlign::Centre, {939, 1603, 1539, 1904}},
        {"the smallest frame", cell, {1, 1}, false, PrintAlign::Start, PrintAlign::End, {0, 3999, 1, 4000}},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.what);
        EXPECT_EQ(PlaceInCell(row.cell, row.natural, row.stretch, row.horz, row.vert), row.placed);
    }
}

TEST(PrintLayout, AlignmentProperties)
{
    EXPECT_EQ(PrintAlignFromProperty(0), PrintAlign::Start);
    EXPECT_EQ(PrintAlignFromProperty(1), PrintAlign::Centre);
    EXPECT_EQ(PrintAlignFromProperty(2), PrintAlign::End);
    // Any number other than 0, 1 and 2, negatives included, falls back to Centre.
    EXPECT_EQ(PrintAlignFromProperty(7), PrintAlign::Centre);
    EXPECT_EQ(PrintAlignFromProperty(-1), PrintAlign::Centre);
}

TEST(PrintLayout, FrameRange)
{
    struct Row {
        const char* what;
        int start, end;
        unsigned cols, rows;
        int frames;
        PrintRangeResult result;
        int first, last;
    };
    // Bounds are 1-based and the range 0-based: 2 to -1 over 5 frames is 1..4. 0 and 0 give
    // Nothing before the columns are checked, and an empty bitmap gives NoBitmap only when no
    // start is given.
    const Row rows[] = {
        {"0 and 0 print nothing", 0, 0, 1, 1, 5, PrintRangeResult::Nothing, 0, 0},
        {"0 and 0 without columns still nothing", 0, 0, 0, 1, 5, PrintRangeResult::Nothing, 0, 0},
        {"0 and 2 print frames 1 and 2", 0, 2, 1, 1, 5, PrintRangeResult::Print, 0, 1},
        {"-1 and -1 print all", -1, -1, 1, 1, 5, PrintRangeResult::Print, 0, 4},
        {"other negatives are the first and the last", -7, 0, 1, 1, 5, PrintRangeResult::Print, 0, 4},
        {"2 to the end", 2, -1, 1, 1, 5, PrintRangeResult::Print, 1, 4},
        {"the last alone", 5, 5, 1, 1, 5, PrintRangeResult::Print, 4, 4},
        {"3 and 2", 3, 2, 1, 1, 5, PrintRangeResult::WrongInput, 0, 0},
        {"a start beyond the last", 6, -1, 1, 1, 5, PrintRangeResult::WrongInput, 0, 0},
        {"an end beyond the last", 1, 6, 1, 1, 5, PrintRangeResult::WrongInput, 0, 0},
        {"0 columns", -1, -1, 0, 1, 5, PrintRangeResult::WrongInput, 0, 0},
        {"0 rows", -1, -1, 1, 0, 5, PrintRangeResult::WrongInput, 0, 0},
        {"no frames", -1, -1, 1, 1, 0, PrintRangeResult::NoBitmap, 0, 0},
        {"no frames and a start", 1, -1, 1, 1, 0, PrintRangeResult::WrongInput, 0, 0},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.what);
        // The -9 sentinel shows that every result other than Print leaves the range untouched.
        PrintRange range = {-9, -9};
        EXPECT_EQ(ResolvePrintRange(row.start, row.end, row.cols, row.rows, row.frames, range), row.result);
        if (row.result == PrintRangeResult::Print) {
            EXPECT_EQ(range.first, row.first);
            EXPECT_EQ(range.last, row.last);
        } else {
            EXPECT_EQ(range.first, -9);
        }
    }
}

} // namespace
