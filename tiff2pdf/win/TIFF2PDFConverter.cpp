/*
 * Implements the converter class on Windows: option calls store JPEG choice and encryption in
 * members that every later TiffToPdf reuses, drawing calls collect items in a PageDrawing, and
 * TiffToPdf turns UTF-16 texts into UTF-8, builds conversion settings and runs the shared
 * conversion with WindowsFileAccess. Fonts come from GDI and images from files on disk.
 */
#include "TIFF2PDFConverter.h"

#include <windows.h>

#include "DebugLine.h"
#include "GdiFontData.h"
#include "WindowsFileAccess.h"
#include "WindowsText.h"

using tiff2pdf::WideToUtf8;

namespace {

// -1 for a null path or an unreadable file; otherwise the drawing's own result, with the colour
// key only when one is given.
long AddImageFile(tiff2pdf::PageDrawing& drawing, const wchar_t* path, const tiff2pdf::ColourKey* key) {
  std::string bytes;
  if (!path || !tiff2pdf::ReadWholeFile(path, bytes)) return -1;
  const uint8_t* data = reinterpret_cast<const uint8_t*>(bytes.data());
  return key ? drawing.AddImage(data, bytes.size(), *key) : drawing.AddImage(data, bytes.size());
}

}  // namespace

TIFF2PDFConverter::TIFF2PDFConverter() = default;
TIFF2PDFConverter::~TIFF2PDFConverter() = default;

void TIFF2PDFConverter::EnableForceJPEGCompression(int quality) {
  // The quality is stored as given.
  m_encoding.jpeg = true;
  m_encoding.jpegQuality = quality;
}

// Turns JPEG off without changing the stored quality.
void TIFF2PDFConverter::DsiableForceJPEGCompression() { m_encoding.jpeg = false; }

void TIFF2PDFConverter::SetEncryptionPasswords(const char* owner, const char* user) {
  // Passwords are converted from the ANSI code page to UTF-8 before being stored.
  m_encryption.SetPasswords(tiff2pdf::AnsiToUtf8(owner), tiff2pdf::AnsiToUtf8(user));
}

void TIFF2PDFConverter::SetEncryptionRC4_40bit(bool printing, bool editing, bool extraction, bool modifyAnnotations) {
  m_encryption.SetRc4_40bit(printing, editing, extraction, modifyAnnotations);
}

void TIFF2PDFConverter::SetEncryptionRC4_128bit(bool printing, bool highQualityPrinting, bool editing,
                                                bool extraction, bool modifyAnnotations, bool fillForms,
                                                bool extractText, bool assembleDocument) {
  m_encryption.SetRc4_128bit(printing, highQualityPrinting, editing, extraction, modifyAnnotations, fillForms,
                             extractText, assembleDocument);
}

int TIFF2PDFConverter::TiffToPdf(int conformance, const wchar_t* tiffPath, const wchar_t* pdfPath,
                                 const wchar_t* creator, const wchar_t* author, const wchar_t* producer,
                                 const wchar_t* title, const wchar_t* subject, const wchar_t* keywords,
                                 long long createdUtc) {
  // Null paths fail before any settings are built.
  if (!tiffPath || !pdfPath) return 0;
  tiff2pdf::ConversionSettings settings;
  settings.info = {WideToUtf8(creator), WideToUtf8(author),  WideToUtf8(producer),
                   WideToUtf8(title),   WideToUtf8(subject), WideToUtf8(keywords)};
  settings.encoding = m_encoding;
  // Any conformance value other than kTiffToPdfPdfA1b gives plain PDF.
  settings.pdfa = conformance == kTiffToPdfPdfA1b;
  // Unlike the free TIFF2PDF function, the encryption request is not cleared, so it holds for
  // every later conversion.
  settings.encryption = m_encryption.Settings();
  settings.createdUtc = createdUtc;
  tiff2pdf::WindowsFileAccess files;
  std::string error;
  int result = tiff2pdf::ConvertTiffFile(files, WideToUtf8(tiffPath), WideToUtf8(pdfPath), settings,
                                         m_drawing.IsEmpty() ? nullptr : &m_drawing, &error);
  // The failure reason goes only to the debugger.
  if (!result) DebugLine("tiff2pdf", "TiffToPdf: %s", error.c_str());
  return result;
}

long TIFF2PDFConverter::PdfAddFont(const wchar_t* name, bool bold, bool italic, const wchar_t*) {
  std::string bytes;
  uint32_t face = 0;
  // GDI gives the whole collection plus the face index for a collection font, which AddFont
  // receives unchanged.
  if (!name || !tiff2pdf::GdiFontFile(name, bold, italic, bytes, face)) return -1;
  return m_drawing.AddFont(std::move(bytes), face);
}

long TIFF2PDFConverter::PdfAddImageFromFile(const wchar_t* path) { return AddImageFile(m_drawing, path, nullptr); }

long TIFF2PDFConverter::PdfAddImageFromFile2(const wchar_t* path, int red, int green, int blue, int threshold) {
  tiff2pdf::ColourKey key;
  key.red = red;
  key.green = green;
  key.blue = blue;
  key.threshold = threshold;
  return AddImageFile(m_drawing, path, &key);
}

void TIFF2PDFConverter::PdfDrawFillRectangle(int page, long left, long top, long width, long height,
                                             long borderWidth, int red, int green, int blue) {
  m_drawing.DrawFillRectangle(page, left, top, width, height, borderWidth, red, green, blue);
}

void TIFF2PDFConverter::PdfDrawRectangle(int page, long left, long top, long width, long height, long borderWidth,
                                         int red, int green, int blue) {
  m_drawing.DrawRectangle(page, left, top, width, height, borderWidth, red, green, blue);
}

void TIFF2PDFConverter::PdfDrawLine(int page, long x1, long y1, long x2, long y2, int width, int red, int green,
                                    int blue) {
  m_drawing.DrawLine(page, x1, y1, x2, y2, width, red, green, blue);
}

void TIFF2PDFConverter::PdfDrawImage(int page, long imageId, long left, long top, double widthScale,
                                     double heightScale) {
  // The image identifier is narrowed to int for the drawing.
  m_drawing.DrawImage(page, int(imageId), left, top, widthScale, heightScale);
}

void TIFF2PDFConverter::PdfDrawText(int page, long x, long y, const wchar_t* text, int fontId, int size,
                                    int rotation) {
  // Text is stored as UTF-8; a null text becomes empty.
  m_drawing.DrawTextAt(page, x, y, WideToUtf8(text), fontId, size, rotation);
}

void TIFF2PDFConverter::PdfDrawTextAlign(int page, long x, long y, const wchar_t* text, int fontId, int size,
                                         int align) {
  m_drawing.DrawTextAlign(page, x, y, WideToUtf8(text), fontId, size, align);
}

void TIFF2PDFConverter::PdfEmbedFont(long fontId) {
  // Fonts are embedded at conversion anyway, so this call only reports an unknown identifier.
  if (!m_drawing.HasFont(int(fontId)))
    DebugLine("tiff2pdf", "PdfEmbedFont: no font %ld", fontId);
}

void TIFF2PDFConverter::PdfSetTextColor(int red, int green, int blue) { m_drawing.SetTextColor(red, green, blue); }
