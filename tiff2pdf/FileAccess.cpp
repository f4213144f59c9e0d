/*
 * POSIX version of FileAccess over stdio and file descriptors, built only when _WIN32 is not
 * defined.
 */
#include "FileAccess.h"

#ifndef _WIN32
#include <fcntl.h>
#include <unistd.h>

#include <cstdio>

namespace tiff2pdf {

FILE* PosixFileAccess::OpenForReading(const std::string& path) { return fopen(path.c_str(), "rb"); }

FILE* PosixFileAccess::CreateNew(const std::string& path) {
  // O_EXCL makes open fail when the name exists, so an existing file is never truncated.
  int fd = open(path.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0644);
  if (fd < 0) return nullptr;
  FILE* file = fdopen(fd, "wb");
  // Closing the descriptor when fdopen fails keeps it from leaking.
  if (!file) close(fd);
  return file;
}

bool PosixFileAccess::Replace(const std::string& from, const std::string& to) {
  return rename(from.c_str(), to.c_str()) == 0;
}

void PosixFileAccess::Remove(const std::string& path) { unlink(path.c_str()); }

}  // namespace tiff2pdf
#endif
