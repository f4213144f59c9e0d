/*
 * Tests the application's registry profile: the recent-file list saved and reloaded under
 * HKCU\Software\<registry key>\<app name>, int and string values written, read and deleted, and
 * recent-file entries placed into a menu. The fixture deletes the application's key before and
 * after each test, so no run sees values left by another. Checks of what was written read the
 * registry directly rather than through the library.
 */
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "window_test_support.h"

namespace {

const char kRegistryKey[] = "Local AppWizard-Generated Applications";
// The application takes its name from its title string, as the bridge does.
const char kAppName[] = "ClassLib Test";

// Adds nothing to CWinApp; its name comes from AfxWinInit, not from a constructor argument.
class CProfileApp : public CWinApp
{
};

// Removes only the application's subtree, not the shared parent key; a key that does not exist is
// quietly skipped.
void DeleteAppKey()
{
    HKEY hKey = nullptr;
    std::string path = std::string("Software\\") + kRegistryKey;
    if (::RegOpenKeyExA(HKEY_CURRENT_USER, path.c_str(), 0, KEY_ALL_ACCESS, &hKey) == ERROR_SUCCESS) {
        ::RegDeleteTreeA(hKey, kAppName);
        ::RegCloseKey(hKey);
    }
}

// Reads a value straight from the registry, not through the library.
bool ReadValue(const std::string& section, const std::string& entry, std::string& value)
{
    // Only REG_SZ values that fit in MAX_PATH bytes are read. A missing key, a missing value,
    // another type or a longer value gives false and leaves value unchanged.
    std::string path = std::string("Software\\") + kRegistryKey + "\\" + kAppName + "\\" + section;
    char buf[MAX_PATH] = {};
    DWORD size = sizeof buf;
    DWORD type = 0;
    HKEY hKey = nullptr;
    if (::RegOpenKeyExA(HKEY_CURRENT_USER, path.c_str(), 0, KEY_READ, &hKey) != ERROR_SUCCESS)
        return false;
    LONG rc = ::RegQueryValueExA(hKey, entry.c_str(), nullptr, &type, reinterpret_cast<BYTE*>(buf), &size);
    ::RegCloseKey(hKey);
    if (rc != ERROR_SUCCESS || type != REG_SZ)
        return false;
    value = buf;
    return true;
}

// Every slot is listed, including unused ones, which show as empty strings.
std::vector<std::string> RecentFiles(CWinApp& app)
{
    std::vector<std::string> names;
    for (int i = 0; i < app.m_pRecentFileList->GetSize(); ++i)
        names.push_back((*app.m_pRecentFileList)[i].GetString());
    return names;
}

class RegistryProfileTest : public testing::Test
{
protected:
    void SetUp() override { DeleteAppKey(); }
    void TearDown() override { DeleteAppKey(); }
};

} // namespace

TEST_F(RegistryProfileTest, RecentFileListOfFourRoundTripsUnderTheBridgeKey)
{
    {
        CProfileApp app;
        ASSERT_TRUE(AfxWinInit(::GetModuleHandleA(nullptr), nullptr, const_cast<char*>(""), SW_HIDE));
        EXPECT_STREQ(app.m_pszAppName, kAppName);
        app.SetRegistryKey(kRegistryKey);
        EXPECT_STREQ(app.m_pszRegistryKey, kRegistryKey);
        EXPECT_STREQ(app.m_pszProfileName, kAppName);
        // Four slots, all empty on a freshly deleted key.
        app.LoadStdProfileSettings(4);
        ASSERT_NE(app.m_pRecentFileList, nullptr);
        ASSERT_EQ(app.m_pRecentFileList->GetSize(), 4);
        EXPECT_EQ(RecentFiles(app), std::vector<std::string>(4, ""));

        // Each add goes to the front of four slots, so after five adds a.kel has been pushed out
        // and the list reads e, d, c, b.
        for (const char* name : {"C:\\scans\\a.kel", "C:\\scans\\b.kel", "C:\\scans\\c.kel", "C:\\scans\\d.kel",
                                 "C:\\scans\\e.kel"})
            app.AddToRecentFileList(name);
        // An entry added again moves to the front, whatever its case.
        app.AddToRecentFileList("C:\\SCANS\\C.KEL");
        // C.KEL matches c.kel without regard to case, so it takes that entry's place at the front
        // with its own spelling: C.KEL, e, d, b.
        const std::vector<std::string> expected = {"C:\\SCANS\\C.KEL", "C:\\scans\\e.kel", "C:\\scans\\d.kel",
                                                   "C:\\scans\\b.kel"};
        EXPECT_EQ(RecentFiles(app), expected);
        // ExitInstance saves the list as File1 to File4 under Recent File List.
        EXPECT_EQ(app.ExitInstance(), 0);

        std::string value;
        for (int i = 0; i < 4; ++i) {
            ASSERT_TRUE(ReadValue("Recent File List", "File" + std::to_string(i + 1), value)) << i;
            EXPECT_EQ(value, expected[static_cast<size_t>(i)]);
        }
        // Only four slots exist, so no File5 is ever written.
        EXPECT_FALSE(ReadValue("Recent File List", "File5", value));
    }
    {
        // A new application object loads the saved list back in the same order.
        CProfileApp app;
        ASSERT_TRUE(AfxWinInit(::GetModuleHandleA(nullptr), nullptr, const_cast<char*>(""), SW_HIDE));
        app.SetRegistryKey(kRegistryKey);
        app.LoadStdProfileSettings(4);
        EXPECT_EQ(RecentFiles(app), (std::vector<std::string>{"C:\\SCANS\\C.KEL", "C:\\scans\\e.kel",
                                                                "C:\\scans\\d.kel", "C:\\scans\\b.kel"}));
        // Removing one and saving leaves three entries and no stale fourth.
        app.m_pRecentFileList->Remove(0);
        app.SaveStdProfileSettings();
        std::string value;
        // Remove(0) shifts the rest up, so e.kel is now File1 and only File1 to File3 remain.
        ASSERT_TRUE(ReadValue("Recent File List", "File1", value));
        EXPECT_EQ(value, "C:\\scans\\e.kel");
        EXPECT_FALSE(ReadValue("Recent File List", "File4", value));
    }
}

TEST_F(RegistryProfileTest, ProfileValuesAreWrittenReadAndDeleted)
{
    CProfileApp app;
    ASSERT_TRUE(AfxWinInit(::GetModuleHandleA(nullptr), nullptr, const_cast<char*>(""), SW_HIDE));
    app.SetRegistryKey(kRegistryKey);
    // Missing values give their defaults; -3 comes back as a UINT with the same bits.
    EXPECT_EQ(app.GetProfileInt("Settings", "Count", -3), static_cast<UINT>(-3));
    EXPECT_STREQ(app.GetProfileString("Settings", "Name", "none"), "none");
    EXPECT_TRUE(app.WriteProfileInt("Settings", "Count", 12));
    EXPECT_TRUE(app.WriteProfileString("Settings", "Name", "Br417"));
    EXPECT_EQ(app.GetProfileInt("Settings", "Count", 0), 12u);
    EXPECT_STREQ(app.GetProfileString("Settings", "Name"), "Br417");
    std::string value;
    EXPECT_TRUE(ReadValue("Settings", "Name", value));
    EXPECT_EQ(value, "Br417");

    // A null value deletes the entry. A null entry deletes the whole section, so Count also falls
    // back to its default.
    EXPECT_TRUE(app.WriteProfileString("Settings", "Name", nullptr));
    EXPECT_STREQ(app.GetProfileString("Settings", "Name", "gone"), "gone");
    EXPECT_TRUE(app.WriteProfileString("Settings", nullptr, nullptr));
    EXPECT_EQ(app.GetProfileInt("Settings", "Count", 5), 5u);
}

TEST_F(RegistryProfileTest, RecentFileMenuShowsTheEntries)
{
    CProfileApp app;
    ASSERT_TRUE(AfxWinInit(::GetModuleHandleA(nullptr), nullptr, const_cast<char*>(""), SW_HIDE));
    app.SetRegistryKey(kRegistryKey);
    app.LoadStdProfileSettings(4);

    CMenu menu;
    ASSERT_TRUE(menu.CreatePopupMenu());
    menu.AppendMenu(MF_STRING, ID_FILE_MRU_FILE1, "Recent File");
    menu.AppendMenu(MF_STRING, ID_APP_EXIT, "E&xit");
    // An update state built by hand for the MRU placeholder at item 0 of a two-item menu, as a
    // menu update pass would fill it in.
    CCmdUI state;
    state.m_pMenu = &menu;
    state.m_nIndex = 0;
    state.m_nIndexMax = 2;
    state.m_nID = ID_FILE_MRU_FILE1;

    // Empty: the placeholder stays, grayed.
    app.OnUpdateRecentFileMenu(&state);
    EXPECT_EQ(menu.GetMenuItemCount(), 2);
    EXPECT_TRUE(menu.GetMenuState(ID_FILE_MRU_FILE1, MF_BYCOMMAND) & MF_GRAYED);

    // The ampersand must be doubled in the menu text, or it would mark a mnemonic; entries are
    // numbered &1, &2 from the newest.
    app.AddToRecentFileList("C:\\scans\\one&two.kel");
    app.AddToRecentFileList("C:\\scans\\three.kel");
    state.m_nIndex = 0;
    app.OnUpdateRecentFileMenu(&state);
    // The placeholder is replaced by two entries, so the menu grows from two items to three and
    // m_nIndexMax follows. The IDs run on from ID_FILE_MRU_FILE1.
    ASSERT_EQ(menu.GetMenuItemCount(), 3);
    CString text;
    menu.GetMenuString(0, text, MF_BYPOSITION);
    EXPECT_STREQ(text, "&1 C:\\scans\\three.kel");
    menu.GetMenuString(1, text, MF_BYPOSITION);
    EXPECT_STREQ(text, "&2 C:\\scans\\one&&two.kel");
    EXPECT_EQ(menu.GetMenuItemID(1), static_cast<UINT>(ID_FILE_MRU_FILE2));
    EXPECT_EQ(menu.GetMenuItemID(2), static_cast<UINT>(ID_APP_EXIT));
    EXPECT_EQ(state.m_nIndexMax, 3u);
}
