// TIFF files of every compression and sample layout the kit reads beyond the common ones,
// written by tiffcp and ImageMagick (make_tiff_sample_fixtures.sh), decoded by the kit
// on the cross-built libtiff and compared with ImageMagick's decode of the same file.
#include <gtest/gtest.h>

#include <cmath>
#include <fstream>

#include "support.h"

using imaging_test::FromImage;
using imaging_test::Pixels;

namespace {

struct SampleCase {
  const char* file;
  uint32_t bpp;  // depth the kit gives
};

std::ostream& operator<<(std::ostream& os, const SampleCase& c) { return os << c.file; }

// The root mean square difference as a fraction of full scale: alpha everywhere, colour
// where either pixel shows.
double Rmse(const Pixels& expected, const Pixels& actual) {
  double sum = 0;
  size_t count = 0;
  for (size_t i = 0; i + 3 < expected.rgba.size(); i += 4) {
    const bool shows = expected.rgba[i + 3] != 0 || actual.rgba[i + 3] != 0;
    for (size_t k = shows ? 0 : 3; k < 4; ++k) {
      const double d = (double(expected.rgba[i + k]) - actual.rgba[i + k]) / 255.0;
      sum += d * d;
      ++count;
    }
  }
  return count ? std::sqrt(sum / double(count)) : 0;
}

class WindowsTiffSamples : public ::testing::TestWithParam<SampleCase> {};

TEST_P(WindowsTiffSamples, DecodeEqualsImageMagicks) {
  const SampleCase& c = GetParam();
  Pixels expected;
  std::ifstream(std::string(c.file) + ".size") >> expected.width >> expected.height;
  ASSERT_GT(expected.width, 0) << "no fixture " << c.file;
  std::ifstream reference(std::string(c.file) + ".rgba", std::ios::binary);
  expected.rgba.assign(std::istreambuf_iterator<char>(reference), std::istreambuf_iterator<char>());
  ASSERT_EQ(expected.rgba.size(), size_t(expected.width) * expected.height * 4);

  CxImage image(c.file, imaging::FormatTif);
  ASSERT_TRUE(image.IsValid()) << image.GetLastError();
  EXPECT_EQ(image.GetBpp(), c.bpp);
  const Pixels actual = FromImage(image);
  ASSERT_EQ(actual.width, expected.width);
  ASSERT_EQ(actual.height, expected.height);
  EXPECT_LE(Rmse(expected, actual), 0.02);
}

const SampleCase kCases[] = {
    {"lzma.tif", 24},
    {"lzma-predictor16.tif", 24},
    {"zstd-grey.tif", 8},
    {"zstd-predictor-rgba.tif", 32},
    {"webp.tif", 24},
    {"webp-lossless-rgba.tif", 32},
    {"grey12.tif", 8},
    {"rgb12.tif", 24},
    {"rgba12.tif", 32},
    {"cmyk16.tif", 24},
    {"cmyk16-zstd.tif", 24},
    {"cmyk-jpeg.tif", 24},
    {"rgba8-assoc.tif", 32},
    {"rgba16-assoc.tif", 32},
    {"grey-assoc.tif", 32},
    {"tiled-assoc.tif", 32},
    {"tiled-alpha.tif", 32},
};

INSTANTIATE_TEST_SUITE_P(Files, WindowsTiffSamples, ::testing::ValuesIn(kCases), [](const auto& info) {
  std::string name = info.param.file;
  name = name.substr(0, name.find('.'));
  for (char& ch : name)
    if (ch == '-') ch = '_';
  return name;
});

}  // namespace
