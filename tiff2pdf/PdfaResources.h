// What a PDF/A-1b file carries besides its pages: an sRGB ICC profile of version 2
// for the output intent (version 4 profiles are not allowed there), and the XMP
// metadata that repeats the document information.
#pragma once

#include <cstdint>
#include <string>

namespace tiff2pdf {

struct DocumentInfo {
  std::string creator;  // UTF-8 throughout
  std::string author;
  std::string producer;
  std::string title;
  std::string subject;
  std::string keywords;
};

// Display-class sRGB profile: D50-adapted primaries, the sRGB tone curve as a table.
std::string SrgbIccProfileV2();

// The XMP packet of a PDF/A-1b file whose Info has the same entries; dates as
// seconds since 1970 (UTC).
std::string PdfaXmpPacket(const DocumentInfo& info, int64_t createdUtc);
// The same moment as a PDF date ("D:YYYYMMDDHHmmSS+00'00'") and as an XMP date.
std::string PdfDate(int64_t utc);
std::string XmpDate(int64_t utc);

}  // namespace tiff2pdf
