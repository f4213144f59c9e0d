// What the reader tests share. They run in the folder make_reader_fixtures.sh wrote:
// the documents, native mutool's renders (NAME-DPIdpi-PAGE.ppm), pdfinfo's reports
// (NAME.pdfinfo) and the user passwords.
#pragma once

#include <windows.h>

#include <map>
#include <string>
#include <vector>

#include "mupdf_raster.h"

namespace reader_test {

// The fixtures' non-ASCII names and passwords are passed as Windows-1252 bytes.
bool WesternAnsi();
// UTF-8 text in the ANSI code page, as the reader's getters give it.
std::string Ansi(const std::string& utf8);

// mutool's renders of every page of file at dpi; file is in the ANSI code page.
std::vector<mupdf_test::Raster> References(const std::string& file, int dpi);

// The pixels of a bitmap the reader returned, which must be a 24-bit top-down DIB
// section; "" or what is wrong with it.
std::string DibPixels(HBITMAP bitmap, mupdf_test::Raster& out);

// pdfinfo's fields of file ("Title" and so on), values in UTF-8.
std::map<std::string, std::string> PdfInfo(const std::string& file);

// Deletes the bitmap it holds.
class Bitmap {
public:
  explicit Bitmap(HBITMAP handle) : m_handle(handle) {}
  ~Bitmap()
  {
    if (m_handle)
      ::DeleteObject(m_handle);
  }
  Bitmap(const Bitmap&) = delete;
  Bitmap& operator=(const Bitmap&) = delete;
  HBITMAP Get() const { return m_handle; }

private:
  HBITMAP m_handle;
};

}  // namespace reader_test
