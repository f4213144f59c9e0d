/*
 * Writes a single-strip, uncompressed 16-bit raw mosaic through libtiff and returns false if the
 * file cannot be opened or any scanline write fails. Every tag is set before the first
 * TIFFWriteScanline, as libtiff needs the layout fixed before rows go out. The pixel values come
 * from each site's position in the 2 x 2 pattern. The handle is closed whether or not the writes
 * succeed.
 */
#include "dng_fixture.h"

#include <tiffio.h>

#include <vector>

namespace imaging_test {

bool WriteDng(const std::string& path, uint32_t w, uint32_t h) {
  TIFF* tif = TIFFOpen(path.c_str(), "w");
  if (!tif) return false;
  const uint16_t dims[2] = {2, 2};
  const uint8_t pattern[4] = {0, 1, 1, 2};
  const uint8_t version[4] = {1, 4, 0, 0};
  const float matrix[9] = {1.0f, 0.0f, 0.0f, 0.0f, 1.0f, 0.0f, 0.0f, 0.0f, 1.0f};
  const float neutral[3] = {0.5f, 1.0f, 0.7f};
  TIFFSetField(tif, TIFFTAG_SUBFILETYPE, 0);
  TIFFSetField(tif, TIFFTAG_IMAGEWIDTH, w);
  TIFFSetField(tif, TIFFTAG_IMAGELENGTH, h);
  TIFFSetField(tif, TIFFTAG_BITSPERSAMPLE, 16);
  TIFFSetField(tif, TIFFTAG_SAMPLESPERPIXEL, 1);
  TIFFSetField(tif, TIFFTAG_COMPRESSION, COMPRESSION_NONE);
  TIFFSetField(tif, TIFFTAG_PHOTOMETRIC, 32803);  // colour filter array
  TIFFSetField(tif, TIFFTAG_PLANARCONFIG, PLANARCONFIG_CONTIG);
  TIFFSetField(tif, TIFFTAG_ROWSPERSTRIP, h);
  TIFFSetField(tif, TIFFTAG_MAKE, "Kit");
  TIFFSetField(tif, TIFFTAG_MODEL, "Test");
  TIFFSetField(tif, TIFFTAG_CFAREPEATPATTERNDIM, dims);
  TIFFSetField(tif, TIFFTAG_CFAPATTERN, 4, pattern);
  TIFFSetField(tif, TIFFTAG_DNGVERSION, version);
  TIFFSetField(tif, TIFFTAG_UNIQUECAMERAMODEL, "Kit Test");
  TIFFSetField(tif, TIFFTAG_COLORMATRIX1, 9, matrix);
  TIFFSetField(tif, TIFFTAG_CALIBRATIONILLUMINANT1, 21);
  TIFFSetField(tif, TIFFTAG_ASSHOTNEUTRAL, 3, neutral);
  std::vector<uint16_t> row(w);
  bool ok = true;
  // `ok` stops the loop at the first failed scanline.
  for (uint32_t y = 0; y < h && ok; ++y) {
    for (uint32_t x = 0; x < w; ++x) {
      uint32_t colour = (y % 2) * 2 + (x % 2);  // R G / G B
      uint32_t level = colour == 0 ? x * 1000 : colour == 3 ? y * 1200 : (x + y) * 500;
      // Taking the level modulo 60000 and adding 2000 keeps every sample between 2000 and 61999,
      // inside 16 bits. For example, x 3, y 0 is a green site: (3 + 0) * 500 = 1500, giving 3500.
      row[x] = uint16_t(2000 + level % 60000);
    }
    ok = TIFFWriteScanline(tif, row.data(), y, 0) >= 0;
  }
  TIFFClose(tif);
  return ok;
}

}  // namespace imaging_test
