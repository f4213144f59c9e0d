// The page files scans leave in the temporary folder: three pages scanned on each road,
// in process and through the bridge, and the host ends without DeleteAllPages, once right
// away and once after the container made the control's window anew, which keeps the page
// list and what the viewer shows. The folder then holds no more files than before.
#include "BridgeRecord.h"
#include "ScanSession.h"

#include <cwchar>
#include <set>
#include <string>

namespace {

// The files of the temporary folder but the virtual scanner's configuration and log.
std::set<std::wstring> TempFiles()
{
    // The buffer starts zeroed, so if GetTempPathW fails the pattern below is just "*".
    wchar_t temp[MAX_PATH] = {};
    ::GetTempPathW(MAX_PATH, temp);
    std::set<std::wstring> files;
    WIN32_FIND_DATAW entry;
    // GetTempPathW ends the path with a backslash, so appending "*" matches every entry directly
    // inside the temporary folder.
    HANDLE search = ::FindFirstFileW((std::wstring(temp) + L"*").c_str(), &entry);
    // A folder that cannot be listed gives an empty set instead of failing the test here.
    if (search == INVALID_HANDLE_VALUE)
        return files;
    do
        if (!(entry.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) && std::wcsncmp(entry.cFileName, L"vscan-", 6) != 0)
            files.insert(entry.cFileName);
    while (::FindNextFileW(search, &entry));
    ::FindClose(search);
    return files;
}

// Each name gets a leading space, so the names read cleanly after the colon in the failure
// message; an empty set gives an empty string.
std::string Listed(const std::set<std::wstring>& files)
{
    std::string text;
    for (const std::wstring& file : files)
        text += " " + Narrow(file.c_str());
    return text;
}

// One row per road: name becomes the test's suffix (see the lambda at the end), bridge adds the
// ConnectKelvane step, and newWindow adds the window rebuild with its checks.
struct PageFilesCase
{
    const char* name;
    bool bridge;
    bool newWindow;
};

class PageFilesTest : public ScannerTest, public ::testing::WithParamInterface<PageFilesCase>
{
public:
    bool Connected() const { return m_events.Count(kConnectedKelvane) >= 1; }
    // Three EndScan events match the pages=3 line in the source configuration, so the batch counts
    // as done only when every page has arrived.
    bool BatchDone() const { return m_events.Count(kEndAllScan) >= 1 && m_events.Count(kEndScan) >= 3; }

protected:
    // A failed HRESULT is a non-fatal failure that names the member, and the result is still
    // returned, so callers read the variant field they expect whatever came back.
    CVar Call(const wchar_t* name, std::vector<CVar> args = {})
    {
        CCall call;
        Invoke(call, m_control.Get(), IdOf(m_control.Get(), name), DISPATCH_METHOD, std::move(args));
        EXPECT_EQ(call.hr, S_OK) << Narrow(name);
        return call.result;
    }
    // iVal is read without checking the variant type, so the member must return a short.
    short Short(const wchar_t* name) { return GetProperty(m_control.Get(), IdOf(m_control.Get(), name)).v.iVal; }
    void Put(const wchar_t* name, const CVar& value)
    {
        EXPECT_EQ(PutProperty(m_control.Get(), IdOf(m_control.Get(), name), value), S_OK) << Narrow(name);
    }

    // The container deactivates the control, which loses its window, and activates it again.
    void MakeWindowAnew()
    {
        CRef<IOleInPlaceObject> inPlace;
        ASSERT_EQ(m_unknown->QueryInterface(IID_IOleInPlaceObject, inPlace.OutVoid()), S_OK);
        // The first window is saved before deactivation so the next check can show it was
        // destroyed, not merely hidden.
        const HWND first = ControlWindow(m_unknown.Get());
        ASSERT_EQ(inPlace->InPlaceDeactivate(), S_OK);
        ASSERT_FALSE(::IsWindow(first));
        CRef<IOleObject> ole;
        ASSERT_EQ(m_unknown->QueryInterface(IID_IOleObject, ole.OutVoid()), S_OK);
        RECT pos = {0, 0, 480, 360};
        // The control is reactivated in the same container at the same 480 x 360 rectangle that
        // Place used.
        ASSERT_EQ(ole->DoVerb(OLEIVERB_INPLACEACTIVATE, nullptr, nullptr, 0, m_host.container, &pos), S_OK);
        PumpMessages(200);
        ASSERT_NE(ControlWindow(m_unknown.Get()), nullptr);
    }

    SourceSetup m_source{"page-files"};
    CAtlHost m_host;
    CRef<IUnknown> m_unknown;
    CRef<IDispatch> m_control;
    CEventRecorder m_events;
};

TEST_P(PageFilesTest, EndingTheHostLeavesNoPageFile)
{
    const PageFilesCase& row = GetParam();
    // pages=3 makes the single Scan call produce three pages, which BatchDone and the TotalPage
    // check both rely on.
    m_source.Configure(std::string(kThreeDevices) + "pages=3\n");
    // The snapshot is taken before the control exists, so every file the control later creates
    // counts as new.
    const std::set<std::wstring> before = TempFiles();
    ASSERT_EQ(m_host.Place(kProgId, 480, 360, m_unknown.Out()), S_OK);
    ASSERT_EQ(m_unknown->QueryInterface(IID_IDispatch, m_control.OutVoid()), S_OK);
    CRef<IConnectionPoint> point;
    const DWORD cookie = Advise(m_control.Get(), kDScannerEvents, &m_events, point.Out());
    ASSERT_NE(cookie, 0u);
    PumpMessages(100);
    if (row.bridge) {
        ASSERT_EQ(Call(L"ConnectKelvane").v.boolVal, VARIANT_TRUE);
        ASSERT_TRUE(PumpUntil([&] { return Connected(); }));
    }
    ASSERT_EQ(Call(L"Scan").v.iVal, 1);
    ASSERT_TRUE(PumpUntil([&] { return BatchDone(); }));
    ASSERT_EQ(Short(L"TotalPage"), 3);
    // The count is the growth of the folder; for example, 10 files before and 13 now gives 3.
    const size_t pageFiles = TempFiles().size() - before.size();
    EXPECT_GE(pageFiles, 3u) << "each page has its file while it is in the list";

    if (row.newWindow) {
        // Page 2 and non-default View and TextFontStyle values are set first, so each can be
        // compared after the rebuild; width is page 2's width.
        Call(L"SetActivePageNo", {CVar(short(2))});
        Put(L"View", CVar(short(3)));
        Put(L"TextFontStyle", CVar(short(3)));
        PumpMessages(50);
        const short width = Short(L"FileWidth");
        ASSERT_GT(width, 0);
        ASSERT_NO_FATAL_FAILURE(MakeWindowAnew());
        EXPECT_EQ(Short(L"TotalPage"), 3) << "the page list stays";
        EXPECT_EQ(Call(L"GetActivePageNo").v.iVal, 2) << "and its current page";
        EXPECT_EQ(Short(L"FileWidth"), width) << "the viewer shows what it showed";
        EXPECT_EQ(Short(L"View"), 3);
        EXPECT_EQ(Short(L"TextFontStyle"), 3);
        // Changing pages after the rebuild shows the new window still displays pages, not just
        // that the old state survived.
        Call(L"SetActivePageNo", {CVar(short(3))});
        EXPECT_EQ(Call(L"GetActivePageNo").v.iVal, 3) << "the pages can be shown in the new window";
    }

    // Teardown releases every reference and destroys the container without DeleteAllPages, so only
    // the control's own cleanup can remove the page files.
    if (row.bridge)
        Call(L"DisconnectKelvane");
    point->Unadvise(cookie);
    point.Reset();
    m_control.Reset();
    m_unknown.Reset();
    m_host.DestroyContainer();
    // The pump lets cleanup queued as window messages run before the folder is listed again.
    PumpMessages(200);
    const std::set<std::wstring> after = TempFiles();
    std::set<std::wstring> left;
    // Only names missing from the first snapshot count; files that disappeared in the meantime are
    // ignored.
    for (const std::wstring& file : after)
        if (before.count(file) == 0)
            left.insert(file);
    EXPECT_TRUE(left.empty()) << "files left in the temporary folder:" << Listed(left);
}

// The lambda gives each case a readable name, for example
// Roads/PageFilesTest.EndingTheHostLeavesNoPageFile/bridge_new_window.
INSTANTIATE_TEST_SUITE_P(Roads, PageFilesTest,
                         ::testing::Values(PageFilesCase{"in_process", false, false},
                                           PageFilesCase{"in_process_new_window", false, true},
                                           PageFilesCase{"bridge", true, false},
                                           PageFilesCase{"bridge_new_window", true, true}),
                         [](const ::testing::TestParamInfo<PageFilesCase>& info) { return info.param.name; });

} // namespace
