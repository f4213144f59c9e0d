// Flate (zlib) compression of large buffers: PDF streams and deflated TIFF strips. A large
// buffer is compressed in slices on every core, each slice primed with the 32 KB before
// it, and the slices joined into one zlib stream, which reads back as the whole input and
// is within a fraction of a percent of one stream's size. Never throws.
#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

namespace imaging {

// The zlib stream of the bytes in out (its size set to the stream's); false when zlib
// failed or out cannot be allocated, out then holds nothing of use. out's storage is
// reused when it is large enough. A thread that cannot be started leaves its slices to
// the threads that run, down to the caller's alone.
bool DeflateBytes(const uint8_t* data, size_t size, std::vector<uint8_t>& out);

}  // namespace imaging
