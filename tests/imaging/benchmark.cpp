// Decode and encode times of a 300-dpi A4 page (2480 x 3508) in each major format,
// beside ImageMagick's on the same files. Not a test: run it by hand.
//   imaging_benchmark [FOLDER]
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <functional>
#include <string>

#include "support.h"

using Clock = std::chrono::steady_clock;
using imaging::ImageColor;

namespace {

// The page is 2480 by 3508 pixels, so a 24-bit row is 7440 bytes and one copy of the page is about
// 26 MB.
constexpr uint32_t kWidth = 2480, kHeight = 3508;
// Each time in the table is the fastest of this many runs.
constexpr int kRounds = 3;

// A page as scanners deliver it: white paper, lines of dark "text" and a photo.
CxImage MakePage() {
  CxImage page;
  page.Create(kWidth, kHeight, 24);
  for (uint32_t y = 0; y < kHeight; ++y) {
    uint8_t* row = page.GetRow(y);
    for (uint32_t x = 0; x < kWidth; ++x) {
      uint8_t r = 250, g = 248, b = 244;
      // The photo covers x 301 to 2179 and y 2001 to 3199. Because x > 300 there, x - 300 cannot
      // wrap, and at x = 2179 the red ramp reaches 1879 * 255 / 1880 = 254.
      const bool photo = x > 300 && x < 2180 && y > 2000 && y < 3200;
      // Text fills alternate 24-row bands; rows 312 to 335 stay paper because y / 24 = 13 is odd.
      // Within a band it darkens 9 of every 23 values of x * 7 + y * 3 and leaves every seventh
      // 40-pixel column blank as a word gap.
      const bool text = !photo && y > 300 && y < 1900 && (y / 24) % 2 == 0 && x > 250 && x < 2230 &&
                        ((x * 7 + y * 3) % 23) < 9 && ((x / 40) % 7) != 0;
      if (photo) {
        r = uint8_t((x - 300) * 255 / 1880), g = uint8_t((y - 2000) * 255 / 1200), b = uint8_t((x + y) % 256);
      } else if (text) {
        r = g = b = uint8_t(20 + (x * y) % 30);
      }
      // Bytes are stored blue, green, red, the order this code writes into a 24-bit row.
      row[3 * x] = b, row[3 * x + 1] = g, row[3 * x + 2] = r;
    }
  }
  page.SetXDPI(300);
  page.SetYDPI(300);
  return page;
}

// Returns the shortest of kRounds timed runs in milliseconds. It returns -1 as soon as one run
// fails, and the table then prints that as -1.0ms.
double Best(const std::function<bool()>& run) {
  double best = 1e9;
  for (int i = 0; i < kRounds; ++i) {
    auto start = Clock::now();
    if (!run()) return -1;
    best = std::min(best, std::chrono::duration<double, std::milli>(Clock::now() - start).count());
  }
  return best;
}

// One table line: the kit's format number, codec option and depth, plus the ImageMagick options
// used to write the same kind of file.
struct Row {
  const char* name;
  uint32_t format;
  const char* file;
  uint32_t bpp;
  uint32_t option;
  const char* magickOptions;
  const char* magickPrefix;  // ImageMagick's writer, when the extension does not pick it
};

}  // namespace

int main(int argc, char** argv) {
  std::printf("imaging_benchmark: build type %s\n", SCANNER_BUILD_TYPE);
  imaging_test::TempDir temp;
  std::string dir = argc > 1 ? argv[1] : "";
  // With no FOLDER argument, every file is placed in temp's folder.
  auto path = [&](const std::string& name) { return dir.empty() ? temp.Path(name) : dir + "/" + name; };
  const bool magick = imaging_test::HaveTool("convert");
  CxImage page = MakePage();
  std::string ppm = path("page.ppm");
  // The PPM is written once and is the input of every ImageMagick encode run.
  page.Save(ppm.c_str(), imaging::FormatPnm);

  const Row rows[] = {
      {"BMP 24-bit", imaging::FormatBmp, "page.bmp", 24, 0, "-type truecolor", "BMP3:"},
      {"PNG 24-bit", imaging::FormatPng, "page.png", 24, 0, "", "PNG24:"},
      {"JPEG q90", imaging::FormatJpg, "page.jpg", 24, 0, "-quality 90", ""},
      {"TIFF LZW", imaging::FormatTif, "lzw.tif", 24, 5, "-compress LZW", ""},
      {"TIFF JPEG", imaging::FormatTif, "jpeg.tif", 24, 7, "-compress JPEG -quality 90", ""},
      {"TIFF G4 1-bit", imaging::FormatTif, "g4.tif", 1, 4, "-monochrome -compress Group4", ""},
      {"GIF 8-bit", imaging::FormatGif, "page.gif", 8, 0, "-colors 256", ""},
      {"PCX 24-bit", imaging::FormatPcx, "page.pcx", 24, 0, "", ""},
      {"TGA 24-bit", imaging::FormatTga, "page.tga", 24, 0, "", ""},
      {"JPEG 2000", imaging::FormatJp2, "page.jp2", 24, 0, "", ""},
  };
  std::printf("%-15s %12s %12s %12s %12s %10s\n", "format", "kit decode", "kit encode", "IM decode", "IM encode", "size KB");
  for (const Row& r : rows) {
    // Each row gets a fresh copy, so the depth reductions and codec option never carry over to
    // later rows.
    CxImage source = page;
    if (r.bpp == 1) source.DecreaseBpp(1, false);
    if (r.bpp == 8) source.DecreaseBpp(8, false);
    source.SetCodecOption(r.option, r.format);
    std::string file = path(r.file);
    // Encode is timed first because the decode runs read the file it leaves behind.
    double encode = Best([&] { return source.Save(file.c_str(), r.format); });
    double decode = Best([&] {
      CxImage image;
      return image.Load(file.c_str(), r.format);
    });
    // Size of the kit's file in whole KiB, rounded down.
    size_t kb = imaging_test::ReadFile(file).size() / 1024;
    double magickDecode = -1, magickEncode = -1;
    if (magick) {
      // The im- name keeps ImageMagick's output from overwriting the kit's file. A writer prefix
      // sits inside the quotes, as in 'BMP3:/dir/im-page.bmp'.
      std::string out = std::string(r.magickOptions) + " '" + r.magickPrefix + path(std::string("im-") + r.file) + "'";
      magickEncode = Best([&] { return imaging_test::Run("convert '" + ppm + "' " + out + " 2>/dev/null") == 0; });
      // ImageMagick decodes the kit's own file and discards the result to null:, so both decoders
      // read the same bytes.
      magickDecode = Best([&] { return imaging_test::Run("convert '" + file + "' null: 2>/dev/null") == 0; });
    }
    std::printf("%-15s %10.1fms %10.1fms %10.1fms %10.1fms %10zu\n", r.name, decode, encode, magickDecode,
                magickEncode, kb);
  }
  std::printf("best of %d runs; ImageMagick times are whole convert runs (start-up and the PPM read included)\n",
              kRounds);
  return 0;
}
