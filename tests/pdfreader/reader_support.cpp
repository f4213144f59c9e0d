/*
 * Helpers for the reader tests. They check whether the ANSI code page is the Western one, convert
 * pdfinfo's UTF-8 text into that code page, load numbered PPM reference renders, turn a 24-bit DIB
 * section into top-down RGB rows after checking its layout against GDI, and parse a pdfinfo report
 * into a map. Each function stands alone and shares no state.
 */
#include "reader_support.h"

#include <cstdio>
#include <cstring>
#include <fstream>

namespace reader_test {

bool WesternAnsi()
{
  // Code page 1252 is the Windows Western page that the non-ASCII fixtures are spelled in.
  return ::GetACP() == 1252;
}

std::string Ansi(const std::string& utf8)
{
  // An empty input is returned as it is, without calling the conversion functions.
  if (utf8.empty())
    return utf8;
  // A length of -1 makes both conversions include the terminating null in their counts, so both
  // buffers have room for it.
  const int wide = ::MultiByteToWideChar(CP_UTF8, 0, utf8.c_str(), -1, nullptr, 0);
  std::wstring utf16(size_t(wide), L'\0');
  ::MultiByteToWideChar(CP_UTF8, 0, utf8.c_str(), -1, &utf16[0], wide);
  // A character the ANSI code page lacks comes out as that page's default character, because no
  // default character is passed.
  const int bytes = ::WideCharToMultiByte(CP_ACP, 0, utf16.c_str(), -1, nullptr, 0, nullptr, nullptr);
  std::string ansi(size_t(bytes), '\0');
  ::WideCharToMultiByte(CP_ACP, 0, utf16.c_str(), -1, &ansi[0], bytes, nullptr, nullptr);
  // This drops the copied terminator and anything after the first null, so the size is the text's
  // own length.
  ansi.resize(std::strlen(ansi.c_str()));
  return ansi;
}

std::vector<mupdf_test::Raster> References(const std::string& file, int dpi)
{
  std::vector<mupdf_test::Raster> pages;
  for (;;) {
    mupdf_test::Raster page;
    const std::string name =
        file + "-" + std::to_string(dpi) + "dpi-" + std::to_string(pages.size() + 1) + ".ppm";
    if (!mupdf_test::ReadPpm(name, page))
      return pages;
    pages.push_back(std::move(page));
  }
}

// Returns "" on success and a reason otherwise; on a failure, out is not written.
std::string DibPixels(HBITMAP bitmap, mupdf_test::Raster& out)
{
  DIBSECTION section;
  std::memset(&section, 0, sizeof(section));
  // GetObject fills the whole DIBSECTION only for a DIB section; a device bitmap gives back a
  // smaller BITMAP, so the size check fails.
  if (::GetObjectA(bitmap, sizeof(section), &section) != int(sizeof(section)))
    return "not a DIB section";
  const BITMAPINFOHEADER& header = section.dsBmih;
  if (header.biBitCount != 24 || section.dsBm.bmBitsPixel != 24 || header.biCompression != BI_RGB)
    return "not 24-bit RGB but " + std::to_string(header.biBitCount) + " bits per pixel";
  if (!section.dsBm.bmBits)
    return "no bits";
  const int width = section.dsBm.bmWidth, height = section.dsBm.bmHeight;
  const size_t stride = size_t(section.dsBm.bmWidthBytes);
  // Rows must be padded to 4 bytes: 37 pixels take 111 bytes, so the stride must be 112.
  if (stride != (size_t(width) * 3 + 3) / 4 * 4)
    return "row length " + std::to_string(stride) + " for " + std::to_string(width) + " pixels";

  // GetObject gives the height without its sign, so the row order is checked against
  // GDI's own reading of the bitmap, top row first: the section's memory must hold
  // the same rows in the same order.
  BITMAPINFO info;
  std::memset(&info, 0, sizeof(info));
  info.bmiHeader.biSize = sizeof(BITMAPINFOHEADER);
  info.bmiHeader.biWidth = width;
  // A negative height asks GetDIBits for the rows top row first.
  info.bmiHeader.biHeight = -height;
  info.bmiHeader.biPlanes = 1;
  info.bmiHeader.biBitCount = 24;
  info.bmiHeader.biCompression = BI_RGB;
  std::vector<unsigned char> read(stride * size_t(height));
  HDC screen = ::GetDC(nullptr);
  // GetDIBits needs a device context even for a DIB section, so the screen's is borrowed and
  // released at once.
  const int rows = ::GetDIBits(screen, bitmap, 0, UINT(height), read.data(), &info, DIB_RGB_COLORS);
  ::ReleaseDC(nullptr, screen);
  if (rows != height)
    return "GetDIBits read " + std::to_string(rows) + " of " + std::to_string(height) + " rows";
  const unsigned char* bits = static_cast<const unsigned char*>(section.dsBm.bmBits);
  if (std::memcmp(read.data(), bits, read.size()) != 0)
    return "the rows in memory are not top-down";

  // DIB rows hold blue, green and red; these loops swap the bytes into RGB order and drop the row
  // padding.
  out.Width = width;
  out.Height = height;
  out.Rgb.resize(size_t(width) * size_t(height) * 3);
  for (int y = 0; y < height; ++y) {
    const unsigned char* row = bits + size_t(y) * stride;
    unsigned char* rgb = &out.Rgb[size_t(y) * size_t(width) * 3];
    for (int x = 0; x < width; ++x) {
      rgb[3 * x] = row[3 * x + 2];
      rgb[3 * x + 1] = row[3 * x + 1];
      rgb[3 * x + 2] = row[3 * x];
    }
  }
  return "";
}

// A missing report gives an empty map. Only the first colon splits a line, so values such as dates
// keep their own colons, and a repeated key keeps the last value.
std::map<std::string, std::string> PdfInfo(const std::string& file)
{
  std::map<std::string, std::string> fields;
  std::ifstream report(file + ".pdfinfo");
  std::string line;
  while (std::getline(report, line)) {
    const size_t colon = line.find(':');
    if (colon == std::string::npos)
      continue;
    // A line with nothing after the colon gives an empty value.
    const size_t value = line.find_first_not_of(' ', colon + 1);
    fields[line.substr(0, colon)] = value == std::string::npos ? "" : line.substr(value);
  }
  return fields;
}

}  // namespace reader_test
