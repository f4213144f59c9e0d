// Compresses a page image for its image XObject: Flate (zlib) for every layout, or
// baseline JPEG (libjpeg-turbo) for 8-bit grey and RGB pages.
#pragma once

#include <string>
#include <vector>

#include "TiffFrameReader.h"

namespace tiff2pdf {

struct EncodedImage {
  std::string filter;  // "/FlateDecode", "/DCTDecode" or "" (stored as is)
  std::vector<uint8_t> data;
};

struct ImageEncoding {
  bool jpeg = false;
  int jpegQuality = 75;  // clamped to 1..100
  bool flate = true;
};

// JPEG applies only to 8-bit grey and RGB pages; the others take Flate, or are stored
// as they are when Flate is off.
bool EncodePageImage(const PageImage& page, const ImageEncoding& encoding, EncodedImage& out, std::string& error);

}  // namespace tiff2pdf
