// libFuzzer target of the TrueType reader: each input is parsed as a font file,
// looked up for a range of characters and embedded with a line of text.
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <string>

#include "PageDrawing.h"
#include "PdfObjectWriter.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  tiff2pdf::PageDrawing drawing;
  int font = drawing.AddFont(std::string(reinterpret_cast<const char*>(data), size));
  if (font < 0) return 0;
  drawing.DrawTextAt(1, 10, 10, "Az 09 \xC3\xA9\xE2\x82\xAC\xF0\x9F\x98\x80", font, 12, 45);
  drawing.DrawTextAlign(1, 10, 10, "centre", font, 12, 1);
  FILE* out = fopen("/dev/null", "wb");
  if (!out) return 0;
  tiff2pdf::PdfObjectWriter writer(out, "1.4");
  drawing.WriteResources(writer, true);
  drawing.PageContent(1, 100);
  fclose(out);
  return 0;
}
