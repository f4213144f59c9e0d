// The shown picture rendered for an export: at a given size, through the canvas's display
// adjustments, with the overlay and optionally in grey, back in the shown image's pixel
// format. The save and copy members share it; it changes no viewer state.
#include "ParvexCtrl.h"

#include "DibSection.h"
#include "ExportGrey.h"
#include "KitBitmap.h"
#include "ScribbleView.h"

#include <cstring>

namespace {

// A bottom-up DIB section of the bitmap's rows in its 24- or 32-bit format, as the render's
// conversion makes, grey when asked; NULL when GDI+ cannot give the rows or the section cannot be made.
HBITMAP SectionOfRows(Gdiplus::Bitmap& bitmap, Gdiplus::PixelFormat format, bool grey)
{
    const UINT width = bitmap.GetWidth(), height = bitmap.GetHeight();
    const Gdiplus::Rect all(0, 0, static_cast<INT>(width), static_cast<INT>(height));
    Gdiplus::BitmapData data = {};
    if (bitmap.LockBits(&all, Gdiplus::ImageLockModeRead, format, &data) != Gdiplus::Ok)
        return nullptr;
    const UINT bytesPerPixel = format == PixelFormat24bppRGB ? 3 : 4;
    BITMAPINFO info = {};
    info.bmiHeader.biSize = sizeof(BITMAPINFOHEADER);
    info.bmiHeader.biWidth = static_cast<LONG>(width);
    info.bmiHeader.biHeight = static_cast<LONG>(height);
    info.bmiHeader.biPlanes = 1;
    info.bmiHeader.biBitCount = static_cast<WORD>(bytesPerPixel * 8);
    info.bmiHeader.biCompression = BI_RGB;
    void* bits = nullptr;
    HBITMAP section = ::CreateDIBSection(nullptr, &info, DIB_RGB_COLORS, &bits, nullptr, 0);
    if (section != nullptr) {
        const size_t rowBytes = static_cast<size_t>(width) * bytesPerPixel;
        const ptrdiff_t stride = static_cast<ptrdiff_t>((rowBytes + 3) / 4 * 4);
        BYTE* bottom = static_cast<BYTE*>(bits);
        for (UINT y = 0; y < height; ++y)
            std::memcpy(bottom + static_cast<ptrdiff_t>(height - 1 - y) * stride,
                        static_cast<const BYTE*>(data.Scan0) + static_cast<ptrdiff_t>(y) * data.Stride, rowBytes);
        if (grey)
            TurnRowsGrey(bottom, stride, width, height, bytesPerPixel);
    }
    bitmap.UnlockBits(&data);
    return section;
}

} // namespace

// Only images without alpha of 24 and 32 bits take the copy: the render's conversion of
// the others reduces colours through GDI or lays them onto a background, which the copy
// would not repeat exactly.
HBITMAP CParvexCtrl::CopyShownPixels(CScribbleView& viewer, int width, int height)
{
    CImageCanvas& canvas = viewer.m_canvas;
    Gdiplus::Image* image = canvas.m_image;
    if (image == nullptr || canvas.m_attributes == nullptr || image->GetType() != Gdiplus::ImageTypeBitmap)
        return nullptr;
    const SIZE size = canvas.GetImageSize();
    const bool overlay = canvas.m_showText && canvas.m_text[0] != '\0';
    if (width != size.cx || height != size.cy || overlay || viewer.HasColorAdjustments())
        return nullptr;
    const Gdiplus::PixelFormat format = image->GetPixelFormat();
    if (format != PixelFormat24bppRGB && format != PixelFormat32bppRGB)
        return nullptr;
    return SectionOfRows(*static_cast<Gdiplus::Bitmap*>(image), format, m_outputGrayScale != FALSE);
}

Gdiplus::Bitmap* CParvexCtrl::RenderExportBitmap(CScribbleView& viewer, int width, int height)
{
    CImageCanvas& canvas = viewer.m_canvas;
    if (canvas.m_image == nullptr || canvas.m_attributes == nullptr || width < 1 || height < 1)
        return nullptr;
    auto* render = new Gdiplus::Bitmap(width, height, PixelFormat32bppARGB);
    if (render == nullptr || render->GetLastStatus() != Gdiplus::Ok) {
        delete render;
        return nullptr;
    }
    render->SetResolution(static_cast<Gdiplus::REAL>(m_dpi), static_cast<Gdiplus::REAL>(m_dpi));
    Gdiplus::Status status;
    {
        Gdiplus::Graphics graphics(render);
        graphics.SetInterpolationMode(m_highQuality ? Gdiplus::InterpolationModeHighQuality
                                                    : Gdiplus::InterpolationModeLowQuality);
        const SIZE source = canvas.GetImageSize();
        status = graphics.GetLastStatus() != Gdiplus::Ok
                     ? graphics.GetLastStatus()
                     : graphics.DrawImage(canvas.m_image, Gdiplus::Rect(0, 0, width, height), 0, 0, source.cx,
                                          source.cy, Gdiplus::UnitPixel, canvas.m_attributes);
        if (status == Gdiplus::Ok)
            RenderOverlayForExport(graphics, width, height);
    }
    if (status == Gdiplus::Ok && m_outputGrayScale)
        status = TurnGrey(*render);
    if (status != Gdiplus::Ok) {
        delete render;
        return nullptr;
    }
    return render;
}

// Formats without a row of their own (48 and 64 bits, 16-bit ARGB or grey) go out as
// 32-bit ARGB. An indexed image keeps its own palette: a fixed one would move its
// colours (a grey of 85 to the halftone palette's (96, 96, 64)); only an image whose
// palette cannot be read goes through the fixed palettes.
HBITMAP CParvexCtrl::ConvertToShownFormat(const CScribbleView& viewer, Gdiplus::Bitmap& render)
{
    if (HBITMAP own = SectionInPaletteOf(render, *viewer.m_canvas.m_image))
        return own;
    HBITMAP handle = nullptr;
    if (render.GetHBITMAP(Gdiplus::Color(0), &handle) != Gdiplus::Ok)
        return nullptr;
    HBITMAP converted;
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
    if (drawn.right - drawn.left == 0 && drawn.bottom - drawn.top == 0) {
        RECT rect;
        viewer.CalcImageRect(rect);
        drawn = rect;
    }
    return {drawn.right - drawn.left, drawn.bottom - drawn.top};
}

HBITMAP CParvexCtrl::RenderForExport(CScribbleView& viewer, int width, int height)
{
    if (HBITMAP copied = CopyShownPixels(viewer, width, height))
        return copied;
    Gdiplus::Bitmap* render = RenderExportBitmap(viewer, width, height);
    if (render == nullptr)
        return nullptr;
    HBITMAP converted = ConvertToShownFormat(viewer, *render);
    delete render;
    return converted;
}
