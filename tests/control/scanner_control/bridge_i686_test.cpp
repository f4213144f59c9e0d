// The control with the 32-bit bridge beside it: a copy of the control's module in a folder
// that holds the i686 kelvane.exe, named by SCANNER_I686_OCX (with-i686-bridge.sh makes it
// where this machine runs 32-bit programs). The bridge scans the virtual scanner built for
// i686, which the prefix holds as its 32-bit source.
#include "ScanSession.h"

#include <gdiplus.h>

#include <algorithm>
#include <cstdlib>
#include <memory>
#include <string>
#include <vector>

namespace {

// The bridge process this control started, found by its window.
HANDLE OpenBridgeProcess(DWORD access)
{
    // processId starts at 0 so that, when no bridge window is found, the function returns nullptr
    // instead of opening a process.
    DWORD processId = 0;
    ::GetWindowThreadProcessId(::FindWindowA(BRIDGE_WINDOW_CLASS, nullptr), &processId);
    return processId != 0 ? ::OpenProcess(access, FALSE, processId) : nullptr;
}

// Loads the control from the module named by SCANNER_I686_OCX and creates it through that module's
// DllGetClassObject. It then activates the control at 480 by 360, connects the event recorder and
// configures the i686 virtual source.
class I686BridgeTest : public ScannerTest
{
protected:
    void SetUp() override
    {
        ScannerTest::SetUp();
        // The variable is read only after the base SetUp, so a skipped run still pairs with the
        // base TearDown.
        const char* ocx = std::getenv("SCANNER_I686_OCX");
        if (ocx == nullptr)
            GTEST_SKIP() << "skipped: run by with-i686-bridge.sh, which places the control beside the 32-bit bridge";
        // m_module owns the loaded module for the whole fixture, so the factory and control it
        // hands out keep their code loaded.
        m_module = std::make_unique<CModule>(ocx);
        ASSERT_NE(m_module->Get(), nullptr) << ocx;
        auto getClassObject = m_module->Entry<HRESULT(WINAPI*)(REFCLSID, REFIID, void**)>("DllGetClassObject");
        ASSERT_NE(getClassObject, nullptr);
        ASSERT_EQ(getClassObject(kScannerClsid, IID_IClassFactory, m_factory.OutVoid()), S_OK);
        ASSERT_TRUE(m_control.Create(true, m_factory.Get()));
        ASSERT_TRUE(m_control.Activate(480, 360));
        // Advise gives cookie 0 when the connection fails, which the next assertion catches.
        m_cookie = Advise(m_control.dispatch.Get(), kDScannerEvents, &m_events, m_point.Out());
        ASSERT_NE(m_cookie, 0u);
        // Three devices make the three names the first test expects, and pages=3 makes three
        // EndScan events per scan.
        m_source.Configure("device=Alpha\ndevice=Beta\ndevice=Gamma\nresolutions=50,100\nresolution=50\npages=3\n");
    }
    void TearDown() override
    {
        // m_point stays empty when SetUp skipped or stopped before Advise, so Unadvise runs only
        // for a real connection.
        if (m_point)
            m_point->Unadvise(m_cookie);
        m_point.Reset();
        ScannerTest::TearDown();
    }

    // Invokes the method by its dispatch id; a failing HRESULT is a nonfatal failure naming the
    // method and its error description, and the result is still returned.
    CVar Call(const wchar_t* name, std::vector<CVar> args = {})
    {
        CCall call;
        Invoke(call, m_control.dispatch.Get(), m_control.Id(name), DISPATCH_METHOD, std::move(args));
        EXPECT_EQ(call.hr, S_OK) << Narrow(name) << ": " << Narrow(call.Description());
        return call.result;
    }

    CScannerControl m_control{Mode::Run};
    CEventRecorder m_events;
    SourceSetup m_source{"i686"};

private:
    std::unique_ptr<CModule> m_module;
    CRef<IClassFactory> m_factory;
    CRef<IConnectionPoint> m_point;
    DWORD m_cookie = 0;
};

// Sources listed, three pages scanned, the bridge a 32-bit process that ends on
// DisconnectKelvane.
TEST_F(I686BridgeTest, ListsScansAndEndsThe32BitBridge)
{
    ASSERT_EQ(Call(L"ConnectKelvane").v.boolVal, VARIANT_TRUE);
    ASSERT_TRUE(PumpUntil([&] { return m_events.Count(kConnectedKelvane) >= 1; }));
    ASSERT_EQ(Call(L"GetNumImageSources").v.iVal, 3);
    std::vector<std::wstring> names;
    // The names are sorted before comparing, so the test does not depend on the order the sources
    // are listed in.
    for (short i = 0; i < 3; ++i)
        names.push_back(Call(L"GetImageSourceName", {CVar(i)}).v.bstrVal);
    std::sort(names.begin(), names.end());
    EXPECT_EQ(names, (std::vector<std::wstring>{L"Alpha", L"Beta", L"Gamma"}));

    // The bridge is looked up only after ConnectKelvane, while its window exists; SYNCHRONIZE lets
    // the wait below see it end.
    HANDLE bridge = OpenBridgeProcess(PROCESS_QUERY_LIMITED_INFORMATION | SYNCHRONIZE);
    ASSERT_NE(bridge, nullptr);
    BOOL wow64 = FALSE;
    // On 64-bit Windows, a WOW64 process is a 32-bit one.
    ASSERT_TRUE(::IsWow64Process(bridge, &wow64));
    EXPECT_TRUE(wow64) << "the bridge is a 32-bit process";

    ASSERT_EQ(Call(L"Scan").v.iVal, 1);
    // The whole batch may take up to 30 seconds.
    EXPECT_TRUE(PumpUntil([&] { return m_events.Count(kEndAllScan) >= 1 && m_events.Count(kEndScan) >= 3; }, 30000));
    EXPECT_EQ(m_events.Count(kEndScan), 3u);
    EXPECT_EQ(m_events.Count(kScanningError), 0u);
    EXPECT_EQ(m_control.Get(L"TotalPage").v.iVal, 3);

    Call(L"DisconnectKelvane");
    EXPECT_EQ(::WaitForSingleObject(bridge, 5000), WAIT_OBJECT_0) << "the bridge ended";
    ::CloseHandle(bridge);
    // Clears the three pages the scan added to the page list.
    Call(L"DeleteAllPages");
}

// Direct scan through the 32-bit bridge: three numbered TIFF files, three DirectScanedPage
// events, and DirectMergeTIF merges them into one file of three frames.
TEST_F(I686BridgeTest, DirectScanWritesNumberedTiffsThatMerge)
{
    wchar_t temp[MAX_PATH] = {};
    ::GetTempPathW(MAX_PATH, temp);
    const std::wstring folder = std::wstring(temp) + L"i686-direct";
    ::CreateDirectoryW(folder.c_str(), nullptr);
    ASSERT_EQ(Call(L"ConnectKelvane").v.boolVal, VARIANT_TRUE);
    ASSERT_TRUE(PumpUntil([&] { return m_events.Count(kConnectedKelvane) >= 1; }));
    // PixelType 0 scans grey pages.
    m_control.Put(L"PixelType", CVar(short(0)));
    Call(L"DirectScanInit", {CVar::Bool(true), CVar(folder.c_str()), CVar(L"tif")});
    ASSERT_EQ(Call(L"Scan").v.iVal, 1);
    ASSERT_TRUE(PumpUntil([&] { return m_events.Count(kDirectScanedAllPage) >= 1; }, 30000));
    EXPECT_EQ(DirectScanPaths(m_events), (std::vector<std::wstring>{folder + L"\\0000.tif", folder + L"\\0001.tif",
                                                folder + L"\\0002.tif"}));
    const std::wstring merged = folder + L"\\all.tif";
    Call(L"DirectMergeTIF", {CVar(merged.c_str())});
    {
        Gdiplus::GdiplusStartupInput input;
        ULONG_PTR token = 0;
        // GDI+ is started only around reading the merged file.
        Gdiplus::GdiplusStartup(&token, &input, nullptr);
        {
            // The inner scope destroys the Bitmap before GdiplusShutdown.
            Gdiplus::Bitmap file(merged.c_str());
            GUID dimension = Gdiplus::FrameDimensionPage;
            EXPECT_EQ(file.GetLastStatus(), Gdiplus::Ok);
            EXPECT_EQ(file.GetFrameCount(&dimension), 3u);
        }
        Gdiplus::GdiplusShutdown(token);
    }
    Call(L"DisconnectKelvane");
    // Removes the numbered files and the merge output first, because RemoveDirectoryW succeeds
    // only on an empty folder.
    Call(L"DirectScanClearAllPages", {CVar(folder.c_str())});
    ::RemoveDirectoryW(folder.c_str());
}

} // namespace
