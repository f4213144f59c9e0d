// Photoshop documents: the merged image of bitmap, grey, indexed, RGB and CMYK
// documents at 1, 8 or 16 bits a channel, raw or PackBits-compressed. An extra
// channel after the colour channels is taken as the alpha.
#include <cstring>

#include "codec.h"

namespace imaging {
namespace {

// These are the colour-mode numbers of the PSD header.
enum Mode { kBitmap = 0, kGray = 1, kIndexed = 2, kRgb = 3, kCmyk = 4 };

// PackBits decoding works on control bytes. A control n from 0 to 127 copies n+1 literal bytes. A
// control from -1 to -127 repeats the next byte 1-n times, so -3 gives four copies, and -128 does
// nothing. It fails when the input runs out or when a run would pass dstLen. Input left after
// dstLen is reached is ignored.
bool UnpackBits(const uint8_t* src, size_t srcLen, uint8_t* dst, size_t dstLen) {
  size_t i = 0, o = 0;
  while (o < dstLen) {
    if (i >= srcLen) return false;
    int8_t n = static_cast<int8_t>(src[i++]);
    if (n >= 0) {
      size_t count = size_t(n) + 1;
      if (i + count > srcLen || o + count > dstLen) return false;
      std::memcpy(dst + o, src + i, count);
      i += count;
      o += count;
    } else if (n != -128) {
      size_t count = size_t(1 - n);
      if (i >= srcLen || o + count > dstLen) return false;
      std::memset(dst + o, src[i++], count);
      o += count;
    }
  }
  return true;
}

// The value is 16.16 fixed point. Unit 2 is per centimetre and is multiplied by 2.54. For example,
// 0x00480000 is 72.0, so with unit 1 it gives 72.
long ResolutionDpi(uint32_t fixed, uint16_t unit) {
  double v = fixed / 65536.0;
  return static_cast<long>(unit == 2 ? v * 2.54 + 0.5 : v + 0.5);
}

bool DecodePsd(const DecodeInput& in, CxImage& out) {
  if (in.frame > 0) return Fail(out, "no such frame");
  ByteReader r(in.data, in.size);
  // The 26-byte header holds the signature, then version 1, then channels at offset 12, height at
  // 14, width at 18, depth at 22 and mode at 24.
  const uint8_t* h = r.Take(26);
  if (!h || std::memcmp(h, "8BPS\0\x01", 6) != 0) return Fail(out, "not a PSD file");
  const uint32_t channels = Be16(h + 12), height = Be32(h + 14), width = Be32(h + 18);
  const uint32_t depth = Be16(h + 22), mode = Be16(h + 24);
  if (channels < 1 || channels > 56) return Fail(out, "bad PSD channel count");
  if (depth != 1 && depth != 8 && depth != 16) return Fail(out, "unsupported PSD depth");
  // Bitmap mode requires depth 1, and depth 1 requires bitmap mode.
  if ((mode == kBitmap) != (depth == 1)) return Fail(out, "unsupported PSD mode");
  uint32_t colourChannels = mode == kRgb ? 3 : mode == kCmyk ? 4 : 1;
  if (mode > kCmyk || channels < colourChannels) return Fail(out, "unsupported PSD mode");
  if (!DimensionsAllowed(width, height)) return Fail(out, "PSD dimensions outside the limit");

  uint32_t length;
  if (!r.U32BE(length)) return Fail(out, "truncated PSD file");
  const uint8_t* colourData = r.Take(length);
  // Indexed colour data holds 256 reds, then 256 greens, then 256 blues, which are read below.
  if (!colourData || (mode == kIndexed && length < 768)) return Fail(out, "truncated PSD colour data");
  if (!r.U32BE(length)) return Fail(out, "truncated PSD file");
  const uint8_t* resources = r.Take(length);
  if (!resources) return Fail(out, "truncated PSD resources");
  long xdpi = 0, ydpi = 0;
  // Walks the resource blocks. Each block has "8BIM", an id, and a length-prefixed name padded to
  // even size: a 3-character name takes 4 bytes, and an empty one takes 2. Then come a 4-byte size
  // and data padded to even size. The walk stops at the first block that does not fit.
  for (size_t p = 0; p + 12 <= length;) {
    if (std::memcmp(resources + p, "8BIM", 4) != 0) break;
    uint16_t id = Be16(resources + p + 4);
    size_t nameLen = resources[p + 6];
    size_t q = p + 6 + ((nameLen + 2) & ~size_t(1));
    if (q + 4 > length) break;
    uint32_t size = Be32(resources + q);
    q += 4;
    if (size > length - q) break;
    // Resource 0x03ED holds the horizontal resolution at +0 with its unit at +4, and the vertical
    // resolution at +8 with its unit at +12.
    if (id == 0x03ED && size >= 16) {
      xdpi = ResolutionDpi(Be32(resources + q), Be16(resources + q + 4));
      ydpi = ResolutionDpi(Be32(resources + q + 8), Be16(resources + q + 12));
    }
    p = q + ((size + 1) & ~uint32_t(1));
  }
  // The layer and mask section is skipped whole; only the merged image is decoded.
  if (!r.U32BE(length) || !r.Skip(length)) return Fail(out, "truncated PSD layer data");
  uint16_t compression;
  if (!r.U16BE(compression) || compression > 1) return Fail(out, "unsupported PSD compression");

  // Bitmap and indexed documents never take an alpha channel.
  const bool alpha = channels > colourChannels && mode != kBitmap && mode != kIndexed;
  const uint32_t used = colourChannels + (alpha ? 1 : 0);
  const uint64_t rowBytes = RowBytes(width, depth);
  std::vector<std::vector<uint8_t>> planes(used);
  if (compression == 0) {
    // Raw planes follow one another, and only the first `used` are read.
    if (r.Remaining() < rowBytes * height * used) return Fail(out, "truncated PSD image data");
    for (uint32_t c = 0; c < used; ++c) {
      const uint8_t* p = r.Take(rowBytes * height);
      planes[c].assign(p, p + rowBytes * height);
    }
  } else {
    // The row-count table lists every row of every channel, including channels that are never
    // decoded. The count for plane c, row y is at entry c*height + y.
    const uint8_t* counts = r.Take(uint64_t(channels) * height * 2);
    if (!counts) return Fail(out, "truncated PSD row counts");
    // A PackBits byte pair expands to at most 128 bytes.
    if (r.Remaining() < rowBytes * height * used / 64) return Fail(out, "truncated PSD image data");
    for (uint32_t c = 0; c < used; ++c) {
      planes[c].resize(static_cast<size_t>(rowBytes * height));
      for (uint32_t y = 0; y < height; ++y) {
        uint16_t n = Be16(counts + 2 * (size_t(c) * height + y));
        const uint8_t* p = r.Take(n);
        if (!p || !UnpackBits(p, n, &planes[c][static_cast<size_t>(rowBytes * y)], static_cast<size_t>(rowBytes)))
          return Fail(out, "corrupt PSD image data");
      }
    }
  }

  const uint32_t bpp = mode == kBitmap ? 1 : (alpha ? 32 : (mode == kGray || mode == kIndexed) ? 8 : 24);
  if (!out.Create(width, height, bpp, FormatPsd)) return false;
  if (xdpi > 0 && ydpi > 0) {
    out.SetXDPI(xdpi);
    out.SetYDPI(ydpi);
  }
  if (mode == kBitmap) {
    ImageColor pal[2] = {ImageColor::Rgb(255, 255, 255), ImageColor::Rgb(0, 0, 0)};
    out.SetPalette(pal, 2);
  } else if (mode == kIndexed) {
    ImageColor pal[256];
    for (int i = 0; i < 256; ++i) pal[i] = ImageColor::Rgb(colourData[i], colourData[256 + i], colourData[512 + i]);
    out.SetPalette(pal, 256);
  }
  const uint32_t sampleBytes = depth == 16 ? 2 : 1;
  // 16-bit samples are big-endian and rounded to 8 bits. For example, 65535 gives 255 and 32768
  // gives 128.
  auto sample = [&](uint32_t c, uint32_t x, uint32_t y) -> uint32_t {
    const uint8_t* p = &planes[c][static_cast<size_t>(rowBytes * y + uint64_t(x) * sampleBytes)];
    return sampleBytes == 2 ? (uint32_t(Be16(p)) * 255 + 32767) / 65535 : p[0];
  };
  for (uint32_t y = 0; y < height; ++y) {
    uint8_t* d = out.GetRow(y);
    if (mode == kBitmap) {
      // Bitmap rows are copied packed, just as they came from the plane.
      std::memcpy(d, &planes[0][static_cast<size_t>(rowBytes * y)], static_cast<size_t>(rowBytes));
      continue;
    }
    for (uint32_t x = 0; x < width; ++x) {
      uint32_t rgb[3];
      if (mode == kRgb) {
        rgb[0] = sample(0, x, y), rgb[1] = sample(1, x, y), rgb[2] = sample(2, x, y);
      } else if (mode == kCmyk) {
        // Photoshop stores ink amounts inverted: 255 is no ink.
        uint32_t k = sample(3, x, y);
        // Each channel is scaled by K. For example, C = 200 with K = 128 gives (25600 + 127) / 255
        // = 100 for red. With K = 255 (no black ink) the channel is unchanged.
        for (int i = 0; i < 3; ++i) rgb[i] = (sample(uint32_t(i), x, y) * k + 127) / 255;
      } else {
        rgb[0] = rgb[1] = rgb[2] = sample(0, x, y);
      }
      if (bpp == 8) {
        d[x] = uint8_t(rgb[0]);
      } else {
        const uint32_t step = bpp / 8;
        // Pixels are stored blue first, then green, then red.
        d[step * x] = uint8_t(rgb[2]), d[step * x + 1] = uint8_t(rgb[1]), d[step * x + 2] = uint8_t(rgb[0]);
        // Alpha is the first channel after the colour channels.
        if (step == 4) d[4 * x + 3] = uint8_t(sample(colourChannels, x, y));
      }
    }
  }
  return true;
}

}  // namespace

extern const Codec kPsdCodec = {FormatPsd, DecodePsd, nullptr, nullptr};

}  // namespace imaging
