// A small writer of Photoshop documents for the tests: any header, the sections as
// given, and planar channel data written raw or PackBits-compressed row by row. It
// makes the modes ImageMagick cannot write (CMYK, Lab, multichannel, duotone) and the
// malformed files, where a declared length may differ from the bytes that follow.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace psd_test {

struct PsdContent
{
    uint16_t version = 1;
    uint16_t channels = 3;
    uint32_t rows = 1;
    uint32_t columns = 1;
    uint16_t depth = 8;
    uint16_t mode = 3;
    std::vector<uint8_t> colorModeData;
    // Resource blocks, as ResourceBlock makes them.
    std::vector<uint8_t> resources;
    std::vector<uint8_t> layers;
    uint16_t compression = 0;
    // One plane per channel: rows x columns samples, big-endian at depth 16.
    std::vector<std::vector<uint8_t>> planes;
};

std::vector<uint8_t> ResourceBlock(uint16_t id, const std::vector<uint8_t>& data, const std::string& name = "");
// Resource 1005 with the integer parts given and the format's fraction and units.
std::vector<uint8_t> ResolutionResource(uint16_t horizontal, uint16_t vertical);
std::vector<uint8_t> IndexedCountResource(uint16_t count);

// Rows of one channel as PackBits: runs of repeated bytes and literal stretches.
std::vector<uint8_t> PackBitsRow(const uint8_t* row, size_t length);

// The document: header, the three length-prefixed sections, then the image data.
std::vector<uint8_t> WritePsd(const PsdContent& content);

// Planes of a pixel list: samples[i * channels + k] is channel k of pixel i.
std::vector<std::vector<uint8_t>> PlanesOf(const std::vector<uint16_t>& samples, uint16_t channels, uint16_t depth);

void PutBe16(std::vector<uint8_t>& out, uint32_t value);
void PutBe32(std::vector<uint8_t>& out, uint32_t value);

} // namespace psd_test
