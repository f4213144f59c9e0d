// The frames the direct-scan merges put together, read through the imaging kit: the
// direct-scan files are the kit's own TIFF files (JPEG-compressed in colour), which the
// kit reads wherever the control runs.
#pragma once

#include <windows.h>
#include <gdiplus.h>

#include "classlib.h"

// The first frame of the file, decoded by the kit and drawn at full size into a new
// 32-bit ARGB bitmap; NULL when it cannot be read, with a debug line saying why. The
// caller owns the bitmap.
Gdiplus::Bitmap* ReadMergeFrame(const CString& path);
