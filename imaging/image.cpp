/*
 * Implements the image's pixel buffer, palette and pixel access, and routes decoding and encoding
 * through codec entries looked up by format number. Every decode fills a separate scratch image,
 * and TakePixels moves its pixels into this image only when the decode succeeds. Load first tries
 * a decoder that reads the open file where it lies. When that fails, it reads the whole file into
 * memory and decodes it by the given format, then by detected content. Encoding always builds all
 * the bytes in memory before any reach a file, and failures set the text GetLastError returns.
 */
#include "image.h"

#include <new>

#include "codec.h"
#include "stream_buffer.h"

using imaging::ImageColor;

namespace {

// Process-wide value shared by every image and changed by SetPixelLimit; 1 << 28 is 268,435,456
// pixels.
uint64_t g_pixelLimit = uint64_t(1) << 28;
// GDI and the codec libraries index buffers with 32-bit signed sizes.
constexpr uint64_t kMaxBufferBytes = 0x7FFFFFFF;
// Cap on the bytes ReadWholeFile will gather, the same 2^31 - 1 bound as the pixel buffer.
constexpr size_t kMaxFileBytes = 0x7FFFFFFF;

// Appends to out and returns false once the total would pass kMaxFileBytes or the stream reports
// an error. Without a usable ftell (a pipe), only the chunk loop runs.
bool ReadWholeFile(FILE* file, std::vector<uint8_t>& out) {
  // The rest of the file from where it stands, read straight into a buffer of its size when
  // the size can be told; what follows a short read (a file still growing) in chunks.
  long start = std::ftell(file);
  if (start >= 0 && std::fseek(file, 0, SEEK_END) == 0) {
    long end = std::ftell(file);
    std::fseek(file, start, SEEK_SET);
    // An empty remainder skips the preallocation. An oversized one also skips it, and the loop
    // below then fails as soon as the total passes the cap.
    if (end > start && size_t(end - start) <= kMaxFileBytes) {
      out.resize(size_t(end - start));
      // Shrinks to what was actually read, so a short read leaves no zero-filled tail for the loop
      // to append after.
      out.resize(std::fread(out.data(), 1, out.size(), file));
    }
  }
  // After a complete first read, the first fread here returns 0 and the loop ends at once.
  uint8_t chunk[65536];
  for (;;) {
    size_t n = std::fread(chunk, 1, sizeof chunk, file);
    if (n == 0) break;
    // Checked before inserting, so out never grows past the cap; both terms are bounded, so the
    // sum cannot wrap.
    if (out.size() + n > kMaxFileBytes) return false;
    out.insert(out.end(), chunk, chunk + n);
  }
  // fread returns 0 both at end of file and on error; ferror tells the two apart.
  return !std::ferror(file);
}

}  // namespace

CxImage::CxImage(uint32_t imagetype) : m_type(imagetype) {}

// The result of Load is dropped; callers check IsValid and GetLastError.
CxImage::CxImage(const char* filename, uint32_t imagetype) : m_type(imagetype) { Load(filename, imagetype); }

// Zero becomes 1, so the limit is never zero.
void CxImage::SetPixelLimit(uint64_t pixels) { g_pixelLimit = pixels ? pixels : 1; }
uint64_t CxImage::GetPixelLimit() { return g_pixelLimit; }

bool CxImage::Fail(const char* message) {
  m_lastError = message;
  return false;
}

// Destroy keeps the type, codec options, frame choice and JPEG quality, so those survive a failed
// load.
bool CxImage::FailEmpty(const char* message) {
  Destroy();
  m_numFrames = 0;
  return Fail(message);
}

// Destroy runs first, so every failure path returns with no image. The byte count is formed in 64
// bits, so stride times height cannot wrap before the 2^31 - 1 check.
bool CxImage::Create(uint32_t width, uint32_t height, uint32_t bpp, uint32_t imagetype) {
  Destroy();
  if (bpp != 1 && bpp != 4 && bpp != 8 && bpp != 24 && bpp != 32) return Fail("unsupported bit depth");
  if (!imaging::DimensionsAllowed(width, height)) return Fail("image dimensions outside the limit");
  uint64_t stride = imaging::RowBytes(width, bpp, 4);
  if (stride * height > kMaxBufferBytes) return Fail("image buffer too large");
  try {
    // For indexed depths the palette gets 2^bpp entries (2, 16 or 256), which SetGrayPalette then
    // fills.
    m_bits.assign(static_cast<size_t>(stride * height), 0);
    if (bpp <= 8) m_palette.resize(size_t(1) << bpp);
  } catch (const std::bad_alloc&) {
    Destroy();
    return Fail("out of memory");
  }
  // The sizes are set only after allocation succeeds, so a thrown bad_alloc leaves them at zero to
  // match the empty buffer.
  m_width = width;
  m_height = height;
  m_bpp = bpp;
  m_stride = static_cast<uint32_t>(stride);
  m_type = imagetype;
  if (bpp <= 8) SetGrayPalette();
  return true;
}

void CxImage::Destroy() {
  m_width = m_height = m_bpp = m_stride = 0;
  // Swapping with a temporary releases the buffer's capacity, which clear would keep.
  std::vector<uint8_t>().swap(m_bits);
  m_palette.clear();
  // Resolution returns to 96 and transparency is switched off; the transparency colour is left as
  // it was.
  m_xdpi = m_ydpi = 96;
  m_transIndex = -1;
}

// Null for any row past the last, and for every row of an empty image, since its height is 0.
uint8_t* CxImage::GetRow(uint32_t y) { return y < m_height ? m_bits.data() + size_t(y) * m_stride : nullptr; }
const uint8_t* CxImage::GetRow(uint32_t y) const {
  return y < m_height ? m_bits.data() + size_t(y) * m_stride : nullptr;
}

ImageColor CxImage::GetPaletteColor(uint32_t index) const {
  // Out-of-range indexes read as the default colour, all channels 0.
  return index < m_palette.size() ? m_palette[index] : ImageColor();
}

bool CxImage::SetPaletteColor(uint8_t index, ImageColor color) {
  if (!IsIndexed() || index >= m_palette.size()) return false;
  m_palette[index] = color;
  return true;
}

bool CxImage::SetPaletteColor(uint8_t index, uint8_t r, uint8_t g, uint8_t b) {
  return SetPaletteColor(index, ImageColor::Rgb(r, g, b));
}

bool CxImage::SetPalette(const ImageColor* colors, uint32_t count) {
  // Any count from 1 up to 2^bpp is accepted, and a shorter list shrinks the palette. Pixels whose
  // index lies past it then read as the zero colour through GetPaletteColor.
  if (!IsIndexed() || !colors || count == 0 || count > (1u << m_bpp)) return false;
  m_palette.assign(colors, colors + count);
  return true;
}

void CxImage::SetGrayPalette() {
  if (!IsIndexed()) return;
  uint32_t n = 1u << m_bpp;
  m_palette.resize(n);
  for (uint32_t i = 0; i < n; ++i) {
    // Spreads 0 to 255 evenly: at 4 bits n is 16, so index 5 gets 5 * 255 / 15 = 85; at 1 bit the
    // two entries are 0 and 255.
    uint8_t v = static_cast<uint8_t>(i * 255 / (n - 1));
    m_palette[i] = ImageColor::Rgb(v, v, v);
  }
}

bool CxImage::IsGrayScale() const {
  // Only checks that each entry has equal channels, not that the entries form an ordered ramp; an
  // empty palette counts as not grey.
  if (!IsIndexed() || m_palette.empty()) return false;
  for (const ImageColor& c : m_palette)
    if (c.red != c.green || c.green != c.blue) return false;
  return true;
}

uint8_t CxImage::GetPixelIndex(uint32_t x, uint32_t y) const {
  if (!IsIndexed() || x >= m_width || y >= m_height) return 0;
  const uint8_t* row = GetRow(y);
  switch (m_bpp) {
    // The leftmost pixel sits in the high bit: x = 10 reads byte 1, shifted right by 7 - 2 = 5.
    case 1: return (row[x >> 3] >> (7 - (x & 7))) & 1;
    // Even x takes the high nibble and odd x the low one; x = 3 is the low nibble of byte 1.
    case 4: return (x & 1) ? (row[x >> 1] & 0x0F) : (row[x >> 1] >> 4);
    default: return row[x];
  }
}

bool CxImage::SetPixelIndex(uint32_t x, uint32_t y, uint8_t index) {
  if (!IsIndexed() || x >= m_width || y >= m_height) return false;
  uint8_t* row = GetRow(y);
  switch (m_bpp) {
    case 1: {
      // x = 10 gives 0x80 >> 2 = 0x20; only the low bit of index is stored.
      uint8_t mask = static_cast<uint8_t>(0x80 >> (x & 7));
      row[x >> 3] = (index & 1) ? (row[x >> 3] | mask) : (row[x >> 3] & ~mask);
      break;
    }
    case 4:
      // Only the low 4 bits of index are kept; the other nibble of the byte is preserved.
      if (x & 1)
        row[x >> 1] = static_cast<uint8_t>((row[x >> 1] & 0xF0) | (index & 0x0F));
      else
        row[x >> 1] = static_cast<uint8_t>((row[x >> 1] & 0x0F) | (index << 4));
      break;
    default: row[x] = index;
  }
  return true;
}

ImageColor CxImage::GetPixelColor(uint32_t x, uint32_t y) const {
  if (x >= m_width || y >= m_height) return ImageColor();
  if (IsIndexed()) {
    uint8_t i = GetPixelIndex(x, y);
    ImageColor c = GetPaletteColor(i);
    // Alpha is 0 only for the transparent index and 255 for every other, unlike Rgb's default
    // alpha of 0.
    c.alpha = (long(i) == m_transIndex) ? 0 : 255;
    return c;
  }
  const uint8_t* p = GetRow(y) + size_t(x) * (m_bpp / 8);
  // 24-bit pixels read as fully opaque (alpha 255).
  return ImageColor::Rgb(p[2], p[1], p[0], m_bpp == 32 ? p[3] : 255);
}

bool CxImage::SetPixelColor(uint32_t x, uint32_t y, ImageColor c) {
  if (x >= m_width || y >= m_height || !IsValid()) return false;
  // Indexed images store the nearest palette entry by RGB alone, so the colour's alpha is dropped.
  if (IsIndexed()) return SetPixelIndex(x, y, imaging::NearestIndex(m_palette, c.red, c.green, c.blue));
  uint8_t* p = GetRow(y) + size_t(x) * (m_bpp / 8);
  p[0] = c.blue;
  p[1] = c.green;
  p[2] = c.red;
  if (m_bpp == 32) p[3] = c.alpha;
  return true;
}

// True for any 32-bit image, whatever its alpha bytes hold.
bool CxImage::AlphaIsValid() const { return m_bpp == 32; }

void CxImage::SetCodecOption(uint32_t option, uint32_t imagetype) {
  // Types at or past FormatCount are ignored here, and GetCodecOption reports 0 for them.
  if (imagetype < imaging::FormatCount) m_options[imagetype] = option;
}

uint32_t CxImage::GetCodecOption(uint32_t imagetype) const {
  return imagetype < imaging::FormatCount ? m_options[imagetype] : 0;
}

// The scratch image carries only the type, so the codec sees this image's frame choice only
// through DecodeInput. Every exception is turned into an error text rather than escaping.
bool CxImage::DecodeAs(const uint8_t* data, size_t size, uint32_t imagetype) {
  const imaging::Codec* codec = imaging::FindCodec(imagetype);
  if (!codec || !codec->decode) return Fail("no decoder for this format in this build");
  CxImage decoded(imagetype);
  bool ok = false;
  try {
    ok = codec->decode(imaging::DecodeInput{data, size, m_frame}, decoded);
  } catch (const std::bad_alloc&) {
    decoded.m_lastError = "out of memory";
  } catch (...) {
    decoded.m_lastError = "decoder failure";
  }
  // A decoder that returns true but leaves no pixels counts as a failure.
  if (!ok || !decoded.IsValid())
    return Fail(decoded.m_lastError.empty() ? "decoder failure" : decoded.m_lastError.c_str());
  // A successful decode always reports at least one frame.
  TakePixels(decoded, imagetype, decoded.m_numFrames > 0 ? decoded.m_numFrames : 1);
  return true;
}

// The buffers are swapped, so this image's old pixels go to the scratch image and are freed with
// it.
void CxImage::TakePixels(CxImage& decoded, uint32_t imagetype, long frames) {
  m_width = decoded.m_width;
  m_height = decoded.m_height;
  m_bpp = decoded.m_bpp;
  m_stride = decoded.m_stride;
  m_bits.swap(decoded.m_bits);
  m_palette.swap(decoded.m_palette);
  m_xdpi = decoded.m_xdpi;
  m_ydpi = decoded.m_ydpi;
  m_transIndex = decoded.m_transIndex;
  m_transColor = decoded.m_transColor;
  m_numFrames = frames;
  m_type = imagetype;
  m_lastError.clear();
}

// Tries the given format, then the detected one unless it was the same, then camera raw for
// TIFF-looking data. If the given format fails, its error is kept over later ones: PNG asked of
// JPEG data that also fails as JPEG reports the PNG error.
bool CxImage::Decode(const uint8_t* data, size_t size, uint32_t imagetype) {
  Destroy();
  m_numFrames = 0;
  if (!data || size == 0) return Fail("no data");
  // Marks attempted formats so none is decoded twice.
  bool tried[imaging::FormatCount] = {};
  std::string firstError;
  // 0 or an out-of-range type skips straight to detection.
  if (imagetype != imaging::FormatUnknown && imagetype < imaging::FormatCount) {
    if (DecodeAs(data, size, imagetype)) return true;
    tried[imagetype] = true;
    firstError = m_lastError;
  }
  uint32_t detected = imaging::DetectFormat(data, size);
  bool ok = false;
  if (detected != imaging::FormatUnknown && !tried[detected]) {
    ok = DecodeAs(data, size, detected);
    tried[detected] = true;
  }
  // Camera raw files share the TIFF header.
  if (!ok && detected == imaging::FormatTif && !tried[imaging::FormatRaw])
    ok = DecodeAs(data, size, imaging::FormatRaw);
  if (ok) return true;
  // When detection found a format, the error from that attempt stays in m_lastError.
  if (detected == imaging::FormatUnknown && firstError.empty()) firstError = "unknown file format";
  if (!firstError.empty()) m_lastError = firstError;
  return false;
}

// Reads from the file's current position, not from its start.
bool CxImage::Decode(FILE* file, uint32_t imagetype) {
  std::vector<uint8_t> data;
  try {
    // FailEmpty is needed because the Decode below, which would have cleared the image, is never
    // reached.
    if (!file || !ReadWholeFile(file, data)) return FailEmpty("cannot read the file");
  } catch (const std::bad_alloc&) {
    return FailEmpty("out of memory");
  }
  return Decode(data.data(), data.size(), imagetype);
}

// Returns false without setting an error, leaving the image unchanged.
bool CxImage::DecodeWhereItLies(FILE* file, uint32_t imagetype) {
  uint32_t format = imagetype;
  if (format == imaging::FormatUnknown) {
    uint8_t head[16];
    // The count actually read is passed on, so a file shorter than 16 bytes is judged on what it
    // has.
    format = imaging::DetectFormat(head, std::fread(head, 1, sizeof head, file));
    std::rewind(file);
  }
  const imaging::DecodeFileFn decode = format < imaging::FormatCount ? imaging::FindFileDecoder(format) : nullptr;
  if (!decode) return false;
  CxImage decoded(format);
  bool ok = false;
  try {
    ok = decode(file, m_frame, decoded);
  } catch (...) {
    ok = false;
  }
  // Rewinds on every outcome, so Load's fallback reads from the file's start.
  std::rewind(file);
  if (!ok || !decoded.IsValid()) return false;
  TakePixels(decoded, format, decoded.m_numFrames > 0 ? decoded.m_numFrames : 1);
  return true;
}

bool CxImage::Load(const char* filename, uint32_t imagetype) {
  // A null name is treated as a file that cannot be opened.
  FILE* file = filename ? std::fopen(filename, "rb") : nullptr;
  if (!file) return FailEmpty("cannot open the file");
  imaging::UseSeekingBuffer(file);
  // What the file road cannot read goes the whole way: the given format from a copy in
  // memory, then by content.
  bool ok = DecodeWhereItLies(file, imagetype) || Decode(file, imagetype);
  std::fclose(file);
  return ok;
}

// On any failure out is left empty and the error text is set.
bool CxImage::Encode(std::vector<uint8_t>& out, uint32_t imagetype) {
  out.clear();
  if (!IsValid()) return Fail("no image");
  const imaging::Codec* codec = imaging::FindCodec(imagetype);
  if (!codec || !codec->encode) return Fail("no encoder for this format in this build");
  std::string error;
  bool ok = false;
  try {
    ok = codec->encode(*this, out, error);
  } catch (const std::bad_alloc&) {
    error = "out of memory";
  } catch (...) {
    error = "encoder failure";
  }
  if (!ok) {
    out.clear();
    Fail(error.empty() ? "encoder failure" : error.c_str());
  }
  return ok;
}

bool CxImage::WriteBytes(FILE* file, const std::vector<uint8_t>& data) {
  // The flush makes errors in buffered writes show here rather than being lost.
  if (std::fwrite(data.data(), 1, data.size(), file) != data.size() || std::fflush(file) != 0)
    return Fail("cannot write the file");
  return true;
}

bool CxImage::Encode(FILE* file, uint32_t imagetype) {
  if (!file) return Fail("no file");
  std::vector<uint8_t> data;
  // The image is encoded completely before any byte is written, so a failed encode writes nothing.
  return Encode(data, imagetype) && WriteBytes(file, data);
}

// Static, so it can set no error text. One null or empty page fails the whole set before a codec
// is looked up.
bool CxImage::Encode(std::vector<uint8_t>& out, CxImage** images, int pagecount, uint32_t imagetype) {
  out.clear();
  if (!images || pagecount < 1) return false;
  for (int i = 0; i < pagecount; ++i)
    if (!images[i] || !images[i]->IsValid()) return false;
  const imaging::Codec* codec = imaging::FindCodec(imagetype);
  if (!codec || !codec->encodePages) return false;
  std::string error;
  bool ok = false;
  try {
    ok = codec->encodePages(images, pagecount, out, error);
  } catch (...) {
    ok = false;
  }
  if (!ok) out.clear();
  return ok;
}

bool CxImage::Encode(FILE* file, CxImage** images, int pagecount, uint32_t imagetype) {
  if (!file) return Fail("no file");
  std::vector<uint8_t> data;
  // A generic message, since the static overload reports none of its own.
  if (!Encode(data, images, pagecount, imagetype)) return Fail("cannot encode the pages");
  return WriteBytes(file, data);
}

bool CxImage::Save(const char* filename, uint32_t imagetype) {
  if (!filename) return Fail("no file name");
  std::vector<uint8_t> data;
  // Encoding before opening means a failed encode neither creates nor truncates the file.
  if (!Encode(data, imagetype)) return false;
  FILE* file = std::fopen(filename, "wb");
  if (!file) return Fail("cannot create the file");
  bool ok = WriteBytes(file, data);
  // fclose may flush remaining data, so its failure counts too, but only when the write itself
  // succeeded, keeping the earlier message otherwise. Fail returns false, so ok also becomes
  // false.
  if (std::fclose(file) != 0 && ok) ok = Fail("cannot write the file");
  return ok;
}

// On failure the image is emptied; only bad_alloc is caught.
bool CxImage::CreateFromDIB(const void* dib, size_t size) {
  if (!dib || size == 0) return FailEmpty("no DIB");
  CxImage decoded(imaging::FormatBmp);
  imaging::DibInfo info;
  bool ok = false;
  try {
    ok = imaging::ReadDib(static_cast<const uint8_t*>(dib), size, info, decoded);
  } catch (const std::bad_alloc&) {
    decoded.m_lastError = "out of memory";
  }
  if (!ok) return FailEmpty(decoded.m_lastError.c_str());
  TakePixels(decoded, imaging::FormatBmp, 1);
  return true;
}

bool CxImage::CopyToDIB(std::vector<uint8_t>& out) const {
  out.clear();
  if (!IsValid()) return false;
  try {
    return imaging::WriteDib(*this, out);
  } catch (const std::bad_alloc&) {
    out.clear();
    return false;
  }
}

namespace imaging {

// Uses squared RGB distance. Strict less-than keeps the lowest index on ties, and an empty palette
// gives 0. With black and white, (100,100,100) scores 30000 against 72075 and picks 0. The largest
// sum, 3 * 255^2 = 195075, fits easily.
uint8_t NearestIndex(const std::vector<ImageColor>& palette, int r, int g, int b) {
  uint32_t best = 0, bestDist = UINT32_MAX;
  for (uint32_t i = 0; i < palette.size(); ++i) {
    int dr = palette[i].red - r, dg = palette[i].green - g, db = palette[i].blue - b;
    uint32_t d = uint32_t(dr * dr + dg * dg + db * db);
    if (d < bestDist) bestDist = d, best = i;
  }
  return static_cast<uint8_t>(best);
}

bool CanDecode(uint32_t format) {
  const Codec* c = FindCodec(format);
  return c && c->decode;
}

bool CanEncode(uint32_t format) {
  const Codec* c = FindCodec(format);
  return c && c->encode;
}

}  // namespace imaging
