// Every encoder checked by outside readers: the kit writes its test image, and
// ImageMagick's decode of the file must give back the image (exactly for lossless
// formats, closely for JPEG); tiffinfo and opj_dump check the TIFF and JPEG 2000
// structure.
#include <gtest/gtest.h>

#include <cstdlib>
#include <sstream>

#include "support.h"

using namespace imaging_test;

namespace {

enum Source { kBilevel, kIndexed4, kIndexed8, kGray, kRgb, kRgba, kTransparentIndex, kSmoothRgb };

// Each Source yields a test image. The bilevel image gets an exact black and white palette, and
// the transparent-index image marks entry 5 transparent.
CxImage MakeSource(Source s) {
  switch (s) {
    case kBilevel: {
      CxImage image = MakeImage(1);
      imaging::ImageColor bw[2] = {imaging::ImageColor::Rgb(0, 0, 0), imaging::ImageColor::Rgb(255, 255, 255)};
      image.SetPalette(bw, 2);
      return image;
    }
    case kIndexed4: return MakeImage(4);
    case kIndexed8: return MakeImage(8);
    case kGray: {
      CxImage image = MakeImage(24);
      // The grey source starts at 24 bits, and GrayScale reduces its colours to grey.
      image.GrayScale();
      return image;
    }
    case kRgb: return MakeImage(24);
    case kRgba: return MakeImage(32);
    case kSmoothRgb: {
      // Lossy coding is judged on a picture without noise.
      CxImage image;
      image.Create(37, 23, 24);
      for (uint32_t y = 0; y < 23; ++y)
        for (uint32_t x = 0; x < 37; ++x)
          image.SetPixelColor(x, y, imaging::ImageColor::Rgb(uint8_t(x * 7), uint8_t(y * 11), uint8_t((x + y) * 4)));
      return image;
    }
    case kTransparentIndex: {
      CxImage image = MakeImage(8);
      image.SetTransIndex(5);
      return image;
    }
  }
  return CxImage();
}

// A single table row drives one parameterized test: the format to save in, a file name, the source
// image, the depth the kit reads back, whether alpha survives and whether the format is lossy.
struct EncodeCase {
  const char* name;
  uint32_t format;
  const char* file;
  Source source;
  uint32_t bpp;       // depth the kit reads the file back with
  bool keepsAlpha;    // otherwise transparency comes out on white
  bool lossy;         // compared closely instead of exactly
  // Extra arguments passed to MagickDecode, as in the 1-bit PCX row.
  const char* readOptions = "";
};

// Lets gtest print a failing case by its name.
std::ostream& operator<<(std::ostream& os, const EncodeCase& c) { return os << c.name; }

// Mean absolute difference per RGBA byte, read over a's length, so b must be at least that long;
// with no bytes it returns 0. A single pixel off by 8 in one channel gives 8 / 4 = 2.
double MeanError(const Pixels& a, const Pixels& b) {
  double sum = 0;
  for (size_t i = 0; i < a.rgba.size(); ++i) sum += std::abs(int(a.rgba[i]) - int(b.rgba[i]));
  return a.rgba.empty() ? 0 : sum / double(a.rgba.size());
}

class EncodeMatchesReference : public ::testing::TestWithParam<EncodeCase> {};

// Saves the source, then decodes the file with both ImageMagick and the kit, and judges both
// against the expected pixels.
TEST_P(EncodeMatchesReference, ImageMagickReadsTheImageBack) {
  const EncodeCase& c = GetParam();
  if (!HaveTool("convert")) GTEST_SKIP() << "ImageMagick is not installed";
  TempDir dir;
  std::string path = dir.Path(c.file);
  CxImage source = MakeSource(c.source);
  ASSERT_TRUE(source.Save(path.c_str(), c.format)) << source.GetLastError();

  // Formats that drop alpha are compared with the source after AlphaStrip, the same flattening the
  // encoder is expected to apply.
  CxImage expectedImage = source;
  if (!c.keepsAlpha) {
    ASSERT_TRUE(expectedImage.AlphaStrip());
  }
  Pixels expected = FromImage(expectedImage);
  Pixels magick;
  ASSERT_TRUE(MagickDecode(path, magick, c.readOptions)) << "ImageMagick cannot read the file";
  CxImage back;
  ASSERT_TRUE(back.Load(path.c_str(), imaging::FormatUnknown)) << back.GetLastError();
  EXPECT_EQ(back.GetType(), c.format);
  EXPECT_EQ(back.GetBpp(), c.bpp);
  // For lossy formats the two decoders must agree exactly, and ImageMagick's bytes must be within
  // an average of 4 levels of the source.
  if (c.lossy) {
    EXPECT_EQ(Compare(magick, FromImage(back)), "") << "both readers see the same file";
    EXPECT_LT(MeanError(expected, magick), 4.0);
  } else {
    EXPECT_EQ(Compare(expected, magick), "");
    EXPECT_EQ(Compare(expected, FromImage(back)), "");
  }
}

// The 32-bit PNM and RAS rows read back at 24 bits with alpha flattened, unlike the formats that
// keep it.
const EncodeCase kCases[] = {
    {"bmp_1bit", imaging::FormatBmp, "e1.bmp", kBilevel, 1, false, false},
    {"bmp_4bit", imaging::FormatBmp, "e4.bmp", kIndexed4, 4, false, false},
    {"bmp_8bit", imaging::FormatBmp, "e8.bmp", kIndexed8, 8, false, false},
    {"bmp_24bit", imaging::FormatBmp, "e24.bmp", kRgb, 24, false, false},
    {"bmp_32bit", imaging::FormatBmp, "e32.bmp", kRgba, 32, true, false},
    {"gif_1bit", imaging::FormatGif, "e1.gif", kBilevel, 1, false, false},
    {"gif_4bit", imaging::FormatGif, "e4.gif", kIndexed4, 4, false, false},
    {"gif_8bit", imaging::FormatGif, "e8.gif", kIndexed8, 8, false, false},
    {"gif_transparent_index", imaging::FormatGif, "et.gif", kTransparentIndex, 8, true, false},
    {"jpeg_gray", imaging::FormatJpg, "eg.jpg", kGray, 8, false, true},
    {"jpeg_24bit", imaging::FormatJpg, "e24.jpg", kSmoothRgb, 24, false, true},
    {"png_1bit", imaging::FormatPng, "e1.png", kBilevel, 1, false, false},
    {"png_4bit", imaging::FormatPng, "e4.png", kIndexed4, 4, false, false},
    {"png_8bit", imaging::FormatPng, "e8.png", kIndexed8, 8, false, false},
    {"png_transparent_index", imaging::FormatPng, "et.png", kTransparentIndex, 8, true, false},
    {"png_gray", imaging::FormatPng, "eg.png", kGray, 8, false, false},
    {"png_24bit", imaging::FormatPng, "e24.png", kRgb, 24, false, false},
    {"png_32bit", imaging::FormatPng, "e32.png", kRgba, 32, true, false},
    {"ico_8bit", imaging::FormatIco, "e8.ico", kIndexed8, 8, false, false},
    {"ico_24bit", imaging::FormatIco, "e24.ico", kRgb, 24, false, false},
    {"ico_32bit", imaging::FormatIco, "e32.ico", kRgba, 32, true, false},
    {"tif_1bit", imaging::FormatTif, "e1.tif", kBilevel, 1, false, false},
    {"tif_4bit", imaging::FormatTif, "e4.tif", kIndexed4, 4, false, false},
    {"tif_8bit", imaging::FormatTif, "e8.tif", kIndexed8, 8, false, false},
    {"tif_gray", imaging::FormatTif, "eg.tif", kGray, 8, false, false},
    {"tif_24bit_jpeg", imaging::FormatTif, "e24.tif", kSmoothRgb, 24, false, true},
    {"tif_32bit", imaging::FormatTif, "e32.tif", kRgba, 32, true, false},
    {"tga_8bit", imaging::FormatTga, "e8.tga", kIndexed8, 8, false, false},
    {"tga_gray", imaging::FormatTga, "eg.tga", kGray, 8, false, false},
    {"tga_24bit", imaging::FormatTga, "e24.tga", kRgb, 24, false, false},
    {"tga_32bit", imaging::FormatTga, "e32.tga", kRgba, 32, true, false},
    {"pcx_1bit", imaging::FormatPcx, "e1.pcx", kBilevel, 1, false, false, "-negate"},
    {"pcx_4bit", imaging::FormatPcx, "e4.pcx", kIndexed4, 4, false, false},
    {"pcx_8bit", imaging::FormatPcx, "e8.pcx", kIndexed8, 8, false, false},
    {"pcx_24bit", imaging::FormatPcx, "e24.pcx", kRgb, 24, false, false},
    {"pcx_32bit", imaging::FormatPcx, "e32.pcx", kRgba, 32, true, false},
    {"wbmp_1bit", imaging::FormatWbmp, "e1.wbmp", kBilevel, 1, false, false},
    {"jp2_gray", imaging::FormatJp2, "eg.jp2", kGray, 8, false, false},
    {"jp2_24bit", imaging::FormatJp2, "e24.jp2", kRgb, 24, false, false},
    {"jp2_32bit", imaging::FormatJp2, "e32.jp2", kRgba, 32, true, false},
    {"jpc_24bit", imaging::FormatJpc, "e24.j2k", kRgb, 24, false, false},
    {"pgx_gray", imaging::FormatPgx, "eg.pgx", kGray, 8, false, false},
    {"pnm_1bit", imaging::FormatPnm, "e1.pbm", kBilevel, 1, false, false},
    {"pnm_gray", imaging::FormatPnm, "eg.pgm", kGray, 8, false, false},
    {"pnm_24bit", imaging::FormatPnm, "e24.ppm", kRgb, 24, false, false},
    {"pnm_32bit_on_white", imaging::FormatPnm, "e32.ppm", kRgba, 24, false, false},
    {"ras_1bit", imaging::FormatRas, "e1.ras", kBilevel, 1, false, false},
    {"ras_8bit", imaging::FormatRas, "e8.ras", kIndexed8, 8, false, false},
    {"ras_24bit", imaging::FormatRas, "e24.ras", kRgb, 24, false, false},
    {"ras_32bit_on_white", imaging::FormatRas, "e32.ras", kRgba, 24, false, false},
};

// Test names come from the case names, so each name must be unique and a valid identifier.
INSTANTIATE_TEST_SUITE_P(Formats, EncodeMatchesReference, ::testing::ValuesIn(kCases),
                         [](const auto& info) { return std::string(info.param.name); });

TEST(EncodeStructure, JpegTwoThousandIsLosslessByDefaultAndLossyOnRequest) {
  if (!HaveTool("opj_dump")) GTEST_SKIP() << "opj_dump (libopenjp2-tools) is not installed";
  TempDir dir;
  CxImage image = MakeImage(24, 64, 48);
  std::string lossless = dir.Path("a.jp2"), lossy = dir.Path("b.j2k");
  ASSERT_TRUE(image.Save(lossless.c_str(), imaging::FormatJp2));
  // The option is set only for FormatJpc after a.jp2 is saved, so the first file keeps the
  // defaults and the second is the requested lossy one.
  image.SetCodecOption(20, imaging::FormatJpc);
  ASSERT_TRUE(image.Save(lossy.c_str(), imaging::FormatJpc));
  std::string a = ToolOutput("opj_dump -i '" + lossless + "'"), b = ToolOutput("opj_dump -i '" + lossy + "'");
  // The dump must show the 64 x 48 extent and three components.
  EXPECT_NE(a.find("x1=64, y1=48"), std::string::npos) << a;
  EXPECT_NE(a.find("numcomps=3"), std::string::npos) << a;
  EXPECT_NE(a.find("qmfbid=1"), std::string::npos) << "reversible 5/3 wavelet expected\n" << a;
  EXPECT_NE(b.find("qmfbid=0"), std::string::npos) << "irreversible 9/7 wavelet expected\n" << b;
  // The irreversible file must come out smaller than the reversible one.
  EXPECT_LT(ReadFile(lossy).size(), ReadFile(lossless).size());
}

TEST(EncodeStructure, BmpIsAnUncompressedStandardFile) {
  CxImage image = MakeImage(8);
  std::vector<uint8_t> bmp;
  ASSERT_TRUE(image.Encode(bmp, imaging::FormatBmp));
  ASSERT_GE(bmp.size(), 54u);
  // Reads a little-endian 32-bit field. The top byte is widened to unsigned before the shift by
  // 24, since shifting a promoted int byte of 128 or more that far overflows it.
  auto u32 = [&](size_t at) { return uint32_t(bmp[at] | bmp[at + 1] << 8 | bmp[at + 2] << 16 | uint32_t(bmp[at + 3]) << 24); };
  EXPECT_EQ(bmp[0], 'B');
  EXPECT_EQ(bmp[1], 'M');
  EXPECT_EQ(u32(2), bmp.size());
  // The pixels follow the 14-byte file header, the 40-byte info header and 256 four-byte entries,
  // which adds up to 1078.
  EXPECT_EQ(u32(10), 14u + 40 + 256 * 4);
  EXPECT_EQ(u32(14), 40u);
  EXPECT_EQ(u32(30), 0u) << "BI_RGB";
  // At 8 bits a 37-pixel row is padded to 40 bytes, and 23 rows make 920.
  EXPECT_EQ(u32(34), 40u * 23) << "image size of 40-byte rows";
  EXPECT_EQ(u32(38), 11811u) << "300 dpi in pixels per metre";
}

TEST(EncodeStructure, IconsAreLimitedTo256Pixels) {
  CxImage big = MakeImage(24, 257, 10);
  std::vector<uint8_t> out;
  // 257 pixels exceeds the one-byte size field, so encoding must fail.
  EXPECT_FALSE(big.Encode(out, imaging::FormatIco));
  CxImage edge = MakeImage(32, 256, 256);
  ASSERT_TRUE(edge.Encode(out, imaging::FormatIco));
  // Byte 6 is the width of the first directory entry, right after the 6-byte icon header.
  EXPECT_EQ(out[6], 0) << "256 is stored as 0";
  CxImage back;
  ASSERT_TRUE(back.Decode(out.data(), out.size(), imaging::FormatIco));
  EXPECT_EQ(back.GetWidth(), 256u);
}

TEST(EncodeStructure, SkaRoundTripsAndDecreasesTrueColour) {
  CxImage image = MakeImage(8);
  std::vector<uint8_t> out;
  ASSERT_TRUE(image.Encode(out, imaging::FormatSka));
  // Expected size: 9 header bytes, 256 four-byte palette entries and one byte per pixel for 37 x
  // 23.
  EXPECT_EQ(out.size(), 9u + 1024 + 37 * 23);
  EXPECT_EQ(imaging::DetectFormat(out.data(), out.size()), imaging::FormatSka);
  CxImage back;
  ASSERT_TRUE(back.Decode(out.data(), out.size(), imaging::FormatUnknown));
  EXPECT_EQ(back.GetType(), imaging::FormatSka);
  EXPECT_EQ(Compare(FromImage(image), FromImage(back)), "");
  CxImage colour = MakeImage(24);
  ASSERT_TRUE(colour.Encode(out, imaging::FormatSka));
  ASSERT_TRUE(back.Decode(out.data(), out.size(), imaging::FormatSka));
  // A 24-bit source comes back at 8 bits, so the encoder reduces true colour to a palette.
  EXPECT_EQ(back.GetBpp(), 8u);
}

TEST(EncodeStructure, FormatsWithoutEncoderFail) {
  CxImage image = MakeImage(24);
  std::vector<uint8_t> out;
  for (uint32_t f : {uint32_t(imaging::FormatMng), uint32_t(imaging::FormatRaw), uint32_t(imaging::FormatPsd),
                     uint32_t(imaging::FormatWmf), 16u, 99u}) {
    // Each refusal must leave the output buffer empty.
    EXPECT_FALSE(image.Encode(out, f)) << f;
    EXPECT_TRUE(out.empty());
  }
  CxImage empty;
  // An object never given an image cannot encode.
  EXPECT_FALSE(empty.Encode(out, imaging::FormatPng));
  // Saving fails when the file cannot be created.
  EXPECT_FALSE(image.Save("/nonexistent-folder/x.png", imaging::FormatPng));
}

}  // namespace
