// Value texts by type, and the Base64 of thumbnail data.
#include <gtest/gtest.h>

#include "Base64.h"
#include "ExifBytes.h"
#include "ExifReader.h"

namespace {

// One formatting case: a label for failure messages, the item's id, type and bytes, the flag
// passed to FormatValue, and the value text it must produce.
struct FormatCase
{
    const char* what;
    uint32_t id;
    uint16_t type;
    Bytes bytes;
    // The same item formats differently inside a note. Exposure time 10/1250 is "10/1250" outside
    // and "0.008" inside; 0x9000 is text outside and hex inside; 0x0209 the reverse; 0x501B is
    // Base64 outside and hex inside.
    bool inMakerNote;
    std::string expected;
};

// Numerators and denominators alternate as consecutive Longs, so {1, 3} gives one 8-byte rational.
Bytes Rationals(std::initializer_list<uint32_t> pairs)
{
    return Longs(pairs);
}

TEST(FormatValue, TextByTypeAndItem)
{
    // The rationals print with up to five decimals and at least one: 72/1 gives "72.0", 1/3 gives
    // "0.33333" and 1/8 gives "0.125". 1/64 = 0.015625 rounds to "0.01563". A zero denominator
    // gives "0.0". A trailing partial element is dropped, so five Short bytes give "8 9". SByte,
    // SShort, Float, Double and types 0 and 13 all give a single space.
    const FormatCase cases[] = {
        {"bytes", 0x0001, ExifTypeByte, {0x02, 0x00, 0x00, 0x00}, false, "02-00-00-00"},
        {"bytes upper-case", 0x0001, ExifTypeByte, {0xAB, 0x0C}, false, "AB-0C"},
        {"byte of length 0", 0x0001, ExifTypeByte, {}, false, ""},
        {"ascii to its NUL", 0x010F, ExifTypeAscii, Text("Canon"), false, "Canon"},
        {"ascii without NUL", 0x010F, ExifTypeAscii, Text("ab", false), false, "ab"},
        {"ascii cut at the first NUL", 0x010F, ExifTypeAscii, {'a', 0, 'b', 0}, false, "a"},
        {"shorts", 0x0102, ExifTypeShort, Shorts({8, 8, 8}), false, "8 8 8"},
        {"short trailing part element", 0x0102, ExifTypeShort, {8, 0, 9, 0, 7}, false, "8 9"},
        {"short of length 0", 0x0102, ExifTypeShort, {}, false, ""},
        {"longs", 0x0100, ExifTypeLong, Longs({1, 2, 3}), false, "1 2 3"},
        {"long max", 0x0100, ExifTypeLong, Longs({0xFFFFFFFF}), false, "4294967295"},
        {"slongs", 0x0100, ExifTypeSLong, Longs({static_cast<uint32_t>(-5), 7}), false, "-5 7"},
        {"slong -1", 0x0100, ExifTypeSLong, Longs({0xFFFFFFFF}), false, "-1"},
        {"rational 72/1", 0x011A, ExifTypeRational, Rationals({72, 1}), false, "72.0"},
        {"rational 1/3", 0x011A, ExifTypeRational, Rationals({1, 3}), false, "0.33333"},
        {"rational 2/3", 0x011A, ExifTypeRational, Rationals({2, 3}), false, "0.66667"},
        {"rational 5/0", 0x011A, ExifTypeRational, Rationals({5, 0}), false, "0.0"},
        {"rational 0/0", 0x011A, ExifTypeRational, Rationals({0, 0}), false, "0.0"},
        {"rational 100/1", 0x011A, ExifTypeRational, Rationals({100, 1}), false, "100.0"},
        {"rational 1/8", 0x011A, ExifTypeRational, Rationals({1, 8}), false, "0.125"},
        {"rational tie rounds away from zero", 0x011A, ExifTypeRational, Rationals({1, 64}), false, "0.01563"},
        {"rational pairs", 0x0002, ExifTypeRational, Rationals({48, 1, 51, 1, 29999, 1000}), false,
         "48.0 51.0 29.999"},
        {"rational trailing part element", 0x011A, ExifTypeRational, {72, 0, 0, 0, 1, 0, 0, 0, 9, 9, 9, 9}, false,
         "72.0"},
        {"rational largest", 0x011A, ExifTypeRational, Rationals({0xFFFFFFFF, 1}), false, "4294967295.0"},
        {"exposure time as fraction", 0x829A, ExifTypeRational, Rationals({10, 1250}), false, "10/1250"},
        {"exposure time in a note is a quotient", 0x829A, ExifTypeRational, Rationals({10, 1250}), true, "0.008"},
        {"srational -1/3", 0x9204, ExifTypeSRational, Rationals({static_cast<uint32_t>(-1), 3}), false,
         "-0.33333"},
        {"srational -1/2", 0x9204, ExifTypeSRational, Rationals({static_cast<uint32_t>(-1), 2}), false, "-0.5"},
        {"srational tie", 0x9204, ExifTypeSRational, Rationals({static_cast<uint32_t>(-1), 64}), false,
         "-0.01563"},
        {"srational exposure time", 0x829A, ExifTypeSRational, Rationals({static_cast<uint32_t>(-1), 60}), false,
         "-1/60"},
        {"srational exposure time in a note", 0x829A, ExifTypeSRational,
         Rationals({static_cast<uint32_t>(-1), 60}), true, "-1/60"},
        {"exif version as text", 0x9000, ExifTypeUndefined, {0x30, 0x32, 0x32, 0x30}, false, "0220"},
        {"exif version in a note is hex", 0x9000, ExifTypeUndefined, {0x30, 0x32, 0x32, 0x30}, true,
         "30-32-32-30"},
        {"undefined as hex", 0xA000, ExifTypeUndefined, {0x30, 0x31, 0x30, 0x30}, false, "30-31-30-30"},
        {"note entry 0x0209 as text", 0x0209, ExifTypeUndefined, Text("CAM", false), true, "CAM"},
        {"0x0209 outside a note is hex", 0x0209, ExifTypeUndefined, Text("CAM", false), false, "43-41-4D"},
        {"undefined of length 0", 0x9000, ExifTypeUndefined, {}, false, ""},
        {"thumbnail data as base64", 0x501B, ExifTypeByte, Text("Man", false), false, "TWFu"},
        {"thumbnail data in a note is hex", 0x501B, ExifTypeByte, Text("Man", false), true, "4D-61-6E"},
        {"sbyte", 0x0001, ExifTypeSByte, {1, 2}, false, " "},
        {"sshort", 0x0001, ExifTypeSShort, {1, 0}, false, " "},
        {"float", 0x0001, ExifTypeFloat, {0, 0, 0x80, 0x3F}, false, " "},
        {"double", 0x0001, ExifTypeDouble, Bytes(8, 0), false, " "},
        {"float of length 0", 0x0001, ExifTypeFloat, {}, false, " "},
        {"type 0", 0x0001, 0, {1}, false, " "},
        {"type 13", 0x0001, 13, {1, 2, 3, 4}, false, " "},
        {"makernote keeps its hex", 0x927C, ExifTypeUndefined, {1, 2, 3}, false, "01-02-03"},
    };
    for (const FormatCase& c : cases)
    {
        // Each case gets a fresh reader, because formatting a 0x927C item stores maker-note
        // records in the reader.
        CExifReader reader;
        const CExifTag record = reader.FormatValue(Item(c.id, c.type, c.bytes), c.inMakerNote);
        EXPECT_EQ(record.m_value, c.expected) << c.what;
        EXPECT_EQ(record.m_id, c.id) << c.what;
        // FormatValue leaves category "-" and an empty name; those fields are filled in only by
        // Describe.
        EXPECT_EQ(record.m_category, "-") << c.what;
        EXPECT_EQ(record.m_name, "") << c.what;
        EXPECT_EQ(record.m_type, c.type) << c.what;
    }
}

TEST(FormatValue, MakerNoteItemReplacesTheKeptNoteRecords)
{
    // A note of one Long entry with tag 8, which must parse into one record named "Image Number".
    const Bytes note = NoteBuilder().Entry(8, ExifTypeLong, 1, Longs({1234567})).Build();
    CExifReader reader;
    // The returned record is ignored; only the records the reader keeps are checked.
    reader.FormatValue(Item(0x927C, ExifTypeUndefined, note), false);
    ASSERT_EQ(reader.GetMakerNoteTags().size(), 1u);
    EXPECT_EQ(reader.GetMakerNoteTags()[0].m_name, "Image Number");

    // A malformed note leaves no records, and the entry keeps its hex text.
    const Bytes broken = {1, 0, 8};
    const CExifTag record = reader.FormatValue(Item(0x927C, ExifTypeUndefined, broken), false);
    EXPECT_EQ(record.m_value, "01-00-08");
    // A failed parse clears the records kept from the earlier call.
    EXPECT_TRUE(reader.GetMakerNoteTags().empty());

    // Inside a note, and with another type, the item is not parsed.
    reader.FormatValue(Item(0x927C, ExifTypeUndefined, note), false);
    reader.FormatValue(Item(0x927C, ExifTypeUndefined, note), true);
    reader.FormatValue(Item(0x927C, ExifTypeByte, note), false);
    EXPECT_EQ(reader.GetMakerNoteTags().size(), 1u);
}

TEST(EncodeBase64, Rfc4648Vectors)
{
    // Standard Base64 vectors: one or two leftover input bytes pad the output with "==" or "=".
    const std::pair<std::string, std::string> vectors[] = {
        {"", ""},         {"f", "Zg=="},        {"fo", "Zm8="},       {"foo", "Zm9v"},
        {"foob", "Zm9vYg=="}, {"fooba", "Zm9vYmE="}, {"foobar", "Zm9vYmFy"},
    };
    for (const auto& [input, expected] : vectors)
        EXPECT_EQ(EncodeBase64(reinterpret_cast<const uint8_t*>(input.data()), input.size()), expected) << input;
    // The high bytes reach the alphabet's last characters '/' and '9', and show the bytes are
    // treated as unsigned.
    const uint8_t high[] = {0xFF, 0xFE, 0xFD};
    EXPECT_EQ(EncodeBase64(high, 3), "//79");
}

} // namespace
