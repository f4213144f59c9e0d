// What the canvas tests draw into and check with: GDI+ started for as long as the
// canvas, a white or coloured 32-bit DIB section with pixel counts, BMP files written
// at test time, and the pixels of a GDI+ bitmap.
#pragma once

#include <windows.h>
#include <gdiplus.h>

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "ImageCanvas.h"
#include "gdi_support.h"

using PixelTest = std::function<bool(const Rgb&)>;

// Within tolerance of the colour on every channel.
PixelTest Near(Rgb colour, int tolerance);

// A top-down 32-bit DIB section selected into a memory DC, filled with one colour.
class CDibSurface
{
public:
    CDibSurface(int width, int height, Rgb fill);
    ~CDibSurface();
    CDibSurface(const CDibSurface&) = delete;
    CDibSurface& operator=(const CDibSurface&) = delete;

    HDC Dc() const { return m_dc; }
    Rgb Pixel(int x, int y) const;
    // Pixels of [left, right) x [top, bottom), clipped to the surface, that pass the test.
    int Count(const RECT& box, const PixelTest& test) const;
    int CountOutside(const RECT& box, const PixelTest& test) const;
    int CountChanged() const;
    // The smallest rectangle holding every pixel that passes; empty when none does.
    RECT Bounds(const PixelTest& test) const;
    bool SaveBmp(const std::string& path) const;

    const int m_width;
    const int m_height;
    const Rgb m_fill;

private:
    Rgb At(int x, int y) const;

    HDC m_dc = nullptr;
    HBITMAP m_bitmap = nullptr;
    HGDIOBJ m_previous = nullptr;
    const DWORD* m_bits = nullptr;
};

// A 24-bit BMP file of the pixels the function gives.
bool WriteBmp(const std::string& path, int width, int height, const std::function<Rgb(int, int)>& pixel);
bool WriteBytes(const std::string& path, const std::string& bytes);
// An absolute ANSI path of a file in the working folder.
std::string TestFile(const char* name);

// The pixels of a bitmap, row by row; empty when it cannot be locked as 32bppARGB.
std::vector<DWORD> ArgbPixels(Gdiplus::Bitmap& bitmap);
Rgb RgbOf(DWORD argb);

// The canvas with GDI+ started before it and shut down after it is gone.
class CanvasTest : public ::testing::Test
{
protected:
    void SetUp() override { ASSERT_EQ(m_gdiplus.m_status, Gdiplus::Ok) << "GdiplusStartup"; }

    CGdiplusScope m_gdiplus;
    CImageCanvas m_canvas;
};
