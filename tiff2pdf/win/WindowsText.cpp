/*
 * Converts strings between UTF-16, UTF-8 and the ANSI code page with the Windows conversion API,
 * measuring first and then converting into a buffer of that size.
 */
#include "WindowsText.h"

#include <windows.h>

namespace tiff2pdf {

std::string WideToUtf8(const wchar_t* wide) {
  if (!wide || !*wide) return "";
  // With length -1 the size includes the terminator, so 1 means empty and 0 means failure.
  int size = WideCharToMultiByte(CP_UTF8, 0, wide, -1, nullptr, 0, nullptr, nullptr);
  if (size <= 1) return "";
  std::string out(size_t(size), '\0');
  WideCharToMultiByte(CP_UTF8, 0, wide, -1, &out[0], size, nullptr, nullptr);
  // Drops the terminator the conversion wrote.
  out.resize(size_t(size) - 1);
  return out;
}

std::wstring Utf8ToWide(const std::string& utf8) {
  if (utf8.empty()) return L"";
  int size = MultiByteToWideChar(CP_UTF8, 0, utf8.c_str(), -1, nullptr, 0);
  // Invalid UTF-8 can make the size 0, which gives an empty string.
  if (size <= 1) return L"";
  std::wstring out(size_t(size), L'\0');
  MultiByteToWideChar(CP_UTF8, 0, utf8.c_str(), -1, &out[0], size);
  out.resize(size_t(size) - 1);
  return out;
}

std::string AnsiToUtf8(const char* ansi) {
  if (!ansi || !*ansi) return "";
  int size = MultiByteToWideChar(CP_ACP, 0, ansi, -1, nullptr, 0);
  if (size <= 1) return "";
  std::wstring wide(size_t(size), L'\0');
  MultiByteToWideChar(CP_ACP, 0, ansi, -1, &wide[0], size);
  // ANSI goes through UTF-16 to UTF-8.
  return WideToUtf8(wide.c_str());
}

}  // namespace tiff2pdf
