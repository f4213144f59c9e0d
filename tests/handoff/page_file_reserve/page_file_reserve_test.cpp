// ReservePageFile in a folder of its own: names of the given prefix, never a file that
// existed, a name found however many old files the folder holds, and every way it can fail
// reported as such.
#include <gtest/gtest.h>
#include <windows.h>

#include <set>
#include <string>

#include "PageFileReserve.h"

namespace {

class PageFileReserve : public ::testing::Test {
protected:
    void SetUp() override
    {
        char temp[MAX_PATH];
        ASSERT_NE(GetTempPathA(MAX_PATH, temp), 0u);
        // This folder has no trailing backslash, so every path below adds the separator itself.
        folder = std::string(temp) + "page-reserve-" + std::to_string(GetCurrentProcessId());
        ASSERT_TRUE(CreateDirectoryA(folder.c_str(), nullptr));
    }
    void TearDown() override
    {
        WIN32_FIND_DATAA entry;
        HANDLE find = FindFirstFileA((folder + "\\*").c_str(), &entry);
        if (find != INVALID_HANDLE_VALUE) {
            do
                DeleteFileA((folder + "\\" + entry.cFileName).c_str());
            while (FindNextFileA(find, &entry));
            FindClose(find);
        }
        RemoveDirectoryA(folder.c_str());
    }

    void Create(const std::string& name, const char* content) const
    {
        // CREATE_NEW fails if the file exists, so a duplicate name stops the test instead of
        // overwriting a file.
        HANDLE file = CreateFileA((folder + "\\" + name).c_str(), GENERIC_WRITE, 0, nullptr, CREATE_NEW, 0, nullptr);
        ASSERT_NE(file, INVALID_HANDLE_VALUE) << name;
        DWORD written = 0;
        WriteFile(file, content, static_cast<DWORD>(strlen(content)), &written, nullptr);
        CloseHandle(file);
    }

    static DWORD SizeOf(const std::string& path)
    {
        WIN32_FILE_ATTRIBUTE_DATA data;
        // Only the low 32 bits are read, which is enough for these small files. 0xFFFFFFFF marks a
        // missing file, distinct from an empty file's 0.
        return GetFileAttributesExA(path.c_str(), GetFileExInfoStandard, &data) ? data.nFileSizeLow : 0xFFFFFFFF;
    }

    std::string folder;
};

TEST_F(PageFileReserve, NamesOfThePrefixInTheFolder)
{
    // The empty prefix gives names made of digits only.
    const char* prefixes[] = {"", "Br"};
    std::set<std::string> reserved;
    for (const char* prefix : prefixes) {
        SCOPED_TRACE(prefix);
        for (int k = 0; k < 3; ++k) {
            std::string path;
            ASSERT_EQ(ReservePageFile(folder, prefix, &path), PageFileReservation::Reserved);
            const std::string stem = folder + "\\" + prefix;
            // Comparing from position 0 checks that path begins with the folder, a backslash and
            // the prefix.
            ASSERT_EQ(path.compare(0, stem.size(), stem), 0) << path;
            const std::string number = path.substr(stem.size());
            ASSERT_FALSE(number.empty());
            // Everything after the stem must be decimal digits, and at least one is required.
            EXPECT_EQ(number.find_first_not_of("0123456789"), std::string::npos) << path;
            // In an empty folder the first names lie below PAGE_FILE_NAME_COUNT.
            EXPECT_LT(std::stoi(number), PAGE_FILE_NAME_COUNT);
            EXPECT_EQ(SizeOf(path), 0u) << "created empty";
            // insert's second member is false for a repeat, which catches a name handed out twice.
            EXPECT_TRUE(reserved.insert(path).second) << "reserved twice: " << path;
        }
    }
}

// Old files with content hold every first name: larger numbers are taken, distinct ones,
// and no file is replaced.
TEST_F(PageFileReserve, OldFilesNeverUseTheNamesUp)
{
    // This fills Br0 up to one below PAGE_FILE_NAME_COUNT with one byte each, stopping at the
    // first Create that cannot make its file.
    for (int k = 0; k < PAGE_FILE_NAME_COUNT; ++k)
        ASSERT_NO_FATAL_FAILURE(Create("Br" + std::to_string(k), "x"));
    std::set<std::string> reserved;
    for (int k = 0; k < 3; ++k) {
        std::string path;
        ASSERT_EQ(ReservePageFile(folder, "Br", &path), PageFileReservation::Reserved);
        const std::string stem = folder + "\\Br";
        ASSERT_EQ(path.compare(0, stem.size(), stem), 0) << path;
        EXPECT_GE(std::stoll(path.substr(stem.size())), PAGE_FILE_NAME_COUNT) << path;
        EXPECT_EQ(SizeOf(path), 0u) << "created empty";
        EXPECT_TRUE(reserved.insert(path).second) << "reserved twice: " << path;
    }
    // These samples must still be one byte long, and they exist only if PAGE_FILE_NAME_COUNT is
    // above 2999; otherwise SizeOf gives 0xFFFFFFFF.
    for (int k : {0, 999, 2999})
        EXPECT_EQ(SizeOf(folder + "\\Br" + std::to_string(k)), 1u) << "file Br" << k << " replaced";
}

TEST_F(PageFileReserve, FailuresAreReportedAsSuch)
{
    // path is preset, so the test can show that a failed reservation leaves it as it was.
    std::string path = "unchanged";
    EXPECT_EQ(ReservePageFile(folder + "\\missing", "Br", &path), PageFileReservation::CreateFailed);
    // With its separator and the shortest name "Br0" the path would have 260 characters.
    const std::string tooLong = "C:\\" + std::string(MAX_PATH - 1 - 3 - 4 + 1, 'x');
    EXPECT_EQ(ReservePageFile(tooLong, "Br", &path), PageFileReservation::PathTooLong);
    // Neither failing call wrote to path.
    EXPECT_EQ(path, "unchanged");
}

}  // namespace
