/*
 * Builds log lines as space-separated key=value fields, and appends each finished line to the file
 * that TripletLog::Open names.
 */
#include "TripletLog.h"

#include <windows.h>

LogLine& LogLine::Add(const char* key, const std::string& value) {
  if (!text_.empty()) text_ += ' ';
  text_ += key;
  text_ += '=';
  // Values that are empty or contain a space, tab or quote are put in double quotes, so that
  // ParseLogLine reads them as one token.
  bool quote = value.empty() || value.find_first_of(" \t\"") != std::string::npos;
  text_ += quote ? '"' + value + '"' : value;
  return *this;
}

LogLine& LogLine::Add(const char* key, long long value) { return Add(key, std::to_string(value)); }

void TripletLog::Write(const LogLine& line) const {
  if (path_.empty()) return;
  // Opened per line so that a test reads a complete log at any moment.
  HANDLE file = CreateFileA(path_.c_str(), FILE_APPEND_DATA,
                            FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr,
                            OPEN_ALWAYS, FILE_ATTRIBUTE_NORMAL, nullptr);
  // If the file cannot be opened, the line is dropped without notice.
  if (file == INVALID_HANDLE_VALUE) return;
  std::string text = line.Text() + "\n";
  DWORD written = 0;
  WriteFile(file, text.data(), static_cast<DWORD>(text.size()), &written, nullptr);
  CloseHandle(file);
}
