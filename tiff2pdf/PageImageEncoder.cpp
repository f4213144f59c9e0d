#include "PageImageEncoder.h"

#include <zlib.h>
// libjpeg's header needs the standard stream types declared first.
#include <cstdio>
#include <jpeglib.h>

#include <csetjmp>

namespace tiff2pdf {
namespace {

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
  jpeg_set_quality(&info, quality < 1 ? 1 : quality > 100 ? 100 : quality, TRUE);
  info.optimize_coding = TRUE;  // Huffman tables of the page itself: some percent smaller
  jpeg_start_compress(&info, TRUE);
  size_t rowBytes = page.RowBytes();
  while (info.next_scanline < info.image_height) {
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

// Level 3 compresses scanned pages about twice as fast as zlib's default 6, and
// only a few percent larger.
const int kFlateLevel = 3;

bool DeflateBytes(const uint8_t* data, size_t size, std::vector<uint8_t>& out) {
  z_stream stream{};
  if (deflateInit(&stream, kFlateLevel) != Z_OK) return false;
  out.resize(deflateBound(&stream, uLong(size)));
  stream.next_in = const_cast<Bytef*>(data);
  stream.next_out = out.data();
  stream.avail_out = uInt(out.size());
  // Fed in slices: avail_in is 32-bit, a frame may be larger.
  size_t left = size;
  int status = Z_OK;
  while (status == Z_OK) {
    if (stream.avail_in == 0 && left > 0) {
      uInt slice = left > (1u << 30) ? (1u << 30) : uInt(left);
      stream.avail_in = slice;
      left -= slice;
    }
    if (stream.avail_out == 0) {
      size_t used = out.size();
      out.resize(used * 2);
      stream.next_out = out.data() + used;
      stream.avail_out = uInt(out.size() - used);
    }
    status = deflate(&stream, left == 0 ? Z_FINISH : Z_NO_FLUSH);
  }
  out.resize(stream.total_out);
  deflateEnd(&stream);
  return status == Z_STREAM_END;
}

bool EncodePageImage(const PageImage& page, const ImageEncoding& encoding, EncodedImage& out, std::string& error) {
  if (encoding.jpeg && CanEncodeJpeg(page)) {
    out.filter = "/DCTDecode";
    return EncodeJpeg(page, encoding.jpegQuality, out.data, error);
  }
  if (encoding.flate) {
    out.filter = "/FlateDecode";
    if (DeflateBytes(page.samples.data(), page.samples.size(), out.data)) return true;
    error = "Flate compression failed";
    return false;
  }
  out.filter.clear();
  out.data = page.samples;
  return true;
}

}  // namespace tiff2pdf
