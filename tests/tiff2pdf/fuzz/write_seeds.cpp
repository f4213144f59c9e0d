// Writes the fuzz targets' seed corpora: TIFF layouts of the writer's tests (each
// behind the settings byte) and, where installed, a TrueType font.
#include <tiffio.h>

#include <cstdio>
#include <string>

#include "writer_support.h"

using namespace writer_test;

namespace {

// Each seed is one settings byte followed by the TIFF bytes, the layout the conversion fuzzer
// splits its input into. The result is false if the file cannot be opened or closing it reports a
// failed write.
bool WriteSeed(const std::string& path, char settings, const std::string& tiff) {
  FILE* out = fopen(path.c_str(), "wb");
  if (!out) return false;
  fputc(settings, out);
  fwrite(tiff.data(), 1, tiff.size(), out);
  return fclose(out) == 0;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc != 2) {
    fprintf(stderr, "usage: %s seed-folder\n", argv[0]);
    return 2;
  }
  std::string folder = argv[1];
  TiffFrame g4 = PatternFrame(40, 20, 1, 1, PHOTOMETRIC_MINISWHITE);
  g4.compression = COMPRESSION_CCITTFAX4;
  TiffFrame lzw = PatternFrame(30, 20, 8, 3, PHOTOMETRIC_RGB);
  lzw.compression = COMPRESSION_LZW;
  TiffFrame alpha = PatternFrame(20, 20, 8, 4, PHOTOMETRIC_RGB);
  alpha.extraSample = EXTRASAMPLE_ASSOCALPHA;
  TiffFrame tiled = PatternFrame(20, 20, 8, 1, PHOTOMETRIC_MINISBLACK);
  tiled.tiled = true;
  tiled.compression = COMPRESSION_LZW;
  // The first file holds two frames, so the multi-page path is seeded too.
  const std::vector<std::vector<TiffFrame>> files = {
      {g4, lzw}, {PatternFrame(16, 16, 4, 1, PHOTOMETRIC_PALETTE)}, {alpha}, {tiled},
      {PatternFrame(10, 10, 16, 3, PHOTOMETRIC_RGB)}};
  std::string scratch = folder + "/scratch.tif";
  int n = 0;
  for (const auto& frames : files) {
    if (!WriteTiff(scratch, frames)) return 1;
    std::string bytes = ReadFile(scratch);
    // Multiplying n by 13 gives each seed a different settings byte: 0, 13, 26, 39 and 52.
    if (!WriteSeed(folder + "/tiff/seed" + std::to_string(n), char(n * 13), bytes)) return 1;
    ++n;
  }
  remove(scratch.c_str());
  std::string font = ReadFile("/usr/share/fonts/truetype/liberation/LiberationSans-Regular.ttf");
  // ReadFile gives "" for a font that is not installed, so it is skipped without failing the run.
  if (!font.empty()) {
    FILE* out = fopen((folder + "/font/liberation-sans.ttf").c_str(), "wb");
    if (!out) return 1;
    fwrite(font.data(), 1, font.size(), out);
    fclose(out);
  }
  return 0;
}
