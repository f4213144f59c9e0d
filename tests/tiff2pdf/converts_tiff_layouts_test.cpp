// Every TIFF layout becomes one page per frame with the frame's pixels, checked with
// qpdf, pdfinfo, pdfimages and mutool (whose rendering is pixel-exact at 1:1).
#include <gtest/gtest.h>
#include <tiffio.h>

#include "writer_support.h"

using namespace writer_test;

namespace {

// One row of the layout table: the frame to write, then what pdfimages must report for its one
// image and how far the rendering may stray from the frame's own colours.
struct LayoutCase {
  const char* name;
  TiffFrame frame;
  const char* colour;  // pdfimages' colour column
  // The depth pdfimages must report for the PDF image; the 16-bit rows expect 8, so deeper samples
  // are reduced on the way into the PDF.
  int bitsPerComponent;
  // Passed to Compare as the allowed difference: 0 demands exact pixels, the JPEG rows allow 40
  // and 24 for lossy coding, and the alpha rows allow 1 for blending onto white.
  int tolerance;
};

// These helpers take the frame by value and return the changed copy, so they can be nested around
// PatternFrame inside one table row.
TiffFrame WithCompression(TiffFrame f, uint16_t compression) {
  f.compression = compression;
  return f;
}

TiffFrame WithAlpha(TiffFrame f, uint16_t type) {
  f.extraSample = type;
  return f;
}

TiffFrame Tiled(TiffFrame f) {
  f.tiled = true;
  return f;
}

// Deflate in one strip, with or without a predictor: the strip a PDF can take as it is.
TiffFrame DeflatedStrip(TiffFrame f, uint16_t predictor = PREDICTOR_NONE) {
  f.compression = COMPRESSION_ADOBE_DEFLATE;
  // Zero rows per strip gives the single strip the comment above names; callers pass 2 as the
  // predictor for horizontal differencing.
  f.rowsPerStrip = 0;
  f.predictor = predictor;
  return f;
}

// The frame's one strip as libtiff wrote it.
std::string FirstStrip(const std::string& path) {
  // Returns strip 0 exactly as stored, still compressed, so a test can search for those bytes in
  // the PDF; the result is empty if the file will not open or the read comes up short.
  TIFF* tiff = TIFFOpen(path.c_str(), "r");
  if (!tiff) return "";
  // The buffer is sized from the strip's byte count in the directory, so the read must fill it
  // exactly or the strip is discarded.
  std::string strip(size_t(TIFFGetStrileByteCount(tiff, 0)), '\0');
  if (TIFFReadRawStrip(tiff, 0, &strip[0], tmsize_t(strip.size())) != tmsize_t(strip.size())) strip.clear();
  TIFFClose(tiff);
  return strip;
}

// Each row becomes a single-frame TIFF. The RGBA rows are written with unassociated alpha and
// still expect one rgb image, so the alpha must end up blended into the colour samples rather than
// kept as a separate image.
std::vector<LayoutCase> Layouts() {
  return {
      {"1-bit G4 min-is-white",
       WithCompression(PatternFrame(61, 37, 1, 1, PHOTOMETRIC_MINISWHITE), COMPRESSION_CCITTFAX4),
       "gray", 1, 0},
      {"1-bit min-is-black", PatternFrame(61, 37, 1, 1, PHOTOMETRIC_MINISBLACK), "gray", 1, 0},
      {"1-bit palette", PatternFrame(40, 21, 1, 1, PHOTOMETRIC_PALETTE), "index", 1, 0},
      {"4-bit palette", PatternFrame(41, 23, 4, 1, PHOTOMETRIC_PALETTE), "index", 4, 0},
      {"8-bit palette", PatternFrame(40, 30, 8, 1, PHOTOMETRIC_PALETTE), "index", 8, 0},
      {"4-bit grey", PatternFrame(33, 20, 4, 1, PHOTOMETRIC_MINISBLACK), "gray", 4, 0},
      {"8-bit grey", PatternFrame(50, 31, 8, 1, PHOTOMETRIC_MINISBLACK), "gray", 8, 0},
      {"16-bit grey", PatternFrame(50, 31, 16, 1, PHOTOMETRIC_MINISBLACK), "gray", 8, 0},
      {"RGB", PatternFrame(45, 33, 8, 3, PHOTOMETRIC_RGB), "rgb", 8, 0},
      // 4.3 MB of samples: Flate compresses them in slices, joined into one stream.
      {"RGB in Flate slices", PatternFrame(1300, 1100, 8, 3, PHOTOMETRIC_RGB), "rgb", 8, 0},
      {"16-bit RGB", PatternFrame(45, 33, 16, 3, PHOTOMETRIC_RGB), "rgb", 8, 0},
      {"RGBA onto white", WithAlpha(PatternFrame(45, 33, 8, 4, PHOTOMETRIC_RGB), EXTRASAMPLE_UNASSALPHA), "rgb", 8, 1},
      {"RGB LZW", WithCompression(PatternFrame(64, 40, 8, 3, PHOTOMETRIC_RGB), COMPRESSION_LZW), "rgb", 8, 0},
      {"RGB JPEG", WithCompression(PatternFrame(64, 48, 8, 3, PHOTOMETRIC_RGB), COMPRESSION_JPEG), "rgb", 8, 40},
      {"grey JPEG", WithCompression(PatternFrame(64, 48, 8, 1, PHOTOMETRIC_MINISBLACK), COMPRESSION_JPEG), "gray", 8,
       24},
      {"tiled RGB LZW", Tiled(WithCompression(PatternFrame(40, 35, 8, 3, PHOTOMETRIC_RGB), COMPRESSION_LZW)), "rgb", 8,
       0},
      {"RGB deflated in strips", WithCompression(PatternFrame(45, 33, 8, 3, PHOTOMETRIC_RGB), COMPRESSION_ADOBE_DEFLATE),
       "rgb", 8, 0},
      {"RGB deflated strip", DeflatedStrip(PatternFrame(45, 33, 8, 3, PHOTOMETRIC_RGB)), "rgb", 8, 0},
      {"RGB deflated strip with predictor", DeflatedStrip(PatternFrame(45, 33, 8, 3, PHOTOMETRIC_RGB), 2), "rgb", 8,
       0},
      {"8-bit grey deflated strip", DeflatedStrip(PatternFrame(50, 31, 8, 1, PHOTOMETRIC_MINISBLACK)), "gray", 8, 0},
      {"1-bit min-is-white deflated strip", DeflatedStrip(PatternFrame(61, 37, 1, 1, PHOTOMETRIC_MINISWHITE)), "gray",
       1, 0},
      {"4-bit palette deflated strip", DeflatedStrip(PatternFrame(41, 23, 4, 1, PHOTOMETRIC_PALETTE)), "index", 4, 0},
      {"RGBA deflated strip onto white",
       DeflatedStrip(WithAlpha(PatternFrame(45, 33, 8, 4, PHOTOMETRIC_RGB), EXTRASAMPLE_UNASSALPHA)), "rgb", 8, 1},
  };
}

// All four tools must be present; a single missing one makes the tests skip rather than fail.
bool HaveCheckers() {
  for (const char* tool : {"qpdf", "pdfinfo", "pdfimages", "mutool"})
    if (!HaveTool(tool)) return false;
  return true;
}

}  // namespace

TEST(ConvertsTiffLayouts, EachLayoutKeepsItsPixelsAndDepth) {
  if (!HaveCheckers()) GTEST_SKIP() << "skipped: qpdf, poppler-utils or mupdf-tools not installed";
  TempDir dir;
  // Every row reuses the same two paths in one directory, each conversion overwriting the previous
  // files.
  for (const LayoutCase& c : Layouts()) {
    SCOPED_TRACE(c.name);
    std::string tiff = dir.Path("in.tif"), pdf = dir.Path("out.pdf");
    ASSERT_TRUE(WriteTiff(tiff, {c.frame}));
    // Convert returns 1 on success throughout these tests.
    ASSERT_EQ(1, Convert(tiff, pdf, tiff2pdf::ConversionSettings()));
    EXPECT_EQ(0, writer_test::Run("qpdf --check '" + pdf + "' >/dev/null 2>&1"));
    std::string info = ToolOutput("pdfinfo '" + pdf + "'");
    EXPECT_EQ("1", InfoField(info, "Pages"));
    // The test expects the page size in points to equal the pixel count, so the 72 dpi render
    // below gives one pixel per sample.
    EXPECT_EQ(std::to_string(c.frame.width) + " x " + std::to_string(c.frame.height) + " pts",
              InfoField(info, "Page size"));
    std::vector<ImageRow> images = ListImages(pdf);
    ASSERT_EQ(1u, images.size());
    EXPECT_EQ(int(c.frame.width), images[0].width);
    EXPECT_EQ(int(c.frame.height), images[0].height);
    EXPECT_EQ(c.colour, images[0].colour);
    EXPECT_EQ(c.bitsPerComponent, images[0].bitsPerComponent);
    Rgb rendered;
    ASSERT_TRUE(RenderPage(pdf, 1, 72, rendered));
    // An empty string from Compare means every pixel matched within the row's tolerance.
    EXPECT_EQ("", Compare(ExpectedColours(c.frame), rendered, c.tolerance));
  }
}

// A frame that is one deflated strip of the page's own samples, or of their horizontal
// differences in 8-bit grey or RGB, goes into the PDF as it is, byte for byte; a
// predicted palette, or JPEG asked for, is decoded.
TEST(ConvertsTiffLayouts, DeflatedStripsAreCopiedAsTheyAre) {
  if (!HaveCheckers()) GTEST_SKIP() << "skipped: qpdf, poppler-utils or mupdf-tools not installed";
  struct {
    const char* name;
    TiffFrame frame;
    bool jpeg;
    bool copied;
  } cases[] = {
      {"RGB", DeflatedStrip(PatternFrame(300, 200, 8, 3, PHOTOMETRIC_RGB)), false, true},
      {"grey", DeflatedStrip(PatternFrame(300, 200, 8, 1, PHOTOMETRIC_MINISBLACK)), false, true},
      {"8-bit palette", DeflatedStrip(PatternFrame(300, 200, 8, 1, PHOTOMETRIC_PALETTE)), false, true},
      {"RGB with predictor", DeflatedStrip(PatternFrame(300, 200, 8, 3, PHOTOMETRIC_RGB), 2), false, true},
      {"grey with predictor", DeflatedStrip(PatternFrame(300, 200, 8, 1, PHOTOMETRIC_MINISBLACK), 2), false, true},
      {"8-bit palette with predictor", DeflatedStrip(PatternFrame(300, 200, 8, 1, PHOTOMETRIC_PALETTE), 2), false,
       false},
      {"RGB with JPEG asked", DeflatedStrip(PatternFrame(300, 200, 8, 3, PHOTOMETRIC_RGB)), true, false},
  };
  TempDir dir;
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    std::string tiff = dir.Path("strip.tif"), pdf = dir.Path("strip.pdf");
    ASSERT_TRUE(WriteTiff(tiff, {c.frame}));
    // These raw bytes are what must reappear unchanged inside the PDF when the converter copies
    // the strip.
    const std::string strip = FirstStrip(tiff);
    // More than 100 bytes, so a match in the PDF cannot be a chance hit of a short string.
    ASSERT_GT(strip.size(), 100u);
    tiff2pdf::ConversionSettings settings;
    settings.encoding.jpeg = c.jpeg;
    ASSERT_EQ(1, Convert(tiff, pdf, settings));
    EXPECT_EQ(0, writer_test::Run("qpdf --check '" + pdf + "' >/dev/null 2>&1"));
    // copied says whether the bytes must be found: true for plain and predicted RGB and grey and
    // for plain palette, false for predicted palette and whenever JPEG is asked for.
    EXPECT_EQ(ReadFile(pdf).find(strip) != std::string::npos, c.copied);
    std::vector<ImageRow> images = ListImages(pdf);
    ASSERT_EQ(1u, images.size());
    // pdfimages lists a JPEG stream as "jpeg"; every other case must stay a plain "image", whether
    // it was copied or decoded.
    EXPECT_EQ(images[0].encoding, c.jpeg ? "jpeg" : "image");
    // The JPEG case is lossy and Compare below is called without a tolerance, so its pixels are
    // not checked.
    if (c.jpeg) continue;
    Rgb rendered;
    ASSERT_TRUE(RenderPage(pdf, 1, 72, rendered));
    EXPECT_EQ("", Compare(ExpectedColours(c.frame), rendered));
  }
}

TEST(ConvertsTiffLayouts, MixedFramesGiveOnePageEachInOrder) {
  if (!HaveCheckers()) GTEST_SKIP() << "skipped: qpdf, poppler-utils or mupdf-tools not installed";
  TempDir dir;
  std::vector<TiffFrame> frames = {PatternFrame(30, 20, 8, 3, PHOTOMETRIC_RGB),
                                   PatternFrame(70, 15, 1, 1, PHOTOMETRIC_MINISWHITE),
                                   PatternFrame(25, 50, 8, 1, PHOTOMETRIC_PALETTE)};
  // At 144 dpi the 70 x 15 frame is 70 * 72 / 144 = 35 by 15 * 72 / 144 = 7.5 points, which is
  // what pdfinfo must report for page 2.
  frames[1].dpi = 144;  // half the size in points
  std::string tiff = dir.Path("mixed.tif"), pdf = dir.Path("mixed.pdf");
  ASSERT_TRUE(WriteTiff(tiff, frames));
  ASSERT_EQ(1, Convert(tiff, pdf, tiff2pdf::ConversionSettings()));
  // pdfinfo prints a "Page    N size" line for each page only within the range given by -f and -l.
  std::string info = ToolOutput("pdfinfo -f 1 -l 3 '" + pdf + "'");
  EXPECT_EQ("3", InfoField(info, "Pages"));
  EXPECT_EQ("30 x 20 pts", InfoField(info, "Page    1 size"));
  EXPECT_EQ("35 x 7.5 pts", InfoField(info, "Page    2 size"));
  EXPECT_EQ("25 x 50 pts", InfoField(info, "Page    3 size"));
  // Pages 1 and 3 are at 72 dpi, so a 72 dpi render gives one pixel per sample.
  for (int page : {1, 3}) {
    Rgb rendered;
    ASSERT_TRUE(RenderPage(pdf, page, 72, rendered));
    EXPECT_EQ("", Compare(ExpectedColours(frames[page - 1]), rendered)) << "page " << page;
  }
  Rgb second;
  // Page 2 is rendered at 144 dpi to restore its 70 x 15 pixels for a one-to-one compare.
  ASSERT_TRUE(RenderPage(pdf, 2, 144, second));
  EXPECT_EQ("", Compare(ExpectedColours(frames[1]), second));
}

TEST(ConvertsTiffLayouts, ResolutionSetsThePageSize) {
  if (!HaveTool("pdfinfo")) GTEST_SKIP() << "skipped: poppler-utils not installed";
  // Every case writes 1250 x 625 pixels: at 300 dpi that is 1250 * 72 / 300 = 300 by 150 points;
  // 118.11 pixels per centimetre is close to 300 dpi, and 1250 / 118.11 / 2.54 * 72 = 300.0016 is
  // printed as 300.001 while the height rounds to 150.
  struct {
    float dpi;
    uint16_t unit;
    const char* size;
  } cases[] = {
      {300, RESUNIT_INCH, "300 x 150 pts"},         // 1250 x 625 pixels at 300 dpi
      {0, RESUNIT_NONE, "937.5 x 468.75 pts"},      // no resolution: 96 dpi
      {118.11f, RESUNIT_CENTIMETER, "300.001 x 150 pts"},
  };
  TempDir dir;
  for (const auto& c : cases) {
    SCOPED_TRACE(c.size);
    std::string tiff = dir.Path("res.tif"), pdf = dir.Path("res.pdf");
    // The file is written directly with libtiff rather than WriteTiff, so the resolution tags can
    // be left out or given any unit.
    TIFF* out = TIFFOpen(tiff.c_str(), "w");
    ASSERT_TRUE(out);
    TIFFSetField(out, TIFFTAG_IMAGEWIDTH, 1250);
    TIFFSetField(out, TIFFTAG_IMAGELENGTH, 625);
    TIFFSetField(out, TIFFTAG_BITSPERSAMPLE, 1);
    TIFFSetField(out, TIFFTAG_PHOTOMETRIC, PHOTOMETRIC_MINISWHITE);
    // With RESUNIT_NONE only the unit tag is written, with no X or Y resolution.
    if (c.unit != RESUNIT_NONE) {
      TIFFSetField(out, TIFFTAG_XRESOLUTION, c.dpi);
      TIFFSetField(out, TIFFTAG_YRESOLUTION, c.dpi);
    }
    TIFFSetField(out, TIFFTAG_RESOLUTIONUNIT, c.unit);
    // At one bit per pixel, 1250 pixels pack into (1250 + 7) / 8 = 157 bytes per row, all zero
    // here.
    std::vector<uint8_t> row((1250 + 7) / 8, 0);
    for (uint32_t y = 0; y < 625; ++y) TIFFWriteScanline(out, row.data(), y, 0);
    TIFFClose(out);
    ASSERT_EQ(1, Convert(tiff, pdf, tiff2pdf::ConversionSettings()));
    std::string info = ToolOutput("pdfinfo '" + pdf + "'");
    EXPECT_EQ(c.size, InfoField(info, "Page size"));
  }
}

TEST(ConvertsTiffLayouts, PaperSizesCentreTheImageAndShrinkOnlyToFit) {
  if (!HaveTool("pdfinfo") || !HaveTool("mutool")) GTEST_SKIP() << "skipped: poppler-utils or mupdf-tools not installed";
  struct {
    const char* paper;
    uint32_t width, height;
    const char* size;
  } cases[] = {
      {"A4", 100, 200, "595.276 x 841.89 pts (A4)"},
      {"a4", 300, 100, "841.89 x 595.276 pts (A4)"},  // landscape image: paper turned
      {"LETTER", 100, 100, "612 x 792 pts (letter)"},
      {"Legal", 100, 100, "612 x 1008 pts"},
      {"a3", 100, 100, "841.89 x 1190.55 pts (A3)"},
      {"A5", 100, 100, "419.528 x 595.276 pts"},
      {"B4", 100, 100, "708.661 x 1000.63 pts"},
      {"b5", 100, 100, "498.898 x 708.661 pts"},
      {"", 100, 80, "100 x 80 pts"},
      {"Tabloid", 100, 80, "100 x 80 pts"},
  };
  TempDir dir;
  for (const auto& c : cases) {
    SCOPED_TRACE(c.paper);
    std::string tiff = dir.Path("paper.tif"), pdf = dir.Path("paper.pdf");
    TiffFrame frame = PatternFrame(c.width, c.height, 8, 1, PHOTOMETRIC_MINISBLACK);
    // Every sample set to 0 makes the image solid black, so counting black pixels on the page
    // measures the image.
    std::fill(frame.samples.begin(), frame.samples.end(), 0);
    ASSERT_TRUE(WriteTiff(tiff, {frame}));
    tiff2pdf::ConversionSettings settings;
    // An empty or unknown name, as in the "" and "Tabloid" rows, must leave the page at the
    // image's own size.
    settings.paperSize = c.paper;
    ASSERT_EQ(1, Convert(tiff, pdf, settings));
    std::string info = ToolOutput("pdfinfo '" + pdf + "'");
    EXPECT_EQ(c.size, InfoField(info, "Page size"));
    // The black image sits in the middle at its natural size.
    Rgb page;
    ASSERT_TRUE(RenderPage(pdf, 1, 72, page));
    int black = 0;
    // Counts pixels whose red channel is below 128, stepping over each RGB triple once.
    for (size_t i = 0; i < page.pixels.size(); i += 3) black += page.pixels[i] < 128;
    // The count may differ by twice the width plus the height, for pixels along the image's edges:
    // for 100 x 200 that is 600.
    EXPECT_NEAR(int(c.width * c.height), black, int(c.width + c.height) * 2);
    // Byte offset of the page's middle pixel; black there shows the image is centred.
    size_t centre = (size_t(page.height / 2) * page.width + page.width / 2) * 3;
    EXPECT_EQ(0, page.pixels[centre]);
  }
  // Too large for the paper: shrunk to its width, proportions kept.
  std::string tiff = dir.Path("big.tif"), pdf = dir.Path("big.pdf");
  // At 1190 points this landscape image is wider than the turned A4 page (841.89 points, rendered
  // as 842 pixels), so it must be shrunk to fit.
  TiffFrame frame = PatternFrame(1190, 500, 8, 1, PHOTOMETRIC_MINISBLACK);
  std::fill(frame.samples.begin(), frame.samples.end(), 0);
  ASSERT_TRUE(WriteTiff(tiff, {frame}));
  tiff2pdf::ConversionSettings settings;
  settings.paperSize = "A4";
  ASSERT_EQ(1, Convert(tiff, pdf, settings));
  Rgb page;
  ASSERT_TRUE(RenderPage(pdf, 1, 72, page));
  ASSERT_EQ(842, page.width);
  size_t row = size_t(page.height / 2) * page.width * 3;
  // Black at columns 1 and 840 of the middle row shows the image spans nearly the whole 842-pixel
  // width.
  EXPECT_EQ(0, page.pixels[row + 1 * 3]);
  EXPECT_EQ(0, page.pixels[row + 840 * 3]);
  int blackRows = 0;
  for (int y = 0; y < page.height; ++y) blackRows += page.pixels[(size_t(y) * page.width + 421) * 3] < 128;
  // Proportions kept: 500 * 842 / 1190 is 353 in integer arithmetic, and the black column at x 421
  // must be within 2 of that.
  EXPECT_NEAR(500 * 842 / 1190, blackRows, 2);
}

TEST(ConvertsTiffLayouts, JpegQualityAndSwitch) {
  if (!HaveTool("pdfimages")) GTEST_SKIP() << "skipped: poppler-utils not installed";
  TempDir dir;
  std::string tiff = dir.Path("photo.tif");
  ASSERT_TRUE(WriteTiff(tiff, {PatternFrame(300, 200, 8, 3, PHOTOMETRIC_RGB),
                               PatternFrame(300, 200, 1, 1, PHOTOMETRIC_MINISWHITE),
                               PatternFrame(300, 200, 8, 1, PHOTOMETRIC_PALETTE)}));
  // Converts with JPEG on at the given quality and returns the PDF's byte count, so the effect of
  // quality shows up as file size.
  auto sizeWith = [&](int quality, const std::string& name) {
    tiff2pdf::ConversionSettings settings;
    settings.encoding.jpeg = true;
    settings.encoding.jpegQuality = quality;
    std::string pdf = dir.Path(name);
    EXPECT_EQ(1, Convert(tiff, pdf, settings));
    return ReadFile(pdf).size();
  };
  size_t q10 = sizeWith(10, "q10.pdf"), q95 = sizeWith(95, "q95.pdf");
  // A lower quality must give a smaller file.
  EXPECT_LT(q10, q95);
  EXPECT_EQ(sizeWith(1, "q1.pdf"), sizeWith(-20, "q-20.pdf"));      // clamped to 1
  EXPECT_EQ(sizeWith(100, "q100.pdf"), sizeWith(500, "q500.pdf"));  // clamped to 100
  // JPEG only for the colour page; the bilevel and palette pages stay lossless.
  std::vector<ImageRow> images = ListImages(dir.Path("q10.pdf"));
  ASSERT_EQ(3u, images.size());
  EXPECT_EQ("jpeg", images[0].encoding);
  EXPECT_EQ("image", images[1].encoding);
  EXPECT_EQ("image", images[2].encoding);
  // Off again: every page lossless.
  tiff2pdf::ConversionSettings lossless;
  // Default settings leave JPEG off; only the first image is checked, since it is the RGB frame,
  // the only one that was JPEG coded above.
  ASSERT_EQ(1, Convert(tiff, dir.Path("off.pdf"), lossless));
  EXPECT_EQ("image", ListImages(dir.Path("off.pdf"))[0].encoding);
}
