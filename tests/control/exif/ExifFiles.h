// Test support: property items taken from real files the way GDI+ publishes them
// (numbered by tag, values little-endian, maker notes as stored), and a small TIFF
// writer that puts items into the first directory of an 8 x 8 grey picture.
#pragma once

#include <string>
#include <vector>

#include "ExifBytes.h"

struct FileItem
{
    uint32_t id;
    uint16_t type;
    Bytes value;

    ExifPropertyItem Item() const { return {id, static_cast<uint32_t>(value.size()), type, value.data()}; }
};

inline bool operator==(const FileItem& a, const FileItem& b)
{
    return a.id == b.id && a.type == b.type && a.value == b.value;
}

// The items of a JPEG's EXIF block or of a TIFF: the first directory, and unless
// `firstDirectoryOnly` the EXIF and GPS directories it points to. Empty when the file
// carries none.
std::vector<FileItem> WalkFileItems(const Bytes& file, bool firstDirectoryOnly);

// A little-endian TIFF of an 8 x 8 grey picture whose first directory holds its own
// entries and the given items (items of the picture's own tags are left out).
Bytes WriteTiffWithItems(const std::vector<FileItem>& items);

Bytes ReadFileBytes(const std::string& path);
bool WriteFileBytes(const std::string& path, const Bytes& bytes);
