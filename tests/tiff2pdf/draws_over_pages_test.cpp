// Items drawn over the pages, rendered at 72 dpi so that a point is a pixel; text
// checked with pdftotext and pdffonts.
#include <gtest/gtest.h>
#include <tiffio.h>

#include "PageDrawing.h"
#include "writer_support.h"

using namespace writer_test;
using tiff2pdf::PageDrawing;

namespace {

// HaveCheckers requires this font file, so without it every test here skips.
const char kSans[] = "/usr/share/fonts/truetype/liberation/LiberationSans-Regular.ttf";
// A collection of three faces sharing 17 MB of glyphs (fonts-wqy-zenhei).
const char kZenHei[] = "/usr/share/fonts/truetype/wqy/wqy-zenhei.ttc";

struct Colour {
  int r, g, b;
};

// x and y must lie inside the page; the byte offset is (y * width + x) * 3.
Colour At(const Rgb& page, int x, int y) {
  const uint8_t* p = &page.pixels[(size_t(y) * page.width + x) * 3];
  return {p[0], p[1], p[2]};
}

bool Is(const Rgb& page, int x, int y, Colour c) {
  Colour a = At(page, x, y);
  return a.r == c.r && a.g == c.g && a.b == c.b;
}

// The box around the pixels that are not white.
struct Box {
  // These starting values let the first ink pixel set every edge; a box that finds no ink keeps
  // right at -1.
  int left = 1 << 30, top = 1 << 30, right = -1, bottom = -1;
};
// Scans columns x0 to x1 - 1 and rows y0 to y1 - 1, and returns inclusive edges around every pixel
// that is not pure white.
Box InkBox(const Rgb& page, int x0, int y0, int x1, int y1) {
  Box box;
  for (int y = y0; y < y1; ++y)
    for (int x = x0; x < x1; ++x)
      if (!Is(page, x, y, {255, 255, 255})) {
        box.left = std::min(box.left, x);
        box.right = std::max(box.right, x);
        box.top = std::min(box.top, y);
        box.bottom = std::max(box.bottom, y);
      }
  return box;
}

std::string WhitePages(const TempDir& dir, int pages) {
  // Writes the given number of copies of a 300 x 200 all-white grey frame into one TIFF and
  // returns its path.
  TiffFrame white = PatternFrame(300, 200, 8, 1, PHOTOMETRIC_MINISBLACK);
  std::fill(white.samples.begin(), white.samples.end(), 255);
  std::string tiff = dir.Path("white.tif");
  WriteTiff(tiff, std::vector<TiffFrame>(size_t(pages), white));
  return tiff;
}

// A 3 x 2 picture as a binary PPM: red, green, blue over black, white, yellow.
std::string SmallPicture() {
  // Header with type, width, height and maximum value, followed by raw bytes, three per pixel, row
  // by row.
  std::string ppm = "P6 3 2 255\n";
  const uint8_t pixels[] = {255, 0, 0, 0, 255, 0, 0, 0, 255, 0, 0, 0, 255, 255, 255, 255, 255, 0};
  ppm.append(reinterpret_cast<const char*>(pixels), sizeof pixels);
  return ppm;
}

bool HaveCheckers() {
  for (const char* tool : {"mutool", "pdftotext", "pdffonts", "qpdf"})
    if (!HaveTool(tool)) return false;
  return FileExists(kSans);
}

}  // namespace

TEST(DrawsOverPages, ShapesAndImagesLandWhereTheyWereAsked) {
  if (!HaveCheckers()) GTEST_SKIP() << "skipped: mupdf-tools, poppler-utils, qpdf or fonts-liberation not installed";
  TempDir dir;
  std::string tiff = WhitePages(dir, 2), pdf = dir.Path("shapes.pdf");
  PageDrawing drawing;
  std::string picture = SmallPicture();
  // Image ids count from 1 in the order the images are added.
  int image = drawing.AddImage(reinterpret_cast<const uint8_t*>(picture.data()), picture.size());
  tiff2pdf::ColourKey key;
  // The keyed copy must show the page through its green pixel, as the page 2 checks confirm.
  key.red = 0, key.green = 250, key.blue = 0, key.threshold = 10;  // the green pixel
  int keyed = drawing.AddImage(reinterpret_cast<const uint8_t*>(picture.data()), picture.size(), key);
  EXPECT_EQ(1, image);
  EXPECT_EQ(2, keyed);
  // Data that is not a readable picture gives -1 and takes no id.
  EXPECT_EQ(-1, drawing.AddImage(reinterpret_cast<const uint8_t*>("nothing"), 7));
  // Pages count from 1; the page 1 checks show this filled area covers x 10 to 40 and y 10 to 30,
  // measured from the top-left corner.
  drawing.DrawFillRectangle(1, 10, 10, 30, 20, 0, 255, 0, 0);
  // Outline only: the border at x 60 is blue while the inside at x 80 stays white.
  drawing.DrawRectangle(1, 60, 10, 40, 30, 2, 0, 0, 300);  // blue clamped to 255
  drawing.DrawLine(1, 10, 60, 190, 60, 3, 0, 128, 0);
  // A scale of 4 by 5 turns each of the picture's 3 x 2 pixels into a 4 x 5 block starting at 120,
  // 80.
  drawing.DrawImage(1, image, 120, 80, 4, 5);  // 12 x 10 points
  drawing.DrawImage(2, keyed, 20, 20, 10, 10);
  drawing.DrawImage(2, 99, 0, 0, 1, 1);         // no such image: left out
  drawing.DrawFillRectangle(3, 0, 0, 300, 200, 0, 0, 0, 0);  // no such page
  // Convert applies the drawing's queued items to the pages it writes.
  ASSERT_EQ(1, Convert(tiff, pdf, tiff2pdf::ConversionSettings(), &drawing));
  EXPECT_EQ(0, writer_test::Run("qpdf --check '" + pdf + "' >/dev/null 2>&1"));

  Rgb page;
  ASSERT_TRUE(RenderPage(pdf, 1, 72, page));
  EXPECT_TRUE(Is(page, 25, 20, {255, 0, 0}));
  EXPECT_TRUE(Is(page, 11, 11, {255, 0, 0}));
  EXPECT_TRUE(Is(page, 8, 8, {255, 255, 255}));
  EXPECT_TRUE(Is(page, 42, 32, {255, 255, 255}));
  EXPECT_TRUE(Is(page, 60, 25, {0, 0, 255}));  // left border
  EXPECT_TRUE(Is(page, 80, 25, {255, 255, 255}));
  EXPECT_TRUE(Is(page, 100, 60, {0, 128, 0}));
  // The 3-point line centred on y 60 must not reach row 56.
  EXPECT_TRUE(Is(page, 100, 56, {255, 255, 255}));
  EXPECT_TRUE(Is(page, 121, 81, {255, 0, 0}));    // top-left pixel of the picture
  EXPECT_TRUE(Is(page, 130, 82, {0, 0, 255}));    // top-right
  EXPECT_TRUE(Is(page, 130, 88, {255, 255, 0}));  // bottom-right
  EXPECT_TRUE(Is(page, 121, 88, {0, 0, 0}));      // bottom-left
  EXPECT_TRUE(Is(page, 132, 85, {255, 255, 255}));

  Rgb second;
  ASSERT_TRUE(RenderPage(pdf, 2, 72, second));
  // Drawn at scale 10, the picture's columns fill x 20 to 30, 30 to 40 and 40 to 50 and its rows y
  // 20 to 30 and 30 to 40, so each check samples the middle of one pixel.
  EXPECT_TRUE(Is(second, 25, 25, {255, 0, 0}));
  EXPECT_TRUE(Is(second, 35, 25, {255, 255, 255})) << "the keyed green pixel shows the page";
  EXPECT_TRUE(Is(second, 45, 25, {0, 0, 255}));
  EXPECT_TRUE(Is(second, 25, 35, {0, 0, 0}));
}

TEST(DrawsOverPages, TextStandsOnItsBaselineInTheEmbeddedFont) {
  if (!HaveCheckers()) GTEST_SKIP() << "skipped: mupdf-tools, poppler-utils, qpdf or fonts-liberation not installed";
  TempDir dir;
  std::string tiff = WhitePages(dir, 2), pdf = dir.Path("text.pdf");
  PageDrawing drawing;
  EXPECT_EQ(-1, drawing.AddFont("not a font"));
  int font = drawing.AddFont(ReadFile(kSans));
  // Font ids also start at 1; the failed add above took no id.
  ASSERT_EQ(1, font);
  EXPECT_TRUE(drawing.HasFont(font));
  EXPECT_FALSE(drawing.HasFont(2));
  drawing.SetTextColor(300, -5, 0);  // clamped: red
  // y is the baseline: the ink of "Hello" must end on row 49, just above y 50.
  drawing.DrawTextAt(1, 20, 50, "Hello", font, 20, 0);
  drawing.SetTextColor(0, 0, 0);
  // A 90-degree angle turns the text anticlockwise about its start at 250, 190, so the word climbs
  // upwards from that point.
  drawing.DrawTextAt(1, 250, 190, "Up", font, 20, 90);
  // The last argument sets the alignment at x: 1 centres the text (checked at 150), and 2 puts its
  // right edge there (checked at 280).
  drawing.DrawTextAlign(2, 150, 50, "Gr\xC3\xBC\xC3\x9F" "e", font, 20, 1);
  drawing.DrawTextAlign(2, 280, 100, "Right", font, 20, 2);
  drawing.DrawTextAt(2, 20, 150, "lost", 7, 20, 0);  // no such font
  ASSERT_EQ(1, Convert(tiff, pdf, tiff2pdf::ConversionSettings(), &drawing));

  EXPECT_NE(std::string::npos, ToolOutput("pdftotext -f 1 -l 1 '" + pdf + "' -").find("Hello"));
  std::string second = ToolOutput("pdftotext -f 2 -l 2 '" + pdf + "' -");
  EXPECT_NE(std::string::npos, second.find("Gr\xC3\xBC\xC3\x9F" "e")) << second;
  EXPECT_NE(std::string::npos, second.find("Right")) << second;
  EXPECT_EQ(std::string::npos, second.find("lost")) << second;
  std::string fonts = ToolOutput("pdffonts '" + pdf + "'");
  EXPECT_NE(std::string::npos, fonts.find("LiberationSans")) << fonts;
  // pdffonts' last three columns say the font is embedded, a subset and has a Unicode map.
  EXPECT_NE(std::string::npos, fonts.find("CID TrueType      Identity-H       yes yes yes")) << fonts;

  Rgb page;
  ASSERT_TRUE(RenderPage(pdf, 1, 72, page));
  Box hello = InkBox(page, 0, 0, 200, 100);
  EXPECT_NEAR(20, hello.left, 2);
  EXPECT_EQ(49, hello.bottom) << "no ink below the baseline for these letters";
  EXPECT_NEAR(50 - 15, hello.top, 2);  // cap height of 20-point text
  // Row 42 crosses the first letter's left stem; either the leftmost ink column or the next one
  // must be pure red from the clamped colour.
  EXPECT_TRUE(Is(page, hello.left + 1, 42, {255, 0, 0}) || Is(page, hello.left, 42, {255, 0, 0}));
  Box up = InkBox(page, 200, 100, 300, 200);
  EXPECT_GT(up.bottom - up.top, up.right - up.left) << "turned anticlockwise, the word runs upwards";
  EXPECT_NEAR(190, up.bottom, 4);
  EXPECT_LE(up.right, 250 + 5) << "only the descender of p reaches past the baseline";
  EXPECT_LT(up.left, 250 - 10);

  Rgb two;
  ASSERT_TRUE(RenderPage(pdf, 2, 72, two));
  Box centred = InkBox(two, 0, 0, 300, 60);
  EXPECT_NEAR(150, (centred.left + centred.right) / 2.0, 2);
  Box right = InkBox(two, 0, 70, 300, 110);
  EXPECT_NEAR(280, right.right, 2);
  // A box with no ink keeps right at -1, so right + 1 is 0 when nothing was drawn below y 120.
  EXPECT_EQ(0u, InkBox(two, 0, 120, 300, 200).right + 1) << "text in an unknown font is left out";
}

TEST(DrawsOverPages, EveryLaterConversionDrawsTheQueuedItems) {
  if (!HaveCheckers()) GTEST_SKIP() << "skipped: mupdf-tools, poppler-utils, qpdf or fonts-liberation not installed";
  TempDir dir;
  std::string tiff = WhitePages(dir, 1);
  PageDrawing drawing;
  drawing.DrawFillRectangle(1, 0, 0, 10, 10, 0, 0, 0, 0);
  // The same drawing serves both files: a conversion must not use up its queued items.
  for (const char* name : {"first.pdf", "second.pdf"}) {
    ASSERT_EQ(1, Convert(tiff, dir.Path(name), tiff2pdf::ConversionSettings(), &drawing));
    Rgb page;
    ASSERT_TRUE(RenderPage(dir.Path(name), 1, 72, page));
    EXPECT_TRUE(Is(page, 5, 5, {0, 0, 0})) << name;
  }
}

// One stamp embeds only its glyphs: a subset named with its tag, the text still
// extractable, the file a small part of the font's size. The collection's second face
// is read from its own table directory.
TEST(DrawsOverPages, FontsAreEmbeddedAsSubsetsOfTheGlyphsShown) {
  if (!HaveCheckers() || !FileExists(kZenHei))
    GTEST_SKIP() << "skipped: mupdf-tools, poppler-utils, qpdf, fonts-liberation or fonts-wqy-zenhei not installed";
  TempDir dir;
  std::string tiff = WhitePages(dir, 1);
  std::string collection = ReadFile(kZenHei);
  {
    PageDrawing drawing;
    // Face indexes count from 0, so 3 lies past the collection's last face.
    EXPECT_EQ(-1, drawing.AddFont(collection, 3)) << "the collection has three faces";
    EXPECT_EQ(-1, drawing.AddFont(ReadFile(kSans), 1)) << "a font file has only face 0";
  }
  struct {
    const char* name;
    std::string font;
    uint32_t face;
    const char* text;
    const char* postScriptName;
  } cases[] = {
      {"Liberation Sans", ReadFile(kSans), 0, "Stamp 42", "LiberationSans"},
      {"the collection's Mono face", collection, 1, "\xE6\x96\x87\xE6\xB3\x89\xE9\xA9\xBF Mono 7",
       "WenQuanYiZenHeiMono"},
      {"the collection's first face", collection, 0, "\xE6\xAD\xA3\xE9\xBB\x91", "WenQuanYiZenHei"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    PageDrawing drawing;
    int font = drawing.AddFont(c.font, c.face);
    ASSERT_EQ(1, font);
    drawing.DrawTextAt(1, 20, 50, c.text, font, 20, 0);
    std::string pdf = dir.Path("stamp.pdf");
    ASSERT_EQ(1, Convert(tiff, pdf, tiff2pdf::ConversionSettings(), &drawing));
    EXPECT_EQ(0, writer_test::Run("qpdf --check '" + pdf + "' >/dev/null 2>&1"));
    std::string fonts = ToolOutput("pdffonts '" + pdf + "'");
    // A subset's font name is the tag, then '+', then the PostScript name, so "+name " with the
    // trailing space matches only the subset.
    EXPECT_NE(std::string::npos, fonts.find(std::string("+") + c.postScriptName + " ")) << fonts;
    EXPECT_NE(std::string::npos, fonts.find("CID TrueType      Identity-H       yes yes yes")) << fonts;
    std::string text = ToolOutput("pdftotext '" + pdf + "' -");
    EXPECT_NE(std::string::npos, text.find(c.text)) << text;
    Rgb page;
    ASSERT_TRUE(RenderPage(pdf, 1, 72, page));
    Box ink = InkBox(page, 0, 0, 300, 100);
    EXPECT_NEAR(20, ink.left, 3) << "the subset's glyphs are drawn";
    EXPECT_GT(ink.right, 50);
    size_t size = ReadFile(pdf).size();
    // The sizes are printed for the test log; the check is the line below.
    printf("%s: one stamp, %zu bytes of PDF from a font file of %zu bytes\n", c.name, size, c.font.size());
    // The whole PDF must be under a tenth of the font file, which holds only if just the glyphs
    // shown are embedded.
    EXPECT_LT(size * 10, c.font.size());
  }
}
