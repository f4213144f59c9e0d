// Reads the frames of a TIFF file one at a time through libtiff, into the pixel
// layout the PDF page keeps: 1-, 2-, 4- or 8-bit grey, 1- to 8-bit palette, or 8-bit
// RGB. Deeper samples are cut to 8 bits, alpha is laid onto white, and layouts read
// only through libtiff's RGBA interface (tiles, separate planes, CMYK, old JPEG...)
// become RGB.
#pragma once

#include <cstdint>
#include <cstdio>
#include <string>
#include <vector>

struct tiff;

namespace tiff2pdf {

enum class PageColour { Gray, Rgb, Indexed };

struct PageImage {
  uint32_t width = 0;
  uint32_t height = 0;
  PageColour colour = PageColour::Gray;
  int bitsPerComponent = 8;
  std::vector<uint8_t> palette;  // RGB triplets, Indexed only
  std::vector<uint8_t> samples;  // rows of RowBytes() bytes, top row first; or, when
                                 // deflated, the zlib stream of those rows
  bool deflated = false;
  bool predicted = false;  // deflated rows of differences from the left neighbour
  double xdpi = 96;
  double ydpi = 96;

  int Components() const { return colour == PageColour::Rgb ? 3 : 1; }
  size_t RowBytes() const { return (size_t(width) * Components() * bitsPerComponent + 7) / 8; }
};

// The stream libtiff reads through and where it stands in it: -1 when not known.
struct TiffStream {
  FILE* file;
  int64_t position;
};

class TiffFrameReader {
 public:
  // The stream stays the caller's; maxFrameBytes bounds one decoded frame.
  TiffFrameReader(FILE* file, uint64_t maxFrameBytes);
  ~TiffFrameReader();
  TiffFrameReader(const TiffFrameReader&) = delete;
  TiffFrameReader& operator=(const TiffFrameReader&) = delete;

  bool IsOpen() const { return m_tiff != nullptr; }
  // Decodes the current frame and moves to the next; false with Error() set on failure.
  // With keepDeflated, a frame that is one Deflate strip in a layout the page keeps, with
  // no predictor or the horizontal one on 8-bit grey or RGB, is not decoded: its strip is
  // taken as it is (page.deflated, page.predicted).
  bool ReadFrame(PageImage& page, bool keepDeflated = false);
  bool HasMoreFrames() const { return m_tiff && !m_done; }
  const std::string& Error() const { return m_error; }

 private:
  bool Fail(const std::string& message);
  bool NextFrame();
  bool ReadScanlines(PageImage& page, uint16_t samplesPerPixel, uint16_t bitsPerSample, uint16_t photometric,
                     bool alpha, bool associatedAlpha);
  bool ReadThroughRgba(PageImage& page);
  bool ReadPalette(PageImage& page, uint16_t bitsPerSample);
  bool IsDeflatedAsKept(uint16_t samplesPerPixel, uint16_t bitsPerSample, uint16_t photometric,
                        uint16_t compression, uint16_t extraCount);
  bool ReadDeflatedStrip(PageImage& page, uint16_t bitsPerSample, uint16_t photometric);
  void ReadResolution(PageImage& page);

  TiffStream m_stream;
  tiff* m_tiff = nullptr;
  uint64_t m_maxFrameBytes;
  bool m_done = false;
  std::string m_error;
};

}  // namespace tiff2pdf
