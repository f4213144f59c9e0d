// The blank-page score of a GDI+ bitmap of any pixel format, read as 24-bit RGB.
#pragma once

#include <windows.h>
#include <gdiplus.h>

// FALSE, leaving score alone, when the bitmap has no pixels or cannot be locked as 24-bit RGB.
BOOL ScoreBlankPage(Gdiplus::Bitmap& bitmap, float& score);
