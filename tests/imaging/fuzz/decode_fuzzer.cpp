// libFuzzer target of one decoder (IMAGING_FUZZ_FORMAT); each input is decoded with
// that format number and, for multi-frame formats, once more as its second frame.
#include <cstddef>
#include <cstdint>

#include "image.h"

extern "C" int LLVMFuzzerInitialize(int*, char***) {
  // Large but valid sizes only cost time; the limit keeps each run short.
  CxImage::SetPixelLimit(uint64_t(1) << 22);
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  CxImage image;
  if (image.Decode(data, size, IMAGING_FUZZ_FORMAT) && image.GetNumFrames() > 1) {
    CxImage frame;
    frame.SetFrame(1);
    frame.Decode(data, size, IMAGING_FUZZ_FORMAT);
  }
  return 0;
}
