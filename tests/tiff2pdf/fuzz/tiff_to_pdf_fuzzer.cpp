// libFuzzer target of the TIFF-to-PDF path: each input is read as a TIFF and written
// as a PDF; its first byte chooses JPEG, encryption, PDF/A and the paper size.
#include <cstddef>
#include <cstdint>
#include <cstdio>

#include "TiffToPdfConversion.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size < 1) return 0;
  tiff2pdf::ConversionSettings settings;
  uint8_t choice = data[0];
  settings.encoding.jpeg = choice & 1;
  settings.encoding.flate = !(choice & 2);
  settings.encryption.enabled = choice & 4;
  settings.encryption.keyBits = choice & 8 ? 40 : 128;
  settings.pdfa = choice & 16;
  settings.paperSize = choice & 32 ? "A4" : "";
  settings.createdUtc = 1;
  // Large but valid frames only cost time.
  settings.maxFrameBytes = uint64_t(1) << 24;
  FILE* tiff = fmemopen(const_cast<uint8_t*>(data + 1), size - 1, "rb");
  FILE* pdf = fopen("/dev/null", "wb");
  if (tiff && pdf) {
    std::string error;
    tiff2pdf::WriteTiffAsPdf(tiff, pdf, settings, nullptr, error);
  }
  if (tiff) fclose(tiff);
  if (pdf) fclose(pdf);
  return 0;
}
