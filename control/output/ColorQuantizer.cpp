/*
 * Turns a GDI+ bitmap into an 8-bit indexed one by locking its pixels as 24-bit rows and handing
 * them to the row quantizers of ColorQuantizerCore. Quantize first draws a source of any other
 * format into a 24-bit copy, then fills a new indexed bitmap by the fixed cube or the octree. The
 * octree path builds the palette and sets it on the target before locking the target for writing.
 * CLockedBits ties each lock to a scope, so each return unlocks. QuantizeTo8bpp passes an image
 * through a colour matrix and its inverse before an octree run.
 */
#include "ColorQuantizer.h"

#include <cstdlib>
#include <cstring>
#include <memory>
#include <vector>

#include "ColorQuantizerCore.h"

namespace {

// A bitmap's pixels locked for as long as the holder lives.
class CLockedBits
{
public:
    CLockedBits(Gdiplus::Bitmap& bitmap, Gdiplus::ImageLockMode mode, Gdiplus::PixelFormat format) : m_bitmap(bitmap)
    {
        const Gdiplus::Rect all(0, 0, static_cast<INT>(bitmap.GetWidth()), static_cast<INT>(bitmap.GetHeight()));
        // Locks the whole bitmap in the requested format; a failed lock leaves m_locked false and
        // nothing to unlock.
        m_locked = bitmap.LockBits(&all, mode, format, &m_data) == Gdiplus::Ok;
    }
    ~CLockedBits()
    {
        if (m_locked)
            m_bitmap.UnlockBits(&m_data);
    }
    CLockedBits(const CLockedBits&) = delete;
    CLockedBits& operator=(const CLockedBits&) = delete;
    bool Locked() const { return m_locked; }
    QuantizerRows24 Rows24() const
    {
        return {static_cast<const uint8_t*>(m_data.Scan0), m_data.Stride, m_data.Width, m_data.Height};
    }
    QuantizerRows8 Rows8() const
    {
        return {static_cast<uint8_t*>(m_data.Scan0), m_data.Stride, m_data.Width, m_data.Height};
    }

private:
    Gdiplus::Bitmap& m_bitmap;
    Gdiplus::BitmapData m_data = {};
    bool m_locked = false;
};

struct PaletteDeleter
{
    void operator()(Gdiplus::ColorPalette* palette) const { std::free(palette); }
};

bool SetPalette(Gdiplus::Bitmap& target, const std::vector<uint32_t>& colours)
{
    // ColorPalette ends in its entry array, so the block is the struct plus one ARGB per colour.
    // calloc zeroes it and PaletteDeleter releases it with free.
    const size_t bytes = sizeof(Gdiplus::ColorPalette) + colours.size() * sizeof(Gdiplus::ARGB);
    std::unique_ptr<Gdiplus::ColorPalette, PaletteDeleter> palette(
        static_cast<Gdiplus::ColorPalette*>(std::calloc(1, bytes)));
    if (!palette)
        return false;
    palette->Flags = Gdiplus::PaletteFlagsHasAlpha;
    palette->Count = static_cast<UINT>(colours.size());
    std::memcpy(palette->Entries, colours.data(), colours.size() * sizeof(Gdiplus::ARGB));
    return target.SetPalette(palette.get()) == Gdiplus::Ok;
}

Gdiplus::Status DrawThrough(Gdiplus::Bitmap& target, Gdiplus::Image& source, int width, int height,
                            const ColorMatrix& matrix, bool unitGamma)
{
    Gdiplus::ImageAttributes attributes;
    Gdiplus::ColorMatrix gdiMatrix;
    static_assert(sizeof(gdiMatrix) == sizeof(matrix), "both are 5 x 5 floats");
    // Both types share the 5 x 5 float layout that the static_assert checks, so a byte copy moves
    // the matrix across.
    std::memcpy(&gdiMatrix, &matrix, sizeof(gdiMatrix));
    attributes.SetColorMatrix(&gdiMatrix, Gdiplus::ColorMatrixFlagsDefault, Gdiplus::ColorAdjustTypeDefault);
    if (unitGamma)
        attributes.SetGamma(1.0f, Gdiplus::ColorAdjustTypeDefault);
    Gdiplus::Graphics graphics(&target);
    if (graphics.GetLastStatus() != Gdiplus::Ok)
        return graphics.GetLastStatus();
    // Draws all of source, scaled into (0, 0, width, height) of target, through the attributes.
    return graphics.DrawImage(&source, Gdiplus::Rect(0, 0, width, height), 0, 0,
                              static_cast<INT>(source.GetWidth()), static_cast<INT>(source.GetHeight()),
                              Gdiplus::UnitPixel, &attributes);
}

std::unique_ptr<Gdiplus::Bitmap> NewBitmap(UINT width, UINT height, Gdiplus::PixelFormat format)
{
    std::unique_ptr<Gdiplus::Bitmap> bitmap(
        new Gdiplus::Bitmap(static_cast<INT>(width), static_cast<INT>(height), format));
    // A bitmap whose constructor left a failing status is dropped, and null is returned.
    if (bitmap && bitmap->GetLastStatus() != Gdiplus::Ok)
        bitmap.reset();
    return bitmap;
}

} // namespace

Gdiplus::Bitmap* QColorQuantizer::Quantize(Gdiplus::Bitmap& source, int mode, int colorCount)
{
    const UINT width = source.GetWidth(), height = source.GetHeight();
    std::unique_ptr<Gdiplus::Bitmap> copy24;
    Gdiplus::Bitmap* rgb = &source;
    // Any other format is drawn into a 24-bit copy, because both quantizers lock their source as
    // 24-bit RGB.
    if (source.GetPixelFormat() != PixelFormat24bppRGB) {
        copy24 = NewBitmap(width, height, PixelFormat24bppRGB);
        if (!copy24)
            return nullptr;
        Gdiplus::Graphics graphics(copy24.get());
        if (graphics.GetLastStatus() != Gdiplus::Ok ||
            graphics.DrawImage(&source, 0, 0, static_cast<INT>(width), static_cast<INT>(height)) != Gdiplus::Ok)
            return nullptr;
        rgb = copy24.get();
    }
    std::unique_ptr<Gdiplus::Bitmap> target = NewBitmap(width, height, PixelFormat8bppIndexed);
    if (!target)
        return nullptr;
    // Modes other than 0 and 1 fail. A cancel set during the work discards the target.
    const bool done = mode == 0 ? QuantizeFixed(*rgb, *target)
                      : mode == 1 ? QuantizeOctree(*rgb, *target, colorCount)
                                  : false;
    if (!done || m_cancel)
        return nullptr;
    return target.release();
}

bool QColorQuantizer::QuantizeFixed(Gdiplus::Bitmap& source, Gdiplus::Bitmap& target)
{
    const CLockedBits in(source, Gdiplus::ImageLockModeRead, PixelFormat24bppRGB);
    const CLockedBits out(target, Gdiplus::ImageLockModeWrite, PixelFormat8bppIndexed);
    // Both locks are held while the rows are written; the fixed cube sets no palette on the
    // target.
    return in.Locked() && out.Locked() && QuantizeFixedRows(in.Rows24(), out.Rows8(), m_cancel);
}

bool QColorQuantizer::QuantizeOctree(Gdiplus::Bitmap& source, Gdiplus::Bitmap& target, int colorCount)
{
    // Counts out of range fail before any lock is taken.
    if (colorCount < 8 || colorCount > 256)
        return false;
    const CLockedBits in(source, Gdiplus::ImageLockModeRead, PixelFormat24bppRGB);
    if (!in.Locked())
        return false;
    COctreeQuantizer octree(static_cast<unsigned>(colorCount));
    std::vector<uint32_t> palette;
    // The source stays locked from AddPixels through MapPixels, so both passes read the same rows.
    if (!octree.AddPixels(in.Rows24(), m_cancel) || !octree.BuildPalette(palette) || !SetPalette(target, palette))
        return false;
    const CLockedBits out(target, Gdiplus::ImageLockModeWrite, PixelFormat8bppIndexed);
    return out.Locked() && octree.MapPixels(in.Rows24(), out.Rows8(), m_cancel);
}

Gdiplus::Bitmap* QuantizeTo8bpp(Gdiplus::Bitmap& target, Gdiplus::Image& source, int width, int height)
{
    // The first pass writes through the chroma-luma matrix into the caller's target, which keeps
    // that result.
    if (DrawThrough(target, source, width, height, g_rgbToChromaLuma, false) != Gdiplus::Ok)
        return nullptr;
    std::unique_ptr<Gdiplus::Bitmap> back = NewBitmap(target.GetWidth(), target.GetHeight(), PixelFormat24bppRGB);
    // The second pass draws target back through the inverse at gamma 1.0 into a 24-bit bitmap.
    // That bitmap lives only until the quantized copy is made.
    if (!back || DrawThrough(*back, target, static_cast<int>(target.GetWidth()), static_cast<int>(target.GetHeight()),
                             g_chromaLumaToRgb, true) != Gdiplus::Ok)
        return nullptr;
    QColorQuantizer quantizer;
    return quantizer.Quantize(*back, 1, 256);
}
