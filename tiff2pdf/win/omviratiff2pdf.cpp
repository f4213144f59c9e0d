/*
 * Implements the free converter functions: their compression, paper size and encryption settings
 * live in one process-wide object that every call shares. TIFF2PDF copies them into the conversion
 * settings, clears the encryption request, and runs the shared conversion with ANSI strings turned
 * into UTF-8, with no page drawing.
 */
#include "omviratiff2pdf.h"

#include <windows.h>

#include "DebugLine.h"
#include "EncryptionRequest.h"
#include "TiffToPdfConversion.h"
#include "WindowsFileAccess.h"
#include "WindowsText.h"

using tiff2pdf::AnsiToUtf8;

namespace {

// The settings the functions keep for the process.
struct LibrarySettings {
  tiff2pdf::ImageEncoding encoding;
  std::string paperSize;
  tiff2pdf::EncryptionRequest encryption;
};

LibrarySettings& Settings() {
  // Created on first use and kept for the process.
  static LibrarySettings settings;
  return settings;
}

}  // namespace

void EnableZipCompression(bool on) { Settings().encoding.flate = on; }

void EnableJPEGCompression(bool on, int quality) {
  Settings().encoding.jpeg = on;
  // Turning JPEG off keeps the previous quality for a later on.
  if (on) Settings().encoding.jpegQuality = quality;
}

// Null is stored as an empty name.
void SetPaperSize(const char* paperSize) { Settings().paperSize = paperSize ? paperSize : ""; }

void SetEncryptionPasswords(const char* owner, const char* user) {
  Settings().encryption.SetPasswords(AnsiToUtf8(owner), AnsiToUtf8(user));
}

void SetEncryptionRC4_40bit(bool printing, bool editing, bool extraction, bool modifyAnnotations) {
  Settings().encryption.SetRc4_40bit(printing, editing, extraction, modifyAnnotations);
}

void SetEncryptionRC4_128bit(bool printing, bool highQualityPrinting, bool editing, bool extraction,
                             bool modifyAnnotations, bool fillForms, bool extractText, bool assembleDocument) {
  Settings().encryption.SetRc4_128bit(printing, highQualityPrinting, editing, extraction, modifyAnnotations,
                                      fillForms, extractText, assembleDocument);
}

int TIFF2PDF(const char* tiffPath, const char* pdfPath, const char* creator, const char* producer,
             const char* author, const char* title, const char* subject, const char* keywords) {
  LibrarySettings& library = Settings();
  tiff2pdf::ConversionSettings settings;
  // The arguments are placed by name: producer and author come in the other order than in the info
  // fields.
  settings.info = {AnsiToUtf8(creator), AnsiToUtf8(author),  AnsiToUtf8(producer),
                   AnsiToUtf8(title),   AnsiToUtf8(subject), AnsiToUtf8(keywords)};
  settings.encoding = library.encoding;
  settings.paperSize = library.paperSize;
  settings.encryption = library.encryption.Settings();
  // Encryption is asked afresh for every file.
  library.encryption.Clear();
  if (!tiffPath || !pdfPath) return 0;
  tiff2pdf::WindowsFileAccess files;
  std::string error;
  // No drawing is passed, so these pages carry only the TIFF's images.
  int result = tiff2pdf::ConvertTiffFile(files, AnsiToUtf8(tiffPath), AnsiToUtf8(pdfPath), settings, nullptr, &error);
  if (!result) DebugLine("tiff2pdf", "TIFF2PDF: %s", error.c_str());
  return result;
}
