// The file operations of a conversion, so that each platform opens its own kind of
// path: UTF-8 paths with POSIX calls here, UTF-16 through the Windows adapter.
#pragma once

#include <cstdio>
#include <string>

namespace tiff2pdf {

class FileAccess {
 public:
  virtual ~FileAccess() = default;
  virtual FILE* OpenForReading(const std::string& path) = 0;
  // A file that did not exist before, open for writing; nullptr when the name is
  // taken or the file cannot be made. Never opens an existing file.
  virtual FILE* CreateNew(const std::string& path) = 0;
  // Renames from to to, replacing a file of that name.
  virtual bool Replace(const std::string& from, const std::string& to) = 0;
  virtual void Remove(const std::string& path) = 0;
};

#ifndef _WIN32
class PosixFileAccess : public FileAccess {
 public:
  FILE* OpenForReading(const std::string& path) override;
  FILE* CreateNew(const std::string& path) override;
  bool Replace(const std::string& from, const std::string& to) override;
  void Remove(const std::string& path) override;
};
#endif

}  // namespace tiff2pdf
