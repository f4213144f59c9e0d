// Scanning through the bridge program: connecting, the source list and its event, the
// pages of a batch in order, the bridge-road source index, records that pose as the
// bridge, disconnecting and reconnecting, a bridge that is gone, lost mid-batch or
// missing, two controls with a bridge each, and the bridge ending with its control.
#include "BridgeRecord.h"
#include "ScanSession.h"

#include <algorithm>
#include <cstddef>
#include <cstdio>
#include <fstream>

namespace {

HWND FindBridge()
{
    return ::FindWindowA(BRIDGE_WINDOW_CLASS, nullptr);
}

std::vector<DWORD> BridgeProcessIds()
{
    std::vector<DWORD> ids;
    for (HWND w = nullptr; (w = ::FindWindowExA(nullptr, w, BRIDGE_WINDOW_CLASS, nullptr)) != nullptr;) {
        DWORD id = 0;
        ::GetWindowThreadProcessId(w, &id);
        ids.push_back(id);
    }
    return ids;
}

// Runs connect and opens the process of the bridge it started (other tests may run
// bridges of their own meanwhile); NULL when none was started.
template <class Connecting>
HANDLE OpenStartedBridge(Connecting connect)
{
    const std::vector<DWORD> before = BridgeProcessIds();
    if (!connect())
        return nullptr;
    for (DWORD id : BridgeProcessIds())
        if (std::find(before.begin(), before.end(), id) == before.end())
            return ::OpenProcess(PROCESS_TERMINATE | SYNCHRONIZE | PROCESS_QUERY_LIMITED_INFORMATION, FALSE, id);
    return nullptr;
}

// The bridge's one thread stops: its window answers nothing more.
void SuspendBridge(HANDLE process)
{
    DWORD threadId = 0;
    for (HWND w = nullptr; (w = ::FindWindowExA(nullptr, w, BRIDGE_WINDOW_CLASS, nullptr)) != nullptr;) {
        DWORD id = 0;
        const DWORD thread = ::GetWindowThreadProcessId(w, &id);
        if (id == ::GetProcessId(process))
            threadId = thread;
    }
    HANDLE thread = ::OpenThread(THREAD_SUSPEND_RESUME, FALSE, threadId);
    ASSERT_NE(thread, nullptr);
    EXPECT_NE(::SuspendThread(thread), static_cast<DWORD>(-1));
    ::CloseHandle(thread);
}

// The bridge program beside the registered control.
std::wstring BridgeProgram()
{
    wchar_t clsid[40] = {};
    ::StringFromGUID2(kScannerClsid, clsid, 40);
    const std::wstring key = std::wstring(L"CLSID\\") + clsid + L"\\InprocServer32";
    wchar_t path[MAX_PATH] = {};
    DWORD size = sizeof(path);
    ::RegGetValueW(HKEY_CLASSES_ROOT, key.c_str(), nullptr, RRF_RT_REG_SZ, nullptr, path, &size);
    std::wstring module = path;
    return module.substr(0, module.rfind(L'\\') + 1) + L"kelvane.exe";
}

// A 24-bit BMP of width x 10 white pixels.
void WriteBmp(const std::wstring& path, int width)
{
    const int stride = (width * 3 + 3) & ~3;
    BITMAPINFOHEADER info = {};
    info.biSize = sizeof(info);
    info.biWidth = width;
    info.biHeight = 10;
    info.biPlanes = 1;
    info.biBitCount = 24;
    BITMAPFILEHEADER file = {};
    file.bfType = 0x4D42;
    file.bfOffBits = sizeof(file) + sizeof(info);
    file.bfSize = file.bfOffBits + stride * 10;
    std::ofstream out(path.c_str(), std::ios::binary);
    out.write(reinterpret_cast<const char*>(&file), sizeof(file));
    out.write(reinterpret_cast<const char*>(&info), sizeof(info));
    const std::string pixels(stride * 10, '\xff');
    out.write(pixels.data(), pixels.size());
}

std::wstring TempPath(const std::wstring& name)
{
    wchar_t temp[MAX_PATH] = {};
    ::GetTempPathW(MAX_PATH, temp);
    return std::wstring(temp) + name;
}

// A control of the test's own on a form of 320 x 240 with its events recorded: a second
// control beside the fixture's, or one whose window the test re-creates. It goes with its
// form at the end of the scope.
class CControlOnForm
{
public:
    ~CControlOnForm()
    {
        if (m_cookie != 0)
            m_point->Unadvise(m_cookie);
        control.Reset();
        unknown.Reset();
        host.DestroyContainer();
    }
    // False when the control could not be placed or its events not connected.
    bool Place()
    {
        if (host.Place(kProgId, 320, 240, unknown.Out()) != S_OK ||
            unknown->QueryInterface(IID_IDispatch, control.OutVoid()) != S_OK)
            return false;
        m_cookie = Advise(control.Get(), kDScannerEvents, &events, m_point.Out());
        return m_cookie != 0;
    }
    CVar Call(const wchar_t* name)
    {
        CCall c;
        Invoke(c, control.Get(), IdOf(control.Get(), name), DISPATCH_METHOD);
        return c.result;
    }
    // The container takes the control out of its place, which destroys its window, and
    // activates it again in a new one.
    HRESULT Deactivate()
    {
        CRef<IOleInPlaceObject> inPlace;
        const HRESULT hr = unknown->QueryInterface(IID_IOleInPlaceObject, inPlace.OutVoid());
        return FAILED(hr) ? hr : inPlace->InPlaceDeactivate();
    }
    HRESULT Activate()
    {
        CRef<IOleObject> ole;
        const HRESULT hr = unknown->QueryInterface(IID_IOleObject, ole.OutVoid());
        RECT pos = {0, 0, 320, 240};
        return FAILED(hr) ? hr : ole->DoVerb(OLEIVERB_INPLACEACTIVATE, nullptr, nullptr, 0, host.container, &pos);
    }

    CAtlHost host;
    CRef<IUnknown> unknown;
    CRef<IDispatch> control;
    CEventRecorder events;

private:
    CRef<IConnectionPoint> m_point;
    DWORD m_cookie = 0;
};

class BridgeClientTest : public ScanSessionTest
{
protected:
    void TearDown() override
    {
        DisconnectBridge();
        ScanSessionTest::TearDown();
    }
    bool Connect() { return ConnectBridge(); }
    HANDLE ConnectOwnBridge()
    {
        return OpenStartedBridge([&] { return Connect(); });
    }
    // A record sent to the control as if by the bridge's window.
    LRESULT SendAsBridge(uint32_t code, const void* record, DWORD size)
    {
        COPYDATASTRUCT data = {code, size, const_cast<void*>(record)};
        return ::SendMessageA(window, WM_COPYDATA, reinterpret_cast<WPARAM>(FindBridge()),
                              reinterpret_cast<LPARAM>(&data));
    }
    LRESULT SendPage(const std::string& path)
    {
        unsigned char record[BRIDGE_RECORD_SIZE];
        BridgeMessage page;
        page.code = BRIDGE_PAGE;
        page.pagePath = path;
        EXPECT_TRUE(EncodeBridgeRecord(page, record));
        return SendAsBridge(BRIDGE_PAGE, record, BRIDGE_RECORD_SIZE);
    }
};

TEST_F(BridgeClientTest, ConnectsListsTheSourcesAndScansThreePagesInOrder)
{
    ASSERT_EQ(Call(L"ConnectKelvane").v.boolVal, VARIANT_TRUE);
    EXPECT_EQ(m_events.Count(kConnectedKelvane), 0u) << "the source list arrives after the call returned";
    ASSERT_TRUE(PumpUntil([&] { return m_events.Count(kConnectedKelvane) >= 1; }));
    EXPECT_EQ(Call(L"GetNumImageSources").v.iVal, 3);
    const short gamma = SourceIndex(L"Gamma");
    ASSERT_GE(gamma, 0);
    EXPECT_EQ(std::wstring(Call(L"GetImageSourceName", {CVar(short(3))}).v.bstrVal), L"");
    EXPECT_EQ(std::wstring(Call(L"GetImageSourceName", {CVar(short(-1))}).v.bstrVal), L"");

    ASSERT_EQ(Call(L"ConnectKelvane").v.boolVal, VARIANT_TRUE);
    PumpMessages(500);
    EXPECT_EQ(m_events.Count(kConnectedKelvane), 1u) << "a second connect sends nothing";

    EXPECT_EQ(Call(L"SelectImageSourceByIndex", {CVar(short(3))}).v.boolVal, VARIANT_FALSE);
    EXPECT_EQ(Call(L"SelectImageSourceByIndex", {CVar(short(-1))}).v.boolVal, VARIANT_FALSE);
    ASSERT_EQ(Call(L"SelectImageSourceByIndex", {CVar(gamma)}).v.boolVal, VARIANT_TRUE);
    ClearEvents();
    ASSERT_EQ(Call(L"Scan").v.iVal, 1);
    ASSERT_TRUE(WaitForBatch(3));
    EXPECT_EQ(m_events.Count(kEndScan), 3u);
    EXPECT_EQ(m_events.Count(kEndAllScan), 1u);
    EXPECT_EQ(m_events.Count(kScanningError), 0u);
    EXPECT_EQ(ShownPageNumbers(), (std::vector<int>{1, 2, 3}));
    const std::vector<std::string> opened = OpenedDevices();
    ASSERT_FALSE(opened.empty());
    EXPECT_EQ(opened.back(), "Gamma") << "the index kept after the refused 3";

    // Disconnected, the members are the in-process session's; a reconnect lists again.
    Call(L"DisconnectKelvane");
    EXPECT_TRUE(PumpUntil([&] { return FindBridge() == nullptr; }, 5000)) << "the bridge ended";
    ClearEvents();
    ASSERT_TRUE(Connect());
    EXPECT_EQ(m_events.Count(kConnectedKelvane), 1u);
}

// An idle bridge that ends: no event, the source list is emptied, Scan answers 0.
TEST_F(BridgeClientTest, ScanAnswersZeroOnceTheBridgeIsGone)
{
    HANDLE process = ConnectOwnBridge();
    ASSERT_NE(process, nullptr);
    ::TerminateProcess(process, 1);
    ::WaitForSingleObject(process, 5000);
    ::CloseHandle(process);
    EXPECT_TRUE(PumpUntil([&] { return Call(L"GetNumImageSources").v.iVal == 0; }, 5000))
        << "the dead bridge's sources are still listed";
    EXPECT_EQ(Call(L"Scan").v.iVal, 0);
    EXPECT_EQ(m_events.Count(kScanningError) + m_events.Count(kEndAllScan), 0u);
}

// A bridge killed in the middle of a batch, while its thread is held in a native transfer:
// ScanningError, then EndAllScan, within 15 s; its sources are gone, and the next
// ConnectKelvane starts a bridge that scans.
TEST_F(BridgeClientTest, ABridgeKilledMidBatchFailsTheBatchAndAReconnectScans)
{
    Configure("pages=3\ntransfer_delay_ms=4000\n");
    ClearEvents();
    HANDLE process = ConnectOwnBridge();
    ASSERT_NE(process, nullptr);
    ASSERT_EQ(Call(L"Scan").v.iVal, 1);
    ASSERT_TRUE(PumpUntil([&] { return m_events.Count(kEndScan) >= 1; })) << "no page arrived";
    PumpMessages(1000);  // the bridge is inside the transfer of page 2
    const DWORD lost = ::GetTickCount();
    ::TerminateProcess(process, 1);
    EXPECT_TRUE(PumpUntil([&] { return m_events.Count(kEndAllScan) >= 1; }, 15000)) << "no EndAllScan within 15 s";
    const DWORD took = ::GetTickCount() - lost;
    std::printf("killed: EndAllScan %lu ms after the bridge was killed\n", static_cast<unsigned long>(took));
    EXPECT_LE(took, 15000u);
    std::vector<DISPID> ends;
    for (DISPID id : Events())
        if (id == kScanningError || id == kEndAllScan)
            ends.push_back(id);
    EXPECT_EQ(ends, (std::vector<DISPID>{kScanningError, kEndAllScan}));
    EXPECT_EQ(m_events.Count(kEndScan), 1u);
    EXPECT_EQ(::WaitForSingleObject(process, 5000), WAIT_OBJECT_0);
    ::CloseHandle(process);
    EXPECT_EQ(Call(L"GetNumImageSources").v.iVal, 0);
    EXPECT_EQ(Call(L"Scan").v.iVal, 0);
    Call(L"DeleteAllPages");

    Configure("pages=3\n");
    ClearEvents();
    ASSERT_TRUE(Connect()) << "a new bridge";
    EXPECT_EQ(Call(L"GetNumImageSources").v.iVal, 3);
    ASSERT_EQ(Call(L"Scan").v.iVal, 1);
    ASSERT_TRUE(WaitForBatch(3));
    EXPECT_EQ(m_events.Count(kEndScan), 3u);
    EXPECT_EQ(m_events.Count(kScanningError), 0u);
    Call(L"DeleteAllPages");
    Call(L"DisconnectKelvane");
}

// A bridge whose native transfers block it for 20 s each, without running its message
// loop, is busy, not lost: both pages arrive and the batch ends without ScanningError.
TEST_F(BridgeClientTest, ABridgeBusyInLongTransfersKeepsItsBatch)
{
    Configure("pages=2\ntransfer_delay_ms=20000\n");
    ClearEvents();
    HANDLE process = ConnectOwnBridge();
    ASSERT_NE(process, nullptr);
    const DWORD start = ::GetTickCount();
    ASSERT_EQ(Call(L"Scan").v.iVal, 1);
    EXPECT_TRUE(PumpUntil([&] { return m_events.Count(kEndAllScan) >= 1 && m_events.Count(kEndScan) >= 2; }, 90000))
        << m_events.Count(kEndScan) << " pages, " << m_events.Count(kScanningError) << " ScanningError";
    std::printf("busy: two 20 s transfers took %lu ms\n", static_cast<unsigned long>(::GetTickCount() - start));
    EXPECT_EQ(m_events.Count(kEndScan), 2u);
    EXPECT_EQ(m_events.Count(kScanningError), 0u);
    EXPECT_EQ(m_events.Count(kEndAllScan), 1u);
    EXPECT_EQ(Short(L"TotalPage"), 2);
    EXPECT_EQ(::WaitForSingleObject(process, 0), WAIT_TIMEOUT) << "the busy bridge was ended";
    EXPECT_EQ(Call(L"GetNumImageSources").v.iVal, 3) << "the busy bridge was declared lost";
    ::CloseHandle(process);
    Call(L"DeleteAllPages");
}

// Two controls with a bridge each: each DisconnectKelvane reaches only its own, however
// often it is called, and the other control still scans.
TEST_F(BridgeClientTest, DisconnectReachesOnlyTheBridgeOfItsControl)
{
    CControlOnForm other;
    ASSERT_TRUE(other.Place());
    CEventRecorder& otherEvents = other.events;
    const auto callOther = [&](const wchar_t* name) { return other.Call(name); };
    PumpMessages(100);
    HANDLE otherBridge = OpenStartedBridge([&] {
        return callOther(L"ConnectKelvane").v.boolVal == VARIANT_TRUE &&
               PumpUntil([&] { return otherEvents.Count(kConnectedKelvane) >= 1; });
    });
    ASSERT_NE(otherBridge, nullptr);
    HANDLE ownBridge = ConnectOwnBridge();
    ASSERT_NE(ownBridge, nullptr) << "each control started a bridge of its own";

    Call(L"DisconnectKelvane");
    EXPECT_EQ(::WaitForSingleObject(ownBridge, 5000), WAIT_OBJECT_0) << "this control's bridge ended";
    Call(L"DisconnectKelvane");
    PumpMessages(300);
    EXPECT_EQ(::WaitForSingleObject(otherBridge, 0), WAIT_TIMEOUT) << "the other control's bridge was ended";

    Configure("pages=2\n");
    otherEvents.events.clear();
    ASSERT_EQ(callOther(L"Scan").v.iVal, 1);
    EXPECT_TRUE(PumpUntil([&] { return otherEvents.Count(kEndAllScan) >= 1 && otherEvents.Count(kEndScan) >= 2; }));
    EXPECT_EQ(otherEvents.Count(kEndScan), 2u);
    EXPECT_EQ(m_events.Count(kEndScan), 0u);

    callOther(L"DisconnectKelvane");
    EXPECT_EQ(::WaitForSingleObject(otherBridge, 5000), WAIT_OBJECT_0);
    ::CloseHandle(ownBridge);
    ::CloseHandle(otherBridge);
}

TEST_F(BridgeClientTest, ConnectWithoutTheProgramAnswersFalse)
{
    const std::wstring program = BridgeProgram();
    const std::wstring away = program + L".away";
    ASSERT_TRUE(::MoveFileW(program.c_str(), away.c_str())) << Narrow(program);
    const CVar result = Call(L"ConnectKelvane");
    ::MoveFileW(away.c_str(), program.c_str());
    EXPECT_EQ(result.v.boolVal, VARIANT_FALSE);
    PumpMessages(300);
    EXPECT_EQ(m_events.Count(kConnectedKelvane), 0u);
    EXPECT_EQ(Call(L"GetNumImageSources").v.iVal, 3) << "still the in-process list";
}

TEST_F(BridgeClientTest, RecordsPosingAsTheBridgeLoadOnlyItsPageFiles)
{
    ASSERT_TRUE(Connect());
    ClearEvents();

    // A file outside the temporary folder, and names that are not the bridge's.
    wchar_t sentinel[] = L"C:\\Br7";
    WriteBmp(sentinel, 20);
    const std::wstring wrongName = TempPath(L"Br12.bmp");
    WriteBmp(wrongName, 20);
    const std::wstring outOfRange = TempPath(L"Br2147483648");
    WriteBmp(outOfRange, 20);
    for (const std::wstring& path : {std::wstring(sentinel), wrongName, outOfRange, TempPath(L"Br5\\..\\Br6")})
        EXPECT_EQ(SendPage(Narrow(path)), TRUE);
    // A record of another size and one without data.
    unsigned char record[BRIDGE_RECORD_SIZE];
    BridgeMessage page;
    page.code = BRIDGE_PAGE;
    const std::wstring good = TempPath(L"Br2998");
    WriteBmp(good, 40);
    page.pagePath = Narrow(good);
    ASSERT_TRUE(EncodeBridgeRecord(page, record));
    EXPECT_EQ(SendAsBridge(BRIDGE_PAGE, record, BRIDGE_RECORD_SIZE - 1), TRUE);
    EXPECT_EQ(SendAsBridge(BRIDGE_PAGE, nullptr, 0), TRUE);
    PumpMessages(300);
    EXPECT_EQ(Short(L"TotalPage"), 0) << "nothing was loaded";
    EXPECT_EQ(m_events.Count(kEndScan), 0u);
    EXPECT_TRUE(FileExists(sentinel)) << "nor deleted";
    EXPECT_TRUE(FileExists(wrongName));
    EXPECT_TRUE(FileExists(outOfRange));
    EXPECT_TRUE(FileExists(good));

    // Two pages back to back, before the relay of the first has run: both, in order.
    const std::wstring second = TempPath(L"Br2999");
    WriteBmp(second, 60);
    SendPage(Narrow(good));
    SendPage(Narrow(second));
    ASSERT_TRUE(PumpUntil([&] { return m_events.Count(kEndScan) >= 2; }));
    EXPECT_EQ(Short(L"TotalPage"), 2);
    ShowPage(1);
    EXPECT_EQ(Short(L"FileWidth"), 40);
    ShowPage(2);
    EXPECT_EQ(Short(L"FileWidth"), 60);
    Call(L"DeleteAllPages");
    EXPECT_FALSE(FileExists(good)) << "the page list owned the page files";
    EXPECT_FALSE(FileExists(second));

    ::DeleteFileW(sentinel);
    ::DeleteFileW(wrongName.c_str());
    ::DeleteFileW(outOfRange.c_str());
}

TEST_F(BridgeClientTest, SourceNamesKeepTheirSlotsEvenWhenOneIsEmpty)
{
    ASSERT_TRUE(Connect());
    BridgeMessage sources;
    sources.code = BRIDGE_SOURCES;
    sources.sourceCount = 3;
    sources.sourceNames[0] = "A";
    sources.sourceNames[2] = "C";
    unsigned char record[BRIDGE_RECORD_SIZE];
    ASSERT_TRUE(EncodeBridgeRecord(sources, record));
    SendAsBridge(BRIDGE_SOURCES, record, BRIDGE_RECORD_SIZE);
    ASSERT_TRUE(PumpUntil([&] { return m_events.Count(kConnectedKelvane) >= 2; }));
    EXPECT_EQ(Call(L"GetNumImageSources").v.iVal, 3);
    EXPECT_EQ(std::wstring(Call(L"GetImageSourceName", {CVar(short(1))}).v.bstrVal), L"");
    EXPECT_EQ(std::wstring(Call(L"GetImageSourceName", {CVar(short(2))}).v.bstrVal), L"C") << "slot 2 is entry 2";
}

// The container re-activates the control while it is connected: the bridge answers the
// new window, and a scan through it still fills the page list.
TEST_F(ScannerTest, BridgeFollowsTheControlToItsNewWindow)
{
    SourceSetup source("recreate");
    source.Configure("pages=2\n");
    CControlOnForm placed;
    ASSERT_TRUE(placed.Place());
    CEventRecorder& events = placed.events;
    const auto call = [&](const wchar_t* name) { return placed.Call(name); };
    PumpMessages(100);
    ASSERT_EQ(call(L"ConnectKelvane").v.boolVal, VARIANT_TRUE);
    PumpMessages(500);

    const HWND first = ControlWindow(placed.unknown.Get());
    ASSERT_EQ(placed.Deactivate(), S_OK);
    ASSERT_FALSE(::IsWindow(first));
    ASSERT_EQ(placed.Activate(), S_OK);
    PumpMessages(200);
    ASSERT_NE(ControlWindow(placed.unknown.Get()), first);
    EXPECT_NE(FindBridge(), nullptr) << "the bridge lives on";

    events.events.clear();
    ASSERT_EQ(call(L"Scan").v.iVal, 1);
    const DWORD start = ::GetTickCount();
    while (events.Count(kEndScan) < 2 && ::GetTickCount() - start < 15000)
        PumpMessages(50);
    EXPECT_EQ(events.Count(kEndScan), 2u) << "the pages reached the new window";
    EXPECT_EQ(GetProperty(placed.control.Get(), IdOf(placed.control.Get(), L"TotalPage")).v.iVal, 2);

    call(L"DisconnectKelvane");
}

// The bridge does not answer the new window's peer message: it is ended, not left running
// unseen, and the next ConnectKelvane starts one that scans into the new window.
TEST_F(ScannerTest, ABridgeThatMissesThePeerMessageIsEnded)
{
    SourceSetup source("peer-lost");
    source.Configure("pages=2\n");
    CControlOnForm placed;
    ASSERT_TRUE(placed.Place());
    CEventRecorder& events = placed.events;
    const auto call = [&](const wchar_t* name) { return placed.Call(name); };
    PumpMessages(100);
    HANDLE process = OpenStartedBridge([&] { return call(L"ConnectKelvane").v.boolVal == VARIANT_TRUE; });
    ASSERT_NE(process, nullptr);
    PumpMessages(500);
    SuspendBridge(process);

    ASSERT_EQ(placed.Deactivate(), S_OK);
    ASSERT_EQ(placed.Activate(), S_OK);
    EXPECT_EQ(::WaitForSingleObject(process, 10000), WAIT_OBJECT_0) << "the bridge that missed the message runs on";
    ::CloseHandle(process);

    ASSERT_EQ(call(L"ConnectKelvane").v.boolVal, VARIANT_TRUE);
    const DWORD start = ::GetTickCount();
    while (events.Count(kConnectedKelvane) < 1 && ::GetTickCount() - start < 15000)
        PumpMessages(50);
    ASSERT_EQ(events.Count(kConnectedKelvane), 1u);
    ASSERT_EQ(call(L"Scan").v.iVal, 1);
    while ((events.Count(kEndAllScan) < 1 || events.Count(kEndScan) < 2) && ::GetTickCount() - start < 30000)
        PumpMessages(50);
    EXPECT_EQ(events.Count(kEndScan), 2u) << "the pages reached the new window";

    call(L"DisconnectKelvane");
}

// The container lets go of the control while it is connected: its bridge ends.
TEST_F(ScannerTest, BridgeEndsWithTheControlThatConnectedIt)
{
    CAtlHost host;
    CRef<IUnknown> unknown;
    ASSERT_EQ(host.Place(kProgId, 320, 240, unknown.Out()), S_OK);
    CRef<IDispatch> control;
    ASSERT_EQ(unknown->QueryInterface(IID_IDispatch, control.OutVoid()), S_OK);
    PumpMessages(100);
    CCall connect;
    Invoke(connect, control.Get(), IdOf(control.Get(), L"ConnectKelvane"), DISPATCH_METHOD);
    ASSERT_EQ(connect.result.v.boolVal, VARIANT_TRUE);
    PumpMessages(300);
    DWORD processId = 0;
    ::GetWindowThreadProcessId(FindBridge(), &processId);
    HANDLE process = ::OpenProcess(SYNCHRONIZE, FALSE, processId);
    ASSERT_NE(process, nullptr);
    control.Reset();
    unknown.Reset();
    host.DestroyContainer();
    PumpMessages(100);
    EXPECT_EQ(::WaitForSingleObject(process, 10000), WAIT_OBJECT_0) << "the bridge exited";
    ::CloseHandle(process);
}

} // namespace
