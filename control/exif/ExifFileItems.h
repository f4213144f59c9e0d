// EXIF items in image files, for where GDI+ neither reads nor writes them: the items of a
// JPEG's EXIF block as GDI+ publishes them, and items written into the EXIF block of a
// JPEG or into the first directory of a TIFF. Plain C++17; reads no byte outside the
// buffers it is given and never throws beyond std::bad_alloc.
#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

#include "ExifPropertyItem.h"

// The items of the JPEG's "Exif" APP1 segment in GDI+'s numbering: the first directory,
// its EXIF and GPS directories (the pointers kept as items), and the thumbnail directory
// as the thumbnail ids (0x5020 to 0x503B), its JPEG bytes as ThumbnailData (0x501B).
// Values little-endian, maker notes as stored. None for a file that is no JPEG or has no
// such segment; entries that do not fit in the segment are left out.
std::vector<ExifTextItem> ReadJpegExifItems(const uint8_t* bytes, size_t length);

// The directory an item is written to; Skipped for GDI+'s own ids (0x5000 to 0x5FFF),
// the directory pointers, the tags that describe the written pixels themselves (size,
// samples, compression, strips, tiles, resolution, colour map) and malformed items.
enum class ExifDirectory
{
    Skipped,
    Image,
    Exif,
    Gps,
};
ExifDirectory ExifDirectoryOf(const ExifTextItem& item);

// Replaces the JPEG's EXIF block by one holding the items (its other segments and the
// picture stay), placed after the start of image and any APP0 segments. A block beyond
// the 64 KB of a segment leaves out the maker note. Items that are all skipped change
// nothing. False, the bytes unchanged, when they are no JPEG or the block still does not
// fit.
bool PutJpegExifItems(std::vector<uint8_t>& jpeg, const std::vector<ExifTextItem>& items);

// Gives the little-endian TIFF a new first directory, appended to the file: its own
// entries, those of the items' tags replaced by the items, the EXIF and GPS items in
// directories of their own, and the old next-directory link, so later pages stay. Items
// that are all skipped change nothing. False, the bytes unchanged, for a big-endian or
// unreadable TIFF, or when the file would pass 4 GB.
bool PutTiffExifItems(std::vector<uint8_t>& tiff, const std::vector<ExifTextItem>& items);
