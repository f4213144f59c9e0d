// Layouts that real files have and the decoders read as other readers show them: a JPEG
// that ends early (the rows it holds, the rest grey), a JPEG with a further image after
// its end (the first one), grey-with-alpha TGA of both origins raw and run-length
// encoded, 32-bit TGA whose fourth byte is no alpha, a GIF frame that reaches past the logical screen (clipped to it),
// and BMP files read where they lie as they read from memory.
#include <gtest/gtest.h>

#include <cstdio>
#include <cstring>

#include "support.h"

using namespace imaging_test;

namespace {

using Bytes = std::vector<uint8_t>;

Bytes Encoded(const CxImage& source, uint32_t format) {
  CxImage image = source;
  Bytes out;
  EXPECT_TRUE(image.Encode(out, format)) << image.GetLastError();
  return out;
}

CxImage Decoded(const Bytes& bytes, uint32_t format) {
  CxImage image;
  EXPECT_TRUE(image.Decode(bytes.data(), bytes.size(), format)) << image.GetLastError();
  return image;
}

TEST(FileLayouts, TruncatedJpegKeepsItsRowsAndTheRestIsGrey) {
  const CxImage source = MakeImage(24, 64, 64);
  const Bytes whole = Encoded(source, imaging::FormatJpg);
  const CxImage full = Decoded(whole, imaging::FormatJpg);
  const Bytes half(whole.begin(), whole.begin() + whole.size() / 2);
  for (uint32_t format : {uint32_t(imaging::FormatJpg), uint32_t(imaging::FormatUnknown)}) {
    const CxImage cut = Decoded(half, format);
    ASSERT_TRUE(cut.IsValid());
    ASSERT_EQ(cut.GetWidth(), 64u);
    ASSERT_EQ(cut.GetHeight(), 64u);
    // The first row of blocks is in the file (its last rows are smoothed with the next
    // row's colour); the last ones are not.
    for (uint32_t y = 0; y < 8; ++y)
      ASSERT_EQ(0, std::memcmp(cut.GetRow(y), full.GetRow(y), 64 * 3)) << "row " << y;
    for (uint32_t x = 0; x < 64; ++x) {
      const imaging::ImageColor c = cut.GetPixelColor(x, 63);
      EXPECT_NEAR(c.red, 128, 2) << x;
      EXPECT_NEAR(c.green, 128, 2) << x;
      EXPECT_NEAR(c.blue, 128, 2) << x;
    }
  }
}

TEST(FileLayouts, JpegWithAnotherImageAfterItGivesTheFirst) {
  const CxImage primary = MakeImage(24, 40, 30);
  Bytes file = Encoded(primary, imaging::FormatJpg);
  const CxImage expected = Decoded(file, imaging::FormatJpg);
  const Bytes second = Encoded(MakeImage(8, 20, 15), imaging::FormatJpg);
  file.insert(file.end(), second.begin(), second.end());
  const CxImage both = Decoded(file, imaging::FormatUnknown);
  ASSERT_EQ(both.GetWidth(), 40u);
  ASSERT_EQ(both.GetHeight(), 30u);
  EXPECT_EQ(Compare(FromImage(expected), FromImage(both)), "");
}

// A grey+alpha TGA of 3 x 2 pixels (grey g, alpha a per pixel, rows top first).
Bytes GreyAlphaTga(bool rle, bool topDown) {
  const uint8_t pixels[2][3][2] = {{{10, 255}, {20, 128}, {30, 0}}, {{40, 255}, {50, 255}, {60, 64}}};
  Bytes b = {0, 0, uint8_t(rle ? 11 : 3), 0, 0, 0, 0, 0, 0, 0, 0, 0, 3, 0, 2, 0, 16, uint8_t(8 | (topDown ? 0x20 : 0))};
  for (int i = 0; i < 2; ++i) {
    const int row = topDown ? i : 1 - i;
    if (rle) {
      // A raw packet of the first two pixels, a run packet of the third.
      b.push_back(1);
      b.insert(b.end(), {pixels[row][0][0], pixels[row][0][1], pixels[row][1][0], pixels[row][1][1]});
      b.push_back(0x80);
      b.insert(b.end(), {pixels[row][2][0], pixels[row][2][1]});
    } else {
      for (int x = 0; x < 3; ++x) b.insert(b.end(), {pixels[row][x][0], pixels[row][x][1]});
    }
  }
  return b;
}

TEST(FileLayouts, GreyWithAlphaTgaOfEitherOriginRawOrRunLength) {
  for (bool rle : {false, true})
    for (bool topDown : {false, true}) {
      SCOPED_TRACE(std::string(rle ? "rle" : "raw") + (topDown ? " top-left" : " bottom-left"));
      const Bytes file = GreyAlphaTga(rle, topDown);
      const CxImage image = Decoded(file, imaging::FormatTga);
      ASSERT_EQ(image.GetBpp(), 32u);
      const uint8_t grey[2][3] = {{10, 20, 30}, {40, 50, 60}}, alpha[2][3] = {{255, 128, 0}, {255, 255, 64}};
      for (uint32_t y = 0; y < 2; ++y)
        for (uint32_t x = 0; x < 3; ++x) {
          const imaging::ImageColor c = image.GetPixelColor(x, y);
          EXPECT_EQ(c.red, grey[y][x]) << x << "," << y;
          EXPECT_EQ(c.green, grey[y][x]);
          EXPECT_EQ(c.blue, grey[y][x]);
          EXPECT_EQ(c.alpha, alpha[y][x]);
        }
    }
}

TEST(FileLayouts, ThirtyTwoBitTgaWithoutAttributeBitsIsOpaque) {
  for (uint8_t attributeBits : {0, 8}) {
    const Bytes file = {0, 0, 2, 0, 0, 0, 0, 0, 0, 0, 0, 0, 1, 0, 1, 0, 32, attributeBits, 30, 20, 10, 0};
    const CxImage image = Decoded(file, imaging::FormatTga);
    const imaging::ImageColor c = image.GetPixelColor(0, 0);
    EXPECT_EQ(image.GetBpp(), attributeBits ? 32u : 24u);
    EXPECT_EQ(c.red, 10);
    EXPECT_EQ(c.green, 20);
    EXPECT_EQ(c.blue, 30);
    EXPECT_EQ(c.alpha, attributeBits ? 0 : 255) << "attribute bits " << int(attributeBits);
  }
}

TEST(FileLayouts, GifFrameBeyondTheScreenIsClippedToIt) {
  CxImage source = MakeImage(8, 20, 10);
  Bytes file = Encoded(source, imaging::FormatGif);
  // Screen 12 x 6 (at 6 and 8); the frame of 20 x 10 starts at (4, 2): its descriptor
  // follows the 13-byte header and the 256-entry table.
  file[6] = 12, file[7] = 0, file[8] = 6, file[9] = 0;
  const size_t descriptor = 13 + 3 * 256;
  ASSERT_EQ(file[descriptor], 0x2C);
  file[descriptor + 1] = 4, file[descriptor + 3] = 2;
  const CxImage image = Decoded(file, imaging::FormatGif);
  ASSERT_EQ(image.GetWidth(), 12u);
  ASSERT_EQ(image.GetHeight(), 6u);
  for (uint32_t y = 2; y < 6; ++y)
    for (uint32_t x = 4; x < 12; ++x)
      ASSERT_EQ(image.GetPixelIndex(x, y), source.GetPixelIndex(x - 4, y - 2)) << x << "," << y;
}

Bytes WithTopDownRows(Bytes bmp) {
  const uint32_t offBits = bmp[10] | bmp[11] << 8 | bmp[12] << 16 | uint32_t(bmp[13]) << 24;
  const int32_t height = int32_t(bmp[22] | bmp[23] << 8 | bmp[24] << 16 | uint32_t(bmp[25]) << 24);
  const size_t stride = (bmp.size() - offBits) / size_t(height);
  for (int32_t y = 0; y < height / 2; ++y)
    std::swap_ranges(bmp.begin() + offBits + y * stride, bmp.begin() + offBits + (y + 1) * stride,
                     bmp.begin() + offBits + (height - 1 - y) * stride);
  const uint32_t negative = uint32_t(-height);
  for (int i = 0; i < 4; ++i) bmp[22 + i] = uint8_t(negative >> (8 * i));
  return bmp;
}

// A BMP opened from its file reads its rows where they lie (uncompressed rows of 1 to 32
// bits, either order) or through a copy in memory (a pixel offset of 0; RLE and masks are
// read so by the reference decoding test): the
// image is the same either way, and a file cut short in its rows opens no image.
TEST(FileLayouts, BmpFromItsFileIsTheBmpFromMemory) {
  const CxImage colour = MakeImage(24), palette = MakeImage(8), bilevel = MakeImage(1), alpha = MakeImage(32);
  struct {
    const char* name;
    Bytes bmp;
    const CxImage* shows;
  } cases[] = {
      {"24-bit", Encoded(colour, imaging::FormatBmp), &colour},
      {"24-bit top-down", WithTopDownRows(Encoded(colour, imaging::FormatBmp)), &colour},
      {"8-bit palette", Encoded(palette, imaging::FormatBmp), &palette},
      {"1-bit", Encoded(bilevel, imaging::FormatBmp), &bilevel},
      {"32-bit", Encoded(alpha, imaging::FormatBmp), &alpha},
  };
  TempDir dir;
  const std::string path = dir.Path("page.bmp");
  const auto write = [&path](const Bytes& bytes, size_t size) {
    FILE* f = std::fopen(path.c_str(), "wb");
    ASSERT_NE(f, nullptr);
    ASSERT_EQ(std::fwrite(bytes.data(), 1, size, f), size);
    std::fclose(f);
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    write(c.bmp, c.bmp.size());
    CxImage fromFile;
    ASSERT_TRUE(fromFile.Load(path.c_str(), imaging::FormatUnknown)) << fromFile.GetLastError();
    EXPECT_EQ(fromFile.GetBpp(), c.shows->GetBpp());
    EXPECT_EQ(Compare(FromImage(*c.shows), FromImage(fromFile)), "");
    EXPECT_EQ(Compare(FromImage(Decoded(c.bmp, imaging::FormatBmp)), FromImage(fromFile)), "");

    write(c.bmp, c.bmp.size() - 5);
    CxImage cut;
    EXPECT_FALSE(cut.Load(path.c_str(), imaging::FormatBmp)) << "a file cut short in its rows opened";
  }
  // A pixel offset of 0: the rows follow the colour table, as read from memory.
  Bytes noOffset = Encoded(palette, imaging::FormatBmp);
  std::fill(noOffset.begin() + 10, noOffset.begin() + 14, 0);
  write(noOffset, noOffset.size());
  CxImage fromFile;
  ASSERT_TRUE(fromFile.Load(path.c_str(), imaging::FormatBmp)) << fromFile.GetLastError();
  EXPECT_EQ(Compare(FromImage(palette), FromImage(fromFile)), "");
}

}  // namespace
