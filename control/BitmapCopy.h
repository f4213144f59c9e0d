// A full-size copy of a GDI+ bitmap that keeps its resolution, which Wine's Clone drops.
#pragma once

#include <windows.h>
#include <gdiplus.h>

// NULL when GDI+ cannot copy (Clone answers NULL; its status would repeat the source's
// last one). The caller owns the copy.
inline Gdiplus::Bitmap* CopyBitmap(Gdiplus::Bitmap& bitmap)
{
    Gdiplus::Bitmap* copy = bitmap.Clone(0, 0, static_cast<INT>(bitmap.GetWidth()),
                                         static_cast<INT>(bitmap.GetHeight()), bitmap.GetPixelFormat());
    if (copy != nullptr)
        copy->SetResolution(bitmap.GetHorizontalResolution(), bitmap.GetVerticalResolution());
    return copy;
}
