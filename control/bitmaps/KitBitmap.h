// GDI+ bitmaps and imaging-kit images in both directions, pixel for pixel: indexed
// depths keep their palette (grey stays grey, two colours stay two colours), 24 bits stay
// RGB, 32 bits keep their alpha, and the resolution goes along. Every road that makes a
// page or a page bitmap from a file or a kit image goes through here, so none of them
// draws a palette image through a fixed palette or loses the file's resolution.
#pragma once

#include <windows.h>
#include <gdiplus.h>

#include "image.h"

// A new bitmap of the image, stamped with its resolution; a palette image with a
// transparent index becomes 32 bits with that index's pixels transparent. NULL for an
// invalid image or when GDI+ cannot make one. The caller owns it.
Gdiplus::Bitmap* BitmapFromKitImage(const CxImage& image);

// The file decoded by the kit (the format told by its content) as above; a file the kit
// cannot decode is read by GDI+ by name, which keeps it open while the bitmap lives.
// Never NULL: an unreadable file gives a bitmap without size (status not Ok).
Gdiplus::Bitmap* ReadImageFile(const char* path);

// The bitmap's pixels and resolution as a kit image: 1, 4 and 8-bit indexed bitmaps keep
// depth and palette, 32-bit ones with alpha keep it, the rest become 24 bits. False
// when GDI+ cannot hand out the pixels.
bool KitImageFromBitmap(Gdiplus::Bitmap& bitmap, CxImage& image);

// The bitmap as a DIB section of the indexed depth (1, 4 or 8 bits) and the palette of
// shown, each pixel the nearest colour of that palette, so colours the palette holds come
// out exactly; NULL when shown has no palette or the section cannot be made. The caller
// deletes it.
HBITMAP SectionInPaletteOf(Gdiplus::Bitmap& bitmap, Gdiplus::Image& shown);

// A BMP or DIB header's pixels a metre as the kit reads them: whole dots per inch, 96
// where the header gives none.
Gdiplus::REAL ResolutionOfPixelsPerMeter(uint32_t pixelsPerMeter);

// A GDI+ resolution as whole dots per inch, rounded (299.9994 is 300).
inline long RoundedDpi(Gdiplus::REAL resolution)
{
    return resolution > 0 ? static_cast<long>(resolution + 0.5f) : 0;
}
