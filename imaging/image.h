// The imaging kit's image: a pixel buffer of 1, 4, 8, 24 or 32 bits per pixel with
// palette, resolution, transparency and frame selection, decoded from and encoded to
// files by format number. Portable; the Windows members are declared only for _WIN32
// and live in imaging/win/.
#pragma once

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <string>
#include <vector>

#ifdef _WIN32
// The handle types as the Windows headers declare them (STRICT), so that callers pass
// their HBITMAP and HDC without this header pulling in windows.h.
struct HBITMAP__;
struct HDC__;
struct HPALETTE__;
#endif

namespace imaging {

// Format numbers by which files are decoded and encoded; 0 asks for detection.
enum Format : uint32_t {
  FormatUnknown = 0,
  FormatBmp = 1,
  FormatGif = 2,
  FormatJpg = 3,
  FormatPng = 4,
  FormatIco = 5,
  FormatTif = 6,
  FormatTga = 7,
  FormatPcx = 8,
  FormatWbmp = 9,
  FormatWmf = 10,
  FormatJp2 = 11,
  FormatJpc = 12,
  FormatPgx = 13,
  FormatPnm = 14,
  FormatRas = 15,
  FormatMng = 17,
  FormatSka = 18,
  FormatRaw = 19,
  FormatPsd = 20,
  FormatCount = 21
};

// One palette entry or pixel colour, laid out as a DIB colour-table entry.
struct ImageColor {
  uint8_t blue = 0;
  uint8_t green = 0;
  uint8_t red = 0;
  uint8_t alpha = 0;  // opacity of a pixel; palettes do not use it (see GetTransIndex)
  static ImageColor Rgb(uint8_t r, uint8_t g, uint8_t b, uint8_t a = 0) {
    ImageColor c;
    c.red = r;
    c.green = g;
    c.blue = b;
    c.alpha = a;
    return c;
  }
  bool SameRgb(const ImageColor& o) const { return red == o.red && green == o.green && blue == o.blue; }
};

// The content-based guess of a file's format, FormatUnknown when nothing matches.
uint32_t DetectFormat(const void* data, size_t size);

// Whether this build has a decoder / an encoder for the format.
bool CanDecode(uint32_t format);
bool CanEncode(uint32_t format);

struct CodecAccess;

}  // namespace imaging

class CxImage {
 public:
  explicit CxImage(uint32_t imagetype = imaging::FormatUnknown);
  // Decodes the file at once; a failed decode leaves an invalid image.
  CxImage(const char* filename, uint32_t imagetype);
  CxImage(const CxImage&) = default;
  CxImage& operator=(const CxImage&) = default;
  CxImage(CxImage&&) noexcept = default;
  CxImage& operator=(CxImage&&) noexcept = default;
  ~CxImage() = default;

  bool Create(uint32_t width, uint32_t height, uint32_t bpp, uint32_t imagetype = imaging::FormatUnknown);
  void Destroy();
  bool IsValid() const { return !m_bits.empty(); }

  // Decoding: the given format first, then once more by content when that fails. A file
  // of a format whose frames can be read alone (TIFF) is read where it lies, only the
  // frame asked for, whatever the file's size.
  bool Load(const char* filename, uint32_t imagetype = imaging::FormatUnknown);
  bool Decode(const uint8_t* data, size_t size, uint32_t imagetype = imaging::FormatUnknown);
  bool Decode(FILE* file, uint32_t imagetype = imaging::FormatUnknown);

  bool Save(const char* filename, uint32_t imagetype);
  bool Encode(std::vector<uint8_t>& out, uint32_t imagetype);
  bool Encode(FILE* file, uint32_t imagetype);
  // Several images as one multi-page file (TIFF).
  bool Encode(FILE* file, CxImage** images, int pagecount, uint32_t imagetype);
  static bool Encode(std::vector<uint8_t>& out, CxImage** images, int pagecount, uint32_t imagetype);

  uint32_t GetWidth() const { return m_width; }
  uint32_t GetHeight() const { return m_height; }
  uint32_t GetBpp() const { return m_bpp; }
  uint32_t GetStride() const { return m_stride; }
  uint32_t GetType() const { return m_type; }
  const char* GetLastError() const { return m_lastError.c_str(); }

  long GetXDPI() const { return m_xdpi; }
  long GetYDPI() const { return m_ydpi; }
  void SetXDPI(long dpi) { m_xdpi = dpi > 0 ? dpi : 96; }
  void SetYDPI(long dpi) { m_ydpi = dpi > 0 ? dpi : 96; }

  // Frames of multi-page files: SetFrame chooses the frame the next decode takes;
  // GetNumFrames is the count the last decode found (0 when none succeeded).
  long GetNumFrames() const { return m_numFrames; }
  long GetFrame() const { return m_frame; }
  void SetFrame(long frame) { m_frame = frame < 0 ? 0 : frame; }

  // Codec options by format. TIFF: the compression tag value; 0 takes CCITT group 4
  // for 1 bit, JPEG for 24 bits and LZW otherwise; CCITT asked of a non-bilevel page
  // gives LZW, JPEG asked of a bilevel page gives group 4, of a colour palette or
  // alpha page 24-bit JPEG. JP2 and JPC: the compression ratio (0 or 1: lossless).
  void SetCodecOption(uint32_t option, uint32_t imagetype);
  uint32_t GetCodecOption(uint32_t imagetype) const;
  void SetJpegQuality(uint8_t quality) { m_jpegQuality = quality < 1 ? 1 : (quality > 100 ? 100 : quality); }
  uint8_t GetJpegQuality() const { return m_jpegQuality; }

  // Rows are stored top-down, each GetStride() bytes (a multiple of 4); 24-bit pixels
  // are blue, green, red; 32-bit pixels blue, green, red, alpha.
  uint8_t* GetRow(uint32_t y);
  const uint8_t* GetRow(uint32_t y) const;
  size_t GetBufferSize() const { return m_bits.size(); }

  bool IsIndexed() const { return m_bpp <= 8 && m_bpp != 0; }
  uint32_t GetPaletteSize() const { return static_cast<uint32_t>(m_palette.size()); }
  const std::vector<imaging::ImageColor>& GetPalette() const { return m_palette; }
  imaging::ImageColor GetPaletteColor(uint32_t index) const;
  bool SetPaletteColor(uint8_t index, imaging::ImageColor color);
  bool SetPaletteColor(uint8_t index, uint8_t r, uint8_t g, uint8_t b);
  bool SetPalette(const imaging::ImageColor* colors, uint32_t count);
  void SetGrayPalette();
  bool IsGrayScale() const;

  uint8_t GetPixelIndex(uint32_t x, uint32_t y) const;
  bool SetPixelIndex(uint32_t x, uint32_t y, uint8_t index);
  imaging::ImageColor GetPixelColor(uint32_t x, uint32_t y) const;
  bool SetPixelColor(uint32_t x, uint32_t y, imaging::ImageColor color);

  // Transparency: a palette index of indexed images (-1: none), the alpha of 32-bit
  // pixels, and a colour: the background that AlphaStrip blends the alpha onto.
  long GetTransIndex() const { return m_transIndex; }
  void SetTransIndex(long index) { m_transIndex = index < 0 ? -1 : index; }
  imaging::ImageColor GetTransColor() const { return m_transColor; }
  void SetTransColor(imaging::ImageColor color) { m_transColor = color; }
  bool AlphaIsValid() const;
  bool AlphaStrip();

  // Operations. Resample mode 1 takes the nearest source pixel, mode 0 interpolates.
  bool Resample(long newx, long newy, int mode = 1);
  bool GrayScale();
  bool DecreaseBpp(uint32_t nbit, bool errordiffusion, const imaging::ImageColor* ppal = nullptr,
                   uint32_t clrimportant = 0);
  bool IncreaseBpp(uint32_t nbit);

  // The largest image, in pixels, a decode or Create accepts.
  static void SetPixelLimit(uint64_t pixels);
  static uint64_t GetPixelLimit();

  // Packed DIBs (header, colour table, bottom-up rows), as the clipboard holds them.
  bool CreateFromDIB(const void* dib, size_t size);
  bool CopyToDIB(std::vector<uint8_t>& out) const;

#ifdef _WIN32
  // A packed DIB in a global-memory block; the block is only read.
  bool CreateFromHANDLE(void* hMem);
  // A packed DIB in a new moveable global-memory block owned by the caller.
  void* CopyToHandle() const;
  // Any bitmap; a 32-bit one keeps its alpha only with transparency set, otherwise
  // it comes in as 24 bits.
  bool CreateFromHBITMAP(HBITMAP__* hbmp, HPALETTE__* hpal = nullptr, bool transparency = false);
  // A device-dependent bitmap for the device context; without one, or for a 32-bit
  // image with transparency (alpha premultiplied), a DIB section of the image's
  // own depth. Null on failure; the caller deletes it.
  HBITMAP__* MakeBitmap(HDC__* hdc = nullptr, bool transparency = false) const;
#endif

 private:
  friend struct imaging::CodecAccess;
  bool DecodeAs(const uint8_t* data, size_t size, uint32_t imagetype);
  // The frame read from the file by its format's file decoder (the given format, or the
  // one its first bytes tell); false, with the file rewound and this image untouched,
  // when the format has none or it fails.
  bool DecodeWhereItLies(FILE* file, uint32_t imagetype);
  // The pixels and what a decode sets, taken from a decoded image; the codec options,
  // JPEG quality and frame choice stay this image's.
  void TakePixels(CxImage& decoded, uint32_t imagetype, long frames);
  bool WriteBytes(FILE* file, const std::vector<uint8_t>& data);
  // Both return false, having set the last error; FailEmpty also leaves no image and no frames.
  bool Fail(const char* message);
  bool FailEmpty(const char* message);

  uint32_t m_width = 0;
  uint32_t m_height = 0;
  uint32_t m_bpp = 0;
  uint32_t m_stride = 0;
  std::vector<uint8_t> m_bits;
  std::vector<imaging::ImageColor> m_palette;
  long m_xdpi = 96;
  long m_ydpi = 96;
  long m_transIndex = -1;
  imaging::ImageColor m_transColor = imaging::ImageColor::Rgb(255, 255, 255);
  uint32_t m_type = imaging::FormatUnknown;
  long m_frame = 0;
  long m_numFrames = 0;
  uint32_t m_options[imaging::FormatCount] = {};
  uint8_t m_jpegQuality = 90;
  std::string m_lastError;
};
