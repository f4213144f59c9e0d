#include "BlankPageBitmap.h"

#include "BlankPage.h"

// A lock in another pixel format is a converted copy: the bitmap itself is not changed.
BOOL ScoreBlankPage(Gdiplus::Bitmap& bitmap, float& score)
{
    const UINT width = bitmap.GetWidth(), height = bitmap.GetHeight();
    if (width == 0 || height == 0)
        return FALSE;
    const Gdiplus::Rect all(0, 0, static_cast<INT>(width), static_cast<INT>(height));
    Gdiplus::BitmapData data = {};
    if (bitmap.LockBits(&all, Gdiplus::ImageLockModeRead, PixelFormat24bppRGB, &data) != Gdiplus::Ok)
        return FALSE;
    score = BlankPageScore(static_cast<const uint8_t*>(data.Scan0), static_cast<int>(data.Width),
                           static_cast<int>(data.Height), data.Stride);
    bitmap.UnlockBits(&data);
    return TRUE;
}
