// Page files on the Windows file system under Wine: a held file can be read but not
// deleted, changed or renamed; the reclaim deletes what the ledgers of ended owners list
// and nothing else; the temporary folder works under Cyrillic and CJK names.
#include <gtest/gtest.h>
#include <windows.h>

#include <cstdio>
#include <string>
#include <vector>

#include "DebugOutputReader.h"
#include "PageFileHold.h"
#include "PageFileLedger.h"
#include "PageFileReserve.h"
#include "TempFolder.h"

namespace {

// Any attribute value counts, so a folder reports true as well; only a failed lookup, such as for
// a missing path, gives false.
bool Exists(const std::string& path)
{
    return GetFileAttributesA(path.c_str()) != INVALID_FILE_ATTRIBUTES;
}

void Write(const std::string& path, const std::string& content)
{
    // CREATE_ALWAYS with no sharing replaces an existing file. If the open fails, the assertion
    // records a fatal failure and returns from this helper only, not from the test.
    HANDLE file = CreateFileA(path.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS, 0, nullptr);
    ASSERT_NE(file, INVALID_HANDLE_VALUE) << path;
    DWORD written = 0;
    WriteFile(file, content.data(), static_cast<DWORD>(content.size()), &written, nullptr);
    CloseHandle(file);
}

// Moves the file's write time by seconds from now.
void SetWriteTime(const std::string& path, int seconds)
{
    // FILE_WRITE_ATTRIBUTES is the only access SetFileTime needs to change the write time.
    HANDLE file = CreateFileA(path.c_str(), FILE_WRITE_ATTRIBUTES, FILE_SHARE_READ, nullptr, OPEN_EXISTING, 0, nullptr);
    ASSERT_NE(file, INVALID_HANDLE_VALUE) << path;
    FILETIME now;
    GetSystemTimeAsFileTime(&now);
    ULARGE_INTEGER t;
    t.LowPart = now.dwLowDateTime;
    t.HighPart = now.dwHighDateTime;
    // FILETIME counts 100-nanosecond units, so each second is 10,000,000 units; 60 seconds moves
    // the time by 600,000,000 units.
    t.QuadPart += static_cast<LONGLONG>(seconds) * 10000000LL;
    FILETIME moved = {t.LowPart, t.HighPart};
    // The creation and access times are passed as null and stay as they are; only the last write
    // time moves.
    ASSERT_TRUE(SetFileTime(file, nullptr, nullptr, &moved));
    CloseHandle(file);
}

std::vector<std::string> Files(const std::string& folder)
{
    std::vector<std::string> names;
    WIN32_FIND_DATAA entry;
    // The pattern is formed by appending * directly, so folder must end in a backslash, as the
    // fixture's folder does.
    HANDLE find = FindFirstFileA((folder + "*").c_str(), &entry);
    if (find == INVALID_HANDLE_VALUE)
        return names;
    // Directories, including the . and .. entries the pattern matches, are skipped, so only plain
    // file names come back.
    do
        if (!(entry.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY))
            names.push_back(entry.cFileName);
    while (FindNextFileA(find, &entry));
    FindClose(find);
    return names;
}

class PageFiles : public ::testing::Test {
protected:
    void SetUp() override
    {
        char temp[MAX_PATH];
        ASSERT_NE(GetTempPathA(MAX_PATH, temp), 0u);
        // The process id keeps concurrent runs apart, and the trailing backslash lets the helpers
        // append a file name directly. The test stops if a folder of that name already exists.
        folder = std::string(temp) + "page-ledger-" + std::to_string(GetCurrentProcessId()) + "\\";
        ASSERT_TRUE(CreateDirectoryA(folder.c_str(), nullptr));
    }
    void TearDown() override
    {
        // Only files are deleted here. A subfolder, such as the one ForeignTempFolder makes, must
        // be removed by its own test, or RemoveDirectoryA fails and the folder stays.
        for (const std::string& name : Files(folder))
            DeleteFileA((folder + name).c_str());
        RemoveDirectoryA(folder.c_str());
    }
    // A page file as a writer leaves it: named as the control or the bridge names it.
    std::string Page(const std::string& name)
    {
        const std::string path = folder + name;
        // The content starts with BM, so the first test can check the first two bytes a reader
        // gets.
        Write(path, "BM page " + name);
        return path;
    }
    std::string folder;
};

TEST_F(PageFiles, AHeldFileIsReadButNeitherDeletedNorChangedNorRenamed)
{
    const std::string path = Page("417");
    CPageFileHold hold;
    ASSERT_TRUE(hold.Hold(path));

    // GetLastError is read immediately after DeleteFileA, before any other call can overwrite it.
    EXPECT_FALSE(DeleteFileA(path.c_str()));
    EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_SHARING_VIOLATION)) << "deletion is refused";
    EXPECT_FALSE(MoveFileA(path.c_str(), (folder + "418").c_str())) << "so is renaming";
    // Even a writer that shares everything is refused, which shows that the hold itself denies
    // writing.
    HANDLE writer = CreateFileA(path.c_str(), GENERIC_WRITE, FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE,
                                nullptr, OPEN_EXISTING, 0, nullptr);
    EXPECT_EQ(writer, INVALID_HANDLE_VALUE) << "and writing";
    if (writer != INVALID_HANDLE_VALUE)
        CloseHandle(writer);

    // The readers of the kit (the C library) and of GDI+ (a stream that denies writing).
    FILE* kit = std::fopen(path.c_str(), "rb");
    ASSERT_NE(kit, nullptr) << "the C library reads a held file";
    char head[2] = {};
    EXPECT_EQ(std::fread(head, 1, 2, kit), 2u);
    std::fclose(kit);
    EXPECT_EQ(std::string(head, 2), "BM");
    // An open that shares reading only succeeds only when no open handle on the file, the hold's
    // included, has write access.
    HANDLE denyWrite = CreateFileA(path.c_str(), GENERIC_READ, FILE_SHARE_READ, nullptr, OPEN_EXISTING, 0, nullptr);
    EXPECT_NE(denyWrite, INVALID_HANDLE_VALUE) << "a reader that shares reading only opens it too";
    if (denyWrite != INVALID_HANDLE_VALUE)
        CloseHandle(denyWrite);
    CPageFileHold second;
    // The test expects two holds on one file to coexist.
    EXPECT_TRUE(second.Hold(path)) << "a second holder (the control taking a bridge file over)";
    second.Close();

    EXPECT_TRUE(DeleteHeldPageFile(hold, path));
    EXPECT_FALSE(Exists(path)) << "removal releases and deletes the file";
    EXPECT_FALSE(hold.IsHeld());
    EXPECT_TRUE(DeleteHeldPageFile(hold, path)) << "a file gone already is no failure";
    EXPECT_FALSE(hold.Hold(path)) << "a missing file cannot be held";
}

TEST_F(PageFiles, TheReclaimTakesWhatEndedOwnersListedAndNothingElse)
{
    // An ended owner's ledger, as a killed program leaves it.
    const std::string listed = Page("12"), bridge = Page("Br7"), held = Page("13"), newer = Page("14");
    const std::string unlisted = Page("15"), other = Page("notes.txt");
    // Both macros must be string literals, because they are joined to the name by adjacent-literal
    // concatenation.
    const std::string ledger = folder + PAGE_LEDGER_PREFIX "dead-1" PAGE_LEDGER_EXTENSION;
    // The CRLF-separated lines add a name with no file, a path that climbs out of the folder and a
    // name that is not a page name; none of these may cause a deletion.
    Write(ledger, "12\r\nBr7\r\n13\r\n14\r\nmissing\r\n..\\escape\r\nnotes.txt\r\n");
    // "14" is a later file under a listed name: written after the ledger's last line.
    SetWriteTime(newer, 60);
    CPageFileHold holdOfAnotherProgram;
    // This hold stays open through the reclaim, which is what keeps the listed file 13 from being
    // deleted.
    ASSERT_TRUE(holdOfAnotherProgram.Hold(held));
    // A running owner's ledger lists a file too.
    const std::string live = Page("Br8");
    CPageFileLedger running;
    // Record makes this process's ledger, which lives as long as running does and so is still live
    // during the reclaim.
    ASSERT_TRUE(running.Record(live));
    ASSERT_TRUE(Exists(running.Path()));

    // The expected count of 2 matches 12 and Br7, so removing the ended ledger itself is not
    // counted.
    EXPECT_EQ(ReclaimPageFiles(folder), 2);
    const struct {
        const std::string& path;
        bool left;
        const char* why;
    } rows[] = {
        {listed, false, "a listed file no one holds goes"},
        {bridge, false, "so does a listed bridge file"},
        {held, true, "a listed file someone holds stays"},
        {newer, true, "a file written after the ledger is not the one it listed"},
        {unlisted, true, "a page-like file no ledger lists stays"},
        {other, true, "a name no page file has is never deleted"},
        {live, true, "a running owner's files stay"},
        {running.Path(), true, "and its ledger"},
        {ledger, false, "the ended owner's ledger goes"},
    };
    // Each row carries its reason into the failure message, so a miss names the rule it broke.
    for (const auto& row : rows)
        EXPECT_EQ(Exists(row.path), row.left) << row.path << ": " << row.why;
}

TEST_F(PageFiles, AnOwnerEndingReclaimsItsOwnLedger)
{
    const std::string gone = Page("20"), held = Page("Br21");
    CPageFileHold controlHold;
    std::string ledger;
    {
        CPageFileLedger owner;
        // folder already ends in a backslash, so this path doubles the separator; the later
        // deletion of 20 shows the entry still reaches the file.
        ASSERT_TRUE(owner.Record(folder + "\\20")) << "the control's paths carry two backslashes";
        ASSERT_TRUE(owner.Record(held));
        ledger = owner.Path();
        // While owner lives, no ended ledger exists, so the listed 20 survives and the count is 0.
        EXPECT_EQ(ReclaimPageFiles(folder), 0) << "a running owner's ledger cannot be opened";
        EXPECT_TRUE(Exists(gone));
        // The hold is taken inside the scope, so it is already active when owner's destructor
        // runs.
        ASSERT_TRUE(controlHold.Hold(held)) << "a control took the bridge file over";
    }
    // Leaving the scope destroyed owner, and that end removed 20 and the ledger while the held
    // bridge file stayed.
    EXPECT_FALSE(Exists(gone)) << "what the owner left goes with it";
    EXPECT_TRUE(Exists(held)) << "what another holds stays";
    EXPECT_FALSE(Exists(ledger));
    CPageFileLedger none;
    // a.b does not have the form of a page file name, so Record refuses it.
    EXPECT_FALSE(none.Record(folder + "a.b")) << "no page file is named so";
    EXPECT_TRUE(none.Path().empty()) << "and no ledger is made for it";
}

// Every failure leaves one line naming the path and the Win32 error.
TEST_F(PageFiles, FailuresSayWhyWithTheWin32ErrorAndThePath)
{
    // The reader is made and checked before any failure happens, so that the failures' lines are
    // there to collect.
    CDebugOutputReader reader;
    ASSERT_TRUE(reader.IsReading());
    const std::string busy = Page("30");
    // Share mode 0 makes every later open of busy, the hold included, fail with Win32 error 32,
    // ERROR_SHARING_VIOLATION, until this handle closes; error 2 is ERROR_FILE_NOT_FOUND.
    HANDLE unshared = CreateFileA(busy.c_str(), GENERIC_READ, 0, nullptr, OPEN_EXISTING, 0, nullptr);
    ASSERT_NE(unshared, INVALID_HANDLE_VALUE);
    CPageFileHold hold;
    std::string reserved;
    // Each failing call runs while the array is built, in row order, so every attempt happens
    // while unshared is still open.
    const struct {
        const char* what;
        bool failed;
        std::string line;
    } rows[] = {
        {"hold a missing file", !hold.Hold(folder + "31"), "page file: cannot hold " + folder + "31: Win32 error 2"},
        {"hold a file another opened unshared", !hold.Hold(busy), "page file: cannot hold " + busy + ": Win32 error 32"},
        {"delete a file another holds", !DeleteHeldPageFile(hold, busy),
         "page file: cannot delete " + busy + ": Win32 error 32"},
        {"make a page file in a missing folder",
         ReservePageFile(folder + "missing", "Br", &reserved) == PageFileReservation::CreateFailed,
         "page file: cannot make " + folder + "missing\\Br"},
    };
    // The handle closes only after every row has run, so the sharing failures above can happen.
    CloseHandle(unshared);
    // Drain collects the output still pending; the lines are then filtered to this process's id.
    reader.Drain();
    const std::vector<std::string> lines = reader.LinesOf(GetCurrentProcessId());
    for (const auto& row : rows) {
        EXPECT_TRUE(row.failed) << row.what;
        bool found = false;
        for (const std::string& line : lines)
            found = found || line.rfind("scanner: " + row.line, 0) == 0;
        EXPECT_TRUE(found) << row.what << ": no line starting \"scanner: " << row.line << "\"";
    }
}

// The temporary folder named outside the ANSI code page: TempFolderPath gives a path the
// ANSI functions carry to the same folder, and page files are made there.
struct FolderName {
    // The instantiation uses this as each test's name suffix, so it may hold only letters, digits
    // and underscores.
    const char* test;
    // The folder name, made inside the fixture's folder.
    const wchar_t* name;
};

// Inheriting PageFiles puts the wide-named folder inside the fixture's folder.
class ForeignTempFolder : public PageFiles, public ::testing::WithParamInterface<FolderName> {};

TEST_P(ForeignTempFolder, PageFilesAreMadeThere)
{
    // Each char is widened by its value, which gives the same path only while folder is ASCII.
    const std::wstring wideBase(folder.begin(), folder.end());
    const std::wstring wide = wideBase + GetParam().name + L"\\";
    ASSERT_TRUE(CreateDirectoryW(wide.c_str(), nullptr));
    BOOL lossy = FALSE;
    char narrow[MAX_PATH * 2];
    // lossy reports whether any character had no mapping in the ANSI code page. When nothing is
    // lost, the test still runs and only prints a note.
    WideCharToMultiByte(CP_ACP, 0, GetParam().name, -1, narrow, sizeof(narrow), nullptr, &lossy);
    if (!lossy)
        std::printf("note: the ANSI code page %u holds the name; its own name is used\n", GetACP());
    // GetTempPath reads TMP first and then TEMP, so both are set; the old values are put back
    // right after TempFolderPath.
    wchar_t oldTmp[MAX_PATH] = {}, oldTemp[MAX_PATH] = {};
    GetEnvironmentVariableW(L"TMP", oldTmp, MAX_PATH);
    GetEnvironmentVariableW(L"TEMP", oldTemp, MAX_PATH);
    SetEnvironmentVariableW(L"TMP", wide.c_str());
    SetEnvironmentVariableW(L"TEMP", wide.c_str());
    const std::string temp = TempFolderPath();
    SetEnvironmentVariableW(L"TMP", oldTmp);
    SetEnvironmentVariableW(L"TEMP", oldTemp);

    ASSERT_FALSE(temp.empty());
    // '?' is the character the ANSI conversion puts in for one it cannot map, so its absence shows
    // the path survived in ANSI form.
    EXPECT_EQ(temp.find('?'), std::string::npos) << temp;
    EXPECT_EQ(temp.back(), '\\');
    std::string page;
    // The file is reserved through the narrow path; the wide search below confirms it landed in
    // the wide-named folder.
    ASSERT_EQ(ReservePageFile(temp, "Br", &page), PageFileReservation::Reserved) << temp;
    CPageFileHold hold;
    EXPECT_TRUE(hold.Hold(page));
    // The name is the Br prefix plus digits, all ASCII, so widening it char by char is exact.
    const std::string name = page.substr(page.find_last_of('\\') + 1);
    WIN32_FIND_DATAW entry;
    HANDLE found = FindFirstFileW((wide + std::wstring(name.begin(), name.end())).c_str(), &entry);
    EXPECT_NE(found, INVALID_HANDLE_VALUE) << "the file is in the folder of the wide name";
    if (found != INVALID_HANDLE_VALUE)
        FindClose(found);
    {
        // The ledger's owner ends at the closing brace while hold still has page open.
        CPageFileLedger ledger;
        EXPECT_TRUE(ledger.Record(page));
    }
    EXPECT_TRUE(Exists(page)) << "held while its ledger's owner ends";
    EXPECT_TRUE(DeleteHeldPageFile(hold, page));
    // Files needs temp to end in a backslash, which was checked above. An empty result means
    // neither the page nor a ledger was left behind.
    EXPECT_TRUE(Files(temp).empty());
    // The subfolder is removed here, before TearDown deletes the fixture's files and removes its
    // folder.
    RemoveDirectoryW(wide.c_str());
}

// The name generator returns each parameter's test field, giving names such as
// Names/ForeignTempFolder.PageFilesAreMadeThere/cyrillic.
INSTANTIATE_TEST_SUITE_P(Names, ForeignTempFolder,
                         ::testing::Values(FolderName{"cyrillic", L"\x0412\x0440\x0435\x043c\x0435\x043d\x043d\x044b\x0435"},
                                           FolderName{"cjk", L"\x4e34\x65f6\x6587\x4ef6"},
                                           FolderName{"latin", L"Tempor\x00e4r"}),
                         [](const ::testing::TestParamInfo<FolderName>& info) { return info.param.test; });

}  // namespace
