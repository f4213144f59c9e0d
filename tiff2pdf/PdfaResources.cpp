/*
 * Builds the byte-level pieces that a PDF/A-1b writer embeds: an ICC 2.1 display profile for sRGB
 * assembled from big-endian fields, the XMP metadata packet, and PDF and XMP date strings. Tag
 * bodies are built first, then laid out behind a 128-byte header and a tag table whose offsets
 * count from the profile's start. The dates share TimeFields, which breaks seconds since 1970 into
 * UTC calendar fields.
 */
#include "PdfaResources.h"

#include <cmath>
#include <cstdio>
#include <ctime>
#include <vector>

#include "TextStrings.h"

namespace tiff2pdf {
namespace {

// Big-endian, as every ICC field is: most significant byte first.
void PutU32(std::string& out, uint32_t value) {
  for (int shift = 24; shift >= 0; shift -= 8) out += char(value >> shift);
}
void PutU16(std::string& out, uint16_t value) {
  out += char(value >> 8);
  out += char(value & 0xFF);
}
// s15Fixed16 is the value times 65536, rounded, in two's complement; 0.9642 becomes 63190.
void PutS15Fixed16(std::string& out, double value) { PutU32(out, uint32_t(int32_t(std::lround(value * 65536.0)))); }

// 20 bytes: type signature, four reserved zero bytes, then X, Y and Z.
std::string XyzTag(double x, double y, double z) {
  std::string tag = "XYZ ";
  PutU32(tag, 0);
  PutS15Fixed16(tag, x);
  PutS15Fixed16(tag, y);
  PutS15Fixed16(tag, z);
  return tag;
}

// A table of 1024 16-bit samples that maps encoded sRGB values to linear light with the sRGB
// decoding formula; entry 0 is 0 and entry 1023 is 65535. The tag is 12 + 2048 = 2060 bytes.
std::string SrgbCurveTag() {
  const int kEntries = 1024;
  std::string tag = "curv";
  PutU32(tag, 0);
  PutU32(tag, kEntries);
  for (int i = 0; i < kEntries; ++i) {
    double v = double(i) / (kEntries - 1);
    double linear = v <= 0.04045 ? v / 12.92 : std::pow((v + 0.055) / 1.055, 2.4);
    PutU16(tag, uint16_t(std::lround(linear * 65535.0)));
  }
  return tag;
}

// The version 2 textDescription layout: an ASCII length that counts the terminating NUL, the text,
// then empty Unicode and script-code parts whose fixed 67-byte field is still written.
std::string DescriptionTag(const std::string& text) {
  std::string tag = "desc";
  PutU32(tag, 0);
  PutU32(tag, uint32_t(text.size() + 1));
  tag += text;
  tag += '\0';
  PutU32(tag, 0);  // no Unicode description: language code and count
  PutU32(tag, 0);
  PutU16(tag, 0);  // no Macintosh script description
  tag += char(0);
  tag += std::string(67, '\0');
  return tag;
}

std::string TextTag(const std::string& text) {
  std::string tag = "text";
  PutU32(tag, 0);
  tag += text;
  tag += '\0';
  return tag;
}

struct Tag {
  const char* signature;
  std::string data;
};

// The format must take six ints in the order year, month, day, hour, minute, second. gmtime_s and
// gmtime_r fill a struct the caller owns.
std::string TimeFields(int64_t utc, const char* format) {
  time_t t = time_t(utc);
  struct tm parts {};
#ifdef _WIN32
  gmtime_s(&parts, &t);
#else
  gmtime_r(&t, &parts);
#endif
  char text[80];
  snprintf(text, sizeof text, format, parts.tm_year + 1900, parts.tm_mon + 1, parts.tm_mday, parts.tm_hour,
           parts.tm_min, parts.tm_sec);
  return text;
}

}  // namespace

std::string SrgbIccProfileV2() {
  std::string curve = SrgbCurveTag();
  std::vector<Tag> tags = {
      {"desc", DescriptionTag("sRGB IEC61966-2.1")},
      {"cprt", TextTag("No copyright, use freely")},
      {"wtpt", XyzTag(0.9642, 1.0, 0.8249)},
      {"rXYZ", XyzTag(0.4361, 0.2225, 0.0139)},
      {"gXYZ", XyzTag(0.3851, 0.7169, 0.0971)},
      {"bXYZ", XyzTag(0.1431, 0.0606, 0.7141)},
      {"rTRC", curve},
      {"gTRC", curve},
      {"bTRC", curve},
  };
  const uint32_t kHeader = 128;
  // The first tag's data begins after the header, the 4-byte count and 12 bytes per tag: 128 + 4 +
  // 9 × 12 = 240.
  uint32_t offset = kHeader + 4 + uint32_t(tags.size()) * 12;
  std::string table, data;
  PutU32(table, uint32_t(tags.size()));
  for (const Tag& tag : tags) {
    while ((offset + data.size()) % 4) data += '\0';
    table += tag.signature;
    PutU32(table, offset + uint32_t(data.size()));
    PutU32(table, uint32_t(tag.data.size()));
    data += tag.data;
  }
  while (data.size() % 4) data += '\0';

  std::string header;
  // Size of the whole profile; the header is padded to exactly kHeader below, so this counts every
  // byte.
  PutU32(header, kHeader + uint32_t(table.size() + data.size()));
  header += std::string(4, '\0');  // no preferred colour management module
  PutU32(header, 0x02100000);      // version 2.1
  header += "mntrRGB XYZ ";
  header += std::string(12, '\0');  // creation date left empty
  header += "acsp";
  header += std::string(4, '\0');  // primary platform
  PutU32(header, 0);               // flags
  PutU32(header, 0);               // device manufacturer
  PutU32(header, 0);               // device model
  header += std::string(8, '\0');  // device attributes
  PutU32(header, 0);               // perceptual rendering intent
  PutS15Fixed16(header, 0.9642);   // illuminant of the connection space, D50
  PutS15Fixed16(header, 1.0);
  PutS15Fixed16(header, 0.8249);
  PutU32(header, 0);  // creator
  // 84 bytes are written above; the remaining 44 reserved bytes stay zero.
  header += std::string(kHeader - header.size(), '\0');
  return header + table + data;
}

std::string PdfDate(int64_t utc) { return TimeFields(utc, "D:%04d%02d%02d%02d%02d%02d+00'00'"); }

std::string XmpDate(int64_t utc) { return TimeFields(utc, "%04d-%02d-%02dT%02d:%02d:%02d+00:00"); }

// Optional entries appear only when they are non-empty, and every value is XML-escaped; CreateDate
// and ModifyDate carry the same moment.
std::string PdfaXmpPacket(const DocumentInfo& info, int64_t createdUtc) {
  std::string date = XmpDate(createdUtc);
  std::string body;
  body += "<rdf:Description rdf:about=\"\" xmlns:pdfaid=\"http://www.aiim.org/pdfa/ns/id/\">\n"
          "<pdfaid:part>1</pdfaid:part>\n<pdfaid:conformance>B</pdfaid:conformance>\n</rdf:Description>\n";
  body += "<rdf:Description rdf:about=\"\" xmlns:xmp=\"http://ns.adobe.com/xap/1.0/\">\n";
  body += "<xmp:CreateDate>" + date + "</xmp:CreateDate>\n<xmp:ModifyDate>" + date + "</xmp:ModifyDate>\n";
  if (!info.creator.empty()) body += "<xmp:CreatorTool>" + XmlEscape(info.creator) + "</xmp:CreatorTool>\n";
  body += "</rdf:Description>\n";
  body += "<rdf:Description rdf:about=\"\" xmlns:pdf=\"http://ns.adobe.com/pdf/1.3/\">\n";
  if (!info.producer.empty()) body += "<pdf:Producer>" + XmlEscape(info.producer) + "</pdf:Producer>\n";
  if (!info.keywords.empty()) body += "<pdf:Keywords>" + XmlEscape(info.keywords) + "</pdf:Keywords>\n";
  body += "</rdf:Description>\n";
  body += "<rdf:Description rdf:about=\"\" xmlns:dc=\"http://purl.org/dc/elements/1.1/\">\n";
  if (!info.title.empty())
    body += "<dc:title><rdf:Alt><rdf:li xml:lang=\"x-default\">" + XmlEscape(info.title) +
            "</rdf:li></rdf:Alt></dc:title>\n";
  if (!info.author.empty())
    body += "<dc:creator><rdf:Seq><rdf:li>" + XmlEscape(info.author) + "</rdf:li></rdf:Seq></dc:creator>\n";
  if (!info.subject.empty())
    body += "<dc:description><rdf:Alt><rdf:li xml:lang=\"x-default\">" + XmlEscape(info.subject) +
            "</rdf:li></rdf:Alt></dc:description>\n";
  body += "</rdf:Description>\n";
  return "<?xpacket begin=\"\xEF\xBB\xBF\" id=\"W5M0MpCehiHzreSzNTczkc9d\"?>\n"
         "<x:xmpmeta xmlns:x=\"adobe:ns:meta/\">\n"
         "<rdf:RDF xmlns:rdf=\"http://www.w3.org/1999/02/22-rdf-syntax-ns#\">\n" +
         body + "</rdf:RDF>\n</x:xmpmeta>\n<?xpacket end=\"w\"?>";
}

}  // namespace tiff2pdf
