// The multi-page output where a script cannot look: design mode, the user's files in the
// temporary folder, a page the document reader cannot render, per-page serial numbers that
// would repeat, and a target that cannot be replaced.
#include "PlacedControl.h"

#include <fstream>
#include <set>
#include <sstream>

namespace {

std::wstring TempFolder()
{
    wchar_t temp[MAX_PATH] = {};
    ::GetTempPathW(MAX_PATH, temp);
    return temp;
}

std::set<std::wstring> FilesIn(const std::wstring& folder)
{
    std::set<std::wstring> names;
    WIN32_FIND_DATAW entry;
    HANDLE search = ::FindFirstFileW((folder + L"*").c_str(), &entry);
    if (search == INVALID_HANDLE_VALUE)
        return names;
    do
        names.insert(entry.cFileName);
    while (::FindNextFileW(search, &entry));
    ::FindClose(search);
    return names;
}

std::string Contents(const std::wstring& path)
{
    std::ifstream in(path.c_str(), std::ios::binary);
    std::ostringstream text;
    text << in.rdbuf();
    return text.str();
}

void Write(const std::wstring& path, const std::string& text)
{
    std::ofstream(path.c_str(), std::ios::binary) << text;
}

class OutputTest : public PlacedControlTest
{
protected:
    void SetUp() override
    {
        PlacedControlTest::SetUp();
        m_folder = TempFolder() + L"output-" + std::to_wstring(::GetCurrentProcessId()) + L"\\";
        ::CreateDirectoryW(m_folder.c_str(), nullptr);
    }
    void TearDown() override
    {
        PlacedControlTest::TearDown();
        for (const std::wstring& name : FilesIn(m_folder))
            if (name != L"." && name != L"..") {
                ::SetFileAttributesW((m_folder + name).c_str(), FILE_ATTRIBUTE_NORMAL);
                ::DeleteFileW((m_folder + name).c_str());
                ::RemoveDirectoryW((m_folder + name).c_str());
            }
        ::RemoveDirectoryW(m_folder.c_str());
    }
    bool SaveTif(const std::wstring& name, bool oneFile = true, short serial = 1)
    {
        return Call(L"SaveAllPage2TIF", {CVar(name.c_str()), CVar::Bool(oneFile), CVar(serial)}).v.boolVal ==
               VARIANT_TRUE;
    }
    bool SavePdf(const std::wstring& name, bool oneFile = true, short serial = 1)
    {
        return Call(L"SaveAllPage2PDF", {CVar(name.c_str()), CVar::Bool(oneFile), CVar(serial)}).v.boolVal ==
               VARIANT_TRUE;
    }
    std::wstring m_folder;
};

TEST_F(ScannerTest, DesignModeWritesNothing)
{
    CScannerControl control(Mode::Design);
    ASSERT_TRUE(control.Create());
    ASSERT_TRUE(control.Activate());
    const std::wstring target = TempFolder() + L"design-output";
    for (const wchar_t* member : {L"SaveAllPage2TIF", L"SaveAllPage2PDF"}) {
        SCOPED_TRACE(Narrow(member));
        CCall call;
        Invoke(call, control.dispatch.Get(), control.Id(member), DISPATCH_METHOD,
               {CVar(target.c_str()), CVar::Bool(true), CVar(short(0))});
        ASSERT_EQ(call.hr, S_OK);
        EXPECT_EQ(call.result.v.boolVal, VARIANT_FALSE);
    }
    EXPECT_FALSE(FileExists(target + L".tif"));
    EXPECT_FALSE(FileExists(target));
}

// The user's temporary folder of this test, its own, so that no other test's files come
// and go in it meanwhile.
class CPrivateTempFolder
{
public:
    explicit CPrivateTempFolder(const std::wstring& folder) : m_saved(TempFolder())
    {
        ::CreateDirectoryW(folder.c_str(), nullptr);
        ::SetEnvironmentVariableW(L"TMP", folder.c_str());
        ::SetEnvironmentVariableW(L"TEMP", folder.c_str());
    }
    ~CPrivateTempFolder()
    {
        ::SetEnvironmentVariableW(L"TMP", m_saved.c_str());
        ::SetEnvironmentVariableW(L"TEMP", m_saved.c_str());
    }

private:
    std::wstring m_saved;
};

// Files named as the old temporary names were (a number below 1000, no extension) are the
// user's: a PDF save neither overwrites nor deletes them, and leaves no file of its own.
TEST_F(OutputTest, TheTemporaryFolderKeepsTheUsersFiles)
{
    const std::wstring temp = m_folder + L"temp\\";
    CPrivateTempFolder scope(temp);
    ASSERT_EQ(TempFolder(), temp);
    for (int i = 0; i < 1000; ++i)
        Write(temp + std::to_wstring(i), "user file " + std::to_string(i));
    const std::set<std::wstring> before = FilesIn(temp);
    Load(Fixture(L"marks.tif"));
    EXPECT_TRUE(SavePdf(m_folder + L"one.pdf"));
    EXPECT_TRUE(SavePdf(m_folder + L"page.pdf", false));
    EXPECT_TRUE(FileExists(m_folder + L"one.pdf"));
    EXPECT_TRUE(FileExists(m_folder + L"page0003.pdf"));
    EXPECT_TRUE(FilesIn(temp) == before) << "the temporary folder lists other files after the saves";
    int changed = 0;
    for (int i = 0; i < 1000; ++i) {
        changed += Contents(temp + std::to_wstring(i)) == "user file " + std::to_string(i) ? 0 : 1;
        ::DeleteFileW((temp + std::to_wstring(i)).c_str());
    }
    EXPECT_EQ(changed, 0);
    // The saves took their temporary file there: without the folder there is none.
    ASSERT_TRUE(::RemoveDirectoryW(temp.c_str()));
    EXPECT_FALSE(SavePdf(m_folder + L"none.pdf"));
    EXPECT_FALSE(FileExists(m_folder + L"none.pdf"));
}

// Pages 2 to 10 of a document that is gone render empty: they are left out and the save
// is FALSE; page 1 is written.
TEST_F(OutputTest, APageThatCannotBeRenderedIsLeftOutAndTheSaveIsFalse)
{
    const std::wstring copy = m_folder + L"gone.pdf";
    ASSERT_TRUE(::CopyFileW(Fixture(L"doc.pdf").c_str(), copy.c_str(), FALSE));
    Load(copy);
    ASSERT_EQ(Short(L"TotalPage"), 10);
    ASSERT_TRUE(::DeleteFileW(copy.c_str()));
    EXPECT_FALSE(SaveTif(m_folder + L"rest"));
    EXPECT_TRUE(FileExists(m_folder + L"rest.tif")) << "the page that has an image is written";
    EXPECT_FALSE(SavePdf(m_folder + L"rest.pdf"));
    EXPECT_TRUE(FileExists(m_folder + L"rest.pdf"));
    EXPECT_FALSE(SaveTif(m_folder + L"each", false));
    EXPECT_TRUE(FileExists(m_folder + L"each0001.tif"));
    EXPECT_FALSE(FileExists(m_folder + L"each0002.tif"));
}

// A per-page save whose serial texts would repeat fails before it writes any file: from
// 32767 the serial wraps to -32768 and -32767, whose text 2767 names the first page's file
// again. Where no text repeats, the files carry the numbers as before, wrapped or not.
TEST_F(OutputTest, PerPageSerialsThatWouldRepeatWriteNothing)
{
    Load(Fixture(L"marks.tif"));
    ASSERT_EQ(Short(L"TotalPage"), 3);
    struct Case
    {
        short serial;
        bool saved;
        std::vector<std::wstring> names;
    };
    const Case cases[] = {
        {32767, false, {}},
        {32766, true, {L"p2766", L"p2767", L"p2768"}},
        {32765, true, {L"p2765", L"p2766", L"p2767"}},
        {9998, true, {L"p9998", L"p9999", L"p0000"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.serial);
        for (const wchar_t* ending : {L".tif", L".pdf"}) {
            SCOPED_TRACE(Narrow(ending));
            const bool saved = std::wstring(ending) == L".tif" ? SaveTif(m_folder + L"p", false, c.serial)
                                                               : SavePdf(m_folder + L"p.pdf", false, c.serial);
            EXPECT_EQ(saved, c.saved);
            std::set<std::wstring> expected;
            for (const std::wstring& name : c.names)
                expected.insert(name + ending);
            std::set<std::wstring> written = FilesIn(m_folder);
            written.erase(L".");
            written.erase(L"..");
            EXPECT_TRUE(written == expected) << written.size() << " files written";
            for (const std::wstring& name : written)
                ::DeleteFileW((m_folder + name).c_str());
        }
    }
}

// A target that cannot be replaced keeps its bytes; no attempt file stays beside it.
TEST_F(OutputTest, ATargetThatCannotBeReplacedKeepsItsBytes)
{
    Load(Fixture(L"marks.tif"));
    const std::wstring folderTarget = m_folder + L"taken.tif";
    ASSERT_TRUE(::CreateDirectoryW(folderTarget.c_str(), nullptr));
    EXPECT_FALSE(SaveTif(m_folder + L"taken"));
    EXPECT_EQ(::GetFileAttributesW(folderTarget.c_str()) & FILE_ATTRIBUTE_DIRECTORY, DWORD(FILE_ATTRIBUTE_DIRECTORY));

    const std::wstring held = m_folder + L"held.tif";
    Write(held, "the earlier file");
    HANDLE open = ::CreateFileW(held.c_str(), GENERIC_READ, FILE_SHARE_READ, nullptr, OPEN_EXISTING, 0, nullptr);
    ASSERT_NE(open, INVALID_HANDLE_VALUE);
    const bool saved = SaveTif(m_folder + L"held");
    ::CloseHandle(open);
    EXPECT_FALSE(saved) << "a file open without delete sharing cannot be replaced";
    EXPECT_EQ(Contents(held), "the earlier file");

    for (const std::wstring& name : FilesIn(m_folder))
        EXPECT_NE(name.substr(0, 3), L"~sv") << Narrow(name.c_str()) << " was left beside the targets";
    EXPECT_TRUE(SaveTif(m_folder + L"held"));
    EXPECT_NE(Contents(held), "the earlier file") << "once closed, the file is replaced";
}

} // namespace
