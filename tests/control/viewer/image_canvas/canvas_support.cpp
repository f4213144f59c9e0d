/*
 * Test helpers that draw into a 32-bit top-down DIB section and read it back, plus BMP dumping and
 * GDI+ pixel extraction. CDibSurface selects its DIB into a memory DC and fills it with one
 * colour. Code under test draws into that DC, and Pixel, Count, CountOutside, CountChanged and
 * Bounds then read the bits after GdiFlush, so pending GDI drawing has landed. PixelTest
 * predicates such as Near pick which pixels count. SaveBmp and WriteBmp write pixels to a 24-bit
 * bottom-up BMP, and ArgbPixels with RgbOf read GDI+ bitmaps in the same red, green, blue packing.
 */
#include "canvas_support.h"

#include <algorithm>
#include <cstdlib>
#include <fstream>
#include <ostream>

PixelTest Near(Rgb colour, int tolerance)
{
    // Inclusive per channel: (100, 100, 100) with tolerance 2 accepts 98 to 102 in each channel.
    return [colour, tolerance](const Rgb& p) {
        return std::abs(p.r - colour.r) <= tolerance && std::abs(p.g - colour.g) <= tolerance &&
               std::abs(p.b - colour.b) <= tolerance;
    };
}

CDibSurface::CDibSurface(int width, int height, Rgb fill) : m_width(width), m_height(height), m_fill(fill)
{
    BITMAPINFO info = {};
    info.bmiHeader.biSize = sizeof(info.bmiHeader);
    info.bmiHeader.biWidth = width;
    // A negative height makes the DIB top-down, so row y starts y * width pixels in. 32-bit rows
    // need no padding, so At can index y * m_width + x.
    info.bmiHeader.biHeight = -height;
    info.bmiHeader.biPlanes = 1;
    info.bmiHeader.biBitCount = 32;
    info.bmiHeader.biCompression = BI_RGB;
    void* bits = nullptr;
    m_bitmap = ::CreateDIBSection(nullptr, &info, DIB_RGB_COLORS, &bits, nullptr, 0);
    m_dc = ::CreateCompatibleDC(nullptr);
    if (m_bitmap == nullptr || m_dc == nullptr)
        return;
    m_previous = ::SelectObject(m_dc, m_bitmap);
    m_bits = static_cast<const DWORD*>(bits);
    // Red goes in bits 16 to 23, green in 8 to 15 and blue in 0 to 7, the packing At unpacks. For
    // example, (255, 0, 0) becomes 0x00FF0000.
    const DWORD value = static_cast<DWORD>(fill.r << 16 | fill.g << 8 | fill.b);
    DWORD* pixels = static_cast<DWORD*>(bits);
    for (int i = 0; i < width * height; ++i)
        pixels[i] = value;
}

CDibSurface::~CDibSurface()
{
    if (m_previous != nullptr)
        ::SelectObject(m_dc, m_previous);
    if (m_dc != nullptr)
        ::DeleteDC(m_dc);
    if (m_bitmap != nullptr)
        ::DeleteObject(m_bitmap);
}

Rgb CDibSurface::Pixel(int x, int y) const
{
    ::GdiFlush();
    return At(x, y);
}

Rgb CDibSurface::At(int x, int y) const
{
    // No range check: x and y must lie inside the surface.
    const DWORD value = m_bits[y * m_width + x];
    return Rgb{static_cast<int>(value >> 16 & 0xFF), static_cast<int>(value >> 8 & 0xFF),
               static_cast<int>(value & 0xFF)};
}

int CDibSurface::Count(const RECT& box, const PixelTest& test) const
{
    ::GdiFlush();
    int count = 0;
    // The box is clipped to the surface with right and bottom exclusive, so a box off the surface
    // counts 0.
    for (int y = std::max(0L, box.top); y < std::min<LONG>(m_height, box.bottom); ++y)
        for (int x = std::max(0L, box.left); x < std::min<LONG>(m_width, box.right); ++x)
            count += test(At(x, y)) ? 1 : 0;
    return count;
}

int CDibSurface::CountOutside(const RECT& box, const PixelTest& test) const
{
    const RECT all = {0, 0, m_width, m_height};
    // Outside count = whole-surface count minus clipped-box count, so the part of the box beyond
    // the surface takes nothing off.
    return Count(all, test) - Count(box, test);
}

int CDibSurface::CountChanged() const
{
    const RECT all = {0, 0, m_width, m_height};
    const Rgb fill = m_fill;
    // Exact comparison with no tolerance: any channel that differs from the fill counts.
    return Count(all, [fill](const Rgb& p) { return !(p == fill); });
}

RECT CDibSurface::Bounds(const PixelTest& test) const
{
    ::GdiFlush();
    // Starts inverted so the first match sets all four edges. A single match at (3, 5) gives {3,
    // 5, 4, 6}.
    RECT bounds = {m_width, m_height, 0, 0};
    for (int y = 0; y < m_height; ++y)
        for (int x = 0; x < m_width; ++x)
            if (test(At(x, y))) {
                bounds.left = std::min<LONG>(bounds.left, x);
                bounds.top = std::min<LONG>(bounds.top, y);
                bounds.right = std::max<LONG>(bounds.right, x + 1);
                bounds.bottom = std::max<LONG>(bounds.bottom, y + 1);
            }
    // right stays 0 only if nothing matched, and then an empty rect is returned.
    if (bounds.right == 0)
        bounds = RECT{0, 0, 0, 0};
    return bounds;
}

bool CDibSurface::SaveBmp(const std::string& path) const
{
    ::GdiFlush();
    return WriteBmp(path, m_width, m_height, [this](int x, int y) { return At(x, y); });
}

bool WriteBmp(const std::string& path, int width, int height, const std::function<Rgb(int, int)>& pixel)
{
    // BMP rows are padded to 4 bytes: width 5 needs 15 bytes, rounded up to 16.
    const int stride = (width * 3 + 3) & ~3;
    BITMAPFILEHEADER file = {};
    BITMAPINFOHEADER header = {};
    file.bfType = 0x4D42;
    file.bfOffBits = sizeof(file) + sizeof(header);
    file.bfSize = file.bfOffBits + static_cast<DWORD>(stride * height);
    header.biSize = sizeof(header);
    header.biWidth = width;
    // A positive height means bottom-up, so the loop writes the last row first.
    header.biHeight = height;
    header.biPlanes = 1;
    header.biBitCount = 24;
    header.biCompression = BI_RGB;
    std::string bytes(reinterpret_cast<const char*>(&file), sizeof(file));
    bytes.append(reinterpret_cast<const char*>(&header), sizeof(header));
    // Reused for every row; only the first width * 3 bytes are overwritten, so the padding stays
    // zero.
    std::string row(static_cast<size_t>(stride), '\0');
    for (int y = height - 1; y >= 0; --y) {
        for (int x = 0; x < width; ++x) {
            const Rgb p = pixel(x, y);
            row[x * 3] = static_cast<char>(p.b);
            row[x * 3 + 1] = static_cast<char>(p.g);
            row[x * 3 + 2] = static_cast<char>(p.r);
        }
        bytes += row;
    }
    return WriteBytes(path, bytes);
}

bool WriteBytes(const std::string& path, const std::string& bytes)
{
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
    // False if opening or writing the file failed.
    return static_cast<bool>(out);
}

std::string TestFile(const char* name)
{
    char folder[MAX_PATH] = "";
    ::GetCurrentDirectoryA(MAX_PATH, folder);
    std::string path(folder);
    // Adds a backslash only when the current directory lacks one.
    if (!path.empty() && path.back() != '\\')
        path += '\\';
    return path + name;
}

std::vector<DWORD> ArgbPixels(Gdiplus::Bitmap& bitmap)
{
    const INT width = static_cast<INT>(bitmap.GetWidth());
    const INT height = static_cast<INT>(bitmap.GetHeight());
    const Gdiplus::Rect all(0, 0, width, height);
    Gdiplus::BitmapData data = {};
    // Locks as 32bppARGB, so GDI+ converts any source format. If the lock fails, an empty vector
    // comes back.
    if (bitmap.LockBits(&all, Gdiplus::ImageLockModeRead, PixelFormat32bppARGB, &data) != Gdiplus::Ok)
        return {};
    std::vector<DWORD> pixels(static_cast<size_t>(width) * height);
    for (INT y = 0; y < height; ++y) {
        // Copies row by row with Stride, which may differ from width * 4.
        const DWORD* row = reinterpret_cast<const DWORD*>(static_cast<const BYTE*>(data.Scan0) + y * data.Stride);
        std::copy(row, row + width, pixels.begin() + static_cast<size_t>(y) * width);
    }
    bitmap.UnlockBits(&data);
    return pixels;
}

Rgb RgbOf(DWORD argb)
{
    // Same packing as the DIB words; alpha is dropped.
    return Rgb{static_cast<int>(argb >> 16 & 0xFF), static_cast<int>(argb >> 8 & 0xFF), static_cast<int>(argb & 0xFF)};
}
