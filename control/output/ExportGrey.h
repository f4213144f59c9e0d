// The grey of the exports with OutputGrayScale on.
#pragma once

#include <cstddef>

#include <windows.h>
#include <gdiplus.h>

// Every pixel in place as gray = 0.59 G + 0.30 R + 0.11 B, summed in that order in double
// precision and truncated, made opaque. The status of the unlock, or of the failing lock
// with nothing changed.
Gdiplus::Status TurnGrey(Gdiplus::Bitmap& bitmap);
// The same on rows of 24-bit (BGR) or 32-bit (BGRA) pixels in memory.
void TurnRowsGrey(BYTE* rows, ptrdiff_t stride, UINT width, UINT height, UINT bytesPerPixel);
