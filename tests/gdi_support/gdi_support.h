// An RGB colour as the pixel tests compare and print it, GDI+ started for as long as a
// scope, BMP files made pixel by pixel, and the pixels of a GDI bitmap.
#pragma once

#include <windows.h>
#include <gdiplus.h>

#include <ostream>
#include <vector>

struct Rgb
{
    int r;
    int g;
    int b;
    bool operator==(const Rgb& other) const { return r == other.r && g == other.g && b == other.b; }
    // Red, then green, then blue: colours can be kept in a set.
    bool operator<(const Rgb& other) const
    {
        return r != other.r ? r < other.r : g != other.g ? g < other.g : b < other.b;
    }
};

std::ostream& operator<<(std::ostream& out, const Rgb& colour);

class CGdiplusScope
{
public:
    CGdiplusScope();
    ~CGdiplusScope();
    CGdiplusScope(const CGdiplusScope&) = delete;
    CGdiplusScope& operator=(const CGdiplusScope&) = delete;
    Gdiplus::Status m_status = Gdiplus::GenericError;

private:
    ULONG_PTR m_token = 0;
};

// A 24-bit bottom-up BMP file of width x height at dpi, each pixel from colour(x, y) as
// 0xRRGGBB, padded with zeros to at least minimumSize bytes.
std::vector<BYTE> MakeBmp(int width, int height, int dpi, DWORD (*colour)(int, int), size_t minimumSize = 0);

// The bitmap's pixels as top-down RGB rows; empty when it is no bitmap.
std::vector<BYTE> PixelsOf(HBITMAP bitmap, SIZE* size = nullptr);
