// Times and sizes of the converter beside its peers on one multi-page TIFF: A4 pages
// at 150 dpi in colour, uncompressed. Flate against `tiff2pdf -z` and img2pdf, JPEG
// quality 90 against `tiff2pdf -j -q 90`. Usage: tiff2pdf_benchmark [pages] (100).
#include <tiffio.h>

#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <sys/stat.h>
#include <vector>

#include "TiffToPdfConversion.h"
#include "writer_support.h"

namespace {

// Pixel size of each page. One row holds kWidth * 3 bytes of RGB, so one uncompressed page holds
// 1240 * 1754 * 3 = 6,524,880 bytes of samples.
const uint32_t kWidth = 1240, kHeight = 1754;  // A4 at 150 dpi

// A scanned-looking page: paper tone with soft shading, grain, and dark text-like bars.
bool WritePages(const std::string& path, int pages) {
  // The "8" in the mode asks libtiff for BigTIFF, whose 64-bit offsets let a large page count grow
  // past the limits of classic TIFF.
  TIFF* tiff = TIFFOpen(path.c_str(), "w8");
  if (!tiff) return false;
  std::vector<uint8_t> row(kWidth * 3);
  // The seed is set once, outside the page loop, so every run writes the same file and the grain
  // carries on from page to page.
  uint32_t noise = 12345;
  for (int page = 0; page < pages; ++page) {
    TIFFSetField(tiff, TIFFTAG_IMAGEWIDTH, kWidth);
    TIFFSetField(tiff, TIFFTAG_IMAGELENGTH, kHeight);
    TIFFSetField(tiff, TIFFTAG_BITSPERSAMPLE, 8);
    TIFFSetField(tiff, TIFFTAG_SAMPLESPERPIXEL, 3);
    TIFFSetField(tiff, TIFFTAG_PHOTOMETRIC, PHOTOMETRIC_RGB);
    TIFFSetField(tiff, TIFFTAG_PLANARCONFIG, PLANARCONFIG_CONTIG);
    TIFFSetField(tiff, TIFFTAG_ROWSPERSTRIP, 16);
    TIFFSetField(tiff, TIFFTAG_XRESOLUTION, 150.0f);
    TIFFSetField(tiff, TIFFTAG_YRESOLUTION, 150.0f);
    TIFFSetField(tiff, TIFFTAG_RESOLUTIONUNIT, RESUNIT_INCH);
    TIFFSetField(tiff, TIFFTAG_SUBFILETYPE, FILETYPE_PAGE);
    // The tag takes two values: this page's zero-based index and the page count.
    TIFFSetField(tiff, TIFFTAG_PAGENUMBER, page, pages);
    for (uint32_t y = 0; y < kHeight; ++y) {
      // Text rows fall in alternate 24-row bands with a 150-row margin top and bottom; for example
      // y = 170 gives 170 / 24 = 7, which is odd, so that row is a text line.
      bool textLine = (y / 24) % 2 == 1 && y > 150 && y < kHeight - 150;
      for (uint32_t x = 0; x < kWidth; ++x) {
        // A linear congruential step that wraps modulo 2^32; the top four bits (0..15) minus 8
        // give grain from -8 to 7.
        noise = noise * 1103515245u + 12345u;
        int grain = int(noise >> 28) - 8;
        // The paper tone varies from 215 to 255 before grain, and page * 37 shifts the shading so
        // that no two pages are identical.
        int shade = 235 - int(20 * std::sin((x + page * 37) / 300.0) * std::cos(y / 400.0));
        // Where the sum is a multiple of 7, the 9-pixel column group is left blank, like a space
        // between words; the y and page terms shift those gaps on each band and page.
        bool ink = textLine && x > 120 && x < kWidth - 120 && ((x / 9 + y / 24 + page) % 7) != 0;
        int v = ink ? 40 + grain : shade + grain;
        // Each channel is clamped to 0..255. Green and blue sit 6 and 14 lower than red, which
        // gives a warm paper tone.
        row[x * 3] = uint8_t(std::min(255, std::max(0, v)));
        row[x * 3 + 1] = uint8_t(std::min(255, std::max(0, v - 6)));
        row[x * 3 + 2] = uint8_t(std::min(255, std::max(0, v - 14)));
      }
      // TIFFWriteScanline returns -1 on failure.
      if (TIFFWriteScanline(tiff, row.data(), y, 0) < 0) return false;
    }
    // Closing the directory ends this page, so the next iteration's fields start a new one.
    if (!TIFFWriteDirectory(tiff)) return false;
  }
  TIFFClose(tiff);
  return true;
}

double Seconds(const std::chrono::steady_clock::time_point& start) {
  return std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
}

long long FileSize(const std::string& path) {
  struct stat info;
  // Returns -1 when the file is absent, for example when a peer tool is not installed.
  return stat(path.c_str(), &info) == 0 ? (long long)info.st_size : -1;
}

// A value of -1 in either field means "not measured"; Print treats only seconds below 0 as a
// failure.
struct Figure {
  double seconds = -1;
  long long bytes = -1;
};

Figure Ours(const std::string& tiff, const std::string& pdf, bool jpeg) {
  tiff2pdf::ConversionSettings settings;
  settings.encoding.jpeg = jpeg;
  settings.encoding.jpegQuality = 90;
  tiff2pdf::PosixFileAccess files;
  auto start = std::chrono::steady_clock::now();
  int result = tiff2pdf::ConvertTiffFile(files, tiff, pdf, settings, nullptr);
  Figure figure{Seconds(start), FileSize(pdf)};
  // ConvertTiffFile reports success as 1. Any other result marks the figure as failed, although
  // the size is still taken.
  if (result != 1) figure.seconds = -1;
  return figure;
}

Figure Peer(const std::string& command, const std::string& pdf) {
  auto start = std::chrono::steady_clock::now();
  // The command runs through the shell with its output discarded. A non-zero status, including a
  // command that is not found, marks the figure as failed.
  int status = system((command + " >/dev/null 2>&1").c_str());
  Figure figure{Seconds(start), FileSize(pdf)};
  if (status != 0) figure.seconds = -1;
  return figure;
}

void Print(const char* name, const Figure& ours, const char* peerName, const Figure& peer) {
  if (ours.seconds < 0 || peer.seconds < 0) {
    // When both sides failed, only "ours" is named.
    printf("%-22s %s: failed\n", name, ours.seconds < 0 ? "ours" : peerName);
    return;
  }
  // A ratio above 1 means our converter was slower, or its file larger, than the peer's.
  printf("%-22s ours %7.2f s %10lld bytes | %-18s %7.2f s %10lld bytes | time %.2fx size %.2fx\n", name,
         ours.seconds, ours.bytes, peerName, peer.seconds, peer.bytes, ours.seconds / peer.seconds,
         double(ours.bytes) / double(peer.bytes));
}

}  // namespace

int main(int argc, char** argv) {
  // atoi gives 0 for a non-numeric argument, and the check below turns that into exit code 2.
  int pages = argc > 1 ? atoi(argv[1]) : 100;
  std::string folder = writer_test::MakeTempFolder("tiff2pdf-bench");
  if (pages < 1 || folder.empty()) return 2;
  std::string tiff = folder + "/pages.tif";
  printf("build %s; %d pages of %u x %u RGB, uncompressed TIFF\n", SCANNER_BUILD_TYPE, pages, kWidth, kHeight);
  if (!WritePages(tiff, pages)) return 1;
  printf("TIFF: %lld bytes\n", FileSize(tiff));

  Figure flate = Ours(tiff, folder + "/ours-flate.pdf", false);
  Figure peerFlate = Peer("tiff2pdf -z -o " + folder + "/peer-z.pdf " + tiff, folder + "/peer-z.pdf");
  Figure img2pdf = Peer("img2pdf -o " + folder + "/img2pdf.pdf " + tiff, folder + "/img2pdf.pdf");
  Figure jpeg = Ours(tiff, folder + "/ours-jpeg.pdf", true);
  Figure peerJpeg = Peer("tiff2pdf -j -q 90 -o " + folder + "/peer-j.pdf " + tiff, folder + "/peer-j.pdf");
  Print("Flate", flate, "tiff2pdf -z", peerFlate);
  Print("Flate", flate, "img2pdf", img2pdf);
  Print("JPEG q90", jpeg, "tiff2pdf -j -q 90", peerJpeg);
  // The folder, with the TIFF and every PDF in it, is removed whatever the outcome of each run.
  system(("rm -rf " + folder).c_str());
  return 0;
}
