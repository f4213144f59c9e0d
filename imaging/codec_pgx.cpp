// PGX, the one-component test format of JPEG 2000: "PG", byte order (ML big-endian,
// LM little-endian), sign, depth, width, height, then raw samples of 1, 2 or 4
// bytes. Read as 8-bit grey; written as 8-bit unsigned big-endian grey.
#include <cstring>

#include "codec.h"

namespace imaging {
namespace {

// Only frame 0 exists. The header is a single text line after "PG", and it must end in '\n' within
// the first 256 bytes. It holds the byte order, then an optional sign, then depth, width and
// height, separated by blanks. Each sample is masked to depth bits and rounded onto 0..255. For
// example, at depth 12 the maximum is 4095, so the value 2048 gives (2048*255 + 2047) / 4095 =
// 128.
bool DecodePgx(const DecodeInput& in, CxImage& out) {
  if (in.frame > 0) return Fail(out, "no such frame");
  if (in.size < 6 || in.data[0] != 'P' || in.data[1] != 'G') return Fail(out, "not a PGX file");
  // The header is one line of text.
  size_t end = 2;
  while (end < in.size && end < 256 && in.data[end] != '\n') ++end;
  // The scan stops at the end of the data or at 256 bytes. Either way, a header line with no
  // newline by then is rejected.
  if (end >= in.size || in.data[end] != '\n') return Fail(out, "bad PGX header");
  std::string line(reinterpret_cast<const char*>(in.data) + 2, end - 2);
  size_t pos = line.find_first_not_of(" \t");
  if (pos == std::string::npos || pos + 2 > line.size()) return Fail(out, "bad PGX header");
  std::string order = line.substr(pos, 2);
  if (order != "ML" && order != "LM") return Fail(out, "bad PGX byte order");
  pos += 2;
  bool sign = false;
  uint64_t numbers[3] = {};
  int count = 0;
  for (; pos < line.size() && count < 3; ++pos) {
    char c = line[pos];
    if (c == ' ' || c == '\t' || c == '\r') continue;
    // A sign is accepted only before the depth has been read; '-' marks signed samples. Later
    // signs fail the digit test below.
    if (count == 0 && (c == '+' || c == '-')) {
      sign = c == '-';
      continue;
    }
    if (c < '0' || c > '9') return Fail(out, "bad PGX header");
    uint64_t v = 0;
    while (pos < line.size() && line[pos] >= '0' && line[pos] <= '9' && v < 0xFFFFFFFFull) v = v * 10 + uint64_t(line[pos++] - '0');
    numbers[count++] = v;
    // Steps back onto the character that ended the number, since the for loop's ++pos would
    // otherwise skip it.
    --pos;
  }
  const uint64_t depth = numbers[0], width = numbers[1], height = numbers[2];
  if (count != 3 || depth < 1 || depth > 32) return Fail(out, "bad PGX header");
  if (!DimensionsAllowed(width, height)) return Fail(out, "PGX dimensions outside the limit");
  const uint32_t bytes = depth <= 8 ? 1 : depth <= 16 ? 2 : 4;
  ByteReader r(in.data + end + 1, in.size - end - 1);
  // The whole raster is checked before allocation, so every r.Take(bytes) in the loops below finds
  // its bytes.
  if (r.Remaining() < width * height * bytes) return Fail(out, "truncated PGX pixel data");
  if (!out.Create(uint32_t(width), uint32_t(height), 8, FormatPgx)) return false;
  const bool bigEndian = order == "ML";
  // Depth is at most 32, so the shift stays within 64 bits; at depth 32 the mask is 0xFFFFFFFF.
  const uint64_t max = (uint64_t(1) << depth) - 1;
  for (uint32_t y = 0; y < height; ++y) {
    uint8_t* d = out.GetRow(y);
    for (uint32_t x = 0; x < width; ++x) {
      const uint8_t* s = r.Take(bytes);
      uint64_t v = 0;
      // Big-endian data shifts each new byte in at the bottom. Little-endian data places byte k at
      // bit 8*k.
      for (uint32_t k = 0; k < bytes; ++k) v = bigEndian ? (v << 8) | s[k] : v | (uint64_t(s[k]) << (8 * k));
      v &= max;
      // Signed samples are shifted so that the most negative value is black.
      if (sign) v = (v + (uint64_t(1) << (depth - 1))) & max;
      d[x] = static_cast<uint8_t>((v * 255 + max / 2) / max);
    }
  }
  return true;
}

bool EncodePgx(const CxImage& image, std::vector<uint8_t>& out, std::string&) {
  // The grey conversion runs on a copy, so the caller's image keeps its depth. A failed conversion
  // writes nothing.
  CxImage src = image;
  if (!src.GrayScale()) return false;
  // The header declares unsigned big-endian 8-bit samples. Each row then gives one grey byte per
  // pixel.
  std::string header = "PG ML + 8 " + std::to_string(src.GetWidth()) + " " + std::to_string(src.GetHeight()) + "\n";
  ByteWriter wr(out);
  wr.Bytes(header.data(), header.size());
  for (uint32_t y = 0; y < src.GetHeight(); ++y) wr.Bytes(src.GetRow(y), src.GetWidth());
  return true;
}

}  // namespace

extern const Codec kPgxCodec = {FormatPgx, DecodePgx, EncodePgx, nullptr};

}  // namespace imaging
