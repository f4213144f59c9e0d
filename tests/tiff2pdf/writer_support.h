// What the PDF writer's tests share: TIFF fixtures written with libtiff at test time,
// conversions into a private folder, and the outside tools that check the result.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "TiffToPdfConversion.h"

namespace writer_test {

// A new folder in the temporary folder ($TMPDIR or the system's), "" on failure.
std::string MakeTempFolder(const char* prefix);

class TempDir {
 public:
  TempDir();
  ~TempDir();
  std::string Path(const std::string& name) const { return m_path + "/" + name; }
  std::vector<std::string> Files() const;

 private:
  std::string m_path;
};

// One TIFF frame as written: the samples as libtiff takes them.
struct TiffFrame {
  uint32_t width = 0;
  uint32_t height = 0;
  uint16_t bitsPerSample = 8;
  uint16_t samplesPerPixel = 1;
  uint16_t photometric = 1;  // PHOTOMETRIC_MINISBLACK
  uint16_t compression = 1;  // COMPRESSION_NONE
  uint16_t extraSample = 0;  // EXTRASAMPLE_UNSPECIFIED: none
  std::vector<uint16_t> colourMap;  // red, green, blue thirds, palette frames only
  std::vector<uint8_t> samples;     // packed rows as in the file
  float dpi = 72;
  bool tiled = false;
  uint32_t rowsPerStrip = 8;  // 0: the whole frame in one strip
  uint16_t predictor = 1;     // PREDICTOR_NONE
};

// What a frame should look like on the page: RGB, top row first.
struct Rgb {
  int width = 0;
  int height = 0;
  std::vector<uint8_t> pixels;
};

bool WriteTiff(const std::string& path, const std::vector<TiffFrame>& frames);
// The colours a frame shows, computed from its samples independently of the writer.
Rgb ExpectedColours(const TiffFrame& frame);

// A test picture of smooth and sharp changes in the frame's layout.
TiffFrame PatternFrame(uint32_t width, uint32_t height, uint16_t bitsPerSample, uint16_t samplesPerPixel,
                       uint16_t photometric);

bool HaveTool(const std::string& name);
int Run(const std::string& command);
std::string ToolOutput(const std::string& command);
// mutool's rendering of one page at the resolution; password "" for none.
bool RenderPage(const std::string& pdf, int page, int dpi, Rgb& out, const std::string& password = "");
// The value of one pdfinfo line ("Page size", "Pages", "Title"...), "" when absent.
std::string InfoField(const std::string& pdfinfoOutput, const std::string& key);
// "" when equal within the tolerance per channel, else where the first difference is.
std::string Compare(const Rgb& expected, const Rgb& actual, int tolerance = 0);
std::string ReadFile(const std::string& path);

// One line of pdfimages -list.
struct ImageRow {
  int page = 0;
  int width = 0;
  int height = 0;
  std::string colour;  // gray, rgb, index...
  int bitsPerComponent = 0;
  std::string encoding;  // image, jpeg...
};
std::vector<ImageRow> ListImages(const std::string& pdf, const std::string& password = "");
bool FileExists(const std::string& path);

// A conversion with the given settings, fixed creation time.
int Convert(const std::string& tiff, const std::string& pdf, const tiff2pdf::ConversionSettings& settings,
            tiff2pdf::PageDrawing* drawing = nullptr);

}  // namespace writer_test
