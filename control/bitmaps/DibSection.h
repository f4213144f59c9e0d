// Copies of a bitmap handle as new bottom-up DIB sections of a given depth and colour
// table: GDI reduces the colours while it blits the source in (SRCCOPY between two
// memory device contexts compatible with the screen). Each returns a new handle the
// caller deletes, or NULL when the source cannot be read or the section not made; every
// device context and selection is released on every path.
#pragma once

#include <windows.h>

// At the depth in bits 8..15 of the GDI+ pixel format: 1 (black, white), 16 (5-5-5), 24
// or 32; NULL for any other depth. Horizontal resolution 2,000,000 pixels per metre.
HBITMAP CopyToDIBSection(HBITMAP source, int pixelFormat);
// 8 bits through the grey ramp (gray TRUE) or the screen's halftone palette.
HBITMAP CopyToDIBSection8(HBITMAP source, BOOL gray);
// 16 bits as bit fields 5-6-5.
HBITMAP CopyToDIBSection565(HBITMAP source);
// 4 bits through the 16 standard colours of the stock default palette.
HBITMAP CopyToDIBSection4(HBITMAP source);
