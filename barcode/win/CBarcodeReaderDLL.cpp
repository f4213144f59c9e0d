/*
 * Backs the reader object: configure stores the option record, and each read turns the bitmap into
 * packed grey pixels and runs ReadBarcodes on the requested zone with options from that record.
 * The symbols it finds are kept in m_results, and the getters return pointers into their strings.
 * A read replaces the previous results.
 */
#include "CBarcodeReaderDLL.h"

namespace {

// BT.601 weights in 8.8 fixed point.
uint8_t GreyOf(const RGBQUAD& pixel)
{
    // The weights add up to 256, so white gives (255 * 256 + 128) >> 8 = 255 and black gives 0.
    return static_cast<uint8_t>((77 * pixel.rgbRed + 150 * pixel.rgbGreen + 29 * pixel.rgbBlue + 128) >> 8);
}

// The bitmap's pixels as grey, rows top-down; an empty image when GDI gives none.
GreyImage GreyOfBitmap(HBITMAP image)
{
    GreyImage grey;
    BITMAP info = {};
    // The size limit is checked before any buffer is allocated, so an oversized bitmap is refused
    // here rather than by ClipZone after the colour and grey copies already exist.
    if (image == nullptr || ::GetObjectA(image, sizeof(info), &info) != sizeof(info) || info.bmWidth <= 0 ||
        info.bmHeight <= 0 ||
        static_cast<long long>(info.bmWidth) * info.bmHeight > kMaxZonePixels)
        return grey;

    BITMAPINFO request = {};
    request.bmiHeader.biSize = sizeof(request.bmiHeader);
    request.bmiHeader.biWidth = info.bmWidth;
    request.bmiHeader.biHeight = -info.bmHeight;  // top-down rows
    request.bmiHeader.biPlanes = 1;
    request.bmiHeader.biBitCount = 32;
    request.bmiHeader.biCompression = BI_RGB;
    std::vector<RGBQUAD> colour(static_cast<size_t>(info.bmWidth) * static_cast<size_t>(info.bmHeight));
    HDC screen = ::GetDC(nullptr);
    const int rows = ::GetDIBits(screen, image, 0, static_cast<UINT>(info.bmHeight), colour.data(), &request,
                                 DIB_RGB_COLORS);
    ::ReleaseDC(nullptr, screen);
    // GetDIBits must deliver every row in the requested 32-bit form; otherwise the image stays
    // empty and the read returns -1.
    if (rows != info.bmHeight)
        return grey;

    grey.width = info.bmWidth;
    grey.height = info.bmHeight;
    grey.pixels.resize(colour.size());
    for (size_t i = 0; i < colour.size(); ++i)
        grey.pixels[i] = GreyOf(colour[i]);
    return grey;
}

}  // namespace

void CBarcodeReaderDLL::configure(BarcodeConfig config)
{
    m_config = config;
}

int CBarcodeReaderDLL::readXBarcodeImage(HBITMAP image, int left, int top, int width, int height, int)
{
    // Cleared first, so a failed read leaves no results and the getters return "" for every index.
    m_results.clear();
    const GreyImage grey = GreyOfBitmap(image);
    // Packed rows make the stride equal the width; an empty image fails IsValidGreyView, and the
    // read returns -1.
    const GreyView page = {grey.pixels.data(), grey.pixels.size(), grey.width, grey.height, grey.width};
    std::optional<std::vector<BarcodeSymbol>> found =
        ReadBarcodes(page, PixelZone{left, top, width, height}, ScanOptionsOf(m_config));
    if (!found)
        return -1;
    m_results = std::move(*found);
    return static_cast<int>(m_results.size());
}

const BarcodeSymbol* CBarcodeReaderDLL::Result(int index) const
{
    if (index < 0 || static_cast<size_t>(index) >= m_results.size())
        return nullptr;
    return &m_results[static_cast<size_t>(index)];
}

const char* CBarcodeReaderDLL::getXBarCodeType(int index) const
{
    const BarcodeSymbol* result = Result(index);
    return result != nullptr ? result->type.c_str() : "";
}

const char* CBarcodeReaderDLL::getXBarCodeValue(int index) const
{
    const BarcodeSymbol* result = Result(index);
    return result != nullptr ? result->text.c_str() : "";
}
