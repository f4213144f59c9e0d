// The arithmetic of a print job's sheets: the frames a job prints, the grid of cells on
// a sheet, a frame's natural size on the printer and its place in its cell. Portable;
// all sizes are device pixels.
#pragma once

#include <cstdint>
#include <vector>

struct PrintCell
{
    int left;
    int top;
    int right;
    int bottom;
};

// What the printer's device context reports: LOGPIXELSX, LOGPIXELSY, HORZRES, VERTRES.
struct PrintDevice
{
    int logPixelsX;
    int logPixelsY;
    int horzRes;
    int vertRes;
};

// Sheet margins and the gaps between cells, millimetres.
struct PrintSpacing
{
    uint8_t marginX;
    uint8_t marginY;
    uint8_t spaceX;
    uint8_t spaceY;
};

// The job takes the low 8 bits of the layout properties: 266 acts as 10, 256 as 0.
inline uint8_t PrintLowByte(int value)
{
    return static_cast<uint8_t>(value & 0xFF);
}

enum class PrintAlign { Start = -1, Centre = 0, End = 1 };

// An alignment property: 0 left or top, 1 centre, 2 right or bottom; others centre.
PrintAlign PrintAlignFromProperty(int value);

enum class PrintRangeResult { Nothing, WrongInput, NoBitmap, Print };

struct PrintRange
{
    int first;
    int last;
};

// The 0-based frames first..last of frameCount that a job prints for the 1-based start
// and end (0 or negative: the first or the last frame). Nothing for start and end both
// 0; WrongInput for no columns or rows, start after end, or a start or end beyond the
// last frame; NoBitmap without frames. range is set only for Print.
PrintRangeResult ResolvePrintRange(int startPage, int endPage, unsigned cols, unsigned rows, int frameCount,
                                   PrintRange& range);

// Replaces cells by the grid's cells, row by row, left to right: the printable area less
// the margins (a side pair that ends reversed is swapped back), cut into cols x rows
// cells with the gaps between them. False, cells empty, without columns or rows or when
// a cell would have no width or height.
bool LayoutPrintCells(std::vector<PrintCell>& cells, unsigned cols, unsigned rows, const PrintDevice& device,
                      const PrintSpacing& spacing);

struct PrintSize
{
    int64_t width;
    int64_t height;
};

// A frame of width x height pixels at resX x resY dots per inch, in printer pixels: each
// axis by its own resolution (0 or less, or not finite, counts as 96), at least 1.
PrintSize NaturalPrintSize(uint32_t width, uint32_t height, double resX, double resY, const PrintDevice& device);

// Where a frame of the natural size prints in the cell: scaled down until it fits (with
// stretch also up until one side meets the cell), then aligned.
PrintCell PlaceInCell(const PrintCell& cell, const PrintSize& natural, bool stretch, PrintAlign horz,
                      PrintAlign vert);
