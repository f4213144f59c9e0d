/*
 * Tests of the page-file name checks. IsBridgePagePath takes a fixed-size character field and
 * accepts only a path naming a Br file with a number, directly inside the given temporary folder.
 * DirectScanFileName and IsDirectScanFileName must round-trip the numbered .tif names of the
 * direct-scan writer. The tables pin both the accepted shapes and the near misses.
 */
#include <gtest/gtest.h>

#include <cstring>
#include <string>

#include "PageFileName.h"

namespace {

// The temporary folder as GetTempPathA gives it; the bridge writes it, a backslash, then the name.
const std::string kTemp = "C:\\users\\me\\Temp\\";
// The width of the field the path arrives in; a path of up to 259 characters plus its NUL fits.
const size_t kFieldSize = 260;

// The path as it arrives: a 260-byte field, NUL-filled after the text.
bool CheckInField(const std::string& path, const std::string& tempFolder)
{
    char field[kFieldSize];
    std::memset(field, 0, sizeof(field));
    // Copies at most 260 bytes, so a longer path fills the field with no NUL, which the checker
    // must refuse.
    std::memcpy(field, path.data(), path.size() < kFieldSize ? path.size() : kFieldSize);
    return IsBridgePagePath(field, sizeof(field), tempFolder);
}

struct PathCase {
    const char* what;
    std::string path;
    std::string tempFolder;
    bool kept;
};

TEST(IsBridgePagePath, Table)
{
    const std::string noSlash = "C:\\users\\me\\Temp";
    // Accepted: one or two backslashes between folder and name, a folder given with or without its
    // trailing backslash, any letter case in the folder, and a number from 0 to 2147483647 with no
    // leading zero. Refused: anything after the digits, a lower-case prefix, another or deeper
    // folder, any .. component, a UNC path, and an empty folder or path.
    const PathCase cases[] = {
        {"Br0 as the bridge writes it", kTemp + "\\Br0", kTemp, true},
        {"Br2999 with one backslash", kTemp + "Br2999", kTemp, true},
        {"folder given without its backslash", kTemp + "\\Br17", noSlash, true},
        {"one backslash, folder without its own", noSlash + "\\Br17", noSlash, true},
        {"other case of the folder", "c:\\USERS\\ME\\temp\\\\Br5", kTemp, true},
        {"Br3000, drawn once old files hold the first names", kTemp + "\\Br3000", kTemp, true},
        {"Br2147483647, the largest number", kTemp + "\\Br2147483647", kTemp, true},
        {"Br2147483648", kTemp + "\\Br2147483648", kTemp, false},
        {"eleven digits", kTemp + "\\Br10000000000", kTemp, false},
        {"Br12.bmp", kTemp + "\\Br12.bmp", kTemp, false},
        {"Br with no number", kTemp + "\\Br", kTemp, false},
        {"negative number", kTemp + "\\Br-1", kTemp, false},
        {"leading zero", kTemp + "\\Br01", kTemp, false},
        {"lower-case br", kTemp + "\\br12", kTemp, false},
        {"the control's own name", kTemp + "\\12", kTemp, false},
        {"three backslashes", kTemp + "\\\\Br12", kTemp, false},
        {"folder name continues", "C:\\users\\me\\TempX\\Br12", kTemp, false},
        {"other folder", "C:\\Windows\\Br12", kTemp, false},
        {"subfolder of the temporary folder", kTemp + "sub\\Br12", kTemp, false},
        {"parent component", kTemp + "..\\Temp\\Br12", kTemp, false},
        {"parent component in the folder", "C:\\users\\me\\..\\me\\Temp\\Br12", "C:\\users\\me\\..\\me\\Temp\\",
         false},
        {"UNC path", "\\\\server\\share\\Br12", "\\\\server\\share\\", false},
        {"empty temporary folder", "\\Br12", "", false},
        {"empty path", "", kTemp, false},
    };
    for (const PathCase& c : cases)
        EXPECT_EQ(CheckInField(c.path, c.tempFolder), c.kept) << c.what << ": " << c.path;
}

// A path of 259 characters is the longest allowed; 260 bytes without a NUL are refused
// even when they begin with a valid path.
TEST(IsBridgePagePath, Length)
{
    const std::string name = "\\Br12";
    std::string folder = "C:\\";
    // 251 filler letters: the 3-character drive plus 251 make a 254-character folder, and the
    // 5-character name brings the path to 259.
    folder += std::string(259 - folder.size() - name.size(), 'a');
    const std::string longest = folder + name;
    ASSERT_EQ(longest.size(), 259u);
    EXPECT_TRUE(CheckInField(longest, folder));

    char field[kFieldSize];
    // Filling with 'x' leaves the 259 copied characters followed by one 'x' and no terminator
    // within the 260 bytes.
    std::memset(field, 'x', sizeof(field));
    std::memcpy(field, longest.data(), longest.size());
    EXPECT_FALSE(IsBridgePagePath(field, sizeof(field), folder));

    // 260 characters with their NUL, in a field wide enough to hold them.
    const std::string tooLong = folder + "a" + name;
    char wide[kFieldSize + 1];
    std::memcpy(wide, tooLong.c_str(), tooLong.size() + 1);
    // Refused for length alone: the field has room for the NUL, so the limit applies to the text,
    // not the field.
    EXPECT_FALSE(IsBridgePagePath(wide, sizeof(wide), folder + "a"));

    const std::string valid = kTemp + "\\Br0";
    // Twelve bytes cut the path inside the folder and hold no NUL; the null field after it must be
    // refused too.
    char unterminated[12];
    std::memcpy(unterminated, valid.data(), sizeof(unterminated));
    EXPECT_FALSE(IsBridgePagePath(unterminated, sizeof(unterminated), kTemp));
    EXPECT_FALSE(IsBridgePagePath(nullptr, kFieldSize, kTemp));
}

// Text after the terminating NUL is not part of the path.
TEST(IsBridgePagePath, BytesAfterTheNul)
{
    char field[kFieldSize];
    std::memset(field, 'x', sizeof(field));
    const std::string path = kTemp + "\\Br42";
    std::memcpy(field, path.c_str(), path.size() + 1);
    EXPECT_TRUE(IsBridgePagePath(field, sizeof(field), kTemp));
}

TEST(DirectScanFileName, Numbers)
{
    const struct {
        unsigned number;
        const char* name;
    } cases[] = {{0, "0000.tif"}, {12, "0012.tif"}, {1234, "1234.tif"}, {9999, "9999.tif"}, {10000, "10000.tif"}};
    for (const auto& c : cases)
        EXPECT_EQ(DirectScanFileName(c.number), c.name) << c.number;
}

TEST(IsDirectScanFileName, OnlyNamesTheWriterGives)
{
    const struct {
        const char* name;
        bool accepted;
    } cases[] = {
        {"0000.tif", true},      {"0001.tif", true},      {"9999.tif", true},     {"10000.tif", true},
        {"99999.tif", true},     {"0001.TIF", true},      {"0001.Tif", true},     {"100000.tif", false},
        {"20241216.tif", false}, {"00001.tif", false},    {"01234.tif", false},   {"123.tif", false},
        {".tif", false},         {"tif", false},          {"", false},            {"12a4.tif", false},
        {"-123.tif", false},     {"1234.tiff", false},    {"1234.tif.bak", false}, {"1234 .tif", false},
        {"12345678901234567890.tif", false},
    };
    // Accepted names are four digits, or five without a leading zero, with .tif in any case;
    // shorter, longer, padded five-digit, signed or suffixed names are refused.
    for (const auto& c : cases)
        EXPECT_EQ(IsDirectScanFileName(c.name), c.accepted) << c.name;
    // Each name the writer gives below DIRECT_SCAN_NUMBER_LIMIT must be accepted and the name at
    // the limit refused, which keeps writer and checker in step.
    for (unsigned number : {0u, 7u, 999u, 1000u, 9999u, 10000u, DIRECT_SCAN_NUMBER_LIMIT - 1})
        EXPECT_TRUE(IsDirectScanFileName(DirectScanFileName(number))) << number;
    EXPECT_FALSE(IsDirectScanFileName(DirectScanFileName(DIRECT_SCAN_NUMBER_LIMIT)));
}

}  // namespace
