// The blank-page score of GDI+ bitmaps: one content, white with a black square, gives
// one score in every pixel format it is held in.
#include <windows.h>
#include <gdiplus.h>

#include <gtest/gtest.h>

#include <cstring>
#include <vector>

#include "BlankPageBitmap.h"
#include "gdi_support.h"

namespace {

const int kSize = 100;

// 1 % of the pixels black: the first score 99 is recomputed with near-black three times.
bool IsBlack(int x, int y)
{
    return x >= 20 && x < 30 && y >= 40 && y < 50;
}

// Writes each pixel in the bitmap's own format: an index for indexed formats (black 0,
// white the last entry), else blue, green, red and opaque alpha.
void Fill(Gdiplus::Bitmap& bitmap, Gdiplus::PixelFormat format)
{
    const Gdiplus::Rect all(0, 0, kSize, kSize);
    Gdiplus::BitmapData data = {};
    ASSERT_EQ(Gdiplus::Ok, bitmap.LockBits(&all, Gdiplus::ImageLockModeWrite, format, &data));
    const int bits = Gdiplus::GetPixelFormatSize(format);
    for (int y = 0; y < kSize; ++y) {
        BYTE* row = static_cast<BYTE*>(data.Scan0) + y * data.Stride;
        std::memset(row, 0, static_cast<size_t>(data.Stride < 0 ? -data.Stride : data.Stride));
        for (int x = 0; x < kSize; ++x) {
            const bool black = IsBlack(x, y);
            if (bits == 1) {
                if (!black)
                    row[x / 8] |= static_cast<BYTE>(0x80 >> (x % 8));
            } else if (bits == 8) {
                row[x] = black ? 0 : 255;
            } else {
                BYTE* p = row + x * (bits / 8);
                p[0] = p[1] = p[2] = black ? 0 : 255;
                if (bits == 32)
                    p[3] = 255;
            }
        }
    }
    bitmap.UnlockBits(&data);
}

void SetPalette(Gdiplus::Bitmap& bitmap, int entries)
{
    std::vector<BYTE> bytes(sizeof(Gdiplus::ColorPalette) + entries * sizeof(Gdiplus::ARGB));
    auto* palette = reinterpret_cast<Gdiplus::ColorPalette*>(bytes.data());
    palette->Flags = 0;
    palette->Count = static_cast<UINT>(entries);
    for (int i = 0; i < entries; ++i) {
        const BYTE level = static_cast<BYTE>(i * 255 / (entries - 1));
        palette->Entries[i] = Gdiplus::Color::MakeARGB(255, level, level, level);
    }
    ASSERT_EQ(Gdiplus::Ok, bitmap.SetPalette(palette));
}

TEST(ScoreBlankPage, OneContentOneScoreInEveryFormat)
{
    CGdiplusScope gdiplus;
    ASSERT_EQ(Gdiplus::Ok, gdiplus.m_status);
    const struct
    {
        Gdiplus::PixelFormat format;
        int paletteEntries;
    } formats[] = {{PixelFormat1bppIndexed, 2}, {PixelFormat8bppIndexed, 256}, {PixelFormat24bppRGB, 0},
                   {PixelFormat32bppRGB, 0}, {PixelFormat32bppARGB, 0}};
    for (const auto& f : formats) {
        SCOPED_TRACE(testing::Message() << "pixel format 0x" << std::hex << f.format);
        Gdiplus::Bitmap bitmap(kSize, kSize, f.format);
        ASSERT_EQ(Gdiplus::Ok, bitmap.GetLastStatus());
        if (f.paletteEntries > 0)
            SetPalette(bitmap, f.paletteEntries);
        Fill(bitmap, f.format);
        float score = -1.0f;
        ASSERT_TRUE(ScoreBlankPage(bitmap, score));
        EXPECT_NEAR(97.0f, score, 1e-3f);
        EXPECT_EQ(f.format, bitmap.GetPixelFormat()) << "the bitmap itself is not converted";
    }
}

} // namespace
