// Wireless bitmaps (type 0): one bit a pixel, 1 white, rows padded to bytes.
#include <cstring>

#include "codec.h"

namespace imaging {
namespace {

// Writes value as base-128 groups, most significant first, with the top bit set on every byte but
// the last. For example, 300 splits into the groups 0x2C and 0x02 and goes out as 0x82 then 0x2C.
// Zero goes out as the single byte 0, and a 32-bit value needs at most five groups.
void WriteMultiByte(ByteWriter& wr, uint32_t value) {
  uint8_t bytes[5];
  int n = 0;
  do {
    bytes[n++] = value & 0x7F;
    value >>= 7;
  } while (value);
  while (n-- > 0) wr.U8(static_cast<uint8_t>(bytes[n] | (n ? 0x80 : 0)));
}

bool DecodeWbmp(const DecodeInput& in, CxImage& out) {
  if (in.frame > 0) return Fail(out, "no such frame");
  ByteReader r(in.data, in.size);
  uint64_t type, width, height;
  uint8_t fixed;
  // The type must be 0, and the fixed header byte may have only the bits 0x60 set.
  if (!ReadWbmpNumber(r, type) || !r.U8(fixed) || type != 0 || (fixed & 0x9F)) return Fail(out, "not a WBMP file");
  if (!ReadWbmpNumber(r, width) || !ReadWbmpNumber(r, height)) return Fail(out, "truncated WBMP header");
  if (!DimensionsAllowed(width, height)) return Fail(out, "WBMP dimensions outside the limit");
  // Rows are padded to whole bytes, so a width of 10 takes 2 bytes a row.
  const uint64_t rowBytes = (width + 7) / 8;
  // Every row must be present before the image is created, so a short file fails without leaving a
  // half-filled image.
  if (r.Remaining() < rowBytes * height) return Fail(out, "truncated WBMP pixel data");
  if (!out.Create(uint32_t(width), uint32_t(height), 1, FormatWbmp)) return false;
  // Each row is copied byte for byte, so a 1 bit becomes palette index 1.
  for (uint32_t y = 0; y < height; ++y) std::memcpy(out.GetRow(y), r.Take(rowBytes), static_cast<size_t>(rowBytes));
  return true;
}

bool EncodeWbmp(const CxImage& image, std::vector<uint8_t>& out, std::string& error) {
  CxImage scratch;
  const CxImage* src = AtDepth(image, 1, scratch);
  if (!src) return EncodeFail(error, "cannot convert the image");
  // Each index goes out as white when its palette colour is light.
  const bool white[2] = {IsLight(src->GetPaletteColor(0)), IsLight(src->GetPaletteColor(1))};
  ByteWriter wr(out);
  // Type 0, then a fixed header byte of 0.
  wr.U8(0);
  wr.U8(0);
  WriteMultiByte(wr, src->GetWidth());
  WriteMultiByte(wr, src->GetHeight());
  const size_t rowBytes = static_cast<size_t>(RowBytes(src->GetWidth(), 1));
  for (uint32_t y = 0; y < src->GetHeight(); ++y) {
    const uint8_t* s = src->GetRow(y);
    for (size_t b = 0; b < rowBytes; ++b) {
      // A bit is set where its pixel is white. Index 1 bits are kept when colour 1 is light, and
      // inverted index 0 bits are added when colour 0 is light, so two light colours give 0xFF and
      // two dark ones give 0.
      uint8_t v = white[1] ? s[b] : 0;
      if (white[0]) v = static_cast<uint8_t>(v | ~s[b]);
      wr.U8(v);
    }
  }
  return true;
}

}  // namespace

extern const Codec kWbmpCodec = {FormatWbmp, DecodeWbmp, EncodeWbmp, nullptr};

}  // namespace imaging
