// Packed DIBs: one global memory block holding a header (BITMAPINFOHEADER or a larger
// info header, or a 12-byte BITMAPCOREHEADER), its colour table and the pixel rows, as
// the clipboard's CF_DIB holds them and a scanner's native transfer hands them over; their
// exchange with GDI bitmaps, and a scanned block as a page file and a page bitmap.
#pragma once

#include <windows.h>
#include <gdiplus.h>

// The bytes between the header and the pixel rows. Info headers (40 bytes, 52 to 124
// bytes): biClrUsed (its low 16 bits) entries of 4 bytes, or 2, 16, 256 for 1, 4, 8 bits;
// a 40-byte header also counts its BI_BITFIELDS masks (12 bytes, 16 with alpha). Any
// other size is read as a core header: 2, 16 or 256 entries of 3 bytes.
DWORD PackedDIBPaletteSize(const BITMAPINFOHEADER* header);

// A device-dependent bitmap compatible with the screen, decoded by the imaging kit within
// the block's GlobalSize. NULL for a NULL block, one the kit cannot read, or when the
// screen's device context cannot be had. The caller deletes the bitmap; the block is
// only read.
HBITMAP PackedDIBToBitmap(HGLOBAL block);

// The bitmap as a BI_RGB packed DIB in a new moveable block owned by the caller: 1, 4, 8
// bits with a full colour table for bitmaps of at most that depth, else 24 bits without
// one. NULL on any failure, with nothing left allocated and the screen's palette restored.
HGLOBAL BitmapToPackedDIB(HBITMAP bitmap);

// The block as a BMP file: a file header, then the block's bytes as they are, with no
// decode. Only a plain block (bottom-up, uncompressed, 1 to 32 bits, a 40-byte info header,
// every row inside the block) is written so; false for any other block (the file is not
// touched) or when the file could not be written.
bool WritePackedDIBAsBmp(HGLOBAL block, const char* path);

// The block's pixels and resolution as a new GDI+ bitmap the caller owns, as reading its
// BMP file back would give them: a plain 24-bit block copied straight in, any other
// through the imaging kit; NULL when neither can read it.
Gdiplus::Bitmap* BitmapFromPackedDIB(HGLOBAL block);
