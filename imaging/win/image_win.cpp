// The Windows side of the image: packed DIBs in global memory and GDI bitmaps.
#include <windows.h>

#include <cstring>
#include <vector>

#include "codec.h"

namespace {

// A BITMAPINFO with room for a full colour table.
struct DibHeader {
  BITMAPINFOHEADER header;
  // Room for 256 entries holds the colour table of any depth up to 8 bits.
  RGBQUAD colours[256];
};

void FillHeader(const CxImage& image, DibHeader& dib, bool topDown) {
  std::memset(&dib, 0, sizeof dib);
  dib.header.biSize = sizeof(BITMAPINFOHEADER);
  dib.header.biWidth = static_cast<LONG>(image.GetWidth());
  LONG height = static_cast<LONG>(image.GetHeight());
  // A negative height tells GDI that the first row in memory is the top row.
  dib.header.biHeight = topDown ? -height : height;
  dib.header.biPlanes = 1;
  dib.header.biBitCount = static_cast<WORD>(image.GetBpp());
  dib.header.biCompression = BI_RGB;
  dib.header.biSizeImage = static_cast<DWORD>(size_t(image.GetStride()) * image.GetHeight());
  if (image.IsIndexed()) {
    // The table's length is the image's palette size, and the entries past it stay zero from the
    // memset.
    dib.header.biClrUsed = image.GetPaletteSize();
    for (uint32_t i = 0; i < image.GetPaletteSize(); ++i) {
      imaging::ImageColor c = image.GetPaletteColor(i);
      dib.colours[i].rgbBlue = c.blue;
      dib.colours[i].rgbGreen = c.green;
      dib.colours[i].rgbRed = c.red;
    }
  }
}

}  // namespace

// The block stays locked only while CreateFromDIB parses it, with GlobalSize as the bound. It is
// unlocked whether or not that succeeds. A null handle or a block that cannot be locked leaves the
// image destroyed.
bool CxImage::CreateFromHANDLE(void* hMem) {
  if (!hMem) {
    Destroy();
    return Fail("no DIB handle");
  }
  SIZE_T size = GlobalSize(hMem);
  const void* dib = GlobalLock(hMem);
  if (!dib || size == 0) {
    if (dib) GlobalUnlock(hMem);
    Destroy();
    return Fail("cannot lock the DIB handle");
  }
  bool ok = CreateFromDIB(dib, size);
  GlobalUnlock(hMem);
  return ok;
}

// The packed DIB is copied into a new moveable global block that the caller then owns. Any failure
// returns null and leaves nothing allocated.
void* CxImage::CopyToHandle() const {
  std::vector<uint8_t> dib;
  if (!CopyToDIB(dib)) return nullptr;
  HGLOBAL block = GlobalAlloc(GMEM_MOVEABLE, dib.size());
  if (!block) return nullptr;
  void* p = GlobalLock(block);
  if (!p) {
    GlobalFree(block);
    return nullptr;
  }
  std::memcpy(p, dib.data(), dib.size());
  GlobalUnlock(block);
  return block;
}

bool CxImage::CreateFromHBITMAP(HBITMAP hbmp, HPALETTE hpal, bool transparency) {
  BITMAP bm;
  if (!hbmp || !GetObjectA(hbmp, sizeof bm, &bm) || bm.bmWidth <= 0 || bm.bmHeight == 0) {
    Destroy();
    return Fail("not a bitmap");
  }
  const uint32_t bits = uint32_t(bm.bmBitsPixel) * bm.bmPlanes;
  // Depths are rounded up to one the image holds. For example, 2 bits gives 4, 16 gives 24, and 32
  // gives 24 unless transparency is asked for.
  const uint32_t bpp = bits <= 1 ? 1 : bits <= 4 ? 4 : bits <= 8 ? 8 : (bits == 32 && transparency) ? 32 : 24;
  const uint32_t width = uint32_t(bm.bmWidth), height = uint32_t(bm.bmHeight < 0 ? -bm.bmHeight : bm.bmHeight);
  if (!Create(width, height, bpp, imaging::FormatBmp)) return false;
  DibHeader dib;
  FillHeader(*this, dib, true);
  // With no used count, GetDIBits fills the colour table with all 1 << bpp entries, which the loop
  // below reads back.
  dib.header.biClrUsed = 0;
  HDC dc = GetDC(nullptr);
  if (!dc) {
    Destroy();
    return Fail("no device context");
  }
  HPALETTE oldPalette = nullptr;
  if (hpal) {
    // The given palette is realized in the screen DC so that GetDIBits resolves the bitmap's
    // colours through it. The old palette is restored before the DC is released.
    oldPalette = SelectPalette(dc, hpal, FALSE);
    RealizePalette(dc);
  }
  int rows = GetDIBits(dc, hbmp, 0, height, GetRow(0), reinterpret_cast<BITMAPINFO*>(&dib), DIB_RGB_COLORS);
  if (oldPalette) SelectPalette(dc, oldPalette, FALSE);
  ReleaseDC(nullptr, dc);
  // Any result other than every row counts as failure, including a partial read.
  if (rows != int(height)) {
    Destroy();
    return Fail("cannot read the bitmap's pixels");
  }
  if (bpp <= 8) {
    imaging::ImageColor pal[256];
    uint32_t n = 1u << bpp;
    for (uint32_t i = 0; i < n; ++i)
      pal[i] = imaging::ImageColor::Rgb(dib.colours[i].rgbRed, dib.colours[i].rgbGreen, dib.colours[i].rgbBlue);
    SetPalette(pal, n);
  }
  imaging::OpaqueWhenAlphaUnused(*this);
  m_numFrames = 1;
  return true;
}

HBITMAP CxImage::MakeBitmap(HDC hdc, bool transparency) const {
  if (!IsValid()) return nullptr;
  DibHeader dib;
  FillHeader(*this, dib, true);
  // Without a DC only a DIB section can be made. For 32-bit transparency it is needed too, since
  // CreateDIBitmap converts to the device's format.
  if (!hdc || (transparency && m_bpp == 32)) {
    // A DIB section keeps the image's own depth and palette; alpha survives only
    // there, premultiplied as AlphaBlend expects.
    const bool premultiply = transparency && m_bpp == 32;
    void* bits = nullptr;
    HBITMAP section =
        CreateDIBSection(hdc, reinterpret_cast<BITMAPINFO*>(&dib), DIB_RGB_COLORS, &bits, nullptr, 0);
    if (!section || !bits) {
      if (section) DeleteObject(section);
      return nullptr;
    }
    uint8_t* d = static_cast<uint8_t*>(bits);
    for (uint32_t y = 0; y < m_height; ++y) {
      const uint8_t* s = GetRow(y);
      uint8_t* row = d + size_t(y) * m_stride;
      if (!premultiply) {
        std::memcpy(row, s, m_stride);
        continue;
      }
      for (uint32_t x = 0; x < m_width; ++x) {
        uint32_t a = s[4 * x + 3];
        // Premultiplying rounds to nearest. For example, blue 200 at alpha 128 gives (25600 + 127)
        // / 255 = 100.
        row[4 * x] = static_cast<uint8_t>((s[4 * x] * a + 127) / 255);
        row[4 * x + 1] = static_cast<uint8_t>((s[4 * x + 1] * a + 127) / 255);
        row[4 * x + 2] = static_cast<uint8_t>((s[4 * x + 2] * a + 127) / 255);
        row[4 * x + 3] = static_cast<uint8_t>(a);
      }
    }
    // The bits are written directly by the CPU, so pending GDI work is flushed before the section
    // is handed out.
    GdiFlush();
    return section;
  }
  return CreateDIBitmap(hdc, &dib.header, CBM_INIT, GetRow(0), reinterpret_cast<BITMAPINFO*>(&dib),
                        DIB_RGB_COLORS);
}
