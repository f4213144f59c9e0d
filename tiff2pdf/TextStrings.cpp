/*
 * Converts between UTF-8 and code points and derives PDF forms of text from them: text strings as
 * printable ASCII or UTF-16BE with a byte order mark, PDFDocEncoding bytes for passwords,
 * control-free document text, XML-escaped text and uppercase hex. PdfTextStringBytes,
 * PdfDocEncodingBytes and DocumentText decode through DecodeUtf8, which turns each malformed
 * sequence into U+FFFD; XmlEscape and HexBytes work on raw bytes.
 */
#include "TextStrings.h"

namespace tiff2pdf {
namespace {

const uint32_t kReplacement = 0xFFFD;

// Length of the sequence a lead byte starts and the bits it carries; 0 for no lead byte.
int SequenceLength(uint8_t lead, uint32_t& bits) {
  if (lead < 0x80) return bits = lead, 1;
  if ((lead & 0xE0) == 0xC0) return bits = lead & 0x1F, 2;
  if ((lead & 0xF0) == 0xE0) return bits = lead & 0x0F, 3;
  if ((lead & 0xF8) == 0xF0) return bits = lead & 0x07, 4;
  // Continuation bytes 0x80 to 0xBF and bytes from 0xF8 up fall through to 0.
  return 0;
}

}  // namespace

std::vector<uint32_t> DecodeUtf8(const std::string& utf8) {
  static const uint32_t kSmallest[5] = {0, 0, 0x80, 0x800, 0x10000};
  std::vector<uint32_t> out;
  size_t i = 0;
  while (i < utf8.size()) {
    uint32_t cp;
    int length = SequenceLength(uint8_t(utf8[i]), cp);
    if (length == 0) {
      out.push_back(kReplacement);
      ++i;
      continue;
    }
    int k = 1;
    for (; k < length && i + k < utf8.size() && (uint8_t(utf8[i + k]) & 0xC0) == 0x80; ++k)
      cp = cp << 6 | (uint8_t(utf8[i + k]) & 0x3F);
    // Rejects truncated, overlong, out-of-range and surrogate sequences: C0 80 decodes to 0, which
    // is below kSmallest[2] = 0x80, so it becomes U+FFFD. Only the bytes consumed are skipped, so
    // a truncated sequence's next byte is read afresh.
    bool valid = k == length && cp >= kSmallest[length] && cp <= 0x10FFFF && (cp < 0xD800 || cp > 0xDFFF);
    out.push_back(valid ? cp : kReplacement);
    i += k;
  }
  return out;
}

std::string EncodeUtf8(const std::vector<uint32_t>& codePoints) {
  std::string out;
  for (uint32_t cp : codePoints) {
    if (cp < 0x80) {
      out += char(cp);
    } else if (cp < 0x800) {
      out += char(0xC0 | cp >> 6);
      out += char(0x80 | (cp & 0x3F));
    } else if (cp < 0x10000) {
      out += char(0xE0 | cp >> 12);
      out += char(0x80 | (cp >> 6 & 0x3F));
      out += char(0x80 | (cp & 0x3F));
    } else {
      out += char(0xF0 | cp >> 18);
      out += char(0x80 | (cp >> 12 & 0x3F));
      out += char(0x80 | (cp >> 6 & 0x3F));
      out += char(0x80 | (cp & 0x3F));
    }
  }
  return out;
}

std::string Utf16BeBytes(uint32_t cp) {
  std::string out;
  auto unit = [&out](uint32_t u) {
    out += char(u >> 8);
    out += char(u & 0xFF);
  };
  // Above the BMP a surrogate pair is written: U+1F600 less 0x10000 is 0xF600, which gives D83D
  // then DE00.
  if (cp >= 0x10000) {
    cp -= 0x10000;
    unit(0xD800 | cp >> 10);
    unit(0xDC00 | (cp & 0x3FF));
  } else {
    unit(cp);
  }
  return out;
}

std::string PdfTextStringBytes(const std::string& utf8) {
  std::vector<uint32_t> cps = DecodeUtf8(utf8);
  bool ascii = true;
  for (uint32_t cp : cps) ascii = ascii && cp >= 0x20 && cp < 0x7F;
  // Printable ASCII is its own PDFDocEncoding; anything else becomes UTF-16BE, so "é" becomes FE
  // FF 00 E9.
  if (ascii) return utf8;
  std::string out = "\xFE\xFF";
  for (uint32_t cp : cps) out += Utf16BeBytes(cp);
  return out;
}

bool PdfDocEncodingBytes(const std::string& utf8, std::string& bytes) {
  bytes.clear();
  for (uint32_t cp : DecodeUtf8(utf8)) {
    // 0xAD is unassigned in PDFDocEncoding; U+FFFD stands for a malformed sequence.
    bool shared = (cp >= 0x20 && cp < 0x7F) || (cp >= 0xA1 && cp <= 0xFF && cp != 0xAD);
    if (!shared) return false;
    // In the shared range the byte equals the code point.
    bytes += char(cp);
  }
  return true;
}

std::string DocumentText(const std::string& utf8) {
  std::vector<uint32_t> kept;
  for (uint32_t cp : DecodeUtf8(utf8)) {
    bool control = cp < 0x20 && cp != '\t' && cp != '\n' && cp != '\r';
    if (!control && cp != 0xFFFE && cp != 0xFFFF) kept.push_back(cp);
  }
  return EncodeUtf8(kept);
}

std::string XmlEscape(const std::string& utf8) {
  std::string out;
  // Every byte of a multi-byte UTF-8 sequence is 0x80 or above, so escaping byte by byte leaves it
  // intact. CR is written as a reference so that XML line-end normalisation keeps it.
  for (char c : utf8) {
    switch (c) {
      case '&': out += "&amp;"; break;
      case '<': out += "&lt;"; break;
      case '>': out += "&gt;"; break;
      case '"': out += "&quot;"; break;
      case '\r': out += "&#13;"; break;
      default: out += c;
    }
  }
  return out;
}

std::string HexBytes(const std::string& bytes) {
  static const char digits[] = "0123456789ABCDEF";
  std::string out;
  out.reserve(bytes.size() * 2);
  for (unsigned char c : bytes) {
    out += digits[c >> 4];
    out += digits[c & 15];
  }
  return out;
}

}  // namespace tiff2pdf
