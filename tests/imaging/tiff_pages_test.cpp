// Multi-page TIFF: three pages written in one file with each compression, read
// back page by page by the kit, by tiffinfo and by ImageMagick; the compression
// chosen by depth when none is asked for; frames of the other multi-image formats;
// frames counted without decoding and read one by one where the file lies.
#include <gtest/gtest.h>

#include <regex>

#include "support.h"
#include "tiff_frames.h"
#include "tiff_page_writer.h"

#include <tiffio.h>
#include <unistd.h>

using namespace imaging_test;

namespace {

struct Compression {
  const char* name;
  uint32_t tag;            // the TIFF codec option (0: the default by depth)
  uint32_t bpp;            // depth of the three pages
  const char* scheme;      // tiffinfo's name of the compression written
  bool lossy;
};

std::ostream& operator<<(std::ostream& os, const Compression& c) { return os << c.name; }

CxImage Page(uint32_t bpp, int index) {
  const int sizes[3][2] = {{37, 23}, {40, 31}, {17, 50}};
  CxImage page = MakeImage(bpp == 1 ? 1 : 24, sizes[index][0], sizes[index][1]);
  if (bpp == 1) {
    imaging::ImageColor bw[2] = {imaging::ImageColor::Rgb(0, 0, 0), imaging::ImageColor::Rgb(255, 255, 255)};
    page.SetPalette(bw, 2);
  }
  if (bpp == 8) page.GrayScale();
  page.SetXDPI(200 + 100 * index);
  page.SetYDPI(200 + 100 * index);
  return page;
}

class TiffPages : public ::testing::TestWithParam<Compression> {};

TEST_P(TiffPages, ThreePagesInOneFile) {
  const Compression& c = GetParam();
  TempDir dir;
  std::string path = dir.Path("pages.tif");
  CxImage pages[3] = {Page(c.bpp, 0), Page(c.bpp, 1), Page(c.bpp, 2)};
  CxImage* list[3];
  for (int i = 0; i < 3; ++i) {
    pages[i].SetCodecOption(c.tag, imaging::FormatTif);
    list[i] = &pages[i];
  }
  FILE* f = std::fopen(path.c_str(), "w+b");
  ASSERT_NE(f, nullptr);
  CxImage writer;
  EXPECT_TRUE(writer.Encode(f, list, 3, imaging::FormatTif)) << writer.GetLastError();
  std::fclose(f);

  CxImage first(path.c_str(), imaging::FormatTif);
  ASSERT_TRUE(first.IsValid()) << first.GetLastError();
  EXPECT_EQ(first.GetNumFrames(), 3);
  for (int i = 0; i < 3; ++i) {
    SCOPED_TRACE(i);
    CxImage page;
    page.SetFrame(i);
    ASSERT_TRUE(page.Load(path.c_str(), imaging::FormatTif)) << page.GetLastError();
    EXPECT_EQ(page.GetWidth(), pages[i].GetWidth());
    EXPECT_EQ(page.GetHeight(), pages[i].GetHeight());
    EXPECT_EQ(page.GetBpp(), c.bpp);
    EXPECT_EQ(page.GetXDPI(), 200 + 100 * i);
    if (!c.lossy) {
      EXPECT_EQ(Compare(FromImage(pages[i]), FromImage(page)), "");
    }
    if (HaveTool("convert")) {
      Pixels magick;
      ASSERT_TRUE(MagickDecode(path + "[" + std::to_string(i) + "]", magick));
      EXPECT_EQ(Compare(magick, FromImage(page)), "") << "ImageMagick reads the page as the kit does";
    }
  }
  CxImage beyond;
  beyond.SetFrame(3);
  EXPECT_FALSE(beyond.Load(path.c_str(), imaging::FormatTif));

  if (!HaveTool("tiffinfo")) GTEST_SKIP() << "tiffinfo (libtiff-tools) is not installed";
  std::string info = ToolOutput("tiffinfo '" + path + "'");
  std::regex directory("TIFF Directory at offset");
  EXPECT_EQ(std::distance(std::sregex_iterator(info.begin(), info.end(), directory), std::sregex_iterator()), 3) << info;
  std::regex scheme(std::string("Compression Scheme: ") + c.scheme + "\\b");
  EXPECT_EQ(std::distance(std::sregex_iterator(info.begin(), info.end(), scheme), std::sregex_iterator()), 3) << info;
  EXPECT_NE(info.find("Page Number: 2-3"), std::string::npos) << info;
  EXPECT_EQ(info.find("Warning"), std::string::npos) << info;
}

const Compression kCompressions[] = {
    {"none", 1, 24, "None", false},
    {"lzw", 5, 24, "LZW", false},
    {"packbits", 32773, 8, "PackBits", false},
    {"deflate", 8, 24, "AdobeDeflate", false},
    {"deflate_gray", 8, 8, "AdobeDeflate", false},
    {"deflate_bilevel", 8, 1, "AdobeDeflate", false},
    {"jpeg", 7, 24, "JPEG", true},
    {"jpeg_gray", 7, 8, "JPEG", true},
    {"ccitt_rle", 2, 1, "CCITT RLE", false},
    {"ccitt_group3", 3, 1, "CCITT Group 3", false},
    {"ccitt_group4", 4, 1, "CCITT Group 4", false},
    {"default_bilevel", 0, 1, "CCITT Group 4", false},
    {"default_gray", 0, 8, "LZW", false},
    {"default_colour", 0, 24, "JPEG", true},
};

INSTANTIATE_TEST_SUITE_P(Compressions, TiffPages, ::testing::ValuesIn(kCompressions),
                         [](const auto& info) { return std::string(info.param.name); });

TEST(TiffOptions, JpegOptionOnASinglePageAndRefusedCompressions) {
  TempDir dir;
  std::string path = dir.Path("one.tif");
  CxImage page = MakeImage(24);
  page.SetCodecOption(7, imaging::FormatTif);
  ASSERT_TRUE(page.Save(path.c_str(), imaging::FormatTif));
  if (HaveTool("tiffinfo")) {
    EXPECT_NE(ToolOutput("tiffinfo '" + path + "'").find("Compression Scheme: JPEG"), std::string::npos);
  }
  // CCITT on colour falls back to LZW; an unknown scheme is refused.
  page.SetCodecOption(4, imaging::FormatTif);
  std::vector<uint8_t> out;
  ASSERT_TRUE(page.Encode(out, imaging::FormatTif));
  CxImage back;
  ASSERT_TRUE(back.Decode(out.data(), out.size(), imaging::FormatTif));
  EXPECT_EQ(Compare(FromImage(page), FromImage(back)), "");
  page.SetCodecOption(34712, imaging::FormatTif);
  EXPECT_FALSE(page.Encode(out, imaging::FormatTif));
  CxImage* none[1] = {nullptr};
  EXPECT_FALSE(CxImage::Encode(out, none, 1, imaging::FormatTif));
  CxImage* one[1] = {&back};
  EXPECT_FALSE(CxImage::Encode(out, one, 1, imaging::FormatPng)) << "only TIFF takes pages";
}

std::vector<uint8_t> FileBytes(const std::string& path) {
  std::vector<uint8_t> bytes;
  FILE* f = std::fopen(path.c_str(), "rb");
  if (!f) return bytes;
  for (int c; (c = std::fgetc(f)) != EOF;) bytes.push_back(uint8_t(c));
  std::fclose(f);
  return bytes;
}

// The page writer, one page at a time, writes the file the list encoder writes: with the
// default compressions, and with Deflate, whose pages it compresses while the next is
// handed to it.
TEST(TiffPageWriter, PagesOneAtATimeGiveTheListEncodersFile) {
  for (uint32_t compression : {0u, uint32_t(COMPRESSION_ADOBE_DEFLATE)}) {
    SCOPED_TRACE(compression == 0 ? "default compressions" : "Deflate");
    TempDir dir;
    const std::string path = dir.Path("pages.tif");
    CxImage pages[4] = {Page(1, 0), Page(24, 1), Page(8, 2), Page(24, 0)};
    CxImage* list[4] = {&pages[0], &pages[1], &pages[2], &pages[3]};
    for (CxImage& page : pages) page.SetCodecOption(compression, imaging::FormatTif);
    std::vector<uint8_t> expected;
    ASSERT_TRUE(CxImage::Encode(expected, list, 4, imaging::FormatTif));

    FILE* f = std::fopen(path.c_str(), "w+b");
    ASSERT_NE(f, nullptr);
    {
      imaging::TiffPageWriter writer(f, 4);
      for (CxImage& page : pages) {
        // The caller's page may go as soon as it is handed over.
        CxImage copy(page);
        EXPECT_TRUE(writer.AddPage(copy)) << writer.Error();
      }
      EXPECT_TRUE(writer.Finish()) << writer.Error();
    }
    std::fclose(f);
    EXPECT_TRUE(FileBytes(path) == expected) << "the writer's file differs from the encoder's";
    for (int frame = 0; frame < 4; ++frame) {
      CxImage back;
      back.SetFrame(frame);
      ASSERT_TRUE(back.Load(path.c_str(), imaging::FormatTif)) << back.GetLastError();
      EXPECT_EQ(back.GetNumFrames(), 4);
      EXPECT_EQ(back.GetWidth(), pages[frame].GetWidth());
      // The default for colour is JPEG; Deflate gives every pixel back.
      if (compression != 0) {
        EXPECT_EQ(Compare(FromImage(pages[frame]), FromImage(back)), "") << "page " << frame + 1;
      }
    }
  }
}

TEST(TiffPageWriter, AFailedPageOrNoPageFailsTheFile) {
  TempDir dir;
  FILE* f = std::fopen(dir.Path("failed.tif").c_str(), "w+b");
  ASSERT_NE(f, nullptr);
  {
    imaging::TiffPageWriter writer(f, 3);
    EXPECT_TRUE(writer.AddPage(Page(24, 0)));
    CxImage refused = Page(24, 1);
    refused.SetCodecOption(34712, imaging::FormatTif);
    EXPECT_FALSE(writer.AddPage(refused));
    EXPECT_EQ(writer.Error(), "unsupported TIFF compression");
    EXPECT_FALSE(writer.AddPage(Page(24, 2))) << "nothing is written after a failure";
    EXPECT_FALSE(writer.Finish());
  }
  {
    imaging::TiffPageWriter empty(f, 0);
    EXPECT_FALSE(empty.Finish());
    EXPECT_EQ(empty.Error(), "a TIFF file needs a page");
  }
  std::fclose(f);
  imaging::TiffPageWriter none(nullptr, 1);
  EXPECT_FALSE(none.AddPage(Page(24, 0)));
  EXPECT_FALSE(none.Finish());
}

// Deflate writes each page as one strip, the one zlib stream a PDF writer can take as it
// is: 8-bit grey and RGB samples differenced from their left neighbour (the horizontal
// predictor, which a PDF's Flate filter undoes too), one-bit rows as they are.
TEST(TiffPageWriter, DeflateWritesEachPageAsOneStrip) {
  TempDir dir;
  const std::string path = dir.Path("deflated.tif");
  FILE* f = std::fopen(path.c_str(), "w+b");
  ASSERT_NE(f, nullptr);
  {
    imaging::TiffPageWriter writer(f, 3);
    for (uint32_t bpp : {24u, 8u, 1u}) {
      CxImage page = Page(bpp, 1);
      page.SetCodecOption(COMPRESSION_ADOBE_DEFLATE, imaging::FormatTif);
      EXPECT_TRUE(writer.AddPage(page)) << writer.Error();
    }
    EXPECT_TRUE(writer.Finish()) << writer.Error();
  }
  std::fclose(f);
  TIFF* tif = TIFFOpen(path.c_str(), "r");
  ASSERT_NE(tif, nullptr);
  const uint16_t predictors[3] = {PREDICTOR_HORIZONTAL, PREDICTOR_HORIZONTAL, PREDICTOR_NONE};
  int directories = 0;
  do {
    uint16_t predictor = 0;
    TIFFGetFieldDefaulted(tif, TIFFTAG_PREDICTOR, &predictor);
    EXPECT_EQ(TIFFNumberOfStrips(tif), 1u);
    EXPECT_EQ(predictor, predictors[std::min(directories, 2)]) << "page " << directories + 1;
    ++directories;
  } while (TIFFReadDirectory(tif));
  TIFFClose(tif);
  EXPECT_EQ(directories, 3);
}

// Pages announced but not written (a page whose file was gone) leave the totals of the
// page-number tags at the pages written, in either format.
TEST(TiffPageWriter, PageTotalsCountThePagesWritten) {
  for (imaging::TiffFileFormat format : {imaging::TiffFileFormat::Classic, imaging::TiffFileFormat::Big}) {
    const bool big = format == imaging::TiffFileFormat::Big;
    SCOPED_TRACE(big ? "BigTIFF" : "classic TIFF");
    TempDir dir;
    const std::string path = dir.Path("pages.tif");
    FILE* f = std::fopen(path.c_str(), "w+b");
    ASSERT_NE(f, nullptr);
    {
      imaging::TiffPageWriter writer(f, 3, format);
      EXPECT_TRUE(writer.AddPage(Page(24, 0))) << writer.Error();
      EXPECT_TRUE(writer.AddPage(Page(1, 2))) << writer.Error();
      EXPECT_TRUE(writer.Finish()) << writer.Error();
      EXPECT_FALSE(writer.TooLargeForClassic());
    }
    std::fclose(f);
    TIFF* tif = TIFFOpen(path.c_str(), "r");
    ASSERT_NE(tif, nullptr);
    EXPECT_EQ(TIFFIsBigTIFF(tif) != 0, big);
    uint16_t expected = 0;
    do {
      uint16_t number = 99, total = 99;
      ASSERT_TRUE(TIFFGetField(tif, TIFFTAG_PAGENUMBER, &number, &total));
      EXPECT_EQ(number, expected);
      EXPECT_EQ(total, 2);
      ++expected;
    } while (TIFFReadDirectory(tif));
    TIFFClose(tif);
    EXPECT_EQ(expected, 2);
    if (HaveTool("tiffinfo")) {
      const std::string info = ToolOutput("tiffinfo '" + path + "'");
      EXPECT_NE(info.find("Page Number: 1-2"), std::string::npos) << info;
      EXPECT_EQ(info.find("Page Number: 1-3"), std::string::npos) << info;
    }
    if (HaveTool("convert")) {
      Pixels magick;
      ASSERT_TRUE(MagickDecode(path + "[1]", magick)) << "ImageMagick reads the second page";
    }
  }
}

TEST(Frames, GifIconAndMngFramesAreCountedAndSelected) {
  if (!HaveTool("convert")) GTEST_SKIP() << "ImageMagick is not installed";
  TempDir dir;
  std::string a = dir.Path("a.ppm"), b = dir.Path("b.ppm");
  ASSERT_TRUE(WritePattern(a, 16, 16));
  ASSERT_TRUE(Magick("'" + a + "' -negate '" + b + "'"));
  for (const char* name : {"f.gif", "f.mng", "f.ico", "f.tif"}) {
    SCOPED_TRACE(name);
    std::string path = dir.Path(name);
    // A delay makes each MNG image a frame of its own rather than a layer of one.
    ASSERT_TRUE(Magick("-delay 10 '" + a + "' '" + b + "' '" + a + "' -colors 64 '" + path + "'"));
    CxImage image(path.c_str(), imaging::FormatUnknown);
    ASSERT_TRUE(image.IsValid()) << image.GetLastError();
    EXPECT_EQ(image.GetNumFrames(), 3);
    for (int i = 0; i < 3; ++i) {
      CxImage frame;
      frame.SetFrame(i);
      ASSERT_TRUE(frame.Load(path.c_str(), imaging::FormatUnknown)) << i << ": " << frame.GetLastError();
      Pixels magick;
      ASSERT_TRUE(MagickDecode(path + "[" + std::to_string(i) + "]", magick));
      EXPECT_EQ(Compare(magick, FromImage(frame)), "") << "frame " << i;
    }
    CxImage beyond;
    beyond.SetFrame(3);
    EXPECT_FALSE(beyond.Load(path.c_str(), imaging::FormatUnknown));
  }
}

// Three pages of their own sizes and depths in one file, as the page writer writes them.
std::string WriteThreePages(const TempDir& dir, CxImage (&pages)[3]) {
  const std::string path = dir.Path("frames.tif");
  pages[0] = Page(1, 0), pages[1] = Page(8, 1), pages[2] = Page(24, 2);
  CxImage* list[3] = {&pages[0], &pages[1], &pages[2]};
  for (CxImage* page : list) page->SetCodecOption(COMPRESSION_LZW, imaging::FormatTif);
  FILE* f = std::fopen(path.c_str(), "w+b");
  if (!f) return "";
  CxImage writer;
  const bool written = writer.Encode(f, list, 3, imaging::FormatTif);
  std::fclose(f);
  return written ? path : "";
}

TEST(TiffFrames, CountedAlongTheChainAndReadOneByOne) {
  TempDir dir;
  CxImage pages[3];
  const std::string path = WriteThreePages(dir, pages);
  ASSERT_FALSE(path.empty());
  EXPECT_EQ(imaging::CountTiffFrames(path.c_str()), 3);
  const std::vector<uint8_t> bytes = FileBytes(path);
  for (int i = 0; i < 3; ++i) {
    SCOPED_TRACE(i);
    CxImage frame;
    ASSERT_TRUE(imaging::LoadTiffFrame(path.c_str(), i, frame)) << frame.GetLastError();
    EXPECT_EQ(frame.GetBpp(), pages[i].GetBpp());
    EXPECT_EQ(frame.GetNumFrames(), 3);
    EXPECT_EQ(frame.GetXDPI(), 200 + 100 * i);
    EXPECT_EQ(Compare(FromImage(pages[i]), FromImage(frame)), "");
    CxImage inMemory;
    inMemory.SetFrame(i);
    ASSERT_TRUE(inMemory.Decode(bytes.data(), bytes.size(), imaging::FormatTif));
    EXPECT_EQ(Compare(FromImage(inMemory), FromImage(frame)), "") << "the file and its bytes in memory differ";
  }
  CxImage beyond;
  EXPECT_FALSE(imaging::LoadTiffFrame(path.c_str(), 3, beyond));
  EXPECT_STREQ(beyond.GetLastError(), "no such frame");
  EXPECT_FALSE(beyond.IsValid());

  // No TIFF: nothing counted, nothing read, and no other decoder tried.
  const std::string png = dir.Path("f.png"), empty = dir.Path("empty.tif");
  ASSERT_TRUE(pages[2].Save(png.c_str(), imaging::FormatPng));
  ASSERT_TRUE(WriteFile(empty, {}));
  for (const std::string& other : {png, empty, dir.Path("missing.tif")}) {
    SCOPED_TRACE(other);
    EXPECT_EQ(imaging::CountTiffFrames(other.c_str()), 0);
    CxImage none;
    EXPECT_FALSE(imaging::LoadTiffFrame(other.c_str(), 0, none));
    EXPECT_FALSE(none.IsValid());
  }
}

// The second frame declares 60000 x 60000 pixels and holds 16 bytes: it is counted from
// its directory, and refused from it under the limit before anything is allocated.
TEST(TiffFrames, AFrameAboveThePixelLimitIsCountedNotDecoded) {
  TempDir dir;
  const std::string path = dir.Path("over.tif");
  TIFF* tif = TIFFOpen(path.c_str(), "w");
  ASSERT_NE(tif, nullptr);
  for (const uint32_t side : {16u, 60000u}) {
    TIFFSetField(tif, TIFFTAG_IMAGEWIDTH, side);
    TIFFSetField(tif, TIFFTAG_IMAGELENGTH, side);
    TIFFSetField(tif, TIFFTAG_BITSPERSAMPLE, uint16_t(8));
    TIFFSetField(tif, TIFFTAG_SAMPLESPERPIXEL, uint16_t(1));
    TIFFSetField(tif, TIFFTAG_PHOTOMETRIC, uint16_t(PHOTOMETRIC_MINISBLACK));
    TIFFSetField(tif, TIFFTAG_ROWSPERSTRIP, side);
    std::vector<uint8_t> strip(16, 0x80);
    ASSERT_EQ(TIFFWriteRawStrip(tif, 0, strip.data(), tmsize_t(strip.size())), tmsize_t(strip.size()));
    ASSERT_TRUE(TIFFWriteDirectory(tif));
  }
  TIFFClose(tif);
  const uint64_t saved = CxImage::GetPixelLimit();
  CxImage::SetPixelLimit(1000000);
  EXPECT_EQ(imaging::CountTiffFrames(path.c_str()), 2);
  CxImage small, big;
  EXPECT_TRUE(imaging::LoadTiffFrame(path.c_str(), 0, small)) << small.GetLastError();
  EXPECT_EQ(small.GetWidth(), 16u);
  EXPECT_FALSE(imaging::LoadTiffFrame(path.c_str(), 1, big));
  EXPECT_STREQ(big.GetLastError(), "TIFF dimensions outside the limit");
  CxImage::SetPixelLimit(saved);
}

// A file past what a copy in memory may hold (here 3 GiB, the rest a hole that takes no
// disk) is read where it lies: its frames count and decode as in a small file.
TEST(TiffFrames, AFileBeyondTwoGigabytesIsReadWhereItLies) {
  TempDir dir;
  CxImage pages[3];
  const std::string path = WriteThreePages(dir, pages);
  ASSERT_FALSE(path.empty());
  if (truncate(path.c_str(), off_t(3) << 30) != 0) GTEST_SKIP() << "the temporary folder takes no 3 GiB file";
  EXPECT_EQ(imaging::CountTiffFrames(path.c_str()), 3);
  for (const uint32_t format : {uint32_t(imaging::FormatTif), uint32_t(imaging::FormatUnknown)}) {
    SCOPED_TRACE(format);
    CxImage last;
    last.SetFrame(2);
    ASSERT_TRUE(last.Load(path.c_str(), format)) << last.GetLastError();
    EXPECT_EQ(Compare(FromImage(pages[2]), FromImage(last)), "");
    EXPECT_EQ(last.GetNumFrames(), 3);
  }
}

// A file cut inside its last frame: the frames before it read, the cut one fails.
TEST(TiffFrames, AFileCutShortFailsOnlyItsLastFrame) {
  TempDir dir;
  CxImage pages[3];
  const std::string path = WriteThreePages(dir, pages);
  ASSERT_FALSE(path.empty());
  TIFF* tif = TIFFOpen(path.c_str(), "r");
  ASSERT_NE(tif, nullptr);
  ASSERT_TRUE(TIFFSetDirectory(tif, 2));
  uint64_t* offsets = nullptr;
  ASSERT_TRUE(TIFFGetField(tif, TIFFTAG_STRIPOFFSETS, &offsets));
  const off_t cut = off_t(offsets[0] + 10);
  TIFFClose(tif);
  ASSERT_EQ(truncate(path.c_str(), cut), 0);
  for (int i = 0; i < 2; ++i) {
    CxImage frame;
    EXPECT_TRUE(imaging::LoadTiffFrame(path.c_str(), i, frame)) << i << ": " << frame.GetLastError();
    EXPECT_EQ(Compare(FromImage(pages[i]), FromImage(frame)), "") << i;
  }
  CxImage last;
  EXPECT_FALSE(imaging::LoadTiffFrame(path.c_str(), 2, last));
  EXPECT_FALSE(last.IsValid());
}

}  // namespace

// Colour maps of 16-bit entries: v * 257 as libtiff writes them, and v * 256 as some
// writers do (white 0xFF00); both read as the 8-bit colours.
TEST(TiffColourMap, EntriesOfEitherScaleGiveTheColours) {
  TempDir dir;
  for (const uint32_t scale : {257u, 256u}) {
    SCOPED_TRACE(scale);
    const std::string path = dir.Path("map" + std::to_string(scale) + ".tif");
    TIFF* tif = TIFFOpen(path.c_str(), "w");
    ASSERT_NE(tif, nullptr);
    std::vector<uint16_t> r(256), g(256), b(256);
    for (uint32_t i = 0; i < 256; ++i)
      r[i] = uint16_t(i * scale), g[i] = uint16_t((255 - i) * scale), b[i] = uint16_t((i * 7 % 256) * scale);
    TIFFSetField(tif, TIFFTAG_IMAGEWIDTH, 16u);
    TIFFSetField(tif, TIFFTAG_IMAGELENGTH, 16u);
    TIFFSetField(tif, TIFFTAG_BITSPERSAMPLE, uint16_t(8));
    TIFFSetField(tif, TIFFTAG_SAMPLESPERPIXEL, uint16_t(1));
    TIFFSetField(tif, TIFFTAG_PHOTOMETRIC, uint16_t(PHOTOMETRIC_PALETTE));
    TIFFSetField(tif, TIFFTAG_COLORMAP, r.data(), g.data(), b.data());
    TIFFSetField(tif, TIFFTAG_ROWSPERSTRIP, 16u);
    for (uint32_t y = 0; y < 16; ++y) {
      uint8_t row[16];
      for (uint32_t x = 0; x < 16; ++x) row[x] = uint8_t(y * 16 + x);
      ASSERT_EQ(TIFFWriteScanline(tif, row, y, 0), 1);
    }
    TIFFClose(tif);
    CxImage image;
    ASSERT_TRUE(image.Load(path.c_str(), imaging::FormatTif)) << image.GetLastError();
    for (uint32_t i : {0u, 1u, 128u, 254u, 255u}) {
      const imaging::ImageColor c = image.GetPixelColor(i % 16, i / 16);
      EXPECT_EQ(c.red, i);
      EXPECT_EQ(c.green, 255 - i);
      EXPECT_EQ(c.blue, i * 7 % 256);
    }
  }
}
