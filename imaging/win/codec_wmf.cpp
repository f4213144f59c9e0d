// Windows metafiles, played by GDI onto a white 24-bit page. The size comes from
// the placeable header (its box at 96 dpi) or, without one, from the window
// extent the metafile sets.
#include <windows.h>

#include <cstdlib>
#include <cstring>

#include "codec.h"

namespace imaging {
namespace {

// The first four bytes of a placeable header; when they match, a 22-byte header with the picture's
// box and units per inch comes before the standard metafile header.
constexpr uint32_t kPlaceableKey = 0x9AC6CDD7;
constexpr uint16_t kSetWindowExt = 0x020C;
constexpr long kScreenDpi = 96;

// The last window extent the records set, 0 x 0 when none.
void WindowExtent(const uint8_t* bits, size_t size, uint32_t& w, uint32_t& h) {
  w = h = 0;
  // Records start after the 18-byte standard header. Each record begins with its length in 16-bit
  // words (32 bits), then its function (16 bits), then its parameters.
  size_t pos = 18;
  while (pos + 6 <= size) {
    uint64_t words = Le32(bits + pos);
    uint16_t function = Le16(bits + pos + 4);
    // A record shorter than 3 words, or one that runs past the end of the data, stops the walk, so
    // a corrupt length can never read out of bounds.
    if (words < 3 || words * 2 > size - pos) break;
    if (function == kSetWindowExt && words >= 5) {
      // The parameters are stored height first, then width. Negative extents (a flipped axis)
      // count by their size.
      h = uint32_t(std::abs(int16_t(Le16(bits + pos + 6))));
      w = uint32_t(std::abs(int16_t(Le16(bits + pos + 8))));
    }
    if (function == 0) break;
    pos += size_t(words * 2);
  }
}

// Releases whatever was acquired, on every return path. The original object is put back into the
// DC before the section is deleted, since GDI will not delete a bitmap that is still selected.
struct Gdi {
  HENHMETAFILE emf = nullptr;
  HDC dc = nullptr;
  HBITMAP section = nullptr;
  HGDIOBJ old = nullptr;
  ~Gdi() {
    if (old) SelectObject(dc, old);
    if (section) DeleteObject(section);
    if (dc) DeleteDC(dc);
    if (emf) DeleteEnhMetaFile(emf);
  }
};

bool DecodeWmf(const DecodeInput& in, CxImage& out) {
  if (in.frame > 0) return Fail(out, "no such frame");
  const uint8_t* bits = in.data;
  size_t size = in.size;
  uint32_t w = 0, h = 0;
  if (size >= 22 && Le32(bits) == kPlaceableKey) {
    const int16_t left = int16_t(Le16(bits + 6)), top = int16_t(Le16(bits + 8));
    const int16_t right = int16_t(Le16(bits + 10)), bottom = int16_t(Le16(bits + 12));
    const uint16_t inch = Le16(bits + 14);
    if (inch == 0) return Fail(out, "bad metafile header");
    // Example: a box from 0 to 1440 at 1440 units per inch gives 1440 * 96 / 1440 = 96 pixels.
    w = uint32_t(std::abs(int(right) - int(left)) * kScreenDpi / inch);
    h = uint32_t(std::abs(int(bottom) - int(top)) * kScreenDpi / inch);
    bits += 22;
    size -= 22;
  }
  if (size < 18 || (Le16(bits) != 1 && Le16(bits) != 2) || Le16(bits + 2) != 9) return Fail(out, "not a metafile");
  if (w == 0 || h == 0) WindowExtent(bits, size, w, h);
  if (!DimensionsAllowed(w, h) || w > 32767 || h > 32767) return Fail(out, "metafile size outside the limit");

  Gdi gdi;
  // The extents of an anisotropic picture are in hundredths of a millimetre, so 96 pixels becomes
  // 96 * 2540 / 96 = 2540, which is one inch.
  METAFILEPICT picture = {MM_ANISOTROPIC, LONG(w * 2540 / kScreenDpi), LONG(h * 2540 / kScreenDpi), nullptr};
  gdi.emf = SetWinMetaFileBits(UINT(size), bits, nullptr, &picture);
  if (!gdi.emf) return Fail(out, "corrupt metafile");
  if (!out.Create(w, h, 24, FormatWmf)) return false;
  BITMAPINFO info = {};
  info.bmiHeader.biSize = sizeof(BITMAPINFOHEADER);
  info.bmiHeader.biWidth = LONG(w);
  // A negative height makes the section top-down, so its rows are copied in the same order as
  // out's rows.
  info.bmiHeader.biHeight = -LONG(h);
  info.bmiHeader.biPlanes = 1;
  info.bmiHeader.biBitCount = 24;
  void* pixels = nullptr;
  gdi.dc = CreateCompatibleDC(nullptr);
  if (gdi.dc) gdi.section = CreateDIBSection(gdi.dc, &info, DIB_RGB_COLORS, &pixels, nullptr, 0);
  if (!gdi.section || !pixels) return Fail(out, "cannot make a page for the metafile");
  gdi.old = SelectObject(gdi.dc, gdi.section);
  PatBlt(gdi.dc, 0, 0, int(w), int(h), WHITENESS);
  RECT page = {0, 0, LONG(w), LONG(h)};
  if (!PlayEnhMetaFile(gdi.dc, gdi.emf, &page)) return Fail(out, "cannot play the metafile");
  // GDI may batch drawing, so the section's bits are read only after the flush.
  GdiFlush();
  const uint8_t* rows = static_cast<const uint8_t*>(pixels);
  for (uint32_t y = 0; y < h; ++y) std::memcpy(out.GetRow(y), rows + size_t(y) * out.GetStride(), size_t(w) * 3);
  return true;
}

}  // namespace

extern const Codec kWmfCodec = {FormatWmf, DecodeWmf, nullptr, nullptr};

}  // namespace imaging
