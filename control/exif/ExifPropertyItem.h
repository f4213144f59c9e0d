// A property item as GDI+ publishes it: id, length of the value in bytes, TIFF/EXIF
// type code and the value bytes, multi-byte values little-endian. The item does not
// own its value.
#pragma once

#include <cstdint>
#include <vector>

struct ExifPropertyItem
{
    uint32_t id;
    uint32_t length;
    uint16_t type;
    const void* value;
};

// An item that owns its value bytes: read from a bitmap or a file, or made by a writer.
struct ExifTextItem
{
    uint32_t id;
    uint16_t type;
    std::vector<uint8_t> bytes;

    ExifPropertyItem View() const { return {id, static_cast<uint32_t>(bytes.size()), type, bytes.data()}; }
};

enum ExifType : uint16_t
{
    ExifTypeByte = 1,
    ExifTypeAscii = 2,
    ExifTypeShort = 3,
    ExifTypeLong = 4,
    ExifTypeRational = 5,
    ExifTypeSByte = 6,
    ExifTypeUndefined = 7,
    ExifTypeSShort = 8,
    ExifTypeSLong = 9,
    ExifTypeSRational = 10,
    ExifTypeFloat = 11,
    ExifTypeDouble = 12,
};

enum ExifTagId : uint32_t
{
    ExifTagImageDescription = 0x010E,
    ExifTagArtist = 0x013B,
    ExifTagImageTitle = 0x0320,
    ExifTagThumbnailData = 0x501B,
    ExifTagCopyright = 0x8298,
    ExifTagExposureTime = 0x829A,
    ExifTagExifVersion = 0x9000,
    ExifTagMakerNote = 0x927C,
    ExifTagUserComment = 0x9286,
};
