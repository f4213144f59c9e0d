// Save and SaveBySize in a placed control: nothing in design mode, a target the shown page
// holds open is never truncated, and 200 saves in a row give their memory and GDI objects
// back.
#include "PlacedControl.h"

#include <psapi.h>

#include <string>

namespace {

// Opens with every sharing mode so the file can be read while the control holds it open. Returns
// an empty string when the file cannot be opened, and stops at end of file or on a failed read.
std::string ReadBytes(const std::wstring& path)
{
    std::string bytes;
    HANDLE file = ::CreateFileW(path.c_str(), GENERIC_READ, FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE,
                                nullptr, OPEN_EXISTING, 0, nullptr);
    if (file == INVALID_HANDLE_VALUE)
        return bytes;
    char buffer[65536];
    DWORD read = 0;
    while (::ReadFile(file, buffer, sizeof(buffer), &read, nullptr) && read > 0)
        bytes.append(buffer, read);
    ::CloseHandle(file);
    return bytes;
}

size_t CommitCharge()
{
    PROCESS_MEMORY_COUNTERS counters = {};
    counters.cb = sizeof(counters);
    // PagefileUsage is the process's commit charge in bytes. It is 0 when the query fails, which
    // the memory test rejects.
    return ::GetProcessMemoryInfo(::GetCurrentProcess(), &counters, sizeof(counters)) ? counters.PagefileUsage : 0;
}

std::wstring TempPath(const wchar_t* name)
{
    wchar_t temp[MAX_PATH];
    ::GetTempPathW(MAX_PATH, temp);
    // The process id is appended so that concurrent test processes use different files. For
    // example, "held-" in process 1234 gives "held-1234" in the temp folder, and the save adds the
    // extension.
    return std::wstring(temp) + name + std::to_wstring(::GetCurrentProcessId());
}

TEST_F(ScannerTest, SaveInDesignModeWritesNothing)
{
    CScannerControl control(Mode::Design);
    ASSERT_TRUE(control.Create());
    ASSERT_TRUE(control.Activate());
    const std::wstring base = TempPath(L"design-save-");
    CCall call;
    // In design mode both methods must answer 0, and no file may appear.
    Invoke(call, control.dispatch.Get(), control.Id(L"Save"), DISPATCH_METHOD, {CVar(base.c_str()), CVar(L"png")});
    EXPECT_EQ(call.result.v.iVal, 0);
    Invoke(call, control.dispatch.Get(), control.Id(L"SaveBySize"), DISPATCH_METHOD,
           {CVar(base.c_str()), CVar(L"png"), CVar(short(20)), CVar(short(20))});
    EXPECT_EQ(call.result.v.iVal, 0);
    EXPECT_FALSE(FileExists(base + L".png"));
}

using Save = PlacedControlTest;

// The page list's bitmap holds its file open: the save either replaces it whole or
// answers 0 and leaves it as it was.
TEST_F(Save, OverTheFileTheShownPageHoldsIsNeverTruncated)
{
    const std::wstring base = TempPath(L"held-");
    // The target is the loaded file itself: Save with this base and type writes base plus ".png".
    const std::wstring held = base + L".png";
    ASSERT_TRUE(::CopyFileW(Fixture(L"save.png").c_str(), held.c_str(), FALSE));
    const std::string before = ReadBytes(held);
    Load(held);
    // Changing the DPI makes a successful save differ from the copied file, so a replaced file can
    // be told apart from an untouched one.
    Put(L"DPI", CVar(short(150)));
    const short result = Call(L"Save", {CVar(base.c_str()), CVar(L"png")}).v.iVal;
    const std::string after = ReadBytes(held);
    if (result == 1) {
        EXPECT_NE(after, before) << "a save at 150 dpi gives a file of its own";
        // A replacement must be a whole PNG: it has the PNG signature and more than 100 bytes.
        EXPECT_EQ(after.substr(0, 4), "\x89PNG");
        EXPECT_GT(after.size(), 100u);
    } else {
        EXPECT_EQ(result, 0);
        EXPECT_EQ(after, before);
    }
    // Dropping the pages lets go of the held file so it can be deleted.
    Call(L"DeleteAllPages");
    PumpMessages(20);
    ::DeleteFileW(held.c_str());
}

class RepeatedSaves : public PlacedControlTest
{
protected:
    void SetUp() override
    {
        PlacedControlTest::SetUp();
        // Every repeated-save test starts with the fixture page loaded.
        Load(Fixture(L"page1000.png"));
    }
    void TearDown() override
    {
        ::DeleteFileW((m_base + L".png").c_str());
        ::DeleteFileW((m_base + L".pcx").c_str());
        PlacedControlTest::TearDown();
    }
    bool Saves(int count)
    {
        for (int i = 0; i < count; ++i) {
            // Even passes write pcx and odd passes png, so each format replaces its own file every
            // second pass.
            const wchar_t* type = i % 2 ? L"png" : L"pcx";
            if (Call(L"Save", {CVar(m_base.c_str()), CVar(type)}).v.iVal != 1)
                return false;
        }
        return true;
    }

private:
    const std::wstring m_base = TempPath(L"repeat-");
};

TEST_F(RepeatedSaves, GiveTheirMemoryBack)
{
    // Ten saves run before the baseline is taken, so memory that is first taken during the early
    // saves is not counted.
    ASSERT_TRUE(Saves(10));
    const size_t before = CommitCharge();
    ASSERT_NE(before, 0u) << "GetProcessMemoryInfo reports no commit charge";
    ASSERT_TRUE(Saves(200));
    const size_t after = CommitCharge();
    // One 1000 x 800 render is 3.2 MB; a leak of one per save would pass 600 MB.
    EXPECT_LT(after, before + (size_t(8) << 20)) << "from " << before << " to " << after << " bytes";
}

TEST_F(RepeatedSaves, GiveTheirGdiObjectsBack)
{
    // When the count is zero and Wine is detected, the count cannot be used, so the test is
    // skipped instead of passed.
    if (::GetGuiResources(::GetCurrentProcess(), GR_GDIOBJECTS) == 0 && RunningOnWine())
        GTEST_SKIP() << "GetGuiResources is a stub returning 0 under Wine 8: the GDI handle count is not checked";
    ASSERT_TRUE(Saves(10));
    const DWORD before = ::GetGuiResources(::GetCurrentProcess(), GR_GDIOBJECTS);
    ASSERT_TRUE(Saves(200));
    const DWORD after = ::GetGuiResources(::GetCurrentProcess(), GR_GDIOBJECTS);
    // Allows two objects of slack over 200 saves. One leaked object per save would exceed it by
    // far.
    EXPECT_LE(after, before + 2) << "GDI objects from " << before << " to " << after;
}

}  // namespace
