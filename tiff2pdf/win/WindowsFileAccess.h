// File operations of a conversion on Windows: UTF-8 paths opened as UTF-16, new
// files created exclusively, the finished file moved over the target.
#pragma once

#include "FileAccess.h"

namespace tiff2pdf {

class WindowsFileAccess : public FileAccess {
 public:
  FILE* OpenForReading(const std::string& path) override;
  FILE* CreateNew(const std::string& path) override;
  bool Replace(const std::string& from, const std::string& to) override;
  void Remove(const std::string& path) override;
};

// The whole file; false when it cannot be read.
bool ReadWholeFile(const std::wstring& path, std::string& bytes);

}  // namespace tiff2pdf
