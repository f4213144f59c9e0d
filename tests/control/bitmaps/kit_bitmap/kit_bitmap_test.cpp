// ReadImageFile on BMP files written byte by byte: a plain bottom-up 24-bit file (read
// straight into the bitmap), one whose rows are padded, a top-down one and a short one
// (both left to the imaging kit) keep every pixel and the resolution, or are refused.
#include <windows.h>
#include <gdiplus.h>

#include <gtest/gtest.h>

#include <cstdint>
#include <cstdlib>
#include <fstream>
#include <memory>
#include <string>
#include <vector>

#include "KitBitmap.h"

namespace {

void Put32(std::vector<uint8_t>& bytes, size_t at, uint32_t value)
{
    for (int i = 0; i < 4; ++i)
        bytes[at + i] = uint8_t(value >> (8 * i));
}

// The colour of pixel (x, y) of the test pattern.
uint32_t PatternColour(int x, int y)
{
    return uint32_t((x * 40 + y * 3) & 0xFF) << 16 | uint32_t((y * 50) & 0xFF) << 8 | uint32_t((x * y * 7 + 9) & 0xFF);
}

// A 24-bit BMP of the pattern at 150 dpi (5906 pixels a metre), or with no resolution;
// rowsKept rows of pixel data.
std::vector<uint8_t> Bmp(int width, int height, bool topDown, int rowsKept, bool resolution = true)
{
    const size_t stride = (size_t(width) * 3 + 3) / 4 * 4;
    std::vector<uint8_t> bytes(54 + stride * size_t(rowsKept), 0);
    bytes[0] = 'B';
    bytes[1] = 'M';
    Put32(bytes, 2, uint32_t(54 + stride * height));
    Put32(bytes, 10, 54);
    Put32(bytes, 14, 40);
    Put32(bytes, 18, uint32_t(width));
    Put32(bytes, 22, uint32_t(topDown ? -height : height));
    bytes[26] = 1;
    bytes[28] = 24;
    Put32(bytes, 38, resolution ? 5906 : 0);
    Put32(bytes, 42, resolution ? 5906 : 0);
    for (int row = 0; row < rowsKept; ++row) {
        const int y = topDown ? row : height - 1 - row;
        for (int x = 0; x < width; ++x) {
            const uint32_t c = PatternColour(x, y);
            uint8_t* pixel = &bytes[54 + stride * size_t(row) + size_t(x) * 3];
            pixel[0] = uint8_t(c);
            pixel[1] = uint8_t(c >> 8);
            pixel[2] = uint8_t(c >> 16);
        }
    }
    return bytes;
}

std::string TempFile(const char* name)
{
    const char* folder = std::getenv("SCANNER_TEST_TEMP");
    return std::string(folder != nullptr ? folder : ".") + "\\" + name;
}

class KitBitmapTest : public ::testing::Test
{
protected:
    void SetUp() override { ASSERT_EQ(Gdiplus::GdiplusStartup(&m_token, &m_input, nullptr), Gdiplus::Ok); }
    void TearDown() override { Gdiplus::GdiplusShutdown(m_token); }

private:
    ULONG_PTR m_token = 0;
    Gdiplus::GdiplusStartupInput m_input;
};

TEST_F(KitBitmapTest, BmpFilesKeepTheirPixelsAndResolution)
{
    struct Case
    {
        const char* name;
        int width, height;
        bool topDown;
        bool resolution;
        long dpi;
    };
    const Case cases[] = {
        {"plain", 16, 9, false, true, 150},
        {"padded rows", 5, 7, false, true, 150},
        {"top-down", 6, 4, true, true, 150},
        {"no resolution: 96 dpi, as the kit reads it", 8, 3, false, false, 96},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const std::string path = TempFile("kit-bitmap.bmp");
        const std::vector<uint8_t> bytes = Bmp(c.width, c.height, c.topDown, c.height, c.resolution);
        std::ofstream(path, std::ios::binary).write(reinterpret_cast<const char*>(bytes.data()), bytes.size());
        std::unique_ptr<Gdiplus::Bitmap> bitmap(ReadImageFile(path.c_str()));
        ::DeleteFileA(path.c_str());
        ASSERT_EQ(bitmap->GetLastStatus(), Gdiplus::Ok);
        ASSERT_EQ(int(bitmap->GetWidth()), c.width);
        ASSERT_EQ(int(bitmap->GetHeight()), c.height);
        EXPECT_EQ(RoundedDpi(bitmap->GetHorizontalResolution()), c.dpi);
        EXPECT_EQ(RoundedDpi(bitmap->GetVerticalResolution()), c.dpi);
        int wrong = 0;
        for (int y = 0; y < c.height; ++y)
            for (int x = 0; x < c.width; ++x) {
                Gdiplus::Color colour;
                bitmap->GetPixel(x, y, &colour);
                wrong += (colour.GetValue() & 0xFFFFFF) != PatternColour(x, y) ? 1 : 0;
            }
        EXPECT_EQ(wrong, 0) << "pixels differ from the file's";
    }
}

// A file that ends before its last row is not read as a complete image.
TEST_F(KitBitmapTest, AShortFileIsNotAFullImage)
{
    const std::string path = TempFile("kit-bitmap-short.bmp");
    const std::vector<uint8_t> bytes = Bmp(16, 9, false, 8);
    std::ofstream(path, std::ios::binary).write(reinterpret_cast<const char*>(bytes.data()), bytes.size());
    std::unique_ptr<Gdiplus::Bitmap> bitmap(ReadImageFile(path.c_str()));
    ::DeleteFileA(path.c_str());
    EXPECT_FALSE(bitmap->GetLastStatus() == Gdiplus::Ok && bitmap->GetWidth() == 16 && bitmap->GetHeight() == 9)
        << "the short file was read as a whole 16 x 9 image";
}

} // namespace
