/*
 * Test helpers that turn kit images into RGBA buffers, compare two such buffers, build synthetic
 * kit images at a chosen depth, and wrap PNG bytes as a one-frame MNG. A test passes the result of
 * FromImage for each image to Compare, which reports the first mismatch as text. WrapPngAsMng uses
 * Crc32 for the checksum that ends each chunk it writes.
 */
#include <cstdlib>
#include <sstream>

#include "support.h"

namespace imaging_test {

Pixels FromImage(const CxImage& image) {
  Pixels p;
  p.width = int(image.GetWidth());
  p.height = int(image.GetHeight());
  p.rgba.reserve(size_t(p.width) * p.height * 4);
  for (uint32_t y = 0; y < image.GetHeight(); ++y)
    for (uint32_t x = 0; x < image.GetWidth(); ++x) {
      imaging::ImageColor c = image.GetPixelColor(x, y);
      p.rgba.insert(p.rgba.end(), {c.red, c.green, c.blue, c.alpha});
    }
  return p;
}

std::string Compare(const Pixels& expected, const Pixels& actual, int tolerance) {
  std::ostringstream msg;
  if (expected.width != actual.width || expected.height != actual.height) {
    msg << "size " << actual.width << "x" << actual.height << ", expected " << expected.width << "x"
        << expected.height;
    return msg.str();
  }
  for (size_t i = 0; i + 3 < expected.rgba.size(); i += 4) {
    const uint8_t* e = &expected.rgba[i];
    const uint8_t* a = &actual.rgba[i];
    // When both alphas are 0, only the alpha channel is checked, so colour left in invisible
    // pixels does not count.
    bool bothClear = e[3] == 0 && a[3] == 0;
    for (int k = 0; k < 4; ++k) {
      if (k < 3 && bothClear) continue;
      if (std::abs(int(e[k]) - int(a[k])) > tolerance) {
        // Byte offset to position: with width 37, i = 160 is pixel 40, reported as (3,1).
        size_t px = i / 4;
        msg << "pixel (" << px % expected.width << "," << px / expected.width << ") is " << int(a[0]) << ","
            << int(a[1]) << "," << int(a[2]) << "," << int(a[3]) << ", expected " << int(e[0]) << ","
            << int(e[1]) << "," << int(e[2]) << "," << int(e[3]);
        return msg.str();
      }
    }
  }
  return "";
}

CxImage MakeImage(uint32_t bpp, int width, int height) {
  CxImage image;
  image.Create(uint32_t(width), uint32_t(height), bpp);
  if (bpp <= 8) {
    // The palette has 2, 16 or 256 entries; red rises and blue falls linearly with the index, and
    // i * 97 scatters the green values.
    uint32_t n = 1u << bpp;
    std::vector<imaging::ImageColor> pal(n);
    for (uint32_t i = 0; i < n; ++i)
      pal[i] = imaging::ImageColor::Rgb(uint8_t(i * 255 / (n - 1)), uint8_t((i * 97) & 255), uint8_t(255 - i * 255 / (n - 1)));
    image.SetPalette(pal.data(), n);
  }
  for (int y = 0; y < height; ++y)
    for (int x = 0; x < width; ++x) {
      if (bpp <= 8) {
        // The index mixes x, y and their product, taken modulo the palette size so it stays in
        // range.
        image.SetPixelIndex(uint32_t(x), uint32_t(y), uint8_t((x * 3 + y * 5 + (x * y) / 7) % (1u << bpp)));
      } else {
        // Alpha varies only at 32 bpp: the left quarter (x < 9 when width is 37) is fully
        // transparent and the rest is a ramp growing with x + y; other depths are opaque at 255.
        uint8_t a = bpp == 32 ? (x < width / 4 ? 0 : uint8_t((x + y) * 255 / (width + height))) : 255;
        image.SetPixelColor(uint32_t(x), uint32_t(y),
                            imaging::ImageColor::Rgb(uint8_t(x * 255 / (width - 1)), uint8_t(y * 255 / (height - 1)),
                                                     uint8_t((x * y * 7) & 255), a));
      }
    }
  image.SetXDPI(300);
  image.SetYDPI(200);
  return image;
}

uint32_t Crc32(const uint8_t* p, size_t n) {
  // Bitwise reflected CRC: start from all ones and, per bit, XOR in the constant only when the low
  // bit is set, since 0u - (c & 1) is then all ones and otherwise zero; the result is inverted at
  // the end.
  uint32_t c = 0xFFFFFFFFu;
  for (size_t i = 0; i < n; ++i) {
    c ^= p[i];
    for (int k = 0; k < 8; ++k) c = (c >> 1) ^ (0xEDB88320u & (0u - (c & 1)));
  }
  return ~c;
}

std::vector<uint8_t> WrapPngAsMng(const std::vector<uint8_t>& png, uint32_t width, uint32_t height) {
  std::vector<uint8_t> out = {0x8A, 'M', 'N', 'G', '\r', '\n', 0x1A, '\n'};
  auto be32 = [&](uint32_t v) {
    for (int i = 0; i < 4; ++i) out.push_back(uint8_t(v >> (24 - 8 * i)));
  };
  auto chunk = [&](const char* type, const std::vector<uint8_t>& data) {
    be32(uint32_t(data.size()));
    // The CRC covers the four type bytes and the data, not the length written just before them.
    size_t start = out.size();
    out.insert(out.end(), type, type + 4);
    out.insert(out.end(), data.begin(), data.end());
    be32(Crc32(&out[start], data.size() + 4));
  };
  std::vector<uint8_t> mhdr;
  for (uint32_t v : {width, height, 1u, 0u, 0u, 0u, 1u})
    for (int i = 0; i < 4; ++i) mhdr.push_back(uint8_t(v >> (24 - 8 * i)));
  chunk("MHDR", mhdr);
  // The PNG's first eight bytes are dropped and its chunks copied as they are; input of eight
  // bytes or fewer adds nothing.
  if (png.size() > 8) out.insert(out.end(), png.begin() + 8, png.end());
  chunk("MEND", {});
  return out;
}

}  // namespace imaging_test
