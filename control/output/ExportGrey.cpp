/*
 * Greys pixels in place, either in raw rows or in a GDI+ bitmap locked as 32-bit ARGB.
 */
#include "ExportGrey.h"

#include <cstddef>

void TurnRowsGrey(BYTE* rows, ptrdiff_t stride, UINT width, UINT height, UINT bytesPerPixel)
{
    // The same doubles the per-pixel products give, added in the same order.
    double green[256], red[256], blue[256];
    for (int value = 0; value < 256; ++value) {
        green[value] = 0.59 * value;
        red[value] = 0.30 * value;
        blue[value] = 0.11 * value;
    }
    for (UINT y = 0; y < height; ++y) {
        BYTE* pixel = rows + static_cast<ptrdiff_t>(y) * stride;
        for (UINT x = 0; x < width; ++x, pixel += bytesPerPixel) {
            // Byte 0 is blue, 1 green and 2 red; for example B 10, G 200, R 100 gives 118 + 30 +
            // 1.0999 = 149.1, truncated to 149.
            const BYTE grey = static_cast<BYTE>(green[pixel[1]] + red[pixel[2]] + blue[pixel[0]]);
            pixel[0] = pixel[1] = pixel[2] = grey;
            // Only a 4-byte pixel has an alpha byte; 24-bit rows keep their three bytes.
            if (bytesPerPixel == 4)
                pixel[3] = 255;
        }
    }
}

Gdiplus::Status TurnGrey(Gdiplus::Bitmap& bitmap)
{
    const Gdiplus::Rect whole(0, 0, static_cast<INT>(bitmap.GetWidth()), static_cast<INT>(bitmap.GetHeight()));
    Gdiplus::BitmapData data = {};
    const Gdiplus::Status locked =
        bitmap.LockBits(&whole, Gdiplus::ImageLockModeRead | Gdiplus::ImageLockModeWrite, PixelFormat32bppARGB, &data);
    if (locked != Gdiplus::Ok)
        return locked;
    TurnRowsGrey(static_cast<BYTE*>(data.Scan0), data.Stride, data.Width, data.Height, 4);
    return bitmap.UnlockBits(&data);
}
