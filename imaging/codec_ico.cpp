// Icons: a directory of images, each a DIB with an AND mask (1 to 32 bits) or an
// embedded PNG. Every icon is a frame; transparency from the mask or the alpha
// makes the image 32-bit. Written as a single DIB icon of at most 256 x 256.
#include <cstring>

#include "codec.h"

namespace imaging {
namespace {

// Largest side an icon entry can state; 0 in a byte means 256.
constexpr uint32_t kMaxSide = 256;

bool DecodeIco(const DecodeInput& in, CxImage& out) {
  // Reserved word 0, then type 1 for icons or 2 for cursors.
  if (in.size < 6 || Le16(in.data) != 0 || (Le16(in.data + 2) != 1 && Le16(in.data + 2) != 2))
    return Fail(out, "not an icon file");
  const uint32_t count = Le16(in.data + 4);
  if (count == 0) return Fail(out, "icon file without images");
  if (6 + uint64_t(count) * 16 > in.size) return Fail(out, "truncated icon directory");
  if (in.frame >= long(count)) return Fail(out, "no such frame");
  // Directory entries are 16 bytes, with the image's byte size at 8 and its offset at 12.
  const uint8_t* entry = in.data + 6 + 16 * size_t(in.frame);
  const uint64_t size = Le32(entry + 8), offset = Le32(entry + 12);
  if (offset >= in.size || size > in.size - offset || size < 12) return Fail(out, "icon image beyond the file");
  const uint8_t* data = in.data + offset;

  if (size >= 8 && std::memcmp(data, "\x89PNG\r\n\x1a\n", 8) == 0) {
    if (!kPngCodec.decode) return Fail(out, "no PNG decoder");
    if (!kPngCodec.decode(DecodeInput{data, static_cast<size_t>(size), 0}, out)) return false;
    CodecAccess::SetNumFrames(out, count);
    return true;
  }

  CxImage xorImage;
  DibInfo info;
  // The DIB's height covers the pixel rows and the mask, so ReadDib halves it.
  info.iconMask = true;
  if (!ReadDib(data, static_cast<size_t>(size), info, xorImage)) return Fail(out, xorImage.GetLastError());
  const uint32_t w = xorImage.GetWidth(), h = xorImage.GetHeight();
  if (w > kMaxSide * 4 || h > kMaxSide * 4) return Fail(out, "icon image too large");
  const uint64_t maskStride = RowBytes(w, 1, 4);
  // Writers that leave the mask out mean an opaque icon.
  const uint8_t* mask = info.endOfBits + maskStride * h <= size ? data + info.endOfBits : nullptr;

  bool alphaFromPixels = false;
  // Any alpha other than 255 in 32-bit pixels means the mask is not used.
  if (xorImage.GetBpp() == 32) {
    for (uint32_t y = 0; y < h && !alphaFromPixels; ++y)
      for (uint32_t x = 0; x < w && !alphaFromPixels; ++x) alphaFromPixels = xorImage.GetRow(y)[4 * x + 3] != 255;
  }
  bool masked = false;
  if (mask && !alphaFromPixels) {
    // A mask with no bit set leaves the image as decoded.
    for (uint64_t i = 0; i < maskStride * h && !masked; ++i) masked = mask[i] != 0;
  }
  if (!masked) {
    out = std::move(xorImage);
  } else {
    if (!ConvertCopy(xorImage, 32, out)) return Fail(out, "out of memory");
    for (uint32_t y = 0; y < h; ++y) {
      // Mask rows are bottom-up and bits run from the most significant. A set bit makes the pixel
      // transparent.
      const uint8_t* m = mask + maskStride * (h - 1 - y);
      uint8_t* d = out.GetRow(y);
      for (uint32_t x = 0; x < w; ++x)
        if ((m[x / 8] >> (7 - x % 8)) & 1) d[4 * x + 3] = 0;
    }
  }
  CodecAccess::SetNumFrames(out, count);
  return true;
}

bool EncodeIco(const CxImage& image, std::vector<uint8_t>& out, std::string& error) {
  const uint32_t w = image.GetWidth(), h = image.GetHeight();
  if (w > kMaxSide || h > kMaxSide) return EncodeFail(error, "icons are at most 256 x 256 pixels");
  std::vector<uint8_t> dib;
  if (!WriteDib(image, dib)) return EncodeFail(error, "no image");
  // The header counts both bitmaps; the size field covers the colour and mask rows.
  const uint64_t maskStride = RowBytes(w, 1, 4);
  const uint32_t xorBytes = image.GetStride() * h;
  // The height field counts the pixel rows and mask rows together.
  PutLe32(&dib[8], 2 * h);
  PutLe32(&dib[20], static_cast<uint32_t>(xorBytes + maskStride * h));
  std::vector<uint8_t> mask(static_cast<size_t>(maskStride * h), 0);
  for (uint32_t y = 0; y < h; ++y) {
    uint8_t* m = &mask[static_cast<size_t>(maskStride * (h - 1 - y))];
    for (uint32_t x = 0; x < w; ++x)
      if (image.GetPixelColor(x, y).alpha == 0) m[x / 8] |= uint8_t(0x80 >> (x % 8));
  }
  ByteWriter wr(out);
  wr.U16LE(0);
  wr.U16LE(1);
  wr.U16LE(1);
  wr.U8(static_cast<uint8_t>(w == kMaxSide ? 0 : w));
  wr.U8(static_cast<uint8_t>(h == kMaxSide ? 0 : h));
  // Colour count: 0 when non-indexed or 256 entries.
  wr.U8(static_cast<uint8_t>(image.IsIndexed() && image.GetPaletteSize() < 256 ? image.GetPaletteSize() : 0));
  wr.U8(0);
  // One plane and the image's depth.
  wr.U16LE(1);
  wr.U16LE(image.GetBpp());
  wr.U32LE(static_cast<uint32_t>(dib.size() + mask.size()));
  // The image follows the 6-byte header and a single 16-byte entry.
  wr.U32LE(6 + 16);
  wr.Bytes(dib.data(), dib.size());
  wr.Bytes(mask.data(), mask.size());
  return true;
}

}  // namespace

extern const Codec kIcoCodec = {FormatIco, DecodeIco, EncodeIco, nullptr};

}  // namespace imaging
