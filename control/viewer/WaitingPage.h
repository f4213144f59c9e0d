// The pixels of a page that waits on its file, read at each use: a scanned page's file
// whole, a frame of a loaded TIFF alone (under the frame limit), and a frame only while
// the user's file is still the one loaded.
#pragma once

#include <windows.h>
#include <gdiplus.h>

#include "image.h"

class CScanImage;

// A new bitmap the caller owns, never NULL: an image of size 0 when the file cannot be
// read, or for a frame whose file is gone or has changed since it was loaded. A frame the
// kit cannot decode, or one above the frame limit, is the file's first frame as GDI+
// reads it.
Gdiplus::Bitmap* ReadWaitingPage(const CScanImage& page);

// The page decoded by the kit straight from its file, with no GDI+ bitmap between; false
// when it does not wait on a file, its file has changed, or the kit cannot decode it.
bool DecodeWaitingPage(const CScanImage& page, CxImage& kit);
