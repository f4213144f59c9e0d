// Packed DIBs, the form scanners and the clipboard hand images over in: the kit
// reads every header and layout writers use, and writes DIBs that read back equal.
#include <gtest/gtest.h>

#include <cstring>

#include "support.h"

using imaging::ImageColor;
using imaging_test::Compare;
using imaging_test::FromImage;
using imaging_test::MakeImage;

namespace {

// Appends x lowest byte first, the little-endian order of every multi-byte DIB field; Put16 below
// does the same for two bytes.
void Put32(std::vector<uint8_t>& v, uint32_t x) {
  for (int i = 0; i < 4; ++i) v.push_back(uint8_t(x >> (8 * i)));
}
void Put16(std::vector<uint8_t>& v, uint32_t x) {
  v.push_back(uint8_t(x));
  v.push_back(uint8_t(x >> 8));
}

// Builds a 40-byte BITMAPINFOHEADER from nine 4-byte fields and two 2-byte ones: size, width,
// height (negative means rows run top-down), one plane, bit depth, compression, image size 0,
// horizontal and vertical pixels per metre, colours used and colours important 0.
std::vector<uint8_t> InfoHeader(int32_t w, int32_t h, uint16_t bpp, uint32_t compression, uint32_t clrUsed) {
  std::vector<uint8_t> v;
  Put32(v, 40);
  Put32(v, uint32_t(w));
  Put32(v, uint32_t(h));
  Put16(v, 1);
  Put16(v, bpp);
  Put32(v, compression);
  Put32(v, 0);
  Put32(v, 11811);  // 300 dpi
  Put32(v, 11811);
  Put32(v, clrUsed);
  Put32(v, 0);
  return v;
}

TEST(DibRoundTrip, EveryDepthReadsBackEqual) {
  for (uint32_t bpp : {1u, 4u, 8u, 24u, 32u}) {
    SCOPED_TRACE(bpp);
    CxImage source = MakeImage(bpp);
    std::vector<uint8_t> dib;
    ASSERT_TRUE(source.CopyToDIB(dib));
    // Rows are padded to whole 32-bit words. At 4 bits, 37 pixels take 148 bits, so (148 + 31) /
    // 32 = 5 words, or 20 bytes.
    uint32_t stride = ((37 * bpp + 31) / 32) * 4;
    // Four bytes per palette entry and 2^bpp entries, so 1024 bytes at 8 bits; deeper images carry
    // no table.
    uint32_t table = bpp <= 8 ? (4u << bpp) : 0;
    // A packed DIB has no 14-byte file header, only the info header, the table and 23 rows.
    EXPECT_EQ(dib.size(), 40 + table + stride * 23);
    CxImage copy;
    ASSERT_TRUE(copy.CreateFromDIB(dib.data(), dib.size())) << copy.GetLastError();
    EXPECT_EQ(copy.GetBpp(), bpp);
    EXPECT_EQ(copy.GetXDPI(), 300);
    EXPECT_EQ(copy.GetYDPI(), 200);
    EXPECT_EQ(Compare(FromImage(source), FromImage(copy)), "");
  }
}

TEST(DibRoundTrip, TopDownRowsAndShortColourTable) {
  // 2 x 2 at 8 bits, 3 colours, rows top-down.
  std::vector<uint8_t> dib = InfoHeader(2, -2, 8, 0, 3);
  // Each entry is blue, green, red, reserved; clrUsed of 3 keeps the palette at three entries
  // instead of 256.
  for (uint8_t c : {0, 0, 255, 0, 0, 255, 0, 0, 255, 0, 0, 0}) dib.push_back(c);  // red, green, blue
  // Each 2-byte row is padded to 4. Because the height is negative, the first row is y 0 (indices
  // 0, 1) and the second is y 1 (indices 2, 0).
  for (uint8_t b : {0, 1, 0, 0, 2, 0, 0, 0}) dib.push_back(b);
  CxImage image;
  ASSERT_TRUE(image.CreateFromDIB(dib.data(), dib.size())) << image.GetLastError();
  EXPECT_EQ(image.GetPaletteSize(), 3u);
  EXPECT_TRUE(image.GetPixelColor(0, 0).SameRgb(ImageColor::Rgb(255, 0, 0)));
  EXPECT_TRUE(image.GetPixelColor(1, 0).SameRgb(ImageColor::Rgb(0, 255, 0)));
  EXPECT_TRUE(image.GetPixelColor(0, 1).SameRgb(ImageColor::Rgb(0, 0, 255)));
  EXPECT_EQ(image.GetXDPI(), 300);
}

TEST(DibRoundTrip, CoreHeaderWithTripletColourTable) {
  std::vector<uint8_t> dib;
  // A 12-byte BITMAPCOREHEADER with 16-bit width 3, height 1, one plane and depth 1. Its table
  // entries are 3 bytes with no reserved byte.
  Put32(dib, 12);
  Put16(dib, 3);
  Put16(dib, 1);
  Put16(dib, 1);
  Put16(dib, 1);
  for (uint8_t c : {0, 0, 0, 0, 255, 255}) dib.push_back(c);  // black, yellow
  // 0xA0 is 1010 0000; pixels are taken from the high bit down, giving indices 1, 0, 1 in a row
  // padded to 4 bytes.
  for (uint8_t b : {0xA0, 0, 0, 0}) dib.push_back(b);          // 1 0 1
  CxImage image;
  ASSERT_TRUE(image.CreateFromDIB(dib.data(), dib.size())) << image.GetLastError();
  EXPECT_EQ(image.GetBpp(), 1u);
  EXPECT_TRUE(image.GetPixelColor(0, 0).SameRgb(ImageColor::Rgb(255, 255, 0)));
  EXPECT_TRUE(image.GetPixelColor(1, 0).SameRgb(ImageColor::Rgb(0, 0, 0)));
  EXPECT_TRUE(image.GetPixelColor(2, 0).SameRgb(ImageColor::Rgb(255, 255, 0)));
  EXPECT_EQ(image.GetXDPI(), 96) << "no resolution in a core header";
}

TEST(DibRoundTrip, BitFieldsAndOpaqueThirtyTwoBits) {
  // 32 bits with masks: red in the low byte, blue in the third.
  std::vector<uint8_t> dib = InfoHeader(1, 1, 32, 3, 0);
  // Compression 3 puts red, green and blue masks after the header. The pixel 0x00332211 then gives
  // red 0x11 from the low byte, green 0x22 and blue 0x33; with no alpha mask, alpha is expected to
  // be 255.
  Put32(dib, 0x000000FF);
  Put32(dib, 0x0000FF00);
  Put32(dib, 0x00FF0000);
  Put32(dib, 0x00332211);
  CxImage image;
  ASSERT_TRUE(image.CreateFromDIB(dib.data(), dib.size())) << image.GetLastError();
  ImageColor c = image.GetPixelColor(0, 0);
  EXPECT_TRUE(c.SameRgb(ImageColor::Rgb(0x11, 0x22, 0x33)));
  EXPECT_EQ(c.alpha, 255);

  // Plain 32 bits whose fourth bytes are all 0 are opaque.
  std::vector<uint8_t> plain = InfoHeader(2, 1, 32, 0, 0);
  Put32(plain, 0x00102030);
  Put32(plain, 0x00405060);
  // Loading again into the same object replaces the masked image.
  ASSERT_TRUE(image.CreateFromDIB(plain.data(), plain.size()));
  EXPECT_EQ(image.GetPixelColor(0, 0).alpha, 255);
  // Stored little-endian, 0x00405060 is the bytes 60 50 40 00, read as blue, green, red, unused.
  EXPECT_TRUE(image.GetPixelColor(1, 0).SameRgb(ImageColor::Rgb(0x40, 0x50, 0x60)));
}

TEST(DibRoundTrip, MalformedDibsFailCleanly) {
  // A 4 x 4 image at 24 bits has 12-byte rows, already word-aligned. Each bad case is cut or
  // patched from this file or built from its own header.
  std::vector<uint8_t> good = InfoHeader(4, 4, 24, 0, 0);
  good.resize(good.size() + 12 * 4, 0x7F);
  struct Case {
    const char* name;
    std::vector<uint8_t> bytes;
  };
  std::vector<Case> cases;
  // Eight bytes cannot hold the 40 that the size field promises.
  cases.push_back({"empty header", std::vector<uint8_t>(good.begin(), good.begin() + 8)});
  cases.push_back({"rows cut", std::vector<uint8_t>(good.begin(), good.end() - 1)});
  std::vector<uint8_t> big = good;
  // Bytes 4 to 7 are the width field.
  big[4] = big[5] = big[6] = 0xFF, big[7] = 0x7F;  // width 2^31-1
  cases.push_back({"huge width", big});
  std::vector<uint8_t> depth = good;
  // Byte 14 is the low byte of the bit depth: 4 + 4 + 4 + 2.
  depth[14] = 7;
  cases.push_back({"7 bits", depth});
  std::vector<uint8_t> header = good;
  // The header claims 41 bytes, but only 40 are handed over.
  header[0] = 41;
  cases.push_back({"header size 41 beyond its fields", std::vector<uint8_t>(header.begin(), header.begin() + 40)});
  std::vector<uint8_t> colours = InfoHeader(4, 4, 8, 0, 0xFFFFFFFF);
  cases.push_back({"colour count 2^32-1", colours});
  // Compression 1 is combined with a negative height.
  std::vector<uint8_t> rle = InfoHeader(4, -4, 8, 1, 0);
  cases.push_back({"top-down RLE", rle});
  for (const Case& c : cases) {
    CxImage image;
    EXPECT_FALSE(image.CreateFromDIB(c.bytes.data(), c.bytes.size())) << c.name;
    // A refused DIB must also leave the object without an image.
    EXPECT_FALSE(image.IsValid()) << c.name;
  }
}

}  // namespace
