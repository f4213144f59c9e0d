// One TIFF-to-PDF conversion: every frame of the TIFF becomes one page, in order,
// with the page image, the drawn items over it, the document information and,
// when asked, RC4 encryption or the PDF/A-1b claim.
#pragma once

#include <cstdint>
#include <cstdio>
#include <string>

#include "FileAccess.h"
#include "PageImageEncoder.h"
#include "PdfaResources.h"
#include "StandardSecurity.h"

namespace tiff2pdf {

class PageDrawing;

struct ConversionSettings {
  DocumentInfo info;
  ImageEncoding encoding;
  std::string paperSize;  // "" keeps the image's size
  // PDF/A-1b forbids encryption: an encrypted file is plain PDF 1.4 without the claim.
  bool pdfa = false;
  EncryptionSettings encryption;
  int64_t createdUtc = 0;  // seconds since 1970; 0 takes the current time
  uint64_t maxFrameBytes = uint64_t(1) << 30;
};

// Writes the whole PDF to the stream; false with a message when a frame cannot be
// read or the output cannot be written. What was written is then unusable.
bool WriteTiffAsPdf(FILE* tiff, FILE* pdf, const ConversionSettings& settings, PageDrawing* drawing,
                    std::string& error);

// 1 once the complete file is in place: written to a new file beside pdfPath and
// renamed over it. 0 otherwise, with no file left behind and an existing pdfPath
// untouched.
int ConvertTiffFile(FileAccess& files, const std::string& tiffPath, const std::string& pdfPath,
                    const ConversionSettings& settings, PageDrawing* drawing, std::string* error = nullptr);

}  // namespace tiff2pdf
