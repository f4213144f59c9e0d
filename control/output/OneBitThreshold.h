// The 1-bit copy of a picture that the CCITT and RLE TIFF compressions are given.
#pragma once

#include <windows.h>
#include <gdiplus.h>

// Fills target (1bppIndexed, at least source's size) from source: a pixel is white when
// its blue, green and red are all above 128, else black. Returns the status of the
// target's unlock, or the failing lock's status with both bitmaps unlocked.
Gdiplus::Status ThresholdTo1bpp(Gdiplus::Bitmap& source, Gdiplus::Bitmap& target);

// The 1-bit copy of source at its size, stamped xdpi x ydpi; NULL when it cannot be made.
// The caller owns it.
Gdiplus::Bitmap* MakeOneBitCopy(Gdiplus::Bitmap& source, int xdpi, int ydpi);
