// Positions past 2 GiB in a stdio stream, on Windows and elsewhere.
#pragma once

#include <cstdint>
#include <cstdio>

namespace imaging {

inline bool SeekStdio(FILE* file, uint64_t pos) {
#ifdef _WIN32
  return _fseeki64(file, int64_t(pos), SEEK_SET) == 0;
#else
  return fseeko(file, off_t(pos), SEEK_SET) == 0;
#endif
}

// The stream's length; the stream is left at its end.
inline bool SizeOfStdio(FILE* file, uint64_t& size) {
#ifdef _WIN32
  if (_fseeki64(file, 0, SEEK_END) != 0) return false;
  const int64_t end = _ftelli64(file);
#else
  if (fseeko(file, 0, SEEK_END) != 0) return false;
  const int64_t end = ftello(file);
#endif
  if (end < 0) return false;
  size = uint64_t(end);
  return true;
}

}  // namespace imaging
