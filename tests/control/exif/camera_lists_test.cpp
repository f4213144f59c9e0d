// The EXIF lists of the real camera files opened through FileName, in the test build of
// the control, against exiftool's readings: every item of the first, EXIF and GPS
// directories is listed under its name with exiftool's value, the thumbnail as its data,
// and the maker note's records follow the MakerNote entry. The program's first argument
// is the folder of the files and their readings (read-camera-files.sh writes it).
#include "ExifFiles.h"
#include "ExifReader.h"
#include "ExiftoolReading.h"
#include "PlacedControl.h"

#include <cstdio>
#include <fstream>

namespace {

std::wstring readingsFolder;

std::string TextOf(const CVar& value)
{
    return value.v.vt == VT_BSTR && value.v.bstrVal != nullptr ? Narrow(value.v.bstrVal) : std::string();
}

std::vector<std::wstring> CameraFileNames()
{
    std::vector<std::wstring> names;
    WIN32_FIND_DATAW found;
    HANDLE search = ::FindFirstFileW((readingsFolder + L"\\*.jpg").c_str(), &found);
    if (search == INVALID_HANDLE_VALUE)
        return names;
    do
        names.push_back(std::wstring(found.cFileName, wcslen(found.cFileName) - 4));
    while (::FindNextFileW(search, &found));
    ::FindClose(search);
    return names;
}

// Bytes a Base64 text stands for.
size_t Base64Length(const std::string& text)
{
    size_t padding = 0;
    while (padding < text.size() && padding < 2 && text[text.size() - 1 - padding] == '=')
        ++padding;
    return text.size() / 4 * 3 - padding;
}

struct Entry
{
    std::string name;
    std::string value;
};

class CameraListsTest : public IntakeControlTest
{
protected:
    void SetUp() override
    {
        ScannerTest::SetUp();
        ASSERT_NO_FATAL_FAILURE(PlaceIntakeControl(L"camera-lists-"));
    }
    void TearDown() override
    {
        ::RemoveDirectoryW(m_folder.c_str());
        ScannerTest::TearDown();
    }

    // The lists after FileName names a copy of the file (each under a name of its own: the
    // same name again reads nothing), deleted afterwards.
    std::vector<Entry> ListsOf(const std::wstring& file, const std::wstring& name)
    {
        const std::wstring path = m_folder + name + L".jpg";
        EXPECT_TRUE(::CopyFileW(file.c_str(), path.c_str(), FALSE)) << Narrow(file);
        EXPECT_EQ(m_control.Put(L"FileName", CVar(path.c_str())), S_OK);
        ::DeleteFileW(path.c_str());
        std::vector<Entry> entries;
        const short count = Call(L"GetExifTagsCount").v.iVal;
        for (short i = 0; i < count; ++i)
            entries.push_back({TextOf(Call(L"GetExifTagsName", {CVar(i)})), TextOf(Call(L"GetExifTagsValue", {CVar(i)}))});
        return entries;
    }
};

// Checks the entries of the items against exiftool; the number of items compared.
size_t CompareItems(const std::vector<Entry>& entries, const std::vector<FileItem>& items, const ToolReading& tool,
                    const std::string& file)
{
    size_t compared = 0;
    CExifReader core;
    for (const FileItem& item : items)
    {
        CExifTag record = core.FormatValue(item.Item(), false);
        const std::string raw = record.m_value;
        record.Describe();
        const std::string what = file + " " + record.m_name + " (" + std::to_string(item.id) + ")";
        const ToolTag* tag = nullptr;
        for (const char* group : {"IFD0", "ExifIFD", "GPS"})
            if ((tag = FindTag(tool, group, item.id)) != nullptr)
                break;
        // An enumerated value is listed as its readable text, which exiftool -n does not give.
        const bool readable = record.m_value != raw;
        bool listed = false;
        ToolComparison comparison{false, false, ""};
        for (const Entry& entry : entries)
        {
            if (entry.name != record.m_name)
                continue;
            listed = true;
            if (readable)
                comparison = {false, entry.value == record.m_value, ""};
            else if (tag != nullptr)
                comparison = CompareWithExiftool(item, entry.value, tag->value);
            if (comparison.equal)
                break;
        }
        EXPECT_TRUE(listed) << what << " is not listed";
        EXPECT_TRUE(!readable || comparison.equal) << what << " is not listed as \"" << record.m_value << "\"";
        // exiftool turns the APEX values into seconds and f-numbers even with -n.
        const bool converted = item.id == 0x9201 || item.id == 0x9202 || item.id == 0x9205;
        if (tag == nullptr || item.id == ExifTagMakerNote || converted || !comparison.comparable)
            continue;
        EXPECT_TRUE(comparison.equal) << what << ": " << comparison.difference;
        ++compared;
    }
    return compared;
}

// The entries right after "MakerNote" are the note's records, in order.
void CompareMakerNote(const std::vector<Entry>& entries, const std::vector<FileItem>& items, const std::string& file)
{
    CExifReader core;
    for (const FileItem& item : items)
        if (item.id == ExifTagMakerNote)
            core.FormatValue(item.Item(), false);
    const std::vector<CExifTag> notes = core.GetMakerNoteTags();
    if (notes.empty())
        return;
    size_t at = 0;
    while (at < entries.size() && entries[at].name != "MakerNote")
        ++at;
    ASSERT_LT(at + notes.size(), entries.size()) << file << ": no MakerNote entry with its records";
    // The lists keep each text up to its first NUL.
    for (size_t i = 0; i < notes.size(); ++i)
        EXPECT_EQ(entries[at + 1 + i].name + "=" + entries[at + 1 + i].value,
                  std::string(notes[i].m_name.c_str()) + "=" + notes[i].m_value.c_str())
            << file << " maker-note record " << i;
}

TEST_F(CameraListsTest, ListsOfCameraFilesAgreeWithExiftool)
{
    const std::vector<std::wstring> names = CameraFileNames();
    ASSERT_GE(names.size(), 16u) << "no camera files in " << Narrow(readingsFolder);
    size_t files = 0, compared = 0, thumbnails = 0;
    for (const std::wstring& name : names)
    {
        const std::wstring file = readingsFolder + L"\\" + name + L".jpg";
        const std::vector<FileItem> items = WalkFileItems(ReadFileBytes(file), false);
        if (items.empty())
            continue;
        std::ifstream readings((readingsFolder + L"\\" + name + L".exiftool").c_str());
        const ToolReading tool = ParseExiftool(readings);
        ASSERT_FALSE(tool.empty()) << Narrow(name) << " has no exiftool reading";
        const std::string what = Narrow(name);
        std::printf("%s: ", what.c_str());
        std::fflush(stdout);
        const std::vector<Entry> entries = ListsOf(file, name);
        // Some test files are EXIF blocks without a picture; no road opens them.
        if (ReadPage().width == 0)
        {
            std::printf("no picture, not opened\n");
            continue;
        }
        std::printf("%zu entries\n", entries.size());
        EXPECT_GE(entries.size(), items.size()) << what;
        const size_t done = CompareItems(entries, items, tool, what);
        EXPECT_GT(done, 3u) << what;
        compared += done;
        CompareMakerNote(entries, items, what);
        const ToolTag* length = FindTag(tool, "IFD1", 0x0202);
        if (length != nullptr && length->value != "0")
        {
            bool found = false;
            for (const Entry& entry : entries)
                found = found || (entry.name == "Data" && std::to_string(Base64Length(entry.value)) == length->value);
            EXPECT_TRUE(found) << what << ": no thumbnail data of " << length->value << " bytes";
            ++thumbnails;
        }
        ++files;
    }
    EXPECT_GE(files, 16u);
    std::printf("%zu camera files listed, %zu values agree with exiftool, %zu thumbnails\n", files, compared,
                thumbnails);
}

}  // namespace

int main(int argc, char** argv)
{
    testing::InitGoogleTest(&argc, argv);
    if (argc > 1)
    {
        wchar_t folder[MAX_PATH] = {};
        ::MultiByteToWideChar(CP_ACP, 0, argv[1], -1, folder, MAX_PATH);
        readingsFolder = folder;
    }
    return RUN_ALL_TESTS();
}
