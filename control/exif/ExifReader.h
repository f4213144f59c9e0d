// Turns property items into readable records: the value text by the item's EXIF type,
// and the maker note read as one TIFF-style directory (Olympus notes by their "OLYMP"
// header, every other note with Canon's meanings). Lives on the stack for one reading
// and keeps the records of the last maker note it parsed. Never throws beyond
// std::bad_alloc; reads no byte outside the items it is given.
#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

#include "ExifTag.h"

#ifdef _WIN32
namespace Gdiplus {
class Bitmap;
}
#endif

class CExifReader
{
public:
#ifdef _WIN32
    // The records of all property items of the bitmap, in GDI+'s order, fetched through
    // the property seam (ExifGdiplus.h). When GDI+ cannot list them, no records and no
    // maker-note records; the bitmap keeps GDI+'s status.
    std::vector<CExifTag> ReadAll(Gdiplus::Bitmap* bitmap);
#endif

    // The records of the items, in order, as ReadAll makes them of a bitmap's items; the
    // maker-note records are those of the items' MakerNote.
    std::vector<CExifTag> ReadItems(const std::vector<ExifTextItem>& items);

    // A record {id, "-", "", value text}. Outside a maker note the MakerNote item is
    // also parsed, and its records replace the kept maker-note records.
    CExifTag FormatValue(const ExifPropertyItem& item, bool inMakerNote);

    // The named records of a maker note's entries, in order; none for a note whose
    // directory does not fit in its bytes or whose next-directory offset is not 0.
    std::vector<CExifTag> ParseMakerNote(const uint8_t* bytes, size_t length);

    std::vector<CExifTag> GetMakerNoteTags() const { return m_makerNoteTags; }

private:
    std::vector<CExifTag> m_makerNoteTags;
};
