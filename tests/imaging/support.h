// Helpers of the imaging tests: a private temporary folder, fixtures made by
// ImageMagick, and pixel comparison against ImageMagick's own decode.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "image.h"

namespace imaging_test {

struct Pixels {
  int width = 0;
  int height = 0;
  std::vector<uint8_t> rgba;  // top-down, 4 bytes a pixel
};

class TempDir {
 public:
  TempDir();
  ~TempDir();
  std::string Path(const std::string& name) const { return m_path + "/" + name; }

 private:
  std::string m_path;
};

bool HaveTool(const std::string& name);
// Runs a shell command; its standard output goes to *out when given. Returns the exit status.
int Run(const std::string& command, std::vector<uint8_t>* out = nullptr);
// What a command writes to its standard output and error.
std::string ToolOutput(const std::string& command);
// Runs ImageMagick's convert with the arguments; true on success.
bool Magick(const std::string& args);
// ImageMagick's decode of the file's first frame (or of "file[n]"), with further
// options applied to it.
bool MagickDecode(const std::string& file, Pixels& out, const std::string& options = "");

Pixels FromImage(const CxImage& image);
// "" when equal within tolerance per channel; otherwise where the first difference is.
// Colour is not compared where both pixels are fully transparent.
std::string Compare(const Pixels& expected, const Pixels& actual, int tolerance = 0);

// A test picture with smooth and sharp colour changes, as a binary PPM.
bool WritePattern(const std::string& path, int width, int height);
// An 8-bit alpha ramp of the same size, as a binary PGM.
bool WriteAlphaPattern(const std::string& path, int width, int height);

bool WriteFile(const std::string& path, const std::vector<uint8_t>& bytes);
std::vector<uint8_t> ReadFile(const std::string& path);

// A kit image of the test picture at 1, 4, 8, 24 or 32 bits (32: with the alpha ramp).
CxImage MakeImage(uint32_t bpp, int width = 37, int height = 23);

// An MNG of one frame holding the chunks of a PNG (signature dropped).
std::vector<uint8_t> WrapPngAsMng(const std::vector<uint8_t>& png, uint32_t width, uint32_t height);
uint32_t Crc32(const uint8_t* data, size_t size);

}  // namespace imaging_test
