// 64-bit positioning of C streams on every platform the writer builds for.
#pragma once

#include <cstdint>
#include <cstdio>

namespace tiff2pdf {

inline int SeekStream(FILE* file, int64_t offset, int whence) {
#ifdef _WIN32
  return _fseeki64(file, offset, whence);
#else
  return fseeko(file, off_t(offset), whence);
#endif
}

inline int64_t TellStream(FILE* file) {
#ifdef _WIN32
  return _ftelli64(file);
#else
  return int64_t(ftello(file));
#endif
}

}  // namespace tiff2pdf
