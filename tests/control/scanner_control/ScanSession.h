// The control placed on a form with the virtual scanner configured before the control
// loads the source manager, its events recorded, and the pages it shows read back by
// the numbers the source draws on them.
#pragma once

#include "BridgeRecord.h"
#include "PageNumber.h"
#include "PlacedControl.h"
#include "SourceSetup.h"

#include <algorithm>
#include <functional>
#include <string>
#include <vector>

const DISPID kEndScan = 3;
const DISPID kEndAllScan = 4;
const DISPID kDirectScanedAllPage = 5;
const DISPID kDirectScanedPage = 6;
const DISPID kScanningError = 7;
const DISPID kConnectedKelvane = 8;

// Pumps until the condition holds or ms have passed; the condition's last answer.
inline bool PumpUntil(const std::function<bool()>& done, DWORD ms = 15000)
{
    const DWORD start = ::GetTickCount();
    while (!done()) {
        if (::GetTickCount() - start > ms)
            return false;
        PumpMessages(20);
    }
    PumpMessages(100);
    return true;
}

// The files the DirectScanedPage events named, in their order.
inline std::vector<std::wstring> DirectScanPaths(const CEventRecorder& events)
{
    std::vector<std::wstring> paths;
    for (const auto& event : events.events)
        if (event.id == kDirectScanedPage && !event.args.empty() && event.args[0].v.vt == VT_BSTR)
            paths.push_back(event.args[0].v.bstrVal);
    return paths;
}

// Three devices; 8.5 x 11 inch pages at 50 dpi unless a test asks otherwise.
const char kThreeDevices[] = "device=Alpha\ndevice=Beta\ndevice=Gamma\nresolutions=50,100,200\nresolution=50\n";

class ScanSessionTest : public PlacedControlTest
{
protected:
    ScanSessionTest() { m_source.Configure(std::string(kThreeDevices) + "pages=3\n"); }

    void SetUp() override
    {
        PlacedControlTest::SetUp();
        m_cookie = Advise(control.Get(), kDScannerEvents, &m_events, m_point.Out());
        ASSERT_NE(m_cookie, 0u);
    }
    void TearDown() override
    {
        if (m_point)
            m_point->Unadvise(m_cookie);
        PlacedControlTest::TearDown();
    }

    // The configuration of the next MSG_OPENDS: the devices stay, the rest is lines.
    void Configure(const std::string& lines) { m_source.Configure(std::string(kThreeDevices) + lines); }
    std::vector<LogRecord> Log() const { return m_source.Log(); }

    std::vector<DISPID> Events() const
    {
        std::vector<DISPID> ids;
        for (const auto& event : m_events.events)
            ids.push_back(event.id);
        return ids;
    }
    void ClearEvents() { m_events.events.clear(); }

    // The index of a device in the list the control has (the manager's order may vary).
    short SourceIndex(const wchar_t* name)
    {
        const short count = Call(L"GetNumImageSources").v.iVal;
        for (short i = 0; i < count; ++i)
            if (std::wstring(Call(L"GetImageSourceName", {CVar(i)}).v.bstrVal) == name)
                return i;
        return -1;
    }
    // The device names of the sources opened, by the control's session or its bridge.
    std::vector<std::string> OpenedDevices() const
    {
        std::vector<std::string> devices;
        for (const LogRecord& record : Select(Log(), "call DG_CONTROL/DAT_IDENTITY/MSG_OPENDS"))
            devices.push_back(record["device"]);
        return devices;
    }

    // Connects the bridge and waits for its source list.
    bool ConnectBridge()
    {
        if (Call(L"ConnectKelvane").v.boolVal != VARIANT_TRUE)
            return false;
        return PumpUntil([&] { return m_events.Count(kConnectedKelvane) >= 1; });
    }
    void DisconnectBridge()
    {
        if (::FindWindowA(BRIDGE_WINDOW_CLASS, nullptr) != nullptr)
            Call(L"DisconnectKelvane");
    }

    // One batch: EndAllScan and then `pages` EndScan (or as the caller counts).
    bool WaitForBatch(size_t endScans)
    {
        return PumpUntil([&] { return m_events.Count(kEndAllScan) >= 1 && m_events.Count(kEndScan) >= endScans; });
    }

    // The number the source drew on page n, read from the viewer showing the page at a
    // quarter of its size (-1 when it cannot be read).
    int ShownPageNumber(short n)
    {
        Put(L"View", CVar(short(8)));
        Put(L"ViewSize", CVar(0.25));
        ShowPage(n);
        const int width = Short(L"FileWidth"), height = Short(L"FileHeight");
        HWND viewer = ::GetWindow(::GetWindow(window, GW_CHILD), GW_CHILD);
        ::RedrawWindow(viewer, nullptr, nullptr, RDW_INVALIDATE | RDW_ERASE | RDW_UPDATENOW);
        HDC dc = ::GetDC(viewer);
        const int number = page_number::Read(width, height, [&](int x, int y) {
            const COLORREF c = ::GetPixel(dc, x / 4, y / 4);
            return GetRValue(c) + GetGValue(c) + GetBValue(c) < 3 * 128;
        });
        ::ReleaseDC(viewer, dc);
        return number;
    }
    std::vector<int> ShownPageNumbers()
    {
        std::vector<int> numbers;
        const short total = Short(L"TotalPage");
        for (short n = 1; n <= total; ++n)
            numbers.push_back(ShownPageNumber(n));
        return numbers;
    }

    SourceSetup m_source{"scan"};
    CEventRecorder m_events;

private:
    CRef<IConnectionPoint> m_point;
    DWORD m_cookie = 0;
};

// Files of the temporary folder named by a prefix and digits only: the page files of the
// in-process road ("") and of the bridge ("Br").
inline std::vector<std::wstring> PageFiles(const std::wstring& prefix = L"")
{
    wchar_t temp[MAX_PATH] = {};
    ::GetTempPathW(MAX_PATH, temp);
    std::vector<std::wstring> files;
    WIN32_FIND_DATAW entry;
    HANDLE search = ::FindFirstFileW((std::wstring(temp) + prefix + L"*").c_str(), &entry);
    if (search == INVALID_HANDLE_VALUE)
        return files;
    do {
        const std::wstring digits = std::wstring(entry.cFileName).substr(prefix.size());
        if (!digits.empty() && digits.find_first_not_of(L"0123456789") == std::wstring::npos)
            files.push_back(std::wstring(temp) + entry.cFileName);
    } while (::FindNextFileW(search, &entry));
    ::FindClose(search);
    return files;
}

// The files of after that are not in before.
inline std::vector<std::wstring> NewFiles(const std::vector<std::wstring>& before,
                                          const std::vector<std::wstring>& after)
{
    std::vector<std::wstring> added;
    for (const std::wstring& file : after)
        if (std::find(before.begin(), before.end(), file) == before.end())
            added.push_back(file);
    return added;
}

// The number of files (not folders) in a folder.
inline size_t FilesIn(const std::wstring& folder)
{
    size_t count = 0;
    WIN32_FIND_DATAW entry;
    HANDLE search = ::FindFirstFileW((folder + L"\\*").c_str(), &entry);
    if (search == INVALID_HANDLE_VALUE)
        return 0;
    do
        count += (entry.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) ? 0 : 1;
    while (::FindNextFileW(search, &entry));
    ::FindClose(search);
    return count;
}
