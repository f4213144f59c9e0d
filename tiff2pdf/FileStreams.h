// 64-bit positioning of C streams on every platform the writer builds for, and the
// buffer a conversion's streams use.
#pragma once

#include <cstddef>
#include <cstdint>
#include <cstdio>

namespace tiff2pdf {

// The TIFF and PDF files of a conversion go through the C runtime's stream buffer in
// blocks of this size: with its default of a few kilobytes every strip read and every
// small write is a call into the system, which costs much where that is an emulation.
const size_t kStreamBufferBytes = size_t(1) << 20;

// Before the first read or write of the stream; a buffer that cannot be had leaves the
// stream as it was.
inline void UseLargeBuffer(FILE* file) { setvbuf(file, nullptr, _IOFBF, kStreamBufferBytes); }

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
