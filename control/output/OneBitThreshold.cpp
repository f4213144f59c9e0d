/*
 * Turns a picture into black and white by a fixed threshold. MakeOneBitCopy allocates a 1-bpp
 * bitmap at the source's size and stamps its resolution. ThresholdTo1bpp then reads the source as
 * 24-bit rows and fills the copy.
 */
#include "OneBitThreshold.h"

#include <memory>

Gdiplus::Status ThresholdTo1bpp(Gdiplus::Bitmap& source, Gdiplus::Bitmap& target)
{
    const INT width = static_cast<INT>(source.GetWidth()), height = static_cast<INT>(source.GetHeight());
    const Gdiplus::Rect area(0, 0, width, height);
    Gdiplus::BitmapData out = {}, in = {};
    // The target is locked first, so a failed source lock must unlock it again before returning.
    Gdiplus::Status status = target.LockBits(&area, Gdiplus::ImageLockModeWrite, PixelFormat1bppIndexed, &out);
    if (status != Gdiplus::Ok)
        return status;
    status = source.LockBits(&area, Gdiplus::ImageLockModeRead, PixelFormat24bppRGB, &in);
    if (status != Gdiplus::Ok) {
        target.UnlockBits(&out);
        return status;
    }
    for (INT y = 0; y < height; ++y) {
        const BYTE* pixel = static_cast<const BYTE*>(in.Scan0) + static_cast<ptrdiff_t>(y) * in.Stride;
        BYTE* row = static_cast<BYTE*>(out.Scan0) + static_cast<ptrdiff_t>(y) * out.Stride;
        // Each output row is zeroed (black), because only white pixels set their bit below.
        for (INT byte = 0; byte < (width + 7) / 8; ++byte)
            row[byte] = 0;
        for (INT x = 0; x < width; ++x, pixel += 3) {
            // A pixel of (129, 200, 255) sets its bit, while 128 in any channel leaves it black.
            // For x = 10 the bit is byte 1, mask 0x80 >> 2 = 0x20.
            if (pixel[0] > 128 && pixel[1] > 128 && pixel[2] > 128)
                row[x / 8] |= static_cast<BYTE>(0x80 >> (x % 8));
        }
    }
    source.UnlockBits(&in);
    // The source's unlock status is not checked; only the target's is returned.
    return target.UnlockBits(&out);
}

Gdiplus::Bitmap* MakeOneBitCopy(Gdiplus::Bitmap& source, int xdpi, int ydpi)
{
    std::unique_ptr<Gdiplus::Bitmap> copy(new Gdiplus::Bitmap(
        static_cast<INT>(source.GetWidth()), static_cast<INT>(source.GetHeight()), PixelFormat1bppIndexed));
    if (!copy || copy->GetLastStatus() != Gdiplus::Ok)
        return nullptr;
    copy->SetResolution(static_cast<Gdiplus::REAL>(xdpi), static_cast<Gdiplus::REAL>(ydpi));
    if (ThresholdTo1bpp(source, *copy) != Gdiplus::Ok)
        return nullptr;
    return copy.release();
}
