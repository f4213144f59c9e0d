#include "ExportGrey.h"

#include <cstddef>

Gdiplus::Status TurnGrey(Gdiplus::Bitmap& bitmap)
{
    const Gdiplus::Rect whole(0, 0, static_cast<INT>(bitmap.GetWidth()), static_cast<INT>(bitmap.GetHeight()));
    Gdiplus::BitmapData data = {};
    const Gdiplus::Status locked =
        bitmap.LockBits(&whole, Gdiplus::ImageLockModeRead | Gdiplus::ImageLockModeWrite, PixelFormat32bppARGB, &data);
    if (locked != Gdiplus::Ok)
        return locked;
    // The same doubles the per-pixel products give, added in the same order.
    double green[256], red[256], blue[256];
    for (int value = 0; value < 256; ++value) {
        green[value] = 0.59 * value;
        red[value] = 0.30 * value;
        blue[value] = 0.11 * value;
    }
    for (UINT y = 0; y < data.Height; ++y) {
        BYTE* pixel = static_cast<BYTE*>(data.Scan0) + static_cast<ptrdiff_t>(y) * data.Stride;
        for (UINT x = 0; x < data.Width; ++x, pixel += 4) {
            const BYTE grey = static_cast<BYTE>(green[pixel[1]] + red[pixel[2]] + blue[pixel[0]]);
            pixel[0] = pixel[1] = pixel[2] = grey;
            pixel[3] = 255;
        }
    }
    return bitmap.UnlockBits(&data);
}
