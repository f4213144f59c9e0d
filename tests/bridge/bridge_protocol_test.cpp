// The bridge program driven as the control drives it: started with "MyChildProcess",
// found by its window class, connected from a window of this process, asked to scan
// the virtual scanner, and its records and page files checked.
#include <gtest/gtest.h>
#include <windows.h>

#include <algorithm>
#include <cstdio>
#include <fstream>
#include <memory>
#include <string>
#include <vector>

#include "BridgeRecord.h"
#include "PageFileName.h"
#include "PageNumber.h"
#include "SourceSetup.h"
#include "image.h"

namespace {

// Given as the first argument, main runs this program as the peer process of the refusal test
// instead of running the tests.
const char kPeerFlag[] = "--peer";

// The folder of this executable, with its trailing backslash; kelvane.exe is started from it. A
// path without a backslash gives an empty folder, since npos plus one is 0.
std::string ProgramFolder()
{
    char path[MAX_PATH];
    GetModuleFileNameA(nullptr, path, MAX_PATH);
    std::string folder(path);
    return folder.substr(0, folder.find_last_of('\\') + 1);
}

// Pumps this thread's messages until done() holds or the time is up.
template <class Done>
bool PumpUntil(Done done, DWORD timeoutMs)
{
    // The unsigned subtraction below keeps the elapsed time right even when the tick count wraps.
    const DWORD start = GetTickCount();
    // The condition is tested before any wait, so a condition already met returns at once.
    while (!done()) {
        if (GetTickCount() - start > timeoutMs)
            return false;
        // Waits at most 50 ms for input, then drains the queue: WM_COPYDATA that the bridge sends
        // to a window of this thread is handled only while this thread retrieves messages, so
        // every wait for a record must pump.
        MsgWaitForMultipleObjects(0, nullptr, FALSE, 50, QS_ALLINPUT);
        MSG msg;
        while (PeekMessageA(&msg, nullptr, 0, 0, PM_REMOVE)) {
            TranslateMessage(&msg);
            DispatchMessageA(&msg);
        }
    }
    return true;
}

// A top-level window that keeps every bridge record it receives.
class ControlWindow
{
public:
    ControlWindow()
    {
        WNDCLASSA wc = {};
        wc.lpfnWndProc = &ControlWindow::Proc;
        wc.hInstance = GetModuleHandleA(nullptr);
        wc.lpszClassName = "BridgeTestControl";
        // A second ControlWindow fails to register the class again, but the class from the first
        // stays registered with the same procedure, so the window is still created.
        RegisterClassA(&wc);
        m_hwnd = CreateWindowA(wc.lpszClassName, "bridge test", WS_OVERLAPPED, 0, 0, 10, 10, nullptr, nullptr,
                               wc.hInstance, nullptr);
        // Lets the static Proc find this object; messages handled before this line see a null
        // pointer, which Proc checks.
        SetWindowLongPtrA(m_hwnd, GWLP_USERDATA, reinterpret_cast<LONG_PTR>(this));
    }
    ~ControlWindow() { DestroyWindow(m_hwnd); }
    ControlWindow(const ControlWindow&) = delete;
    ControlWindow& operator=(const ControlWindow&) = delete;

    HWND Handle() const { return m_hwnd; }
    // Decoded records in arrival order; senders holds the wParam of each, the window the bridge
    // named as sender.
    std::vector<BridgeMessage> records;
    std::vector<WPARAM> senders;

    bool Has(uint32_t code) const
    {
        for (const BridgeMessage& m : records)
            if (m.code == code)
                return true;
        return false;
    }

    // Sends one fixed-size record with the code in dwData and this window in wParam. SendMessageA
    // returns only after the bridge's procedure has handled it; a failed encode ends this method
    // before anything is sent.
    void Send(HWND bridge, BridgeMessage message) const
    {
        unsigned char record[BRIDGE_RECORD_SIZE];
        ASSERT_TRUE(EncodeBridgeRecord(message, record));
        COPYDATASTRUCT cds = {message.code, BRIDGE_RECORD_SIZE, record};
        SendMessageA(bridge, WM_COPYDATA, reinterpret_cast<WPARAM>(m_hwnd), reinterpret_cast<LPARAM>(&cds));
    }

    // The bridge answers a connect with a source list record, which StartAndConnect waits for.
    void Connect(HWND bridge) const
    {
        BridgeMessage connect;
        connect.code = BRIDGE_CONNECT;
        connect.senderWindow = BridgeWindowToWire(m_hwnd);
        Send(bridge, connect);
    }

private:
    static LRESULT CALLBACK Proc(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam)
    {
        if (msg == WM_COPYDATA) {
            auto* self = reinterpret_cast<ControlWindow*>(GetWindowLongPtrA(hwnd, GWLP_USERDATA));
            auto* cds = reinterpret_cast<COPYDATASTRUCT*>(lParam);
            BridgeMessage message;
            if (self != nullptr && DecodeBridgeRecord(cds->lpData, cds->cbData, &message)) {
                // The code comes from dwData, the field Send fills, and replaces whatever the
                // decode left.
                message.code = static_cast<uint32_t>(cds->dwData);
                self->records.push_back(message);
                self->senders.push_back(wParam);
            }
            // TRUE is returned for every WM_COPYDATA, whether the record was kept or not.
            return TRUE;
        }
        return DefWindowProcA(hwnd, msg, wParam, lParam);
    }

    HWND m_hwnd = nullptr;
};

// One bridge process, started as the control starts it and ended with WM_QUIT.
class BridgeProcess
{
public:
    // Starts kelvane.exe next to this program with MyChildProcess as its argument; if that fails,
    // the zeroed process information makes Started false and the destructor do nothing.
    BridgeProcess()
    {
        std::string exe = ProgramFolder() + "kelvane.exe";
        // CreateProcessA may write to its command line, so it gets the string's own buffer and not
        // a literal.
        std::string cmd = "\"" + exe + "\" MyChildProcess";
        STARTUPINFOA si = {};
        si.cb = sizeof(si);
        if (!CreateProcessA(exe.c_str(), &cmd[0], nullptr, nullptr, FALSE, 0, nullptr, nullptr, &si, &m_pi))
            m_pi = {};
    }
    ~BridgeProcess()
    {
        if (m_pi.hProcess == nullptr)
            return;
        // With no window found, the wait below runs its full 5 seconds and the process is
        // terminated.
        if (HWND w = Window())
            PostMessageA(w, WM_QUIT, 0, 0);
        if (WaitForSingleObject(m_pi.hProcess, 5000) != WAIT_OBJECT_0)
            TerminateProcess(m_pi.hProcess, 1);
        CloseHandle(m_pi.hThread);
        CloseHandle(m_pi.hProcess);
    }
    BridgeProcess(const BridgeProcess&) = delete;
    BridgeProcess& operator=(const BridgeProcess&) = delete;

    bool Started() const { return m_pi.hProcess != nullptr; }
    HANDLE Process() const { return m_pi.hProcess; }
    DWORD Id() const { return m_pi.dwProcessId; }

    // The bridge's main window, waited for while the process starts.
    HWND WaitForWindow(DWORD timeoutMs = 15000) const
    {
        HWND found = nullptr;
        // found is set inside the condition, so it holds the window when the pump returns, or null
        // on timeout.
        PumpUntil([&] { return (found = Window()) != nullptr; }, timeoutMs);
        return found;
    }

    HWND Window() const
    {
        HWND w = nullptr;
        // Windows of the bridge class from any other process are passed over, so a leftover bridge
        // of an earlier test is never taken.
        while ((w = FindWindowExA(nullptr, w, BRIDGE_WINDOW_CLASS, nullptr)) != nullptr) {
            DWORD pid = 0;
            GetWindowThreadProcessId(w, &pid);
            if (pid == m_pi.dwProcessId)
                return w;
        }
        return nullptr;
    }

private:
    PROCESS_INFORMATION m_pi = {};
};

// Scans the first source with indicators hidden. The tests that only check codes pass -1 and 96,
// the values the negotiation test expects to set neither pixel type nor resolution.
BridgeMessage ScanRequest(int pixelType, int resolution)
{
    BridgeMessage scan;
    scan.code = BRIDGE_SCAN;
    scan.pixelType = pixelType;
    scan.resolution = resolution;
    scan.sourceIndex = 0;
    scan.hideIndicators = 1;
    return scan;
}

std::vector<uint32_t> Codes(const ControlWindow& control)
{
    std::vector<uint32_t> codes;
    for (const BridgeMessage& m : control.records)
        codes.push_back(m.code);
    return codes;
}

// The page files belong to the receiver once their records arrived.
void DeletePageFiles(const ControlWindow& control)
{
    for (const BridgeMessage& m : control.records)
        if (m.code == BRIDGE_PAGE)
            DeleteFileA(m.pagePath.c_str());
}

int PageNumberOf(const std::string& path)
{
    CxImage page;
    // Load is asked for image type 1; a file that does not load gives -1, which no page number
    // matches.
    if (!page.Load(path.c_str(), 1))
        return -1;
    const int w = static_cast<int>(page.GetWidth()), h = static_cast<int>(page.GetHeight());
    return page_number::Read(w, h, [&](int x, int y) {
        imaging::ImageColor c = page.GetPixelColor(x, y);
        // A pixel counts as dark when its three channels sum below 384, an average under 128:
        // (100, 100, 100) sums to 300 and is dark.
        return c.red + c.green + c.blue < 3 * 128;
    });
}

// Page files listed for the ImageMagick check that runs after this program.
void RecordForIdentify(const std::string& path, int width, int height, int depth)
{
    char list[MAX_PATH];
    // Nothing is listed unless BRIDGE_TEST_PAGE_LIST names the list file.
    if (GetEnvironmentVariableA("BRIDGE_TEST_PAGE_LIST", list, MAX_PATH) == 0)
        return;
    // Each copy gets the tick count and a random number in its name, so copies of pages from
    // several cases do not overwrite each other, and ends in .bmp although the page file has no
    // extension.
    std::string copy = std::string(list) + "." + std::to_string(GetTickCount()) + "-" +
                       std::to_string(rand()) + ".bmp";
    CopyFileA(path.c_str(), copy.c_str(), FALSE);
    // Appends one line per page: copy path, width, height and depth.
    std::ofstream(list, std::ios::app) << copy << " " << width << " " << height << " " << depth << "\n";
}

class BridgeTest : public ::testing::Test
{
protected:
    BridgeTest() : source("bridge") {}

    // Configures the source, starts the bridge, waits for its window, connects, and waits for the
    // source list. A failed ASSERT here returns only from this helper, and the calling test goes
    // on.
    void StartAndConnect(const std::string& config)
    {
        source.Configure(config);
        bridge = std::make_unique<BridgeProcess>();
        ASSERT_TRUE(bridge->Started());
        bridgeWindow = bridge->WaitForWindow();
        ASSERT_NE(bridgeWindow, nullptr) << "no window of class KelvaneClass";
        control.Connect(bridgeWindow);
        ASSERT_TRUE(PumpUntil([&] { return control.Has(BRIDGE_SOURCES); }, 10000));
    }

    void ScanUntilDone(int pixelType, int resolution)
    {
        // Clearing first leaves only this batch's records for the code checks.
        control.records.clear();
        control.senders.clear();
        control.Send(bridgeWindow, ScanRequest(pixelType, resolution));
        // Every batch in these tests ends with a done record, failed or cancelled ones as well, so
        // the wait is for that code.
        ASSERT_TRUE(PumpUntil([&] { return control.Has(BRIDGE_DONE); }, 30000)) << "no done record";
    }

    SourceSetup source;
    ControlWindow control;
    std::unique_ptr<BridgeProcess> bridge;
    HWND bridgeWindow = nullptr;
};

TEST_F(BridgeTest, ConnectAnswersWithTheSourceList)
{
    StartAndConnect("device=Flatbed One\ndevice=Feeder Two\ndevice=Third Scanner\n");
    ASSERT_EQ(control.records.size(), 1u);
    const BridgeMessage& sources = control.records[0];
    EXPECT_EQ(sources.sourceCount, 3);
    EXPECT_EQ(sources.sourceNames[0], "Flatbed One");
    EXPECT_EQ(sources.sourceNames[1], "Feeder Two");
    EXPECT_EQ(sources.sourceNames[2], "Third Scanner");
    // Slots past the listed sources stay empty strings.
    EXPECT_EQ(sources.sourceNames[3], "");
    // The bridge names itself both inside the record and in wParam.
    EXPECT_EQ(static_cast<HWND>(BridgeWindowFromWire(sources.senderWindow)), bridgeWindow);
    EXPECT_EQ(reinterpret_cast<HWND>(control.senders[0]), bridgeWindow);
}

// pixelType is sent in the request; bitDepth is the bits per pixel expected in each page file: 0
// gives 1, 1 gives 8, 2 gives 24.
struct PixelCase {
    const char* name;
    int pixelType;
    int bitDepth;
};

class BridgeScanTest : public BridgeTest, public ::testing::WithParamInterface<PixelCase>
{
};

TEST_P(BridgeScanTest, ThreePagesArriveInOrderAsBmpFilesThenDone)
{
    const PixelCase& pc = GetParam();
    // Pages of 2 by 3 at the requested 150, not the default 100, give 300 by 450 pixels, which the
    // checks below expect.
    StartAndConnect("pages=3\npage_width=2\npage_height=3\nresolutions=100,150\nresolution=100\n");
    ScanUntilDone(pc.pixelType, 150);

    // Each page is its own record, in scan order, and done comes last.
    ASSERT_EQ(Codes(control), (std::vector<uint32_t>{BRIDGE_PAGE, BRIDGE_PAGE, BRIDGE_PAGE, BRIDGE_DONE}));
    for (int k = 0; k < 3; ++k) {
        const std::string& path = control.records[k].pagePath;
        SCOPED_TRACE(path);
        const std::string name = path.substr(path.find_last_of('\\') + 1);
        EXPECT_EQ(name.rfind("Br", 0), 0u);
        EXPECT_EQ(name.find('.'), std::string::npos);
        EXPECT_NE(path.find("\\\\Br"), std::string::npos) << "folder, then a backslash, then the name";
        char temp[MAX_PATH];
        GetTempPathA(MAX_PATH, temp);
        // The length passed counts the terminating null.
        EXPECT_TRUE(IsBridgePagePath(path.c_str(), path.size() + 1, temp)) << "the receiver's check takes it";
        CxImage page;
        ASSERT_TRUE(page.Load(path.c_str(), 1)) << page.GetLastError();
        EXPECT_EQ(page.GetWidth(), 300u);
        EXPECT_EQ(page.GetHeight(), 450u);
        EXPECT_EQ(page.GetBpp(), static_cast<uint32_t>(pc.bitDepth));
        // Page k carries the number k + 1 drawn on it, which proves the order.
        EXPECT_EQ(PageNumberOf(path), k + 1);
        RecordForIdentify(path, 300, 450, pc.bitDepth);
        DeleteFileA(path.c_str());
    }
}

INSTANTIATE_TEST_SUITE_P(PixelTypes, BridgeScanTest,
                         ::testing::Values(PixelCase{"bw", 0, 1}, PixelCase{"gray", 1, 8}, PixelCase{"rgb", 2, 24}),
                         [](const ::testing::TestParamInfo<PixelCase>& info) { return info.param.name; });

// codes lists the record codes expected, in order, from a three-page batch that ends early.
struct FaultCase {
    const char* name;
    const char* config;
    std::vector<uint32_t> codes;
};

class BridgeFaultTest : public BridgeTest, public ::testing::WithParamInterface<FaultCase>
{
};

TEST_P(BridgeFaultTest, RecordsOfABatchThatEndsEarly)
{
    const FaultCase& fc = GetParam();
    StartAndConnect(std::string("pages=3\npage_width=1\npage_height=1\n") + fc.config);
    ScanUntilDone(-1, 96);
    EXPECT_EQ(Codes(control), fc.codes);
    DeletePageFiles(control);
}

// A failure after page 1 keeps page 1 and sends failed then done; a cancel sends no failed record
// and keeps only the pages before it; a refused end of transfer at page 2 still delivers page 2
// before failing; a flatbed reporting no count still delivers all three.
INSTANTIATE_TEST_SUITE_P(
    Faults, BridgeFaultTest,
    ::testing::Values(FaultCase{"FailureAtPage2", "fail_at=2\n", {BRIDGE_PAGE, BRIDGE_FAILED, BRIDGE_DONE}},
                      FaultCase{"CancelAtPage1", "cancel_at=1\n", {BRIDGE_DONE}},
                      FaultCase{"CancelAtPage3", "cancel_at=3\n", {BRIDGE_PAGE, BRIDGE_PAGE, BRIDGE_DONE}},
                      FaultCase{"ImageInfoFails", "imageinfo_fail_at=1\n", {BRIDGE_FAILED, BRIDGE_DONE}},
                      FaultCase{"EndOfTransferRefused", "endxfer_fail_at=2\n",
                                {BRIDGE_PAGE, BRIDGE_PAGE, BRIDGE_FAILED, BRIDGE_DONE}},
                      FaultCase{"FlatbedWithoutACount", "feeder=0\npending_unknown=1\n",
                                {BRIDGE_PAGE, BRIDGE_PAGE, BRIDGE_PAGE, BRIDGE_DONE}}),
    [](const ::testing::TestParamInfo<FaultCase>& info) { return info.param.name; });

// Counts the enable calls in the source log; each bool adds 0 or 1.
int EnableCount(const SourceSetup& source)
{
    int enables = 0;
    for (const LogRecord& r : source.Log())
        enables += r.Is("call DG_CONTROL/DAT_USERINTERFACE/MSG_ENABLEDS");
    return enables;
}

// A request that cannot start is answered as a failed batch, and no other source scans
// instead: the control's wait ends either way.
TEST_F(BridgeTest, AScanThatCannotStartIsAnsweredAsFailed)
{
    StartAndConnect("device=Flatbed One\ndevice=Feeder Two\npages=1\npage_width=1\npage_height=1\n");
    ScanUntilDone(-1, 96);
    // A first good scan shows the bridge and source work before the bad requests.
    ASSERT_EQ(Codes(control), (std::vector<uint32_t>{BRIDGE_PAGE, BRIDGE_DONE}));
    DeletePageFiles(control);

    // Index 2 is one past the two devices; -1 and 40 are out of range on either side.
    for (int index : {2, -1, 40}) {
        SCOPED_TRACE(index);
        // Enables are counted before each request, so any scan of another source would raise the
        // count.
        const int enables = EnableCount(source);
        BridgeMessage scan = ScanRequest(-1, 96);
        scan.sourceIndex = index;
        control.records.clear();
        control.Send(bridgeWindow, scan);
        ASSERT_TRUE(PumpUntil([&] { return control.Has(BRIDGE_DONE); }, 10000)) << "no done record";
        EXPECT_EQ(Codes(control), (std::vector<uint32_t>{BRIDGE_FAILED, BRIDGE_DONE}));
        EXPECT_EQ(EnableCount(source), enables) << "another source was scanned";
    }

    // The devices the manager listed are gone from the source: the acquisition cannot open one.
    source.Configure("device=Someone Else\n");
    BridgeMessage scan = ScanRequest(-1, 96);
    scan.sourceIndex = 1;
    control.records.clear();
    control.Send(bridgeWindow, scan);
    ASSERT_TRUE(PumpUntil([&] { return control.Has(BRIDGE_DONE); }, 10000)) << "no done record";
    EXPECT_EQ(Codes(control), (std::vector<uint32_t>{BRIDGE_FAILED, BRIDGE_DONE}));
    // No enable appears at all, so no listed device was opened in place of the missing ones.
    EXPECT_EQ(EnableCount(source), 0);
}

// Pages that cannot be written in the temporary folder fail the batch instead of vanishing.
TEST_F(BridgeTest, PagesThatCannotBeWrittenAreFailedTransfers)
{
    // With the trailing backslash 257 characters: every page path exceeds 259.
    const std::string tooLong = "C:\\" + std::string(253, 'x') + "\\";
    const std::pair<const char*, std::string> folders[] = {
        {"temporary folder missing", "C:\\no-such-folder-for-pages\\"},
        {"page path over 259 characters", tooLong},
    };
    // TMP is saved so it can be restored for this process; when it was unset, nullptr removes it
    // again.
    char saved[MAX_PATH] = {};
    const DWORD savedLength = GetEnvironmentVariableA("TMP", saved, MAX_PATH);
    for (const auto& folder : folders) {
        SCOPED_TRACE(folder.first);
        control.records.clear();
        // The child takes the environment at CreateProcess, and GetTempPath reads TMP first, so
        // only the bridge sees the bad folder; it is restored right after the start.
        SetEnvironmentVariableA("TMP", folder.second.c_str());
        StartAndConnect("pages=2\npage_width=1\npage_height=1\n");
        SetEnvironmentVariableA("TMP", savedLength > 0 ? saved : nullptr);
        ScanUntilDone(-1, 96);
        EXPECT_EQ(Codes(control), (std::vector<uint32_t>{BRIDGE_FAILED, BRIDGE_DONE}));
        // Ends this bridge before the next folder starts a new one with the same control window.
        bridge.reset();
    }
}

// A source that never runs out: WM_QUIT, as DisconnectKelvane posts it, ends the batch
// between two images and then the process.
TEST_F(BridgeTest, QuitEndsABatchThatWouldNotEnd)
{
    StartAndConnect("endless=1\npage_width=1\npage_height=1\n");
    BridgeMessage scan = ScanRequest(-1, 96);
    scan.feederEnabled = 1;
    control.records.clear();
    control.Send(bridgeWindow, scan);
    // The first page proves the batch is running before the quit is posted.
    ASSERT_TRUE(PumpUntil([&] { return control.Has(BRIDGE_PAGE); }, 10000)) << "no page";
    PostMessageA(bridgeWindow, WM_QUIT, 0, 0);
    // WM_COPYDATA can only be sent, not posted, so the bridge waits on each record until this
    // thread handles it; pumping here lets it reach its exit.
    EXPECT_TRUE(PumpUntil([&] { return WaitForSingleObject(bridge->Process(), 0) == WAIT_OBJECT_0; }, 15000))
        << "the bridge is still scanning";
    size_t pages = 0;
    for (uint32_t code : Codes(control))
        pages += code == BRIDGE_PAGE;
    // Fewer than 50 pages shows the quit stopped the endless batch soon after it was posted.
    EXPECT_LT(pages, 50u);
    EXPECT_EQ(Codes(control).back(), BRIDGE_DONE);
    DeletePageFiles(control);
}

// SendMessageCallbackA calls this in this thread when the watch window's reply is retrieved;
// counter is the address of the int passed as data.
void CALLBACK CountAnswer(HWND, UINT, ULONG_PTR counter, LRESULT)
{
    ++*reinterpret_cast<int*>(counter);
}

// While a native transfer holds the bridge's main thread (its window answers nothing), the
// bridge's watch window of the same process answers a check at once, through the callback
// the control uses; the batch then ends as usual.
TEST_F(BridgeTest, TheWatchWindowAnswersWhileATransferHoldsTheBridge)
{
    // Each transfer takes 8 seconds, long enough for both checks below to run inside it.
    StartAndConnect("pages=1\ntransfer_delay_ms=8000\npage_width=1\npage_height=1\n");
    HWND watch = nullptr;
    // The loop keeps the last watch window owned by this bridge process.
    for (HWND w = nullptr; (w = FindWindowExA(nullptr, w, BRIDGE_WATCH_WINDOW_CLASS, nullptr)) != nullptr;) {
        DWORD pid = 0;
        GetWindowThreadProcessId(w, &pid);
        if (pid == bridge->Id())
            watch = w;
    }
    ASSERT_NE(watch, nullptr) << "no window of class " << BRIDGE_WATCH_WINDOW_CLASS;
    // The watch window runs on its own thread, which is why it can answer while the main thread is
    // held.
    EXPECT_NE(GetWindowThreadProcessId(watch, nullptr), GetWindowThreadProcessId(bridgeWindow, nullptr));
    EXPECT_FALSE(IsWindowVisible(watch));

    control.records.clear();
    control.Send(bridgeWindow, ScanRequest(-1, 96));
    PumpUntil([] { return false; }, 1500);  // the bridge is inside the transfer now
    DWORD_PTR answer = 0;
    // SendMessageTimeoutA returns 0 when the 1 second passes without an answer.
    EXPECT_EQ(SendMessageTimeoutA(bridgeWindow, WM_NULL, 0, 0, SMTO_NORMAL, 1000, &answer), 0)
        << "the main window answered during the transfer";
    int answers = 0;
    const DWORD sent = GetTickCount();
    ASSERT_TRUE(SendMessageCallbackA(watch, WM_NULL, 0, 0, &CountAnswer, reinterpret_cast<ULONG_PTR>(&answers)));
    EXPECT_TRUE(PumpUntil([&] { return answers == 1; }, 2000)) << "no answer from the watch window";
    std::printf("watch window answered in %lu ms during the transfer\n",
                static_cast<unsigned long>(GetTickCount() - sent));
    // No page yet means the whole check fell within the 8-second transfer.
    EXPECT_FALSE(control.Has(BRIDGE_PAGE)) << "the transfer was over before the check";
    ASSERT_TRUE(PumpUntil([&] { return control.Has(BRIDGE_DONE); }, 30000));
    EXPECT_EQ(Codes(control), (std::vector<uint32_t>{BRIDGE_PAGE, BRIDGE_DONE}));
    DeletePageFiles(control);
}

// A source that never says Count 0 is stopped at the session's bound of 10,000 images:
// every image up to it arrives, then the batch is reported failed and done.
TEST_F(BridgeTest, ASourceThatNeverEndsIsStoppedAtTheBoundAndReported)
{
    const int bound = 10000;
    // A tenth of an inch at 50 dpi is 5 by 5 pixels, keeping 10,000 pages small and fast.
    StartAndConnect("endless=1\npage_width=0.1\npage_height=0.1\nresolutions=50\nresolution=50\n");
    BridgeMessage scan = ScanRequest(-1, 96);
    control.records.clear();
    const DWORD start = GetTickCount();
    control.Send(bridgeWindow, scan);
    ASSERT_TRUE(PumpUntil([&] { return control.Has(BRIDGE_DONE); }, 240000)) << "the batch did not end";
    std::printf("%d images in %lu ms\n", bound, static_cast<unsigned long>(GetTickCount() - start));
    const std::vector<uint32_t> codes = Codes(control);
    // 10,002 records: the 10,000 pages, then failed and done.
    ASSERT_EQ(codes.size(), static_cast<size_t>(bound) + 2);
    EXPECT_EQ(std::count(codes.begin(), codes.end(), BRIDGE_PAGE), bound);
    EXPECT_EQ(std::vector<uint32_t>(codes.end() - 2, codes.end()), (std::vector<uint32_t>{BRIDGE_FAILED, BRIDGE_DONE}));
    DeletePageFiles(control);
}

// The bridge page files in this program's temporary folder, which the bridge shares.
std::vector<std::string> BridgePageFiles()
{
    char temp[MAX_PATH] = {};
    GetTempPathA(MAX_PATH, temp);
    std::vector<std::string> files;
    WIN32_FIND_DATAA entry;
    // Only the names are kept, not the folder, in the order the search returns them.
    HANDLE search = FindFirstFileA((std::string(temp) + "Br*").c_str(), &entry);
    if (search == INVALID_HANDLE_VALUE)
        return files;
    do
        files.push_back(entry.cFileName);
    while (FindNextFileA(search, &entry));
    FindClose(search);
    return files;
}

// The window that connected is gone when the pages come: nobody could take a page file,
// so none is left behind, and the batch still ends.
TEST_F(BridgeTest, NoPageFileIsLeftWhenTheControlWindowIsGone)
{
    StartAndConnect("pages=2\npage_width=1\npage_height=1\n");
    const std::vector<std::string> before = BridgePageFiles();
    // A second window connects and becomes the bridge's peer, then is destroyed before any scan.
    auto gone = std::make_unique<ControlWindow>();
    gone->Connect(bridgeWindow);
    ASSERT_TRUE(PumpUntil([&] { return gone->Has(BRIDGE_SOURCES); }, 10000));
    gone.reset();
    control.records.clear();
    control.Send(bridgeWindow, ScanRequest(-1, 96));
    // No records reach the control, so the end of the batch is read from the source log: two
    // end-of-transfer calls for the two pages.
    auto ended = [&] {
        int ends = 0;
        for (const LogRecord& r : source.Log())
            ends += r.Is("call DG_CONTROL/DAT_PENDINGXFERS/MSG_ENDXFER");
        return ends >= 2;
    };
    ASSERT_TRUE(PumpUntil(ended, 10000)) << "the batch did not end";
    // A further half second passes before the folder is listed again.
    PumpUntil([] { return false; }, 500);
    EXPECT_EQ(BridgePageFiles(), before);
    EXPECT_TRUE(control.records.empty()) << "the replies went to the window that connected";
}

TEST_F(BridgeTest, PixelTypeAndResolutionLeftAloneAreNotNegotiated)
{
    StartAndConnect("pages=1\npage_width=1\npage_height=1\n");
    ScanUntilDone(-1, 96);
    // Every capability set in the log is checked; none may name pixel type or either resolution.
    for (const LogRecord& r : source.Log()) {
        if (r.Is("call DG_CONTROL/DAT_CAPABILITY/MSG_SET")) {
            EXPECT_NE(r["cap"], "ICAP_PIXELTYPE") << r.text;
            EXPECT_NE(r["cap"], "ICAP_XRESOLUTION") << r.text;
            EXPECT_NE(r["cap"], "ICAP_YRESOLUTION") << r.text;
        }
    }
    DeletePageFiles(control);
}

// A window of another process connects; a scan request from this process's window is
// then refused, and neither window hears anything.
TEST_F(BridgeTest, ScanFromAnotherProcessThanTheConnectedOneIsRefused)
{
    StartAndConnect("pages=1\npage_width=1\npage_height=1\n");
    std::string self(MAX_PATH, '\0');
    // Resized to the length GetModuleFileNameA returns.
    self.resize(GetModuleFileNameA(nullptr, &self[0], MAX_PATH));
    std::string cmd = "\"" + self + "\" " + kPeerFlag;
    STARTUPINFOA si = {};
    si.cb = sizeof(si);
    PROCESS_INFORMATION peer = {};
    ASSERT_TRUE(CreateProcessA(self.c_str(), &cmd[0], nullptr, nullptr, FALSE, 0, nullptr, nullptr, &si, &peer));
    // Named event that RunPeer opens and sets once its window has the source list.
    HANDLE ready = CreateEventA(nullptr, TRUE, FALSE, "BridgeTestPeerConnected");
    EXPECT_EQ(WaitForSingleObject(ready, 15000), WAIT_OBJECT_0) << "the peer did not connect";

    // The peer's connect made its window the connected one, so this request comes from another
    // process.
    control.records.clear();
    control.Send(bridgeWindow, ScanRequest(-1, 96));
    // A refused request gets no reply, so a fixed 3 seconds is waited instead of a done record.
    PumpUntil([] { return false; }, 3000);
    EXPECT_TRUE(control.records.empty());
    bool enabled = false;
    for (const LogRecord& r : source.Log())
        enabled |= r.Is("call DG_CONTROL/DAT_USERINTERFACE/MSG_ENABLEDS");
    EXPECT_FALSE(enabled) << "the refused request reached the source";

    TerminateProcess(peer.hProcess, 0);
    CloseHandle(peer.hThread);
    CloseHandle(peer.hProcess);
    CloseHandle(ready);
}

// A control window created again tells the bridge its new window; the replies follow it.
TEST_F(BridgeTest, SetPeerMovesTheRepliesToTheNewWindow)
{
    StartAndConnect("pages=1\npage_width=1\npage_height=1\n");
    control.records.clear();
    // A second window of this same process, as a recreated control would be.
    ControlWindow recreated;
    BridgeMessage peer;
    peer.code = BRIDGE_SETPEER;
    peer.senderWindow = BridgeWindowToWire(recreated.Handle());
    recreated.Send(bridgeWindow, peer);
    recreated.Send(bridgeWindow, ScanRequest(-1, 96));
    ASSERT_TRUE(PumpUntil([&] { return recreated.Has(BRIDGE_DONE); }, 10000)) << "no done record";
    EXPECT_EQ(Codes(recreated), (std::vector<uint32_t>{BRIDGE_PAGE, BRIDGE_DONE}));
    EXPECT_TRUE(control.records.empty());
    DeletePageFiles(recreated);
}

// A window of another process (here the bridge's own) cannot be named the new peer: the
// replies stay with the connected control.
TEST_F(BridgeTest, SetPeerNamingAWindowOfAnotherProcessIsIgnored)
{
    StartAndConnect("pages=1\npage_width=1\npage_height=1\n");
    control.records.clear();
    BridgeMessage peer;
    peer.code = BRIDGE_SETPEER;
    // The bridge's own window belongs to another process than the one connected.
    peer.senderWindow = BridgeWindowToWire(bridgeWindow);
    control.Send(bridgeWindow, peer);
    control.Send(bridgeWindow, ScanRequest(-1, 96));
    ASSERT_TRUE(PumpUntil([&] { return control.Has(BRIDGE_DONE); }, 10000)) << "no done record";
    EXPECT_EQ(Codes(control), (std::vector<uint32_t>{BRIDGE_PAGE, BRIDGE_DONE}));
    DeletePageFiles(control);
}

TEST_F(BridgeTest, RecordsOfTheWrongSizeAreIgnored)
{
    StartAndConnect("pages=1\npage_width=1\npage_height=1\n");
    control.records.clear();
    // A record of 100 bytes and one of the full size with no data are both answered TRUE, decoded
    // to nothing, and leave the bridge window alive.
    unsigned char shortRecord[100] = {};
    COPYDATASTRUCT cds = {BRIDGE_CONNECT, sizeof(shortRecord), shortRecord};
    EXPECT_EQ(SendMessageA(bridgeWindow, WM_COPYDATA, reinterpret_cast<WPARAM>(control.Handle()),
                           reinterpret_cast<LPARAM>(&cds)), TRUE);
    COPYDATASTRUCT empty = {BRIDGE_SCAN, BRIDGE_RECORD_SIZE, nullptr};
    EXPECT_EQ(SendMessageA(bridgeWindow, WM_COPYDATA, reinterpret_cast<WPARAM>(control.Handle()),
                           reinterpret_cast<LPARAM>(&empty)), TRUE);
    PumpUntil([] { return false; }, 1500);
    EXPECT_TRUE(control.records.empty());
    EXPECT_TRUE(IsWindow(bridgeWindow));
}

TEST_F(BridgeTest, QuitEndsTheProcess)
{
    StartAndConnect("");
    PostMessageA(bridgeWindow, WM_QUIT, 0, 0);
    EXPECT_EQ(WaitForSingleObject(bridge->Process(), 10000), WAIT_OBJECT_0);
    // After exit no window of the class belongs to the process.
    EXPECT_EQ(bridge->Window(), nullptr);
}

// The message box of a missing source manager, found among this desktop's windows.
HWND FindMessageBox(DWORD pid, std::string* text)
{
    HWND w = nullptr;
    // #32770 is the dialog class message boxes use; the first one owned by the process is taken,
    // even before its text is set, which the caller waits out.
    while ((w = FindWindowExA(nullptr, w, "#32770", nullptr)) != nullptr) {
        DWORD owner = 0;
        GetWindowThreadProcessId(w, &owner);
        if (owner != pid)
            continue;
        char buffer[256] = {};
        GetDlgItemTextA(w, 0xFFFF, buffer, sizeof(buffer));
        *text = buffer;
        return w;
    }
    return nullptr;
}

// Lists every top-level window's class, title and process for the failure message; class and title
// are cut to 63 characters.
std::string TopLevelWindows()
{
    std::string out;
    HWND w = nullptr;
    while ((w = FindWindowExA(nullptr, w, nullptr, nullptr)) != nullptr) {
        char cls[64] = {}, title[64] = {};
        GetClassNameA(w, cls, sizeof(cls));
        GetWindowTextA(w, title, sizeof(title));
        DWORD pid = 0;
        GetWindowThreadProcessId(w, &pid);
        out += std::string("[") + cls + " '" + title + "' pid " + std::to_string(pid) + "] ";
    }
    return out;
}

// Wine takes DLL overrides from the environment the process tree started with, so
// run-bridge-test.sh runs this one test with twain_32 disabled.
TEST(BridgeWithoutManager, ShowsTheMessageBoxAndGoesOn)
{
    // If the source manager loads, the missing-manager case cannot be made here, so the test is
    // skipped.
    if (HMODULE manager = LoadLibraryA("TWAIN_32.DLL")) {
        FreeLibrary(manager);
        GTEST_SKIP() << "the source manager loads here: run with WINEDLLOVERRIDES=twain_32=";
    }
    BridgeProcess bridge;
    ASSERT_TRUE(bridge.Started());

    std::string text;
    HWND box = nullptr;
    // The box counts once its text control holds the message.
    PumpUntil([&] { return (box = FindMessageBox(bridge.Id(), &text)) != nullptr && !text.empty(); }, 15000);
    ASSERT_NE(box, nullptr) << "no message box; top-level windows: " << TopLevelWindows();
    EXPECT_EQ(text, "Unable to load Twain Driver.");
    // Posting IDOK closes the box, after which the test expects the bridge to create its frame.
    PostMessageA(box, WM_COMMAND, IDOK, 0);

    HWND frame = bridge.WaitForWindow();
    ASSERT_NE(frame, nullptr) << "the frame is still created";
    EXPECT_FALSE(IsWindowVisible(frame));
    ControlWindow control;
    control.Connect(frame);
    ASSERT_TRUE(PumpUntil([&] { return control.Has(BRIDGE_SOURCES); }, 10000));
    // Without a manager the source list is empty but still answered.
    EXPECT_EQ(control.records[0].sourceCount, 0);
}

// The second process of the refusal test: connects and stays until it is ended.
int RunPeer()
{
    // Takes the first window of the bridge class; the test's bridge is started before this
    // process.
    ControlWindow control;
    HWND bridge = FindWindowA(BRIDGE_WINDOW_CLASS, nullptr);
    if (bridge == nullptr)
        return 1;
    control.Connect(bridge);
    if (!PumpUntil([&] { return control.Has(BRIDGE_SOURCES); }, 10000))
        return 1;
    HANDLE ready = OpenEventA(EVENT_MODIFY_STATE, FALSE, "BridgeTestPeerConnected");
    // Signals the test, which then sends its own scan request.
    SetEvent(ready);
    // Keeps pumping so this connected window stays alive and answers, until the test terminates
    // the process.
    PumpUntil([] { return false; }, 60000);
    return 0;
}

}  // namespace

int main(int argc, char** argv)
{
    // Checked before InitGoogleTest, so the peer runs no tests.
    if (argc > 1 && std::string(argv[1]) == kPeerFlag)
        return RunPeer();
    ::testing::InitGoogleTest(&argc, argv);
    return RUN_ALL_TESTS();
}
