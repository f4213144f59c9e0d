// ZSoft PCX: 1, 2, 4 and 8 bits in one plane, 1 bit in up to four planes (16
// colours), 8 bits in three or four planes (RGB, RGBA); run-length encoded.
#include <cstring>

#include "codec.h"

namespace imaging {
namespace {

// Reads the 128-byte header, picks an output depth from the bits per plane and the plane count,
// expands the pixel data into one buffer of planar scan lines, then sets the palette and turns
// each line into an image row; any frame after the first fails.
bool DecodePcx(const DecodeInput& in, CxImage& out) {
  if (in.frame > 0) return Fail(out, "no such frame");
  if (in.size < 128) return Fail(out, "truncated PCX header");
  const uint8_t* h = in.data;
  // Byte 0 must be 10, and byte 2, the encoding, must be 0 for raw data or 1 for run-length data.
  if (h[0] != 0x0A || h[2] > 1) return Fail(out, "not a PCX file");
  const uint32_t bits = h[3], planes = h[65], bytesPerLine = Le16(h + 66);
  const uint16_t xmin = Le16(h + 4), ymin = Le16(h + 6), xmax = Le16(h + 8), ymax = Le16(h + 10);
  if (xmax < xmin || ymax < ymin) return Fail(out, "bad PCX dimensions");
  // The window bounds are inclusive, so xmin 0 and xmax 639 give 640 pixels.
  const uint32_t w = uint32_t(xmax) - xmin + 1, hgt = uint32_t(ymax) - ymin + 1;
  uint32_t bpp;
  // Two and four bits in one plane both become 4-bit images, 1-bit planes are combined into a
  // 4-bit index, and three or four 8-bit planes become 24 or 32 bits.
  if (planes == 1 && (bits == 1 || bits == 2 || bits == 4 || bits == 8))
    bpp = bits == 1 ? 1 : (bits == 8 ? 8 : 4);
  else if (bits == 1 && planes >= 2 && planes <= 4)
    bpp = 4;
  else if (bits == 8 && (planes == 3 || planes == 4))
    bpp = planes == 3 ? 24 : 32;
  else
    return Fail(out, "unsupported PCX layout");
  if (bytesPerLine < RowBytes(w, bits)) return Fail(out, "PCX line shorter than the image");
  if (!DimensionsAllowed(w, hgt)) return Fail(out, "PCX dimensions outside the limit");
  // Each scan line holds its planes one after another, each bytesPerLine long; 640 pixels at 8
  // bits in three planes with 640 bytes per line give 1920 bytes per line.
  const uint64_t lineBytes = uint64_t(bytesPerLine) * planes, total = lineBytes * hgt;
  // A run byte pair expands to at most 63 bytes.
  if (in.size - 128 < (h[2] ? total / 63 * 2 : total)) return Fail(out, "truncated PCX pixel data");

  std::vector<uint8_t> raw(static_cast<size_t>(total));
  ByteReader r(in.data + 128, in.size - 128);
  if (h[2] == 0) {
    // The size check above has already made sure the raw data holds total bytes.
    r.Read(raw.data(), raw.size());
  } else {
    size_t pos = 0;
    while (pos < raw.size()) {
      uint8_t c;
      if (!r.U8(c)) return Fail(out, "truncated PCX pixel data");
      size_t count = 1;
      // A byte with both top bits set gives a count from 0 to 63 for the byte after it, and any
      // other byte stands for itself once; a count of 0 writes nothing.
      if ((c & 0xC0) == 0xC0) {
        count = c & 0x3F;
        if (!r.U8(c)) return Fail(out, "truncated PCX pixel data");
      }
      // A run that crosses the end of the buffer is cut, and any data after the buffer is full is
      // not read.
      if (count > raw.size() - pos) count = raw.size() - pos;
      std::memset(&raw[pos], c, count);
      pos += count;
    }
  }

  if (!out.Create(w, hgt, bpp, FormatPcx)) return false;
  uint16_t hdpi = Le16(h + 12), vdpi = Le16(h + 14);
  // The resolution is kept only when both values lie between 1 and 9999.
  if (hdpi > 0 && hdpi < 10000 && vdpi > 0 && vdpi < 10000) {
    out.SetXDPI(hdpi);
    out.SetYDPI(vdpi);
  }
  if (bpp <= 8) {
    std::vector<ImageColor> pal;
    if (bpp == 8) {
      // The 256-colour table closes the file after a 12 byte.
      if (in.size >= 128 + 769 && in.data[in.size - 769] == 0x0C) {
        const uint8_t* p = in.data + in.size - 768;
        for (int i = 0; i < 256; ++i) pal.push_back(ImageColor::Rgb(p[3 * i], p[3 * i + 1], p[3 * i + 2]));
      }
    } else {
      const uint8_t* p = h + 16;
      // The header table has room for 16 colours; one bit in four planes or four bits in one plane
      // use all 16, and two 1-bit planes use 4.
      uint32_t n = 1u << (bits * planes);
      bool blank = true;
      // A header table of all zeros counts as absent, and then no palette is set here.
      for (uint32_t i = 0; i < n * 3; ++i) blank = blank && p[i] == 0;
      for (uint32_t i = 0; i < n && !blank; ++i) pal.push_back(ImageColor::Rgb(p[3 * i], p[3 * i + 1], p[3 * i + 2]));
      // One bit in one plane is black and white whatever the header's table says.
      if (n == 2) pal = {ImageColor::Rgb(0, 0, 0), ImageColor::Rgb(255, 255, 255)};
    }
    if (!pal.empty()) out.SetPalette(pal.data(), uint32_t(pal.size()));
  }
  for (uint32_t y = 0; y < hgt; ++y) {
    const uint8_t* line = &raw[size_t(y) * lineBytes];
    uint8_t* d = out.GetRow(y);
    if (planes == 1 && (bits == 1 || bits == 8 || bits == 4)) {
      std::memcpy(d, line, static_cast<size_t>(RowBytes(w, bits)));
    } else if (planes == 1 && bits == 2) {
      // Two-bit pixels are widened to 4-bit indices one at a time: pixel 5 sits in byte 1 at shift
      // 4.
      for (uint32_t x = 0; x < w; ++x) out.SetPixelIndex(x, y, (line[x / 4] >> (6 - 2 * (x % 4))) & 3);
    } else if (bits == 1) {
      for (uint32_t x = 0; x < w; ++x) {
        uint8_t index = 0;
        // Plane p gives bit p of the index, so pixel 10 takes bit 5 of byte 1 in each plane.
        for (uint32_t p = 0; p < planes; ++p) index |= ((line[p * bytesPerLine + x / 8] >> (7 - x % 8)) & 1) << p;
        out.SetPixelIndex(x, y, index);
      }
    } else {
      const uint32_t step = bpp / 8;
      for (uint32_t x = 0; x < w; ++x) {
        // The planes come as red, green, blue, then alpha, and the image row stores them as blue,
        // green, red, alpha.
        d[step * x + 2] = line[x];
        d[step * x + 1] = line[bytesPerLine + x];
        d[step * x] = line[2 * bytesPerLine + x];
        if (step == 4) d[4 * x + 3] = line[3 * bytesPerLine + x];
      }
    }
  }
  return true;
}

// Writes one plane of a line as runs of at most 63 equal bytes, each a count byte followed by the
// value.
void PutRle(ByteWriter& wr, const uint8_t* p, size_t n) {
  for (size_t i = 0; i < n;) {
    size_t run = 1;
    while (i + run < n && run < 63 && p[i + run] == p[i]) ++run;
    // A lone byte with both top bits set would be read back as a count, so it goes out as a run of
    // one: 0xC5 becomes 0xC1 0xC5.
    if (run > 1 || (p[i] & 0xC0) == 0xC0) wr.U8(static_cast<uint8_t>(0xC0 | run));
    wr.U8(p[i]);
    i += run;
  }
}

bool EncodePcx(const CxImage& image, std::vector<uint8_t>& out, std::string& error) {
  const uint32_t bpp = image.GetBpp();
  const uint32_t w = image.GetWidth(), h = image.GetHeight();
  // The header keeps the last column and the last row in 16 bits each.
  if (w > 0xFFFF || h > 0xFFFF) return EncodeFail(error, "image too large for PCX");
  // 16 colours go as four bit planes, the form every reader knows.
  const uint32_t bits = (bpp == 1 || bpp == 4) ? 1 : 8;
  const uint32_t planes = bpp == 4 ? 4 : bpp == 24 ? 3 : bpp == 32 ? 4 : 1;
  const uint32_t bytesPerLine = static_cast<uint32_t>(RowBytes(w, bits, 2));
  ByteWriter wr(out);
  // Starts the header with 10, version 5, run-length encoding and the bits per plane; the window's
  // top-left corner stays at zero.
  uint8_t header[128] = {0x0A, 5, 1, static_cast<uint8_t>(bits)};
  PutLe16(header + 8, w - 1);
  PutLe16(header + 10, h - 1);
  PutLe16(header + 12, static_cast<uint32_t>(image.GetXDPI()));
  PutLe16(header + 14, static_cast<uint32_t>(image.GetYDPI()));
  if (bpp == 1) {
    // The 1-bit table becomes black and then white, the same table DecodePcx uses for one bit in
    // one plane.
    std::memset(header + 19, 255, 3);
  } else if (bpp == 4) {
    for (uint32_t i = 0; i < image.GetPaletteSize() && i < 16; ++i) {
      ImageColor c = image.GetPaletteColor(i);
      header[16 + 3 * i] = c.red, header[17 + 3 * i] = c.green, header[18 + 3 * i] = c.blue;
    }
  }
  header[65] = uint8_t(planes);
  PutLe16(header + 66, bytesPerLine);
  header[68] = 1;
  wr.Bytes(header, sizeof header);
  std::vector<uint8_t> line(size_t(bytesPerLine) * planes);
  // A set bit of a bilevel PCX is white: each index goes by its palette colour.
  const bool white[2] = {IsLight(image.GetPaletteColor(0)), IsLight(image.GetPaletteColor(1))};
  for (uint32_t y = 0; y < h; ++y) {
    // Clearing each line leaves the padding bytes and any unset bits at zero.
    std::fill(line.begin(), line.end(), 0);
    const uint8_t* s = image.GetRow(y);
    if (bpp == 1) {
      for (uint32_t x = 0; x < w; ++x)
        if (white[image.GetPixelIndex(x, y)]) line[x / 8] |= uint8_t(0x80 >> (x % 8));
    } else if (bpp == 8) {
      std::memcpy(line.data(), s, static_cast<size_t>(RowBytes(w, bpp)));
    } else if (bpp == 4) {
      for (uint32_t x = 0; x < w; ++x) {
        uint8_t index = image.GetPixelIndex(x, y);
        for (uint32_t p = 0; p < 4; ++p)
          if (index & (1u << p)) line[p * bytesPerLine + x / 8] |= uint8_t(0x80 >> (x % 8));
      }
    } else {
      const uint32_t step = bpp / 8;
      for (uint32_t x = 0; x < w; ++x) {
        line[x] = s[step * x + 2];
        line[bytesPerLine + x] = s[step * x + 1];
        line[2 * bytesPerLine + x] = s[step * x];
        if (step == 4) line[3 * bytesPerLine + x] = s[4 * x + 3];
      }
    }
    // Runs stop at plane ends, as readers that decode plane by plane expect.
    for (uint32_t p = 0; p < planes; ++p) PutRle(wr, &line[size_t(p) * bytesPerLine], bytesPerLine);
  }
  // The 256-colour table follows a byte of 12 at the end of the file, where DecodePcx looks for
  // it.
  if (bpp == 8) {
    wr.U8(0x0C);
    for (uint32_t i = 0; i < 256; ++i) {
      ImageColor c = image.GetPaletteColor(i);
      wr.U8(c.red);
      wr.U8(c.green);
      wr.U8(c.blue);
    }
  }
  return true;
}

}  // namespace

extern const Codec kPcxCodec = {FormatPcx, DecodePcx, EncodePcx, nullptr};

}  // namespace imaging
