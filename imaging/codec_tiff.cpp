// TIFF through libtiff, in memory or read where the file lies. Every directory is a
// frame. Bilevel, grey and palette images stay indexed; RGB and CMYK strips of up to 16
// bits a sample become 24 or 32 bits (with alpha, associated alpha divided out); anything
// else (tiles, planes, Lab, old JPEG) goes through libtiff's RGBA reader.
// Written page by page with the compression the image's TIFF codec option names,
// or by depth: CCITT group 4 for 1 bit, JPEG for 24 bits, LZW otherwise; Deflate
// writes a page as one strip, compressed on every core. The page writer appends the
// pages to a file one at a time, as a classic TIFF or a BigTIFF; a Deflate page is
// compressed while the caller reads the next.
#include <tiffio.h>

#include <cstdarg>
#include <cstdio>
#include <algorithm>
#include <cstring>
#include <memory>
#include <new>

#include "codec.h"
#include "deflated_strip.h"
#include "stdio_position.h"
#include "stream_buffer.h"
#include "tiff_frames.h"
#include "tiff_page_writer.h"

namespace imaging {
namespace {

constexpr tmsize_t kMaxSingleAlloc = tmsize_t(1) << 30;
constexpr size_t kErrorSize = 256;

struct MemoryFile {
  const uint8_t* data;        // reading
  std::vector<uint8_t>* out;  // writing
  uint64_t pos;
  char error[kErrorSize];
};

struct ReadFile {
  MemoryFile file;
  size_t size;
};

// Up to n of the size bytes at data from pos on, which then advances.
tmsize_t CopyOut(const uint8_t* data, uint64_t size, uint64_t& pos, void* buf, tmsize_t n) {
  if (n < 0 || pos >= size) return 0;
  uint64_t count = std::min<uint64_t>(uint64_t(n), size - pos);
  std::memcpy(buf, data + pos, static_cast<size_t>(count));
  pos += count;
  return tmsize_t(count);
}

tmsize_t ReadProc(thandle_t h, void* buf, tmsize_t n) {
  ReadFile* f = static_cast<ReadFile*>(h);
  return CopyOut(f->file.data, f->size, f->file.pos, buf, n);
}

tmsize_t NoWrite(thandle_t, void*, tmsize_t) { return 0; }

toff_t SeekTo(uint64_t& pos, uint64_t size, toff_t off, int whence, bool extend) {
  uint64_t base = whence == SEEK_CUR ? pos : whence == SEEK_END ? size : 0;
  int64_t delta = static_cast<int64_t>(off);
  if ((delta < 0 && uint64_t(-delta) > base) || (!extend && base + off > size)) return toff_t(-1);
  pos = base + off;
  return pos;
}

toff_t ReadSeek(thandle_t h, toff_t off, int whence) {
  ReadFile* f = static_cast<ReadFile*>(h);
  return SeekTo(f->file.pos, f->size, off, whence, true);
}

toff_t ReadSize(thandle_t h) { return static_cast<ReadFile*>(h)->size; }

int MapProc(thandle_t h, void** base, toff_t* size) {
  ReadFile* f = static_cast<ReadFile*>(h);
  *base = const_cast<uint8_t*>(f->file.data);
  *size = f->size;
  return 1;
}

void UnmapProc(thandle_t, void*, toff_t) {}
int CloseProc(thandle_t) { return 0; }

// libtiff reads its own output back to link each new directory to the last one.
tmsize_t ReadBackProc(thandle_t h, void* buf, tmsize_t n) {
  MemoryFile* f = static_cast<MemoryFile*>(h);
  return CopyOut(f->out->data(), f->out->size(), f->pos, buf, n);
}

tmsize_t WriteProc(thandle_t h, void* buf, tmsize_t n) {
  MemoryFile* f = static_cast<MemoryFile*>(h);
  if (n < 0) return 0;
  try {
    if (f->pos + uint64_t(n) > f->out->size()) f->out->resize(static_cast<size_t>(f->pos + n));
  } catch (const std::bad_alloc&) {
    return 0;
  }
  std::memcpy(f->out->data() + f->pos, buf, size_t(n));
  f->pos += uint64_t(n);
  return n;
}

toff_t WriteSeek(thandle_t h, toff_t off, int whence) {
  MemoryFile* f = static_cast<MemoryFile*>(h);
  return SeekTo(f->pos, f->out->size(), off, whence, true);
}

toff_t WriteSize(thandle_t h) { return static_cast<MemoryFile*>(h)->out->size(); }
int NoMap(thandle_t, void**, toff_t*) { return 0; }

// Keeps the first message in the kErrorSize bytes at user.
int OnError(TIFF*, void* user, const char* module, const char* fmt, va_list ap) {
  char* error = static_cast<char*>(user);
  if (error && !error[0]) {
    int n = std::snprintf(error, kErrorSize, "%s: ", module ? module : "TIFF");
    if (n > 0 && size_t(n) < kErrorSize) std::vsnprintf(error + n, kErrorSize - size_t(n), fmt, ap);
  }
  return 1;
}

int OnWarning(TIFF*, void*, const char*, const char*, va_list) { return 1; }

// Quiet, per-handle error reporting into the kErrorSize bytes at error, and an allocation
// cap; null when libtiff has no memory for them.
TIFFOpenOptions* HandleOptions(char* error) {
  TIFFOpenOptions* options = TIFFOpenOptionsAlloc();
  if (!options) return nullptr;
  TIFFOpenOptionsSetMaxSingleMemAlloc(options, kMaxSingleAlloc);
  TIFFOpenOptionsSetErrorHandlerExtR(options, OnError, error);
  TIFFOpenOptionsSetWarningHandlerExtR(options, OnWarning, nullptr);
  return options;
}

// Opens the memory file with quiet, per-handle error reporting and an allocation cap.
TIFF* Open(const char* mode, thandle_t handle, MemoryFile* errors, bool reading) {
  TIFFOpenOptions* options = HandleOptions(errors->error);
  if (!options) return nullptr;
  TIFF* tif = reading ? TIFFClientOpenExt("memory", mode, handle, ReadProc, NoWrite, ReadSeek, CloseProc, ReadSize,
                                          MapProc, UnmapProc, options)
                      : TIFFClientOpenExt("memory", mode, handle, ReadBackProc, WriteProc, WriteSeek, CloseProc,
                                          WriteSize, NoMap, UnmapProc, options);
  TIFFOpenOptionsFree(options);
  return tif;
}

struct TiffCloser {
  TIFF* tif;
  ~TiffCloser() {
    if (tif) TIFFClose(tif);
  }
};

long Dpi(float value, uint16_t unit) {
  if (!(value > 0 && value < 1e6f)) return 0;
  return static_cast<long>((unit == RESUNIT_CENTIMETER ? value * 2.54 : value) + 0.5);
}

// An 8-bit colour channel multiplied by the alpha a, divided by it again.
uint8_t Unpremultiplied(uint32_t c, uint32_t a) {
  return a == 0 ? 0 : uint8_t(std::min<uint32_t>(255, (c * 255 + a / 2) / a));
}

// associated: the file's colours are multiplied by its alpha.
bool ReadRgba(TIFF* tif, uint32_t w, uint32_t h, bool alpha, bool associated, CxImage& out, const char* error) {
  uint16_t extraCount = 0, *extra = nullptr;
  TIFFGetFieldDefaulted(tif, TIFFTAG_EXTRASAMPLES, &extraCount, &extra);
  if (extraCount > 0 && extra[0] == EXTRASAMPLE_UNASSALPHA) {
    // The RGBA reader multiplies unassociated alpha into the colour; taken for
    // associated, the colour comes as it is.
    std::vector<uint16_t> asIs(extra, extra + extraCount);
    asIs[0] = EXTRASAMPLE_ASSOCALPHA;
    TIFFSetField(tif, TIFFTAG_EXTRASAMPLES, extraCount, asIs.data());
  }
  char message[1024] = "";
  if (!TIFFRGBAImageOK(tif, message)) return Fail(out, "unsupported TIFF layout");
  std::vector<uint32_t> raster(size_t(w) * h);
  if (!TIFFReadRGBAImageOriented(tif, w, h, raster.data(), ORIENTATION_TOPLEFT, 1))
    return Fail(out, error[0] ? error : "corrupt TIFF data");
  if (!out.Create(w, h, alpha ? 32 : 24, FormatTif)) return false;
  const uint32_t step = alpha ? 4 : 3;
  for (uint32_t y = 0; y < h; ++y) {
    uint8_t* d = out.GetRow(y);
    const uint32_t* s = &raster[size_t(y) * w];
    for (uint32_t x = 0; x < w; ++x, d += step) {
      const uint32_t a = TIFFGetA(s[x]);
      const bool divide = alpha && associated;
      d[0] = divide ? Unpremultiplied(TIFFGetB(s[x]), a) : uint8_t(TIFFGetB(s[x]));
      d[1] = divide ? Unpremultiplied(TIFFGetG(s[x]), a) : uint8_t(TIFFGetG(s[x]));
      d[2] = divide ? Unpremultiplied(TIFFGetR(s[x]), a) : uint8_t(TIFFGetR(s[x]));
      if (alpha) d[3] = uint8_t(a);
    }
  }
  return true;
}

// 16-bit values to 8 bits, truncating as most readers do.
uint8_t Scale16(uint32_t v) { return uint8_t(v / 257); }

// The index-th sample of a row of bps-bit samples (1 to 16). libtiff hands 16-bit
// samples over in the machine's byte order; narrower ones stay packed, highest bit first.
uint32_t Sample(const uint8_t* row, uint32_t index, uint16_t bps) {
  if (bps == 8) return row[index];
  if (bps == 16) {
    uint16_t v;
    std::memcpy(&v, row + 2 * size_t(index), 2);
    return v;
  }
  const uint64_t first = uint64_t(index) * bps, last = first + bps - 1;
  uint32_t bits = 0;
  for (uint64_t byte = first / 8; byte <= last / 8; ++byte) bits = bits << 8 | row[byte];
  return (bits >> (7 - last % 8)) & ((1u << bps) - 1);
}

// A sample of bps bits as 8 bits: 16 bits truncated, other widths rounded.
uint8_t To8(uint32_t v, uint16_t bps) {
  if (bps == 8) return uint8_t(v);
  if (bps == 16) return Scale16(v);
  const uint32_t max = (1u << bps) - 1;
  return uint8_t((v * 255 + max / 2) / max);
}

// The colour of an ink and black pair (each 0 to max) on white, as 8 bits.
uint8_t Inked(uint32_t ink, uint32_t black, uint32_t max) {
  const uint64_t full = uint64_t(max) * max;
  return uint8_t((uint64_t(max - ink) * (max - black) * 255 + full / 2) / full);
}

// The frame of the open file; libtiff writes its messages to error as it goes.
bool DecodeFrame(TIFF* tif, long frame, const char* error, CxImage& out) {
  const long frames = TIFFNumberOfDirectories(tif);
  if (frames < 1) return Fail(out, "TIFF without images");
  if (frame >= frames || !TIFFSetDirectory(tif, tdir_t(frame))) return Fail(out, "no such frame");

  uint32_t w = 0, h = 0;
  uint16_t bps = 1, spp = 1, photometric = 0, planar = PLANARCONFIG_CONTIG, compression = COMPRESSION_NONE;
  uint16_t extraCount = 0, *extra = nullptr, unit = RESUNIT_INCH, inkSet = INKSET_CMYK;
  if (!TIFFGetField(tif, TIFFTAG_IMAGEWIDTH, &w) || !TIFFGetField(tif, TIFFTAG_IMAGELENGTH, &h))
    return Fail(out, "TIFF without dimensions");
  if (!DimensionsAllowed(w, h)) return Fail(out, "TIFF dimensions outside the limit");
  TIFFGetFieldDefaulted(tif, TIFFTAG_BITSPERSAMPLE, &bps);
  TIFFGetFieldDefaulted(tif, TIFFTAG_SAMPLESPERPIXEL, &spp);
  TIFFGetFieldDefaulted(tif, TIFFTAG_PLANARCONFIG, &planar);
  TIFFGetFieldDefaulted(tif, TIFFTAG_COMPRESSION, &compression);
  TIFFGetFieldDefaulted(tif, TIFFTAG_EXTRASAMPLES, &extraCount, &extra);
  TIFFGetFieldDefaulted(tif, TIFFTAG_INKSET, &inkSet);
  if (!TIFFGetField(tif, TIFFTAG_PHOTOMETRIC, &photometric))
    photometric = spp >= 3 ? PHOTOMETRIC_RGB : PHOTOMETRIC_MINISBLACK;
  float xres = 0, yres = 0;
  TIFFGetField(tif, TIFFTAG_XRESOLUTION, &xres);
  TIFFGetField(tif, TIFFTAG_YRESOLUTION, &yres);
  TIFFGetFieldDefaulted(tif, TIFFTAG_RESOLUTIONUNIT, &unit);
  const bool alpha = extraCount > 0;
  const bool associated = alpha && extra[0] == EXTRASAMPLE_ASSOCALPHA;  // colour multiplied by alpha

  const bool gray = photometric == PHOTOMETRIC_MINISBLACK || photometric == PHOTOMETRIC_MINISWHITE;
  const bool cmyk = photometric == PHOTOMETRIC_SEPARATED && inkSet == INKSET_CMYK;
  const uint16_t colours = gray ? 1 : cmyk ? 4 : 3;  // samples before the alpha
  const bool contiguous = !TIFFIsTiled(tif) && (planar == PLANARCONFIG_CONTIG || spp == 1);
  bool direct = false;
  uint32_t bpp = 0;
  if (contiguous && spp == 1 && (bps == 1 || bps == 2 || bps == 4 || bps == 8) &&
      (gray || photometric == PHOTOMETRIC_PALETTE)) {
    direct = true;
    bpp = bps == 1 ? 1 : (bps <= 4 ? 4 : 8);
  } else if (contiguous && spp == 1 && gray && bps >= 1 && bps <= 16) {
    direct = true;
    bpp = 8;
  } else if (contiguous && bps >= 1 && bps <= 16 && (photometric == PHOTOMETRIC_RGB || gray || cmyk) &&
             (spp == colours + 1 || (spp == colours && !gray))) {
    direct = true;
    bpp = spp == colours ? 24 : 32;
  } else if (contiguous && bps == 8 && spp == 3 && photometric == PHOTOMETRIC_YCBCR && compression == COMPRESSION_JPEG) {
    TIFFSetField(tif, TIFFTAG_JPEGCOLORMODE, JPEGCOLORMODE_RGB);
    direct = true;
    bpp = 24;
  }
  if (!direct && !ReadRgba(tif, w, h, alpha, associated, out, error)) return false;
  if (direct) {
    const tmsize_t lineSize = TIFFScanlineSize(tif);
    if (lineSize <= 0 || uint64_t(lineSize) < RowBytes(uint64_t(w) * spp, bps)) return Fail(out, "bad TIFF scanline size");
    if (!out.Create(w, h, bpp, FormatTif)) return false;
    if (photometric == PHOTOMETRIC_PALETTE) {
      uint16_t *r = nullptr, *g = nullptr, *b = nullptr;
      if (!TIFFGetField(tif, TIFFTAG_COLORMAP, &r, &g, &b)) return Fail(out, "TIFF palette image without colour map");
      const uint32_t n = 1u << bps;
      // Some writers store 8-bit values in the 16-bit map.
      bool eightBit = true;
      for (uint32_t i = 0; i < n && eightBit; ++i) eightBit = r[i] < 256 && g[i] < 256 && b[i] < 256;
      std::vector<ImageColor> pal(n);
      // Others store v * 256 (white 0xFF00): when no entry has a low byte, the high one is
      // the colour.
      bool highByte = !eightBit;
      for (uint32_t i = 0; i < n && highByte; ++i) highByte = ((r[i] | g[i] | b[i]) & 0xFF) == 0;
      const auto scale = [highByte](uint16_t v) { return highByte ? uint8_t(v >> 8) : Scale16(v); };
      for (uint32_t i = 0; i < n; ++i)
        pal[i] = eightBit ? ImageColor::Rgb(uint8_t(r[i]), uint8_t(g[i]), uint8_t(b[i]))
                          : ImageColor::Rgb(scale(r[i]), scale(g[i]), scale(b[i]));
      out.SetPalette(pal.data(), n);
    } else if (bpp <= 8) {
      const uint32_t levels = bps == bpp || bpp == 4 ? 1u << bps : 256;
      std::vector<ImageColor> pal(levels);
      for (uint32_t i = 0; i < levels; ++i) {
        uint8_t v = uint8_t(i * 255 / (levels - 1));
        if (photometric == PHOTOMETRIC_MINISWHITE) v = uint8_t(255 - v);
        pal[i] = ImageColor::Rgb(v, v, v);
      }
      out.SetPalette(pal.data(), levels);
    }
    std::vector<uint8_t> line(static_cast<size_t>(lineSize));
    for (uint32_t y = 0; y < h; ++y) {
      if (TIFFReadScanline(tif, line.data(), y, 0) < 0) return Fail(out, error[0] ? error : "corrupt TIFF data");
      uint8_t* d = out.GetRow(y);
      if (bpp <= 8) {
        if (bps == bpp) {
          std::memcpy(d, line.data(), static_cast<size_t>(RowBytes(w, bps)));
        } else if (bpp == 4) {
          for (uint32_t x = 0; x < w; ++x) out.SetPixelIndex(x, y, uint8_t(Sample(line.data(), x, bps)));
        } else {
          for (uint32_t x = 0; x < w; ++x) out.SetPixelIndex(x, y, To8(Sample(line.data(), x, bps), bps));
        }
        continue;
      }
      const uint32_t step = bpp / 8, max = (1u << bps) - 1;
      for (uint32_t x = 0; x < w; ++x, d += step) {
        uint32_t c[5];
        for (uint16_t k = 0; k < spp; ++k) c[k] = Sample(line.data(), x * spp + k, bps);
        const uint32_t a = step == 4 ? c[colours] : max;
        if (associated)
          for (uint16_t k = 0; k < colours; ++k)
            c[k] = a == 0 ? 0 : uint32_t(std::min<uint64_t>(max, (uint64_t(c[k]) * max + a / 2) / a));
        if (gray) {
          const uint8_t v = To8(c[0], bps);
          d[0] = d[1] = d[2] = photometric == PHOTOMETRIC_MINISWHITE ? uint8_t(255 - v) : v;
        } else if (cmyk) {
          d[0] = Inked(c[2], c[3], max), d[1] = Inked(c[1], c[3], max), d[2] = Inked(c[0], c[3], max);
        } else {
          d[0] = To8(c[2], bps), d[1] = To8(c[1], bps), d[2] = To8(c[0], bps);
        }
        if (step == 4) d[3] = To8(a, bps);
      }
    }
  }
  out.SetXDPI(Dpi(xres, unit));
  out.SetYDPI(Dpi(yres, unit));
  CodecAccess::SetNumFrames(out, frames);
  return true;
}

bool DecodeTiff(const DecodeInput& in, CxImage& out) {
  ReadFile file{{in.data, nullptr, 0, ""}, in.size};
  TiffCloser closer{Open("r", &file, &file.file, true)};
  if (!closer.tif) return Fail(out, file.file.error[0] ? file.file.error : "not a TIFF file");
  return DecodeFrame(closer.tif, in.frame, file.file.error, out);
}

// Row y of the image as the file holds it: indexed rows as they are, colour samples in
// RGB(A) order.
void FileRow(const CxImage& image, uint32_t y, uint16_t spp, uint8_t* line, size_t lineBytes) {
  const uint8_t* s = image.GetRow(y);
  if (image.GetBpp() <= 8) {
    std::memcpy(line, s, lineBytes);
    return;
  }
  for (uint32_t x = 0, w = image.GetWidth(); x < w; ++x) {
    line[spp * x] = s[spp * x + 2];
    line[spp * x + 1] = s[spp * x + 1];
    line[spp * x + 2] = s[spp * x];
    if (spp == 4) line[4 * x + 3] = s[4 * x + 3];
  }
}

// The page's tags, then its rows: a Deflate page's strip is started here and written on
// another thread with the page's directory (the caller waits for it with strip.Finish
// before the next use of tif); the rows of other pages are encoded here.
bool WritePage(TIFF* tif, const CxImage& image, int page, int pages, std::string& error, DeflatedStrip& strip) {
  uint32_t compression = image.GetCodecOption(FormatTif);
  const uint32_t depth = image.GetBpp();
  const bool jpeg = compression == COMPRESSION_JPEG;
  const bool ccitt = compression == COMPRESSION_CCITTRLE || compression == COMPRESSION_CCITTFAX3 ||
                     compression == COMPRESSION_CCITTFAX4;
  if (compression != 0 && compression != COMPRESSION_NONE && !ccitt && compression != COMPRESSION_LZW && !jpeg &&
      compression != COMPRESSION_ADOBE_DEFLATE && compression != COMPRESSION_DEFLATE &&
      compression != COMPRESSION_PACKBITS)
    return EncodeFail(error, "unsupported TIFF compression");

  // The layout the page is written in, and the image that supplies its rows.
  CxImage converted;
  const CxImage* src = &image;
  uint16_t photometric;
  if (depth == 1) {
    const bool light0 = IsLight(image.GetPaletteColor(0)), light1 = IsLight(image.GetPaletteColor(1));
    const bool bilevel = light0 != light1;
    if (compression == 0 || jpeg) compression = bilevel ? COMPRESSION_CCITTFAX4 : COMPRESSION_LZW;
    if (ccitt && !bilevel) compression = COMPRESSION_LZW;
    photometric = bilevel ? (light0 ? PHOTOMETRIC_MINISWHITE : PHOTOMETRIC_MINISBLACK) : PHOTOMETRIC_PALETTE;
  } else {
    if (ccitt) compression = COMPRESSION_LZW;
    const bool gray = IsGrayRamp(image);
    if (compression == 0) compression = depth == 24 ? COMPRESSION_JPEG : COMPRESSION_LZW;
    if (compression == COMPRESSION_JPEG && !gray && depth != 24) {
      // JPEG needs continuous tone and has no alpha.
      if (!ConvertCopy(image, 24, converted)) return EncodeFail(error, "cannot convert the image");
      src = &converted;
    }
    photometric = IsGrayRamp(*src) ? PHOTOMETRIC_MINISBLACK : src->IsIndexed() ? PHOTOMETRIC_PALETTE : PHOTOMETRIC_RGB;
  }
  const uint32_t w = src->GetWidth(), h = src->GetHeight(), bpp = src->GetBpp();
  const uint16_t spp = bpp == 24 ? 3 : bpp == 32 ? 4 : 1, bps = bpp <= 8 ? uint16_t(bpp) : 8;
  const bool ycbcr = compression == COMPRESSION_JPEG && photometric == PHOTOMETRIC_RGB;
  TIFFSetField(tif, TIFFTAG_IMAGEWIDTH, w);
  TIFFSetField(tif, TIFFTAG_IMAGELENGTH, h);
  TIFFSetField(tif, TIFFTAG_BITSPERSAMPLE, bps);
  TIFFSetField(tif, TIFFTAG_SAMPLESPERPIXEL, spp);
  TIFFSetField(tif, TIFFTAG_PLANARCONFIG, PLANARCONFIG_CONTIG);
  TIFFSetField(tif, TIFFTAG_ORIENTATION, ORIENTATION_TOPLEFT);
  TIFFSetField(tif, TIFFTAG_COMPRESSION, uint16_t(compression));
  TIFFSetField(tif, TIFFTAG_PHOTOMETRIC, ycbcr ? uint16_t(PHOTOMETRIC_YCBCR) : photometric);
  TIFFSetField(tif, TIFFTAG_XRESOLUTION, float(src->GetXDPI()));
  TIFFSetField(tif, TIFFTAG_YRESOLUTION, float(src->GetYDPI()));
  TIFFSetField(tif, TIFFTAG_RESOLUTIONUNIT, uint16_t(RESUNIT_INCH));
  if (pages > 1) {
    TIFFSetField(tif, TIFFTAG_SUBFILETYPE, uint32_t(FILETYPE_PAGE));
    TIFFSetField(tif, TIFFTAG_PAGENUMBER, uint16_t(page), uint16_t(pages));
  }
  if (bpp == 32) {
    uint16_t extra[1] = {EXTRASAMPLE_UNASSALPHA};
    TIFFSetField(tif, TIFFTAG_EXTRASAMPLES, 1, extra);
  }
  if (photometric == PHOTOMETRIC_PALETTE) {
    const uint32_t n = 1u << bps;
    std::vector<uint16_t> r(n), g(n), b(n);
    for (uint32_t i = 0; i < n; ++i) {
      ImageColor c = src->GetPaletteColor(i);
      r[i] = uint16_t(c.red * 257), g[i] = uint16_t(c.green * 257), b[i] = uint16_t(c.blue * 257);
    }
    TIFFSetField(tif, TIFFTAG_COLORMAP, r.data(), g.data(), b.data());
  }
  uint32_t rowsPerStrip = TIFFDefaultStripSize(tif, 0);
  if (compression == COMPRESSION_JPEG) {
    TIFFSetField(tif, TIFFTAG_JPEGQUALITY, int(src->GetJpegQuality()));
    if (ycbcr) TIFFSetField(tif, TIFFTAG_JPEGCOLORMODE, JPEGCOLORMODE_RGB);
    rowsPerStrip = (rowsPerStrip + 15) / 16 * 16;
  }
  if (compression == COMPRESSION_CCITTFAX3) TIFFSetField(tif, TIFFTAG_GROUP3OPTIONS, uint32_t(0));
  const bool oneStrip = compression == COMPRESSION_ADOBE_DEFLATE || compression == COMPRESSION_DEFLATE;
  TIFFSetField(tif, TIFFTAG_ROWSPERSTRIP, oneStrip ? h : rowsPerStrip);

  const size_t lineBytes = static_cast<size_t>(RowBytes(uint64_t(w) * spp, bps));
  if (oneStrip) {
    // 8-bit samples that are not palette indices are differenced: grainy scans then
    // compress several times faster, and smaller.
    const bool predicted = bps == 8 && photometric != PHOTOMETRIC_PALETTE;
    if (predicted) TIFFSetField(tif, TIFFTAG_PREDICTOR, uint16_t(PREDICTOR_HORIZONTAL));
    const auto fillRow = [&](size_t y, uint8_t* row) { FileRow(*src, uint32_t(y), spp, row, lineBytes); };
    if (!strip.LayOut(h, lineBytes, fillRow, predicted ? spp : 0))
      return EncodeFail(error, "no memory for the deflated TIFF strip");
    strip.Start(tif);
    return true;
  } else {
    std::vector<uint8_t> line(lineBytes);
    for (uint32_t y = 0; y < h; ++y) {
      FileRow(*src, y, spp, line.data(), lineBytes);
      if (TIFFWriteScanline(tif, line.data(), y, 0) < 0) return EncodeFail(error, "cannot write TIFF rows");
    }
  }
  if (!TIFFWriteDirectory(tif)) return EncodeFail(error, "cannot write the TIFF directory");
  return true;
}

bool EncodePages(CxImage* const* images, int count, std::vector<uint8_t>& out, std::string& error) {
  MemoryFile file{nullptr, &out, 0, ""};
  TiffCloser closer{Open("w", &file, &file, false)};
  if (!closer.tif) return EncodeFail(error, "cannot start the TIFF file");
  DeflatedStrip strip;
  for (int i = 0; i < count; ++i)
    if (!WritePage(closer.tif, *images[i], i, count, error, strip) ||
        (strip.IsPending() && !strip.Finish(error))) {
      if (file.error[0]) error = file.error;
      return false;
    }
  TIFFClose(closer.tif);
  closer.tif = nullptr;
  if (file.error[0]) return EncodeFail(error, file.error);
  return true;
}

bool EncodeTiff(const CxImage& image, std::vector<uint8_t>& out, std::string& error) {
  CxImage* pages[1] = {const_cast<CxImage*>(&image)};
  return EncodePages(pages, 1, out, error);
}

// A file for the page writer. The stream is moved only where libtiff's place differs
// from the stream's, or between a write and a read (which stdio needs a seek between),
// so that the rows of a strip after strip reach the file through the stream's buffer.
struct StdioFile {
  FILE* file;
  uint64_t pos;
  uint64_t size;
  char error[kErrorSize];
  int64_t streamPos = -1;  // where the stream stands; -1 when not known
  bool writing = false;    // the stream's last transfer was a write
};

bool PlaceStdio(StdioFile& f, bool write) {
  if (f.streamPos == int64_t(f.pos) && f.writing == write) return true;
  f.streamPos = -1;
  if (!SeekStdio(f.file, f.pos)) return false;
  f.streamPos = int64_t(f.pos);
  f.writing = write;
  return true;
}

// A short transfer leaves the stream's place unknown.
void Advance(StdioFile& f, size_t count, tmsize_t asked) {
  f.pos += count;
  f.streamPos = count == size_t(asked) ? int64_t(f.pos) : -1;
}

tmsize_t StdioRead(thandle_t h, void* buf, tmsize_t n) {
  StdioFile* f = static_cast<StdioFile*>(h);
  if (n < 0 || !PlaceStdio(*f, false)) return 0;
  const size_t count = std::fread(buf, 1, size_t(n), f->file);
  Advance(*f, count, n);
  return tmsize_t(count);
}

tmsize_t StdioWrite(thandle_t h, void* buf, tmsize_t n) {
  StdioFile* f = static_cast<StdioFile*>(h);
  if (n < 0 || !PlaceStdio(*f, true)) return 0;
  const size_t count = std::fwrite(buf, 1, size_t(n), f->file);
  Advance(*f, count, n);
  f->size = std::max(f->size, f->pos);
  return tmsize_t(count);
}

toff_t StdioSeek(thandle_t h, toff_t off, int whence) {
  StdioFile* f = static_cast<StdioFile*>(h);
  return SeekTo(f->pos, f->size, off, whence, true);
}

toff_t StdioSize(thandle_t h) { return static_cast<StdioFile*>(h)->size; }

// Opens the file where it lies, for reading: libtiff reads only what it asks for, so a
// frame costs the directory chain before it and its own strips, whatever the file's size.
TIFF* OpenStdioReading(StdioFile& f) {
  if (!f.file || !SizeOfStdio(f.file, f.size)) return nullptr;
  TIFFOpenOptions* options = HandleOptions(f.error);
  if (!options) return nullptr;
  TIFF* tif = TIFFClientOpenExt("file", "r", &f, StdioRead, NoWrite, StdioSeek, CloseProc, StdioSize, NoMap,
                                UnmapProc, options);
  TIFFOpenOptionsFree(options);
  return tif;
}

// A little- or big-endian number of n bytes at p.
uint64_t GetNumber(const uint8_t* p, int n, bool little) {
  uint64_t v = 0;
  for (int i = 0; i < n; ++i) v |= uint64_t(p[little ? i : n - 1 - i]) << (8 * i);
  return v;
}

void PutNumber(uint8_t* p, int n, bool little, uint64_t v) {
  for (int i = 0; i < n; ++i) p[little ? i : n - 1 - i] = uint8_t(v >> (8 * i));
}

bool ReadAt(FILE* file, uint64_t pos, uint8_t* bytes, size_t count) {
  return SeekStdio(file, pos) && std::fread(bytes, 1, count, file) == count;
}

bool WriteAt(FILE* file, uint64_t pos, const uint8_t* bytes, size_t count) {
  return SeekStdio(file, pos) && std::fwrite(bytes, 1, count, file) == count;
}

// The total of every directory's page-number tag set to total, in place: the tags were
// written with the pages announced, and pages left out make fewer.
bool SetPageTotals(FILE* file, uint16_t total) {
  uint8_t header[16];
  if (!ReadAt(file, 0, header, sizeof header)) return false;
  const bool little = header[0] == 'I';
  const bool big = GetNumber(header + 2, 2, little) == 43;
  const int countBytes = big ? 8 : 2, entryBytes = big ? 20 : 12, offsetBytes = big ? 8 : 4;
  const int valueAt = big ? 12 : 8;
  uint64_t offset = big ? GetNumber(header + 8, 8, little) : GetNumber(header + 4, 4, little);
  std::vector<uint8_t> directory;
  for (uint32_t pages = 0; offset != 0 && pages <= total; ++pages) {
    uint8_t countField[8];
    if (!ReadAt(file, offset, countField, size_t(countBytes))) return false;
    const uint64_t entries = GetNumber(countField, countBytes, little);
    if (entries > 4096) return false;
    directory.resize(size_t(entries) * size_t(entryBytes) + size_t(offsetBytes));
    if (!ReadAt(file, offset + uint64_t(countBytes), directory.data(), directory.size())) return false;
    for (uint64_t i = 0; i < entries; ++i) {
      uint8_t* entry = directory.data() + i * uint64_t(entryBytes);
      if (GetNumber(entry, 2, little) != TIFFTAG_PAGENUMBER || GetNumber(entry + 2, 2, little) != TIFF_SHORT) continue;
      uint8_t value[2];
      PutNumber(value, 2, little, total);
      const uint64_t at = offset + uint64_t(countBytes) + i * uint64_t(entryBytes) + uint64_t(valueAt) + 2;
      if (!WriteAt(file, at, value, sizeof value)) return false;
    }
    offset = GetNumber(directory.data() + entries * uint64_t(entryBytes), offsetBytes, little);
  }
  return offset == 0 && std::fflush(file) == 0;
}

// What a page can take at most in the file, whatever its compression (CCITT and LZW can
// grow bytes), with its directory and colour map.
uint64_t PageBytesBound(const CxImage& page) {
  return uint64_t(page.GetWidth()) * page.GetHeight() * 8 + (uint64_t(1) << 20);
}

}  // namespace

bool DecodeTiffFile(FILE* file, long frame, CxImage& out) {
  StdioFile f{file, 0, 0, ""};
  TiffCloser closer{OpenStdioReading(f)};
  if (!closer.tif) return Fail(out, f.error[0] ? f.error : "not a TIFF file");
  return DecodeFrame(closer.tif, frame, f.error, out);
}

bool LoadTiffFrame(const char* path, long frame, CxImage& out) {
  out.Destroy();
  std::unique_ptr<FILE, int (*)(FILE*)> file(path ? std::fopen(path, "rb") : nullptr, std::fclose);
  if (!file) return Fail(out, "cannot open the file");
  UseSeekingBuffer(file.get());
  bool ok = false;
  try {
    ok = DecodeTiffFile(file.get(), frame < 0 ? 0 : frame, out);
  } catch (const std::bad_alloc&) {
    Fail(out, "out of memory");
  }
  if (!ok) out.Destroy();
  return ok;
}

long CountTiffFrames(const char* path) {
  std::unique_ptr<FILE, int (*)(FILE*)> file(path ? std::fopen(path, "rb") : nullptr, std::fclose);
  if (!file) return 0;
  UseSeekingBuffer(file.get());
  StdioFile f{file.get(), 0, 0, ""};
  TiffCloser closer{OpenStdioReading(f)};
  return closer.tif ? long(TIFFNumberOfDirectories(closer.tif)) : 0;
}

struct TiffPageWriter::State {
  StdioFile file = {};
  TIFF* tif = nullptr;
  int page = 0;
  int pageCount = 0;
  TiffFileFormat format = TiffFileFormat::Classic;
  bool failed = false;
  bool tooLarge = false;
  DeflatedStrip strip;
  std::string error;

  bool Fail(const char* message) {
    failed = true;
    error = file.error[0] ? file.error : message;
    return false;
  }

  // The strip of the page before, compressed and written while the caller read this one.
  bool FinishPendingStrip() {
    std::string reason;
    return !strip.IsPending() || strip.Finish(reason) || Fail(reason.c_str());
  }
};

TiffPageWriter::TiffPageWriter(FILE* file, int pageCount, TiffFileFormat format) : m_state(new State) {
  State& s = *m_state;
  s.file = StdioFile{file, 0, 0, ""};
  s.pageCount = pageCount;
  s.format = format;
  if (!file) {
    s.Fail("no file for the TIFF pages");
    return;
  }
  TIFFOpenOptions* options = TIFFOpenOptionsAlloc();
  if (!options) {
    s.Fail("cannot start the TIFF file");
    return;
  }
  TIFFOpenOptionsSetMaxSingleMemAlloc(options, kMaxSingleAlloc);
  TIFFOpenOptionsSetErrorHandlerExtR(options, OnError, s.file.error);
  TIFFOpenOptionsSetWarningHandlerExtR(options, OnWarning, nullptr);
  s.tif = TIFFClientOpenExt("file", format == TiffFileFormat::Big ? "w8" : "w", &s.file, StdioRead, StdioWrite,
                            StdioSeek, CloseProc, StdioSize, NoMap, UnmapProc, options);
  TIFFOpenOptionsFree(options);
  if (!s.tif) s.Fail("cannot start the TIFF file");
}

TiffPageWriter::~TiffPageWriter() {
  // A strip still being written is waited for before the file is closed under it.
  std::string unused;
  if (m_state->strip.IsPending()) m_state->strip.Finish(unused);
  if (m_state->tif) TIFFClose(m_state->tif);
}

bool TiffPageWriter::AddPage(const CxImage& page) {
  State& s = *m_state;
  if (s.failed) return false;
  if (!page.IsValid()) return s.Fail("no image for the TIFF page");
  if (!s.FinishPendingStrip()) return false;
  if (s.format == TiffFileFormat::Classic && s.file.size + PageBytesBound(page) > UINT32_MAX) {
    s.tooLarge = true;
    return s.Fail("the pages may pass the 4 GiB of a classic TIFF");
  }
  std::string error;
  if (!WritePage(s.tif, page, s.page, s.pageCount, error, s.strip)) return s.Fail(error.c_str());
  ++s.page;
  return true;
}

bool TiffPageWriter::Finish() {
  State& s = *m_state;
  if (s.failed) return false;
  if (s.page == 0) return s.Fail("a TIFF file needs a page");
  if (!s.FinishPendingStrip()) return false;
  TIFFClose(s.tif);
  s.tif = nullptr;
  if (s.file.error[0] || std::fflush(s.file.file) != 0) return s.Fail("cannot write the TIFF file");
  if (s.pageCount > 1 && s.page != s.pageCount && !SetPageTotals(s.file.file, uint16_t(s.page)))
    return s.Fail("cannot set the TIFF page totals");
  return true;
}

const std::string& TiffPageWriter::Error() const { return m_state->error; }

bool TiffPageWriter::TooLargeForClassic() const { return m_state->tooLarge; }

extern const Codec kTifCodec = {FormatTif, DecodeTiff, EncodeTiff, EncodePages};

}  // namespace imaging
