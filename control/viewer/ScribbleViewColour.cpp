// The viewer's colour work: the display adjustments on the canvas attributes, baking the
// shown image into the current page, and converting every page to another pixel format.
#include "ScribbleView.h"

#include "ColorMatrix.h"
#include "DibSection.h"
#include "ScanImage.h"

#include <algorithm>
#include <climits>
#include <cstring>

struct CScribbleView::PageConversion
{
    HBITMAP (*copy)(HBITMAP source, int argument);
    int argument;
    BOOL grayPalette;
};

namespace {

// A length of a page scaled as the shown image is from its own length to its drawn one.
int ScaledLength(UINT pageLength, int drawnLength, int shownLength)
{
    const int64_t scaled = static_cast<int64_t>(pageLength) * drawnLength / shownLength;
    return static_cast<int>(std::clamp<int64_t>(scaled, 1, INT_MAX));
}

// A copy of the section in the pixel format GDI+ gives it, colour table included.
Gdiplus::Bitmap* CopyOfSection(HBITMAP section)
{
    Gdiplus::Bitmap fromSection(section, nullptr);
    if (fromSection.GetLastStatus() != Gdiplus::Ok)
        return nullptr;
    Gdiplus::Bitmap* copy = fromSection.Clone(0, 0, static_cast<INT>(fromSection.GetWidth()),
                                              static_cast<INT>(fromSection.GetHeight()),
                                              fromSection.GetPixelFormat());
    if (copy != nullptr && copy->GetLastStatus() != Gdiplus::Ok) {
        delete copy;
        return nullptr;
    }
    return copy;
}

HBITMAP CopyOneBit(HBITMAP source, int) { return CopyToDIBSection(source, PixelFormat1bppIndexed); }
HBITMAP CopyFourBits(HBITMAP source, int) { return CopyToDIBSection4(source); }
HBITMAP CopyEightBits(HBITMAP source, int gray) { return CopyToDIBSection8(source, gray); }
HBITMAP CopyFiveFiveFive(HBITMAP source, int) { return CopyToDIBSection(source, PixelFormat16bppRGB555); }
HBITMAP CopyFiveSixFive(HBITMAP source, int) { return CopyToDIBSection565(source); }
HBITMAP CopyAtFormat(HBITMAP source, int pixelFormat) { return CopyToDIBSection(source, pixelFormat); }

} // namespace

void CScribbleView::ApplyColorAdjustments()
{
    Gdiplus::ImageAttributes* attributes = m_canvas.m_attributes;
    if (attributes == nullptr)
        return;
    const ColorMatrix adjusted = ColorAdjustmentMatrix(m_brightness, m_contrast, m_saturation, m_hue);
    Gdiplus::ColorMatrix matrix;
    static_assert(sizeof(matrix) == sizeof(adjusted), "both are 5 x 5 floats");
    std::memcpy(&matrix, &adjusted, sizeof(matrix));
    attributes->SetColorMatrix(&matrix, Gdiplus::ColorMatrixFlagsDefault, Gdiplus::ColorAdjustTypeDefault);
    attributes->SetGamma(m_gamma, Gdiplus::ColorAdjustTypeDefault);
}

BOOL CScribbleView::HasColorAdjustments() const
{
    return m_brightness != 0.0f || m_contrast != 1.0f || m_saturation != 1.0f || m_hue != 0.0f || m_gamma != 1.0f;
}

Gdiplus::Bitmap* CScribbleView::DrawThroughAttributes(Gdiplus::Image& image, int width, int height, bool overlay)
{
    auto* target = new Gdiplus::Bitmap(width, height, PixelFormat32bppARGB);
    if (target->GetLastStatus() != Gdiplus::Ok) {
        delete target;
        return nullptr;
    }
    Gdiplus::Graphics graphics(target);
    const Gdiplus::Rect dest(0, 0, width, height);
    const Gdiplus::Status drawn =
        graphics.GetLastStatus() != Gdiplus::Ok
            ? graphics.GetLastStatus()
            : graphics.DrawImage(&image, dest, 0, 0, static_cast<INT>(image.GetWidth()),
                                 static_cast<INT>(image.GetHeight()), Gdiplus::UnitPixel, m_canvas.m_attributes);
    if (drawn != Gdiplus::Ok) {
        // A failed draw leaves a transparent bitmap; the page keeps its own.
        delete target;
        return nullptr;
    }
    if (overlay) {
        const RECT box = {0, 0, width, height};
        m_canvas.DrawOverlayText(graphics, box);
    }
    return target;
}

// The canvas keeps its image and attributes, so the screen does not change.
BOOL CScribbleView::ApplyChange()
{
    CScanImage* page = PageAt(m_currentPage);
    const int width = m_lastDrawnRect.right - m_lastDrawnRect.left;
    const int height = m_lastDrawnRect.bottom - m_lastDrawnRect.top;
    // Nothing to bake is no failure; a page the canvas does not show is.
    if (page == nullptr || m_canvas.m_image == nullptr || width <= 0 || height <= 0)
        return TRUE;
    if (page != m_shownPage)
        return FALSE;
    Gdiplus::Bitmap* baked = DrawThroughAttributes(*m_canvas.m_image, width, height, m_canvas.m_showText != FALSE);
    if (baked == nullptr)
        return FALSE;
    HoldPageBitmap(*page, baked);
    return TRUE;
}

void CScribbleView::ConvertAllPages(int code)
{
    static const PageConversion conversions[] = {
        {CopyOneBit, 0, FALSE},       {CopyFourBits, 0, FALSE},     {CopyEightBits, FALSE, FALSE},
        {CopyEightBits, TRUE, TRUE}, {CopyFiveFiveFive, 0, FALSE}, {CopyFiveSixFive, 0, FALSE},
    };
    if (code < 0 || code >= static_cast<int>(sizeof(conversions) / sizeof(conversions[0])))
        return;
    ConvertPages(conversions[code]);
}

void CScribbleView::ConvertAllPagesToFormat(Gdiplus::PixelFormat format)
{
    ConvertPages(PageConversion{CopyAtFormat, static_cast<int>(format), FALSE});
}

// A pending document page is rendered first; a page keeps its bitmap when the converted
// one cannot be made. Nothing is converted before the first paint or without a shown image.
void CScribbleView::ConvertPages(const PageConversion& conversion)
{
    const SIZE shown = m_canvas.GetImageSize();
    if (m_canvas.m_image == nullptr || shown.cx <= 0 || shown.cy <= 0 || ::IsRectEmpty(&m_lastDrawnRect))
        return;
    for (POSITION pos = m_pages.GetHeadPosition(); pos != nullptr;) {
        CScanImage* page = static_cast<CScanImage*>(m_pages.GetNext(pos));
        RenderPendingPage(page);
        const CPagePixels pixels = PagePixels(*page);
        Gdiplus::Bitmap* converted = pixels.Get() != nullptr ? ConvertPage(*pixels.Get(), conversion) : nullptr;
        if (converted == nullptr)
            continue;
        HoldPageBitmap(*page, converted);
        m_grayPalette = conversion.grayPalette;
    }
}

Gdiplus::Bitmap* CScribbleView::ConvertPage(Gdiplus::Bitmap& source, const PageConversion& conversion)
{
    if (source.GetWidth() == 0 || source.GetHeight() == 0)
        return nullptr;
    const SIZE shown = m_canvas.GetImageSize();
    const int width = ScaledLength(source.GetWidth(), m_lastDrawnRect.right - m_lastDrawnRect.left, shown.cx);
    const int height = ScaledLength(source.GetHeight(), m_lastDrawnRect.bottom - m_lastDrawnRect.top, shown.cy);
    Gdiplus::Bitmap* drawn = DrawThroughAttributes(source, width, height, false);
    if (drawn == nullptr)
        return nullptr;
    HBITMAP handle = nullptr;
    const bool haveHandle = drawn->GetHBITMAP(Gdiplus::Color(0), &handle) == Gdiplus::Ok;
    delete drawn;
    if (!haveHandle)
        return nullptr;
    HBITMAP section = conversion.copy(handle, conversion.argument);
    ::DeleteObject(handle);
    if (section == nullptr)
        return nullptr;
    Gdiplus::Bitmap* converted = CopyOfSection(section);
    ::DeleteObject(section);
    return converted;
}
