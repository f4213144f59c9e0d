// Truevision TGA: colour-mapped, true-colour, grey and grey-with-alpha images,
// uncompressed or run-length encoded, any origin. Written uncompressed with a top-left origin and
// the version 2 footer.
#include <cstring>

#include "codec.h"

namespace imaging {
namespace {

// A 15- or 16-bit pixel (x RRRRR GGGGG BBBBB) with 5-bit channels widened by repeating bits.
ImageColor From555(uint16_t v) {
  // Repeating a channel's top bits into the freed low bits spans the full range: 31 gives (31 <<
  // 3) | (31 >> 2) = 248 | 7 = 255, and 0 stays 0.
  auto widen = [](uint32_t c) { return static_cast<uint8_t>((c << 3) | (c >> 2)); };
  return ImageColor::Rgb(widen((v >> 10) & 31), widen((v >> 5) & 31), widen(v & 31));
}

bool DecodeTga(const DecodeInput& in, CxImage& out) {
  if (in.frame > 0) return Fail(out, "no such frame");
  ByteReader r(in.data, in.size);
  const uint8_t* h = r.Take(18);
  if (!h) return Fail(out, "truncated TGA header");
  // All fields sit at fixed offsets in the 18-byte header; 16-bit ones are little-endian.
  const uint8_t idLength = h[0], cmapType = h[1], type = h[2], cmapDepth = h[7], depth = h[16], desc = h[17];
  const uint16_t cmapFirst = Le16(h + 3), cmapLength = Le16(h + 5), width = Le16(h + 12), height = Le16(h + 14);
  // Types 9 to 11 are the run-length forms of 1 to 3, so subtracting 8 gives the base kind: 1
  // colour-mapped, 2 true-colour, 3 grey; anything else is rejected on the next line.
  const bool rle = type >= 9;
  const uint8_t base = rle ? type - 8 : type;
  if (cmapType > 1 || (base != 1 && base != 2 && base != 3)) return Fail(out, "not a TGA file");
  if (width == 0 || height == 0) return Fail(out, "bad TGA dimensions");
  if (base == 1 && (cmapType != 1 || depth != 8)) return Fail(out, "unsupported colour-mapped TGA");
  if (base == 3 && depth != 8 && depth != 16) return Fail(out, "unsupported grey TGA");
  if (base == 2 && depth != 15 && depth != 16 && depth != 24 && depth != 32) return Fail(out, "unsupported TGA depth");
  if (!r.Skip(idLength)) return Fail(out, "truncated TGA header");

  std::vector<ImageColor> map;
  if (cmapType == 1) {
    if (cmapDepth != 15 && cmapDepth != 16 && cmapDepth != 24 && cmapDepth != 32)
      return Fail(out, "unsupported TGA colour map");
    const uint32_t entryBytes = (cmapDepth + 7) / 8;
    // The colour map is consumed even for true-colour and grey images so the reader lands on the
    // pixel data; only colour-mapped images keep its entries.
    const uint8_t* m = r.Take(uint64_t(cmapLength) * entryBytes);
    if (!m) return Fail(out, "truncated TGA colour map");
    if (base == 1) {
      // cmapFirst places the entries into the 256-entry palette, so entries below it stay
      // default-constructed.
      if (uint32_t(cmapFirst) + cmapLength > 256) return Fail(out, "TGA colour map beyond 256 entries");
      map.resize(uint32_t(cmapFirst) + cmapLength);
      for (uint32_t i = 0; i < cmapLength; ++i) {
        const uint8_t* e = m + i * entryBytes;
        // Two-byte entries are 5-5-5 colours; three- and four-byte ones are stored blue, green,
        // red, with any fourth byte ignored.
        map[cmapFirst + i] = entryBytes == 2 ? From555(Le16(e)) : ImageColor::Rgb(e[2], e[1], e[0]);
      }
    }
  }

  const uint32_t bytesPerPixel = (depth + 7) / 8;
  const uint64_t pixels = uint64_t(width) * height;
  if (!DimensionsAllowed(width, height)) return Fail(out, "TGA dimensions outside the limit");
  // Run-length packets cover at most 128 pixels each.
  const uint64_t minimum = rle ? (pixels + 127) / 128 * (1 + bytesPerPixel) : pixels * bytesPerPixel;
  if (r.Remaining() < minimum) return Fail(out, "truncated TGA pixel data");

  // Uncompressed pixels are read where they lie; run-length ones are expanded first.
  std::vector<uint8_t> expanded;
  const uint8_t* raw = nullptr;
  if (!rle) {
    // Cannot fail: the bound above already proved this many bytes remain.
    raw = r.Take(pixels * bytesPerPixel);
  } else {
    expanded.resize(static_cast<size_t>(pixels * bytesPerPixel));
    size_t pos = 0;
    while (pos < expanded.size()) {
      uint8_t packet;
      if (!r.U8(packet)) return Fail(out, "truncated TGA run-length data");
      // The low seven bits hold the pixel count minus one, so a packet covers 1 to 128 pixels; a
      // set high bit means one pixel repeated.
      size_t count = size_t(packet & 0x7F) + 1;
      size_t bytes = count * bytesPerPixel;
      // A packet running past the image is clipped, but a literal packet still consumes all its
      // source bytes from the reader.
      if (bytes > expanded.size() - pos) bytes = expanded.size() - pos;
      if (packet & 0x80) {
        const uint8_t* px = r.Take(bytesPerPixel);
        if (!px) return Fail(out, "truncated TGA run-length data");
        for (size_t i = 0; i < bytes; ++i) expanded[pos + i] = px[i % bytesPerPixel];
      } else {
        const uint8_t* px = r.Take(count * bytesPerPixel);
        if (!px) return Fail(out, "truncated TGA run-length data");
        std::memcpy(&expanded[pos], px, bytes);
      }
      pos += bytes;
    }
    raw = expanded.data();
  }

  // 32-bit pixels carry alpha only when the descriptor counts attribute bits; otherwise
  // the fourth byte is unused and the image opaque.
  const bool alpha = depth == 32 && (desc & 0x0F) != 0;
  // Grey with alpha (two bytes a pixel) becomes 32 bits: the grey on all three channels,
  // the second byte as alpha when the descriptor counts attribute bits, else opaque.
  const bool greyAlpha = base == 3 && depth == 16;
  const bool greyHasAlpha = greyAlpha && (desc & 0x0F) != 0;
  // Colour-mapped and 8-bit grey stay 8 bits; 15-, 16- and 24-bit colour become 24, 32-bit colour
  // stays 32 only with alpha, and grey with alpha becomes 32.
  const uint32_t bpp = base == 2 ? (alpha ? 32 : 24) : greyAlpha ? 32 : 8;
  if (!out.Create(width, height, bpp, FormatTga)) return false;
  if (base == 1) {
    // Pads the map to 256 entries so the palette always has one for every 8-bit index.
    map.resize(256);
    out.SetPalette(map.data(), 256);
  }
  // Descriptor bit 5 marks rows stored from the top and bit 4 columns stored right to left;
  // without bit 5, row y comes from file row height - 1 - y.
  const bool topDown = (desc & 0x20) != 0, rightToLeft = (desc & 0x10) != 0;
  for (uint32_t y = 0; y < height; ++y) {
    const uint8_t* srow = raw + size_t(topDown ? y : height - 1 - y) * width * bytesPerPixel;
    uint8_t* d = out.GetRow(y);
    // Rows copy whole when file and output pixel sizes agree and nothing is mirrored; 32-bit files
    // without alpha take the slow path.
    if (!rightToLeft && bytesPerPixel * 8 == bpp) {
      std::memcpy(d, srow, size_t(width) * bytesPerPixel);
      continue;
    }
    for (uint32_t x = 0; x < width; ++x) {
      const uint8_t* s = srow + size_t(rightToLeft ? width - 1 - x : x) * bytesPerPixel;
      if (bpp == 8) {
        d[x] = s[0];
      } else if (greyAlpha) {
        uint8_t* p = d + size_t(x) * 4;
        p[0] = p[1] = p[2] = s[0];
        p[3] = greyHasAlpha ? s[1] : 255;
      } else if (bytesPerPixel == 2) {
        ImageColor c = From555(Le16(s));
        d[3 * size_t(x)] = c.blue, d[3 * size_t(x) + 1] = c.green, d[3 * size_t(x) + 2] = c.red;
      } else {
        // For a 32-bit file written to 24 bits this copies three bytes, dropping the unused
        // fourth.
        std::memcpy(d + size_t(x) * (bpp / 8), s, bpp / 8);
      }
    }
  }
  return true;
}

bool EncodeTga(const CxImage& image, std::vector<uint8_t>& out, std::string& error) {
  CxImage scratch;
  const bool gray = IsGrayRamp(image);
  uint32_t bpp = image.GetBpp() <= 8 ? 8 : image.GetBpp();
  const CxImage* src = AtDepth(image, bpp, scratch);
  if (!src) return EncodeFail(error, "cannot convert the image");
  const uint32_t w = src->GetWidth(), h = src->GetHeight();
  if (w > 0xFFFF || h > 0xFFFF) return EncodeFail(error, "image too large for TGA");
  // An 8-bit image whose palette is a grey ramp is written as plain grey (type 3) without a map;
  // other 8-bit images are colour-mapped (type 1).
  const bool mapped = bpp == 8 && !gray;
  // 18 header bytes, at most 768 for a 256-entry 24-bit map, the pixels, and the 26-byte footer.
  out.reserve(18 + 768 + size_t(w) * h * (bpp / 8) + 26);
  ByteWriter wr(out);
  wr.U8(0);
  wr.U8(mapped ? 1 : 0);
  wr.U8(mapped ? 1 : (bpp == 8 ? 3 : 2));
  wr.U16LE(0);
  wr.U16LE(mapped ? src->GetPaletteSize() : 0);
  wr.U8(mapped ? 24 : 0);
  wr.U16LE(0);
  wr.U16LE(0);
  wr.U16LE(w);
  wr.U16LE(h);
  wr.U8(static_cast<uint8_t>(bpp));
  // 0x20 marks a top-left origin so rows go out top first; 32-bit images add 8 attribute bits,
  // which the decoder reads as alpha.
  wr.U8(static_cast<uint8_t>(0x20 | (bpp == 32 ? 8 : 0)));
  if (mapped) {
    for (uint32_t i = 0; i < src->GetPaletteSize(); ++i) {
      ImageColor c = src->GetPaletteColor(i);
      wr.U8(c.blue);
      wr.U8(c.green);
      wr.U8(c.red);
    }
  }
  for (uint32_t y = 0; y < h; ++y) wr.Bytes(src->GetRow(y), size_t(w) * (bpp / 8));
  // The footer is two zero 4-byte offsets followed by the signature, whose 18 bytes include the
  // string's terminating null.
  wr.Fill(0, 8);  // no extension area, no developer directory
  wr.Bytes("TRUEVISION-XFILE.", 18);
  return true;
}

}  // namespace

// No multi-page encoder, so TGA files always hold one image.
extern const Codec kTgaCodec = {FormatTga, DecodeTga, EncodeTga, nullptr};

}  // namespace imaging
