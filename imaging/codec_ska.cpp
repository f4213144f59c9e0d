// SKA images: a 9-byte header (width and height as 16-bit values, the bit-depth
// exponent 3 for 8 bits, a reserved 32-bit field), a 256-entry colour table of
// blue, green, red and a reserved byte, then unpadded 8-bit rows from the top.
#include <cstring>

#include "codec.h"

namespace imaging {
namespace {

constexpr size_t kHeader = 9, kTable = 1024;

bool DecodeSka(const DecodeInput& in, CxImage& out) {
  if (in.frame > 0) return Fail(out, "no such frame");
  if (in.size < kHeader + kTable) return Fail(out, "truncated SKA file");
  const uint8_t* p = in.data;
  const uint32_t w = Le16(p), h = Le16(p + 2);
  if (p[4] != 3) return Fail(out, "unsupported SKA depth");
  if (!DimensionsAllowed(w, h)) return Fail(out, "bad SKA dimensions");
  if (in.size - kHeader - kTable < uint64_t(w) * h) return Fail(out, "truncated SKA pixel data");
  if (!out.Create(w, h, 8, FormatSka)) return false;
  ImageColor pal[256];
  for (int i = 0; i < 256; ++i) {
    const uint8_t* e = p + kHeader + 4 * i;
    pal[i] = ImageColor::Rgb(e[2], e[1], e[0]);
  }
  out.SetPalette(pal, 256);
  const uint8_t* rows = p + kHeader + kTable;
  for (uint32_t y = 0; y < h; ++y) std::memcpy(out.GetRow(y), rows + size_t(y) * w, w);
  return true;
}

bool EncodeSka(const CxImage& image, std::vector<uint8_t>& out, std::string& error) {
  CxImage scratch;
  const CxImage* src = AtDepth(image, 8, scratch);
  if (!src) return EncodeFail(error, "cannot convert the image");
  if (src->GetWidth() > 0xFFFF || src->GetHeight() > 0xFFFF) return EncodeFail(error, "image too large for SKA");
  ByteWriter wr(out);
  wr.U16LE(src->GetWidth());
  wr.U16LE(src->GetHeight());
  wr.U8(3);
  wr.U32LE(0);
  for (uint32_t i = 0; i < 256; ++i) {
    ImageColor c = src->GetPaletteColor(i);
    wr.U8(c.blue);
    wr.U8(c.green);
    wr.U8(c.red);
    wr.U8(0);
  }
  for (uint32_t y = 0; y < src->GetHeight(); ++y) wr.Bytes(src->GetRow(y), src->GetWidth());
  return true;
}

}  // namespace

extern const Codec kSkaCodec = {FormatSka, DecodeSka, EncodeSka, nullptr};

}  // namespace imaging
