// What the image object and the per-format codecs share. A decoder fills a fresh
// image and returns false with a message on any fault; an encoder appends the file's
// bytes to a buffer and never changes the image it is given.
#pragma once

#include <cmath>
#include <cstdint>
#include <vector>

#include "byte_io.h"
#include "image.h"

namespace imaging {

struct DecodeInput {
  const uint8_t* data;
  size_t size;
  long frame;  // the frame asked for (SetFrame)
};

using DecodeFn = bool (*)(const DecodeInput& in, CxImage& out);
using EncodeFn = bool (*)(const CxImage& image, std::vector<uint8_t>& out, std::string& error);
using EncodePagesFn = bool (*)(CxImage* const* images, int count, std::vector<uint8_t>& out,
                               std::string& error);

struct Codec {
  uint32_t format;
  DecodeFn decode;
  EncodeFn encode;
  EncodePagesFn encodePages;
};

// The codec of a format in this build, null when it has none. Each build (the
// dependency-free core, the full kit) links one codec table.
const Codec* FindCodec(uint32_t format);

// A decoder that reads the file where it lies rather than a copy of it in memory, for
// formats whose frames can be read alone; the file stands at its start.
using DecodeFileFn = bool (*)(FILE* file, long frame, CxImage& out);
// The format's file decoder in this build, null when it has none (the table says).
DecodeFileFn FindFileDecoder(uint32_t format);

bool DecodeTiffFile(FILE* file, long frame, CxImage& out);
bool DecodeBmpFile(FILE* file, long frame, CxImage& out);

extern const Codec kBmpCodec, kGifCodec, kJpgCodec, kPngCodec, kIcoCodec, kTifCodec, kTgaCodec, kPcxCodec,
    kWbmpCodec, kWmfCodec, kJp2Codec, kJpcCodec, kPgxCodec, kPnmCodec, kRasCodec, kMngCodec, kSkaCodec,
    kRawCodec, kPsdCodec;

struct CodecAccess {
  static void SetNumFrames(CxImage& image, long count) { image.m_numFrames = count; }
  static bool Fail(CxImage& image, const char* message) {
    image.m_lastError = message;
    return false;
  }
};

inline bool Fail(CxImage& image, const char* message) { return CodecAccess::Fail(image, message); }

inline bool EncodeFail(std::string& error, const char* message) {
  error = message;
  return false;
}

// Whether a w x h image fits the pixel limit; sizes from files are checked with it
// before anything is allocated.
inline bool DimensionsAllowed(uint64_t width, uint64_t height) {
  return width > 0 && height > 0 && width <= 0x7FFFFFFF && height <= 0x7FFFFFFF &&
         width * height <= CxImage::GetPixelLimit();
}

// Bytes of one row of w pixels at bpp bits, padded to n-byte units.
inline uint64_t RowBytes(uint64_t width, uint32_t bpp, uint32_t align = 1) {
  uint64_t bytes = (width * bpp + 7) / 8;
  return (bytes + align - 1) / align * align;
}

inline long DpiFromPixelsPerMeter(uint32_t ppm) {
  return ppm ? static_cast<long>(std::lround(ppm * 0.0254)) : 0;
}
inline uint32_t PixelsPerMeterFromDpi(long dpi) {
  return dpi > 0 ? static_cast<uint32_t>(std::lround(dpi / 0.0254)) : 0;
}

// A copy of the image at another depth (IncreaseBpp / DecreaseBpp without
// diffusion); false when the conversion is not possible.
bool ConvertCopy(const CxImage& image, uint32_t bpp, CxImage& out);
// The image itself when it has the depth already, else its copy converted into
// scratch; null when the conversion is not possible. Spares encoders a page copy.
const CxImage* AtDepth(const CxImage& image, uint32_t bpp, CxImage& scratch);

// An 8-bit image whose palette maps every index to the grey of that value.
inline bool IsGrayRamp(const CxImage& image) {
  if (image.GetBpp() != 8 || image.GetPaletteSize() != 256) return false;
  for (uint32_t i = 0; i < 256; ++i) {
    ImageColor c = image.GetPaletteColor(i);
    if (c.red != i || c.green != i || c.blue != i) return false;
  }
  return true;
}

// A WBMP header number: 7 bits a byte, most significant first, the top bit set on
// every byte but the last; at most 5 bytes.
inline bool ReadWbmpNumber(ByteReader& r, uint64_t& value) {
  value = 0;
  for (int i = 0; i < 5; ++i) {
    uint8_t b;
    if (!r.U8(b)) return false;
    value = (value << 7) | (b & 0x7F);
    if (!(b & 0x80)) return true;
  }
  return false;
}

// The palette entry nearest to a colour, by squared distance.
uint8_t NearestIndex(const std::vector<ImageColor>& palette, int r, int g, int b);

// Luminance of a colour, the weights the kit uses everywhere.
inline uint8_t Luma(uint8_t r, uint8_t g, uint8_t b) {
  return static_cast<uint8_t>((r * 299u + g * 587u + b * 114u + 500u) / 1000u);
}

// Whether a palette colour is white rather than black in a file that has only those two.
inline bool IsLight(const ImageColor& c) { return Luma(c.red, c.green, c.blue) >= 128; }

// Bits of a packed DIB (a BITMAPINFOHEADER or BITMAPCOREHEADER, masks, colour table,
// rows), shared by BMP files, the clipboard form and the icon entries.
struct DibInfo {
  bool iconMask = false;             // height counts the XOR and the AND bitmap
  uint64_t bitsOffset = UINT64_MAX;  // where rows start, from the start of the header
  size_t endOfBits = 0;              // out: offset after the XOR rows
  // The data ends before the rows, which the file holds from bitsOffset on (rowsInFile
  // bytes of it): only the image is made, its rows left to the caller; a DIB whose rows
  // need decoding (RLE, masks, 16 bits) is refused.
  bool rowsApart = false;
  uint64_t rowsInFile = 0;
  bool topDown = false;  // out: the first row is the top one
};
bool ReadDib(const uint8_t* data, size_t size, DibInfo& info, CxImage& out);
// Header (40 bytes), colour table and rows of the image, bottom-up.
bool WriteDib(const CxImage& image, std::vector<uint8_t>& out);
// Writers of 32-bit DIBs and GDI leave the fourth byte 0 when they mean no alpha: a
// 32-bit image whose alpha is 0 everywhere is made opaque.
void OpaqueWhenAlphaUnused(CxImage& image);

}  // namespace imaging
