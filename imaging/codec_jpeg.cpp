// JPEG through libjpeg: grey images as 8-bit grey, colour (YCbCr, RGB, CMYK, YCCK)
// as 24 bits. A file that ends early gives what it holds, the rest as libjpeg fills it
// (grey, or the coarser scans of a progressive file), as other readers show it; entropy
// data that is corrupt where the file goes on fails rather than coming back partly grey.
// Only the first image is read: what follows its end (the further images of a
// multi-picture file, a gain map) is not looked at.
#include <cstdio>
#include <cstdlib>
#include <cstring>

// jpeglib.h needs FILE and size_t declared first.
#include <jpeglib.h>
#include <jerror.h>

#include <csetjmp>
#include <new>
#include <utility>

#include "codec.h"

namespace imaging {
namespace {

struct ErrorManager {
  jpeg_error_mgr pub;
  jmp_buf jump;
  char message[JMSG_LENGTH_MAX];
  bool ended;  // the data ran out: libjpeg goes on with an end marker of its own
};

void OnError(j_common_ptr cinfo) {
  ErrorManager* e = reinterpret_cast<ErrorManager*>(cinfo->err);
  (*cinfo->err->format_message)(cinfo, e->message);
  longjmp(e->jump, 1);
}

// Warnings about damaged data are errors here; the others are ignored. The end of the
// data is not: the missing rest, and the marker libjpeg puts in its place, is filled.
void OnMessage(j_common_ptr cinfo, int level) {
  if (level >= 0) return;
  ErrorManager* e = reinterpret_cast<ErrorManager*>(cinfo->err);
  if (cinfo->err->msg_code == JWRN_JPEG_EOF) e->ended = true;
  if (e->ended) return;
  switch (cinfo->err->msg_code) {
    case JWRN_HIT_MARKER:
    case JWRN_MUST_RESYNC:
    case JWRN_HUFF_BAD_CODE:
    case JWRN_NOT_SEQUENTIAL:
      OnError(cinfo);
      break;
    default:
      break;
  }
}

void SetErrors(ErrorManager& err) {
  jpeg_std_error(&err.pub);
  err.pub.error_exit = OnError;
  err.pub.emit_message = OnMessage;
  std::strcpy(err.message, "corrupt JPEG data");
  err.ended = false;
}

// Runs with the jump buffer set; no object with a destructor lives in this frame.
bool DecodeGuarded(jpeg_decompress_struct& cinfo, ErrorManager& err, const DecodeInput& in, CxImage& out,
                   std::vector<uint8_t>& row) {
  if (setjmp(err.jump)) return false;
  jpeg_create_decompress(&cinfo);
  jpeg_mem_src(&cinfo, const_cast<unsigned char*>(in.data), static_cast<unsigned long>(in.size));
  jpeg_read_header(&cinfo, TRUE);
  if (!DimensionsAllowed(cinfo.image_width, cinfo.image_height)) {
    std::strcpy(err.message, "JPEG dimensions outside the limit");
    return false;
  }
  const bool gray = cinfo.jpeg_color_space == JCS_GRAYSCALE;
  const bool cmyk = cinfo.jpeg_color_space == JCS_CMYK || cinfo.jpeg_color_space == JCS_YCCK;
#ifdef JCS_EXTENSIONS
  cinfo.out_color_space = gray ? JCS_GRAYSCALE : cmyk ? JCS_CMYK : JCS_EXT_BGR;
#else
  cinfo.out_color_space = gray ? JCS_GRAYSCALE : cmyk ? JCS_CMYK : JCS_RGB;
#endif
  jpeg_start_decompress(&cinfo);
  const uint32_t w = cinfo.output_width, h = cinfo.output_height;
  if (!out.Create(w, h, gray ? 8 : 24, FormatJpg)) {
    std::strcpy(err.message, "JPEG image too large");
    return false;
  }
  if (cmyk) row.resize(size_t(w) * 4);
  const bool inverted = cmyk && cinfo.saw_Adobe_marker;
  while (cinfo.output_scanline < h) {
    const uint32_t y = cinfo.output_scanline;
    JSAMPROW target = cmyk ? row.data() : out.GetRow(y);
    if (jpeg_read_scanlines(&cinfo, &target, 1) != 1) return false;
    uint8_t* d = out.GetRow(y);
    if (cmyk) {
      for (uint32_t x = 0; x < w; ++x) {
        const uint8_t* s = &row[size_t(x) * 4];
        uint32_t k = inverted ? s[3] : 255u - s[3];
        for (int i = 0; i < 3; ++i) {
          uint32_t c = inverted ? s[i] : 255u - s[i];
          d[3 * x + 2 - i] = uint8_t((c * k + 127) / 255);
        }
      }
    }
#ifndef JCS_EXTENSIONS
    else if (!gray) {
      for (uint32_t x = 0; x < w; ++x) std::swap(d[3 * x], d[3 * x + 2]);
    }
#endif
  }
  jpeg_finish_decompress(&cinfo);
  if (cinfo.density_unit == 1 || cinfo.density_unit == 2) {
    double scale = cinfo.density_unit == 2 ? 2.54 : 1.0;
    out.SetXDPI(long(cinfo.X_density * scale + 0.5));
    out.SetYDPI(long(cinfo.Y_density * scale + 0.5));
  }
  return true;
}

bool DecodeJpeg(const DecodeInput& in, CxImage& out) {
  if (in.frame > 0) return Fail(out, "no such frame");
  if (in.size < 3 || in.data[0] != 0xFF || in.data[1] != 0xD8) return Fail(out, "not a JPEG file");
  jpeg_decompress_struct cinfo;
  std::memset(&cinfo, 0, sizeof cinfo);
  ErrorManager err;
  SetErrors(err);
  cinfo.err = &err.pub;
  std::vector<uint8_t> row;
  bool ok = false;
  try {
    ok = DecodeGuarded(cinfo, err, in, out, row);
  } catch (const std::bad_alloc&) {
    std::strcpy(err.message, "out of memory");
  }
  jpeg_destroy_decompress(&cinfo);
  if (!ok) {
    out.Destroy();
    return Fail(out, err.message);
  }
  return true;
}

bool EncodeGuarded(jpeg_compress_struct& cinfo, ErrorManager& err, const CxImage& image, unsigned char** buffer,
                   unsigned long* size, std::vector<uint8_t>& row) {
  if (setjmp(err.jump)) return false;
  jpeg_create_compress(&cinfo);
  jpeg_mem_dest(&cinfo, buffer, size);
  const bool gray = IsGrayRamp(image);
  cinfo.image_width = image.GetWidth();
  cinfo.image_height = image.GetHeight();
  cinfo.input_components = gray ? 1 : 3;
#ifdef JCS_EXTENSIONS
  cinfo.in_color_space = gray ? JCS_GRAYSCALE : JCS_EXT_BGR;
#else
  cinfo.in_color_space = gray ? JCS_GRAYSCALE : JCS_RGB;
#endif
  jpeg_set_defaults(&cinfo);
  jpeg_set_quality(&cinfo, image.GetJpegQuality(), TRUE);
  cinfo.density_unit = 1;
  cinfo.X_density = static_cast<UINT16>(image.GetXDPI() > 0xFFFF ? 0xFFFF : image.GetXDPI());
  cinfo.Y_density = static_cast<UINT16>(image.GetYDPI() > 0xFFFF ? 0xFFFF : image.GetYDPI());
  jpeg_start_compress(&cinfo, TRUE);
  while (cinfo.next_scanline < cinfo.image_height) {
    const uint8_t* s = image.GetRow(cinfo.next_scanline);
    JSAMPROW rowPointer = const_cast<JSAMPROW>(s);
#ifndef JCS_EXTENSIONS
    if (!gray) {
      for (uint32_t x = 0; x < image.GetWidth(); ++x)
        row[3 * x] = s[3 * x + 2], row[3 * x + 1] = s[3 * x + 1], row[3 * x + 2] = s[3 * x];
      rowPointer = row.data();
    }
#else
    (void)row;
#endif
    jpeg_write_scanlines(&cinfo, &rowPointer, 1);
  }
  jpeg_finish_compress(&cinfo);
  return true;
}

bool EncodeJpeg(const CxImage& image, std::vector<uint8_t>& out, std::string& error) {
  CxImage scratch;
  const CxImage* src = IsGrayRamp(image) ? &image : AtDepth(image, 24, scratch);
  if (!src) return EncodeFail(error, "cannot convert the image");
  if (src->GetWidth() > 65500 || src->GetHeight() > 65500) return EncodeFail(error, "image too large for JPEG");
  std::vector<uint8_t> row(size_t(src->GetWidth()) * 3);
  jpeg_compress_struct cinfo;
  std::memset(&cinfo, 0, sizeof cinfo);
  ErrorManager err;
  SetErrors(err);
  cinfo.err = &err.pub;
  unsigned char* buffer = nullptr;
  unsigned long size = 0;
  bool ok = EncodeGuarded(cinfo, err, *src, &buffer, &size, row);
  jpeg_destroy_compress(&cinfo);
  if (ok && buffer) {
    try {
      out.assign(buffer, buffer + size);
    } catch (const std::bad_alloc&) {
      ok = false;
      std::strcpy(err.message, "out of memory");
    }
  }
  std::free(buffer);
  if (!ok) return EncodeFail(error, err.message);
  return true;
}

}  // namespace

extern const Codec kJpgCodec = {FormatJpg, DecodeJpeg, EncodeJpeg, nullptr};

}  // namespace imaging
