// Read access to a packed DIB (BITMAPINFOHEADER, colour table, bits) as a native
// transfer delivers it and as a BMP file holds it after its file header.
#pragma once

#include <windows.h>

#include <cstddef>
#include <cstdint>

struct PackedDib {
  const BITMAPINFOHEADER* header = nullptr;
  const RGBQUAD* palette = nullptr;
  const BYTE* bits = nullptr;
  int width = 0;
  int height = 0;
  int bitCount = 0;
  int colours = 0;
  bool topDown = false;
  size_t stride = 0;

  // Checks that the header, the colour table and every row lie within size bytes.
  bool Parse(const void* data, size_t size) {
    if (!data || size < sizeof(BITMAPINFOHEADER)) return false;
    const BITMAPINFOHEADER* h = static_cast<const BITMAPINFOHEADER*>(data);
    if (h->biSize < sizeof(BITMAPINFOHEADER) || h->biSize > size || h->biPlanes != 1 ||
        h->biCompression != BI_RGB || h->biWidth <= 0 || h->biHeight == 0)
      return false;
    if (h->biBitCount != 1 && h->biBitCount != 8 && h->biBitCount != 24) return false;
    int maxColours = h->biBitCount == 24 ? 0 : 1 << h->biBitCount;
    int used = h->biClrUsed ? static_cast<int>(h->biClrUsed) : maxColours;
    if (used > maxColours) return false;
    int64_t rows = h->biHeight < 0 ? -static_cast<int64_t>(h->biHeight) : h->biHeight;
    uint64_t rowBytes = ((static_cast<uint64_t>(h->biWidth) * h->biBitCount + 31) / 32) * 4;
    uint64_t offset = h->biSize + static_cast<uint64_t>(used) * sizeof(RGBQUAD);
    if (offset + rowBytes * static_cast<uint64_t>(rows) > size) return false;
    header = h;
    palette = reinterpret_cast<const RGBQUAD*>(static_cast<const BYTE*>(data) + h->biSize);
    bits = static_cast<const BYTE*>(data) + offset;
    width = h->biWidth;
    height = static_cast<int>(rows);
    bitCount = h->biBitCount;
    colours = used;
    topDown = h->biHeight < 0;
    stride = static_cast<size_t>(rowBytes);
    return true;
  }

  size_t Bytes() const {
    return header->biSize + colours * sizeof(RGBQUAD) + stride * static_cast<size_t>(height);
  }

  // The colour of pixel (x, y), y counted from the top.
  RGBQUAD Pixel(int x, int y) const {
    const BYTE* row = bits + stride * static_cast<size_t>(topDown ? y : height - 1 - y);
    if (bitCount == 24) return RGBQUAD{row[x * 3], row[x * 3 + 1], row[x * 3 + 2], 0};
    int index = bitCount == 8 ? row[x] : (row[x / 8] >> (7 - x % 8)) & 1;
    return index < colours ? palette[index] : RGBQUAD{0, 0, 0, 0};
  }

  int Luminance(int x, int y) const {
    RGBQUAD c = Pixel(x, y);
    return (c.rgbRed * 299 + c.rgbGreen * 587 + c.rgbBlue * 114) / 1000;
  }
};
