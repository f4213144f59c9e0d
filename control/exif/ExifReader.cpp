/*
 * Formats EXIF property items as text records and reads a maker note as a single directory of
 * 12-byte entries. ReadItems clears the kept maker-note records, formats each item through
 * FormatValue and lets CExifTag::Describe name it. FormatValue takes the value text from
 * ValueText, chosen by type code. For a top-level MakerNote item of type UNDEFINED it also calls
 * ParseMakerNote, whose records replace m_makerNoteTags. ParseMakerNote walks the
 * MakerNoteDirectory entries in index order, formats each with inMakerNote set, and passes it to
 * DescribeOlympusTag or ExpandCanonTag depending on the directory's header.
 */
#include "ExifReader.h"

#include <cmath>
#include <cstdio>
#include <string>

#include "Base64.h"
#include "ExifLittleEndian.h"

namespace {

// Bytes per element by type code 0 to 12; other codes have none.
const uint32_t elementSizes[] = {0, 1, 1, 2, 4, 8, 1, 1, 2, 4, 8, 4, 8};
// Type codes above this would index past elementSizes, so Entry rejects them before the lookup.
const uint16_t highestTypeCode = 12;

// Formats item.length / size elements separated by single spaces. Trailing bytes that do not fill
// an element are dropped: length 5 with size 2 gives two elements. Length 0 gives an empty string.
template <typename Element>
std::string JoinElements(const ExifPropertyItem& item, uint32_t size, Element element)
{
    std::string text;
    const uint32_t count = item.length / size;
    for (uint32_t i = 0; i < count; ++i)
    {
        if (i > 0)
            text += ' ';
        text += element(ExifValueBytes(item) + uint64_t{i} * size);
    }
    return text;
}

// Gives two uppercase hex digits per byte joined by '-', so bytes 0x30 0x0A give "30-0A". Length 0
// gives an empty string.
std::string HexBytes(const ExifPropertyItem& item)
{
    static const char digits[] = "0123456789ABCDEF";
    std::string text;
    for (uint32_t i = 0; i < item.length; ++i)
    {
        if (i > 0)
            text += '-';
        text += digits[ExifValueBytes(item)[i] >> 4];
        text += digits[ExifValueBytes(item)[i] & 0x0F];
    }
    return text;
}

// Stops at the first NUL or at length, whichever comes first, so a value without a terminator is
// never read past its length.
std::string AsciiText(const ExifPropertyItem& item)
{
    const char* bytes = static_cast<const char*>(item.value);
    uint32_t end = 0;
    while (end < item.length && bytes[end] != '\0')
        ++end;
    return std::string(bytes, end);
}

// Five decimals rounded half away from zero with our own digits (C runtimes differ on
// ties), then trailing zeros dropped down to one decimal.
std::string QuotientText(double numerator, double denominator)
{
    // A zero denominator gives 0.0, which formats as "0.0". With 1/3, 33333.3 rounds to 33333,
    // giving "0.33333". With 1/2, "0.50000" is trimmed to "0.5", and 4/1 becomes "4.0".
    const double quotient = denominator == 0 ? 0.0 : numerator / denominator;
    const uint64_t scaled = static_cast<uint64_t>(std::round(std::fabs(quotient) * 100000.0));
    char digits[48];
    std::snprintf(digits, sizeof digits, "%s%llu.%05llu", quotient < 0 ? "-" : "",
                  static_cast<unsigned long long>(scaled / 100000), static_cast<unsigned long long>(scaled % 100000));
    std::string text = digits;
    // The loop stops when the character before the last is the point, so at least one decimal
    // remains.
    while (text.size() >= 2 && text.back() == '0' && text[text.size() - 2] != '.')
        text.pop_back();
    return text;
}

// Each 8-byte element holds the numerator followed by the denominator. SRATIONAL reinterprets both
// as int32_t. As a fraction the pair is printed unreduced, for example "1/250". Otherwise the
// quotient is printed, for example "0.004".
std::string RationalText(const ExifPropertyItem& item, bool asFraction)
{
    const bool isSigned = item.type == ExifTypeSRational;
    return JoinElements(item, 8, [&](const uint8_t* p) {
        const uint32_t numerator = ReadExif32(p), denominator = ReadExif32(p + 4);
        if (isSigned)
        {
            const int32_t n = static_cast<int32_t>(numerator), d = static_cast<int32_t>(denominator);
            return asFraction ? std::to_string(n) + "/" + std::to_string(d) : QuotientText(n, d);
        }
        return asFraction ? std::to_string(numerator) + "/" + std::to_string(denominator)
                          : QuotientText(numerator, denominator);
    });
}

// Byte values become hex, except top-level thumbnail data, which becomes Base64. UNDEFINED values
// become hex, except top-level ExifVersion and maker-note id 0x0209, which are copied raw and may
// include NULs.
std::string ValueText(const ExifPropertyItem& item, bool inMakerNote)
{
    switch (item.type)
    {
    case ExifTypeByte:
        if (!inMakerNote && item.id == ExifTagThumbnailData)
            return EncodeBase64(ExifValueBytes(item), item.length);
        return HexBytes(item);
    case ExifTypeAscii:
        return AsciiText(item);
    case ExifTypeShort:
        return JoinElements(item, 2, [](const uint8_t* p) { return std::to_string(ReadExif16(p)); });
    case ExifTypeLong:
        return JoinElements(item, 4, [](const uint8_t* p) { return std::to_string(ReadExif32(p)); });
    case ExifTypeSLong:
        return JoinElements(item, 4, [](const uint8_t* p) { return std::to_string(static_cast<int32_t>(ReadExif32(p))); });
    case ExifTypeRational:
        // A RATIONAL exposure time is shown as a fraction only outside a maker note. The SRATIONAL
        // case below does not check inMakerNote.
        return RationalText(item, !inMakerNote && item.id == ExifTagExposureTime);
    case ExifTypeSRational:
        return RationalText(item, item.id == ExifTagExposureTime);
    case ExifTypeUndefined:
        if ((!inMakerNote && item.id == ExifTagExifVersion) || (inMakerNote && item.id == 0x0209))
            return std::string(static_cast<const char*>(item.value), item.length);
        return HexBytes(item);
    default:
        // SBYTE, SSHORT, FLOAT, DOUBLE and any unlisted code become a single space.
        return " ";
    }
}

// One entry of a maker note's directory, its value located in the note's bytes.
struct NoteEntry
{
    ExifPropertyItem item;
    // False when the type code is above 12 or the out-of-line value does not fit. The item then
    // keeps length 0 and a null value.
    bool valid;
};

// Stores only the pointer, so the bytes must outlive the directory. Call Open first and use Entry
// only after it returns true, with index below Count. Entries should be read in index order,
// because the first fitting out-of-line value fixes the base for all later ones.
class MakerNoteDirectory
{
public:
    MakerNoteDirectory(const uint8_t* bytes, size_t length) : m_bytes(bytes), m_length(length) {}

    // Checks the directory; false when it does not fit or does not end in offset 0.
    bool Open()
    {
        // The length check comes before the 5-byte compare. A shorter "OLYMP" note that still sets
        // start 8 is caught by the bounds test that follows.
        m_start = m_length >= 5 && std::string(reinterpret_cast<const char*>(m_bytes), 5) == "OLYMP" ? 8 : 0;
        m_olympus = m_start == 8;
        if (uint64_t{m_start} + 2 > m_length)
            return false;
        m_count = ReadExif16(m_bytes + m_start);
        // The directory size is 2 count bytes, plus 12 bytes per entry, plus the 4-byte
        // next-directory offset. This is computed in 64 bits so it cannot wrap. With start 0 and
        // count 3, end is 42, and bytes 38 to 41 must read 0.
        const uint64_t end = uint64_t{m_start} + 2 + 12 * uint64_t{m_count} + 4;
        if (end > m_length || ReadExif32(m_bytes + end - 4) != 0)
            return false;
        m_dataStart = static_cast<int64_t>(end);
        return true;
    }

    uint16_t Count() const { return m_count; }
    bool IsOlympus() const { return m_olympus; }

    // The entry's item. A value longer than 4 bytes lies at base + its offset; the first
    // such entry that fits fixes the base as if its data followed the directory.
    NoteEntry Entry(uint16_t index)
    {
        // Each entry holds the id at byte 0, the type at 2, the element count at 4, and the inline
        // value or offset at 8.
        const uint8_t* raw = m_bytes + m_start + 2 + 12 * size_t{index};
        const uint16_t type = ReadExif16(raw + 2);
        ExifPropertyItem item{ReadExif16(raw), 0, type, nullptr};
        if (type > highestTypeCode)
            return {item, false};
        // With 3 SHORTs the length is 6 bytes, so the value is out of line. A count of 0 gives
        // length 0 and counts as inline.
        const uint64_t length = uint64_t{elementSizes[type]} * ReadExif32(raw + 4);
        if (length <= 4)
        {
            item.length = static_cast<uint32_t>(length);
            item.value = raw + 8;
            return {item, true};
        }
        const int64_t offset = ReadExif32(raw + 8);
        // The first candidate sets the base so that its data starts right after the directory.
        // With dataStart 42 and offset 1000, the base is -958 and the position is 42. A later
        // offset of 1010 then lands at 52.
        const int64_t base = m_baseFixed ? m_base : m_dataStart - offset;
        const int64_t position = base + offset;
        // A value that does not fit leaves the base unfixed, so the next out-of-line entry tries
        // again.
        if (position < 0 || uint64_t(position) + length > m_length)
            return {item, false};
        m_base = base;
        m_baseFixed = true;
        item.length = static_cast<uint32_t>(length);
        item.value = m_bytes + position;
        return {item, true};
    }

private:
    const uint8_t* m_bytes;
    size_t m_length;
    uint32_t m_start = 0;
    bool m_olympus = false;
    uint16_t m_count = 0;
    int64_t m_dataStart = 0;
    int64_t m_base = 0;
    bool m_baseFixed = false;
};

} // namespace

CExifTag CExifReader::FormatValue(const ExifPropertyItem& item, bool inMakerNote)
{
    // These type codes go to ValueText even with length 0, so they still produce " ". Other types
    // with length 0 produce an empty text.
    const bool lastRowType = item.type < ExifTypeByte || item.type > ExifTypeSRational ||
                             item.type == ExifTypeSByte || item.type == ExifTypeSShort;
    std::string value = item.length == 0 && !lastRowType ? std::string() : ValueText(item, inMakerNote);
    // ParseMakerNote calls back here with inMakerNote true, so a note never triggers a nested
    // parse. With several MakerNote items, the last one's records are kept.
    if (!inMakerNote && item.id == ExifTagMakerNote && item.type == ExifTypeUndefined)
        m_makerNoteTags = ParseMakerNote(ExifValueBytes(item), item.length);
    CExifTag record(item.id, "-", "", std::move(value));
    record.m_type = item.type;
    return record;
}

std::vector<CExifTag> CExifReader::ReadItems(const std::vector<ExifTextItem>& items)
{
    std::vector<CExifTag> records;
    // Clearing first means a reading without a MakerNote item keeps no records from an earlier
    // reading.
    m_makerNoteTags.clear();
    for (const ExifTextItem& item : items)
    {
        CExifTag record = FormatValue(item.View(), false);
        // Describe always sets a non-empty name, taken from the table or "Unknown Property", so
        // every item yields a record.
        record.Describe();
        if (!record.m_name.empty())
            records.push_back(std::move(record));
    }
    return records;
}

std::vector<CExifTag> CExifReader::ParseMakerNote(const uint8_t* bytes, size_t length)
{
    std::vector<CExifTag> records;
    MakerNoteDirectory directory(bytes, length);
    // The constructor only stores the pointer, and short-circuiting keeps Open from reading a null
    // note.
    if (bytes == nullptr || !directory.Open())
        return records;
    for (uint16_t i = 0; i < directory.Count(); ++i)
    {
        const NoteEntry entry = directory.Entry(i);
        if (!entry.valid)
            continue;
        CExifTag record = FormatValue(entry.item, true);
        // Only ids 0x0200 to 0x0209 are passed on, as index 0 to 9. Other entries keep an empty
        // name and are dropped.
        if (directory.IsOlympus())
        {
            if (entry.item.id >= 0x0200 && entry.item.id <= 0x0209)
                record.DescribeOlympusTag(entry.item, entry.item.id - 0x0200);
        }
        else
        {
            // ExpandCanonTag may append field records before this entry's own record is pushed.
            record.ExpandCanonTag(entry.item, records);
        }
        if (!record.m_name.empty())
            records.push_back(std::move(record));
    }
    return records;
}
