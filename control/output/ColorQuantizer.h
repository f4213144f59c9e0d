// Palette output: a true-colour GDI+ bitmap as an 8-bit indexed one. Runs on the
// caller's thread; never throws.
#pragma once

#include <windows.h>
#include <gdiplus.h>

class QColorQuantizer
{
public:
    virtual ~QColorQuantizer() = default;

    // Mode 0: the fixed cube (indices 40..255, no palette set); mode 1: the octree with at
    // most colorCount colours (8..256). A new PixelFormat8bppIndexed bitmap of source's
    // size, owned by the caller; NULL on any failure or when cancelled.
    Gdiplus::Bitmap* Quantize(Gdiplus::Bitmap& source, int mode, int colorCount);
    // source is 24-bit RGB, target 8-bit indexed of its size.
    bool QuantizeFixed(Gdiplus::Bitmap& source, Gdiplus::Bitmap& target);
    bool QuantizeOctree(Gdiplus::Bitmap& source, Gdiplus::Bitmap& target, int colorCount);

    // Polled while working; when set, the work stops and Quantize returns NULL.
    bool m_cancel = false;
};

// Draws source (its whole area) into the caller's 24-bit target at (0, 0, width, height)
// through the chroma-luma matrix, back through its inverse into a new 24-bit bitmap, and
// quantizes that to 256 octree colours. The target keeps the first pass; the caller owns
// it and the result (NULL on failure).
Gdiplus::Bitmap* QuantizeTo8bpp(Gdiplus::Bitmap& target, Gdiplus::Image& source, int width, int height);
