// Text at the converter interfaces' edge: the control's ANSI and UTF-16 strings
// become the writer's UTF-8, and UTF-8 paths become UTF-16 for the file API.
#pragma once

#include <string>

namespace tiff2pdf {

// NULL gives "".
std::string AnsiToUtf8(const char* ansi);
std::string WideToUtf8(const wchar_t* wide);
std::wstring Utf8ToWide(const std::string& utf8);

}  // namespace tiff2pdf
