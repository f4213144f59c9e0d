// The TIFF-to-PDF converter class: converts a TIFF file into a PDF/A-1b file (plain
// PDF 1.4 when encrypted), with JPEG compression, passwords and RC4 encryption that
// hold for every later conversion of the object, and items drawn over the pages.
// Texts are UTF-16; drawing positions are points from the page's top-left corner.
#pragma once

#include "EncryptionRequest.h"
#include "PageDrawing.h"
#include "TiffToPdfConversion.h"

// TiffToPdf's first argument.
const int kTiffToPdfPdfA1b = 1;  // claims PDF/A-1b unless the file is encrypted
const int kTiffToPdfPlain = 0;   // plain PDF 1.4

class TIFF2PDFConverter {
 public:
  TIFF2PDFConverter();
  ~TIFF2PDFConverter();
  TIFF2PDFConverter(const TIFF2PDFConverter&) = delete;
  TIFF2PDFConverter& operator=(const TIFF2PDFConverter&) = delete;

  // JPEG for grey and colour pages (quality clamped to 1..100), or Flate for all.
  void EnableForceJPEGCompression(int quality);
  void DsiableForceJPEGCompression();

  // 8-bit strings in the ANSI code page; an empty owner password is replaced by a
  // random one. A password with a character PDFDocEncoding lacks fails every conversion.
  void SetEncryptionPasswords(const char* owner, const char* user);
  void SetEncryptionRC4_40bit(bool printing, bool editing, bool extraction, bool modifyAnnotations);
  void SetEncryptionRC4_128bit(bool printing, bool highQualityPrinting, bool editing, bool extraction,
                               bool modifyAnnotations, bool fillForms, bool extractText, bool assembleDocument);

  // 1 when the complete PDF replaced pdfPath; 0 with nothing written otherwise.
  // conformance is kTiffToPdfPdfA1b or kTiffToPdfPlain; createdUtc is the
  // creation time in seconds since 1970, 0 for now.
  int TiffToPdf(int conformance, const wchar_t* tiffPath, const wchar_t* pdfPath, const wchar_t* creator,
                const wchar_t* author, const wchar_t* producer, const wchar_t* title, const wchar_t* subject,
                const wchar_t* keywords, long long createdUtc);

  // Identifiers from 1; -1 for a face GDI does not have or a file the imaging kit
  // cannot decode. The fourth argument of PdfAddFont is not used.
  long PdfAddFont(const wchar_t* name, bool bold, bool italic, const wchar_t* unused);
  long PdfAddImageFromFile(const wchar_t* path);
  // Pixels within threshold of the colour on every channel are left transparent.
  long PdfAddImageFromFile2(const wchar_t* path, int red, int green, int blue, int threshold);

  // Pages count from 1; colours are clamped to 0..255.
  void PdfDrawFillRectangle(int page, long left, long top, long width, long height, long borderWidth, int red,
                            int green, int blue);
  void PdfDrawRectangle(int page, long left, long top, long width, long height, long borderWidth, int red,
                        int green, int blue);
  void PdfDrawLine(int page, long x1, long y1, long x2, long y2, int width, int red, int green, int blue);
  // The image at its pixel size in points, times the scales.
  void PdfDrawImage(int page, long imageId, long left, long top, double widthScale, double heightScale);
  // Text on its baseline at x, y, turned anticlockwise by rotation degrees.
  void PdfDrawText(int page, long x, long y, const wchar_t* text, int fontId, int size, int rotation);
  // align 0, 1, 2: the text begins, is centred on, or ends at x.
  void PdfDrawTextAlign(int page, long x, long y, const wchar_t* text, int fontId, int size, int align);
  // Fonts are embedded as subsets of the glyphs drawn; this only reports an unknown id
  // to the debugger.
  void PdfEmbedFont(long fontId);
  // The colour of text drawn after this call.
  void PdfSetTextColor(int red, int green, int blue);

 private:
  tiff2pdf::ImageEncoding m_encoding;
  tiff2pdf::EncryptionRequest m_encryption;
  tiff2pdf::PageDrawing m_drawing;
};
