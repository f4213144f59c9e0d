// Portable any-maps: bitmaps (P1, P4), grey maps (P2, P5) and pixmaps (P3, P6),
// maximum values up to 65535. Written binary: P4 for 1 bit, P5 for grey ramps,
// P6 for everything else.
#include <cstring>

#include "codec.h"

namespace imaging {
namespace {

// Matches the six ASCII whitespace characters.
bool IsSpace(uint8_t c) { return c == ' ' || c == '\t' || c == '\n' || c == '\r' || c == '\v' || c == '\f'; }

// Reads decimal numbers from the reader it wraps. Blanks are skipped, and '#' skips to the end of
// the line. singleDigit reads one digit only, since P1 pixels may touch, as in "0101". A value
// above 0xFFFFFFFF fails.
class Tokens {
 public:
  explicit Tokens(ByteReader& r) : m_r(r) {}
  // The next unsigned number of the header or of an ASCII raster.
  bool Number(uint32_t& value, bool singleDigit = false) {
    uint8_t c;
    for (;;) {
      if (!m_r.U8(c)) return false;
      if (c == '#') {
        while (m_r.U8(c) && c != '\n' && c != '\r') {
        }
        continue;
      }
      if (!IsSpace(c)) break;
    }
    if (c < '0' || c > '9') return false;
    uint64_t v = c - '0';
    while (!singleDigit && m_r.Remaining() && m_r.Data()[m_r.Pos()] >= '0' && m_r.Data()[m_r.Pos()] <= '9') {
      m_r.U8(c);
      v = v * 10 + (c - '0');
      if (v > 0xFFFFFFFFu) return false;
    }
    value = static_cast<uint32_t>(v);
    return true;
  }

 private:
  ByteReader& m_r;
};

bool DecodePnm(const DecodeInput& in, CxImage& out) {
  if (in.frame > 0) return Fail(out, "no such frame");
  ByteReader r(in.data, in.size);
  uint8_t p, kind;
  if (!r.U8(p) || !r.U8(kind) || p != 'P' || kind < '1' || kind > '6') return Fail(out, "not a PNM file");
  const bool ascii = kind <= '3';
  // P1 and P4 map to 0, P2 and P5 to 1, and P3 and P6 to 2.
  const int type = (kind - '1') % 3;  // 0 bitmap, 1 grey, 2 colour
  Tokens t(r);
  uint32_t width, height, maxval = 1;
  // Bitmaps carry no maximum value, so maxval keeps its preset of 1.
  if (!t.Number(width) || !t.Number(height) || (type != 0 && !t.Number(maxval)))
    return Fail(out, "bad PNM header");
  if (maxval == 0 || maxval > 65535) return Fail(out, "bad PNM maximum value");
  if (!DimensionsAllowed(width, height)) return Fail(out, "PNM dimensions outside the limit");
  // One whitespace byte ends the header of a binary raster.
  if (!ascii && !r.Skip(1)) return Fail(out, "truncated PNM header");
  const uint32_t channels = type == 2 ? 3 : 1;
  const uint32_t sampleBytes = maxval > 255 ? 2 : 1;
  const uint64_t samples = uint64_t(width) * height * channels;
  // ASCII samples take at least one byte each. Binary bitmaps use packed rows, and other binary
  // maps use samples times sample size; for example, P6 at 2x2 with maxval 65535 needs 4*3*2 = 24
  // bytes.
  const uint64_t need = ascii ? samples : (type == 0 ? RowBytes(width, 1) * height : samples * sampleBytes);
  if (r.Remaining() < need) return Fail(out, "truncated PNM pixel data");

  if (!out.Create(width, height, type == 0 ? 1 : type == 1 ? 8 : 24, FormatPnm)) return false;
  if (type == 0) {
    // In PBM a 1 bit is black, so index 1 is black.
    ImageColor pal[2] = {ImageColor::Rgb(255, 255, 255), ImageColor::Rgb(0, 0, 0)};
    out.SetPalette(pal, 2);
  }
  // Values above maxval are clamped, then rounded onto 0..255. For example, maxval 15 and v = 7
  // gives (1785 + 7) / 15 = 119.
  auto scale = [maxval](uint32_t v) {
    if (v > maxval) v = maxval;
    return static_cast<uint8_t>((uint64_t(v) * 255 + maxval / 2) / maxval);
  };
  for (uint32_t y = 0; y < height; ++y) {
    uint8_t* d = out.GetRow(y);
    if (type == 0 && !ascii) {
      // Binary bitmap rows are copied unchanged; the full raster was already checked, so Take
      // finds its bytes.
      std::memcpy(d, r.Take(RowBytes(width, 1)), static_cast<size_t>(RowBytes(width, 1)));
      continue;
    }
    for (uint32_t x = 0; x < width; ++x) {
      uint32_t v[3] = {};
      for (uint32_t k = 0; k < channels; ++k) {
        if (ascii) {
          if (!t.Number(v[k], type == 0)) return Fail(out, "truncated PNM pixel data");
        } else if (sampleBytes == 2) {
          uint16_t s;
          if (!r.U16BE(s)) return Fail(out, "truncated PNM pixel data");
          v[k] = s;
        } else {
          uint8_t s;
          if (!r.U8(s)) return Fail(out, "truncated PNM pixel data");
          v[k] = s;
        }
      }
      if (type == 0) {
        out.SetPixelIndex(x, y, v[0] ? 1 : 0);
      } else if (type == 1) {
        d[x] = scale(v[0]);
      } else {
        // The file stores red first; the image row stores blue first.
        d[3 * x] = scale(v[2]);
        d[3 * x + 1] = scale(v[1]);
        d[3 * x + 2] = scale(v[0]);
      }
    }
  }
  return true;
}

bool EncodePnm(const CxImage& image, std::vector<uint8_t>& out, std::string& error) {
  const uint32_t w = image.GetWidth(), h = image.GetHeight();
  ByteWriter wr(out);
  // Every header is the magic, then width and height, and then 255 only for the grey and colour
  // maps.
  auto header = [&](const char* magic, bool withMax) {
    std::string s = std::string(magic) + "\n" + std::to_string(w) + " " + std::to_string(h) + "\n" + (withMax ? "255\n" : "");
    wr.Bytes(s.data(), s.size());
  };
  if (image.GetBpp() == 1) {
    // A set bit is black: each index by its palette colour.
    const bool black[2] = {!IsLight(image.GetPaletteColor(0)), !IsLight(image.GetPaletteColor(1))};
    header("P4", false);
    const size_t rowBytes = static_cast<size_t>(RowBytes(w, 1));
    for (uint32_t y = 0; y < h; ++y) {
      const uint8_t* s = image.GetRow(y);
      for (size_t b = 0; b < rowBytes; ++b) {
        // Each byte combines two sources. It takes the bits set for index 1 when index 1 is black,
        // and the inverted bits when index 0 is black.
        uint8_t v = black[1] ? s[b] : 0;
        if (black[0]) v = static_cast<uint8_t>(v | ~s[b]);
        // Clears the padding bits of the last byte. For example, with w = 10, w&7 = 2 and only the
        // top two bits (0xC0) are kept.
        if (b + 1 == rowBytes && (w & 7)) v = static_cast<uint8_t>(v & (0xFF << (8 - (w & 7))));
        wr.U8(v);
      }
    }
    return true;
  }
  if (IsGrayRamp(image)) {
    header("P5", true);
    // Grey ramp rows are written as they stand, one byte per pixel.
    for (uint32_t y = 0; y < h; ++y) wr.Bytes(image.GetRow(y), w);
    return true;
  }
  CxImage scratch;
  // AtDepth gives a 24-bit view, using scratch when it must convert, or returns null on failure.
  const CxImage* src = AtDepth(image, 24, scratch);
  if (!src) return EncodeFail(error, "cannot convert the image");
  header("P6", true);
  for (uint32_t y = 0; y < h; ++y) {
    const uint8_t* s = src->GetRow(y);
    for (uint32_t x = 0; x < w; ++x) {
      // Rows are stored blue first; P6 wants red first.
      wr.U8(s[3 * x + 2]);
      wr.U8(s[3 * x + 1]);
      wr.U8(s[3 * x]);
    }
  }
  return true;
}

}  // namespace

extern const Codec kPnmCodec = {FormatPnm, DecodePnm, EncodePnm, nullptr};

}  // namespace imaging
