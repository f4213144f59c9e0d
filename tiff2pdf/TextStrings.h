// Text conversions of the writer: UTF-8 input to code points, PDF text strings
// (PDFDocEncoding when ASCII, else UTF-16BE with its byte-order mark), XML escaping
// and hex strings.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace tiff2pdf {

// Malformed sequences become U+FFFD.
std::vector<uint32_t> DecodeUtf8(const std::string& utf8);
std::string EncodeUtf8(const std::vector<uint32_t>& codePoints);
// The bytes of a PDF text string holding the text.
std::string PdfTextStringBytes(const std::string& utf8);
std::string Utf16BeBytes(uint32_t codePoint);
// Passwords of the RC4 security handler are PDFDocEncoding bytes: the characters
// it shares with Latin-1 are kept, others become '?'.
std::string PdfDocEncodingBytes(const std::string& utf8);
std::string XmlEscape(const std::string& utf8);
std::string HexBytes(const std::string& bytes);

}  // namespace tiff2pdf
