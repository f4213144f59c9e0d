// Copies of a GDI+ bitmap, whole or of an area, in its pixel format or another and keeping
// its resolution, which Wine's Clone drops.
#pragma once

#include <windows.h>
#include <gdiplus.h>

// NULL when GDI+ cannot copy, as for an area not inside the bitmap (Clone answers NULL;
// its status would repeat the source's last one). The caller owns the copy.
inline Gdiplus::Bitmap* CopyBitmapAreaAs(Gdiplus::Bitmap& bitmap, INT x, INT y, INT width, INT height,
                                         Gdiplus::PixelFormat format)
{
    Gdiplus::Bitmap* copy = bitmap.Clone(x, y, width, height, format);
    if (copy != nullptr)
        copy->SetResolution(bitmap.GetHorizontalResolution(), bitmap.GetVerticalResolution());
    return copy;
}

inline Gdiplus::Bitmap* CopyBitmapArea(Gdiplus::Bitmap& bitmap, INT x, INT y, INT width, INT height)
{
    return CopyBitmapAreaAs(bitmap, x, y, width, height, bitmap.GetPixelFormat());
}

inline Gdiplus::Bitmap* CopyBitmapAs(Gdiplus::Bitmap& bitmap, Gdiplus::PixelFormat format)
{
    return CopyBitmapAreaAs(bitmap, 0, 0, static_cast<INT>(bitmap.GetWidth()), static_cast<INT>(bitmap.GetHeight()),
                            format);
}

inline Gdiplus::Bitmap* CopyBitmap(Gdiplus::Bitmap& bitmap)
{
    return CopyBitmapAs(bitmap, bitmap.GetPixelFormat());
}
