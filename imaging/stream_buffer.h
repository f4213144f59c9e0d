// The buffer of the C streams through which whole image files are written or read in one
// pass.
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

}  // namespace imaging
