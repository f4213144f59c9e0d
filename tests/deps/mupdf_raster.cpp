/*
 * Loads mutool's PPM renders into a Raster, measures how far another render of the same size
 * strays from one, and how much of a page is inked. The render test reads each reference, checks
 * its ink share against kMinInkShare, then compares a MuPDF render with it against the header's
 * limits.
 */
#include "mupdf_raster.h"

#include <algorithm>
#include <cstddef>
#include <cstdio>
#include <cstdlib>

namespace mupdf_test {

bool ReadPpm(const std::string& path, Raster& image)
{
  FILE* file = std::fopen(path.c_str(), "rb");
  if (!file)
    return false;
  int maxval = 0;
  // Only P6 with maxval 255 is accepted; the fgetc eats the one whitespace byte after maxval, so
  // fread starts at the first sample.
  bool ok = std::fscanf(file, "P6 %d %d %d", &image.Width, &image.Height, &maxval) == 3 &&
            maxval == 255 && image.Width > 0 && image.Height > 0 && std::fgetc(file) != EOF;
  if (ok) {
    image.Rgb.resize(size_t(image.Width) * size_t(image.Height) * 3);
    ok = std::fread(image.Rgb.data(), 1, image.Rgb.size(), file) == image.Rgb.size();
  }
  std::fclose(file);
  return ok;
}

Difference Compare(const Raster& got, const Raster& want)
{
  Difference d;
  const size_t pixels = want.Rgb.size() / 3;
  size_t total = 0, far = 0;
  for (size_t p = 0; p < pixels; ++p) {
    int worst = 0;
    for (size_t c = 0; c < 3; ++c) {
      const int delta = std::abs(int(got.Rgb[p * 3 + c]) - int(want.Rgb[p * 3 + c]));
      total += size_t(delta);
      worst = std::max(worst, delta);
    }
    // A pixel counts as far when its worst channel is off by more than kFarLevels; for example,
    // channel deltas of 3, 41 and 0 make it far.
    far += worst > kFarLevels;
  }
  d.MeanLevels = double(total) / double(want.Rgb.size());
  d.FarShare = double(far) / double(pixels);
  return d;
}

double InkShare(const Raster& image)
{
  size_t ink = 0;
  for (size_t i = 0; i < image.Rgb.size(); i += 3)
    ink += image.Rgb[i] < 250 || image.Rgb[i + 1] < 250 || image.Rgb[i + 2] < 250;
  // Rgb.size() counts samples, so multiplying by 3 turns the result into a share of pixels; a
  // pixel is ink when any of its channels is below 250.
  return double(ink) * 3 / double(image.Rgb.size());
}

}  // namespace mupdf_test
