/*
 * Pixel-test helpers: a scope that starts GDI+ and shuts it down only if startup worked, a BMP
 * encoder that lays the file out byte by byte from a colour callback, and a reader that returns a
 * GDI bitmap's pixels as top-down RGB so tests can compare them with the colours they drew.
 */
#include "gdi_support.h"

#include <cstring>

std::ostream& operator<<(std::ostream& out, const Rgb& colour)
{
    return out << "(" << colour.r << "," << colour.g << "," << colour.b << ")";
}

CGdiplusScope::CGdiplusScope()
{
    const Gdiplus::GdiplusStartupInput input;
    m_status = Gdiplus::GdiplusStartup(&m_token, &input, nullptr);
}

CGdiplusScope::~CGdiplusScope()
{
    if (m_status == Gdiplus::Ok)
        Gdiplus::GdiplusShutdown(m_token);
}

std::vector<BYTE> MakeBmp(int width, int height, int dpi, DWORD (*colour)(int, int), size_t minimumSize)
{
    // Each row is padded to a multiple of 4 bytes: width 5 needs 15 bytes and is stored as 16.
    const int stride = (width * 3 + 3) / 4 * 4;
    // 54 bytes of headers come before the pixels: the 14-byte file header and the 40-byte info
    // header.
    std::vector<BYTE> file(54 + static_cast<size_t>(stride) * height);
    auto put32 = [&file](size_t at, DWORD value) { std::memcpy(&file[at], &value, 4); };
    file[0] = 'B';
    file[1] = 'M';
    put32(10, 54);
    put32(14, 40);
    put32(18, static_cast<DWORD>(width));
    put32(22, static_cast<DWORD>(height));
    file[26] = 1;
    file[28] = 24;
    // Resolution is stored in pixels per metre: 96 dpi gives 960000/254 = 3779.
    put32(38, static_cast<DWORD>(dpi * 10000 / 254));
    put32(42, static_cast<DWORD>(dpi * 10000 / 254));
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x) {
            const DWORD rgb = colour(x, y);
            // A positive height makes the file bottom-up, so row y is stored at row height-1-y.
            BYTE* pixel = &file[54 + static_cast<size_t>(height - 1 - y) * stride + x * 3];
            // The 0xRRGGBB value is stored blue first, then green, then red.
            pixel[0] = static_cast<BYTE>(rgb);
            pixel[1] = static_cast<BYTE>(rgb >> 8);
            pixel[2] = static_cast<BYTE>(rgb >> 16);
        }
    if (file.size() < minimumSize)
        file.resize(minimumSize);
    // The size field is written last so that it counts the zero padding.
    put32(2, static_cast<DWORD>(file.size()));
    return file;
}

std::vector<BYTE> PixelsOf(HBITMAP bitmap, SIZE* size)
{
    BITMAP info = {};
    if (bitmap == nullptr || ::GetObjectW(bitmap, sizeof info, &info) == 0)
        return {};
    BITMAPINFO header = {};
    header.bmiHeader.biSize = sizeof(BITMAPINFOHEADER);
    header.bmiHeader.biWidth = info.bmWidth;
    // A negative height asks for top-down rows; at 32 bits a row is never padded, so the buffer
    // holds exactly 4 bytes a pixel.
    header.bmiHeader.biHeight = -info.bmHeight;
    header.bmiHeader.biPlanes = 1;
    header.bmiHeader.biBitCount = 32;
    std::vector<BYTE> bgra(static_cast<size_t>(info.bmWidth) * info.bmHeight * 4);
    HDC dc = ::GetDC(nullptr);
    const int rows = ::GetDIBits(dc, bitmap, 0, info.bmHeight, bgra.data(), &header, DIB_RGB_COLORS);
    ::ReleaseDC(nullptr, dc);
    // A partial read gives an empty result, the same as a handle that is no bitmap.
    if (rows != info.bmHeight)
        return {};
    std::vector<BYTE> rgb;
    for (size_t i = 0; i < bgra.size(); i += 4)
        rgb.insert(rgb.end(), {bgra[i + 2], bgra[i + 1], bgra[i]});
    if (size != nullptr)
        *size = {info.bmWidth, info.bmHeight};
    return rgb;
}
