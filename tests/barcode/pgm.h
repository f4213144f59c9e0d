// Binary PGM files (P5, 8-bit), as ImageMagick writes the fixtures.
#pragma once

#include <string>

#include "GreyImage.h"

// The image in the file; an empty image when it is no 8-bit P5 file.
GreyImage ReadPgm(const std::string& path);

inline GreyView ViewOf(const GreyImage& image)
{
    return {image.pixels.data(), image.pixels.size(), image.width, image.height, image.width};
}
