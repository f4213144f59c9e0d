#include "KitBitmap.h"

#include "DebugLine.h"

#include "clstring.h"
#include "codec.h"
#include "stream_buffer.h"

#include <io.h>

#include <cstdio>
#include <memory>
#include <vector>

namespace {

Gdiplus::PixelFormat FormatOfDepth(uint32_t bpp)
{
    switch (bpp) {
    case 1:
        return PixelFormat1bppIndexed;
    case 4:
        return PixelFormat4bppIndexed;
    case 8:
        return PixelFormat8bppIndexed;
    case 32:
        return PixelFormat32bppARGB;
    default:
        return PixelFormat24bppRGB;
    }
}

// The 1 or 4-bit image as 8 bits, its palette as it was (2 or 16 entries).
bool WidenToEightBits(const CxImage& image, CxImage& widened)
{
    if (!widened.Create(image.GetWidth(), image.GetHeight(), 8, image.GetType()))
        return false;
    widened.SetPalette(image.GetPalette().data(), image.GetPaletteSize());
    for (uint32_t y = 0; y < image.GetHeight(); ++y) {
        uint8_t* row = widened.GetRow(y);
        for (uint32_t x = 0; x < image.GetWidth(); ++x)
            row[x] = image.GetPixelIndex(x, y);
    }
    widened.SetXDPI(image.GetXDPI());
    widened.SetYDPI(image.GetYDPI());
    return true;
}

// The kit's palette as a GDI+ one of as many opaque entries; pixels use no other index.
bool CopyPaletteToBitmap(const CxImage& image, Gdiplus::Bitmap& bitmap)
{
    const UINT count = image.GetPaletteSize();
    std::vector<BYTE> storage(sizeof(Gdiplus::ColorPalette) + count * sizeof(Gdiplus::ARGB));
    Gdiplus::ColorPalette* palette = reinterpret_cast<Gdiplus::ColorPalette*>(storage.data());
    palette->Flags = image.IsGrayScale() ? Gdiplus::PaletteFlagsGrayScale : 0;
    palette->Count = count;
    for (UINT i = 0; i < count; ++i) {
        const imaging::ImageColor c = image.GetPaletteColor(i);
        palette->Entries[i] = Gdiplus::Color::MakeARGB(255, c.red, c.green, c.blue);
    }
    return bitmap.SetPalette(palette) == Gdiplus::Ok;
}

// The image's palette, its entries in the order they are held; empty when it has none.
std::vector<imaging::ImageColor> PaletteOf(Gdiplus::Image& image)
{
    std::vector<imaging::ImageColor> colours;
    const INT size = image.GetPaletteSize();
    if (size <= 0)
        return colours;
    std::vector<BYTE> storage(static_cast<size_t>(size));
    Gdiplus::ColorPalette* palette = reinterpret_cast<Gdiplus::ColorPalette*>(storage.data());
    if (image.GetPalette(palette, size) != Gdiplus::Ok)
        return colours;
    for (UINT i = 0; i < palette->Count && i < 256; ++i) {
        const Gdiplus::Color c(palette->Entries[i]);
        colours.push_back(imaging::ImageColor::Rgb(c.GetR(), c.GetG(), c.GetB()));
    }
    return colours;
}

// As many entries as the bitmap's palette has, at most 2^bpp.
void CopyPaletteToImage(Gdiplus::Bitmap& bitmap, CxImage& image)
{
    std::vector<imaging::ImageColor> colours = PaletteOf(bitmap);
    if (colours.size() > (1u << image.GetBpp()))
        colours.resize(1u << image.GetBpp());
    if (!colours.empty())
        image.SetPalette(colours.data(), static_cast<uint32_t>(colours.size()));
}

uint32_t KitDepthOf(Gdiplus::PixelFormat format)
{
    if (Gdiplus::IsIndexedPixelFormat(format))
        return Gdiplus::GetPixelFormatSize(format);
    switch (format) {
    case PixelFormat32bppARGB:
    case PixelFormat32bppPARGB:
    case PixelFormat64bppARGB:
    case PixelFormat64bppPARGB:
    case PixelFormat16bppARGB1555:
        return 32;
    default:
        return 24;
    }
}

// The palette image with a transparent index as 32 bits: each pixel its palette colour,
// the transparent index's pixels with alpha 0, the others opaque.
bool ExpandTransparentIndex(const CxImage& image, CxImage& expanded)
{
    if (!expanded.Create(image.GetWidth(), image.GetHeight(), 32, image.GetType()))
        return false;
    for (uint32_t y = 0; y < image.GetHeight(); ++y) {
        uint8_t* row = expanded.GetRow(y);
        for (uint32_t x = 0; x < image.GetWidth(); ++x, row += 4) {
            const imaging::ImageColor c = image.GetPixelColor(x, y);
            row[0] = c.blue, row[1] = c.green, row[2] = c.red, row[3] = c.alpha;
        }
    }
    expanded.SetXDPI(image.GetXDPI());
    expanded.SetYDPI(image.GetYDPI());
    return true;
}

} // namespace

Gdiplus::Bitmap* BitmapFromKitImage(const CxImage& source)
{
    if (!source.IsValid())
        return nullptr;
    // A transparent palette entry is alpha, as GDI+ reads such a file.
    if (source.IsIndexed() && source.GetTransIndex() >= 0) {
        CxImage expanded;
        return ExpandTransparentIndex(source, expanded) ? BitmapFromKitImage(expanded) : nullptr;
    }
    // 1 and 4-bit images go to GDI+ as 8 bits with their own palette: Wine's GDI+ reads
    // the pixels of the last byte of a 1 or 4-bit row wrong when it converts them.
    // KitImageFromBitmap narrows them again.
    CxImage widened;
    const bool widen = source.GetBpp() == 1 || source.GetBpp() == 4;
    if (widen && !WidenToEightBits(source, widened))
        return nullptr;
    const CxImage& image = widen ? widened : source;
    const Gdiplus::PixelFormat format = FormatOfDepth(image.GetBpp());
    std::unique_ptr<Gdiplus::Bitmap> bitmap(
        new Gdiplus::Bitmap(static_cast<INT>(image.GetWidth()), static_cast<INT>(image.GetHeight()), format));
    if (bitmap->GetLastStatus() != Gdiplus::Ok)
        return nullptr;
    if (image.IsIndexed() && !CopyPaletteToBitmap(image, *bitmap))
        return nullptr;
    // The kit's rows are top-down with a stride that is a multiple of 4, as GDI+ lays out
    // its own: GDI+ copies them once from the kit's buffer, with no lock buffer between.
    const Gdiplus::Rect all(0, 0, static_cast<INT>(image.GetWidth()), static_cast<INT>(image.GetHeight()));
    Gdiplus::BitmapData data = {};
    data.Width = image.GetWidth();
    data.Height = image.GetHeight();
    data.Stride = static_cast<INT>(image.GetStride());
    data.PixelFormat = format;
    data.Scan0 = const_cast<uint8_t*>(image.GetRow(0));
    if (bitmap->LockBits(&all, Gdiplus::ImageLockModeWrite | Gdiplus::ImageLockModeUserInputBuf, format, &data) !=
        Gdiplus::Ok)
        return nullptr;
    bitmap->UnlockBits(&data);
    bitmap->SetResolution(static_cast<Gdiplus::REAL>(image.GetXDPI()), static_cast<Gdiplus::REAL>(image.GetYDPI()));
    return bitmap.release();
}

namespace {

uint32_t LittleEndian32(const uint8_t* bytes)
{
    return uint32_t(bytes[0]) | uint32_t(bytes[1]) << 8 | uint32_t(bytes[2]) << 16 | uint32_t(bytes[3]) << 24;
}

// A plain 24-bit BMP file (a 40-byte info header, uncompressed, bottom-up, every row
// there), as scanned page files are, read row by row straight into a new bitmap, with no
// buffer of the whole file or image between; NULL for any other file.
Gdiplus::Bitmap* ReadPlainRgbBmp(const char* path)
{
    std::unique_ptr<FILE, int (*)(FILE*)> file(std::fopen(path, "rb"), std::fclose);
    if (file == nullptr)
        return nullptr;
    imaging::UseLargeBuffer(file.get());
    uint8_t head[54];
    if (std::fread(head, 1, sizeof head, file.get()) != sizeof head || head[0] != 'B' ||
        head[1] != 'M')
        return nullptr;
    const uint32_t offset = LittleEndian32(head + 10), headerSize = LittleEndian32(head + 14);
    const int32_t width = static_cast<int32_t>(LittleEndian32(head + 18));
    const int32_t height = static_cast<int32_t>(LittleEndian32(head + 22));
    const uint16_t planes = uint16_t(head[26] | head[27] << 8), bits = uint16_t(head[28] | head[29] << 8);
    if (headerSize != 40 || width <= 0 || height <= 0 || planes != 1 || bits != 24 || LittleEndian32(head + 30) != 0 ||
        offset < sizeof head || !imaging::DimensionsAllowed(uint32_t(width), uint32_t(height)))
        return nullptr;
    // The bitmap is made only for a file that holds every row it declares.
    const size_t rowBytes = (size_t(width) * 3 + 3) / 4 * 4;
    const int64_t fileBytes = _filelengthi64(_fileno(file.get()));
    if (fileBytes < 0 || uint64_t(fileBytes) < uint64_t(offset) + uint64_t(rowBytes) * uint64_t(height) ||
        std::fseek(file.get(), long(offset), SEEK_SET) != 0)
        return nullptr;
    std::unique_ptr<Gdiplus::Bitmap> bitmap(new Gdiplus::Bitmap(width, height, PixelFormat24bppRGB));
    if (bitmap->GetLastStatus() != Gdiplus::Ok)
        return nullptr;
    const Gdiplus::Rect all(0, 0, width, height);
    Gdiplus::BitmapData data;
    if (bitmap->LockBits(&all, Gdiplus::ImageLockModeWrite, PixelFormat24bppRGB, &data) != Gdiplus::Ok)
        return nullptr;
    bool complete = true;
    for (int32_t row = height - 1; row >= 0 && complete; --row)
        complete = std::fread(static_cast<BYTE*>(data.Scan0) + ptrdiff_t(row) * data.Stride, 1, rowBytes,
                              file.get()) == rowBytes;
    bitmap->UnlockBits(&data);
    if (!complete)
        return nullptr;
    bitmap->SetResolution(ResolutionOfPixelsPerMeter(LittleEndian32(head + 38)),
                          ResolutionOfPixelsPerMeter(LittleEndian32(head + 42)));
    return bitmap.release();
}

} // namespace

Gdiplus::REAL ResolutionOfPixelsPerMeter(uint32_t pixelsPerMeter)
{
    const long dpi = imaging::DpiFromPixelsPerMeter(pixelsPerMeter);
    return static_cast<Gdiplus::REAL>(dpi > 0 ? dpi : 96);
}

Gdiplus::Bitmap* ReadImageFile(const char* path)
{
    if (Gdiplus::Bitmap* bitmap = ReadPlainRgbBmp(path))
        return bitmap;
    try {
        CxImage image;
        if (image.Load(path, imaging::FormatUnknown))
            if (Gdiplus::Bitmap* bitmap = BitmapFromKitImage(image))
                return bitmap;
    } catch (...) {
        // GDI+ tries below.
        DebugLineCaught("bitmaps", "the kit cannot read \"%s\"", path);
    }
    return new Gdiplus::Bitmap(CA2W(path));
}

bool KitImageFromBitmap(Gdiplus::Bitmap& bitmap, CxImage& image)
{
    const uint32_t bpp = KitDepthOf(bitmap.GetPixelFormat());
    const UINT width = bitmap.GetWidth(), height = bitmap.GetHeight();
    if (width == 0 || height == 0 || !image.Create(width, height, bpp, imaging::FormatBmp))
        return false;
    if (image.IsIndexed())
        CopyPaletteToImage(bitmap, image);
    // GDI+ writes the rows straight into the kit's buffer, laid out as its own.
    const Gdiplus::Rect all(0, 0, static_cast<INT>(width), static_cast<INT>(height));
    Gdiplus::BitmapData data = {};
    data.Width = width;
    data.Height = height;
    data.Stride = static_cast<INT>(image.GetStride());
    data.PixelFormat = FormatOfDepth(bpp);
    data.Scan0 = image.GetRow(0);
    if (bitmap.LockBits(&all, Gdiplus::ImageLockModeRead | Gdiplus::ImageLockModeUserInputBuf, FormatOfDepth(bpp),
                        &data) != Gdiplus::Ok) {
        image.Destroy();
        return false;
    }
    bitmap.UnlockBits(&data);
    image.SetXDPI(RoundedDpi(bitmap.GetHorizontalResolution()));
    image.SetYDPI(RoundedDpi(bitmap.GetVerticalResolution()));
    // An 8-bit bitmap of at most 16 colours was a 1 or 4-bit image (BitmapFromKitImage).
    const uint32_t colours = image.GetPaletteSize();
    if (bpp == 8 && colours <= 16 && colours > 0) {
        std::vector<imaging::ImageColor> palette(image.GetPalette().begin(), image.GetPalette().begin() + colours);
        if (!image.DecreaseBpp(colours <= 2 ? 1 : 4, false, palette.data(), colours))
            return false;
    }
    return true;
}

HBITMAP SectionInPaletteOf(Gdiplus::Bitmap& bitmap, Gdiplus::Image& shown)
{
    const uint32_t bpp = KitDepthOf(shown.GetPixelFormat());
    const std::vector<imaging::ImageColor> palette = PaletteOf(shown);
    CxImage image;
    if (bpp > 8 || palette.empty() || palette.size() > (1u << bpp) || !KitImageFromBitmap(bitmap, image))
        return nullptr;
    if (!image.DecreaseBpp(bpp, false, palette.data(), static_cast<uint32_t>(palette.size())))
        return nullptr;
    return image.MakeBitmap(nullptr);
}
