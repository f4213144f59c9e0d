// The buffers of the C streams through which image files are written and read.
#pragma once

#include <cstddef>
#include <cstdio>

namespace imaging {

// With the C runtime's default of a few kilobytes every strip read and every small write
// is a call into the system, which costs much where that is an emulation.
const size_t kStreamBufferBytes = size_t(1) << 20;

// Before the first read or write of the stream; a buffer that cannot be had leaves the
// stream as it was.
inline void UseLargeBuffer(FILE* file) { std::setvbuf(file, nullptr, _IOFBF, kStreamBufferBytes); }

// A stream read in pieces at many places (a TIFF's directory chain, then one frame's
// strips): every seek drops the buffer, which a large one would refill whole for a few
// bytes, while a read larger than the buffer goes to the system in one call anyway.
const size_t kSeekingStreamBufferBytes = size_t(16) << 10;

inline void UseSeekingBuffer(FILE* file) { std::setvbuf(file, nullptr, _IOFBF, kSeekingStreamBufferBytes); }

}  // namespace imaging
