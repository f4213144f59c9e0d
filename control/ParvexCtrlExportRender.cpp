// The shown picture rendered for an export: at a given size, through the canvas's display
// adjustments, with the overlay and optionally in grey, back in the shown image's pixel
// format. The save and copy members share it; it changes no viewer state.
#include "ParvexCtrl.h"

#include "DibSection.h"
#include "ScribbleView.h"

namespace {

// The luminance of each pixel, truncated, in place; every pixel ends opaque.
Gdiplus::Status TurnGrey(Gdiplus::Bitmap& bitmap)
{
    const Gdiplus::Rect whole(0, 0, static_cast<INT>(bitmap.GetWidth()), static_cast<INT>(bitmap.GetHeight()));
    Gdiplus::BitmapData data = {};
    // The lock asks for 32bpp ARGB whatever the bitmap holds, so each pixel below is four bytes in
    // blue, green, red, alpha order, and UnlockBits writes the changes back.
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
            // For blue 10, green 200 and red 100 this gives 118 + 30 + 1.1 = 149.1, which is
            // truncated to 149.
            const BYTE grey = static_cast<BYTE>(green[pixel[1]] + red[pixel[2]] + blue[pixel[0]]);
            pixel[0] = pixel[1] = pixel[2] = grey;
            pixel[3] = 255;
        }
    }
    return bitmap.UnlockBits(&data);
}

}  // namespace

Gdiplus::Bitmap* CParvexCtrl::RenderExportBitmap(CScribbleView& viewer, int width, int height)
{
    CImageCanvas& canvas = viewer.m_canvas;
    // Nothing is drawn and NULL is returned when the canvas lacks its image or attributes, or when
    // either side is under 1, such as 0 by 300.
    if (canvas.m_image == nullptr || canvas.m_attributes == nullptr || width < 1 || height < 1)
        return nullptr;
    // The caller owns a non-NULL result and must delete it.
    auto* render = new Gdiplus::Bitmap(width, height, PixelFormat32bppARGB);
    if (render == nullptr || render->GetLastStatus() != Gdiplus::Ok) {
        delete render;
        return nullptr;
    }
    render->SetResolution(static_cast<Gdiplus::REAL>(m_dpi), static_cast<Gdiplus::REAL>(m_dpi));
    Gdiplus::Status status;
    {
        // The Graphics lives only in this block, so it is destroyed before TurnGrey locks the
        // pixels and before render is deleted or returned.
        Gdiplus::Graphics graphics(render);
        graphics.SetInterpolationMode(m_highQuality ? Gdiplus::InterpolationModeHighQuality
                                                    : Gdiplus::InterpolationModeLowQuality);
        const SIZE source = canvas.GetImageSize();
        // The whole source image is scaled into the target through the canvas attributes: an 800
        // by 600 image exported at 400 by 300 is halved on both axes. A Graphics that failed to
        // construct yields its own status instead.
        status = graphics.GetLastStatus() != Gdiplus::Ok
                     ? graphics.GetLastStatus()
                     : graphics.DrawImage(canvas.m_image, Gdiplus::Rect(0, 0, width, height), 0, 0, source.cx,
                                          source.cy, Gdiplus::UnitPixel, canvas.m_attributes);
        if (status == Gdiplus::Ok)
            RenderOverlayForExport(graphics, width, height);
    }
    // Greying runs after the overlay, so the overlay comes out grey as well.
    if (status == Gdiplus::Ok && m_outputGrayScale)
        status = TurnGrey(*render);
    if (status != Gdiplus::Ok) {
        delete render;
        return nullptr;
    }
    return render;
}

// Formats without a row of their own (48 and 64 bits, 16-bit ARGB or grey) go out as
// 32-bit ARGB.
HBITMAP CParvexCtrl::ConvertToShownFormat(const CScribbleView& viewer, Gdiplus::Bitmap& render)
{
    HBITMAP handle = nullptr;
    // The intermediate 32-bit handle is made against a Color(0) background and is deleted below
    // once it has been copied.
    if (render.GetHBITMAP(Gdiplus::Color(0), &handle) != Gdiplus::Ok)
        return nullptr;
    HBITMAP converted;
    // The target format is the shown image's, not the render's; an 8bpp indexed image, for
    // example, comes back as an 8bpp section with the viewer's grey palette. Callers reach this
    // only after RenderExportBitmap succeeded, so m_image is non-NULL.
    switch (viewer.m_canvas.m_image->GetPixelFormat()) {
    case PixelFormat1bppIndexed:
        converted = CopyToDIBSection(handle, PixelFormat1bppIndexed);
        break;
    case PixelFormat4bppIndexed:
        converted = CopyToDIBSection4(handle);
        break;
    case PixelFormat8bppIndexed:
        converted = CopyToDIBSection8(handle, viewer.m_grayPalette);
        break;
    case PixelFormat16bppRGB555:
        converted = CopyToDIBSection(handle, PixelFormat16bppRGB555);
        break;
    case PixelFormat16bppRGB565:
        converted = CopyToDIBSection565(handle);
        break;
    case PixelFormat24bppRGB:
        converted = CopyToDIBSection(handle, PixelFormat24bppRGB);
        break;
    case PixelFormat32bppRGB:
        converted = CopyToDIBSection(handle, PixelFormat32bppRGB);
        break;
    default:
        converted = CopyToDIBSection(handle, PixelFormat32bppARGB);
        break;
    }
    ::DeleteObject(handle);
    return converted;
}

SIZE CParvexCtrl::LastDrawnSize(CScribbleView& viewer)
{
    RECT& drawn = viewer.m_lastDrawnRect;
    // Only a rectangle empty in both directions counts as never drawn; a rectangle of 0 by 40 is
    // returned as it is.
    if (drawn.right - drawn.left == 0 && drawn.bottom - drawn.top == 0) {
        RECT rect;
        viewer.CalcImageRect(rect);
        // drawn is a reference, so the computed rectangle is written back into the viewer's
        // m_lastDrawnRect.
        drawn = rect;
    }
    return {drawn.right - drawn.left, drawn.bottom - drawn.top};
}

HBITMAP CParvexCtrl::RenderForExport(CScribbleView& viewer, int width, int height)
{
    Gdiplus::Bitmap* render = RenderExportBitmap(viewer, width, height);
    if (render == nullptr)
        return nullptr;
    // render is deleted whether or not the conversion succeeded; the caller owns the returned
    // handle and frees it with DeleteObject.
    HBITMAP converted = ConvertToShownFormat(viewer, *render);
    delete render;
    return converted;
}
