/*
 * Reads a binary 8-bit PGM; any failure returns an image with zero width and height.
 */
#include "pgm.h"

#include <fstream>

GreyImage ReadPgm(const std::string& path)
{
    GreyImage image;
    std::ifstream file(path, std::ios::binary);
    std::string magic;
    int width = 0, height = 0, maxValue = 0;
    if (!(file >> magic >> width >> height >> maxValue) || magic != "P5" || maxValue != 255 || width <= 0 ||
        height <= 0)
        return image;
    // Skips the one whitespace byte ending the header.
    file.get();
    image.pixels.resize(static_cast<size_t>(width) * static_cast<size_t>(height));
    if (!file.read(reinterpret_cast<char*>(image.pixels.data()), static_cast<std::streamsize>(image.pixels.size()))) {
        // A truncated file leaves no partial pixels.
        image.pixels.clear();
        return image;
    }
    image.width = width;
    image.height = height;
    return image;
}
