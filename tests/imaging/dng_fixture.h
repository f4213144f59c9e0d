// A small DNG written with libtiff: a 16-bit Bayer mosaic (RGGB) of gradients with
// the tags a raw developer needs (pattern, DNG version, camera model, colour matrix).
#pragma once

#include <cstdint>
#include <string>

namespace imaging_test {
bool WriteDng(const std::string& path, uint32_t width, uint32_t height);
}  // namespace imaging_test
