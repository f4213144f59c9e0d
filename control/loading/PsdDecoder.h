// The composite image of a Photoshop document (version 1): header, colour mode data,
// image resources (resolution 1005, indexed colour count 1046), the layer section
// skipped, and the merged image data raw or PackBits at depth 8 or 16, in the modes
// grey, duotone (as grey), indexed, RGB, CMYK, multichannel and Lab. The file is read
// once into memory; every position and size is 64-bit and checked against the bytes
// present. Results are CPsdReader's: 0 (with or without a picture), -1 no file, -2
// header, -3 colour mode data, -4 resources, -6 image data, -9 no picture for the depth
// or above the pixel limit, -10/-11 ZIP, -12 another compression. Never throws.
// Portable: no windows.h.
#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

struct PsdHeader
{
    int16_t channels = -1;
    int32_t rows = -1;
    int32_t columns = -1;
    int16_t depth = -1;
    int16_t colorMode = -1;
};

struct PsdImageResources
{
    bool resolutionPresent = false;
    // Integer parts of the stored resolutions, pixels per inch.
    int16_t horizontalResolution = 0;
    int16_t verticalResolution = 0;
    // -1 when resource 1046 is absent.
    int16_t indexedColorCount = -1;
};

enum PsdColorMode
{
    PsdBitmap = 0,
    PsdGrayscale = 1,
    PsdIndexed = 2,
    PsdRgb = 3,
    PsdCmyk = 4,
    PsdMultichannel = 7,
    PsdDuotone = 8,
    PsdLab = 9,
};

class CPsdDecoder
{
public:
    // Reads and decodes the file; pixelLimit is the largest columns x rows accepted.
    int Load(const char* path, uint64_t pixelLimit);
    // The same on the file's bytes, which the decoder keeps.
    int Decode(std::vector<uint8_t> file, uint64_t pixelLimit);

    // After result 0: whether there is a picture to draw (a short raw file, a raw mode
    // without a reader and a file ending before its image data have none).
    bool HasPicture() const { return m_hasPicture; }
    uint32_t Width() const { return m_hasPicture ? static_cast<uint32_t>(m_header.columns) : 0; }
    uint32_t Height() const { return m_hasPicture ? static_cast<uint32_t>(m_header.rows) : 0; }
    // Resolution 1005 as pixels per metre (truncated), 3780 on both axes without it.
    int32_t XPixelsPerMeter() const;
    int32_t YPixelsPerMeter() const;

    // Row y of the picture, 0 the top row, as Width() pixels of blue, green, red; white
    // where the mode draws nothing. Only while HasPicture().
    void ConvertRow(uint32_t y, uint8_t* bgr) const;

    const PsdHeader& Header() const { return m_header; }
    const std::vector<uint8_t>& ColorModeData() const { return m_colorModeData; }
    const PsdImageResources& Resources() const { return m_resources; }

private:
    struct Cursor;
    bool ReadHeader(Cursor& cursor);
    void ReadColorModeData(Cursor& cursor);
    bool ReadImageResources(Cursor& cursor);
    void ReadResourceData(uint16_t id, const uint8_t* data, uint64_t size);
    int ReadImageData(Cursor& cursor, uint64_t pixelLimit);
    int ReadRawData(Cursor& cursor);
    int ReadPackBitsData(Cursor& cursor);
    // Channels the mode's drawing rule reads (up to 4), 0 for a mode without one.
    int DrawnChannels() const;
    // Sample i of plane k: a byte, or a big-endian 16-bit value.
    const uint8_t* Plane(int k) const;
    uint32_t Sample(int plane, size_t i) const;

    std::vector<uint8_t> m_file;
    PsdHeader m_header;
    std::vector<uint8_t> m_colorModeData;
    PsdImageResources m_resources;
    bool m_hasPicture = false;
    // Where the drawn channels start: in the file (raw) or in m_decoded (PackBits).
    bool m_planesInFile = false;
    size_t m_planeOffsets[4] = {};
    std::vector<uint8_t> m_decoded;
    size_t m_sampleBytes = 1;
};

// The colour of a Lab sample triple (L 0..100, a and b -128..127) as sRGB, clamped.
void PsdLabToRgb(int l, int a, int b, uint8_t rgb[3]);
