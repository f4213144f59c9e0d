/*
 * Builds Photoshop-document byte images in memory for the tests. WritePsd writes the header fields
 * big-endian through PutBe16 and PutBe32. It then writes the colour-mode, resource and layer
 * sections, each behind its 32-bit length, followed by the compression code and the channel data.
 * ResourceBlock, ResolutionResource and IndexedCountResource make the bytes a caller puts into
 * PsdContent.resources, and PlanesOf turns interleaved samples into the per-channel planes
 * WritePsd expects. With compression 1 every row of every plane passes through PackBitsRow, and
 * the row byte counts are written ahead of all packed rows.
 */
#include "PsdWriter.h"

namespace psd_test {

// Keeps only the low 16 bits of value, high byte first; the casts drop anything above, so 0x12345
// gives 0x23, 0x45.
void PutBe16(std::vector<uint8_t>& out, uint32_t value)
{
    out.push_back(static_cast<uint8_t>(value >> 8));
    out.push_back(static_cast<uint8_t>(value));
}

// The high half goes first, so 300 gives 00 00 01 2C.
void PutBe32(std::vector<uint8_t>& out, uint32_t value)
{
    PutBe16(out, value >> 16);
    PutBe16(out, value & 0xFFFF);
}

// The name is a length byte plus its letters, padded so the pair has an even size: "" takes 2
// bytes and "odd" 4. The size field holds the unpadded data length, and odd data gets one pad
// byte, so 3 data bytes are stored as 4 under a size of 3.
std::vector<uint8_t> ResourceBlock(uint16_t id, const std::vector<uint8_t>& data, const std::string& name)
{
    std::vector<uint8_t> block = {'8', 'B', 'I', 'M'};
    PutBe16(block, id);
    block.push_back(static_cast<uint8_t>(name.size()));
    block.insert(block.end(), name.begin(), name.end());
    if (name.size() % 2 == 0)
        block.push_back(0);
    PutBe32(block, static_cast<uint32_t>(data.size()));
    block.insert(block.end(), data.begin(), data.end());
    if (data.size() % 2 != 0)
        block.push_back(0);
    return block;
}

// Two values of 8 bytes each make 16 data bytes, so with the empty name the block is 28 bytes;
// tests patch bytes at offsets that rely on this.
std::vector<uint8_t> ResolutionResource(uint16_t horizontal, uint16_t vertical)
{
    std::vector<uint8_t> data;
    for (uint16_t value : {horizontal, vertical})
    {
        PutBe16(data, value);
        PutBe16(data, 0);  // fraction
        PutBe16(data, 1);  // pixels per inch
        PutBe16(data, 1);  // inches
    }
    return ResourceBlock(1005, data);
}

std::vector<uint8_t> IndexedCountResource(uint16_t count)
{
    std::vector<uint8_t> data;
    PutBe16(data, count);
    return ResourceBlock(1046, data);
}

// A run of two or more equal bytes becomes header 257 - run and the byte, so a run of 5 gives
// 0xFC. A literal gets header length - 1 and stops before a pair of equal bytes, so that pair can
// open a run. Both are capped at 128, so header 128 is never written. For example, {1, 2, 3, 3, 3}
// packs to {1, 1, 2, 254, 3}.
std::vector<uint8_t> PackBitsRow(const uint8_t* row, size_t length)
{
    std::vector<uint8_t> out;
    size_t i = 0;
    while (i < length)
    {
        size_t run = 1;
        while (i + run < length && run < 128 && row[i + run] == row[i])
            ++run;
        if (run >= 2)
        {
            out.push_back(static_cast<uint8_t>(257 - run));
            out.push_back(row[i]);
            i += run;
            continue;
        }
        size_t literal = 1;
        while (i + literal < length && literal < 128 &&
               !(i + literal + 1 < length && row[i + literal] == row[i + literal + 1]))
            ++literal;
        out.push_back(static_cast<uint8_t>(literal - 1));
        out.insert(out.end(), row + i, row + i + literal);
        i += literal;
    }
    return out;
}

// With compression 1, each plane must hold rows * columns * depth / 8 bytes, because rows are read
// from it by offset without a check. Any other compression code, including undefined ones, writes
// the planes unchanged, so tests can pair such a code with raw data.
std::vector<uint8_t> WritePsd(const PsdContent& content)
{
    std::vector<uint8_t> out = {'8', 'B', 'P', 'S'};
    PutBe16(out, content.version);
    out.insert(out.end(), 6, 0);
    PutBe16(out, content.channels);
    PutBe32(out, content.rows);
    PutBe32(out, content.columns);
    PutBe16(out, content.depth);
    PutBe16(out, content.mode);
    for (const std::vector<uint8_t>* section : {&content.colorModeData, &content.resources, &content.layers})
    {
        PutBe32(out, static_cast<uint32_t>(section->size()));
        out.insert(out.end(), section->begin(), section->end());
    }
    PutBe16(out, content.compression);
    if (content.compression != 1)
    {
        for (const std::vector<uint8_t>& plane : content.planes)
            out.insert(out.end(), plane.begin(), plane.end());
        return out;
    }
    const size_t rowBytes = content.columns * (content.depth / 8u);
    std::vector<std::vector<uint8_t>> packed;
    // Rows are packed channel after channel, and all their counts in that order come before all
    // packed rows.
    for (const std::vector<uint8_t>& plane : content.planes)
        for (size_t y = 0; y < content.rows; ++y)
            packed.push_back(PackBitsRow(plane.data() + y * rowBytes, rowBytes));
    for (const std::vector<uint8_t>& row : packed)
        PutBe16(out, static_cast<uint32_t>(row.size()));
    for (const std::vector<uint8_t>& row : packed)
        out.insert(out.end(), row.begin(), row.end());
    return out;
}

// channels must not be 0, because it is the divisor. For example, {1, 2, 3, 4, 5, 6} over 3
// channels gives {1, 4}, {2, 5}, {3, 6}; at depths other than 16 only each sample's low byte is
// kept.
std::vector<std::vector<uint8_t>> PlanesOf(const std::vector<uint16_t>& samples, uint16_t channels, uint16_t depth)
{
    std::vector<std::vector<uint8_t>> planes(channels);
    for (size_t i = 0; i < samples.size(); ++i)
    {
        std::vector<uint8_t>& plane = planes[i % channels];
        if (depth == 16)
            PutBe16(plane, samples[i]);
        else
            plane.push_back(static_cast<uint8_t>(samples[i]));
    }
    return planes;
}

} // namespace psd_test
