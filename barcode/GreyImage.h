// 8-bit grey pixels, one byte a pixel, 0 black and 255 white: the form every pass of the
// reader scans.
#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

// Pixels the caller owns. Rows are stride bytes apart; size is the bytes present.
struct GreyView
{
    const uint8_t* pixels = nullptr;
    size_t size = 0;
    int width = 0;
    int height = 0;
    int stride = 0;
};

// TRUE when the view has a size and its rows fit in the bytes present.
bool IsValidGreyView(const GreyView& view);

// A rectangle in pixels: left and top edge, width and height.
struct PixelZone
{
    int left = 0;
    int top = 0;
    int width = 0;
    int height = 0;
};

// Pixels of our own, rows packed (stride = width).
struct GreyImage
{
    int width = 0;
    int height = 0;
    std::vector<uint8_t> pixels;
};

// A copy of the zone of a valid view; the zone must lie inside it.
GreyImage CopyZone(const GreyView& view, const PixelZone& zone);
