// Camera raw files through LibRaw, developed with its default settings (those of
// its dcraw_emu tool) into 8-bit RGB.
#include <libraw.h>

#include <cstring>
#include <memory>
#include <new>

#include "codec.h"

namespace imaging {
namespace {

// This is LibRaw's allocation cap, in megabytes, set below through max_raw_memory_mb.
constexpr unsigned kMaxRawMemoryMb = 1024;

// LibRaw reports damaged data on stderr unless it is given a handler.
void QuietDataError(void*, const char*, const int) {}

// Releases the image from dcraw_make_mem_image on every return path of DecodeRaw.
struct ProcessedImage {
  libraw_processed_image_t* image = nullptr;
  ~ProcessedImage() {
    if (image) LibRaw::dcraw_clear_mem(image);
  }
};

bool DecodeRaw(const DecodeInput& in, CxImage& out) {
  if (in.frame > 0) return Fail(out, "no such frame");
  // nothrow new turns an allocation failure into a null pointer and an error result. unique_ptr
  // deletes the processor on every return.
  std::unique_ptr<LibRaw> raw(new (std::nothrow) LibRaw(LIBRAW_OPTIONS_NONE));
  if (!raw) return Fail(out, "out of memory");
  raw->imgdata.params.max_raw_memory_mb = kMaxRawMemoryMb;
  raw->set_dataerror_handler(QuietDataError, nullptr);
  // open_buffer takes a non-const pointer, so the input bytes are passed with the const cast away.
  int rc = raw->open_buffer(const_cast<uint8_t*>(in.data), in.size);
  if (rc != LIBRAW_SUCCESS) return Fail(out, "not a camera raw file");
  // Both the output size and the sensor size are checked before unpack allocates the raw data.
  if (!DimensionsAllowed(raw->imgdata.sizes.width, raw->imgdata.sizes.height) ||
      !DimensionsAllowed(raw->imgdata.sizes.raw_width, raw->imgdata.sizes.raw_height))
    return Fail(out, "raw dimensions outside the limit");
  // Requests 8 bits per sample from the developing step.
  raw->imgdata.params.output_bps = 8;
  if ((rc = raw->unpack()) != LIBRAW_SUCCESS || (rc = raw->dcraw_process()) != LIBRAW_SUCCESS)
    return Fail(out, "corrupt camera raw data");
  ProcessedImage processed;
  processed.image = raw->dcraw_make_mem_image(&rc);
  const libraw_processed_image_t* img = processed.image;
  // Only 8-bit bitmap results with one or three colours are accepted.
  if (!img || rc != LIBRAW_SUCCESS || img->type != LIBRAW_IMAGE_BITMAP || img->bits != 8 ||
      (img->colors != 1 && img->colors != 3))
    return Fail(out, "camera raw image could not be developed");
  const uint32_t w = img->width, h = img->height, colours = img->colors;
  // Rows are read packed at w*colours bytes, so the buffer must hold w*h*colours bytes.
  if (uint64_t(w) * h * colours > img->data_size) return Fail(out, "camera raw image could not be developed");
  if (!out.Create(w, h, colours == 3 ? 24 : 8, FormatRaw)) return false;
  for (uint32_t y = 0; y < h; ++y) {
    const uint8_t* s = img->data + size_t(y) * w * colours;
    uint8_t* d = out.GetRow(y);
    if (colours == 1) {
      std::memcpy(d, s, w);
      continue;
    }
    // LibRaw returns red first; the image row stores blue first.
    for (uint32_t x = 0; x < w; ++x) d[3 * x] = s[3 * x + 2], d[3 * x + 1] = s[3 * x + 1], d[3 * x + 2] = s[3 * x];
  }
  return true;
}

}  // namespace

extern const Codec kRawCodec = {FormatRaw, DecodeRaw, nullptr, nullptr};

}  // namespace imaging
