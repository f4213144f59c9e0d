/*
 * Builds the images the virtual source hands over as packed DIBs in global memory. DrawPage lays
 * out header, grey palette and bottom-up rows, fills the page white, paints a bottom band by pixel
 * type and inks the page number through page_number::Draw into Canvas::Fill. ReadBitmapFile turns
 * a BMP file into the same packed layout, and CopyToGlobal puts such bytes into global memory for
 * a native transfer.
 */
#include "PageImage.h"

#include "PageNumber.h"

#include <cmath>
#include <cstring>
#include <fstream>
#include <iterator>

namespace {

// Writes rectangles into bottom-up DIB rows while taking y counted from the top.
struct Canvas {
  BYTE* bits;
  size_t stride;
  int width;
  int height;
  int bitCount;

  // Colour as an index into the palette for 1 and 8 bits, as B, G, R for 24 bits.
  void Fill(int x0, int y0, int w, int h, BYTE b, BYTE g, BYTE r, int index) {
    // Both ranges are clipped, so a rectangle reaching past an edge is cut off instead of written
    // outside the rows.
    for (int y = std::max(y0, 0); y < std::min(y0 + h, height); ++y) {
      // Rows are stored bottom-up: y = 0 is the last stored row.
      BYTE* row = bits + stride * static_cast<size_t>(height - 1 - y);
      for (int x = std::max(x0, 0); x < std::min(x0 + w, width); ++x) {
        if (bitCount == 24) {
          row[x * 3] = b;
          row[x * 3 + 1] = g;
          row[x * 3 + 2] = r;
        } else if (bitCount == 8) {
          row[x] = static_cast<BYTE>(index);
        } else if (index) {
          // The most significant bit is the leftmost pixel: x = 10 touches byte 1 with mask 0x20.
          row[x / 8] |= static_cast<BYTE>(0x80 >> (x % 8));
        } else {
          row[x / 8] &= static_cast<BYTE>(~(0x80 >> (x % 8)));
        }
      }
    }
  }
};

}  // namespace

HGLOBAL DrawPage(const PageFormat& page) {
  // Any pixel type other than TWPT_BW or TWPT_GRAY is drawn at 24 bits.
  int bitCount = page.pixelType == TWPT_BW ? 1 : page.pixelType == TWPT_GRAY ? 8 : 24;
  int colours = bitCount == 24 ? 0 : 1 << bitCount;
  // Rows are padded to 4 bytes: width 100 gives 300 bytes at 24 bits and 16 bytes at 1 bit.
  size_t stride = ((static_cast<size_t>(page.width) * bitCount + 31) / 32) * 4;
  size_t paletteBytes = colours * sizeof(RGBQUAD);
  size_t bytes = sizeof(BITMAPINFOHEADER) + paletteBytes + stride * page.height;
  // GHND memory is movable and zeroed, so the header fields not set below read as 0.
  HGLOBAL handle = GlobalAlloc(GHND, bytes);
  if (!handle) return nullptr;
  BYTE* base = static_cast<BYTE*>(GlobalLock(handle));
  BITMAPINFOHEADER* header = reinterpret_cast<BITMAPINFOHEADER*>(base);
  header->biSize = sizeof(BITMAPINFOHEADER);
  header->biWidth = page.width;
  header->biHeight = page.height;
  header->biPlanes = 1;
  header->biBitCount = static_cast<WORD>(bitCount);
  header->biCompression = BI_RGB;
  header->biSizeImage = static_cast<DWORD>(stride * page.height);
  // Dots per inch to pixels per metre: 300 / 0.0254 = 11811.02, stored as 11811.
  header->biXPelsPerMeter = static_cast<LONG>(std::lround(page.xResolution / 0.0254));
  header->biYPelsPerMeter = static_cast<LONG>(std::lround(page.yResolution / 0.0254));
  header->biClrUsed = static_cast<DWORD>(colours);
  RGBQUAD* palette = reinterpret_cast<RGBQUAD*>(base + sizeof(BITMAPINFOHEADER));
  for (int i = 0; i < colours; ++i) {
    // Two colours give black and white; 256 give a grey ramp where index i has level i.
    BYTE level = static_cast<BYTE>(colours == 2 ? i * 255 : i);
    palette[i] = RGBQUAD{level, level, level, 0};
  }
  Canvas canvas{base + sizeof(BITMAPINFOHEADER) + paletteBytes, stride, page.width, page.height,
                bitCount};
  int white = colours ? colours - 1 : 0;
  // Both branches fill with 0xFF: index 255 at 8 bits, index 1 in every 1-bit pixel, white at 24
  // bits.
  std::memset(canvas.bits, bitCount == 8 ? white : 0xff, stride * page.height);
  // The band is the bottom tenth by integer division: height 25 gives a band of 2 rows from y =
  // 23; pages under 10 rows get none.
  int band = page.height / 10;
  int bandTop = page.height - band;
  if (page.pixelType == TWPT_GRAY) canvas.Fill(0, bandTop, page.width, band, 0, 0, 0, 128);
  if (page.pixelType == TWPT_RGB) {
    int third = page.width / 3;
    // Fill takes B, G, R, so the thirds are red, green and blue; the last one takes the leftover
    // width.
    canvas.Fill(0, bandTop, third, band, 0, 0, 255, 0);
    canvas.Fill(third, bandTop, third, band, 0, 255, 0, 0);
    canvas.Fill(2 * third, bandTop, page.width - 2 * third, band, 255, 0, 0, 0);
  }
  // Drawn after the band in index 0, which is black in both palettes, and in 0, 0, 0 at 24 bits.
  page_number::Draw(page.width, page.height, page.number, [&](int x, int y, int size) {
    canvas.Fill(x, y, size, size, 0, 0, 0, 0);
  });
  // Returned unlocked; the receiver locks it again to read the DIB.
  GlobalUnlock(handle);
  return handle;
}

std::vector<TW_UINT8> ReadBitmapFile(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  std::vector<TW_UINT8> file((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  const size_t infoStart = sizeof(BITMAPFILEHEADER);
  if (file.size() < infoStart + sizeof(BITMAPINFOHEADER)) return {};
  BITMAPFILEHEADER fileHeader;
  BITMAPINFOHEADER info;
  std::memcpy(&fileHeader, file.data(), sizeof fileHeader);
  std::memcpy(&info, file.data() + infoStart, sizeof info);
  // Refuses a wrong file type field, a header smaller than BITMAPINFOHEADER or more than 32 bits
  // per pixel.
  if (fileHeader.bfType != 0x4D42 || info.biSize < sizeof info || info.biBitCount > 32) return {};
  // No colour table above 8 bits; otherwise biClrUsed, or 2 to the bit count when it is 0.
  size_t colours = info.biBitCount > 8 ? 0 : info.biClrUsed ? info.biClrUsed : 1u << info.biBitCount;
  size_t infoBytes = info.biSize + colours * sizeof(RGBQUAD);
  // The colour table must lie within the file, and the bits must start after the table and no
  // later than the end of the file.
  if (infoStart + infoBytes > file.size() || fileHeader.bfOffBits < infoStart + infoBytes ||
      fileHeader.bfOffBits > file.size())
    return {};
  // The bits may start after a gap; the packed form has them right after the colours.
  std::vector<TW_UINT8> dib(file.begin() + infoStart, file.begin() + infoStart + infoBytes);
  // Everything from the bits offset to the end of the file follows the colours; Parse in PackedDib
  // checks the rows against this size.
  dib.insert(dib.end(), file.begin() + fileHeader.bfOffBits, file.end());
  return dib;
}

// Movable zeroed memory, unlocked before return.
HGLOBAL CopyToGlobal(const std::vector<TW_UINT8>& bytes) {
  HGLOBAL handle = GlobalAlloc(GHND, bytes.size());
  if (!handle) return nullptr;
  std::memcpy(GlobalLock(handle), bytes.data(), bytes.size());
  GlobalUnlock(handle);
  return handle;
}
