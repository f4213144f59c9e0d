// A PDF past 4 GiB of pixels, the road of the control's PDF save: 200 A4 300-dpi colour
// pages of sensor noise (5.2 GB of pixels, which Flate cannot shrink) written by the kit's
// page writer as deflated strips into a temporary BigTIFF past 4 GiB, then converted.
// pdfinfo must count every page, pdfimages list each at its size, and mutool draw the
// last page (whose strip lies past 4 GiB in both files) pixel for pixel. A classic TIFF
// of the same pages is refused before it passes 4 GiB, so the control writes a BigTIFF.
// Slow (minutes, about 11 GB of disk, deleted after): run by the bench test preset.
//   tiff2pdf_writes_past_4gib [pages]
#include <tiffio.h>

#include <cstdio>
#include <cstdlib>
#include <string>
#include <sys/stat.h>
#include <unistd.h>

#include "image.h"
#include "tiff_page_writer.h"
#include "writer_support.h"

namespace {

const uint32_t kWidth = 2480, kHeight = 3508;  // A4 at 300 dpi
const uint32_t kDeflate = 8;                   // COMPRESSION_ADOBE_DEFLATE

int g_failures = 0;

void Check(bool ok, const std::string& what) {
  printf("%s: %s\n", ok ? "ok" : "FAILED", what.c_str());
  if (!ok) ++g_failures;
}

// Page n: noise, with a band of the page's own grey across it so that pages differ.
void MakePage(int n, CxImage& page) {
  page.Create(kWidth, kHeight, 24, imaging::FormatTif);
  page.SetXDPI(300);
  page.SetYDPI(300);
  uint64_t state = 0x9E3779B97F4A7C15ull * uint64_t(n + 1);
  for (uint32_t y = 0; y < kHeight; ++y) {
    uint8_t* row = page.GetRow(y);
    const bool band = y / 100 == uint32_t(n % 35);
    for (uint32_t x = 0; x < kWidth * 3; x += 8) {
      state ^= state << 13, state ^= state >> 7, state ^= state << 17;
      for (uint32_t k = 0; k < 8 && x + k < kWidth * 3; ++k) row[x + k] = band ? uint8_t(n) : uint8_t(state >> (8 * k));
    }
  }
  page.SetCodecOption(kDeflate, imaging::FormatTif);
}

long long FileSize(const std::string& path) {
  struct stat info;
  return stat(path.c_str(), &info) == 0 ? (long long)info.st_size : -1;
}

// The pages into path in the format; the number of pages written.
int WritePages(const std::string& path, int pages, imaging::TiffFileFormat format, bool& tooLarge) {
  FILE* file = fopen(path.c_str(), "w+b");
  if (!file) return 0;
  int written = 0;
  {
    imaging::TiffPageWriter writer(file, pages, format);
    CxImage page;
    for (int n = 0; n < pages; ++n) {
      MakePage(n, page);
      if (!writer.AddPage(page)) {
        printf("page %d: %s\n", n + 1, writer.Error().c_str());
        break;
      }
      ++written;
    }
    if (written == pages && !writer.Finish()) {
      printf("finish: %s\n", writer.Error().c_str());
      written = 0;
    }
    tooLarge = writer.TooLargeForClassic();
  }
  fclose(file);
  return written;
}

}  // namespace

int main(int argc, char** argv) {
  const int pages = argc > 1 ? atoi(argv[1]) : 200;
  for (const char* tool : {"pdfinfo", "pdfimages", "mutool"})
    if (!writer_test::HaveTool(tool)) {
      printf("SKIPPED: %s is not installed\n", tool);
      return 77;
    }
  const std::string folder = writer_test::MakeTempFolder("past-4gib");
  if (pages < 1 || folder.empty()) return 2;
  const std::string tiff = folder + "/pages.tif", pdf = folder + "/pages.pdf";
  const double pixelBytes = double(kWidth) * kHeight * 3 * pages;
  printf("%d pages of %u x %u RGB, %.2f GB of pixels\n", pages, kWidth, kHeight, pixelBytes / 1e9);

  bool tooLarge = false;
  const int classicPages = WritePages(tiff, pages, imaging::TiffFileFormat::Classic, tooLarge);
  const long long classicBytes = FileSize(tiff);
  Check(classicPages < pages && tooLarge && classicBytes > 0 && classicBytes < (1ll << 32),
        "a classic TIFF stops before 4 GiB (" + std::to_string(classicPages) + " pages, " +
            std::to_string(classicBytes) + " bytes) and says the pages need a BigTIFF");

  const int bigPages = WritePages(tiff, pages, imaging::TiffFileFormat::Big, tooLarge);
  const long long tiffBytes = FileSize(tiff);
  Check(bigPages == pages && tiffBytes > (1ll << 32),
        "the BigTIFF holds " + std::to_string(bigPages) + " pages in " + std::to_string(tiffBytes) + " bytes");

  tiff2pdf::ConversionSettings settings;
  std::string error;
  tiff2pdf::PosixFileAccess files;
  const int converted = tiff2pdf::ConvertTiffFile(files, tiff, pdf, settings, nullptr, &error);
  unlink(tiff.c_str());
  const long long pdfBytes = FileSize(pdf);
  Check(converted == 1 && pdfBytes > (1ll << 32),
        "converted into " + std::to_string(pdfBytes) + " bytes of PDF" + (error.empty() ? "" : ": " + error));

  const std::string info = writer_test::ToolOutput("pdfinfo '" + pdf + "' 2>&1");
  Check(writer_test::InfoField(info, "Pages") == std::to_string(pages), "pdfinfo counts " +
                                                                           writer_test::InfoField(info, "Pages") +
                                                                           " pages");
  const std::vector<writer_test::ImageRow> images = writer_test::ListImages(pdf);
  bool sizes = images.size() == size_t(pages);
  for (const writer_test::ImageRow& image : images)
    sizes = sizes && image.width == int(kWidth) && image.height == int(kHeight) && image.colour == "rgb";
  Check(sizes, "pdfimages lists " + std::to_string(images.size()) + " images of " + std::to_string(kWidth) + " x " +
                   std::to_string(kHeight) + " RGB");

  writer_test::Rgb rendered;
  const bool drawn = writer_test::RenderPage(pdf, pages, 300, rendered);
  unlink(pdf.c_str());
  CxImage last;
  MakePage(pages - 1, last);
  writer_test::Rgb expected{int(kWidth), int(kHeight), {}};
  expected.pixels.reserve(size_t(kWidth) * kHeight * 3);
  for (uint32_t y = 0; y < kHeight; ++y) {
    const uint8_t* row = last.GetRow(y);
    for (uint32_t x = 0; x < kWidth; ++x) {
      expected.pixels.push_back(row[3 * x + 2]);
      expected.pixels.push_back(row[3 * x + 1]);
      expected.pixels.push_back(row[3 * x]);
    }
  }
  const std::string difference = drawn ? writer_test::Compare(expected, rendered) : "not drawn";
  Check(difference.empty(), "mutool draws the last page as it was written" +
                                (difference.empty() ? std::string() : ": " + difference));
  rmdir(folder.c_str());
  return g_failures == 0 ? 0 : 1;
}
