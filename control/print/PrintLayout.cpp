/*
 * Turns a print request into sheet geometry, with no state shared between calls. ResolvePrintRange
 * maps 1-based page numbers to 0-based frames. LayoutPrintCells cuts the sheet, less its margins,
 * into a grid of cells. NaturalPrintSize turns a frame's pixels into printer pixels, and
 * PlaceInCell scales and aligns that size inside one cell. Millimetre spacings are truncated to
 * device pixels, so each may lose up to a pixel.
 */
#include "PrintLayout.h"

#include <algorithm>
#include <cmath>
#include <utility>

namespace {

// Millimetres in device pixels, truncated.
int MillimetresToPixels(uint8_t millimetres, int logPixels)
{
    // For example, 10 mm at 600 dpi gives 600 * 0.3937 = 236.2, truncated to 236.
    return static_cast<int>(logPixels * (millimetres / 25.4));
}

double UsableResolution(double resolution)
{
    // The resolution is a divisor in NaturalLength, so 0, negative, NaN or infinite values fall
    // back to 96 to keep the quotient finite.
    return std::isfinite(resolution) && resolution > 0.0 ? resolution : 96.0;
}

int64_t NaturalLength(uint32_t pixels, double resolution, int logPixels)
{
    // For example, 1200 pixels at 300 dpi on a 600 dpi printer give 1200 * 600 / 300 = 2400. The
    // floor of 1 keeps PlaceInCell from dividing by zero.
    const double length = std::trunc(pixels * static_cast<double>(logPixels) / UsableResolution(resolution));
    // A frame's pixels times a printer's resolution stay far below 2^62.
    return std::max<int64_t>(1, static_cast<int64_t>(length));
}

int Align(int start, int end, int64_t length, PrintAlign align)
{
    switch (align) {
    case PrintAlign::Start:
        return start;
    case PrintAlign::End:
        return static_cast<int>(end - length);
    case PrintAlign::Centre:
        break;
    }
    // Centre halves the leftover space: start 100, end 500, length 300 gives 100 + 100 / 2 = 150.
    return static_cast<int>(start + (end - start - length) / 2);
}

} // namespace

PrintAlign PrintAlignFromProperty(int value)
{
    switch (value) {
    case 0:
        return PrintAlign::Start;
    case 2:
        return PrintAlign::End;
    default:
        return PrintAlign::Centre;
    }
}

PrintRangeResult ResolvePrintRange(int startPage, int endPage, unsigned cols, unsigned rows, int frameCount,
                                   PrintRange& range)
{
    if (startPage == 0 && endPage == 0)
        return PrintRangeResult::Nothing;
    // A page number of 0 or less becomes -1, an open end that is resolved only after validation.
    const int start = startPage > 0 ? startPage - 1 : -1;
    const int end = endPage > 0 ? endPage - 1 : -1;
    // These checks come before the frame-count check. So with frameCount 0, any positive page
    // gives WrongInput rather than NoBitmap.
    if (cols == 0 || rows == 0 || (start >= 0 && end >= 0 && start > end) || start >= frameCount
        || end >= frameCount)
        return PrintRangeResult::WrongInput;
    if (frameCount <= 0)
        return PrintRangeResult::NoBitmap;
    // For example, startPage 0, endPage 3 and frameCount 5 give first 0 and last 2.
    range.first = start >= 0 ? start : 0;
    range.last = end >= 0 ? end : frameCount - 1;
    return PrintRangeResult::Print;
}

bool LayoutPrintCells(std::vector<PrintCell>& cells, unsigned cols, unsigned rows, const PrintDevice& device,
                      const PrintSpacing& spacing)
{
    cells.clear();
    if (cols == 0 || rows == 0)
        return false;
    const int mx = MillimetresToPixels(spacing.marginX, device.logPixelsX);
    const int my = MillimetresToPixels(spacing.marginY, device.logPixelsY);
    const int gx = MillimetresToPixels(spacing.spaceX, device.logPixelsX);
    const int gy = MillimetresToPixels(spacing.spaceY, device.logPixelsY);
    int left = mx, right = device.horzRes - mx, top = my, bottom = device.vertRes - my;
    // Margins wider than half the sheet reverse a side pair; swapping makes the area positive
    // again instead of rejecting it.
    if (left > right)
        std::swap(left, right);
    if (top > bottom)
        std::swap(top, bottom);
    // For example, a width of 4000 with 3 columns and a gap of 236 gives (4000 - 472) / 3 = 1176.
    // The division remainder stays unused at the right edge.
    const int64_t cw = (static_cast<int64_t>(right - left) - static_cast<int64_t>(cols - 1) * gx) / cols;
    const int64_t ch = (static_cast<int64_t>(bottom - top) - static_cast<int64_t>(rows - 1) * gy) / rows;
    if (cw <= 0 || ch <= 0)
        return false;
    for (unsigned r = 0; r < rows; ++r) {
        for (unsigned c = 0; c < cols; ++c) {
            const int x = static_cast<int>(left + c * (cw + gx));
            const int y = static_cast<int>(top + r * (ch + gy));
            cells.push_back({x, y, static_cast<int>(x + cw), static_cast<int>(y + ch)});
        }
    }
    return true;
}

PrintSize NaturalPrintSize(uint32_t width, uint32_t height, double resX, double resY, const PrintDevice& device)
{
    return {NaturalLength(width, resX, device.logPixelsX), NaturalLength(height, resY, device.logPixelsY)};
}

PrintCell PlaceInCell(const PrintCell& cell, const PrintSize& natural, bool stretch, PrintAlign horz,
                      PrintAlign vert)
{
    const int cw = cell.right - cell.left;
    const int ch = cell.bottom - cell.top;
    // The smaller ratio makes the frame fit both ways. For example, a 1000x800 cell and a
    // 2000x1000 frame give ratios 0.5 and 0.8, so the scale is 0.5 and the frame prints at
    // 1000x500.
    double scale = std::min(static_cast<double>(cw) / natural.width, static_cast<double>(ch) / natural.height);
    if (!stretch)
        scale = std::min(scale, 1.0);
    const int64_t w = static_cast<int64_t>(natural.width * scale);
    const int64_t h = static_cast<int64_t>(natural.height * scale);
    const int x = Align(cell.left, cell.right, w, horz);
    const int y = Align(cell.top, cell.bottom, h, vert);
    return {x, y, static_cast<int>(x + w), static_cast<int>(y + h)};
}
