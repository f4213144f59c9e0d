// Flate (zlib) compression of PDF streams. A large stream is compressed in slices on
// every core, each slice primed with the 32 KB before it, and the slices joined into one
// zlib stream, which reads back as the whole input and is within a fraction of a percent
// of one stream's size.
#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

namespace tiff2pdf {

// The zlib stream of the bytes in out (its size set to the stream's); false when zlib
// failed, out then holds nothing of use. out's storage is reused when it is large enough.
bool DeflateBytes(const uint8_t* data, size_t size, std::vector<uint8_t>& out);

}  // namespace tiff2pdf
