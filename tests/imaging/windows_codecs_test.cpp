// The full kit as the control runs it: every writable format round-trips through
// the cross-built codec libraries, the decode-only formats (MNG, camera raw) read
// their fixtures, and metafiles are played by GDI.
#include <windows.h>

#include <gtest/gtest.h>
#include <tiffio.h>

#include <cstring>

#include "dng_fixture.h"
#include "support.h"

using imaging_test::Compare;
using imaging_test::FromImage;
using imaging_test::MakeImage;

namespace {

// One format under test: the depth of the source image, and whether the codec may change pixels.
struct RoundTrip {
  const char* name;
  uint32_t format;
  uint32_t bpp;
  bool lossy;
};

// Lets gtest print a case by its name.
std::ostream& operator<<(std::ostream& os, const RoundTrip& c) { return os << c.name; }

class WindowsCodecs : public ::testing::TestWithParam<RoundTrip> {};

TEST_P(WindowsCodecs, EncodeThenDecodeGivesTheImage) {
  const RoundTrip& c = GetParam();
  CxImage source = MakeImage(c.bpp);
  // The PGX source is made grey before encoding, so the decoded image is compared with the grey
  // image.
  if (c.format == imaging::FormatPgx) source.GrayScale();
  std::vector<uint8_t> bytes;
  ASSERT_TRUE(source.Encode(bytes, c.format)) << source.GetLastError();
  CxImage back;
  // FormatUnknown makes Decode detect the format, and the next check requires that it finds the
  // one encoded.
  ASSERT_TRUE(back.Decode(bytes.data(), bytes.size(), imaging::FormatUnknown)) << back.GetLastError();
  EXPECT_EQ(back.GetType(), c.format);
  EXPECT_EQ(back.GetWidth(), source.GetWidth());
  // For a lossy format, only the type and width are checked.
  if (!c.lossy) {
    EXPECT_EQ(Compare(FromImage(source), FromImage(back)), "");
  }
}

// Depths are chosen per format; for example, JPEG gets 24 bits and PNG, ICO and TGA get 32 bits.
const RoundTrip kRoundTrips[] = {
    {"bmp", imaging::FormatBmp, 8, false},   {"gif", imaging::FormatGif, 8, false},
    {"jpeg", imaging::FormatJpg, 24, true},  {"png", imaging::FormatPng, 32, false},
    {"ico", imaging::FormatIco, 32, false},  {"tif", imaging::FormatTif, 8, false},
    {"tga", imaging::FormatTga, 32, false},  {"pcx", imaging::FormatPcx, 24, false},
    {"jp2", imaging::FormatJp2, 24, false},  {"jpc", imaging::FormatJpc, 24, false},
    {"pgx", imaging::FormatPgx, 24, false},  {"pnm", imaging::FormatPnm, 24, false},
    {"ras", imaging::FormatRas, 8, false},   {"ska", imaging::FormatSka, 8, false},
};

// Each instantiated test is named by the case's name field.
INSTANTIATE_TEST_SUITE_P(Formats, WindowsCodecs, ::testing::ValuesIn(kRoundTrips),
                         [](const auto& info) { return std::string(info.param.name); });

TEST(WindowsCodecsPages, KitTiffOfHandlePagesIsJpegByDefault) {
  // As the multi-page output hands pages over: 24-bit images from bitmap handles.
  CxImage pages[3];
  // Encode takes the pages as pointers, so the images live in an array that outlasts the loop.
  CxImage* list[3];
  for (int i = 0; i < 3; ++i) {
    // Widths of 40, 41 and 42 tell the three frames apart when they are read back.
    CxImage source = MakeImage(24, 40 + i, 30);
    HBITMAP bitmap = source.MakeBitmap(nullptr);
    ASSERT_TRUE(pages[i].CreateFromHBITMAP(bitmap));
    DeleteObject(bitmap);
    list[i] = &pages[i];
  }
  char dir[MAX_PATH], path[MAX_PATH];
  ASSERT_TRUE(GetTempPathA(MAX_PATH, dir));
  ASSERT_TRUE(GetTempFileNameA(dir, "tif", 0, path));
  // The temporary file is opened for binary read and write, and Encode writes all three pages of
  // the list into it.
  FILE* f = std::fopen(path, "w+b");
  ASSERT_NE(f, nullptr);
  EXPECT_TRUE(pages[0].Encode(f, list, 3, imaging::FormatTif));
  std::fclose(f);
  for (int i = 0; i < 3; ++i) {
    CxImage page;
    // The frame must be chosen before Load, which then reads that page and reports the frame
    // count.
    page.SetFrame(i);
    ASSERT_TRUE(page.Load(path, imaging::FormatTif)) << page.GetLastError();
    EXPECT_EQ(page.GetNumFrames(), 3);
    EXPECT_EQ(page.GetWidth(), 40u + i);
  }
  // libtiff opens the file directly so the compression tag of the first page can be read.
  TIFF* tif = TIFFOpen(path, "r");
  ASSERT_NE(tif, nullptr);
  uint16_t compression = 0;
  TIFFGetField(tif, TIFFTAG_COMPRESSION, &compression);
  TIFFClose(tif);
  DeleteFileA(path);
  EXPECT_EQ(compression, COMPRESSION_JPEG);
}

TEST(WindowsCodecsDecodeOnly, MngAndCameraRaw) {
  CxImage source = MakeImage(24);
  std::vector<uint8_t> png;
  ASSERT_TRUE(source.Encode(png, imaging::FormatPng));
  // The PNG bytes are wrapped in an MNG stream; a decode detected as MNG must give the same pixels
  // as the PNG source.
  std::vector<uint8_t> mng = imaging_test::WrapPngAsMng(png, 37, 23);
  CxImage image;
  ASSERT_TRUE(image.Decode(mng.data(), mng.size(), imaging::FormatUnknown)) << image.GetLastError();
  EXPECT_EQ(image.GetType(), imaging::FormatMng);
  EXPECT_EQ(Compare(FromImage(source), FromImage(image)), "");

  char dir[MAX_PATH], path[MAX_PATH];
  ASSERT_TRUE(GetTempPathA(MAX_PATH, dir));
  ASSERT_TRUE(GetTempFileNameA(dir, "dng", 0, path));
  ASSERT_TRUE(imaging_test::WriteDng(path, 64, 48));
  // The constructor loads the file at once, so it can be deleted straight after.
  CxImage raw(path, imaging::FormatRaw);
  DeleteFileA(path);
  ASSERT_TRUE(raw.IsValid()) << raw.GetLastError();
  EXPECT_EQ(raw.GetBpp(), 24u);
  EXPECT_EQ(raw.GetWidth(), 64u);
  // Pixels near opposite corners must differ in colour.
  EXPECT_FALSE(raw.GetPixelColor(1, 1).SameRgb(raw.GetPixelColor(62, 46))) << "the mosaic's gradient survives";
}

// A metafile drawn by GDI: the left half red on a window of 100 x 60 units.
std::vector<uint8_t> DrawMetafile() {
  // A null name makes a metafile in memory, whose bytes are read out below.
  HDC dc = CreateMetaFileA(nullptr);
  if (!dc) return {};
  SetWindowOrgEx(dc, 0, 0, nullptr);
  // The window extent, 100 by 60, is what the decoder has to take as the image size when there is
  // no placeable header.
  SetWindowExtEx(dc, 100, 60, nullptr);
  HBRUSH red = CreateSolidBrush(RGB(255, 0, 0));
  HGDIOBJ old = SelectObject(dc, red);
  SelectObject(dc, GetStockObject(NULL_PEN));
  // GDI leaves the right and bottom edges out of the fill, so 51 and 61 paint columns 0 to 50 over
  // every row.
  Rectangle(dc, 0, 0, 51, 61);
  SelectObject(dc, old);
  DeleteObject(red);
  HMETAFILE mf = CloseMetaFile(dc);
  // A zero size makes the call return the byte count needed; the second call then copies the
  // bytes.
  UINT size = GetMetaFileBitsEx(mf, 0, nullptr);
  std::vector<uint8_t> bits(size);
  GetMetaFileBitsEx(mf, size, bits.data());
  DeleteMetaFile(mf);
  return bits;
}

// Prefixes a 22-byte header: the key at 0, the right and bottom of the bounds at 10 and 12, units
// per inch at 14, and a checksum at 20. The fields left as zero include the left and top of the
// bounds.
std::vector<uint8_t> Placeable(const std::vector<uint8_t>& bits, int16_t right, int16_t bottom, uint16_t inch) {
  std::vector<uint8_t> h(22 + bits.size(), 0);
  const uint32_t key = 0x9AC6CDD7;
  std::memcpy(&h[0], &key, 4);
  std::memcpy(&h[10], &right, 2);
  std::memcpy(&h[12], &bottom, 2);
  std::memcpy(&h[14], &inch, 2);
  uint16_t sum = 0;
  // The checksum is the XOR of the first ten little-endian 16-bit words, bytes 0 to 19.
  for (int i = 0; i < 10; ++i) sum ^= uint16_t(h[2 * i] | (h[2 * i + 1] << 8));
  std::memcpy(&h[20], &sum, 2);
  std::copy(bits.begin(), bits.end(), h.begin() + 22);
  return h;
}

TEST(WindowsMetafiles, PlayedOnWhiteAtTheirSize) {
  std::vector<uint8_t> bits = DrawMetafile();
  ASSERT_FALSE(bits.empty());
  struct Variant {
    const char* name;
    std::vector<uint8_t> bytes;
    uint32_t w, h;
  } variants[] = {{"window extent", bits, 100, 60}, {"placeable, 1 inch wide", Placeable(bits, 1000, 600, 1000), 96, 57}};
  for (const Variant& v : variants) {
    SCOPED_TRACE(v.name);
    CxImage image;
    ASSERT_TRUE(image.Decode(v.bytes.data(), v.bytes.size(), imaging::FormatWmf)) << image.GetLastError();
    EXPECT_EQ(image.GetWidth(), v.w);
    EXPECT_EQ(image.GetHeight(), v.h);
    EXPECT_EQ(image.GetBpp(), 24u);
    // A quarter across falls in the red half; three quarters across shows the white the metafile
    // is played on.
    EXPECT_TRUE(image.GetPixelColor(v.w / 4, v.h / 2).SameRgb(imaging::ImageColor::Rgb(255, 0, 0)));
    EXPECT_TRUE(image.GetPixelColor(v.w * 3 / 4, v.h / 2).SameRgb(imaging::ImageColor::Rgb(255, 255, 255)));
  }
  CxImage detected;
  std::vector<uint8_t> placeable = Placeable(bits, 1000, 600, 1000);
  // FormatBmp is passed, but the header is recognised and the type is reported as WMF.
  ASSERT_TRUE(detected.Decode(placeable.data(), placeable.size(), imaging::FormatBmp));
  EXPECT_EQ(detected.GetType(), imaging::FormatWmf);
}

TEST(WindowsMetafiles, MalformedMetafilesFailCleanly) {
  std::vector<uint8_t> bits = DrawMetafile();
  ASSERT_FALSE(bits.empty());
  std::vector<std::vector<uint8_t>> cases;
  cases.push_back(std::vector<uint8_t>(bits.begin(), bits.begin() + 10));       // header cut
  cases.push_back(Placeable(bits, 32000, 32000, 1));                            // 3 million pixels a side
  cases.push_back(Placeable(bits, 1000, 600, 0));                               // no unit
  std::vector<uint8_t> noSize = bits;
  // The search starts at offset 18 and rewrites any matching pair found four bytes past a
  // position.
  for (size_t i = 18; i + 10 < noSize.size(); ++i)
    if (noSize[i + 4] == 0x0C && noSize[i + 5] == 0x02) noSize[i + 4] = 0x0D;  // no window extent left
  cases.push_back(noSize);
  std::vector<uint8_t> badHeader = bits;
  badHeader[2] = 7;
  cases.push_back(badHeader);
  // Every case must fail and leave no valid image behind.
  for (size_t i = 0; i < cases.size(); ++i) {
    CxImage image;
    EXPECT_FALSE(image.Decode(cases[i].data(), cases[i].size(), imaging::FormatWmf)) << "case " << i;
    EXPECT_FALSE(image.IsValid());
  }
}

}  // namespace
