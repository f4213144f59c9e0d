// The image object and its operations: creation limits, pixels and palettes,
// transparency, Resample, GrayScale, DecreaseBpp, AlphaStrip and detection.
#include <gtest/gtest.h>

#include "support.h"

using imaging::ImageColor;
using imaging_test::MakeImage;

namespace {

// Create refuses 16 bits a pixel and a zero width or height. The pixel limit is global static
// state, so it is saved and restored around the check. With a limit of 1000, 100 x 11 = 1100
// pixels fails while 100 x 10 = 1000 passes, so an image exactly at the limit is allowed.
TEST(ImageObject, CreateRejectsBadDepthSizeAndPixelLimit) {
  CxImage image;
  EXPECT_FALSE(image.Create(10, 10, 16));
  EXPECT_FALSE(image.Create(0, 10, 24));
  EXPECT_FALSE(image.Create(10, 0, 24));
  uint64_t limit = CxImage::GetPixelLimit();
  CxImage::SetPixelLimit(1000);
  EXPECT_FALSE(image.Create(100, 11, 24));
  EXPECT_TRUE(image.Create(100, 10, 24));
  CxImage::SetPixelLimit(limit);
  EXPECT_FALSE(image.Create(0x10000, 0x10000, 32)) << "2^32 pixels must exceed the default limit";
  // The Create at 0x10000 x 0x10000 fails after the 100 x 10 one succeeded, and the object is
  // invalid afterwards, so a refused Create leaves no image behind.
  EXPECT_FALSE(image.IsValid());
}

// At width 13, each row is rounded up to whole 32-bit words. At 4 bits, 52 bits become 64, giving
// a stride of 8 bytes. At 24 bits, 312 bits become 320, giving 40 bytes.
TEST(ImageObject, PixelsRoundTripAtEveryDepth) {
  for (uint32_t bpp : {1u, 4u, 8u, 24u, 32u}) {
    SCOPED_TRACE(bpp);
    CxImage image;
    ASSERT_TRUE(image.Create(13, 5, bpp));
    EXPECT_EQ(image.GetStride() % 4, 0u);
    EXPECT_EQ(image.GetStride(), ((13 * bpp + 31) / 32) * 4);
    // Indexed depths start with a full grey palette of 2^bpp entries, so the top index reads back
    // as white with red 255. At 1 bit, x 11 and x 12 share a byte, so this also checks that
    // writing one pixel leaves its neighbour intact.
    if (bpp <= 8) {
      EXPECT_EQ(image.GetPaletteSize(), 1u << bpp);
      EXPECT_TRUE(image.IsGrayScale());
      uint8_t top = uint8_t((1u << bpp) - 1);
      ASSERT_TRUE(image.SetPixelIndex(12, 4, top));
      ASSERT_TRUE(image.SetPixelIndex(11, 4, 0));
      EXPECT_EQ(image.GetPixelIndex(12, 4), top);
      EXPECT_EQ(image.GetPixelIndex(11, 4), 0);
      EXPECT_EQ(image.GetPixelColor(12, 4).red, 255);
    } else {
      // At 24 bits no alpha is stored, so the pixel reads back with alpha 255; only 32 bits keeps
      // the 40.
      ImageColor c = ImageColor::Rgb(10, 20, 30, 40);
      ASSERT_TRUE(image.SetPixelColor(12, 4, c));
      ImageColor back = image.GetPixelColor(12, 4);
      EXPECT_TRUE(back.SameRgb(c));
      EXPECT_EQ(back.alpha, bpp == 32 ? 40 : 255);
    }
    // x 13 and row 5 lie one past the 13 x 5 image, so the write fails and the row pointer is
    // null.
    EXPECT_FALSE(image.SetPixelColor(13, 0, ImageColor()));
    EXPECT_EQ(image.GetRow(5), nullptr);
  }
}

// A new image has no transparent index (-1). Once an index is marked transparent, pixels of that
// index read with alpha 0. Recolouring that palette entry changes what the pixel reads.
TEST(ImageObject, TransparentIndexAndPaletteColours) {
  CxImage image = MakeImage(8);
  EXPECT_EQ(image.GetTransIndex(), -1);
  uint8_t index = image.GetPixelIndex(3, 3);
  image.SetTransIndex(index);
  EXPECT_EQ(image.GetPixelColor(3, 3).alpha, 0);
  ASSERT_TRUE(image.SetPaletteColor(index, ImageColor::Rgb(255, 255, 255)));
  EXPECT_TRUE(image.GetPixelColor(3, 3).SameRgb(ImageColor::Rgb(255, 255, 255)));
  CxImage small = MakeImage(4);
  // Index 16 lies past the 16 entries of a 4-bit palette, and a 24-bit image has no palette, so
  // both writes fail.
  EXPECT_FALSE(small.SetPaletteColor(16, 1, 2, 3));
  CxImage truecolour = MakeImage(24);
  EXPECT_FALSE(truecolour.SetPaletteColor(0, 1, 2, 3));
}

// Nearest-neighbour mode (1) from 4 x 2 to 8 x 6 doubles each column and triples each row, and it
// keeps 4 bits a pixel and the palette. Source row 1 holds indices 8 to 11, so target rows 3 to 5
// add 8.
TEST(ImageOperations, ResampleNearestKeepsDepthAndPalette) {
  CxImage image;
  ASSERT_TRUE(image.Create(4, 2, 4));
  for (uint32_t x = 0; x < 4; ++x) {
    image.SetPixelIndex(x, 0, uint8_t(x));
    image.SetPixelIndex(x, 1, uint8_t(x + 8));
  }
  ASSERT_TRUE(image.Resample(8, 6, 1));
  EXPECT_EQ(image.GetWidth(), 8u);
  EXPECT_EQ(image.GetHeight(), 6u);
  EXPECT_EQ(image.GetBpp(), 4u);
  for (uint32_t y = 0; y < 6; ++y)
    for (uint32_t x = 0; x < 8; ++x) EXPECT_EQ(image.GetPixelIndex(x, y), (x / 2) + (y >= 3 ? 8 : 0)) << x << "," << y;
  // Each target pixel takes the source pixel under its centre.
  ASSERT_TRUE(image.Resample(2, 1, 1));
  // When 8 x 6 shrinks to 2 x 1, target x 0 is centred on source x 2, which holds index 1, and
  // target x 1 on source x 6, index 3. The single row is centred on y 3, which lies in the lower
  // band, so both get + 8.
  EXPECT_EQ(image.GetPixelIndex(0, 0), 1 + 8);
  EXPECT_EQ(image.GetPixelIndex(1, 0), 3 + 8);
  // A zero target width is refused.
  EXPECT_FALSE(image.Resample(0, 5, 1));
}

TEST(ImageOperations, ResampleToSquarePixelsOfAnAnisotropicScan) {
  // 300 x 200 dpi: height x 300 / 200.
  CxImage image = MakeImage(24, 100, 100);
  // Resample only changes the pixel grid: the DPI fields keep their values, so XDPI is still 300
  // afterwards.
  image.SetXDPI(300);
  image.SetYDPI(200);
  ASSERT_TRUE(image.Resample(image.GetWidth(), image.GetHeight() * image.GetXDPI() / image.GetYDPI(), 1));
  EXPECT_EQ(image.GetWidth(), 100u);
  EXPECT_EQ(image.GetHeight(), 150u);
  EXPECT_EQ(image.GetXDPI(), 300);
}

// Interpolated mode (0) keeps the edge colours at both ends and blends between them. Only a red
// strictly between 0 and 200 is required at x 1, not an exact value.
TEST(ImageOperations, ResampleInterpolatedBlendsNeighbours) {
  CxImage image;
  ASSERT_TRUE(image.Create(2, 1, 24));
  image.SetPixelColor(0, 0, ImageColor::Rgb(0, 0, 0));
  image.SetPixelColor(1, 0, ImageColor::Rgb(200, 100, 50));
  ASSERT_TRUE(image.Resample(4, 1, 0));
  ImageColor left = image.GetPixelColor(0, 0), mid = image.GetPixelColor(1, 0), right = image.GetPixelColor(3, 0);
  EXPECT_EQ(left.red, 0);
  EXPECT_EQ(right.red, 200);
  EXPECT_GT(mid.red, 0);
  EXPECT_LT(mid.red, 200);
}

// GrayScale turns 24 bits into an 8-bit grey ramp whose index is the luminance. The weights are
// 299/587/114, rounded by +500 and then divided by 1000. Pure red gives (255 * 299 + 500) / 1000 =
// 76. Grey 128 stays 128, and white gives 255.
TEST(ImageOperations, GrayScaleMakesEightBitRamp) {
  CxImage image;
  ASSERT_TRUE(image.Create(3, 1, 24));
  image.SetPixelColor(0, 0, ImageColor::Rgb(255, 0, 0));
  image.SetPixelColor(1, 0, ImageColor::Rgb(128, 128, 128));
  image.SetPixelColor(2, 0, ImageColor::Rgb(255, 255, 255));
  ASSERT_TRUE(image.GrayScale());
  EXPECT_EQ(image.GetBpp(), 8u);
  EXPECT_TRUE(image.IsGrayScale());
  EXPECT_EQ(image.GetPixelIndex(0, 0), 76);
  EXPECT_EQ(image.GetPixelIndex(1, 0), 128);
  EXPECT_EQ(image.GetPixelIndex(2, 0), 255);
  CxImage indexed = MakeImage(4);
  ImageColor c = indexed.GetPixelColor(5, 5);
  ASSERT_TRUE(indexed.GrayScale());
  // For an indexed source, the expected index is computed from the palette colour the pixel had
  // before conversion.
  EXPECT_EQ(indexed.GetPixelIndex(5, 5), (c.red * 299 + c.green * 587 + c.blue * 114 + 500) / 1000);
}

// Half the columns are grey 127 and half are grey 128, which straddles the threshold. Without
// dithering, 127 becomes index 0 (black) and 128 becomes index 1 (white), and the palette is
// ordered black then white.
TEST(ImageOperations, DecreaseBppToOneBitThresholdsAndDiffuses) {
  CxImage image;
  ASSERT_TRUE(image.Create(64, 64, 24));
  for (uint32_t y = 0; y < 64; ++y)
    for (uint32_t x = 0; x < 64; ++x)
      image.SetPixelColor(x, y, x < 32 ? ImageColor::Rgb(127, 127, 127) : ImageColor::Rgb(128, 128, 128));
  // This is a copy, so thresholding and diffusion both start from the same pixels.
  CxImage thresholded = image;
  ASSERT_TRUE(thresholded.DecreaseBpp(1, false));
  EXPECT_EQ(thresholded.GetBpp(), 1u);
  ASSERT_EQ(thresholded.GetPaletteSize(), 2u);
  EXPECT_TRUE(thresholded.GetPaletteColor(0).SameRgb(ImageColor::Rgb(0, 0, 0)));
  EXPECT_TRUE(thresholded.GetPaletteColor(1).SameRgb(ImageColor::Rgb(255, 255, 255)));
  EXPECT_EQ(thresholded.GetPixelIndex(31, 10), 0);
  EXPECT_EQ(thresholded.GetPixelIndex(32, 10), 1);

  // With error diffusion, the 2048 pixels of grey 127 on the left should come out about half
  // white: 1024, within 64.
  ASSERT_TRUE(image.DecreaseBpp(1, true));
  int white = 0;
  for (uint32_t y = 0; y < 64; ++y)
    for (uint32_t x = 0; x < 32; ++x) white += image.GetPixelIndex(x, y);
  EXPECT_NEAR(white, 32 * 64 / 2, 64) << "diffusion keeps the mean grey";
}

// With a supplied two-colour palette, the palette size is 2 even at 4 bits a pixel, and each index
// stays inside it.
TEST(ImageOperations, DecreaseBppWithGivenPalette) {
  CxImage image = MakeImage(24);
  ImageColor pal[2] = {ImageColor::Rgb(255, 0, 0), ImageColor::Rgb(0, 0, 255)};
  ASSERT_TRUE(image.DecreaseBpp(4, false, pal, 2));
  EXPECT_EQ(image.GetPaletteSize(), 2u);
  EXPECT_LT(image.GetPixelIndex(36, 0), 2);
}

// AlphaStrip drops to 24 bits and blends each pixel over the transparent colour by its alpha,
// rounding with +127 before dividing by 255. Alpha 0 gives white and alpha 255 keeps the pixel.
// Red 200 at alpha 128 gives (25600 + 32385 + 127) / 255 = 227.
TEST(ImageOperations, AlphaStripBlendsOntoTheTransparentColour) {
  CxImage image;
  ASSERT_TRUE(image.Create(3, 1, 32));
  image.SetPixelColor(0, 0, ImageColor::Rgb(10, 20, 30, 0));
  image.SetPixelColor(1, 0, ImageColor::Rgb(200, 100, 0, 128));
  image.SetPixelColor(2, 0, ImageColor::Rgb(1, 2, 3, 255));
  image.SetTransColor(ImageColor::Rgb(255, 255, 255));
  ASSERT_TRUE(image.AlphaStrip());
  EXPECT_EQ(image.GetBpp(), 24u);
  EXPECT_FALSE(image.AlphaIsValid());
  EXPECT_TRUE(image.GetPixelColor(0, 0).SameRgb(ImageColor::Rgb(255, 255, 255)));
  ImageColor half = image.GetPixelColor(1, 0);
  EXPECT_EQ(half.red, (200 * 128 + 255 * 127 + 127) / 255);
  EXPECT_EQ(half.blue, (0 * 128 + 255 * 127 + 127) / 255);
  EXPECT_TRUE(image.GetPixelColor(2, 0).SameRgb(ImageColor::Rgb(1, 2, 3)));
}

// One detection case: a name for the failure message, the input bytes and the expected format.
struct Signature {
  const char* name;
  std::vector<uint8_t> bytes;
  uint32_t format;
};

// The length is passed so that embedded zero bytes are kept. The n bytes are followed by pad zero
// bytes, 64 by default, so each signature sits at the start of a longer buffer.
std::vector<uint8_t> Bytes(const char* s, size_t n, size_t pad = 64) {
  std::vector<uint8_t> v(s, s + n);
  v.resize(n + pad, 0);
  return v;
}

// The wbmp, ska, tga and pcx inputs are built byte by byte rather than from a magic string. Plain
// text and an empty buffer must both give FormatUnknown.
TEST(FormatDetection, SignaturesOfEveryFormat) {
  std::vector<uint8_t> wbmp = {0, 0, 9, 2, 0, 0, 0, 0};  // 9 x 2 pixels, 2 bytes a row
  std::vector<uint8_t> ska(9 + 1024 + 6, 0);
  ska[0] = 3, ska[2] = 2, ska[4] = 3;
  std::vector<uint8_t> tga(18 + 4 * 3, 0);
  tga[2] = 2, tga[12] = 2, tga[14] = 2, tga[16] = 24;
  std::vector<uint8_t> pcx(128 + 10, 0);
  pcx[0] = 0x0A, pcx[1] = 5, pcx[2] = 1, pcx[3] = 8, pcx[8] = 3, pcx[65] = 3;
  const Signature cases[] = {
      {"bmp", Bytes("BM", 2), imaging::FormatBmp},
      {"gif87", Bytes("GIF87a", 6), imaging::FormatGif},
      {"gif89", Bytes("GIF89a", 6), imaging::FormatGif},
      {"jpeg", Bytes("\xff\xd8\xff\xe0", 4), imaging::FormatJpg},
      {"png", Bytes("\x89PNG\r\n\x1a\n", 8), imaging::FormatPng},
      {"mng", Bytes("\x8aMNG\r\n\x1a\n", 8), imaging::FormatMng},
      {"jng", Bytes("\x8bJNG\r\n\x1a\n", 8), imaging::FormatMng},
      {"ico", Bytes("\0\0\1\0\1\0\x10\x10\0\0\1\0\x20\0", 14), imaging::FormatIco},
      {"tiff_le", Bytes("II*\0", 4), imaging::FormatTif},
      {"tiff_be", Bytes("MM\0*", 4), imaging::FormatTif},
      {"cr2", Bytes("II*\0\x10\0\0\0CR", 10), imaging::FormatRaw},
      {"jp2", Bytes("\0\0\0\x0cjP  \r\n\x87\n", 12), imaging::FormatJp2},
      {"j2k", Bytes("\xff\x4f\xff\x51", 4), imaging::FormatJpc},
      {"pgx", Bytes("PG ML + 8 4 4\n", 14), imaging::FormatPgx},
      {"pbm", Bytes("P4\n4 4\n", 7), imaging::FormatPnm},
      {"ppm", Bytes("P6 4 4 255\n", 11), imaging::FormatPnm},
      {"ras", Bytes("\x59\xa6\x6a\x95", 4), imaging::FormatRas},
      {"psd", Bytes("8BPS\0\1", 6), imaging::FormatPsd},
      {"wmf_placeable", Bytes("\xd7\xcd\xc6\x9a", 4), imaging::FormatWmf},
      {"wmf", Bytes("\1\0\x09\0\0\x03", 6), imaging::FormatWmf},
      {"pcx", pcx, imaging::FormatPcx},
      {"wbmp", wbmp, imaging::FormatWbmp},
      {"ska", ska, imaging::FormatSka},
      {"tga", tga, imaging::FormatTga},
      {"text", Bytes("hello, world", 12), imaging::FormatUnknown},
      {"empty", {}, imaging::FormatUnknown},
  };
  // The case name is streamed so that a failure shows which signature missed.
  for (const Signature& c : cases) EXPECT_EQ(imaging::DetectFormat(c.bytes.data(), c.bytes.size()), c.format) << c.name;
}

// Decoding BMP bytes with the PCX format number still succeeds, and GetType reports the format
// found in the content. Junk fails even with a format given. That failed Decode, on an object that
// had just decoded fine, leaves no image, no frames and a non-empty error.
TEST(FormatDetection, WrongFormatNumberFallsBackToContent) {
  CxImage source = MakeImage(24);
  std::vector<uint8_t> bmp;
  ASSERT_TRUE(source.Encode(bmp, imaging::FormatBmp));
  CxImage image;
  ASSERT_TRUE(image.Decode(bmp.data(), bmp.size(), imaging::FormatPcx));
  EXPECT_EQ(image.GetType(), imaging::FormatBmp);
  EXPECT_EQ(image.GetNumFrames(), 1);
  std::vector<uint8_t> junk(100, 0x55);
  EXPECT_FALSE(image.Decode(junk.data(), junk.size(), imaging::FormatBmp));
  EXPECT_FALSE(image.IsValid());
  EXPECT_EQ(image.GetNumFrames(), 0);
  EXPECT_STRNE(image.GetLastError(), "");
}

}  // namespace
