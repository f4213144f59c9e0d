// Real camera files against exiftool: every record of the first, EXIF and GPS
// directories is compared by tag id with what exiftool reads, and the maker-note
// records with exiftool's Canon and Olympus tags. The files come from the pinned
// source packages that third_party/fetch-exif-samples.sh unpacks; the folder is the
// program's first argument.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <map>
#include <sstream>

#include "ExifFiles.h"
#include "ExifReader.h"
#include "ExiftoolReading.h"

namespace {

// Set by main from the first program argument before the tests run; empty when none was given.
std::string samplesFolder;

// Runs exiftool through a shell pipe and parses all it prints; a pipe that cannot open yields an
// empty reading, which the test fails on.
std::map<std::string, ToolGroup> ReadWithExiftool(const std::string& path)
{
    std::string text;
    if (FILE* pipe = popen(ExiftoolCommand(path).c_str(), "r"))
    {
        char buffer[8192];
        size_t got = 0;
        while ((got = fread(buffer, 1, sizeof buffer, pipe)) > 0)
            text.append(buffer, got);
        pclose(pipe);
    }
    std::istringstream lines(text);
    return ParseExiftool(lines);
}

// Compares one record with exiftool's value; false when the kinds cannot be compared.
bool Compare(const FileItem& item, const std::string& ours, const std::string& theirs, const std::string& what)
{
    const ToolComparison comparison = CompareWithExiftool(item, ours, theirs);
    // Passes whenever the texts were not comparable, so only comparable values can fail; the
    // return value lets the caller count them.
    EXPECT_TRUE(!comparison.comparable || comparison.equal) << what << ": " << comparison.difference;
    return comparison.comparable;
}

// One camera file and the maker-note check it gets.
struct Sample
{
    const char* file;
    // "Canon" and "Olympus" for their notes; another maker's group for a note whose
    // directory starts at byte 0, read with Canon's meanings; "" for notes that give
    // no records (other headers, another layout).
    const char* maker;
};

// Paths are relative to the samples folder; 16 files in all.
const Sample samples[] = {
    {"exiftool/Canon.jpg", "Canon"},
    {"exiftool/Olympus.jpg", "Olympus"},
    {"exiftool/OlympusE1.jpg", "Olympus"},
    {"exiftool/Olympus2.jpg", ""},
    {"exiftool/Nikon.jpg", "Nikon"},
    {"exiftool/NikonD70.jpg", ""},
    {"exiftool/Casio.jpg", ""},
    {"exiftool/Pentax.jpg", ""},
    {"exiftool/Sony.jpg", ""},
    {"exiftool/Kodak.jpg", ""},
    {"exiftool/GPS.jpg", ""},
    {"libexif/canon_makernote_variant_1.jpg", "Canon"},
    {"libexif/olympus_makernote_variant_2.jpg", ""},
    {"libexif/olympus_makernote_variant_3.jpg", "Olympus"},
    {"libexif/olympus_makernote_variant_4.jpg", ""},
    {"libexif/pentax_makernote_variant_2.jpg", ""},
};

// Canon records by their exiftool names: CameraSettings (tag 1) and ShotInfo (tag 4)
// fields by index.
const std::map<std::string, std::string> canonNames = {
    {"Macro Mode", "MacroMode"},        {"Self timer", "SelfTimer"},         {"Quality", "Quality"},
    {"Flash Mode", "CanonFlashMode"},   {"Sequence Mode", "ContinuousDrive"}, {"Focus Mode", "FocusMode"},
    {"Image Size", "CanonImageSize"},   {"Easy Shooting Mode", "EasyMode"},  {"Digital Zoom", "DigitalZoom"},
    {"Contrast", "Contrast"},           {"Saturation", "Saturation"},        {"Sharpness", "Sharpness"},
    {"ISO Value", "CameraISO"},         {"Metering Mode", "MeteringMode"},   {"Focus Type", "FocusRange"},
    {"AF Point Selected", "AFPoint"},   {"Exposure Mode", "CanonExposureMode"}, {"Focal length", "MaxFocalLength"},
    {"Flash", "FlashActivity"},         {"Flash details", "FlashBits"},      {"Focus mode 2", "FocusContinuous"},
    {"White Balance", "WhiteBalance"},  {"Sequence Number", "SequenceNumber"}, {"AF point used", "AFPointsInFocus"},
    {"Flash Bias", "FlashExposureComp"}, {"Subject Distance", "FocusDistanceUpper"},
};

// Each Canon record must be known by name and found in exiftool's Canon group at its id. Names in
// canonNames are CameraSettings and ShotInfo fields; any other must be one of four entries,
// compared by trimmed text. Only a few fields have their values checked.
void CompareCanonRecords(const std::vector<CExifTag>& records, const std::map<std::string, ToolGroup>& tool,
                         const std::string& file)
{
    // An empty list would otherwise pass the loop with nothing checked.
    ASSERT_FALSE(records.empty()) << file;
    for (const CExifTag& record : records)
    {
        const std::string what = file + " Canon " + record.m_name;
        auto name = canonNames.find(record.m_name);
        if (name == canonNames.end())
        {
            // Entries whose values are texts that both sides print alike.
            static const std::map<std::string, std::string> entryNames = {{"Image Type", "CanonImageType"},
                                                                          {"Firmware Version", "CanonFirmwareVersion"},
                                                                          {"Image Number", "FileNumber"},
                                                                          {"Owner Name", "OwnerName"}};
            auto entryName = entryNames.find(record.m_name);
            ASSERT_NE(entryName, entryNames.end()) << what;
            // The name picks among several exiftool tags that may share one id.
            const ToolTag* tag = FindTag(tool, "Canon", record.m_id, entryName->second);
            ASSERT_NE(tag, nullptr) << what;
            EXPECT_EQ(TrimRight(record.m_value), TrimRight(tag->value)) << what;
            continue;
        }
        const ToolTag* tag = FindTag(tool, "Canon", record.m_id, name->second);
        // The record's id is the field's index, so exiftool must have the mapped name at that
        // index.
        ASSERT_NE(tag, nullptr) << what << " (exiftool " << name->second << " at index " << record.m_id << ")";
        if (record.m_name == "Sequence Number")
        {
            EXPECT_EQ(record.m_value, tag->value) << what;
        }
        if (record.m_name == "Subject Distance")
        {
            // Ours must be exiftool's value times 100 within half a unit: exiftool 1.23 and ours
            // 123 pass.
            EXPECT_NEAR(std::stod(record.m_value), std::stod(tag->value) * 100, 0.5) << what;
        }
        // Only the zero case is checked: exiftool -n prints 0 and ours must read "Off".
        if (record.m_name == "Self timer" && tag->value == "0")
        {
            EXPECT_EQ(record.m_value, "Off") << what;
        }
        if (record.m_name == "Focal length")
        {
            // MinFocalLength is looked up at index 24 whatever the record's id; exiftool 7.4 and
            // 22.2 truncate to "7 - 22 mm".
            const ToolTag* low = FindTag(tool, "Canon", 24, "MinFocalLength");
            ASSERT_NE(low, nullptr) << what;
            // exiftool divides by the focal units; the record keeps whole millimetres.
            EXPECT_EQ(record.m_value, std::to_string(static_cast<int>(std::stod(low->value))) + " - " +
                                          std::to_string(static_cast<int>(std::stod(tag->value))) + " mm")
                << what;
        }
    }
}

// Our Olympus records must be exactly the main-directory entries exiftool names in its Olympus
// group, plus any PictInfo records at 0x0208; four ids then have their values checked.
void CompareOlympusRecords(const std::vector<CExifTag>& records, const std::map<std::string, ToolGroup>& tool,
                           const std::string& file)
{
    // exiftool's names of the main directory's entries; it reads 0x0208 as a directory
    // of its own, and its later directories reuse these ids.
    static const std::map<uint32_t, std::string> toolNames = {{0x0200, "SpecialMode"}, {0x0201, "Quality"},
                                                              {0x0202, "Macro"},       {0x0204, "DigitalZoom"},
                                                              {0x0207, "CameraType"},  {0x0209, "CameraID"}};
    // Counts the named tags exiftool found, which fixes the number of records expected.
    size_t expected = 0;
    for (const auto& [id, name] : toolNames)
        expected += FindTag(tool, "Olympus", id, name) != nullptr;
    ASSERT_GT(expected, 0u) << file;
    size_t pictInfo = 0;
    for (const CExifTag& record : records)
        pictInfo += record.m_id == 0x0208 && record.m_name == "PictInfo";
    // With four of the six names in exiftool's reading and one PictInfo record, five records are
    // expected.
    EXPECT_EQ(records.size(), expected + pictInfo) << file;
    for (const CExifTag& record : records)
    {
        const std::string what = file + " Olympus " + record.m_name;
        if (record.m_id == 0x0208)
            continue;
        // Every other record must have one of the six listed ids.
        ASSERT_EQ(toolNames.count(record.m_id), 1u) << what;
        const ToolTag* tag = FindTag(tool, "Olympus", record.m_id, toolNames.at(record.m_id));
        ASSERT_NE(tag, nullptr) << what;
        if (record.m_id == 0x0200)
        {
            // exiftool -n prints three numbers for 0x0200; the second must appear in ours as
            // "Sequence number: N".
            const std::vector<double> values = Numbers(tag->value);
            ASSERT_EQ(values.size(), 3u) << what;
            EXPECT_NE(record.m_value.find("Sequence number: " + std::to_string(static_cast<int>(values[1]))),
                      std::string::npos)
                << what << ": " << record.m_value;
        }
        if (record.m_id == 0x0204)
        {
            // Our text ends in two characters after the number, dropped before parsing; both sides
            // must then give the same numbers.
            EXPECT_EQ(Numbers(record.m_value.substr(0, record.m_value.size() - 2)), Numbers(tag->value)) << what;
        }
        if (record.m_id == 0x0207 || record.m_id == 0x0209)
        {
            EXPECT_EQ(TrimRight(record.m_value), TrimRight(tag->value)) << what;
        }
    }
}

// Another maker's note read with Canon's meanings: only the entries 6 to 9 are named,
// with their own values.
void CompareEntriesWithCanonMeanings(const std::vector<CExifTag>& records, const std::map<std::string, ToolGroup>& tool,
                                     const std::string& group, const std::string& file)
{
    // Names for ids 6 to 9, indexed by id - 6.
    static const char* const names[] = {"Image Type", "Firmware Version", "Image Number", "Owner Name"};
    size_t expected = 0;
    // Counts which of ids 6 to 9 exiftool has in that maker's group; ours must give exactly that
    // many records.
    for (uint32_t id = 6; id <= 9; ++id)
        expected += FindTag(tool, group, id) != nullptr;
    ASSERT_GT(expected, 0u) << file;
    EXPECT_EQ(records.size(), expected) << file;
    for (const CExifTag& record : records)
    {
        ASSERT_TRUE(record.m_id >= 6 && record.m_id <= 9) << file << " " << record.m_name;
        // Id 8 must be named "Image Number", and likewise for the others.
        EXPECT_EQ(record.m_name, names[record.m_id - 6]) << file;
        // With no name given, the first tag of that id is taken whatever exiftool calls it.
        const ToolTag* tag = FindTag(tool, group, record.m_id);
        ASSERT_NE(tag, nullptr) << file << " " << record.m_name;
        EXPECT_EQ(TrimRight(record.m_value), TrimRight(tag->value)) << file << " " << record.m_name;
    }
}

// For each sample: read the file, walk its items, read it with exiftool, compare each item's
// formatted value, then check the maker-note records.
TEST(CameraFiles, RecordsMatchExiftool)
{
    // Without the folder argument every path would miss, so the test stops at once.
    ASSERT_FALSE(samplesFolder.empty()) << "no samples folder given";
    for (const Sample& sample : samples)
    {
        const std::string path = samplesFolder + "/" + sample.file;
        const Bytes file = ReadFileBytes(path);
        ASSERT_FALSE(file.empty()) << path;
        // false: the EXIF and GPS directories are walked too, not only the first.
        const std::vector<FileItem> items = WalkFileItems(file, false);
        ASSERT_FALSE(items.empty()) << path;
        const auto tool = ReadWithExiftool(path);
        ASSERT_FALSE(tool.empty()) << "exiftool read nothing from " << path;

        // One reader serves every item of a file; its maker-note records are asked for only after
        // all items, the MakerNote among them, went through FormatValue.
        CExifReader reader;
        size_t compared = 0;
        bool hasNote = false;
        for (const FileItem& item : items)
        {
            const CExifTag record = reader.FormatValue(item.Item(), false);
            hasNote = hasNote || item.id == ExifTagMakerNote;
            const ToolTag* tag = nullptr;
            // The first of IFD0, ExifIFD and GPS holding the id wins, in that order.
            for (const char* group : {"IFD0", "ExifIFD", "GPS"})
                if ((tag = FindTag(tool, group, item.id)) != nullptr)
                    break;
            // exiftool turns the APEX values into seconds and f-numbers even with -n.
            const bool converted = item.id == 0x9201 || item.id == 0x9202 || item.id == 0x9205;
            // The maker note is left out here and checked through its records below; Compare
            // decides whether the value counts.
            if (tag != nullptr && item.id != ExifTagMakerNote && !converted &&
                Compare(item, record.m_value, tag->value, path + " tag " + std::to_string(item.id)))
                ++compared;
        }
        // Needs more than five compared values, so a file whose values mostly cannot be compared
        // fails.
        EXPECT_GT(compared, 5u) << path;
        const std::vector<CExifTag> notes = reader.GetMakerNoteTags();
        // The sample's maker string picks the check; an empty string means the note must give no
        // records.
        if (std::string(sample.maker) == "Canon")
            CompareCanonRecords(notes, tool, path);
        else if (std::string(sample.maker) == "Olympus")
            CompareOlympusRecords(notes, tool, path);
        else if (*sample.maker != '\0')
            CompareEntriesWithCanonMeanings(notes, tool, sample.maker, path);
        else
            EXPECT_TRUE(notes.empty()) << path << " gives " << notes.size() << " maker-note records";
        // A line per file, printed whether or not its checks failed.
        std::printf("%s: %zu records compared, %zu maker-note records%s\n", sample.file, compared, notes.size(),
                    hasNote ? "" : " (no maker note)");
    }
}

} // namespace

// InitGoogleTest removes gtest's own flags from argv first, so argv[1] is the first remaining
// argument.
int main(int argc, char** argv)
{
    testing::InitGoogleTest(&argc, argv);
    // Without an argument the folder stays empty and the test fails on its first assertion.
    if (argc > 1)
        samplesFolder = argv[1];
    return RUN_ALL_TESTS();
}
