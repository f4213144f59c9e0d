// Maker notes read as one directory: Canon arrays expanded by field, Olympus entries
// named, and notes whose directory or values lie outside their bytes.
#include <gtest/gtest.h>

#include <utility>

#include "ExifBytes.h"
#include "ExifReader.h"

namespace {

using Records = std::vector<std::pair<std::string, std::string>>;

// Parse flattens the reader's records to name and value pairs in the order the reader returns
// them, so each case checks the exact sequence of records as well as their text; a note the reader
// rejects gives an empty list.
Records Parse(const Bytes& note)
{
    CExifReader reader;
    Records out;
    // The pointer and size cover the whole note, and the reader must not read past them: several
    // cases below put values or counts outside these bytes.
    for (const CExifTag& record : reader.ParseMakerNote(note.data(), note.size()))
        out.emplace_back(record.m_name, record.m_value);
    return out;
}

// A SHORT array of `count` fields, zero but for the given ones.
Bytes Fields(size_t count, std::initializer_list<std::pair<size_t, uint16_t>> set)
{
    // Every field starts at zero and only the listed indices are set, so each index must be below
    // count. Put16 then writes the fields in order, so field i sits at bytes 2i and 2i+1 of the
    // array.
    std::vector<uint16_t> fields(count, 0);
    for (const auto& [index, value] : set)
        fields[index] = value;
    Bytes out;
    for (uint16_t v : fields)
        Put16(out, v);
    return out;
}

// One maker note with its full expected record list. The label `what` is printed when the records
// differ.
struct NoteCase
{
    const char* what;
    Bytes note;
    Records expected;
};

TEST(ParseMakerNote, RecordsByMakerAndBounds)
{
    // Tag 1 expands into one record per field the reader names, in field order. Here field 1 = 1
    // gives "Macro Mode: On", and all other fields but 2, 3 and 13 stay zero.
    const Bytes settings = Fields(33, {{1, 1}, {2, 0}, {3, 4}, {13, 0xFFFF}});
    // Field 2 = 100 is expected back as "10.0 s". Fields 23 to 25, 29 and 19 add the focal length,
    // flash details and AF point records that the first array lacks.
    const Bytes settings2 = Fields(33, {{2, 100}, {23, 55}, {24, 18}, {25, 1}, {29, 0x800D}, {19, 0x3003}});
    // The expected records follow field order: 7, 9, 14, 15, 19. For example, field 15 = 0xFFC0
    // gives "-2.00 EV" and field 19 = 300 gives "300".
    const Bytes shot = Fields(20, {{7, 1}, {9, 5}, {14, 0x0003}, {15, 0xFFC0}, {19, 300}});
    // Only 16 fields, so field 19 lies beyond the array. Field 9 = 0 still gives a record, while
    // fields 7, 14 and 15 hold values the reader lists nothing for and so give none.
    const Bytes shotUnlisted = Fields(16, {{7, 9}, {9, 0}, {14, 0x1000}, {15, 3}});
    // Its byte count doubles as the entry count for tag 6 below.
    const Bytes ascii = Text("IMG:Camera A70 JPEG");
    const NoteCase cases[] = {
        {"empty note", {}, {}},
        {"one byte", {1}, {}},
        {"count only", {0, 0}, {}},
        {"empty directory", NoteBuilder().Build(), {}},
        {"count too large", [] {
             // With one entry built, the count is then patched so that the directory claims more
             // entries than the bytes hold. The expected empty list shows the whole note is
             // refused rather than read in part.
             Bytes note = NoteBuilder().Entry(8, ExifTypeLong, 1, Longs({7})).Build();
             note[0] = 2;
             return note;
         }(), {}},
        {"next directory not 0", NoteBuilder().Entry(8, ExifTypeLong, 1, Longs({7})).NextDirectory(0x20).Build(), {}},
        {"canon camera settings",
         NoteBuilder().Entry(1, ExifTypeShort, 33, settings).Build(),
         {{"Macro Mode", "On"},
          {"Self timer", "Off"},
          {"Flash Mode", "Flash Not Fired"},
          {"Sequence Mode", "Single or Timer"},
          {"Focus Mode", "One-Shot"},
          {"Image Size", "Large"},
          {"Easy Shooting Mode", "Full Auto"},
          {"Digital Zoom", "None"},
          {"Contrast", "Low, -370"},
          {"Saturation", "Normal"},
          {"Sharpness", "Normal"},
          {"ISO Value", ""},
          {"Metering Mode", "Center Weighted averaging"},
          {"Focus Type", "Manual"},
          {"Exposure Mode", "Easy Shooting"},
          {"Flash", "Not Fired"},
          {"Focus mode 2", "Single"}}},
        {"canon timer, focal length, af point, flash details",
         NoteBuilder().Entry(1, ExifTypeShort, 33, settings2).Build(),
         {{"Self timer", "10.0 s"},
          {"Flash Mode", "Flash Not Fired"},
          {"Sequence Mode", "Single or Timer"},
          {"Focus Mode", "One-Shot"},
          {"Image Size", "Large"},
          {"Easy Shooting Mode", "Full Auto"},
          {"Digital Zoom", "None"},
          {"Contrast", "Normal"},
          {"Saturation", "Normal"},
          {"Sharpness", "Normal"},
          {"ISO Value", ""},
          {"Metering Mode", "Center Weighted averaging"},
          {"Focus Type", "Manual"},
          {"AF Point Selected", "Center"},
          {"Exposure Mode", "Easy Shooting"},
          {"Focal length", "18 - 55 mm"},
          {"Flash", "Not Fired"},
          {"Flash details", "internal flash"},
          {"Focus mode 2", "Single"}}},
        {"canon array of two values gives only its fields",
         NoteBuilder().Entry(1, ExifTypeShort, 2, Shorts({0, 2})).Build(), {{"Macro Mode", "Off"}}},
        {"canon shot info in field order",
         NoteBuilder().Entry(4, ExifTypeShort, 20, shot).Build(),
         {{"White Balance", "Sunny"},
          {"Sequence Number", "5"},
          {"AF point used", "Right"},
          {"Flash Bias", "-2.00 EV"},
          {"Subject Distance", "300"}}},
        {"canon shot info: unlisted values and a short array",
         NoteBuilder().Entry(4, ExifTypeShort, 16, shotUnlisted).Build(), {{"Sequence Number", "0"}}},
        {"canon tag 2 adds nothing", NoteBuilder().Entry(2, ExifTypeShort, 4, Shorts({0, 5800, 3500, 2000})).Build(),
         {}},
        {"canon named entries",
         NoteBuilder()
             .Entry(6, ExifTypeAscii, static_cast<uint32_t>(ascii.size()), ascii)
             .Entry(7, ExifTypeAscii, 12, Text("Firmware 1."))
             .Entry(8, ExifTypeLong, 1, Longs({1234567}))
             .Entry(9, ExifTypeAscii, 4, Text("Bob"))
             .Entry(3, ExifTypeShort, 1, Shorts({1}))
             .Build(),
         {{"Image Type", "IMG:Camera A70 JPEG"},
          {"Firmware Version", "Firmware 1."},
          {"Image Number", "1234567"},
          {"Owner Name", "Bob"}}},
        {"value past the end gives no record and does not fix the base",
         NoteBuilder()
             .EntryAt(6, ExifTypeAscii, 200, 0x300)
             .Entry(7, ExifTypeAscii, 12, Text("Firmware 1."))
             .EntryAt(9, ExifTypeAscii, 8, 0x4000)
             .Build(),
         {{"Firmware Version", "Firmware 1."}}},
        {"huge rational count does not wrap",
         NoteBuilder()
             .EntryAt(6, ExifTypeRational, 0x40000000, 0x400)
             .Entry(7, ExifTypeAscii, 12, Text("Firmware 1."))
             .Build(),
         {{"Firmware Version", "Firmware 1."}}},
        {"type 13 gives no record and does not fix the base",
         NoteBuilder()
             .EntryAt(6, 13, 16, 0x10)
             .Entry(7, ExifTypeAscii, 12, Text("Firmware 1."))
             .Build(),
         {{"Firmware Version", "Firmware 1."}}},
        {"olympus entries",
         NoteBuilder(true)
             .Entry(0x0200, ExifTypeShort, 3, Shorts({3, 12, 1}))
             .Entry(0x0201, ExifTypeShort, 1, Shorts({2}))
             .Entry(0x0202, ExifTypeShort, 1, Shorts({0}))
             .Entry(0x0203, ExifTypeShort, 1, Shorts({0}))
             .Entry(0x0204, ExifTypeRational, 1, Longs({2, 1}))
             .Entry(0x0207, ExifTypeAscii, 5, Text("SR83"))
             .Entry(0x0208, ExifTypeAscii, 6, Text("PInfo"))
             .Entry(0x0209, ExifTypeUndefined, 6, Text("OLYCAM", false))
             .Entry(0x0100, ExifTypeShort, 1, Shorts({9}))
             .Build(),
         {{"Mode", "Panorama, Sequence number: 12, Panorama Direction: Left to Right"},
          {"JpegQual", "High Quality"},
          {"Macro", "Off"},
          {"DigiZoom", "2.0 x"},
          {"Software Release", "SR83"},
          {"PictInfo", "PInfo"},
          {"CameraID", "OLYCAM"}}},
        {"olympus mode of three longs",
         NoteBuilder(true).Entry(0x0200, ExifTypeLong, 3, Longs({0, 5, 4})).Build(),
         {{"Mode", "Normal, Sequence number: 5, Panorama Direction: Top to Bottom"}}},
        {"olympus mode of shorts, no prefix or direction",
         NoteBuilder(true).Entry(0x0200, ExifTypeShort, 3, Shorts({1, 0, 0})).Build(),
         {{"Mode", "Sequence number: 0"}}},
        {"olympus mode with too few values keeps its text",
         NoteBuilder(true).Entry(0x0200, ExifTypeShort, 2, Shorts({2, 7})).Build(), {{"Mode", "2 7"}}},
        {"olympus mode of two longs keeps its text",
         NoteBuilder(true).Entry(0x0200, ExifTypeLong, 2, Longs({2, 7})).Build(), {{"Mode", "2 7"}}},
    };
    // Each case's label goes with its failure, so one run names every case that differs.
    for (const NoteCase& c : cases)
        EXPECT_EQ(Parse(c.note), c.expected) << c.what;
}

// Two entries: the directory ends with its next-directory offset at bytes 34 to 37;
// the first value longer than 4 bytes (offset 0x100) is read at byte 38 and one at
// offset 0x110 at byte 54.
TEST(ParseMakerNote, OlympusOffsetsCountFromTheFirstValue)
{
    // An Olympus-form note whose value offsets start at 0x100. The 16-byte value has offset 0x100
    // and the 6-byte one follows at 0x110.
    Bytes note = NoteBuilder(true, 0x100)
                     .Entry(0x0207, ExifTypeAscii, 16, Text("Release 1234567"))
                     .Entry(0x0208, ExifTypeAscii, 6, Text("Info1"))
                     .Build();
    // The size is the directory's end plus both values, 16 and 6 bytes, with nothing between them.
    ASSERT_EQ(note.size(), 38u + 16 + 6);
    // The next-directory offset must be zero. The "next directory not 0" case shows that any other
    // value drops the note.
    EXPECT_EQ(note[34] | note[35] | note[36] | note[37], 0);
    // 'R' and 'I' are the first letters of the two texts, which proves each value sits where the
    // overview comment says.
    EXPECT_EQ(note[38], 'R');
    EXPECT_EQ(note[54], 'I');
    // Both values are found, so the reader maps offset 0x100 to byte 38 instead of reading byte
    // 0x100 of the note.
    EXPECT_EQ(Parse(note), (Records{{"Software Release", "Release 1234567"}, {"PictInfo", "Info1"}}));

    // The base may be negative: offsets larger than the value's position still work.
    note = NoteBuilder(false, 0x10).Entry(6, ExifTypeAscii, 8, Text("A70 Big")).Build();
    // The Canon form is read with the same rule: the value's offset of 0x10 still resolves to the
    // bytes of "A70 Big".
    EXPECT_EQ(Parse(note), (Records{{"Image Type", "A70 Big"}}));
}

// For fields expanded from an array, m_id is the field index; for a plain entry, it is the tag
// number.
TEST(ParseMakerNote, RecordsCarryTheirIds)
{
    // Field 14 is left at zero. Field 15 is unset too, yet id 15 still appears below, because a
    // zero there is listed; a zero in field 14 is not.
    const Bytes note = NoteBuilder().Entry(4, ExifTypeShort, 20, Fields(20, {{7, 1}, {9, 5}, {19, 300}}))
                           .Entry(8, ExifTypeLong, 1, Longs({1}))
                           .Build();
    CExifReader reader;
    std::vector<uint32_t> ids;
    for (const CExifTag& record : reader.ParseMakerNote(note.data(), note.size()))
        ids.push_back(record.m_id);
    // 7, 9, 15 and 19 come from tag 4's fields in field order, then 8 is the plain Long entry's
    // own tag.
    EXPECT_EQ(ids, (std::vector<uint32_t>{7, 9, 15, 19, 8}));
}

} // namespace
