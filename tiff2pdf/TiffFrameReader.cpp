/*
 * Feeds libtiff from a caller's FILE through the TiffStream callbacks and turns each TIFF
 * directory into a PageImage. ReadFrame takes one of three paths: a single Deflate strip kept as
 * it is (IsDeflatedAsKept, then ReadDeflatedStrip), rows decoded with TIFFReadScanline when the
 * layout maps onto the page's, or libtiff's RGBA interface for everything else. Errors gather in
 * m_error through Fail and the KeepError handler, and the first message wins. After a good frame
 * NextFrame moves to the next directory or sets m_done, and m_stream.position lets seeks to where
 * the file already stands skip the stream.
 */
#include "TiffFrameReader.h"

#include <tiffio.h>

#include <cmath>
#include <cstdarg>
#include <cstring>

#include "FileStreams.h"

namespace tiff2pdf {
namespace {

// libtiff seeks before every strip it reads, mostly to where the last read ended; such
// a seek is not passed on, since it would drop the stream's buffer and make every strip
// a read of its own from the file.
tmsize_t ReadProc(thandle_t handle, void* buffer, tmsize_t size) {
  TiffStream* stream = static_cast<TiffStream*>(handle);
  // The tracked position only advances while it is known and the whole request was read.
  size_t count = fread(buffer, 1, size_t(size), stream->file);
  // After a short read the next seek goes to the stream, which clears its end-of-file mark.
  stream->position = count == size_t(size) && stream->position >= 0 ? stream->position + int64_t(count) : -1;
  return tmsize_t(count);
}
// The file is opened with "r" and "m", read-only and without memory mapping, so writing and
// mapping are stubs.
tmsize_t WriteProc(thandle_t, void*, tmsize_t) { return 0; }
toff_t SeekProc(thandle_t handle, toff_t offset, int whence) {
  TiffStream* stream = static_cast<TiffStream*>(handle);
  // SeekStream takes a signed offset, so anything above INT64_MAX is reported to libtiff as a
  // failed seek.
  if (offset > toff_t(INT64_MAX)) return toff_t(-1);
  // A seek to the known position, or a relative move of zero, is answered from the tracked
  // position without touching the file.
  if (stream->position >= 0 && ((whence == SEEK_SET && int64_t(offset) == stream->position) ||
                                (whence == SEEK_CUR && offset == 0)))
    return toff_t(stream->position);
  if (SeekStream(stream->file, int64_t(offset), whence) != 0) {
    // The position is read back even on failure, since the stream may or may not have moved.
    stream->position = TellStream(stream->file);
    return toff_t(-1);
  }
  stream->position = TellStream(stream->file);
  return toff_t(stream->position);
}
int CloseProc(thandle_t) { return 0; }
// Measures by seeking to the end and back to where it stood, so the tracked position stays right.
toff_t SizeProc(thandle_t handle) {
  FILE* file = static_cast<TiffStream*>(handle)->file;
  int64_t here = TellStream(file);
  SeekStream(file, 0, SEEK_END);
  int64_t size = TellStream(file);
  SeekStream(file, here, SEEK_SET);
  return toff_t(size);
}
int MapProc(thandle_t, void**, toff_t*) { return 0; }
void UnmapProc(thandle_t, void*, toff_t) {}

// libtiff's errors go to the reader's message instead of the standard error stream.
int KeepError(TIFF*, void* reader, const char* module, const char* format, va_list args) {
  char text[512];
  // Messages longer than the buffer are cut off by vsnprintf.
  vsnprintf(text, sizeof text, format, args);
  std::string* error = static_cast<std::string*>(reader);
  // Only the first message is kept, as later ones usually follow from it; a null module is named
  // "TIFF".
  if (error->empty()) *error = std::string(module ? module : "TIFF") + ": " + text;
  // Non-zero tells libtiff the message was handled.
  return 1;
}
int DropWarning(TIFF*, void*, const char*, const char*, va_list) { return 1; }

// 16-bit samples are in host order, so the high byte is their top 8 bits: 0xABCD gives 0xAB.
// memcpy avoids an unaligned read.
uint8_t Sample8(const uint8_t* row, size_t index, uint16_t bitsPerSample) {
  if (bitsPerSample == 16) {
    uint16_t value;
    memcpy(&value, row + index * 2, 2);
    return uint8_t(value >> 8);
  }
  return row[index];
}

// Associated colour already holds colour times alpha, so white adds 255 - alpha; unassociated
// colour is blended and rounded. Colour 0 at alpha 128 gives 127 either way: (0 + 255 * 127 + 127)
// / 255 = 127. The clamp covers associated colour above its alpha.
uint8_t OntoWhite(uint8_t colour, uint8_t alpha, bool associated) {
  int value = associated ? colour + (255 - alpha) : (colour * alpha + 255 * (255 - alpha) + 127) / 255;
  return uint8_t(value > 255 ? 255 : value);
}

}  // namespace

TiffFrameReader::TiffFrameReader(FILE* file, uint64_t maxFrameBytes)
    : m_stream{file, TellStream(file)}, m_maxFrameBytes(maxFrameBytes) {
  TIFFOpenOptions* options = TIFFOpenOptionsAlloc();
  TIFFOpenOptionsSetErrorHandlerExtR(options, KeepError, &m_error);
  TIFFOpenOptionsSetWarningHandlerExtR(options, DropWarning, nullptr);
  // libtiff refuses any single allocation above the frame limit as well.
  TIFFOpenOptionsSetMaxSingleMemAlloc(options, tmsize_t(maxFrameBytes));
  m_tiff = TIFFClientOpenExt("tiff", "rm", &m_stream, ReadProc, WriteProc, SeekProc, CloseProc, SizeProc, MapProc,
                             UnmapProc, options);
  TIFFOpenOptionsFree(options);
  // A failed open that reported nothing still leaves Error() set.
  if (!m_tiff && m_error.empty()) m_error = "not a TIFF file";
}

TiffFrameReader::~TiffFrameReader() {
  if (m_tiff) TIFFClose(m_tiff);
}

// Keeps the first message, so the earliest cause survives the failures that follow it.
bool TiffFrameReader::Fail(const std::string& message) {
  if (m_error.empty()) m_error = message;
  return false;
}

bool TiffFrameReader::ReadFrame(PageImage& page, bool keepDeflated) {
  if (!HasMoreFrames()) return Fail("no frame left");
  // The samples' storage is kept from frame to frame: storage made afresh for every page
  // costs the first touch of every memory page again, which under Wine is dear.
  std::vector<uint8_t> storage = std::move(page.samples);
  storage.clear();
  // Every other field goes back to its default; the emptied storage then returns with its
  // capacity.
  page = PageImage();
  page.samples = std::move(storage);
  uint32_t width = 0, height = 0;
  uint16_t samplesPerPixel = 1, bitsPerSample = 1, photometric = 0, planar = PLANARCONFIG_CONTIG, compression = 0;
  // Width and height have no default: when absent they stay 0 and the frame is refused below.
  TIFFGetField(m_tiff, TIFFTAG_IMAGEWIDTH, &width);
  TIFFGetField(m_tiff, TIFFTAG_IMAGELENGTH, &height);
  TIFFGetFieldDefaulted(m_tiff, TIFFTAG_SAMPLESPERPIXEL, &samplesPerPixel);
  TIFFGetFieldDefaulted(m_tiff, TIFFTAG_BITSPERSAMPLE, &bitsPerSample);
  TIFFGetFieldDefaulted(m_tiff, TIFFTAG_PLANARCONFIG, &planar);
  TIFFGetFieldDefaulted(m_tiff, TIFFTAG_COMPRESSION, &compression);
  // A frame without the tag is taken as RGB from three samples up, otherwise as black-is-zero
  // grey.
  if (!TIFFGetField(m_tiff, TIFFTAG_PHOTOMETRIC, &photometric))
    photometric = samplesPerPixel >= 3 ? PHOTOMETRIC_RGB : PHOTOMETRIC_MINISBLACK;
  if (width == 0 || height == 0)
    return Fail("TIFF frame of " + std::to_string(width) + " x " + std::to_string(height) + " pixels");
  page.width = width;
  page.height = height;
  ReadResolution(page);

  uint16_t extraCount = 0;
  uint16_t* extraTypes = nullptr;
  TIFFGetFieldDefaulted(m_tiff, TIFFTAG_EXTRASAMPLES, &extraCount, &extraTypes);
  // Only the first extra sample is looked at; any later ones are skipped with the pixel stride.
  bool alpha = extraCount > 0 && (extraTypes[0] == EXTRASAMPLE_ASSOCALPHA || extraTypes[0] == EXTRASAMPLE_UNASSALPHA);
  bool associated = alpha && extraTypes[0] == EXTRASAMPLE_ASSOCALPHA;

  if (photometric == PHOTOMETRIC_YCBCR && compression == COMPRESSION_JPEG) {
    // libjpeg converts to RGB while it decodes.
    TIFFSetField(m_tiff, TIFFTAG_JPEGCOLORMODE, JPEGCOLORMODE_RGB);
    photometric = PHOTOMETRIC_RGB;
  }
  // IsDeflatedAsKept also requires no extra samples, so an alpha frame is always decoded.
  if (keepDeflated && IsDeflatedAsKept(samplesPerPixel, bitsPerSample, photometric, compression, extraCount))
    return ReadDeflatedStrip(page, bitsPerSample, photometric) && NextFrame();
  bool grey = photometric == PHOTOMETRIC_MINISBLACK || photometric == PHOTOMETRIC_MINISWHITE;
  // Tiles, separate planes of several samples and old-style JPEG cannot be read row by row and go
  // through RGBA.
  bool rowsReadable = !TIFFIsTiled(m_tiff) && (planar == PLANARCONFIG_CONTIG || samplesPerPixel == 1) &&
                      compression != COMPRESSION_OJPEG;
  // Grey with a second sample that is not alpha, 16-bit palette and every other photometric (CMYK,
  // Lab...) fall through to RGBA.
  bool scanlineLayout =
      rowsReadable &&
      ((grey && samplesPerPixel == 1 && (bitsPerSample == 1 || bitsPerSample == 2 || bitsPerSample == 4 || bitsPerSample == 8 ||
                                         bitsPerSample == 16)) ||
       (grey && alpha && samplesPerPixel >= 2 && (bitsPerSample == 8 || bitsPerSample == 16)) ||
       (photometric == PHOTOMETRIC_PALETTE && samplesPerPixel == 1 &&
        (bitsPerSample == 1 || bitsPerSample == 2 || bitsPerSample == 4 || bitsPerSample == 8)) ||
       (photometric == PHOTOMETRIC_RGB && samplesPerPixel >= 3 && (bitsPerSample == 8 || bitsPerSample == 16)));
  bool ok = scanlineLayout
                ? ReadScanlines(page, samplesPerPixel, bitsPerSample, photometric, alpha, associated)
                : ReadThroughRgba(page);
  // The directory only advances after a frame was read, so a failed frame leaves HasMoreFrames
  // true.
  return ok && NextFrame();
}

// A chain that points to a frame which cannot be read is broken, not finished.
bool TiffFrameReader::NextFrame() {
  // TIFFLastDirectory is true when the current directory links to no further one.
  m_done = TIFFLastDirectory(m_tiff) != 0;
  if (!m_done && !TIFFReadDirectory(m_tiff)) return Fail("the next TIFF frame cannot be read");
  return true;
}

// One strip of zlib data whose rows are the page's samples as they are, or their
// differences from the left neighbour (the horizontal predictor, for 8-bit grey and RGB,
// which a PDF's Flate filter undoes as well): 1- to 8-bit black-is-zero grey or palette,
// or 8-bit RGB, with no alpha or reversed bits.
bool TiffFrameReader::IsDeflatedAsKept(uint16_t samplesPerPixel, uint16_t bitsPerSample, uint16_t photometric,
                                       uint16_t compression, uint16_t extraCount) {
  // The predictor is a tag of the Deflate codec, asked only of a Deflate frame.
  if (compression != COMPRESSION_ADOBE_DEFLATE && compression != COMPRESSION_DEFLATE) return false;
  uint16_t predictor = PREDICTOR_NONE, fillOrder = FILLORDER_MSB2LSB;
  uint32_t rowsPerStrip = 0;
  TIFFGetFieldDefaulted(m_tiff, TIFFTAG_PREDICTOR, &predictor);
  TIFFGetFieldDefaulted(m_tiff, TIFFTAG_FILLORDER, &fillOrder);
  TIFFGetFieldDefaulted(m_tiff, TIFFTAG_ROWSPERSTRIP, &rowsPerStrip);
  bool lowDepth = bitsPerSample == 1 || bitsPerSample == 2 || bitsPerSample == 4 || bitsPerSample == 8;
  // White-is-zero grey would need inverting and 16-bit samples cutting, so neither can be kept as
  // it is.
  bool layout = extraCount == 0 &&
                ((samplesPerPixel == 1 && lowDepth &&
                  (photometric == PHOTOMETRIC_MINISBLACK || photometric == PHOTOMETRIC_PALETTE)) ||
                 (samplesPerPixel == 3 && bitsPerSample == 8 && photometric == PHOTOMETRIC_RGB));
  uint32_t height = 0;
  TIFFGetField(m_tiff, TIFFTAG_IMAGELENGTH, &height);
  // PDF's TIFF predictor is written with 8 bits per component, so only 8-bit non-palette frames
  // may carry it.
  const bool predictorKept = predictor == PREDICTOR_NONE || (predictor == PREDICTOR_HORIZONTAL &&
                                                               bitsPerSample == 8 && photometric != PHOTOMETRIC_PALETTE);
  // A frame in one untiled strip whose rows per strip reach the height holds all its rows in strip
  // 0, the only strip read.
  return layout && predictorKept && fillOrder == FILLORDER_MSB2LSB && !TIFFIsTiled(m_tiff) &&
         TIFFNumberOfStrips(m_tiff) == 1 && rowsPerStrip >= height;
}

bool TiffFrameReader::ReadDeflatedStrip(PageImage& page, uint16_t bitsPerSample, uint16_t photometric) {
  bool palette = photometric == PHOTOMETRIC_PALETTE;
  page.colour = palette ? PageColour::Indexed : photometric == PHOTOMETRIC_RGB ? PageColour::Rgb : PageColour::Gray;
  page.bitsPerComponent = bitsPerSample;
  if (palette && !ReadPalette(page, bitsPerSample)) return false;
  // The compressed size comes from the directory; an empty strip or one above the limit is
  // refused.
  uint64_t bytes = TIFFGetStrileByteCount(m_tiff, 0);
  if (bytes == 0 || bytes > m_maxFrameBytes)
    return Fail("TIFF strip of " + std::to_string(bytes) + " bytes outside the limit of " +
                std::to_string(m_maxFrameBytes) + " bytes");
  page.samples.resize(size_t(bytes));
  // The raw read hands back the zlib bytes undecoded, which become page.samples unchanged.
  if (TIFFReadRawStrip(m_tiff, 0, page.samples.data(), tmsize_t(bytes)) != tmsize_t(bytes))
    return Fail("the TIFF strip cannot be read");
  uint16_t predictor = PREDICTOR_NONE;
  TIFFGetFieldDefaulted(m_tiff, TIFFTAG_PREDICTOR, &predictor);
  page.deflated = true;
  page.predicted = predictor == PREDICTOR_HORIZONTAL;
  return true;
}

void TiffFrameReader::ReadResolution(PageImage& page) {
  float x = 0, y = 0;
  uint16_t unit = RESUNIT_INCH;
  TIFFGetFieldDefaulted(m_tiff, TIFFTAG_RESOLUTIONUNIT, &unit);
  bool haveX = TIFFGetField(m_tiff, TIFFTAG_XRESOLUTION, &x) && std::isfinite(x) && x > 0;
  bool haveY = TIFFGetField(m_tiff, TIFFTAG_YRESOLUTION, &y) && std::isfinite(y) && y > 0;
  // No unit, or no usable resolution on either axis, leaves the PageImage's 96 dpi in place.
  if (unit == RESUNIT_NONE || (!haveX && !haveY)) return;  // the screen's 96 dpi
  // A single usable axis is used for both.
  if (!haveX) x = y;
  if (!haveY) y = x;
  // Per-centimetre values become per-inch: 118.11 pixels per centimetre gives 300 dpi.
  double scale = unit == RESUNIT_CENTIMETER ? 2.54 : 1.0;
  page.xdpi = x * scale;
  page.ydpi = y * scale;
}

bool TiffFrameReader::ReadPalette(PageImage& page, uint16_t bitsPerSample) {
  uint16_t *red = nullptr, *green = nullptr, *blue = nullptr;
  if (!TIFFGetField(m_tiff, TIFFTAG_COLORMAP, &red, &green, &blue)) return Fail("palette TIFF frame without a colour map");
  // One entry per sample value: 4 bits gives 16 entries, 48 palette bytes.
  size_t count = size_t(1) << bitsPerSample;
  // Some writers store 8-bit values in the 16-bit colour map.
  bool eightBit = true;
  for (size_t i = 0; i < count; ++i) eightBit = eightBit && red[i] < 256 && green[i] < 256 && blue[i] < 256;
  // With any entry of 256 or more the map is 16-bit and its high byte is kept: 65535 becomes 255.
  int shift = eightBit ? 0 : 8;
  page.palette.resize(count * 3);
  for (size_t i = 0; i < count; ++i) {
    page.palette[i * 3] = uint8_t(red[i] >> shift);
    page.palette[i * 3 + 1] = uint8_t(green[i] >> shift);
    page.palette[i * 3 + 2] = uint8_t(blue[i] >> shift);
  }
  return true;
}

bool TiffFrameReader::ReadScanlines(PageImage& page, uint16_t samplesPerPixel, uint16_t bitsPerSample,
                                    uint16_t photometric, bool alpha, bool associatedAlpha) {
  bool palette = photometric == PHOTOMETRIC_PALETTE;
  bool rgb = photometric == PHOTOMETRIC_RGB;
  page.colour = palette ? PageColour::Indexed : rgb ? PageColour::Rgb : PageColour::Gray;
  // 16-bit samples are cut to 8 by Sample8; 1- to 8-bit depths are kept.
  page.bitsPerComponent = bitsPerSample == 16 ? 8 : bitsPerSample;
  if (palette && !ReadPalette(page, bitsPerSample)) return false;

  // frameBytes measures the page's layout and scanlineBytes libtiff's, which differ when samples
  // are cut or extra samples dropped.
  uint64_t frameBytes = uint64_t(page.RowBytes()) * page.height;
  uint64_t scanlineBytes = uint64_t(TIFFScanlineSize64(m_tiff));
  if (frameBytes > m_maxFrameBytes || scanlineBytes == 0 || scanlineBytes > m_maxFrameBytes)
    return Fail("TIFF frame " + std::to_string(page.width) + " x " + std::to_string(page.height) +
                " outside the limit of " + std::to_string(m_maxFrameBytes) + " bytes");
  page.samples.resize(size_t(frameBytes));
  std::vector<uint8_t> line(static_cast<size_t>(scanlineBytes));
  size_t rowBytes = page.RowBytes();
  size_t colourSamples = size_t(page.Components());
  // Same depth and no extra samples means a decoded row already is a page row and is copied whole.
  bool direct = page.bitsPerComponent == bitsPerSample && samplesPerPixel == colourSamples;
  bool invert = photometric == PHOTOMETRIC_MINISWHITE;
  for (uint32_t y = 0; y < page.height; ++y) {
    if (TIFFReadScanline(m_tiff, line.data(), y, 0) < 0)
      return Fail("TIFF row " + std::to_string(y) + " cannot be decoded");
    uint8_t* out = &page.samples[size_t(y) * rowBytes];
    if (direct) {
      memcpy(out, line.data(), rowBytes);
    } else {
      for (uint32_t x = 0; x < page.width; ++x) {
        // Samples are contiguous, so pixel x begins at x times samplesPerPixel; alpha is the
        // sample after the colour ones.
        size_t first = size_t(x) * samplesPerPixel;
        uint8_t a = alpha ? Sample8(line.data(), first + colourSamples, bitsPerSample) : 255;
        for (size_t c = 0; c < colourSamples; ++c) {
          uint8_t value = Sample8(line.data(), first + c, bitsPerSample);
          // White-is-zero is turned round before compositing, so alpha is laid onto white in
          // black-is-zero terms.
          if (invert) value = uint8_t(255 - value);
          out[x * colourSamples + c] = alpha ? OntoWhite(value, a, associatedAlpha) : value;
        }
      }
    }
    // Copied rows are inverted bitwise, which turns round packed 1-, 2- and 4-bit samples as well
    // as 8-bit ones.
    if (invert && direct)
      for (size_t i = 0; i < rowBytes; ++i) out[i] = uint8_t(~out[i]);
  }
  return true;
}

bool TiffFrameReader::ReadThroughRgba(PageImage& page) {
  char message[1024] = "";
  if (!TIFFRGBAImageOK(m_tiff, message)) return Fail(std::string("TIFF layout not readable: ") + message);
  uint64_t pixels = uint64_t(page.width) * page.height;
  // The limit counts the 4 bytes per pixel of libtiff's raster, larger than the 3 the page keeps.
  if (pixels * 4 > m_maxFrameBytes)
    return Fail("TIFF frame " + std::to_string(page.width) + " x " + std::to_string(page.height) +
                " outside the limit of " + std::to_string(m_maxFrameBytes) + " bytes");
  std::vector<uint32_t> raster(static_cast<size_t>(pixels));
  // Top-left orientation gives rows top first, as PageImage keeps them; the final 0 stops at the
  // first error.
  if (!TIFFReadRGBAImageOriented(m_tiff, page.width, page.height, raster.data(), ORIENTATION_TOPLEFT, 0))
    return Fail("TIFF frame cannot be decoded");
  page.colour = PageColour::Rgb;
  page.bitsPerComponent = 8;
  page.samples.resize(size_t(pixels) * 3);
  // libtiff's RGBA pixels carry premultiplied alpha.
  for (size_t i = 0; i < raster.size(); ++i) {
    uint8_t a = uint8_t(TIFFGetA(raster[i]));
    page.samples[i * 3] = OntoWhite(uint8_t(TIFFGetR(raster[i])), a, true);
    page.samples[i * 3 + 1] = OntoWhite(uint8_t(TIFFGetG(raster[i])), a, true);
    page.samples[i * 3 + 2] = OntoWhite(uint8_t(TIFFGetB(raster[i])), a, true);
  }
  return true;
}

}  // namespace tiff2pdf
