/*
 * Turns a page's raw samples into the bytes and filter name of a PDF image stream. EncodePageImage
 * picks JPEG when it is asked for and the page is 8-bit and not indexed. Otherwise it uses Flate
 * when that is enabled, and otherwise a plain copy of the samples with an empty filter. JPEG goes
 * through libjpeg into a memory buffer, with a longjmp error handler that turns any libjpeg
 * failure into a false result with a message.
 */
#include "PageImageEncoder.h"

#include "deflate.h"

// libjpeg's header needs the standard stream types declared first.
#include <cstdio>
#include <jpeglib.h>

#include <csetjmp>

namespace tiff2pdf {
namespace {

// The manager must stay the first member, because libjpeg hands back a pointer to it and
// JumpOnError casts that pointer to the whole struct.
struct JpegErrorExit {
  jpeg_error_mgr manager;
  jmp_buf jump;
  char message[JMSG_LENGTH_MAX];
};

void JumpOnError(j_common_ptr info) {
  JpegErrorExit* exit = reinterpret_cast<JpegErrorExit*>(info->err);
  info->err->format_message(info, exit->message);
  longjmp(exit->jump, 1);
}

bool EncodeJpeg(const PageImage& page, int quality, std::vector<uint8_t>& out, std::string& error) {
  jpeg_compress_struct info;
  JpegErrorExit errors;
  info.err = jpeg_std_error(&errors.manager);
  errors.manager.error_exit = JumpOnError;
  unsigned char* buffer = nullptr;
  unsigned long size = 0;
  // Reached a second time through longjmp from JumpOnError; the buffer that jpeg_mem_dest
  // allocated is released here.
  if (setjmp(errors.jump)) {
    jpeg_destroy_compress(&info);
    free(buffer);
    error = std::string("JPEG encoding failed: ") + errors.message;
    return false;
  }
  jpeg_create_compress(&info);
  jpeg_mem_dest(&info, &buffer, &size);
  info.image_width = page.width;
  info.image_height = page.height;
  info.input_components = page.Components();
  info.in_color_space = page.colour == PageColour::Rgb ? JCS_RGB : JCS_GRAYSCALE;
  jpeg_set_defaults(&info);
  // Quality is clamped, so 0 becomes 1 and 150 becomes 100.
  jpeg_set_quality(&info, quality < 1 ? 1 : quality > 100 ? 100 : quality, TRUE);
  info.optimize_coding = TRUE;  // Huffman tables of the page itself: some percent smaller
  jpeg_start_compress(&info, TRUE);
  size_t rowBytes = page.RowBytes();
  while (info.next_scanline < info.image_height) {
    // Rows lie RowBytes apart in samples; the const_cast only satisfies libjpeg's non-const row
    // type, and the samples are only read.
    JSAMPROW row = const_cast<JSAMPROW>(&page.samples[size_t(info.next_scanline) * rowBytes]);
    jpeg_write_scanlines(&info, &row, 1);
  }
  jpeg_finish_compress(&info);
  jpeg_destroy_compress(&info);
  out.assign(buffer, buffer + size);
  free(buffer);
  return true;
}

bool CanEncodeJpeg(const PageImage& page) {
  return page.bitsPerComponent == 8 && page.colour != PageColour::Indexed;
}

}  // namespace

bool EncodePageImage(const PageImage& page, const ImageEncoding& encoding, EncodedImage& out, std::string& error) {
  // An indexed or non-8-bit page that asks for JPEG falls through to Flate.
  if (encoding.jpeg && CanEncodeJpeg(page)) {
    out.filter = "/DCTDecode";
    return EncodeJpeg(page, encoding.jpegQuality, out.data, error);
  }
  if (encoding.flate) {
    out.filter = "/FlateDecode";
    if (imaging::DeflateBytes(page.samples.data(), page.samples.size(), out.data)) return true;
    error = "Flate compression failed";
    return false;
  }
  out.filter.clear();
  out.data = page.samples;
  return true;
}

}  // namespace tiff2pdf
