/*
 * Reads EXIF items from a JPEG's APP1 segment or a TIFF buffer, and writes items back into either.
 * On the read path, TiffReader walks the first directory, the EXIF and GPS sub-directories and the
 * thumbnail directory, and returns every value with its elements little-endian. On the write path,
 * SortItems keeps the last item of each id and sends it to a directory chosen by ExifDirectoryOf.
 * AppendDirectories then lays out the first directory, then the EXIF one, then the GPS one,
 * computing the pointer offsets from DirectorySize before anything is written. PutJpegExifItems
 * replaces the EXIF segment. PutTiffExifItems appends a new first directory and repoints the
 * header to it.
 */
#include "ExifFileItems.h"

#include <algorithm>
#include <cstring>
#include <map>
#include <set>

namespace {

// Bytes per element by type code 0 to 12; other codes have none.
const uint32_t elementSizes[] = {0, 1, 1, 2, 4, 8, 1, 1, 2, 4, 8, 4, 8};

// These tags hold offsets of sub-directories. ExifDirectoryOf refuses them as items, so only the
// writer sets them.
const uint16_t kExifPointer = 0x8769;
const uint16_t kGpsPointer = 0x8825;
const uint16_t kInteropPointer = 0xA005;
const uint16_t kThumbnailOffset = 0x0201;
const uint16_t kThumbnailLength = 0x0202;
// A segment's 16-bit length counts its own two bytes, so at most 65533 data bytes follow it.
const size_t kMaxSegmentData = 65533;
const uint8_t kExifHeader[6] = {'E', 'x', 'i', 'f', 0, 0};

// The thumbnail directory's tags by the ids GDI+ gives them.
const std::map<uint16_t, uint32_t> thumbnailIds = {
    {0x0100, 0x5020}, {0x0101, 0x5021}, {0x0102, 0x5022}, {0x0103, 0x5023}, {0x0106, 0x5024}, {0x010E, 0x5025},
    {0x010F, 0x5026}, {0x0110, 0x5027}, {0x0111, 0x5028}, {0x0112, 0x5029}, {0x0115, 0x502A}, {0x0116, 0x502B},
    {0x0117, 0x502C}, {0x011A, 0x502D}, {0x011B, 0x502E}, {0x011C, 0x502F}, {0x0128, 0x5030}, {0x012D, 0x5031},
    {0x0131, 0x5032}, {0x0132, 0x5033}, {0x013B, 0x5034}, {0x013E, 0x5035}, {0x013F, 0x5036}, {0x0211, 0x5037},
    {0x0212, 0x5038}, {0x0213, 0x5039}, {0x0214, 0x503A}, {0x8298, 0x503B},
};

// Tags the writer of the pixels sets itself.
const std::set<uint32_t> pixelTags = {
    0x00FE, 0x00FF, 0x0100, 0x0101, 0x0102, 0x0103, 0x0106, 0x0107, 0x0108, 0x0109, 0x010A, 0x0111,
    0x0115, 0x0116, 0x0117, 0x0118, 0x0119, 0x011A, 0x011B, 0x011C, 0x0120, 0x0121, 0x0128, 0x013D,
    0x0140, 0x0142, 0x0143, 0x0144, 0x0145, 0x0152, 0x0153, 0x0201, 0x0202, 0x0212,
};

// A code past the table gives 0, which every caller treats as an unknown type.
uint32_t ElementSize(uint16_t type)
{
    return type < sizeof elementSizes / sizeof elementSizes[0] ? elementSizes[type] : 0;
}

// A TIFF structure in a buffer, either byte order; every read is checked by the caller.
class TiffReader
{
public:
    // The reader keeps a pointer to the bytes and does not copy them; they must outlive it.
    TiffReader(const uint8_t* bytes, size_t length) : m_bytes(bytes), m_length(length) {}

    bool Open()
    {
        // The structure starts with "II" or "MM" for the byte order, followed by 42 in that order.
        if (m_length < 8 || !(m_bytes[0] == m_bytes[1] && (m_bytes[0] == 'I' || m_bytes[0] == 'M')))
            return false;
        m_bigEndian = m_bytes[0] == 'M';
        return U16(2) == 42;
    }

    bool BigEndian() const { return m_bigEndian; }
    // at is checked first, so length - at cannot wrap. With length 100 and at 96, a size of 4 fits
    // and a size of 5 does not.
    bool Fits(uint64_t at, uint64_t size) const { return at <= m_length && size <= m_length - at; }

    uint16_t U16(uint64_t at) const
    {
        const uint8_t* p = m_bytes + at;
        // The bytes 0x12 0x34 give 0x1234 big-endian and 0x3412 little-endian.
        return static_cast<uint16_t>(m_bigEndian ? (p[0] << 8) | p[1] : p[0] | (p[1] << 8));
    }

    uint32_t U32(uint64_t at) const
    {
        const uint32_t a = U16(at), b = U16(at + 2);
        return m_bigEndian ? (a << 16) | b : a | (b << 16);
    }

    // The value's elements little-endian; bytes, texts and notes as stored.
    std::vector<uint8_t> LittleEndian(uint16_t type, uint64_t at, uint64_t size) const
    {
        std::vector<uint8_t> out(m_bytes + at, m_bytes + at + size);
        // Rationals are pairs of 4-byte numbers, so each half is reversed on its own, not the
        // whole 8 bytes.
        const uint32_t swap = (type == ExifTypeRational || type == ExifTypeSRational) ? 4 : ElementSize(type);
        if (m_bigEndian && swap > 1)
            for (size_t i = 0; i + swap <= out.size(); i += swap)
                std::reverse(out.begin() + static_cast<std::ptrdiff_t>(i),
                             out.begin() + static_cast<std::ptrdiff_t>(i + swap));
        return out;
    }

    // The directory's entries that fit, and its link to the next directory (0 when none
    // or it does not fit). False when the directory's count does not fit.
    bool ReadDirectory(uint32_t at, std::vector<ExifTextItem>& items, uint32_t* next) const
    {
        *next = 0;
        if (!Fits(at, 2))
            return false;
        const uint16_t count = U16(at);
        for (uint32_t i = 0; i < count; ++i)
        {
            const uint64_t entry = uint64_t{at} + 2 + 12 * uint64_t{i};
            // An entry running past the buffer ends the walk but keeps the entries read so far;
            // next stays 0.
            if (!Fits(entry, 12))
                return true;
            const uint16_t tag = U16(entry), type = U16(entry + 2);
            // The size is computed in 64 bits, so a 32-bit count times 8 bytes cannot overflow.
            const uint64_t size = uint64_t{ElementSize(type)} * U32(entry + 4);
            if (ElementSize(type) == 0)
                continue;
            // Values of up to four bytes sit in the entry's own value field; longer ones are at
            // the stored offset. A 3-byte ASCII text is inline, a 20-byte one is not.
            const uint64_t value = size <= 4 ? entry + 8 : U32(entry + 8);
            if (!Fits(value, size))
                continue;
            items.push_back({tag, type, LittleEndian(type, value, size)});
        }
        // Reached only when every entry fit.
        const uint64_t link = uint64_t{at} + 2 + 12 * uint64_t{count};
        if (Fits(link, 4))
            *next = U32(link);
        return true;
    }

private:
    const uint8_t* m_bytes;
    size_t m_length;
    bool m_bigEndian = false;
};

uint32_t LongValue(const ExifTextItem& item)
{
    // A 2-byte SHORT is read as a number; other sizes under four bytes give 0. Longer values give
    // their first four bytes. The bytes are already little-endian from TiffReader::LittleEndian.
    if (item.bytes.size() < 4)
        return item.bytes.size() == 2 ? uint32_t{item.bytes[0]} | (uint32_t{item.bytes[1]} << 8) : 0;
    return uint32_t{item.bytes[0]} | (uint32_t{item.bytes[1]} << 8) | (uint32_t{item.bytes[2]} << 16) |
           (uint32_t{item.bytes[3]} << 24);
}

const ExifTextItem* Find(const std::vector<ExifTextItem>& items, uint32_t id)
{
    for (const ExifTextItem& item : items)
        if (item.id == id)
            return &item;
    return nullptr;
}

// A sub-directory's items, once for each offset: a loop of pointers reads nothing twice.
void ReadSubDirectory(const TiffReader& tiff, const std::vector<ExifTextItem>& parent, uint32_t pointer,
                      std::set<uint32_t>& seen, std::vector<ExifTextItem>& items)
{
    const ExifTextItem* link = Find(parent, pointer);
    uint32_t next = 0;
    // set::insert reports whether the offset is new, so a directory already read is not read
    // again.
    if (link != nullptr && seen.insert(LongValue(*link)).second)
        tiff.ReadDirectory(LongValue(*link), items, &next);
}

// The thumbnail directory's items by their thumbnail ids, with the JPEG bytes it points to.
void ReadThumbnail(const TiffReader& tiff, uint32_t at, std::set<uint32_t>& seen, std::vector<ExifTextItem>& items)
{
    std::vector<ExifTextItem> entries;
    uint32_t next = 0;
    // A link of 0 means there is no thumbnail directory.
    if (at == 0 || !seen.insert(at).second || !tiff.ReadDirectory(at, entries, &next))
        return;
    for (ExifTextItem& entry : entries)
    {
        auto id = thumbnailIds.find(static_cast<uint16_t>(entry.id));
        if (id != thumbnailIds.end())
            items.push_back({id->second, entry.type, std::move(entry.bytes)});
        else if (entry.id == kThumbnailOffset || entry.id == kThumbnailLength)
            items.push_back(std::move(entry));
    }
    // Both are looked up among all the items collected so far.
    const ExifTextItem* offset = Find(items, kThumbnailOffset);
    const ExifTextItem* length = Find(items, kThumbnailLength);
    // The JPEG bytes are taken only when the whole offset and length range lies inside the buffer.
    if (offset != nullptr && length != nullptr && tiff.Fits(LongValue(*offset), LongValue(*length)))
        items.push_back({ExifTagThumbnailData, ExifTypeByte,
                         tiff.LittleEndian(ExifTypeByte, LongValue(*offset), LongValue(*length))});
}

std::vector<ExifTextItem> ReadTiffItems(const uint8_t* bytes, size_t length)
{
    std::vector<ExifTextItem> items;
    TiffReader tiff(bytes, length);
    if (!tiff.Open())
        return items;
    // The first directory's offset is seeded, so a pointer back to it is not followed.
    std::set<uint32_t> seen = {tiff.U32(4)};
    uint32_t thumbnail = 0;
    if (!tiff.ReadDirectory(tiff.U32(4), items, &thumbnail))
        return items;
    // The copy is needed because ReadSubDirectory appends to items while it holds a pointer found
    // in the parent list; appending can reallocate that vector.
    const std::vector<ExifTextItem> first = items;
    ReadSubDirectory(tiff, first, kExifPointer, seen, items);
    ReadSubDirectory(tiff, first, kGpsPointer, seen, items);
    ReadThumbnail(tiff, thumbnail, seen, items);
    return items;
}

uint16_t Big16(const uint8_t* p)
{
    return static_cast<uint16_t>((p[0] << 8) | p[1]);
}

bool IsExifSegment(const uint8_t* bytes, size_t at, size_t size)
{
    // The caller passes the segment's length field, so 8 covers the two length bytes plus the six
    // header bytes that follow.
    return bytes[at + 1] == 0xE1 && size >= 8 && std::memcmp(bytes + at + 4, kExifHeader, 6) == 0;
}

// A marker segment of a JPEG: where it starts and its length with the marker.
struct Segment
{
    size_t at;
    size_t length;
    uint8_t marker;
};

// The segments before the scan, in order; stops at the first that does not fit.
std::vector<Segment> SegmentsBeforeScan(const uint8_t* bytes, size_t length)
{
    std::vector<Segment> segments;
    // The walk starts after the two SOI bytes.
    size_t at = 2;
    while (at + 4 <= length && bytes[at] == 0xFF)
    {
        const uint8_t marker = bytes[at + 1];
        // SOS (start of scan) or EOI (end of image) ends the header segments.
        if (marker == 0xDA || marker == 0xD9)
            break;
        const size_t size = Big16(bytes + at + 2);
        // A length counts itself. With at 2 and a length of 16, the segment takes 18 bytes and the
        // next one starts at 20.
        if (size < 2 || size > length - at - 2)
            break;
        segments.push_back({at, size + 2, marker});
        at += 2 + size;
    }
    return segments;
}

bool IsJpeg(const uint8_t* bytes, size_t length)
{
    return length >= 4 && bytes[0] == 0xFF && bytes[1] == 0xD8;
}

void Put16(std::vector<uint8_t>& out, uint16_t value)
{
    out.push_back(static_cast<uint8_t>(value));
    out.push_back(static_cast<uint8_t>(value >> 8));
}

void Put32(std::vector<uint8_t>& out, uint32_t value)
{
    Put16(out, static_cast<uint16_t>(value));
    Put16(out, static_cast<uint16_t>(value >> 16));
}

void Set32(std::vector<uint8_t>& out, size_t at, uint32_t value)
{
    for (int i = 0; i < 4; ++i)
        out[at + i] = static_cast<uint8_t>(value >> (8 * i));
}

// One little-endian directory entry: a new item, or an entry kept as the file holds it.
struct Entry
{
    uint16_t tag;
    std::vector<uint8_t> raw;  // a kept entry's 12 bytes; empty for a new item
    const ExifTextItem* item;
};

// Bytes a directory of these entries takes with the values that follow it.
uint64_t DirectorySize(const std::vector<Entry>& entries)
{
    // The size is the count (2 bytes), 12 bytes for each entry and the 4-byte link, plus new
    // out-of-line values padded to even. Two entries with one 10-byte value take 2+24+4+10 = 40
    // bytes; a 5-byte value would add 6.
    uint64_t size = 2 + 12 * uint64_t{entries.size()} + 4;
    for (const Entry& entry : entries)
        if (entry.raw.empty() && entry.item->bytes.size() > 4)
            size += (entry.item->bytes.size() + 1) & ~size_t{1};
    return size;
}

// Appends the directory and its values; offsets count from origin.
void AppendDirectory(std::vector<uint8_t>& out, size_t origin, std::vector<Entry> entries, uint32_t next)
{
    // TIFF directories list tags in ascending order. The sort is stable, so equal tags keep their
    // input order.
    std::stable_sort(entries.begin(), entries.end(), [](const Entry& a, const Entry& b) { return a.tag < b.tag; });
    const size_t start = out.size();
    // The first value lands right after the link, as an offset from origin.
    uint64_t value = start - origin + 2 + 12 * uint64_t{entries.size()} + 4;
    std::vector<uint8_t> values;
    Put16(out, static_cast<uint16_t>(entries.size()));
    for (const Entry& entry : entries)
    {
        if (!entry.raw.empty())
        {
            out.insert(out.end(), entry.raw.begin(), entry.raw.end());
            continue;
        }
        const ExifTextItem& item = *entry.item;
        Put16(out, entry.tag);
        Put16(out, item.type);
        // ExifDirectoryOf guarantees a known type and whole elements, so the division is exact and
        // nonzero.
        Put32(out, static_cast<uint32_t>(item.bytes.size() / ElementSize(item.type)));
        if (item.bytes.size() <= 4)
        {
            // Inline values are left-justified in the field and zero-padded to four bytes.
            std::vector<uint8_t> field = item.bytes;
            field.resize(4, 0);
            out.insert(out.end(), field.begin(), field.end());
            continue;
        }
        Put32(out, static_cast<uint32_t>(value + values.size()));
        values.insert(values.end(), item.bytes.begin(), item.bytes.end());
        // Each value is padded to an even length, matching DirectorySize.
        if (values.size() % 2)
            values.push_back(0);
    }
    Put32(out, next);
    out.insert(out.end(), values.begin(), values.end());
}

// A LONG item holding an offset, for the directory pointers.
ExifTextItem PointerItem(uint16_t tag, uint64_t offset)
{
    // The offset is truncated to 32 bits, as the field holds.
    ExifTextItem item{tag, ExifTypeLong, {}};
    Put32(item.bytes, static_cast<uint32_t>(offset));
    return item;
}

// The items by the directory they go to.
struct SortedItems
{
    // These are pointers into the caller's items, which must outlive them.
    std::vector<const ExifTextItem*> image, exif, gps;
    bool Empty() const { return image.empty() && exif.empty() && gps.empty(); }
};

SortedItems SortItems(const std::vector<ExifTextItem>& items, bool withMakerNote)
{
    SortedItems sorted;
    std::set<uint32_t> taken;
    // A later item replaces an earlier one of its id, as in a bitmap.
    for (auto item = items.rbegin(); item != items.rend(); ++item)
    {
        // Walking backwards, the first item seen for an id is the last one given, and earlier
        // duplicates are skipped. Without withMakerNote the maker note is dropped as well.
        if (!taken.insert(item->id).second || (!withMakerNote && item->id == ExifTagMakerNote))
            continue;
        switch (ExifDirectoryOf(*item))
        {
        case ExifDirectory::Image:
            // Inserting at the front restores the original order. Items A1, B, A2 give [A2], then
            // [B, A2].
            sorted.image.insert(sorted.image.begin(), &*item);
            break;
        case ExifDirectory::Exif:
            sorted.exif.insert(sorted.exif.begin(), &*item);
            break;
        case ExifDirectory::Gps:
            sorted.gps.insert(sorted.gps.begin(), &*item);
            break;
        case ExifDirectory::Skipped:
            break;
        }
    }
    return sorted;
}

std::vector<Entry> EntriesOf(const std::vector<const ExifTextItem*>& items)
{
    std::vector<Entry> entries;
    for (const ExifTextItem* item : items)
        entries.push_back({static_cast<uint16_t>(item->id), {}, item});
    return entries;
}

// Appends the first directory (given entries plus the pointers the others need) and the
// EXIF and GPS directories after it; offsets count from origin.
void AppendDirectories(std::vector<uint8_t>& out, size_t origin, std::vector<Entry> first, const SortedItems& sorted,
                       uint32_t next)
{
    const std::vector<Entry> exif = EntriesOf(sorted.exif);
    const std::vector<Entry> gps = EntriesOf(sorted.gps);
    // A pointer entry kept from the file is removed before the new one is added, so the tag does
    // not appear twice.
    const auto dropTag = [&first](uint16_t tag) {
        first.erase(std::remove_if(first.begin(), first.end(), [tag](const Entry& e) { return e.tag == tag; }),
                    first.end());
    };
    // The entries point at these items, so their values can be filled in after the sizes are
    // known. Pointer values are 4 bytes inline, so DirectorySize does not depend on them.
    ExifTextItem exifPointer{}, gpsPointer{};
    if (!exif.empty())
    {
        dropTag(kExifPointer);
        first.push_back({kExifPointer, {}, &exifPointer});
    }
    if (!gps.empty())
    {
        dropTag(kGpsPointer);
        first.push_back({kGpsPointer, {}, &gpsPointer});
    }
    // The EXIF directory follows the first directory and its values, and the GPS directory follows
    // the EXIF one. With out at 14 bytes and origin 6, a first directory of three inline entries
    // (42 bytes) puts EXIF at 8 + 42 = 50.
    const uint64_t exifAt = out.size() - origin + DirectorySize(first);
    const uint64_t gpsAt = exifAt + (exif.empty() ? 0 : DirectorySize(exif));
    exifPointer = PointerItem(kExifPointer, exifAt);
    gpsPointer = PointerItem(kGpsPointer, gpsAt);
    AppendDirectory(out, origin, first, next);
    if (!exif.empty())
        AppendDirectory(out, origin, exif, 0);
    if (!gps.empty())
        AppendDirectory(out, origin, gps, 0);
}

// "Exif\0\0" and a little-endian TIFF structure of the items.
std::vector<uint8_t> MakeExifBlock(const SortedItems& sorted)
{
    std::vector<uint8_t> block(kExifHeader, kExifHeader + 6);
    const size_t origin = block.size();
    // "II", 42, and first-directory offset 8, which is right after these eight bytes.
    block.insert(block.end(), {'I', 'I', 42, 0, 8, 0, 0, 0});
    AppendDirectories(block, origin, EntriesOf(sorted.image), sorted, 0);
    return block;
}

} // namespace

ExifDirectory ExifDirectoryOf(const ExifTextItem& item)
{
    const uint32_t size = ElementSize(item.type);
    // Refused items are those with an unknown type, no bytes, a partial element, more than 2^32
    // elements, an id above 16 bits, an id in the thumbnail range 0x5000..0x5FFF, a pixel tag, or
    // a pointer tag.
    if (size == 0 || item.bytes.empty() || item.bytes.size() % size != 0 || item.bytes.size() / size > 0xFFFFFFFFu ||
        item.id > 0xFFFF || (item.id >= 0x5000 && item.id <= 0x5FFF) || pixelTags.count(item.id) != 0 ||
        item.id == kExifPointer || item.id == kGpsPointer || item.id == kInteropPointer)
        return ExifDirectory::Skipped;
    if (item.id < 0x0020)
        return ExifDirectory::Gps;
    // Ids in these ranges go to the EXIF directory; the rest go to the first one.
    const bool exif = (item.id >= 0x829A && item.id <= 0x829D) || (item.id >= 0x8822 && item.id <= 0x8832) ||
                      (item.id >= 0x9000 && item.id <= 0x9FFF) || (item.id >= 0xA000 && item.id <= 0xAFFF);
    return exif ? ExifDirectory::Exif : ExifDirectory::Image;
}

std::vector<ExifTextItem> ReadJpegExifItems(const uint8_t* bytes, size_t length)
{
    if (bytes == nullptr || !IsJpeg(bytes, length))
        return {};
    // Only the first EXIF segment is read. The TIFF data starts 10 bytes in: 2 marker bytes, 2
    // length bytes and the 6-byte header.
    for (const Segment& segment : SegmentsBeforeScan(bytes, length))
        if (IsExifSegment(bytes, segment.at, segment.length - 2))
            return ReadTiffItems(bytes + segment.at + 10, segment.length - 10);
    return {};
}

bool PutJpegExifItems(std::vector<uint8_t>& jpeg, const std::vector<ExifTextItem>& items)
{
    if (!IsJpeg(jpeg.data(), jpeg.size()))
        return false;
    SortedItems sorted = SortItems(items, true);
    // With nothing writable, the JPEG stays unchanged and the call succeeds.
    if (sorted.Empty())
        return true;
    std::vector<uint8_t> block = MakeExifBlock(sorted);
    // A block too large with the maker note is rebuilt without it. If it is still too large, the
    // call returns false and the JPEG is unchanged.
    if (block.size() > kMaxSegmentData)
        block = MakeExifBlock(sorted = SortItems(items, false));
    if (block.size() > kMaxSegmentData)
        return false;
    const std::vector<Segment> segments = SegmentsBeforeScan(jpeg.data(), jpeg.size());
    std::vector<uint8_t> out(jpeg.begin(), jpeg.begin() + 2);
    size_t copied = 2;
    bool placed = false;
    const auto place = [&]() {
        // The big-endian length counts its own two bytes plus the block.
        out.insert(out.end(), {0xFF, 0xE1, static_cast<uint8_t>((block.size() + 2) >> 8),
                               static_cast<uint8_t>(block.size() + 2)});
        out.insert(out.end(), block.begin(), block.end());
        placed = true;
    };
    for (const Segment& segment : segments)
    {
        // The new segment goes before the first segment that is not APP0. SOI, APP0, old APP1
        // EXIF, DQT becomes SOI, APP0, new APP1, DQT; the old EXIF segment is left out below.
        if (!placed && segment.marker != 0xE0)
            place();
        if (!IsExifSegment(jpeg.data(), segment.at, segment.length - 2))
            out.insert(out.end(), jpeg.begin() + static_cast<std::ptrdiff_t>(segment.at),
                       jpeg.begin() + static_cast<std::ptrdiff_t>(segment.at + segment.length));
        // Everything from the end of the last header segment on, including the scan, is copied
        // unchanged afterwards.
        copied = segment.at + segment.length;
    }
    if (!placed)
        place();
    out.insert(out.end(), jpeg.begin() + static_cast<std::ptrdiff_t>(copied), jpeg.end());
    jpeg.swap(out);
    return true;
}

bool PutTiffExifItems(std::vector<uint8_t>& tiff, const std::vector<ExifTextItem>& items)
{
    TiffReader reader(tiff.data(), tiff.size());
    // Only little-endian files are accepted, because the directories are written little-endian.
    if (!reader.Open() || reader.BigEndian())
        return false;
    const SortedItems sorted = SortItems(items, true);
    if (sorted.Empty())
        return true;
    const uint32_t first = reader.U32(4);
    if (!reader.Fits(first, 2))
        return false;
    const uint16_t count = reader.U16(first);
    // The whole first directory and its link must lie inside the buffer.
    if (!reader.Fits(uint64_t{first} + 2, 12 * uint64_t{count} + 4))
        return false;
    std::set<uint16_t> replaced;
    for (const ExifTextItem* item : sorted.image)
        replaced.insert(static_cast<uint16_t>(item->id));
    std::vector<Entry> entries = EntriesOf(sorted.image);
    for (uint32_t i = 0; i < count; ++i)
    {
        const size_t at = first + 2 + 12 * size_t{i};
        const uint16_t tag = reader.U16(at);
        if (replaced.count(tag) == 0)
            entries.push_back({tag, std::vector<uint8_t>(tiff.begin() + static_cast<std::ptrdiff_t>(at),
                                                          tiff.begin() + static_cast<std::ptrdiff_t>(at + 12)),
                               nullptr});
    }
    // The link is carried over, so the directories after the first stay reachable.
    const uint32_t next = reader.U32(first + 2 + 12 * size_t{count});
    std::vector<uint8_t> out = tiff;
    // The new directory starts on an even offset.
    if (out.size() % 2)
        out.push_back(0);
    const size_t directory = out.size();
    AppendDirectories(out, 0, entries, sorted, next);
    // Every offset must fit in 32 bits.
    if (out.size() > 0xFFFFFFFFu)
        return false;
    // The header now points to the new directory; the old one stays in the file but is no longer
    // referenced.
    Set32(out, 4, static_cast<uint32_t>(directory));
    tiff.swap(out);
    return true;
}
