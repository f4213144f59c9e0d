// BMP files and packed DIBs: core (12-byte) and info headers up to version 5, 1 to
// 32 bits per pixel, RLE4, RLE8 and bit-field masks. Written as uncompressed
// bottom-up DIBs with a 40-byte header.
#include <cstdio>
#include <cstring>
#include <vector>

#include "codec.h"
#include "stdio_position.h"

namespace imaging {
namespace {

// The most of a BMP file before its rows (headers and colour table) read on the file road.
constexpr uint32_t kMaxFileHeadBytes = 1u << 16;
// Compression codes as stored in an info header; 6 marks a mask table with a fourth, alpha entry,
// which a 40-byte header keeps after the header.
constexpr uint32_t kBiRgb = 0, kBiRle8 = 1, kBiRle4 = 2, kBiBitfields = 3, kBiAlphaBitfields = 6;

// One channel of a bit-field pixel, scaled to 8 bits by repeating its bits (a 5-bit
// 31 becomes 255, 16 becomes 132).
struct Channel {
  // shift is the position of the mask's lowest set bit. bits is the span from that bit up to its
  // highest set bit, so 0x03E0 gives shift 5 and bits 5.
  uint32_t mask = 0, shift = 0, bits = 0;
  // A zero mask keeps shift and bits at 0, and Get then returns its fallback. The bits < 32 bound
  // keeps the shift count below 32 for a full 0xFFFFFFFF mask.
  explicit Channel(uint32_t m = 0) : mask(m) {
    if (!m) return;
    while (!((m >> shift) & 1)) ++shift;
    while (bits < 32 && ((m >> shift) >> bits)) ++bits;
  }
  // absent is returned for a channel with no mask. The ReadDib loop passes 0 for colour and 255
  // for alpha.
  uint8_t Get(uint32_t px, uint8_t absent) const {
    if (!mask) return absent;
    uint32_t v = (px & mask) >> shift;
    // Wider channels keep only their top 8 bits, so a 10-bit 1023 becomes 255.
    if (bits >= 8) return static_cast<uint8_t>(v >> (bits - 8));
    uint32_t out = 0;
    // Repeats the value until at least 8 bits are filled. A 3-bit 5 (101) becomes 101101101 after
    // three passes.
    for (int filled = 0; filled < 8; filled += int(bits)) out = (out << bits) | v;
    // Drops the bits beyond 8 from the low end. For 3 bits the shift is ((10)/3)*3 - 8 = 1, so
    // 101101101 becomes 10110110, which is 182.
    return static_cast<uint8_t>(out >> (((8 + bits - 1) / bits) * bits - 8));
  }
};

// Run-length rows, bottom-up, into the top-down index image. Running out of data
// before every row is reached fails; a row that stops early keeps index 0.
bool DecodeRle(ByteReader& r, uint32_t bitcount, CxImage& out) {
  const uint32_t w = out.GetWidth(), h = out.GetHeight();
  uint32_t x = 0, y = 0;  // y counts rows from the bottom
  auto put = [&](uint8_t index) {
    // Pixels past the row's width or above the top are dropped, but x still advances, so a later
    // end of line resynchronises.
    if (x < w && y < h) out.SetPixelIndex(x, h - 1 - y, index);
    ++x;
  };
  for (;;) {
    uint8_t count, value;
    // Running out of input counts as success only once every row has been passed.
    if (!r.U8(count) || !r.U8(value)) return y >= h;
    // An encoded run: count pixels of one byte. At 4 bits the two nibbles alternate, high first,
    // so count 5 with 0x12 gives 1,2,1,2,1.
    if (count > 0) {
      for (uint32_t i = 0; i < count; ++i) {
        if (bitcount == 8)
          put(value);
        else
          put((i & 1) ? (value & 0x0F) : (value >> 4));
      }
      continue;
    }
    if (value == 0) {  // end of line
      x = 0;
      ++y;
      if (y >= h) return true;
    } else if (value == 1) {  // end of bitmap
      return true;
    } else if (value == 2) {  // delta
      uint8_t dx, dy;
      if (!r.U8(dx) || !r.U8(dy)) return false;
      // A delta moves dx pixels right and dy rows up without writing. A move past the top ends the
      // bitmap.
      x += dx;
      y += dy;
      if (y >= h) return true;
    } else {  // absolute run
      uint32_t n = value;
      // At 4 bits two indices share a byte, so n = 5 needs 3 bytes.
      uint32_t bytes = bitcount == 8 ? n : (n + 1) / 2;
      // Absolute runs are padded to an even byte count, so those 3 bytes consume 4.
      const uint8_t* p = r.Take(bytes + (bytes & 1));
      if (!p) return false;
      for (uint32_t i = 0; i < n; ++i) {
        if (bitcount == 8)
          put(p[i]);
        else
          put((i & 1) ? (p[i / 2] & 0x0F) : (p[i / 2] >> 4));
      }
    }
  }
}

}  // namespace

// Parses a DIB header, checks depth, compression, masks, colour table and row extent against size,
// then creates out with its palette and DPI. info steers it: bitsOffset UINT64_MAX means the rows
// follow the colour table, iconMask halves the height, and rowsApart stops after setup for a
// caller that reads the rows. It reports topDown, and endOfBits for the icon mask. Failures go
// through Fail on out.
bool ReadDib(const uint8_t* data, size_t size, DibInfo& info, CxImage& out) {
  if (!data || size < 12) return Fail(out, "truncated DIB header");
  uint32_t hsize = Le32(data);
  // Only the 12-byte core header and sizes from 16 to 124 are accepted.
  if (hsize != 12 && (hsize < 16 || hsize > 124)) return Fail(out, "unknown DIB header");
  if (hsize > size) return Fail(out, "truncated DIB header");
  // The zeroed copy makes fields past a short header read as 0. A 16-byte header thus yields
  // compression kBiRgb, no DPI and clrUsed 0.
  uint8_t h[124] = {};
  std::memcpy(h, data, hsize);
  const bool core = hsize == 12;

  int64_t width, height;
  uint32_t bitcount, compression = kBiRgb, clrUsed = 0, xppm = 0, yppm = 0;
  if (core) {
    width = Le16(h + 4);
    height = Le16(h + 6);
    bitcount = Le16(h + 10);
  } else {
    width = static_cast<int32_t>(Le32(h + 4));
    height = static_cast<int32_t>(Le32(h + 8));
    bitcount = Le16(h + 14);
    compression = Le32(h + 16);
    xppm = Le32(h + 24);
    yppm = Le32(h + 28);
    clrUsed = Le32(h + 32);
  }
  const bool topDown = height < 0;
  if (topDown) height = -height;
  // An icon's DIB height covers its pixel rows and its AND mask together, so a 32 x 64 header
  // gives 32 rows.
  if (info.iconMask) height /= 2;
  if (width <= 0 || height <= 0) return Fail(out, "bad DIB dimensions");
  if (!DimensionsAllowed(uint64_t(width), uint64_t(height))) return Fail(out, "DIB dimensions outside the limit");
  if (bitcount != 1 && bitcount != 4 && bitcount != 8 && bitcount != 16 && bitcount != 24 && bitcount != 32)
    return Fail(out, "unsupported DIB bit depth");
  // OS/2 2.x headers give compression codes 3 and 4 other meanings.
  if (hsize == 64 && compression > kBiRle4) return Fail(out, "unsupported DIB compression");
  const bool rle = compression == kBiRle8 || compression == kBiRle4;
  const bool masks = compression == kBiBitfields || compression == kBiAlphaBitfields;
  if ((compression == kBiRle8 && bitcount != 8) || (compression == kBiRle4 && bitcount != 4) ||
      (masks && bitcount != 16 && bitcount != 32) || (!rle && !masks && compression != kBiRgb))
    return Fail(out, "unsupported DIB compression");
  if (rle && topDown) return Fail(out, "top-down RLE DIB");
  // In this mode the caller copies stored rows straight into the image, so only formats whose rows
  // need no conversion are allowed.
  if (info.rowsApart && (rle || masks || bitcount == 16)) return Fail(out, "DIB rows that need decoding");

  uint64_t pos = hsize;
  uint32_t maskR = 0, maskG = 0, maskB = 0, maskA = 0;
  if (masks) {
    // A 40-byte header keeps its masks right after the header, three or four of them. Larger
    // headers carry them at offsets 40 to 52, with alpha only from 56 bytes up.
    if (hsize == 40) {
      uint32_t n = compression == kBiAlphaBitfields ? 4 : 3;
      if (pos + 4 * n > size) return Fail(out, "truncated DIB masks");
      maskR = Le32(data + pos);
      maskG = Le32(data + pos + 4);
      maskB = Le32(data + pos + 8);
      if (n == 4) maskA = Le32(data + pos + 12);
      pos += 4 * n;
    } else {
      maskR = Le32(h + 40);
      maskG = Le32(h + 44);
      maskB = Le32(h + 48);
      maskA = hsize >= 56 ? Le32(h + 52) : 0;
    }
  } else if (bitcount == 16) {
    // Plain 16-bit pixels are 5-5-5, with the top bit unused.
    maskR = 0x7C00, maskG = 0x03E0, maskB = 0x001F;
  }

  // clrUsed 0 means a full table for 8 bits or fewer: 256 entries at 8 bits, 16 at 4. Deeper
  // pixels have a table only when clrUsed names one.
  uint64_t entries = clrUsed ? clrUsed : (bitcount <= 8 ? (1u << bitcount) : 0);
  const uint32_t entrySize = core ? 3 : 4;
  const uint64_t tableBytes = entries * entrySize;
  if (pos + tableBytes > size) return Fail(out, "truncated DIB colour table");
  const uint8_t* table = data + pos;
  uint64_t bitsOffset = info.bitsOffset != UINT64_MAX ? info.bitsOffset : pos + tableBytes;
  if (bitsOffset > size) return Fail(out, "DIB pixel offset beyond the data");

  // Uncompressed rows are checked against the data before the image is made for them.
  const uint64_t srcStride = RowBytes(uint64_t(width), bitcount, 4);
  // With rows apart, data holds only the head, so the limit is the file's byte count after the
  // head rather than size.
  const uint64_t rowsEnd = info.rowsApart ? bitsOffset + info.rowsInFile : size;
  // The stride is the stored row length, which BMP pads to a multiple of four bytes. Width 3 at 24
  // bits stores 12 bytes per row.
  if (!rle && bitsOffset + srcStride * uint64_t(height) > rowsEnd) return Fail(out, "truncated DIB pixel data");

  uint32_t outBpp = bitcount <= 8 ? bitcount : (bitcount == 24 ? 24 : 32);
  // 16-bit pixels without an alpha mask become 24-bit. Those with one become 32-bit, like all
  // 32-bit input.
  if (bitcount == 16 && !maskA) outBpp = 24;
  if (!out.Create(uint32_t(width), uint32_t(height), outBpp, FormatBmp)) return false;
  if (bitcount <= 8) {
    // Entries beyond 2^bitcount are ignored. A shorter clrUsed gives a shorter palette.
    uint32_t n = static_cast<uint32_t>(entries < (1u << bitcount) ? entries : (1u << bitcount));
    if (n == 0) return Fail(out, "DIB without colour table");
    std::vector<ImageColor> pal(n);
    for (uint32_t i = 0; i < n; ++i)
      pal[i] = ImageColor::Rgb(table[i * entrySize + 2], table[i * entrySize + 1], table[i * entrySize]);
    out.SetPalette(pal.data(), n);
  }
  out.SetXDPI(DpiFromPixelsPerMeter(xppm));
  out.SetYDPI(DpiFromPixelsPerMeter(yppm));
  info.topDown = topDown;
  if (info.rowsApart) return true;

  if (rle) {
    ByteReader r(data + bitsOffset, size - static_cast<size_t>(bitsOffset));
    if (!DecodeRle(r, bitcount, out)) return Fail(out, "truncated RLE data");
    // Records where the RLE data stopped, so a caller such as the icon decoder can find what
    // follows.
    info.endOfBits = static_cast<size_t>(bitsOffset + r.Pos());
    return true;
  }

  // Uncompressed rows end at a fixed offset.
  info.endOfBits = static_cast<size_t>(bitsOffset + srcStride * uint64_t(height));
  const uint32_t w = uint32_t(width), hgt = uint32_t(height);
  const Channel cr(maskR), cg(maskG), cb(maskB), ca(maskA);
  for (uint32_t y = 0; y < hgt; ++y) {
    // Bottom-up files store the image's last row first.
    const uint8_t* s = data + bitsOffset + srcStride * (topDown ? y : hgt - 1 - y);
    uint8_t* d = out.GetRow(y);
    if (bitcount == 16 || masks) {
      const uint32_t step = outBpp / 8;
      for (uint32_t x = 0; x < w; ++x, d += step) {
        // 16-bit and bit-field pixels are little-endian words of 2 or 4 bytes.
        uint32_t px = bitcount == 16 ? Le16(s + 2 * size_t(x)) : Le32(s + 4 * size_t(x));
        d[0] = cb.Get(px, 0);
        d[1] = cg.Get(px, 0);
        d[2] = cr.Get(px, 0);
        // Only 32-bit output has an alpha byte. A missing alpha mask gives 255.
        if (step == 4) d[3] = ca.Get(px, 255);
      }
    } else {
      // Copies only the row's unpadded bytes.
      std::memcpy(d, s, static_cast<size_t>(RowBytes(w, bitcount)));
    }
  }
  // Bit-field input without an alpha mask already has alpha 255 here. This matters for plain
  // 32-bit rows copied with their fourth byte.
  OpaqueWhenAlphaUnused(out);
  return true;
}

// A 32-bit image whose alpha bytes are all 0 is treated as having no alpha and is made opaque. Any
// nonzero alpha byte leaves the image untouched, and other depths are skipped.
void OpaqueWhenAlphaUnused(CxImage& image) {
  if (image.GetBpp() != 32) return;
  const uint32_t w = image.GetWidth(), h = image.GetHeight();
  for (uint32_t y = 0; y < h; ++y)
    for (uint32_t x = 0; x < w; ++x)
      if (image.GetRow(y)[4 * size_t(x) + 3] != 0) return;
  for (uint32_t y = 0; y < h; ++y) {
    uint8_t* d = image.GetRow(y);
    for (uint32_t x = 0; x < w; ++x) d[4 * size_t(x) + 3] = 255;
  }
}

// Appends a 40-byte info header, the palette and the rows to out, without a file header. The
// positive height marks it bottom-up, so rows go out last to first.
bool WriteDib(const CxImage& image, std::vector<uint8_t>& out) {
  if (!image.IsValid()) return false;
  const uint32_t w = image.GetWidth(), h = image.GetHeight(), bpp = image.GetBpp();
  const uint32_t colours = image.IsIndexed() ? image.GetPaletteSize() : 0;
  const uint64_t stride = image.GetStride();
  ByteWriter wr(out);
  wr.U32LE(40);
  wr.U32LE(w);
  wr.U32LE(h);
  wr.U16LE(1);
  wr.U16LE(bpp);
  wr.U32LE(kBiRgb);
  // Image size field: the stored rows' byte count.
  wr.U32LE(static_cast<uint32_t>(stride * h));
  wr.U32LE(PixelsPerMeterFromDpi(image.GetXDPI()));
  wr.U32LE(PixelsPerMeterFromDpi(image.GetYDPI()));
  wr.U32LE(colours);
  // Important colours: 0 means all.
  wr.U32LE(0);
  for (uint32_t i = 0; i < colours; ++i) {
    ImageColor c = image.GetPaletteColor(i);
    wr.U8(c.blue);
    wr.U8(c.green);
    wr.U8(c.red);
    // Palette entries are written blue, green, red and a zero byte, the order ReadDib reads.
    wr.U8(0);
  }
  out.reserve(out.size() + static_cast<size_t>(stride * h));
  // Counting down with y-- > 0 visits h-1 to 0 without the unsigned index wrapping.
  for (uint32_t y = h; y-- > 0;) wr.Bytes(image.GetRow(y), static_cast<size_t>(stride));
  return true;
}

namespace {

bool DecodeBmp(const DecodeInput& in, CxImage& out) {
  // Needs the 14-byte file header plus at least a core header.
  if (in.size < 14 + 12 || in.data[0] != 'B' || in.data[1] != 'M') return Fail(out, "not a BMP file");
  if (in.frame > 0) return Fail(out, "no such frame");
  uint32_t offBits = Le32(in.data + 10);
  uint32_t hsize = Le32(in.data + 14);
  DibInfo info;
  // Some writers leave the pixel offset 0; the rows then follow the colour table.
  if (offBits >= 14 + uint64_t(hsize) && offBits <= in.size) info.bitsOffset = offBits - 14;
  return ReadDib(in.data + 14, in.size - 14, info, out);
}

}  // namespace

// The rows of an uncompressed BMP read from the file straight into the image, with no
// copy of the file in memory between (a scanned page's file is read so); other BMPs are
// left to the decoder of the whole file.
bool DecodeBmpFile(FILE* file, long frame, CxImage& out) {
  uint8_t fileHeader[14];
  if (frame > 0 || std::fread(fileHeader, 1, sizeof fileHeader, file) != sizeof fileHeader ||
      fileHeader[0] != 'B' || fileHeader[1] != 'M')
    return false;
  const uint32_t offBits = Le32(fileHeader + 10);
  uint64_t fileSize = 0;
  // The head before the rows is capped at kMaxFileHeadBytes, must hold a core header and must lie
  // inside the file.
  if (offBits < 14 + 12 || offBits > kMaxFileHeadBytes || !SizeOfStdio(file, fileSize) || offBits > fileSize ||
      !SeekStdio(file, 14))
    return false;
  // head holds the DIB header and colour table, everything between the file header and the rows.
  std::vector<uint8_t> head(offBits - 14);
  if (std::fread(head.data(), 1, head.size(), file) != head.size()) return false;
  DibInfo info;
  // Places ReadDib's row offset just past the head, since the file is positioned there.
  info.bitsOffset = head.size();
  info.rowsApart = true;
  // Lets ReadDib check that every row fits in what remains of the file.
  info.rowsInFile = fileSize - offBits;
  // On failure out already carries ReadDib's error.
  if (!ReadDib(head.data(), head.size(), info, out)) return false;
  const size_t rowBytes = out.GetStride();
  for (uint32_t y = 0, h = out.GetHeight(); y < h; ++y)
    if (std::fread(out.GetRow(info.topDown ? y : h - 1 - y), 1, rowBytes, file) != rowBytes)
      return Fail(out, "truncated BMP rows");
  OpaqueWhenAlphaUnused(out);
  return true;
}

namespace {

bool EncodeBmp(const CxImage& image, std::vector<uint8_t>& out, std::string& error) {
  const uint32_t colours = image.IsIndexed() ? image.GetPaletteSize() : 0;
  // File header, 40-byte header, palette of 4-byte entries and rows. A 100 x 100 24-bit image with
  // 300-byte rows totals 30054.
  const uint64_t total = 14 + 40 + uint64_t(colours) * 4 + uint64_t(image.GetStride()) * image.GetHeight();
  // The file size field has 32 bits.
  if (total > 0xFFFFFFFFu) return EncodeFail(error, "image too large for BMP");
  out.reserve(static_cast<size_t>(total));
  ByteWriter wr(out);
  wr.U8('B');
  wr.U8('M');
  wr.U32LE(static_cast<uint32_t>(total));
  // Two reserved 16-bit fields.
  wr.U32LE(0);
  // Offset of the rows from the file start.
  wr.U32LE(14 + 40 + colours * 4);
  if (!WriteDib(image, out)) return EncodeFail(error, "no image");
  return true;
}

}  // namespace

extern const Codec kBmpCodec = {FormatBmp, DecodeBmp, EncodeBmp, nullptr};

}  // namespace imaging
