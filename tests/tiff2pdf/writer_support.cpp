/*
 * Helpers for the tiff2pdf writer tests. PatternFrame builds a frame of predictable samples,
 * WriteTiff stores frames with libtiff, and Convert runs the converter with a fixed creation time.
 * RenderPage, ListImages and InfoField read the result back through mutool, pdfimages and pdfinfo
 * output, and ExpectedColours gives the RGB that Compare checks a rendered page against. TempDir
 * gives each test its own folder and removes it afterwards. Every shell command wraps its paths
 * and passwords in single quotes, so these must not contain a single quote themselves.
 */
#include "writer_support.h"

#include <dirent.h>
#include <tiffio.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <sys/stat.h>

namespace writer_test {

// TMPDIR is used when it is set and not empty; otherwise P_tmpdir is used. mkdtemp replaces the
// XXXXXX inside pattern in place, so on success pattern holds the created path. On failure the
// result is "", which the TempDir destructor checks for.
std::string MakeTempFolder(const char* prefix) {
  const char* base = getenv("TMPDIR");
  std::string pattern = std::string(base && *base ? base : P_tmpdir) + "/" + prefix + "-XXXXXX";
  return mkdtemp(&pattern[0]) ? pattern : "";
}

TempDir::TempDir() : m_path(MakeTempFolder("tiff2pdf-test")) {}

// An empty path means the folder was never created, so no rm -rf is run at all.
TempDir::~TempDir() {
  if (!m_path.empty()) Run("rm -rf '" + m_path + "'");
}

// Names come back in readdir order, unsorted and without "." and "..". A folder that cannot be
// opened gives an empty list.
std::vector<std::string> TempDir::Files() const {
  std::vector<std::string> names;
  if (DIR* dir = opendir(m_path.c_str())) {
    while (dirent* entry = readdir(dir))
      if (strcmp(entry->d_name, ".") && strcmp(entry->d_name, "..")) names.push_back(entry->d_name);
    closedir(dir);
  }
  return names;
}

// Each frame becomes one TIFF directory. ok short-circuits, so after the first failed strip, tile
// or directory write no more image data is written, but the remaining fields are still set.
// TIFFClose runs in every case, and the result is false if the open or any write failed.
bool WriteTiff(const std::string& path, const std::vector<TiffFrame>& frames) {
  TIFF* tiff = TIFFOpen(path.c_str(), "w");
  if (!tiff) return false;
  bool ok = true;
  for (const TiffFrame& f : frames) {
    TIFFSetField(tiff, TIFFTAG_IMAGEWIDTH, f.width);
    TIFFSetField(tiff, TIFFTAG_IMAGELENGTH, f.height);
    TIFFSetField(tiff, TIFFTAG_BITSPERSAMPLE, f.bitsPerSample);
    TIFFSetField(tiff, TIFFTAG_SAMPLESPERPIXEL, f.samplesPerPixel);
    TIFFSetField(tiff, TIFFTAG_PHOTOMETRIC, f.photometric);
    TIFFSetField(tiff, TIFFTAG_COMPRESSION, f.compression);
    TIFFSetField(tiff, TIFFTAG_PLANARCONFIG, PLANARCONFIG_CONTIG);
    TIFFSetField(tiff, TIFFTAG_XRESOLUTION, f.dpi);
    TIFFSetField(tiff, TIFFTAG_YRESOLUTION, f.dpi);
    TIFFSetField(tiff, TIFFTAG_RESOLUTIONUNIT, RESUNIT_INCH);
    if (f.compression == COMPRESSION_JPEG) TIFFSetField(tiff, TIFFTAG_JPEGQUALITY, 95);
    if (f.extraSample) {
      uint16_t types[1] = {f.extraSample};
      TIFFSetField(tiff, TIFFTAG_EXTRASAMPLES, 1, types);
    }
    // colourMap holds three planes of n entries each, red then green then blue, and libtiff takes
    // one pointer per plane.
    if (!f.colourMap.empty()) {
      size_t n = f.colourMap.size() / 3;
      TIFFSetField(tiff, TIFFTAG_COLORMAP, &f.colourMap[0], &f.colourMap[n], &f.colourMap[2 * n]);
    }
    // In a file with several frames, every frame is marked as a page; a lone frame gets 0.
    TIFFSetField(tiff, TIFFTAG_SUBFILETYPE, frames.size() > 1 ? FILETYPE_PAGE : 0);
    // Rows are rounded up to whole bytes. For example, 40 pixels of 1 bit give (40 + 7) / 8 = 5
    // bytes, and 30 RGB pixels of 8 bits give 90.
    size_t rowBytes = (size_t(f.width) * f.samplesPerPixel * f.bitsPerSample + 7) / 8;
    if (f.tiled) {
      TIFFSetField(tiff, TIFFTAG_TILEWIDTH, 16);
      TIFFSetField(tiff, TIFFTAG_TILELENGTH, 16);
      // Tiles copy whole pixels, so tiled frames need samplesPerPixel * bitsPerSample to be a
      // multiple of 8.
      size_t pixelBytes = f.samplesPerPixel * f.bitsPerSample / 8;
      std::vector<uint8_t> tile(16 * 16 * pixelBytes);
      // Edge tiles are zero-padded. A 20x20 frame gives four 16x16 tiles, and the right and bottom
      // ones hold only 4 columns or rows of real data.
      for (uint32_t ty = 0; ty < f.height; ty += 16)
        for (uint32_t tx = 0; tx < f.width; tx += 16) {
          std::fill(tile.begin(), tile.end(), 0);
          for (uint32_t y = 0; y < 16 && ty + y < f.height; ++y)
            for (uint32_t x = 0; x < 16 && tx + x < f.width; ++x)
              memcpy(&tile[(y * 16 + x) * pixelBytes], &f.samples[(ty + y) * rowBytes + (tx + x) * pixelBytes],
                     pixelBytes);
          ok = ok && TIFFWriteEncodedTile(tiff, TIFFComputeTile(tiff, tx, ty, 0, 0), tile.data(), tmsize_t(tile.size())) >= 0;
        }
    } else {
      // rowsPerStrip 0 means the whole image goes in a single strip.
      TIFFSetField(tiff, TIFFTAG_ROWSPERSTRIP, f.rowsPerStrip == 0 ? f.height : f.rowsPerStrip);
      // A predictor of 1 means none, so the tag is only written for other values.
      if (f.predictor != 1) TIFFSetField(tiff, TIFFTAG_PREDICTOR, f.predictor);
      std::vector<uint8_t> row(rowBytes);
      for (uint32_t y = 0; y < f.height; ++y) {
        memcpy(row.data(), &f.samples[y * rowBytes], rowBytes);
        // Scanlines go out in order from row 0, as libtiff needs when it writes compressed strips
        // line by line.
        ok = ok && TIFFWriteScanline(tiff, row.data(), y, 0) >= 0;
      }
    }
    // Writing the directory closes this frame, so the fields set on the next pass start a new one.
    ok = ok && TIFFWriteDirectory(tiff);
  }
  TIFFClose(tiff);
  return ok;
}

namespace {

// Bytes per row use the same rounding as WriteTiff. 16-bit samples are read in native byte order.
// Sub-byte samples are packed from the most significant bit: at 4 bits, index 3 is bit 12, so it
// is byte 1 shifted by 8 - 4 - 4 = 0 and masked with 0xF.
uint32_t SampleAt(const TiffFrame& f, uint32_t x, uint32_t y, uint32_t c) {
  size_t rowBytes = (size_t(f.width) * f.samplesPerPixel * f.bitsPerSample + 7) / 8;
  const uint8_t* row = &f.samples[y * rowBytes];
  size_t index = size_t(x) * f.samplesPerPixel + c;
  if (f.bitsPerSample == 16) {
    uint16_t v;
    memcpy(&v, row + index * 2, 2);
    return v;
  }
  if (f.bitsPerSample == 8) return row[index];
  size_t bit = index * f.bitsPerSample;
  return (row[bit / 8] >> (8 - f.bitsPerSample - bit % 8)) & ((1u << f.bitsPerSample) - 1);
}

// 16-bit values keep their high byte; other depths are scaled to 0..255. For example, at 4 bits 15
// becomes 255 and 7 becomes 7 * 255 / 15 = 119.
uint8_t To8(uint32_t value, uint16_t bits) {
  if (bits == 16) return uint8_t(value >> 8);
  return uint8_t(value * 255 / ((1u << bits) - 1));
}

}  // namespace

// Palette pixels take the high byte of each colourMap plane. Grey is copied into all three
// channels, and MINISWHITE is inverted. Only unassociated alpha is blended onto white; associated
// alpha leaves the stored values as they are.
Rgb ExpectedColours(const TiffFrame& f) {
  Rgb out;
  out.width = int(f.width);
  out.height = int(f.height);
  out.pixels.resize(size_t(f.width) * f.height * 3);
  for (uint32_t y = 0; y < f.height; ++y) {
    for (uint32_t x = 0; x < f.width; ++x) {
      uint8_t* p = &out.pixels[(size_t(y) * f.width + x) * 3];
      if (f.photometric == PHOTOMETRIC_PALETTE) {
        uint32_t i = SampleAt(f, x, y, 0);
        size_t n = f.colourMap.size() / 3;
        for (int c = 0; c < 3; ++c) p[c] = uint8_t(f.colourMap[c * n + i] >> 8);
        continue;
      }
      int colours = f.photometric == PHOTOMETRIC_RGB ? 3 : 1;
      // The alpha sample is the one stored just after the colour samples.
      int alpha = f.extraSample ? int(To8(SampleAt(f, x, y, colours), f.bitsPerSample)) : 255;
      for (int c = 0; c < 3; ++c) {
        int v = To8(SampleAt(f, x, y, colours == 3 ? c : 0), f.bitsPerSample);
        if (f.photometric == PHOTOMETRIC_MINISWHITE) v = 255 - v;
        // Rounds to the nearest value. For example, v = 0 with alpha 128 gives (0 + 255 * 127 +
        // 127) / 255 = 127.
        if (f.extraSample == EXTRASAMPLE_UNASSALPHA) v = (v * alpha + 255 * (255 - alpha) + 127) / 255;
        p[c] = uint8_t(v);
      }
    }
  }
  return out;
}

// For 40x20 at 8 bits the divisor is 40 * 7 + 20 * 3 = 340, so channel 0 of pixel (10,0) is 70 *
// 255 / 340 = 52. The modulo wraps values that c * 50 pushes past maxValue.
TiffFrame PatternFrame(uint32_t width, uint32_t height, uint16_t bitsPerSample, uint16_t samplesPerPixel,
                       uint16_t photometric) {
  TiffFrame f;
  f.width = width;
  f.height = height;
  f.bitsPerSample = bitsPerSample;
  f.samplesPerPixel = samplesPerPixel;
  f.photometric = photometric;
  size_t rowBytes = (size_t(width) * samplesPerPixel * bitsPerSample + 7) / 8;
  f.samples.assign(rowBytes * height, 0);
  uint32_t maxValue = bitsPerSample == 16 ? 0xFFFF : (1u << bitsPerSample) - 1;
  for (uint32_t y = 0; y < height; ++y) {
    for (uint32_t x = 0; x < width; ++x) {
      for (uint32_t c = 0; c < samplesPerPixel; ++c) {
        // A ramp per channel, with a sharp edge through the middle.
        uint32_t v = ((x * 7 + y * 3 + c * 50) * maxValue / (width * 7 + height * 3)) % (maxValue + 1);
        if (x == width / 2) v = maxValue - v;
        size_t index = size_t(x) * samplesPerPixel + c;
        uint8_t* row = &f.samples[y * rowBytes];
        if (bitsPerSample == 16) {
          uint16_t s = uint16_t(v);
          memcpy(row + index * 2, &s, 2);
        } else if (bitsPerSample == 8) {
          row[index] = uint8_t(v);
        } else {
          size_t bit = index * bitsPerSample;
          // Bits are ORed into bytes that start at zero, most significant bit first, which matches
          // how SampleAt unpacks them.
          row[bit / 8] |= uint8_t(v << (8 - bitsPerSample - bit % 8));
        }
      }
    }
  }
  if (photometric == PHOTOMETRIC_PALETTE) {
    size_t n = size_t(1) << bitsPerSample;
    f.colourMap.resize(3 * n);
    for (size_t i = 0; i < n; ++i) {
      // Multiplying an 8-bit value by 257 fills all 16 bits (255 gives 65535), so the >> 8 in
      // ExpectedColours gets the 8-bit value back exactly.
      f.colourMap[i] = uint16_t(((i * 97) % 256) * 257);
      f.colourMap[n + i] = uint16_t(((i * 31 + 40) % 256) * 257);
      f.colourMap[2 * n + i] = uint16_t((255 - (i * 13) % 256) * 257);
    }
  }
  return f;
}

// command -v exits with 0 only when the shell can find the name.
bool HaveTool(const std::string& name) { return Run("command -v " + name + " >/dev/null 2>&1") == 0; }

// Gives the command's exit status, or -1 when it did not exit normally.
int Run(const std::string& command) {
  int status = system(command.c_str());
  return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

// stderr is merged into the result, and whatever was read comes back even when the command fails.
std::string ToolOutput(const std::string& command) {
  std::string out;
  FILE* pipe = popen((command + " 2>&1").c_str(), "r");
  if (!pipe) return out;
  char buffer[4096];
  size_t n;
  while ((n = fread(buffer, 1, sizeof buffer, pipe)) > 0) out.append(buffer, n);
  pclose(pipe);
  return out;
}

// A file that is missing or cannot be read gives "", the same as an empty file.
std::string ReadFile(const std::string& path) {
  std::string out;
  if (FILE* file = fopen(path.c_str(), "rb")) {
    char buffer[65536];
    size_t n;
    while ((n = fread(buffer, 1, sizeof buffer, file)) > 0) out.append(buffer, n);
    fclose(file);
  }
  return out;
}

std::vector<ImageRow> ListImages(const std::string& pdf, const std::string& password) {
  std::string command = "pdfimages -list ";
  if (!password.empty()) command += "-upw '" + password + "' ";
  std::string text = ToolOutput(command + "'" + pdf + "'");
  std::vector<ImageRow> rows;
  size_t at = 0;
  for (int line = 0; at < text.size(); ++line) {
    size_t end = text.find('\n', at);
    if (end == std::string::npos) end = text.size();
    ImageRow row;
    char type[16], colour[16], encoding[16];
    // The first two lines of pdfimages -list are headings. The two %*d fields skip the image
    // number and the compression ratio, and any line that does not yield all 7 fields is dropped.
    if (line >= 2 && sscanf(text.substr(at, end - at).c_str(), "%d %*d %15s %d %d %15s %*d %d %15s", &row.page, type,
                            &row.width, &row.height, colour, &row.bitsPerComponent, encoding) == 7) {
      row.colour = colour;
      row.encoding = encoding;
      rows.push_back(row);
    }
    at = end + 1;
  }
  return rows;
}

bool FileExists(const std::string& path) {
  struct stat info;
  return stat(path.c_str(), &info) == 0;
}

// The page is drawn into a .page.pnm file next to the PDF, which is deleted once read.
bool RenderPage(const std::string& pdf, int page, int dpi, Rgb& out, const std::string& password) {
  // mutool draws an image at its own resolution pixel for pixel; anti-aliasing off
  // keeps drawn edges exact.
  std::string pnm = pdf + ".page.pnm";
  std::string command = "mutool draw -q -A 0 -c rgb -r " + std::to_string(dpi) + " -o '" + pnm + "' ";
  if (!password.empty()) command += "-p '" + password + "' ";
  if (Run(command + "'" + pdf + "' " + std::to_string(page) + " 2>/dev/null") != 0) return false;
  std::string bytes = ReadFile(pnm);
  unlink(pnm.c_str());
  int width = 0, height = 0, maxValue = 0, consumed = 0;
  // Only P6 with a maximum of 255 is accepted. %n records where the header ends, and the + 1 below
  // skips the single whitespace byte before the pixels, so a 100x50 page needs 15000 more bytes.
  if (sscanf(bytes.c_str(), "P6 %d %d %d%n", &width, &height, &maxValue, &consumed) != 3 || maxValue != 255)
    return false;
  size_t size = size_t(width) * height * 3;
  if (bytes.size() < size_t(consumed) + 1 + size) return false;
  out.width = width;
  out.height = height;
  out.pixels.assign(bytes.begin() + consumed + 1, bytes.begin() + consumed + 1 + size);
  return true;
}

std::string InfoField(const std::string& pdfinfoOutput, const std::string& key) {
  // Searching for "\nkey:" means the key only matches at the start of a line; a key at the very
  // start of the output is checked separately.
  size_t at = pdfinfoOutput.find("\n" + key + ":");
  if (pdfinfoOutput.compare(0, key.size() + 1, key + ":") == 0) at = 0;
  else if (at == std::string::npos) return "";
  else at += 1;
  // Spaces after the colon are skipped and the rest of the line is returned, so "Pages:   2" gives
  // "2". A missing key gives "".
  at = pdfinfoOutput.find_first_not_of(' ', at + key.size() + 1);
  size_t end = pdfinfoOutput.find('\n', at);
  return at == std::string::npos ? "" : pdfinfoOutput.substr(at, end - at);
}

// Returns "" when the sizes match and every channel is within tolerance; otherwise it describes
// the first difference. For example, at width 40, i = 125 is pixel 41, so it is reported as 1,1
// channel 2.
std::string Compare(const Rgb& expected, const Rgb& actual, int tolerance) {
  if (expected.width != actual.width || expected.height != actual.height)
    return "size " + std::to_string(actual.width) + "x" + std::to_string(actual.height) + ", expected " +
           std::to_string(expected.width) + "x" + std::to_string(expected.height);
  for (size_t i = 0; i < expected.pixels.size(); ++i) {
    if (std::abs(int(expected.pixels[i]) - int(actual.pixels[i])) > tolerance) {
      size_t pixel = i / 3;
      return "pixel " + std::to_string(pixel % expected.width) + "," + std::to_string(pixel / expected.width) +
             " channel " + std::to_string(i % 3) + ": " + std::to_string(actual.pixels[i]) + ", expected " +
             std::to_string(expected.pixels[i]);
    }
  }
  return "";
}

int Convert(const std::string& tiff, const std::string& pdf, const tiff2pdf::ConversionSettings& settings,
            tiff2pdf::PageDrawing* drawing) {
  tiff2pdf::PosixFileAccess files;
  tiff2pdf::ConversionSettings fixed = settings;
  // A creation time of 0 is replaced by a fixed one, so the same input gives the same PDF.
  if (!fixed.createdUtc) fixed.createdUtc = 1760000000;
  return tiff2pdf::ConvertTiffFile(files, tiff, pdf, fixed, drawing);
}

}  // namespace writer_test
