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
// Passwords of the RC4 security handler are PDFDocEncoding bytes. Only the printable
// characters it shares with Latin-1 are taken: false, and bytes unusable, for any other
// (a malformed sequence included), which would have to be changed to be carried.
bool PdfDocEncodingBytes(const std::string& utf8, std::string& bytes);
// A document-information text as both the Info dictionary and the XMP packet carry it:
// malformed sequences become U+FFFD, and the characters XML 1.0 cannot hold (control
// characters other than tab, newline and return, U+FFFE, U+FFFF) are dropped.
std::string DocumentText(const std::string& utf8);
// Escapes the markup characters, and the return, which an XML reader would otherwise
// turn into a newline. The text holds only characters XML allows (DocumentText).
std::string XmlEscape(const std::string& utf8);
std::string HexBytes(const std::string& bytes);

}  // namespace tiff2pdf
