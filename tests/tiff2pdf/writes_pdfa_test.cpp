// Files of the PDF/A road pass PDFBox Preflight's PDF/A-1b validation.
#include <gtest/gtest.h>
#include <tiffio.h>

#include "PageDrawing.h"
#include "writer_support.h"

using namespace writer_test;

namespace {

// Folder where Preflight and its dependencies' jars are looked for; HavePreflight checks only some
// of them before any test runs the validator.
const char kJava[] = "/usr/share/java";
const char kSans[] = "/usr/share/fonts/truetype/liberation/LiberationSans-Regular.ttf";
const char kZenHei[] = "/usr/share/fonts/truetype/wqy/wqy-zenhei.ttc";

// Builds a colon-separated classpath of the seven jars (no colon before the first), runs the
// PDF/A-1b validator on the file and returns its output; the path is single-quoted for the shell.
std::string Preflight(const std::string& pdf) {
  std::string jars;
  for (const char* jar : {"preflight", "pdfbox2", "fontbox2", "xmpbox", "commons-logging", "jaxb-api",
                          "javax.activation"})
    jars += std::string(jars.empty() ? "" : ":") + kJava + "/" + jar + ".jar";
  return ToolOutput("java -cp " + jars + " org.apache.pdfbox.preflight.Validator_A1b '" + pdf + "'");
}

// Checks only java and three of the seven jars; the pdfbox2, fontbox2, xmpbox and commons-logging
// jars are not checked here.
bool HavePreflight() {
  return HaveTool("java") && FileExists(std::string(kJava) + "/preflight.jar") &&
         FileExists(std::string(kJava) + "/jaxb-api.jar") && FileExists(std::string(kJava) + "/javax.activation.jar");
}

// A failed or missing run prints no success sentence, so anything but the validator's own verdict
// counts as invalid.
bool Valid(const std::string& report) { return report.find("is a valid PDF/A-1b file") != std::string::npos; }

}  // namespace

// One TIFF of five frames in different layouts (8-bit RGB, 1-bit min-is-white, 4-bit palette,
// 16-bit grey, and an RGB frame) is converted under four sets of information, and every result
// must pass.
TEST(WritesPdfa, EveryUnencryptedFileOfThePdfaRoadIsValid) {
  if (!HavePreflight())
    GTEST_SKIP() << "skipped: PDFBox Preflight (libpdfbox2-java, libjaxb-api-java, libactivation-java) not installed";
  TempDir dir;
  std::string tiff = dir.Path("in.tif");
  TiffFrame jpeg = PatternFrame(64, 48, 8, 3, PHOTOMETRIC_RGB);
  ASSERT_TRUE(WriteTiff(tiff, {PatternFrame(40, 30, 8, 3, PHOTOMETRIC_RGB),
                               PatternFrame(61, 37, 1, 1, PHOTOMETRIC_MINISWHITE),
                               PatternFrame(41, 23, 4, 1, PHOTOMETRIC_PALETTE),
                               PatternFrame(50, 31, 16, 1, PHOTOMETRIC_MINISBLACK), jpeg}));
  // Text goes only on page 1, and only with fonts that are installed, so font embedding is
  // exercised only where they exist.
  tiff2pdf::PageDrawing drawing;
  if (FileExists(kSans)) {
    int font = drawing.AddFont(ReadFile(kSans));
    drawing.DrawTextAt(1, 2, 20, "Stamp \xE2\x82\xAC", font, 10, 30);
  }
  if (FileExists(kZenHei)) {
    int font = drawing.AddFont(ReadFile(kZenHei), 1);
    drawing.DrawTextAt(1, 2, 28, "\xE6\x96\x87\xE6\xB3\x89 Mono", font, 10, 0);
  }
  // A 1 x 1 binary PPM held in memory; it is added twice, once plainly and once with a default
  // ColourKey, and drawn side by side on page 2.
  std::string picture = "P6 1 1 255\n\x10\x20\x30";
  int image = drawing.AddImage(reinterpret_cast<const uint8_t*>(picture.data()), picture.size());
  tiff2pdf::ColourKey key;
  int keyed = drawing.AddImage(reinterpret_cast<const uint8_t*>(picture.data()), picture.size(), key);
  drawing.DrawImage(2, image, 5, 5, 10, 10);
  drawing.DrawImage(2, keyed, 20, 5, 10, 10);
  drawing.DrawLine(3, 0, 0, 40, 20, 1, 10, 20, 30);
  drawing.DrawFillRectangle(3, 5, 5, 10, 10, 1, 200, 0, 0);

  // Only the second case carries the drawing; the fourth mixes control characters, CR/LF pairs and
  // a 0xFF byte that is not valid UTF-8.
  struct {
    const char* name;
    bool jpeg;
    tiff2pdf::DocumentInfo info;
    tiff2pdf::PageDrawing* drawing;
  } cases[] = {
      {"no information", false, {}, nullptr},
      {"all information, drawn items", false,
       {"Creator app", "An author", "The producer", "A title", "A subject", "one, two"}, &drawing},
      {"non-ASCII information, JPEG", true,
       {"Cr\xC3\xA9" "ateur", "\xE4\xBD\x9C\xE8\x80\x85", "P<&>", "T\xC3\xADtulo \"q\"", "S", "k\xC3\xAB"}, nullptr},
      {"control characters, returns and a malformed sequence", false,
       {"Cre\x01" "ator", "Au\tthor\x1F", "line\r\nbreak\rreturn", "Ti\x7Ftle\x0B", "Sub\xFFject", "k\n\x02"},
       nullptr},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    tiff2pdf::ConversionSettings settings;
    settings.pdfa = true;
    settings.info = c.info;
    settings.encoding.jpeg = c.jpeg;
    // Every case writes the same path, so each file is validated before the next conversion
    // overwrites it.
    std::string pdf = dir.Path("pdfa.pdf");
    ASSERT_EQ(1, Convert(tiff, pdf, settings, c.drawing));
    std::string report = Preflight(pdf);
    EXPECT_TRUE(Valid(report)) << report;
  }
  // The validator does fail a file without the claim.
  tiff2pdf::ConversionSettings plain;
  ASSERT_EQ(1, Convert(tiff, dir.Path("plain.pdf"), plain));
  EXPECT_FALSE(Valid(Preflight(dir.Path("plain.pdf"))));
}

TEST(WritesPdfa, InformationAppearsInInfoAndXmp) {
  if (!HaveTool("pdfinfo")) GTEST_SKIP() << "skipped: poppler-utils not installed";
  TempDir dir;
  std::string tiff = dir.Path("in.tif"), pdf = dir.Path("info.pdf");
  ASSERT_TRUE(WriteTiff(tiff, {PatternFrame(10, 10, 8, 3, PHOTOMETRIC_RGB)}));
  tiff2pdf::ConversionSettings settings;
  settings.pdfa = true;
  // Fields in the order Creator, Author, Producer, Title, Subject, Keywords, as the checks below
  // read them; Author and Subject are empty.
  settings.info = {"Creator app", "", "The producer", "T\xC3\xADtulo", "", "k1 k2"};
  ASSERT_EQ(1, Convert(tiff, pdf, settings));
  std::string info = ToolOutput("pdfinfo '" + pdf + "'");
  EXPECT_EQ("Creator app", InfoField(info, "Creator"));
  EXPECT_EQ("The producer", InfoField(info, "Producer"));
  EXPECT_EQ("T\xC3\xADtulo", InfoField(info, "Title"));
  EXPECT_EQ("k1 k2", InfoField(info, "Keywords"));
  EXPECT_EQ("", InfoField(info, "Author")) << "empty entries are left out";
  EXPECT_EQ("", InfoField(info, "Subject"));
  std::string xmp = ToolOutput("pdfinfo -meta '" + pdf + "'");
  EXPECT_NE(std::string::npos, xmp.find("<pdfaid:part>1</pdfaid:part>")) << xmp;
  EXPECT_NE(std::string::npos, xmp.find("<rdf:li xml:lang=\"x-default\">T\xC3\xADtulo</rdf:li>")) << xmp;
  // The author is empty, so no dc:creator element should be written at all.
  EXPECT_EQ(std::string::npos, xmp.find("dc:creator")) << xmp;
}

// Characters XML cannot carry leave both places; a return stays in both.
TEST(WritesPdfa, InfoAndXmpCarryTheSameCleanedTexts) {
  if (!HaveTool("pdfinfo")) GTEST_SKIP() << "skipped: poppler-utils not installed";
  TempDir dir;
  std::string tiff = dir.Path("in.tif"), pdf = dir.Path("info.pdf");
  ASSERT_TRUE(WriteTiff(tiff, {PatternFrame(10, 10, 8, 3, PHOTOMETRIC_RGB)}));
  tiff2pdf::ConversionSettings settings;
  settings.pdfa = true;
  // Expected: 0x01, 0x1B and 0x02 are dropped ("Author", "Title\ttab"), the tab and the returns
  // stay, and DEL (0x7F) is kept.
  settings.info = {"", "Au\x01thor\x1B", "", "Ti\x02tle\ttab", "one\r\ntwo\rthree", "\x7F"};
  ASSERT_EQ(1, Convert(tiff, pdf, settings));
  std::string info = ToolOutput("pdfinfo '" + pdf + "'");
  EXPECT_EQ("Author", InfoField(info, "Author")) << info;
  EXPECT_EQ("Title\ttab", InfoField(info, "Title")) << info;
  EXPECT_EQ("\x7F", InfoField(info, "Keywords")) << "DEL is a character XML allows";
  // qpdf in QDF mode without object streams leaves the Info dictionary as plain text, so its raw
  // strings can be searched.
  std::string bytes = ToolOutput("qpdf --qdf --object-streams=disable '" + pdf + "' -");
  // "one\r\ntwo\rthree" in UTF-16BE: the returns stay in Info.
  EXPECT_NE(std::string::npos, bytes.find("/Subject <feff006f006e0065000d000a00740077006f000d00740068007200650065>"))
      << bytes;
  std::string xmp = ToolOutput("pdfinfo -meta '" + pdf + "'");
  EXPECT_NE(std::string::npos, xmp.find("<rdf:li>Author</rdf:li>")) << xmp;
  EXPECT_NE(std::string::npos, xmp.find(">Title\ttab</rdf:li>")) << xmp;
  // In the XMP a carriage return becomes &#13; while the line feed stays literal, so "one\r\ntwo"
  // reads "one&#13;\ntwo".
  EXPECT_NE(std::string::npos, xmp.find(">one&#13;\ntwo&#13;three</rdf:li>")) << "and in the XMP, escaped" << xmp;
  EXPECT_EQ(std::string::npos, xmp.find("\xEF\xBF\xBD")) << "nothing became U+FFFD";
}
