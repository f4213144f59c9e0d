// PNG through libpng. Palette and grey images stay indexed (with their transparent
// index when exactly one entry or grey is transparent); any other transparency
// gives 32 bits; 16-bit samples are reduced to 8.
#include <png.h>

#include <csetjmp>
#include <cstring>
#include <new>

#include "codec.h"

namespace imaging {
namespace {

// This is the read cursor that libpng hands back to ReadData through its I/O pointer. rows holds
// the row pointers for png_read_image. error is the message DecodePng reports on failure; it
// starts as the generic corrupt-data text.
struct ReadState {
  const uint8_t* data;
  size_t size;
  size_t pos;
  std::vector<png_bytep> rows;
  std::vector<uint8_t> expanded;  // 2-bit rows widened to 4 bits
  const char* error;
};

struct WriteState {
  std::vector<uint8_t>* out;
  const char* error;
};

// pos never exceeds size, so comparing n with size - pos cannot wrap. A short read calls
// png_error, which ends in OnError's longjmp.
void ReadData(png_structp png, png_bytep dst, png_size_t n) {
  ReadState* s = static_cast<ReadState*>(png_get_io_ptr(png));
  if (n > s->size - s->pos) png_error(png, "truncated PNG data");
  std::memcpy(dst, s->data + s->pos, n);
  s->pos += n;
}

void WriteData(png_structp png, png_bytep src, png_size_t n) {
  WriteState* s = static_cast<WriteState*>(png_get_io_ptr(png));
  // The insert may throw bad_alloc. The result is recorded here and raised as a libpng error only
  // after the try block has been left.
  bool grown = true;
  try {
    s->out->insert(s->out->end(), src, src + n);
  } catch (const std::bad_alloc&) {
    grown = false;
  }
  // No C++ exception may cross libpng's frames.
  if (!grown) png_error(png, "out of memory");
}

void Flush(png_structp) {}

// Jumps back to the setjmp in ReadGuarded or WriteGuarded, which then returns false. libpng's
// message is dropped, and the caller reports state.error instead.
void OnError(png_structp png, png_const_charp) {
  longjmp(png_jmpbuf(png), 1);
}

// Warnings are ignored.
void OnWarning(png_structp, png_const_charp) {}

// Runs with libpng's jump buffer set; no object with a destructor lives in this frame.
bool ReadGuarded(png_structp png, png_infop info, ReadState& state, CxImage& out) {
  // setjmp returns nonzero when OnError jumps here, and the function then fails with whatever
  // state.error holds at that moment.
  if (setjmp(png_jmpbuf(png))) return false;
  png_set_read_fn(png, &state, ReadData);
  // libpng's own width and height limits are raised to 0x7FFFFFFF, leaving DimensionsAllowed below
  // as the size check.
  png_set_user_limits(png, 0x7FFFFFFF, 0x7FFFFFFF);
  png_read_info(png, info);
  png_uint_32 width, height;
  int bitDepth, colourType, interlace;
  png_get_IHDR(png, info, &width, &height, &bitDepth, &colourType, &interlace, nullptr, nullptr);
  if (!DimensionsAllowed(width, height)) {
    state.error = "PNG dimensions outside the limit";
    return false;
  }
  // Deflate expands a byte to at most 1032 bytes: rows beyond that are not in the file.
  const int channels = png_get_channels(png, info);
  // The +1 per row is the filter byte. For example, a 100-byte file may decompress to at most
  // 100*1032 + 1032 = 104232 bytes. Any larger decoded image cannot be backed by the data and is
  // refused before allocation.
  if ((RowBytes(uint64_t(width) * channels, uint32_t(bitDepth)) + 1) * height > uint64_t(state.size) * 1032 + 1032) {
    state.error = "PNG dimensions beyond its data";
    return false;
  }

  png_bytep trans = nullptr;
  int transCount = 0;
  png_color_16p transColour = nullptr;
  const bool hasTrans = png_get_tRNS(png, info, &trans, &transCount, &transColour) != 0;
  long transIndex = -1;
  bool indexed = colourType == PNG_COLOR_TYPE_PALETTE || colourType == PNG_COLOR_TYPE_GRAY;
  if (hasTrans && colourType == PNG_COLOR_TYPE_PALETTE) {
    // One fully transparent entry is a transparent index; partial alpha needs 32 bits.
    for (int i = 0; i < transCount && indexed; ++i) {
      // Only the first fully transparent entry becomes the index. For example, with tRNS {255, 0,
      // 0}, entry 1 is taken. Entry 2 then fails the 255 test and forces 32 bits.
      if (trans[i] == 0 && transIndex < 0)
        transIndex = i;
      else if (trans[i] != 255)
        indexed = false;
    }
  } else if (hasTrans && indexed) {
    // A transparent grey of 16-bit samples is no index of the 8-bit palette.
    if (bitDepth == 16)
      indexed = false;
    else
      transIndex = transColour->gray;
  }
  // Clears any index chosen for an image that the checks above turned into 32 bits.
  if (!indexed) transIndex = -1;

  uint32_t bpp;
  // 16-bit samples are scaled to 8 on every path, both indexed and true colour.
  if (bitDepth == 16) png_set_scale_16(png);
  if (indexed) {
    // 1-bit stays 1 bpp. 2-bit and 4-bit both become 4 bpp, with 2-bit rows widened after reading.
    // 8-bit and 16-bit become 8 bpp.
    bpp = bitDepth == 1 ? 1 : bitDepth <= 4 ? 4 : 8;
  } else {
    if (colourType == PNG_COLOR_TYPE_PALETTE) png_set_palette_to_rgb(png);
    if (colourType == PNG_COLOR_TYPE_GRAY && bitDepth < 8) png_set_expand_gray_1_2_4_to_8(png);
    if (colourType == PNG_COLOR_TYPE_GRAY || colourType == PNG_COLOR_TYPE_GRAY_ALPHA) png_set_gray_to_rgb(png);
    // Alpha comes from a grey-alpha or RGBA colour type, or from any tRNS chunk that was not kept
    // as an index. Pixels are stored blue first, as the other decoders fill them.
    const bool alpha = (colourType & PNG_COLOR_MASK_ALPHA) || hasTrans;
    if (hasTrans) png_set_tRNS_to_alpha(png);
    png_set_bgr(png);
    bpp = alpha ? 32 : 24;
  }
  if (interlace != PNG_INTERLACE_NONE) png_set_interlace_handling(png);
  // Applies the transforms requested above so that the row layout matches before rows are read.
  png_read_update_info(png, info);
  state.rows.resize(height);
  if (!out.Create(width, height, bpp, FormatPng)) {
    state.error = "PNG image too large";
    return false;
  }
  if (colourType == PNG_COLOR_TYPE_PALETTE && indexed) {
    png_colorp palette = nullptr;
    int count = 0;
    if (!png_get_PLTE(png, info, &palette, &count) || count <= 0) {
      state.error = "PNG without palette";
      return false;
    }
    ImageColor pal[256];
    // Entries beyond what the bit depth can address are dropped: a 4-bit file with 20 entries
    // keeps 16.
    if (count > int(1u << bitDepth)) count = int(1u << bitDepth);
    for (int i = 0; i < count; ++i) pal[i] = ImageColor::Rgb(palette[i].red, palette[i].green, palette[i].blue);
    out.SetPalette(pal, uint32_t(count));
  } else if (indexed) {
    // Grey levels of 1, 2, 4 or 8 bits (16 reduced to 8) as a palette.
    const uint32_t levels = 1u << (bitDepth == 16 ? 8 : bitDepth);
    ImageColor pal[256];
    for (uint32_t i = 0; i < levels; ++i) {
      // The levels spread evenly over 0..255; with 2 bits they are 0, 85, 170 and 255.
      uint8_t v = uint8_t(i * 255 / (levels - 1));
      pal[i] = ImageColor::Rgb(v, v, v);
    }
    out.SetPalette(pal, levels);
  }
  // -1 means no transparent index.
  out.SetTransIndex(transIndex);

  png_uint_32 xppm = 0, yppm = 0;
  int unit = 0;
  // Resolution is taken only when it is given in pixels per metre.
  if (png_get_pHYs(png, info, &xppm, &yppm, &unit) && unit == PNG_RESOLUTION_METER) {
    out.SetXDPI(DpiFromPixelsPerMeter(xppm));
    out.SetYDPI(DpiFromPixelsPerMeter(yppm));
  }

  // 2-bit rows are read into the side buffer and not straight into the image.
  const bool twoBit = indexed && bitDepth == 2;
  if (twoBit) {
    state.expanded.resize(size_t(RowBytes(width, 2)) * height);
    for (uint32_t y = 0; y < height; ++y) state.rows[y] = &state.expanded[size_t(RowBytes(width, 2)) * y];
  } else {
    for (uint32_t y = 0; y < height; ++y) state.rows[y] = out.GetRow(y);
  }
  png_read_image(png, state.rows.data());
  if (twoBit) {
    for (uint32_t y = 0; y < height; ++y)
      for (uint32_t x = 0; x < width; ++x) out.SetPixelIndex(x, y, (state.rows[y][x / 4] >> (6 - 2 * (x % 4))) & 3);
  }
  // Reads the chunks after the image data; a libpng error here still makes the decode fail.
  png_read_end(png, nullptr);
  return true;
}

// Only frame 0 exists. The 8-byte signature must match. Allocations made inside ReadGuarded
// outside libpng calls may throw bad_alloc, which is caught here. The libpng structs are destroyed
// on every path, and a partly built image is destroyed before the failure is reported.
bool DecodePng(const DecodeInput& in, CxImage& out) {
  if (in.frame > 0) return Fail(out, "no such frame");
  if (in.size < 8 || png_sig_cmp(in.data, 0, 8) != 0) return Fail(out, "not a PNG file");
  ReadState state{in.data, in.size, 0, {}, {}, "corrupt PNG data"};
  png_structp png = png_create_read_struct(PNG_LIBPNG_VER_STRING, nullptr, OnError, OnWarning);
  if (!png) return Fail(out, "out of memory");
  png_infop info = png_create_info_struct(png);
  bool ok = false;
  try {
    ok = info && ReadGuarded(png, info, state, out);
  } catch (const std::bad_alloc&) {
    state.error = "out of memory";
  }
  // info is null when png_create_info_struct failed, so only the read struct is then freed.
  png_destroy_read_struct(&png, info ? &info : nullptr, nullptr);
  if (!ok) {
    out.Destroy();
    return Fail(out, state.error);
  }
  return true;
}

// Grey ramps become 8-bit grey, indexed images become palette PNGs at their own bpp, and other
// images become RGB or RGBA. A transparent palette index becomes a tRNS table that runs up to that
// index. For example, index 3 gives alpha {255, 255, 255, 0}.
bool WriteGuarded(png_structp png, png_infop info, WriteState& state, const CxImage& image) {
  if (setjmp(png_jmpbuf(png))) return false;
  png_set_write_fn(png, &state, WriteData, Flush);
  const uint32_t w = image.GetWidth(), h = image.GetHeight(), bpp = image.GetBpp();
  const bool gray = IsGrayRamp(image);
  int colourType, bitDepth = 8;
  if (gray) {
    colourType = PNG_COLOR_TYPE_GRAY;
  } else if (image.IsIndexed()) {
    colourType = PNG_COLOR_TYPE_PALETTE;
    bitDepth = int(bpp);
  } else {
    colourType = bpp == 32 ? PNG_COLOR_TYPE_RGBA : PNG_COLOR_TYPE_RGB;
  }
  png_set_IHDR(png, info, w, h, bitDepth, colourType, PNG_INTERLACE_NONE, PNG_COMPRESSION_TYPE_DEFAULT,
               PNG_FILTER_TYPE_DEFAULT);
  const long trans = image.GetTransIndex();
  if (colourType == PNG_COLOR_TYPE_PALETTE) {
    png_color palette[256];
    const uint32_t n = image.GetPaletteSize();
    for (uint32_t i = 0; i < n; ++i) {
      ImageColor c = image.GetPaletteColor(i);
      palette[i].red = c.red, palette[i].green = c.green, palette[i].blue = c.blue;
    }
    png_set_PLTE(png, info, palette, int(n));
    if (trans >= 0 && trans < long(n)) {
      png_byte alpha[256];
      std::memset(alpha, 255, sizeof alpha);
      alpha[trans] = 0;
      png_set_tRNS(png, info, alpha, int(trans) + 1, nullptr);
    }
  } else if (gray && trans >= 0 && trans < 256) {
    png_color_16 value = {};
    value.gray = png_uint_16(trans);
    png_set_tRNS(png, info, nullptr, 0, &value);
  }
  png_set_pHYs(png, info, PixelsPerMeterFromDpi(image.GetXDPI()), PixelsPerMeterFromDpi(image.GetYDPI()),
               PNG_RESOLUTION_METER);
  png_write_info(png, info);
  // Rows of true-colour images are stored blue first, so libpng swaps them back to RGB.
  if (!image.IsIndexed()) png_set_bgr(png);
  for (uint32_t y = 0; y < h; ++y) png_write_row(png, const_cast<png_bytep>(image.GetRow(y)));
  png_write_end(png, info);
  return true;
}

bool EncodePng(const CxImage& image, std::vector<uint8_t>& out, std::string& error) {
  WriteState state{&out, "cannot encode PNG"};
  png_structp png = png_create_write_struct(PNG_LIBPNG_VER_STRING, nullptr, OnError, OnWarning);
  if (!png) return EncodeFail(error, "out of memory");
  png_infop info = png_create_info_struct(png);
  bool ok = false;
  try {
    ok = info && WriteGuarded(png, info, state, image);
  } catch (const std::bad_alloc&) {
    state.error = "out of memory";
  }
  png_destroy_write_struct(&png, info ? &info : nullptr);
  if (!ok) return EncodeFail(error, state.error);
  return true;
}

}  // namespace

extern const Codec kPngCodec = {FormatPng, DecodePng, EncodePng, nullptr};

}  // namespace imaging
