/*
 * Reads the property items of a TIFF, or of the TIFF block inside a JPEG's Exif APP1 segment, and
 * writes a small little-endian TIFF that carries given items. WalkFileItems finds the block with
 * FindExifBlock and wraps it in a TiffView. It checks the header with Open, then walks the first
 * directory, following the EXIF and GPS pointers one level down and copying each entry's value
 * with multi-byte elements turned little-endian. WriteTiffWithItems lays out header, 8 x 8 pixel
 * strip, one directory and a value area in that order, merging the given items by tag among its
 * own nine entries. ReadFileBytes and WriteFileBytes move whole files in binary mode.
 */
#include "ExifFiles.h"

#include <algorithm>
#include <fstream>
#include <iterator>
#include <set>

namespace {

// TIFF field sizes in bytes, indexed by field type 0 to 12; index 0 stands for no type. Rationals
// (types 5 and 10) are 8 bytes made of two 4-byte halves.
const uint32_t elementSizes[] = {0, 1, 1, 2, 4, 8, 1, 1, 2, 4, 8, 4, 8};

// Reads a TIFF held in memory; the caller keeps the bytes alive and must call Open first, since
// Open sets the byte order every read depends on.
class TiffView
{
public:
    TiffView(const uint8_t* bytes, size_t length) : m_bytes(bytes), m_length(length) {}

    // Fewer than 8 bytes fails at once, so the byte-order mark, the 42 and the first directory
    // offset can always be read.
    bool Open()
    {
        if (m_length < 8)
            return false;
        if (m_bytes[0] == 'I' && m_bytes[1] == 'I')
            m_bigEndian = false;
        else if (m_bytes[0] == 'M' && m_bytes[1] == 'M')
            m_bigEndian = true;
        else
            return false;
        return U16(2) == 42;
    }

    uint32_t FirstDirectory() const { return U32(4); }
    // Done in 64 bits, so a 32-bit offset plus a size cannot wrap around.
    bool Fits(uint64_t offset, uint64_t size) const { return offset + size <= m_length; }

    // No bounds check here: every read in Walk follows a Fits check, and Open's length test covers
    // the header reads.
    uint16_t U16(uint64_t at) const
    {
        const uint8_t* p = m_bytes + at;
        return static_cast<uint16_t>(m_bigEndian ? (p[0] << 8) | p[1] : p[0] | (p[1] << 8));
    }

    uint32_t U32(uint64_t at) const
    {
        // Built from two 16-bit halves: big-endian bytes 00 01 00 02 give a = 1, b = 2 and so
        // 0x00010002; little-endian puts b on top instead.
        const uint32_t a = U16(at), b = U16(at + 2);
        return m_bigEndian ? (a << 16) | b : a | (b << 16);
    }

    // The value's elements turned little-endian; bytes, texts and notes as stored.
    Bytes LittleEndian(uint16_t type, uint64_t at, uint64_t size) const
    {
        Bytes out(m_bytes + at, m_bytes + at + size);
        // Rationals are swapped per 4-byte half, not as one 8-byte unit: big-endian 00 00 00 01 00
        // 00 00 02 becomes 01 00 00 00 02 00 00 00, numerator then denominator. Size-1 types stay
        // as stored.
        const uint32_t swap = (type == 5 || type == 10) ? 4 : elementSizes[type];
        if (m_bigEndian && swap > 1)
            for (size_t i = 0; i + swap <= out.size(); i += swap)
                std::reverse(out.begin() + i, out.begin() + i + swap);
        return out;
    }

    // `seen` stops any directory being read twice, so looping pointers end. An entry with an
    // unknown type or a value outside the block is skipped, but an entry table running past the
    // end stops the directory.
    void Walk(uint32_t directory, bool followPointers, std::vector<FileItem>& items, std::set<uint32_t>& seen) const
    {
        if (!seen.insert(directory).second || !Fits(directory, 2))
            return;
        const uint16_t count = U16(directory);
        for (uint32_t i = 0; i < count; ++i)
        {
            // Entries are 12 bytes each after the 2-byte count: directory 8 and i = 2 give 8 + 2 +
            // 24 = 34.
            const uint64_t entry = uint64_t{directory} + 2 + 12 * uint64_t{i};
            if (!Fits(entry, 12))
                return;
            const uint16_t tag = U16(entry), type = U16(entry + 2);
            if (type == 0 || type > 12)
                continue;
            // A short with count 2 is 4 bytes and sits in the entry's last four bytes; a rational
            // with count 1 is 8 bytes, so those four bytes hold its offset instead.
            const uint64_t size = uint64_t{elementSizes[type]} * U32(entry + 4);
            const uint64_t at = size <= 4 ? entry + 8 : U32(entry + 8);
            if (!Fits(at, size))
                continue;
            items.push_back({tag, type, LittleEndian(type, at, size)});
            // Only the first directory follows 0x8769 (EXIF) and 0x8825 (GPS), whose 4-byte value
            // is the child directory's offset; the child walk gets false and goes no deeper.
            if (followPointers && (tag == 0x8769 || tag == 0x8825) && size == 4)
                Walk(U32(entry + 8), false, items, seen);
        }
    }

private:
    const uint8_t* m_bytes;
    size_t m_length;
    bool m_bigEndian = false;
};

// The TIFF block of a JPEG's "Exif" APP1 segment, or none.
bool FindExifBlock(const Bytes& file, size_t& start, size_t& length)
{
    // Segments start after the 2-byte SOI; each is FF, a marker and a big-endian length that
    // counts its own two bytes.
    size_t at = 2;
    while (at + 4 <= file.size() && file[at] == 0xFF)
    {
        const uint8_t marker = file[at + 1];
        const size_t size = (size_t{file[at + 2]} << 8) | file[at + 3];
        // Start of scan (0xDA) ends the search, since entropy-coded data follows without segment
        // framing; a length below 2 or past the file ends it too.
        if (marker == 0xDA || size < 2 || at + 2 + size > file.size())
            return false;
        if (marker == 0xE1 && size >= 8 && std::equal(file.begin() + at + 4, file.begin() + at + 10, "Exif\0\0"))
        {
            // The block follows FF E1, the length and "Exif\0\0" (2 + 2 + 6 = 10 bytes): length
            // 4096 at offset 2 gives start 12 and length 4096 - 8 = 4088.
            start = at + 10;
            length = size - 8;
            return true;
        }
        at += 2 + size;
    }
    return false;
}

// One 12-byte directory entry, written little-endian by Put16 and Put32.
void PutEntry(Bytes& out, uint16_t tag, uint16_t type, uint32_t count, uint32_t value)
{
    Put16(out, tag);
    Put16(out, type);
    Put32(out, count);
    Put32(out, value);
}

} // namespace

// A file not starting with FF D8 is read as a TIFF as it stands; a JPEG without an Exif segment,
// or a block Open rejects, gives no items.
std::vector<FileItem> WalkFileItems(const Bytes& file, bool firstDirectoryOnly)
{
    size_t start = 0, length = file.size();
    if (file.size() >= 2 && file[0] == 0xFF && file[1] == 0xD8 && !FindExifBlock(file, start, length))
        return {};
    TiffView tiff(file.data() + start, length);
    std::vector<FileItem> items;
    std::set<uint32_t> seen;
    if (tiff.Open())
        tiff.Walk(tiff.FirstDirectory(), !firstDirectoryOnly, items, seen);
    return items;
}

Bytes WriteTiffWithItems(const std::vector<FileItem>& items)
{
    // The baseline tags the writer sets itself (width, height, bits per sample, compression,
    // photometric, strip offsets, samples per pixel, rows per strip, strip byte counts); given
    // items with these ids are dropped.
    const std::set<uint32_t> own = {256, 257, 258, 259, 262, 273, 277, 278, 279};
    std::vector<FileItem> extra;
    std::copy_if(items.begin(), items.end(), std::back_inserter(extra),
                 [&](const FileItem& item) { return own.count(item.id) == 0; });
    // TIFF directories list entries in ascending tag order; the stable sort keeps items of equal
    // id in their given order.
    std::stable_sort(extra.begin(), extra.end(), [](const FileItem& a, const FileItem& b) { return a.id < b.id; });

    const uint32_t entries = static_cast<uint32_t>(own.size() + extra.size());
    // Header takes 8 bytes, pixels 64 bytes from offset 8, the directory starts at 72 and values
    // follow it: with no extra items data = 72 + 2 + 12 × 9 + 4 = 186.
    const uint32_t pixels = 8, directory = pixels + 64;
    uint32_t data = directory + 2 + 12 * entries + 4;
    Bytes out = {'I', 'I', 42, 0};
    Put32(out, directory);
    // Fills offsets 8 to 71 with 0x80, the 64 grey 8-bit samples of the picture.
    out.resize(pixels + 64, 0x80);
    Put16(out, entries);
    Bytes values;
    auto ownEntry = [&](uint16_t tag, uint16_t type, uint32_t value) { PutEntry(out, tag, type, 1, value); };
    size_t next = 0;
    // Writes each pending extra item whose id is below `tag`, so own and extra entries come out
    // merged in ascending order; `next` carries over between calls.
    auto putExtraUpTo = [&](uint32_t tag) {
        for (; next < extra.size() && extra[next].id < tag; ++next)
        {
            const FileItem& item = extra[next];
            const uint32_t size = elementSizes[item.type];
            // Bytes over element size: 16 bytes of rational give count 2; type 0 gives count 0.
            const uint32_t count = size == 0 ? 0 : static_cast<uint32_t>(item.value.size() / size);
            Put16(out, static_cast<uint16_t>(item.id));
            Put16(out, item.type);
            Put32(out, count);
            // Values of up to four bytes go inside the entry, zero-padded; longer ones go to the
            // value area at the offset they will have once appended.
            if (item.value.size() <= 4)
            {
                Bytes field = item.value;
                field.resize(4, 0);
                out.insert(out.end(), field.begin(), field.end());
            }
            else
            {
                Put32(out, data + static_cast<uint32_t>(values.size()));
                values.insert(values.end(), item.value.begin(), item.value.end());
                // Keeps every value starting on an even offset, as TIFF value offsets are
                // word-aligned.
                if (values.size() % 2)
                    values.push_back(0);
            }
        }
    };
    // Width 8, height 8, 8 bits, compression 1 (none), photometric 1 (zero is black); PutEntry
    // puts each short in the low two bytes of its field.
    const std::pair<uint16_t, uint32_t> ownShorts[] = {{256, 8}, {257, 8}, {258, 8}, {259, 1}, {262, 1}};
    for (const auto& [tag, value] : ownShorts)
    {
        putExtraUpTo(tag);
        ownEntry(tag, 3, value);
    }
    putExtraUpTo(273);
    // The one strip starts at the pixels at offset 8 and, per tag 279, is 64 bytes long.
    ownEntry(273, 4, pixels);
    putExtraUpTo(277);
    ownEntry(277, 3, 1);
    putExtraUpTo(278);
    ownEntry(278, 3, 8);
    putExtraUpTo(279);
    ownEntry(279, 4, 64);
    // Flushes every extra item left, all with ids above 279.
    putExtraUpTo(0xFFFFFFFF);
    // Next-directory offset 0: the TIFF has a single directory.
    Put32(out, 0);
    out.insert(out.end(), values.begin(), values.end());
    return out;
}

Bytes ReadFileBytes(const std::string& path)
{
    std::ifstream in(path, std::ios::binary);
    // A path that cannot be opened gives an empty result rather than an error.
    return Bytes(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

bool WriteFileBytes(const std::string& path, const Bytes& bytes)
{
    std::ofstream out(path, std::ios::binary);
    out.write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
    // Reports the stream state after the write; the file is closed when `out` goes out of scope.
    return static_cast<bool>(out);
}
