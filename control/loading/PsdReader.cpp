/*
 * Loads a PSD through CPsdDecoder and copies its picture into a bottom-up 24-bit DIB section. Load
 * keeps the header, resources and colour mode data whatever the result. It then makes the section
 * at the document's size and resolution and fills it row by row through ConvertRow.
 */
#include "PsdReader.h"

#include "image.h"

CPsdReader::~CPsdReader()
{
    if (m_bitmap != nullptr && !m_keepBitmap)
        ::DeleteObject(m_bitmap);
}

int CPsdReader::Load(const char* path)
{
    CPsdDecoder decoder;
    const int result = decoder.Load(path, CxImage::GetPixelLimit());
    m_header = decoder.Header();
    m_resources = decoder.Resources();
    // Once the header's fields were read, the colour mode data is copied, with a length of 0 when
    // that section was not reached; otherwise length stays -1.
    if (m_header.channels != -1)
    {
        m_colorModeData.bytes = decoder.ColorModeData();
        m_colorModeData.length = static_cast<int32_t>(m_colorModeData.bytes.size());
    }
    if (result != 0 || !decoder.HasPicture())
        return result;
    BYTE* bits = nullptr;
    m_bitmap = CreateDibSection(m_header.columns, m_header.rows, decoder.XPixelsPerMeter(), decoder.YPixelsPerMeter(),
                                &bits);
    if (m_bitmap == nullptr)
        return -9;
    WritePixels(decoder, bits);
    return 0;
}

HBITMAP CPsdReader::CreateDibSection(int columns, int rows, LONG xPixelsPerMeter, LONG yPixelsPerMeter, BYTE** bits)
{
    BITMAPINFO info = {};
    info.bmiHeader.biSize = sizeof(BITMAPINFOHEADER);
    info.bmiHeader.biWidth = columns;
    // A positive height makes the section bottom-up.
    info.bmiHeader.biHeight = rows;
    info.bmiHeader.biPlanes = 1;
    info.bmiHeader.biBitCount = 24;
    info.bmiHeader.biCompression = BI_RGB;
    info.bmiHeader.biXPelsPerMeter = xPixelsPerMeter;
    info.bmiHeader.biYPelsPerMeter = yPixelsPerMeter;
    HDC screen = ::GetDC(nullptr);
    void* pixels = nullptr;
    HBITMAP bitmap = ::CreateDIBSection(screen, &info, DIB_RGB_COLORS, &pixels, nullptr, 0);
    ::ReleaseDC(nullptr, screen);
    if (bitmap != nullptr && pixels == nullptr)
    {
        ::DeleteObject(bitmap);
        bitmap = nullptr;
    }
    *bits = static_cast<BYTE*>(pixels);
    return bitmap;
}

// Every pixel is written, white where the mode draws nothing, so the section needs no
// fill of its own; row 0 of the file is the top of the picture.
void CPsdReader::WritePixels(const CPsdDecoder& decoder, BYTE* bits)
{
    // DIB rows are padded to 4 bytes: a width of 5 needs 15 bytes and gets a stride of 16. File
    // row y goes to section row height - 1 - y.
    const size_t stride = (static_cast<size_t>(decoder.Width()) * 3 + 3) & ~size_t(3);
    const uint32_t height = decoder.Height();
    for (uint32_t y = 0; y < height; ++y)
        decoder.ConvertRow(y, bits + (height - 1 - y) * stride);
}
