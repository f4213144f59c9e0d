/*
 * Implements depth changes and resizing. Each operation builds its result in a local image made
 * with Create, which applies the usual depth, size and buffer checks. It then swaps the new buffer
 * and palette into this image, so a failed Create leaves this image as it was. DecreaseBpp maps
 * colours onto a given or default palette, optionally spreading the error Floyd-Steinberg style.
 * Resample either copies the nearest source pixel or blends four. ConvertCopy and AtDepth at the
 * end give a copy at a required depth without touching the source image.
 */
#include <algorithm>
#include <cstring>

#include "codec.h"
#include "image.h"

using imaging::ImageColor;

namespace {

// The palettes DecreaseBpp uses when the caller gives none.
std::vector<ImageColor> DefaultPalette(uint32_t nbit) {
  // 1 bit gives black then white, 4 bits the fixed 16-entry table, and 8 bits exactly 256 entries
  // (216 + 40).
  std::vector<ImageColor> pal;
  if (nbit == 1) {
    pal = {ImageColor::Rgb(0, 0, 0), ImageColor::Rgb(255, 255, 255)};
  } else if (nbit == 4) {
    static const uint8_t vga[16][3] = {{0, 0, 0},     {128, 0, 0},   {0, 128, 0},   {128, 128, 0},
                                       {0, 0, 128},   {128, 0, 128}, {0, 128, 128}, {192, 192, 192},
                                       {128, 128, 128}, {255, 0, 0}, {0, 255, 0},   {255, 255, 0},
                                       {0, 0, 255},   {255, 0, 255}, {0, 255, 255}, {255, 255, 255}};
    // Cube steps of 51 run 0, 51, ..., 255 on each channel.
    for (auto& c : vga) pal.push_back(ImageColor::Rgb(c[0], c[1], c[2]));
  } else {
    // A 6 x 6 x 6 cube and 40 further greys.
    for (int r = 0; r < 6; ++r)
      for (int g = 0; g < 6; ++g)
        for (int b = 0; b < 6; ++b)
          pal.push_back(ImageColor::Rgb(uint8_t(r * 51), uint8_t(g * 51), uint8_t(b * 51)));
    for (int i = 0; i < 40; ++i) {
      // Rounded steps of 255/40: i = 0 gives 0, i = 20 gives 128 and i = 39 gives 249.
      uint8_t v = static_cast<uint8_t>((i * 255 + 20) / 40);
      pal.push_back(ImageColor::Rgb(v, v, v));
    }
  }
  return pal;
}

// Nearest palette entry with a small cache, since images repeat colours a lot.
class NearestColor {
 public:
  // Keeps a reference, so the palette must outlive the cache. Keys start at 0xFFFFFFFF, which no
  // packed 24-bit colour equals, so empty slots never match.
  explicit NearestColor(const std::vector<ImageColor>& pal) : m_pal(pal), m_keys(4096, 0xFFFFFFFFu), m_values(4096) {}
  uint8_t Find(int r, int g, int b) {
    uint32_t rgb = (uint32_t(r) << 16) | (uint32_t(g) << 8) | uint32_t(b);
    // The product wraps modulo 2^32, and bits 20 to 31 pick one of 4096 slots. Each slot holds one
    // colour, and a collision simply replaces it.
    uint32_t slot = ((rgb * 2654435761u) >> 20) & 4095;
    if (m_keys[slot] == rgb) return m_values[slot];
    m_keys[slot] = rgb;
    m_values[slot] = imaging::NearestIndex(m_pal, r, g, b);
    return m_values[slot];
  }

 private:
  const std::vector<ImageColor>& m_pal;
  std::vector<uint32_t> m_keys;
  std::vector<uint8_t> m_values;
};

inline uint8_t Clamp8(int v) { return static_cast<uint8_t>(v < 0 ? 0 : (v > 255 ? 255 : v)); }

// A channel of a pixel of opacity a shown on the background channel bg.
inline uint8_t OnBackground(uint32_t v, uint32_t bg, uint32_t a) {
  // Rounded blend: v = 200 over bg = 255 at a = 128 gives (25600 + 32385 + 127) / 255 = 227.
  return static_cast<uint8_t>((v * a + bg * (255 - a) + 127) / 255);
}

}  // namespace

// A valid image of any other depth is left unchanged and reports success. 32-bit pixels are
// blended onto the transparency colour and the alpha is dropped.
bool CxImage::AlphaStrip() {
  if (!IsValid()) return false;
  if (m_bpp != 32) return true;
  CxImage out;
  if (!out.Create(m_width, m_height, 24, m_type)) return false;
  const ImageColor bg = m_transColor;
  for (uint32_t y = 0; y < m_height; ++y) {
    const uint8_t* s = GetRow(y);
    uint8_t* d = out.GetRow(y);
    for (uint32_t x = 0; x < m_width; ++x, s += 4, d += 3) {
      uint32_t a = s[3];
      d[0] = OnBackground(s[0], bg.blue, a);
      d[1] = OnBackground(s[1], bg.green, a);
      d[2] = OnBackground(s[2], bg.red, a);
    }
  }
  // Width and height are unchanged, so only the buffer, depth and stride move.
  m_bits.swap(out.m_bits);
  m_bpp = 24;
  m_stride = out.m_stride;
  return true;
}

// Only widens, to 4, 8, 24 or 32 bits; asking for the current depth succeeds with no change.
bool CxImage::IncreaseBpp(uint32_t nbit) {
  if (!IsValid()) return false;
  if (nbit == m_bpp) return true;
  if (nbit < m_bpp || (nbit != 4 && nbit != 8 && nbit != 24 && nbit != 32)) return false;
  CxImage out;
  if (!out.Create(m_width, m_height, nbit, m_type)) return Fail(out.GetLastError());
  if (nbit <= 8) {
    // The palette is copied as it is, so a 1-bit image widened to 8 bits keeps its 2 entries
    // rather than Create's grey ramp.
    out.m_palette = m_palette;
    for (uint32_t y = 0; y < m_height; ++y)
      for (uint32_t x = 0; x < m_width; ++x) out.SetPixelIndex(x, y, GetPixelIndex(x, y));
    out.m_transIndex = m_transIndex;
  } else {
    uint32_t step = nbit / 8;
    for (uint32_t y = 0; y < m_height; ++y) {
      uint8_t* d = out.GetRow(y);
      for (uint32_t x = 0; x < m_width; ++x, d += step) {
        // GetPixelColor gives alpha 0 for the transparent index and 255 otherwise, so a 32-bit
        // result keeps indexed transparency.
        ImageColor c = GetPixelColor(x, y);
        d[0] = c.blue;
        d[1] = c.green;
        d[2] = c.red;
        if (step == 4) d[3] = c.alpha;
      }
    }
  }
  out.m_xdpi = m_xdpi;
  out.m_ydpi = m_ydpi;
  out.m_transColor = m_transColor;
  m_bits.swap(out.m_bits);
  m_palette.swap(out.m_palette);
  m_bpp = out.m_bpp;
  m_stride = out.m_stride;
  m_transIndex = out.m_transIndex;
  return true;
}

// An image imaging::IsGrayRamp accepts is left as it is. Otherwise the result is 8-bit with
// Create's grey palette, and any alpha or transparent index is dropped.
bool CxImage::GrayScale() {
  if (!IsValid()) return false;
  if (imaging::IsGrayRamp(*this)) return true;
  CxImage out;
  if (!out.Create(m_width, m_height, 8, m_type)) return Fail(out.GetLastError());
  for (uint32_t y = 0; y < m_height; ++y) {
    uint8_t* d = out.GetRow(y);
    if (IsIndexed()) {
      for (uint32_t x = 0; x < m_width; ++x) {
        ImageColor c = GetPaletteColor(GetPixelIndex(x, y));
        d[x] = imaging::Luma(c.red, c.green, c.blue);
      }
    } else {
      const uint8_t* s = GetRow(y);
      uint32_t step = m_bpp / 8;
      // Step is 3 or 4; the alpha byte of 32-bit pixels is skipped.
      for (uint32_t x = 0; x < m_width; ++x, s += step) d[x] = imaging::Luma(s[2], s[1], s[0]);
    }
  }
  m_bits.swap(out.m_bits);
  m_palette.swap(out.m_palette);
  m_bpp = 8;
  m_stride = out.m_stride;
  m_transIndex = -1;
  return true;
}

bool CxImage::DecreaseBpp(uint32_t nbit, bool errordiffusion, const ImageColor* ppal, uint32_t clrimportant) {
  if (!IsValid()) return false;
  if (nbit != 1 && nbit != 4 && nbit != 8) return false;
  if (nbit > m_bpp) return false;
  std::vector<ImageColor> pal;
  if (ppal) {
    // clrimportant of 0, or above 2^nbit, reads the full 2^nbit entries from ppal; nbit = 4 with
    // clrimportant = 10 reads 10.
    uint32_t n = (clrimportant && clrimportant <= (1u << nbit)) ? clrimportant : (1u << nbit);
    pal.assign(ppal, ppal + n);
  } else {
    pal = DefaultPalette(nbit);
  }
  // Same depth with no palette is a no-op, but a given palette forces a remap even at the same
  // depth.
  if (nbit == m_bpp && !ppal) return true;
  CxImage out;
  if (!out.Create(m_width, m_height, nbit, m_type)) return Fail(out.GetLastError());
  out.m_palette = pal;
  // The default 1-bit case thresholds luma instead of searching the palette; its entries are black
  // at 0 and white at 1.
  const bool bilevel = (nbit == 1 && !ppal);
  NearestColor nearest(out.m_palette);
  // Floyd-Steinberg errors of this row and the next, per channel, with a margin.
  std::vector<int> err0, err1;
  if (errordiffusion) {
    // One spare pixel on each side: pixel x lives at (x + 1) * 3, so writes for x - 1 and x + 1
    // stay in range.
    err0.assign((size_t(m_width) + 2) * 3, 0);
    err1.assign((size_t(m_width) + 2) * 3, 0);
  }
  for (uint32_t y = 0; y < m_height; ++y) {
    for (uint32_t x = 0; x < m_width; ++x) {
      ImageColor c = GetPixelColor(x, y);
      int r = c.red, g = c.green, b = c.blue;
      if (m_bpp == 32) {
        // Transparent parts count as the background they would be shown on.
        r = OnBackground(c.red, m_transColor.red, c.alpha);
        g = OnBackground(c.green, m_transColor.green, c.alpha);
        b = OnBackground(c.blue, m_transColor.blue, c.alpha);
      }
      if (errordiffusion) {
        int* e = &err0[(size_t(x) + 1) * 3];
        // Errors are stored in sixteenths and divided on use, truncating toward zero.
        r = Clamp8(r + e[0] / 16);
        g = Clamp8(g + e[1] / 16);
        b = Clamp8(b + e[2] / 16);
      }
      uint8_t index;
      if (bilevel) {
        index = imaging::Luma(uint8_t(r), uint8_t(g), uint8_t(b)) >= 128 ? 1 : 0;
      } else {
        index = nearest.Find(r, g, b);
      }
      out.SetPixelIndex(x, y, index);
      if (errordiffusion) {
        const ImageColor& q = out.m_palette[index];
        int er = r - q.red, eg = g - q.green, eb = b - q.blue;
        if (bilevel) {
          // Bilevel error comes from luma and goes equally to all three channels. Luma 100 gives
          // index 0 and error 100, and the next pixel gains 700 / 16 = 43.
          int l = imaging::Luma(uint8_t(r), uint8_t(g), uint8_t(b)) - (index ? 255 : 0);
          er = eg = eb = l;
        }
        const int ev[3] = {er, eg, eb};
        for (int k = 0; k < 3; ++k) {
          // Weights 7 to the right pixel (this row), then 3, 5 and 1 to the pixels below-left,
          // below and below-right.
          err0[(size_t(x) + 2) * 3 + k] += ev[k] * 7;
          err1[(size_t(x)) * 3 + k] += ev[k] * 3;
          err1[(size_t(x) + 1) * 3 + k] += ev[k] * 5;
          err1[(size_t(x) + 2) * 3 + k] += ev[k];
        }
      }
    }
    if (errordiffusion) {
      // The next row's sums become current, and the buffer reused for the following row is zeroed.
      err0.swap(err1);
      std::fill(err1.begin(), err1.end(), 0);
    }
  }
  m_bits.swap(out.m_bits);
  m_palette.swap(out.m_palette);
  m_bpp = nbit;
  m_stride = out.m_stride;
  // The new palette has no transparent entry, so the transparency index is cleared.
  m_transIndex = -1;
  return true;
}

bool CxImage::Resample(long newx, long newy, int mode) {
  if (!IsValid() || newx <= 0 || newy <= 0) return false;
  // Matching size succeeds before the mode is checked.
  if (uint32_t(newx) == m_width && uint32_t(newy) == m_height) return true;
  if (mode != 0 && mode != 1) return false;
  // Interpolation needs pixel values: grey ramps or true colour.
  if (mode == 0 && IsIndexed() && !(IsGrayScale() ? GrayScale() : IncreaseBpp(24))) return false;
  CxImage out;
  if (!out.Create(uint32_t(newx), uint32_t(newy), m_bpp, m_type)) return Fail(out.GetLastError());
  // Create gave out a grey ramp; the source palette replaces it so indexes keep their colours.
  out.m_palette = m_palette;
  const uint64_t w = m_width, h = m_height, nw = uint64_t(newx), nh = uint64_t(newy);
  if (mode == 1) {
    std::vector<uint32_t> srcX(static_cast<size_t>(nw));
    // Maps each target centre to a source pixel, floor((x + 0.5) * w / nw), in 64 bits; w = 4, nw
    // = 2 picks source columns 1 and 3.
    for (uint64_t x = 0; x < nw; ++x) srcX[size_t(x)] = uint32_t(((2 * x + 1) * w) / (2 * nw));
    for (uint64_t y = 0; y < nh; ++y) {
      uint32_t sy = uint32_t(((2 * y + 1) * h) / (2 * nh));
      const uint8_t* s = GetRow(sy);
      uint8_t* d = out.GetRow(uint32_t(y));
      if (m_bpp >= 24) {
        uint32_t step = m_bpp / 8;
        for (uint64_t x = 0; x < nw; ++x) std::memcpy(d + x * step, s + size_t(srcX[size_t(x)]) * step, step);
      } else {
        for (uint64_t x = 0; x < nw; ++x) out.SetPixelIndex(uint32_t(x), uint32_t(y), GetPixelIndex(srcX[size_t(x)], sy));
      }
    }
  } else {
    // Bilinear between the four nearest pixel centres, in 8-bit fixed point.
    const uint32_t step = m_bpp / 8;
    for (uint64_t y = 0; y < nh; ++y) {
      double fy = (double(y) + 0.5) * double(h) / double(nh) - 0.5;
      if (fy < 0) fy = 0;
      // Edges are clamped, so the last row and column repeat their own values.
      uint32_t y0 = std::min<uint32_t>(uint32_t(fy), m_height - 1), y1 = std::min<uint32_t>(y0 + 1, m_height - 1);
      // The fraction between the two rows, from 0 to 255 in 1/256 steps.
      int wy = int((fy - y0) * 256);
      const uint8_t* r0 = GetRow(y0);
      const uint8_t* r1 = GetRow(y1);
      uint8_t* d = out.GetRow(uint32_t(y));
      for (uint64_t x = 0; x < nw; ++x) {
        double fx = (double(x) + 0.5) * double(w) / double(nw) - 0.5;
        if (fx < 0) fx = 0;
        uint32_t x0 = std::min<uint32_t>(uint32_t(fx), m_width - 1), x1 = std::min<uint32_t>(x0 + 1, m_width - 1);
        int wx = int((fx - x0) * 256);
        for (uint32_t k = 0; k < step; ++k) {
          int a = r0[x0 * step + k], b = r0[x1 * step + k], c = r1[x0 * step + k], e = r1[x1 * step + k];
          int top = a * (256 - wx) + b * wx, bottom = c * (256 - wx) + e * wx;
          // The two weights multiply to 65536, so >> 16 returns to 8 bits, and + 32768 rounds.
          // Halfway between 0 and 255 gives 128.
          d[x * step + k] = Clamp8((top * (256 - wy) + bottom * wy + 32768) >> 16);
        }
      }
    }
  }
  // Depth and palette stay as they were; only size, stride and buffer change.
  m_bits.swap(out.m_bits);
  m_width = out.m_width;
  m_height = out.m_height;
  m_stride = out.m_stride;
  return true;
}

namespace imaging {

// Widening goes through IncreaseBpp and 32 to 24 through AlphaStrip. Every other narrowing uses
// the default palette without error diffusion.
bool ConvertCopy(const CxImage& image, uint32_t bpp, CxImage& out) {
  out = image;
  if (out.GetBpp() == bpp) return true;
  if (bpp > out.GetBpp()) return out.IncreaseBpp(bpp);
  if (out.GetBpp() == 32 && bpp == 24) return out.AlphaStrip();
  return out.DecreaseBpp(bpp, false);
}

// Returns the image itself when the depth already matches, otherwise scratch or null; the pointer
// lives only as long as whichever it points to.
const CxImage* AtDepth(const CxImage& image, uint32_t bpp, CxImage& scratch) {
  if (image.GetBpp() == bpp) return &image;
  return ConvertCopy(image, bpp, scratch) ? &scratch : nullptr;
}

}  // namespace imaging
