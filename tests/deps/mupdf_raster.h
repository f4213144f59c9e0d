// Rasters of native mutool's renders and how close another render has to come to one:
// shared by the MuPDF render test and the reader tests.
#pragma once

#include <string>
#include <vector>

namespace mupdf_test {

struct Raster {
  int Width = 0;
  int Height = 0;
  std::vector<unsigned char> Rgb;  // top-down, 3 bytes a pixel
};

// A binary PPM with 8-bit samples, as mutool draw writes it.
bool ReadPpm(const std::string& path, Raster& image);

// Anti-aliased edges may differ by a few levels between builds; a shape, glyph or
// image that is missing or misplaced changes many pixels by much more.
constexpr int kFarLevels = 40;
constexpr double kMaxMeanLevels = 0.5;
constexpr double kMaxFarShare = 0.001;
constexpr double kMinInkShare = 0.02;

struct Difference {
  double MeanLevels = 0;  // mean absolute difference per sample
  double FarShare = 0;    // pixels with a channel off by more than kFarLevels
};

// Rasters of the same size.
Difference Compare(const Raster& got, const Raster& want);

// Share of pixels that are not white: a blank reference would make the comparison empty.
double InkShare(const Raster& image);

}  // namespace mupdf_test
