/*
 * Writes UTF-8 lines to stdout or stderr and turns UTF-8 text and HRESULTs into wide strings. Each
 * write converts the wide text to UTF-8, adds a bare newline and flushes the stream at once.
 */
#include "Output.h"

#include <cstdio>
#include <fcntl.h>
#include <io.h>

namespace {

std::string WideToUtf8(const std::wstring& text) {
  if (text.empty())
    return std::string();
  // The first call only measures; the second fills a string of exactly that size, so no
  // terminating zero is written or counted.
  int size = WideCharToMultiByte(CP_UTF8, 0, text.data(), static_cast<int>(text.size()), nullptr,
                                 0, nullptr, nullptr);
  std::string out(static_cast<size_t>(size), '\0');
  WideCharToMultiByte(CP_UTF8, 0, text.data(), static_cast<int>(text.size()), &out[0], size,
                      nullptr, nullptr);
  return out;
}

void Write(FILE* stream, const std::wstring& text) {
  // Lines end in '\n' alone, as the tools that read them expect.
  static const bool binary = _setmode(_fileno(stdout), _O_BINARY) != -1 &&
                             _setmode(_fileno(stderr), _O_BINARY) != -1;
  (void)binary;
  // The function-local static switches both streams to binary mode once, on the first write to
  // either; in text mode the C runtime would turn each '\n' into CR LF.
  std::string line = WideToUtf8(text);
  line += '\n';
  fwrite(line.data(), 1, line.size(), stream);
  fflush(stream);
}

}  // namespace

void PrintLine(const std::wstring& text) { Write(stdout, text); }

void PrintError(const std::wstring& text) { Write(stderr, text); }

std::wstring Utf8ToWide(const std::string& text) {
  if (text.empty())
    return std::wstring();
  // Same two-pass measure-then-fill conversion as WideToUtf8, in the other direction.
  int size = MultiByteToWideChar(CP_UTF8, 0, text.data(), static_cast<int>(text.size()), nullptr, 0);
  std::wstring out(static_cast<size_t>(size), L'\0');
  MultiByteToWideChar(CP_UTF8, 0, text.data(), static_cast<int>(text.size()), &out[0], size);
  return out;
}

std::wstring HResultText(HRESULT hr) {
  wchar_t code[16];
  // Example: E_FAIL prints as 0x80004005; the unsigned cast keeps a failure code from printing
  // with a sign.
  swprintf(code, 16, L"0x%08lX", static_cast<unsigned long>(hr));
  std::wstring text = code;
  wchar_t* message = nullptr;
  DWORD length = FormatMessageW(
      FORMAT_MESSAGE_ALLOCATE_BUFFER | FORMAT_MESSAGE_FROM_SYSTEM | FORMAT_MESSAGE_IGNORE_INSERTS,
      nullptr, static_cast<DWORD>(hr), 0, reinterpret_cast<wchar_t*>(&message), 0, nullptr);
  if (length && message) {
    std::wstring description(message, length);
    // The system text ends with a period and CR LF; trimming them gives for instance "0x80070002
    // (The system cannot find the file specified)".
    while (!description.empty() && (description.back() == L'\n' || description.back() == L'\r' ||
                                     description.back() == L' ' || description.back() == L'.'))
      description.pop_back();
    text += L" (" + description + L")";
  }
  // FORMAT_MESSAGE_ALLOCATE_BUFFER allocates with LocalAlloc, so the buffer is freed with
  // LocalFree.
  if (message)
    LocalFree(message);
  return text;
}
