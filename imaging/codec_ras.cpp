// Sun raster files: 1, 8, 24 and 32 bits, with or without an RGB colour map, plain
// or byte-encoded, BGR or RGB order. Written as standard (type 1) files.
#include <algorithm>
#include <cstring>

#include "codec.h"

namespace imaging {
namespace {

// The file must start with this big-endian value.
constexpr uint32_t kMagic = 0x59A66A95;
// The four raster types that are read. kRgb stores red first; the others store blue first.
constexpr uint32_t kOld = 0, kStandard = 1, kByteEncoded = 2, kRgb = 3;

bool DecodeRas(const DecodeInput& in, CxImage& out) {
  if (in.frame > 0) return Fail(out, "no such frame");
  ByteReader r(in.data, in.size);
  uint32_t magic, width, height, depth, length, type, mapType, mapLength;
  if (!r.U32BE(magic) || magic != kMagic) return Fail(out, "not a Sun raster file");
  if (!r.U32BE(width) || !r.U32BE(height) || !r.U32BE(depth) || !r.U32BE(length) || !r.U32BE(type) ||
      !r.U32BE(mapType) || !r.U32BE(mapLength))
    return Fail(out, "truncated Sun raster header");
  if (type != kOld && type != kStandard && type != kByteEncoded && type != kRgb)
    return Fail(out, "unsupported Sun raster type");
  if (depth != 1 && depth != 8 && depth != 24 && depth != 32) return Fail(out, "unsupported Sun raster depth");
  // A colour map is allowed only for depths up to 8, and must have a length that is a multiple of
  // 3 and at most 768 bytes, so at most 256 entries.
  if (mapType > 1 || (mapType == 1 && (mapLength % 3 || mapLength > 768 || depth > 8)))
    return Fail(out, "unsupported Sun raster colour map");
  if (!DimensionsAllowed(width, height)) return Fail(out, "Sun raster dimensions outside the limit");
  const uint8_t* map = r.Take(mapLength);
  if (!map) return Fail(out, "truncated Sun raster colour map");

  // rowBytes, from RowBytes with 2 as its third argument, is the stride of each raster row in the
  // file and in raw.
  const uint64_t rowBytes = RowBytes(width, depth, 2), total = rowBytes * height;
  std::vector<uint8_t> raw;
  if (type == kByteEncoded) {
    // An escape triple expands to at most 256 bytes.
    if (r.Remaining() < total / 256 * 3) return Fail(out, "truncated Sun raster pixel data");
    raw.resize(static_cast<size_t>(total));
    size_t pos = 0;
    while (pos < raw.size()) {
      uint8_t b, count, value;
      if (!r.U8(b)) return Fail(out, "truncated Sun raster pixel data");
      // 0x80 is the escape byte: 0x80 0 stands for one literal 0x80. 0x80 n v stands for n+1
      // copies of v, so 0x80 4 0x11 gives five bytes of 0x11. Runs are cut at the end of the
      // buffer.
      if (b != 0x80) {
        raw[pos++] = b;
        continue;
      }
      if (!r.U8(count)) return Fail(out, "truncated Sun raster pixel data");
      if (count == 0) {
        raw[pos++] = 0x80;
        continue;
      }
      if (!r.U8(value)) return Fail(out, "truncated Sun raster pixel data");
      size_t n = std::min<size_t>(size_t(count) + 1, raw.size() - pos);
      std::memset(&raw[pos], value, n);
      pos += n;
    }
  } else {
    const uint8_t* p = r.Take(total);
    if (!p) return Fail(out, "truncated Sun raster pixel data");
    raw.assign(p, p + total);
  }

  // 32-bit pixels drop their extra byte and are stored at 24 bits.
  const uint32_t bpp = depth == 1 ? 1 : depth == 8 ? 8 : 24;
  if (!out.Create(width, height, bpp, FormatRas)) return false;
  if (mapType == 1 && mapLength) {
    uint32_t n = mapLength / 3;
    std::vector<ImageColor> pal(n);
    // The map holds all reds, then all greens, then all blues.
    for (uint32_t i = 0; i < n; ++i) pal[i] = ImageColor::Rgb(map[i], map[n + i], map[2 * n + i]);
    out.SetPalette(pal.data(), n);
  } else if (depth == 1) {
    // Without a map a set bit is black.
    ImageColor pal[2] = {ImageColor::Rgb(255, 255, 255), ImageColor::Rgb(0, 0, 0)};
    out.SetPalette(pal, 2);
  }
  const bool rgbOrder = type == kRgb;
  for (uint32_t y = 0; y < height; ++y) {
    const uint8_t* s = &raw[size_t(y) * rowBytes];
    uint8_t* d = out.GetRow(y);
    if (depth <= 8) {
      // Indexed rows are copied without their padding.
      std::memcpy(d, s, static_cast<size_t>(RowBytes(width, depth)));
      continue;
    }
    const uint32_t step = depth / 8;
    for (uint32_t x = 0; x < width; ++x) {
      // 32-bit pixels skip their leading byte. RGB-type files swap red and blue so that the row is
      // stored blue first.
      const uint8_t* px = s + size_t(x) * step + (step == 4 ? 1 : 0);
      d[3 * x] = rgbOrder ? px[2] : px[0];
      d[3 * x + 1] = px[1];
      d[3 * x + 2] = rgbOrder ? px[0] : px[2];
    }
  }
  return true;
}

bool EncodeRas(const CxImage& image, std::vector<uint8_t>& out, std::string& error) {
  CxImage scratch;
  // 4-bit images are written at 8 bits and 32-bit images at 24. 1, 8 and 24 bits stay as they are.
  const uint32_t bpp = image.GetBpp() == 4 ? 8 : image.GetBpp() == 32 ? 24 : image.GetBpp();
  const CxImage* src = AtDepth(image, bpp, scratch);
  if (!src) return EncodeFail(error, "cannot convert the image");
  const uint32_t w = src->GetWidth(), h = src->GetHeight();
  const uint64_t rowBytes = RowBytes(w, bpp, 2);
  // Bilevel images go without a map, where a set bit is black.
  const uint32_t colours = bpp == 8 ? src->GetPaletteSize() : 0;
  const bool black[2] = {!IsLight(src->GetPaletteColor(0)), !IsLight(src->GetPaletteColor(1))};
  ByteWriter wr(out);
  wr.U32BE(kMagic);
  wr.U32BE(w);
  wr.U32BE(h);
  wr.U32BE(bpp);
  // The length field is the padded row size times the height.
  wr.U32BE(static_cast<uint32_t>(rowBytes * h));
  wr.U32BE(kStandard);
  wr.U32BE(colours ? 1 : 0);
  wr.U32BE(colours * 3);
  // The map is written channel by channel, in the layout the decoder reads.
  for (int channel = 0; channel < 3; ++channel)
    for (uint32_t i = 0; i < colours; ++i) {
      ImageColor c = src->GetPaletteColor(i);
      wr.U8(channel == 0 ? c.red : channel == 1 ? c.green : c.blue);
    }
  std::vector<uint8_t> row(static_cast<size_t>(rowBytes));
  for (uint32_t y = 0; y < h; ++y) {
    if (bpp == 1) {
      std::fill(row.begin(), row.end(), 0);
      // Bits are rebuilt from the indexes, high bit first. A bit is set whenever that index's
      // colour is dark, whatever the palette order.
      for (uint32_t x = 0; x < w; ++x)
        if (black[src->GetPixelIndex(x, y)]) row[x / 8] |= uint8_t(0x80 >> (x % 8));
    } else {
      // Padding bytes past the pixel data stay zero, since the row buffer starts zeroed and only
      // its leading bytes are overwritten.
      std::memcpy(row.data(), src->GetRow(y), static_cast<size_t>(RowBytes(w, bpp)));
    }
    wr.Bytes(row.data(), row.size());
  }
  return true;
}

}  // namespace

extern const Codec kRasCodec = {FormatRas, DecodeRas, EncodeRas, nullptr};

}  // namespace imaging
