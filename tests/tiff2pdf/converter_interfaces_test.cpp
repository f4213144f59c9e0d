// The two converter interfaces as the control calls them, under Wine: ANSI and UTF-16
// paths, the C functions' process-wide settings, the class's settings per object,
// fonts found through GDI. The output is read back with the document reader.
#include <gtest/gtest.h>
#include <tiffio.h>
#include <windows.h>

#include <string>
#include <vector>

#include "OmviraPDFReader.h"
#include "TIFF2PDFConverter.h"
#include "omviratiff2pdf.h"

namespace {

// GetTempPathA ends the path with a backslash. The process id keeps concurrent test processes
// apart, a failure of CreateDirectoryA on an existing folder is ignored, and the trailing
// backslash lets callers append file names directly.
std::string TempFolder() {
  char base[MAX_PATH];
  GetTempPathA(MAX_PATH, base);
  std::string folder = std::string(base) + "tiff2pdf-interfaces-" + std::to_string(GetCurrentProcessId());
  CreateDirectoryA(folder.c_str(), nullptr);
  return folder + "\\";
}

std::wstring Wide(const std::string& ansi) {
  std::wstring out(ansi.size(), L'\0');
  // A CP_ACP byte string never yields more UTF-16 units than it has bytes, so the buffer is large
  // enough; it is then cut to the count returned, and a conversion failure returns 0, which gives
  // an empty string.
  out.resize(size_t(MultiByteToWideChar(CP_ACP, 0, ansi.data(), int(ansi.size()), &out[0], int(out.size()))));
  return out;
}

// Grey pages of the given sizes at 72 dpi, white.
void WriteWhiteTiff(const std::string& path, const std::vector<std::pair<int, int>>& sizes) {
  TIFF* tiff = TIFFOpen(path.c_str(), "w");
  // ASSERT_NE inside a void helper returns only from this helper; the calling test carries on.
  ASSERT_NE(nullptr, tiff);
  for (auto size : sizes) {
    TIFFSetField(tiff, TIFFTAG_IMAGEWIDTH, size.first);
    TIFFSetField(tiff, TIFFTAG_IMAGELENGTH, size.second);
    TIFFSetField(tiff, TIFFTAG_BITSPERSAMPLE, 8);
    TIFFSetField(tiff, TIFFTAG_SAMPLESPERPIXEL, 1);
    TIFFSetField(tiff, TIFFTAG_PHOTOMETRIC, PHOTOMETRIC_MINISBLACK);
    TIFFSetField(tiff, TIFFTAG_XRESOLUTION, 72.0f);
    TIFFSetField(tiff, TIFFTAG_YRESOLUTION, 72.0f);
    TIFFSetField(tiff, TIFFTAG_RESOLUTIONUNIT, RESUNIT_INCH);
    // With MINISBLACK photometry, 255 is white.
    std::vector<uint8_t> row(size_t(size.first), 255);
    for (int y = 0; y < size.second; ++y) TIFFWriteScanline(tiff, row.data(), uint32_t(y), 0);
    // Each directory is one page. At 72 dpi one pixel is one point, so a 300 x 200 page is 300 x
    // 200 points.
    TIFFWriteDirectory(tiff);
  }
  TIFFClose(tiff);
}

std::string FileBytes(const std::string& path) {
  std::string bytes;
  // Returns an empty string when the file cannot be opened. Reading in binary mode lets the tests
  // search for PDF tokens in the raw bytes.
  if (FILE* file = fopen(path.c_str(), "rb")) {
    char buffer[65536];
    size_t n;
    while ((n = fread(buffer, 1, sizeof buffer, file)) > 0) bytes.append(buffer, n);
    fclose(file);
  }
  return bytes;
}

// Dark pixels of a page rendered at 72 dpi inside a rectangle.
int InkIn(OmviraPDFReader& reader, int page, RECT area) {
  // Rendering at 72 dpi makes pixel coordinates equal the page's points. A result of -1 for a
  // failed render is kept apart from a count of 0.
  HBITMAP bitmap = reader.getPDFHBITMAP(page, 72);
  if (!bitmap) return -1;
  DIBSECTION dib = {};
  GetObject(bitmap, sizeof dib, &dib);
  int ink = 0;
  const uint8_t* bits = static_cast<const uint8_t*>(dib.dsBm.bmBits);
  // The loop reads the first byte of each 3-byte pixel and counts it as ink below 128. The
  // rectangle is clipped to the bitmap's size.
  for (LONG y = area.top; y < area.bottom && y < dib.dsBm.bmHeight; ++y)
    for (LONG x = area.left; x < area.right && x < dib.dsBm.bmWidth; ++x)
      ink += bits[y * dib.dsBm.bmWidthBytes + x * 3] < 128;
  DeleteObject(bitmap);
  return ink;
}

class ConverterInterfaces : public ::testing::Test {
 protected:
  // The C functions keep their settings for the whole process, so each test starts from these
  // settings, whatever the test before it left behind.
  void SetUp() override {
    m_folder = TempFolder();
    m_tiff = m_folder + "pages.tif";
    WriteWhiteTiff(m_tiff, {{300, 200}, {200, 300}});
    // Back to the library's starting settings.
    EnableZipCompression(true);
    EnableJPEGCompression(false, 75);
    SetPaperSize("");
  }
  void TearDown() override {
    WIN32_FIND_DATAA found;
    HANDLE search = FindFirstFileA((m_folder + "*").c_str(), &found);
    if (search != INVALID_HANDLE_VALUE) {
      // Every entry found is deleted. The entries for "." and ".." are directories, so DeleteFileA
      // does nothing with them, and RemoveDirectoryA then succeeds only on the emptied folder.
      do DeleteFileA((m_folder + found.cFileName).c_str());
      while (FindNextFileA(search, &found));
      FindClose(search);
    }
    RemoveDirectoryA(m_folder.c_str());
  }

  std::string m_folder;
  std::string m_tiff;
};

}  // namespace

TEST_F(ConverterInterfaces, CFunctionsWriteEveryPageWithTheInformation) {
  std::string pdf = m_folder + "c road.pdf";
  // Creator and Subject are passed but not read back below.
  ASSERT_EQ(1, TIFF2PDF(m_tiff.c_str(), pdf.c_str(), "Creator", "Producer", "Author", "Title", "Subject", "Keys"));
  OmviraPDFReader reader;
  ASSERT_TRUE(reader.openDocument(pdf.c_str(), nullptr));
  EXPECT_EQ(2, reader.getPageCount());
  EXPECT_STREQ("Title", reader.getTitle());
  EXPECT_STREQ("Author", reader.getAuthor());
  EXPECT_STREQ("Producer", reader.getProducer());
  EXPECT_STREQ("Keys", reader.getKeyword());
  EXPECT_FALSE(reader.IsEncrypted());
  reader.closeDocument();
  // "pdfaid" is the namespace of the PDF/A identification in XMP metadata.
  EXPECT_EQ(std::string::npos, FileBytes(pdf).find("pdfaid")) << "the C road makes plain PDF";
}

TEST_F(ConverterInterfaces, CFunctionsEncryptOnlyTheNextFile) {
  std::string first = m_folder + "first.pdf", second = m_folder + "second.pdf";
  // These settings apply to the next TIFF2PDF call only; the second conversion below, made without
  // resetting them, must come out unencrypted.
  SetEncryptionPasswords("own", "usr");
  SetEncryptionRC4_40bit(true, false, false, false);
  ASSERT_EQ(1, TIFF2PDF(m_tiff.c_str(), first.c_str(), "", "", "", "", "", ""));
  ASSERT_EQ(1, TIFF2PDF(m_tiff.c_str(), second.c_str(), "", "", "", "", "", ""));
  OmviraPDFReader reader;
  // A user password is set, so opening with no password fails.
  EXPECT_FALSE(reader.openDocument(first.c_str(), nullptr));
  ASSERT_TRUE(reader.openDocument(first.c_str(), "usr"));
  EXPECT_TRUE(reader.IsEncrypted());
  EXPECT_EQ(2, reader.getPageCount());
  // Revision 2 of the standard security handler is the 40-bit RC4 scheme.
  EXPECT_NE(std::string::npos, FileBytes(first).find("/R 2")) << "40-bit: revision 2";
  ASSERT_TRUE(reader.openDocument(second.c_str(), nullptr));
  EXPECT_FALSE(reader.IsEncrypted());

  // One password alone still encrypts: 128-bit, the user password opening it.
  std::string single = m_folder + "single.pdf";
  SetEncryptionPasswords("", "usr");
  ASSERT_EQ(1, TIFF2PDF(m_tiff.c_str(), single.c_str(), "", "", "", "", "", ""));
  EXPECT_FALSE(reader.openDocument(single.c_str(), nullptr));
  EXPECT_TRUE(reader.openDocument(single.c_str(), "usr"));
  EXPECT_NE(std::string::npos, FileBytes(single).find("/R 3"));
}

TEST_F(ConverterInterfaces, CFunctionsKeepCompressionAndPaperSize) {
  std::string jpeg = m_folder + "jpeg.pdf", flate = m_folder + "flate.pdf", a4 = m_folder + "a4.pdf";
  // The /DCTDecode filter in the file shows that JPEG was used.
  EnableJPEGCompression(true, 50);
  ASSERT_EQ(1, TIFF2PDF(m_tiff.c_str(), jpeg.c_str(), "", "", "", "", "", ""));
  EXPECT_NE(std::string::npos, FileBytes(jpeg).find("/DCTDecode"));
  // Only the switch matters here; the quality argument is passed unchanged.
  EnableJPEGCompression(false, 50);
  ASSERT_EQ(1, TIFF2PDF(m_tiff.c_str(), flate.c_str(), "", "", "", "", "", ""));
  EXPECT_EQ(std::string::npos, FileBytes(flate).find("/DCTDecode")) << "JPEG switched off again";
  // A4 is 210 x 297 mm, which is 595.2756 x 841.8898 points. The 300 x 200 first page gets the
  // landscape box and the 200 x 300 second page the portrait box.
  SetPaperSize("a4");
  ASSERT_EQ(1, TIFF2PDF(m_tiff.c_str(), a4.c_str(), "", "", "", "", "", ""));
  std::string bytes = FileBytes(a4);
  EXPECT_NE(std::string::npos, bytes.find("/MediaBox [0 0 841.8898 595.2756]")) << "landscape first page";
  EXPECT_NE(std::string::npos, bytes.find("/MediaBox [0 0 595.2756 841.8898]"));
}

TEST_F(ConverterInterfaces, AFailedConversionLeavesTheOldFile) {
  std::string pdf = m_folder + "kept.pdf";
  FILE* old = fopen(pdf.c_str(), "wb");
  // A file with known contents, to show that each failed conversion below leaves it untouched.
  fputs("old", old);
  fclose(old);
  std::string missing = m_folder + "absent.tif";
  EXPECT_EQ(0, TIFF2PDF(missing.c_str(), pdf.c_str(), "", "", "", "", "", ""));
  EXPECT_EQ("old", FileBytes(pdf));
  TIFF2PDFConverter converter;
  // The folder does not exist, so the output file cannot be created there.
  std::string noFolder = m_folder + "no such folder\\out.pdf";
  EXPECT_EQ(0, converter.TiffToPdf(kTiffToPdfPdfA1b, Wide(m_tiff).c_str(), Wide(noFolder).c_str(), L"", L"", L"",
                                   L"", L"", L"", 0));
  EXPECT_EQ(0, converter.TiffToPdf(kTiffToPdfPdfA1b, Wide(missing).c_str(), Wide(pdf).c_str(), L"", L"", L"", L"",
                                   L"", L"", 0));
  EXPECT_EQ("old", FileBytes(pdf));
}

TEST_F(ConverterInterfaces, ClassKeepsItsSettingsForEveryConversion) {
  TIFF2PDFConverter converter;
  converter.SetEncryptionPasswords("own", "usr");
  // These settings belong to this object and apply to both of its conversions below; the second
  // file is checked for both the encryption and the JPEG.
  converter.SetEncryptionRC4_128bit(true, true, false, false, false, false, true, false);
  converter.EnableForceJPEGCompression(80);
  // A UTF-16 name the ANSI code page may not hold.
  std::wstring unicode = Wide(m_folder) + L"\x6587\x66F8 \x00E9.pdf";
  std::string second = m_folder + "second.pdf";
  ASSERT_EQ(1, converter.TiffToPdf(kTiffToPdfPdfA1b, Wide(m_tiff).c_str(), unicode.c_str(), L"C", L"A", L"P",
                                   L"T\x00EDtulo", L"S", L"K", 0));
  ASSERT_EQ(1, converter.TiffToPdf(kTiffToPdfPdfA1b, Wide(m_tiff).c_str(), Wide(second).c_str(), L"", L"", L"", L"",
                                   L"", L"", 0));
  // The file exists under its UTF-16 name.
  EXPECT_NE(INVALID_FILE_ATTRIBUTES, GetFileAttributesW(unicode.c_str()));
  OmviraPDFReader reader;
  EXPECT_FALSE(reader.openDocument(second.c_str(), nullptr));
  ASSERT_TRUE(reader.openDocument(second.c_str(), "usr"));
  EXPECT_EQ(2, reader.getPageCount());
  std::string bytes = FileBytes(second);
  EXPECT_NE(std::string::npos, bytes.find("/DCTDecode"));
  // PDF/A-1 does not allow encryption, so no claim is written even though kTiffToPdfPdfA1b is
  // asked for.
  EXPECT_EQ(std::string::npos, bytes.find("pdfaid")) << "encrypted: no PDF/A claim";

  // A new object has none of the first object's settings: no encryption and no JPEG.
  TIFF2PDFConverter plain;
  std::string pdfa = m_folder + "pdfa.pdf";
  ASSERT_EQ(1, plain.TiffToPdf(kTiffToPdfPdfA1b, Wide(m_tiff).c_str(), Wide(pdfa).c_str(), L"", L"", L"", L"", L"",
                               L"", 0));
  bytes = FileBytes(pdfa);
  // This is the XMP entry that claims PDF/A part 1.
  EXPECT_NE(std::string::npos, bytes.find("<pdfaid:part>1</pdfaid:part>"));
  EXPECT_EQ(std::string::npos, bytes.find("/DCTDecode"));
  std::string unclaimed = m_folder + "plain.pdf";
  ASSERT_EQ(1, plain.TiffToPdf(kTiffToPdfPlain, Wide(m_tiff).c_str(), Wide(unclaimed).c_str(), L"", L"", L"", L"",
                               L"", L"", 0));
  EXPECT_EQ(std::string::npos, FileBytes(unclaimed).find("pdfaid"));
}

TEST_F(ConverterInterfaces, FontsByFaceThroughGdiAndDrawnText) {
  TIFF2PDFConverter converter;
  // An unknown face is refused with -1.
  EXPECT_EQ(-1, converter.PdfAddFont(L"No Such Face At All", false, false, nullptr));
  long font = converter.PdfAddFont(L"Arial", false, false, nullptr);
  if (font == -1) GTEST_SKIP() << "skipped: GDI gives no TrueType data for Arial (fonts-liberation not mapped)";
  // The test expects the first font and the first image added to this converter to get 1 and 2.
  EXPECT_EQ(1, font);
  EXPECT_EQ(-1, converter.PdfAddImageFromFile(Wide(m_folder + "absent.bmp").c_str()));
  // Appending "x" names a file that does not exist, so this is refused just as the missing bitmap
  // is.
  EXPECT_EQ(-1, converter.PdfAddImageFromFile(Wide(m_tiff + "x").c_str()));
  long image = converter.PdfAddImageFromFile(Wide(m_tiff).c_str());  // the kit decodes TIFF too
  EXPECT_EQ(2, image);
  converter.PdfSetTextColor(0, 0, 0);
  // Pages here count from 1, while the reader counts from 0: text drawn on page 1 is checked below
  // at reader page 0, and page 2 at reader page 1.
  converter.PdfDrawText(1, 20, 50, L"Hello \x00FC", int(font), 20, 0);
  converter.PdfDrawTextAlign(2, 100, 50, L"Centre", int(font), 20, 1);
  converter.PdfDrawFillRectangle(2, 10, 200, 50, 50, 0, 0, 0, 0);
  // Embedding the font writes a /FontFile2 TrueType stream and a /ToUnicode map; both are checked
  // below.
  converter.PdfEmbedFont(font);
  std::string pdf = m_folder + "drawn.pdf";
  ASSERT_EQ(1, converter.TiffToPdf(kTiffToPdfPdfA1b, Wide(m_tiff).c_str(), Wide(pdf).c_str(), L"", L"", L"", L"",
                                   L"", L"", 0));
  std::string bytes = FileBytes(pdf);
  EXPECT_NE(std::string::npos, bytes.find("/FontFile2"));
  EXPECT_NE(std::string::npos, bytes.find("/ToUnicode"));
  OmviraPDFReader reader;
  ASSERT_TRUE(reader.openDocument(pdf.c_str(), nullptr));
  EXPECT_GT(InkIn(reader, 0, {20, 30, 120, 50}), 50) << "text above the baseline";
  // Nothing is drawn below y = 60 on the first page, so any ink counted there would be misplaced
  // text.
  EXPECT_EQ(0, InkIn(reader, 0, {0, 60, 300, 200}));
  EXPECT_GT(InkIn(reader, 1, {50, 30, 150, 50}), 50);
  // Exactly 50 * 50 dark pixels means the filled square covers its whole rectangle.
  EXPECT_EQ(50 * 50, InkIn(reader, 1, {10, 200, 60, 250}));
}

// A face of a collection (.ttc) is read through GDI from the whole collection and
// embedded as a subset; a stamp in a 17 MB collection stays small.
TEST_F(ConverterInterfaces, CollectionFacesThroughGdiAreEmbeddedAsSubsets) {
  TIFF2PDFConverter converter;
  long font = converter.PdfAddFont(L"WenQuanYi Zen Hei Mono", false, false, nullptr);
  if (font == -1) GTEST_SKIP() << "skipped: GDI has no face WenQuanYi Zen Hei Mono (fonts-wqy-zenhei not installed)";
  converter.PdfSetTextColor(0, 0, 0);
  converter.PdfDrawText(1, 20, 50, L"\x6587\x6CC9 Mono", int(font), 20, 0);
  std::string pdf = m_folder + "collection.pdf";
  ASSERT_EQ(1, converter.TiffToPdf(kTiffToPdfPdfA1b, Wide(m_tiff).c_str(), Wide(pdf).c_str(), L"", L"", L"", L"",
                                   L"", L"", 0));
  std::string bytes = FileBytes(pdf);
  // The "+" follows the subset tag that prefixes a subset font's name.
  EXPECT_NE(std::string::npos, bytes.find("+WenQuanYiZenHeiMono ")) << "the Mono face, as a subset";
  EXPECT_NE(std::string::npos, bytes.find("/CIDSet"));
  // Staying under 100,000 bytes shows that only the used glyphs, not the whole collection, were
  // embedded.
  EXPECT_LT(bytes.size(), size_t(100000));
  printf("one stamp in WenQuanYi Zen Hei Mono: %zu bytes of PDF\n", bytes.size());
  OmviraPDFReader reader;
  ASSERT_TRUE(reader.openDocument(pdf.c_str(), nullptr));
  EXPECT_GT(InkIn(reader, 0, {20, 30, 140, 50}), 50) << "the subset's glyphs are drawn";
}

// Passwords reach the security handler as given, or the conversion fails and writes
// nothing: the euro sign of the ANSI code page is no character PDFDocEncoding shares
// with Latin-1.
TEST_F(ConverterInterfaces, PasswordsAreCarriedAsGivenOrRefused) {
  std::string pdf = m_folder + "latin1.pdf";
  // Byte 0xE9 is é in Latin-1, which PDFDocEncoding shares.
  SetEncryptionPasswords("", "\xE9t\xE9");
  ASSERT_EQ(1, TIFF2PDF(m_tiff.c_str(), pdf.c_str(), "", "", "", "", "", ""));
  OmviraPDFReader reader;
  // "?t?" is what a lossy conversion of the password would give; it must not open the file.
  EXPECT_FALSE(reader.openDocument(pdf.c_str(), "?t?"));
  EXPECT_TRUE(reader.openDocument(pdf.c_str(), "\xE9t\xE9"));
  reader.closeDocument();

  std::string refused = m_folder + "refused.pdf";
  // The same character is refused as a user password through the C functions and as an owner
  // password through the class, and each call returns 0.
  SetEncryptionPasswords("", "\x80" "5");
  EXPECT_EQ(0, TIFF2PDF(m_tiff.c_str(), refused.c_str(), "", "", "", "", "", ""));
  TIFF2PDFConverter converter;
  converter.SetEncryptionPasswords("\x80", "usr");
  EXPECT_EQ(0, converter.TiffToPdf(kTiffToPdfPdfA1b, Wide(m_tiff).c_str(), Wide(refused).c_str(), L"", L"", L"",
                                   L"", L"", L"", 0));
  // Neither refused conversion created the file.
  EXPECT_EQ(INVALID_FILE_ATTRIBUTES, GetFileAttributesA(refused.c_str()));
}
