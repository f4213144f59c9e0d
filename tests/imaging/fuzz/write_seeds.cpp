// Writes a small seed corpus for every fuzzed decoder: the kit's own encoding of a
// few test images per format, in <folder>/<format name>/.
#include <cstdio>
#include <filesystem>
#include <string>

#include "../support.h"

// Returns 2 for a wrong argument count, 1 when no seed file could be written at all, and 0
// otherwise.
int main(int argc, char** argv) {
  if (argc != 2) {
    std::fprintf(stderr, "usage: %s FOLDER\n", argv[0]);
    return 2;
  }
  const struct {
    const char* name;
    uint32_t format;
  } formats[] = {{"bmp", imaging::FormatBmp}, {"gif", imaging::FormatGif}, {"jpg", imaging::FormatJpg},
                 {"png", imaging::FormatPng}, {"ico", imaging::FormatIco}, {"tif", imaging::FormatTif},
                 {"tga", imaging::FormatTga}, {"pcx", imaging::FormatPcx}, {"wbmp", imaging::FormatWbmp},
                 {"jp2", imaging::FormatJp2}, {"jpc", imaging::FormatJpc}, {"pgx", imaging::FormatPgx},
                 {"pnm", imaging::FormatPnm}, {"ras", imaging::FormatRas}, {"ska", imaging::FormatSka}};
  int written = 0;
  // Each format gets its own subfolder, created along with any missing parents; an existing folder
  // is reused.
  for (const auto& f : formats) {
    std::filesystem::path dir = std::filesystem::path(argv[1]) / f.name;
    std::filesystem::create_directories(dir);
    // Every format is tried at five depths of a 9 x 7 image. A Save that fails for one depth is
    // just left out of the count, so a format still gets the depths it can write.
    for (uint32_t bpp : {1u, 4u, 8u, 24u, 32u}) {
      CxImage image = imaging_test::MakeImage(bpp, 9, 7);
      // Files are named by depth alone, such as "24bit", with no extension.
      std::string path = (dir / (std::to_string(bpp) + "bit")).string();
      if (image.Save(path.c_str(), f.format)) ++written;
    }
  }
  std::printf("%d seed files\n", written);
  return written > 0 ? 0 : 1;
}
