#include "BridgeScanRoad.h"

#include "DebugLine.h"
#include "PageFileName.h"
#include "ParvexCtrl.h"
#include "TempFolder.h"

#include <cstddef>
#include <cstdio>
#include <cstring>

namespace {

// How long a started bridge may take to create its window, and how often to look.
const DWORD kBridgeStartTimeoutMs = 15000;
const DWORD kBridgeStartPollMs = 50;
// How long one record sent to the bridge may take; a bridge that does not answer in time
// counts as not reached.
const UINT kBridgeSendTimeoutMs = 5000;
// The watch of a running bridge: how often it looks (an ended process is seen within a
// period), and how long checks may stay unanswered during a batch before the bridge counts
// as lost. The bridge's watch window answers while a TWAIN call holds its main thread, so a
// page may take as long as the source needs; only a bridge frozen as a whole is lost so.
const UINT kBridgeWatchPeriodMs = 1000;
const DWORD kBridgeHangLimitMs = 180000;

struct BridgeWindowSearch
{
    DWORD processId;
    const char* className;
    HWND found;
};

BOOL CALLBACK MatchBridgeWindow(HWND window, LPARAM param)
{
    BridgeWindowSearch& search = *reinterpret_cast<BridgeWindowSearch*>(param);
    char className[64] = {};
    ::GetClassNameA(window, className, sizeof(className));
    DWORD processId = 0;
    ::GetWindowThreadProcessId(window, &processId);
    if (processId != search.processId || std::strcmp(className, search.className) != 0)
        return TRUE;
    search.found = window;
    return FALSE;
}

// The top-level window of that class in the process, or NULL.
HWND FindProcessWindow(DWORD processId, const char* className)
{
    BridgeWindowSearch search = {processId, className, nullptr};
    ::EnumWindows(MatchBridgeWindow, reinterpret_cast<LPARAM>(&search));
    return search.found;
}

// Waits up to ms for the process to end; messages sent to this thread meanwhile (by
// other windows, the host's included) are answered. TRUE when the process ended; with
// 0 ms it is looked at once.
bool WaitForProcessEnd(HANDLE process, DWORD ms)
{
    if (::WaitForSingleObject(process, 0) == WAIT_OBJECT_0)
        return true;
    const DWORD start = ::GetTickCount();
    for (;;) {
        const DWORD elapsed = ::GetTickCount() - start;
        if (elapsed >= ms)
            return false;
        const DWORD woken = ::MsgWaitForMultipleObjects(1, &process, FALSE, ms - elapsed, QS_SENDMESSAGE);
        if (woken == WAIT_OBJECT_0)
            return true;
        if (woken != WAIT_OBJECT_0 + 1)
            return false;
        MSG message;
        ::PeekMessageA(&message, nullptr, 0, 0, PM_NOREMOVE | PM_QS_SENDMESSAGE);
    }
}

// The bridge window of one process, once it exists; NULL when the process ends first
// or does not create it in time.
HWND WaitForBridgeWindow(const PROCESS_INFORMATION& process)
{
    const DWORD start = ::GetTickCount();
    for (;;) {
        if (HWND found = FindProcessWindow(process.dwProcessId, BRIDGE_WINDOW_CLASS))
            return found;
        if (::GetTickCount() - start >= kBridgeStartTimeoutMs)
            return nullptr;
        if (WaitForProcessEnd(process.hProcess, kBridgeStartPollMs))
            return nullptr;
    }
}

bool IsRegularFile(const CString& path)
{
    const DWORD attributes = ::GetFileAttributesA(path);
    return attributes != INVALID_FILE_ATTRIBUTES &&
           (attributes & (FILE_ATTRIBUTE_DIRECTORY | FILE_ATTRIBUTE_DEVICE | FILE_ATTRIBUTE_REPARSE_POINT)) == 0;
}

} // namespace

CBridgeScanRoad::CBridgeScanRoad(CParvexCtrl& control) : m_control(control) {}

short CBridgeScanRoad::SourceCount() const
{
    return m_control.m_bridgeSourceCount;
}

CString CBridgeScanRoad::SourceName(short index) const
{
    CString name;
    if (index >= 0 && index < m_control.m_bridgeSourceCount) {
        POSITION pos = m_control.m_bridgeSourceNames.FindIndex(index);
        if (pos != nullptr)
            name = m_control.m_bridgeSourceNames.GetAt(pos);
    }
    return name;
}

BOOL CBridgeScanRoad::SelectSource(short index)
{
    if (index < 0 || index >= m_control.m_bridgeSourceCount)
        return FALSE;
    m_control.m_bridgeSourceIndex = index;
    return TRUE;
}

BOOL CBridgeScanRoad::CanStartBatch() const
{
    return IsLive();
}

BOOL CBridgeScanRoad::StartBatch(const ScanSettings& settings)
{
    BridgeMessage scan;
    scan.code = BRIDGE_SCAN;
    scan.sourceIndex = m_control.m_bridgeSourceIndex;
    scan.hideIndicators = settings.hideIndicators ? 1 : 0;
    scan.feederEnabled = settings.feederEnabled ? 1 : 0;
    scan.autoFeedEnabled = settings.autoFeedEnabled ? 1 : 0;
    scan.duplexEnabled = settings.duplexEnabled ? 1 : 0;
    scan.pixelType = settings.pixelType;
    scan.resolution = settings.resolution;
    scan.areaLeft = settings.area[0];
    scan.areaTop = settings.area[1];
    scan.areaWidth = settings.area[2];
    scan.areaHeight = settings.area[3];
    // Counted before the send: a done message may be handled while this thread waits for
    // the send to return.
    ++m_batchesPending;
    m_failureReported = FALSE;
    m_pageLost = FALSE;
    if (!Send(scan)) {
        if (m_batchesPending > 0)
            --m_batchesPending;
        return FALSE;
    }
    return TRUE;
}

BOOL CBridgeScanRoad::IsLive() const
{
    return m_control.m_bridgeWindow != nullptr && ::IsWindow(m_control.m_bridgeWindow);
}

BOOL CBridgeScanRoad::Send(const BridgeMessage& message)
{
    unsigned char record[BRIDGE_RECORD_SIZE];
    if (!IsLive()) {
        DebugLine("bridge", "%s not sent: no bridge window", BridgeCodeText(message.code).c_str());
        return FALSE;
    }
    if (!EncodeBridgeRecord(message, record)) {
        DebugLine("bridge", "%s not sent: a text does not fit its field", BridgeCodeText(message.code).c_str());
        return FALSE;
    }
    COPYDATASTRUCT data = {message.code, BRIDGE_RECORD_SIZE, record};
    // The bridge answers TRUE for every record it receives.
    DWORD_PTR answer = 0;
    const BOOL delivered = ::SendMessageTimeoutA(m_control.m_bridgeWindow, WM_COPYDATA, reinterpret_cast<WPARAM>(m_control.m_hWnd),
                                                 reinterpret_cast<LPARAM>(&data), SMTO_NORMAL | SMTO_ABORTIFHUNG,
                                                 kBridgeSendTimeoutMs, &answer) != 0;
    if (!delivered)
        DebugLineWin32("bridge", ::GetLastError(), "%s not delivered to window %p", BridgeCodeText(message.code).c_str(),
                       static_cast<void*>(m_control.m_bridgeWindow));
    else if (answer == 0)
        DebugLine("bridge", "%s refused by window %p", BridgeCodeText(message.code).c_str(),
                  static_cast<void*>(m_control.m_bridgeWindow));
    else if (IsDebugOutputListened())
        DebugLine("bridge", "sent %s", BridgeMessageText(message).c_str());
    return delivered && answer != 0;
}

// A bridge is started for this control and connected to, unless one is connected and
// alive; the source list arrives later, through the host's message loop.
BOOL CBridgeScanRoad::Connect()
{
    if (m_control.m_bridgeConnected && IsLive())
        return TRUE;
    m_control.m_bridgeConnected = FALSE;
    EndOwnBridge(0);
    if (m_control.m_hWnd == nullptr)
        return FALSE;

    const CString program = m_control.m_moduleFolder + "kelvane.exe";
    char commandLine[] = "MyChildProcess";
    STARTUPINFOA startup = {};
    startup.cb = sizeof(startup);
    PROCESS_INFORMATION process = {};
    if (!::CreateProcessA(program, commandLine, nullptr, nullptr, FALSE, 0, nullptr, nullptr, &startup, &process))
        return FALSE;
    ::CloseHandle(process.hThread);
    m_process = process.hProcess;
    m_control.m_bridgeWindow = WaitForBridgeWindow(process);

    BridgeMessage connect;
    connect.code = BRIDGE_CONNECT;
    connect.senderWindow = BridgeWindowToWire(m_control.m_hWnd);
    m_control.m_bridgeConnected = Send(connect);
    // A bridge this control cannot use is not left running.
    if (!m_control.m_bridgeConnected) {
        EndOwnBridge(0);
        return FALSE;
    }
    StartWatch();
    return TRUE;
}

// Only the bridge this control started is asked to quit: a bridge found by its class may
// be another control's.
void CBridgeScanRoad::Disconnect()
{
    if (m_process == nullptr)
        ::Sleep(1000);
    Quit();
}

void CBridgeScanRoad::Quit()
{
    EndOwnBridge(1000);
    m_control.m_bridgeConnected = FALSE;
}

void CBridgeScanRoad::EndOwnBridge(DWORD ms)
{
    m_control.KillTimer(kWatchTimer);
    m_checkSent = 0;
    m_watchWindow = nullptr;
    m_batchesPending = 0;
    if (m_process != nullptr) {
        if (IsLive())
            ::PostMessageA(m_control.m_bridgeWindow, WM_QUIT, 0, 0);
        if (!WaitForProcessEnd(m_process, ms))
            ::TerminateProcess(m_process, 1);
        ::CloseHandle(m_process);
        m_process = nullptr;
    }
    m_control.m_bridgeWindow = nullptr;
}

// A new control window (the container re-activated the control) becomes the bridge's
// peer; a bridge that cannot be told so is ended, not left running unseen. A bridge
// already lost stays so until the next ConnectKelvane.
void CBridgeScanRoad::TellOfNewWindow()
{
    if (!m_control.m_bridgeConnected || m_process == nullptr)
        return;
    BridgeMessage peer;
    peer.code = BRIDGE_SETPEER;
    peer.senderWindow = BridgeWindowToWire(m_control.m_hWnd);
    if (!Send(peer)) {
        EndOwnBridge(0);
        m_control.m_bridgeConnected = FALSE;
        return;
    }
    StartWatch();
}

void CBridgeScanRoad::StartWatch()
{
    m_checkSent = 0;
    if (m_control.m_hWnd != nullptr)
        m_control.SetTimer(kWatchTimer, kBridgeWatchPeriodMs);
}

// The bridge counts as lost when its process has ended or its window is gone (seen within
// a period), or when during a batch its checks stay unanswered for the hang limit. A check
// is a WM_NULL to the bridge's watch window whose answer comes back as a callback, so this
// thread never waits for the bridge.
void CBridgeScanRoad::Watch()
{
    if (m_process == nullptr) {
        m_control.KillTimer(kWatchTimer);
        return;
    }
    if (WaitForProcessEnd(m_process, 0)) {
        Lose("its process ended");
        return;
    }
    if (!IsLive()) {
        Lose("its window is gone");
        return;
    }
    if (m_batchesPending == 0) {
        m_checkSent = 0;
        return;
    }
    if (m_checkSent != 0) {
        const DWORD waited = ::GetTickCount() - m_checkSent;
        if (waited >= kBridgeHangLimitMs) {
            char cause[64];
            std::snprintf(cause, sizeof(cause), "no answer to checks for %lu s",
                          static_cast<unsigned long>(waited / 1000));
            Lose(cause);
        }
        return;
    }
    if (::SendMessageCallbackA(CheckWindow(), WM_NULL, 0, 0, &CBridgeScanRoad::Answered,
                               reinterpret_cast<ULONG_PTR>(m_control.m_hWnd)))
        m_checkSent = ::GetTickCount() | 1;  // never 0, which stands for none
}

// The watch window of this control's bridge; the main window when the bridge has none.
HWND CBridgeScanRoad::CheckWindow()
{
    if (m_watchWindow == nullptr || !::IsWindow(m_watchWindow))
        m_watchWindow = FindProcessWindow(::GetProcessId(m_process), BRIDGE_WATCH_WINDOW_CLASS);
    return m_watchWindow != nullptr ? m_watchWindow : m_control.m_bridgeWindow;
}

void CALLBACK CBridgeScanRoad::Answered(HWND, UINT, ULONG_PTR controlWindow, LRESULT)
{
    ::PostMessageA(reinterpret_cast<HWND>(controlWindow), WM_BRIDGE_ANSWERED, 0, 0);
}

void CBridgeScanRoad::TakeCheckAnswer()
{
    m_checkSent = 0;
}

// The bridge ended or stopped answering: it is ended for good, its sources are gone until
// the next ConnectKelvane, and a batch it was running ends as a failed one, after the
// pages that arrived before.
void CBridgeScanRoad::Lose(const char* cause)
{
    const BOOL batchRunning = m_batchesPending > 0;
    DebugLine("bridge", "lost%s: %s", batchRunning ? " during a batch" : "", cause);
    EndOwnBridge(0);
    m_control.m_bridgeSourceCount = 0;
    m_control.m_bridgeSourceNames.RemoveAll();
    if (batchRunning) {
        m_control.PostMessage(WM_SCAN_FAILED);
        m_control.PostMessage(WM_SCAN_FINISHED);
    }
}

// Only whole records from the connected bridge's window are read; everything else is
// answered TRUE and ignored.
BOOL CBridgeScanRoad::Receive(HWND sender, const COPYDATASTRUCT* data)
{
    if (data == nullptr)
        return TRUE;
    const HWND bridge = m_control.m_bridgeWindow;
    if (sender == nullptr || sender != bridge) {
        DebugLine("bridge", "record 0x%lx rejected: window %p is not the bridge's (%p)",
                  static_cast<unsigned long>(data->dwData), static_cast<void*>(sender), static_cast<void*>(bridge));
        return TRUE;
    }
    BridgeMessage message;
    if (data->cbData != BRIDGE_RECORD_SIZE || !DecodeBridgeRecord(data->lpData, data->cbData, &message)) {
        DebugLine("bridge", "record 0x%lx rejected: %lu bytes instead of %zu", static_cast<unsigned long>(data->dwData),
                  static_cast<unsigned long>(data->cbData), BRIDGE_RECORD_SIZE);
        return TRUE;
    }
    if (IsDebugOutputListened())
        DebugLine("bridge", "received %s", BridgeMessageText(message).c_str());
    switch (data->dwData) {
    case BRIDGE_SOURCES:
        TakeSourceList(message);
        m_control.PostMessage(WM_SOURCES_RECEIVED);
        break;
    case BRIDGE_PAGE:
        TakePage(*data);
        break;
    case BRIDGE_FAILED:
        m_control.PostMessage(WM_SCAN_FAILED);
        break;
    case BRIDGE_DONE:
        // The batch is over here already, so a bridge lost before the relay runs adds nothing.
        if (m_batchesPending > 0)
            --m_batchesPending;
        m_control.PostMessage(WM_SCAN_FINISHED);
        break;
    default:
        break;
    }
    return TRUE;
}

// Slot k stays entry k, empty or not, so an index names the same source on both sides.
void CBridgeScanRoad::TakeSourceList(const BridgeMessage& message)
{
    m_control.m_bridgeSourceCount = static_cast<short>(message.sourceCount & 0xFFFF);
    m_control.m_bridgeSourceNames.RemoveAll();
    for (int k = 0; k < BRIDGE_SOURCE_SLOTS; ++k)
        m_control.m_bridgeSourceNames.AddTail(CString(message.sourceNames[k].c_str()));
}

// A page path is taken only when it names an existing page file of the bridge in the
// temporary folder: the control later loads and deletes it.
void CBridgeScanRoad::TakePage(const COPYDATASTRUCT& data)
{
    const char* field = static_cast<const char*>(data.lpData) + offsetof(BridgeRecord, pagePath);
    const CString tempFolder(TempFolderPath().c_str());
    if (tempFolder.IsEmpty() ||
        !IsBridgePagePath(field, BRIDGE_TEXT_SIZE, std::string(static_cast<LPCSTR>(tempFolder)))) {
        DebugLine("bridge", "BRIDGE_PAGE rejected: \"%.*s\" is no page file name of the bridge in \"%s\"",
                  static_cast<int>(BRIDGE_TEXT_SIZE), field, static_cast<LPCSTR>(tempFolder));
        return;
    }
    const CString path(field);
    if (!IsRegularFile(path)) {
        DebugLine("bridge", "BRIDGE_PAGE rejected: \"%s\" is missing or not a regular file",
                  static_cast<LPCSTR>(path));
        return;
    }
    // Held before the bridge's send returns, so that the file is never without a holder.
    CPageFileHold hold;
    if (!hold.Hold(static_cast<LPCSTR>(path)))
        return;
    m_control.m_pageLedger.Record(static_cast<LPCSTR>(path));
    m_waitingPages.push_back({path, std::move(hold)});
    m_control.PostMessage(WM_SCAN_PAGE_RECEIVED);
}

BOOL CBridgeScanRoad::HasWaitingPages() const
{
    return !m_waitingPages.empty();
}

CBridgeScanRoad::WaitingPage CBridgeScanRoad::TakeWaitingPage()
{
    WaitingPage page = std::move(m_waitingPages.front());
    m_waitingPages.pop_front();
    return page;
}

void CBridgeScanRoad::DeleteWaitingPages()
{
    while (HasWaitingPages()) {
        WaitingPage page = TakeWaitingPage();
        DeleteHeldPageFile(page.hold, static_cast<LPCSTR>(page.path));
    }
}

void CBridgeScanRoad::NoteFailureReported()
{
    m_failureReported = TRUE;
}

void CBridgeScanRoad::NotePageLost()
{
    m_pageLost = TRUE;
}

BOOL CBridgeScanRoad::IsPageLossUnreported() const
{
    return m_pageLost && !m_failureReported;
}

void CBridgeScanRoad::ForgetBatchFailures()
{
    m_pageLost = FALSE;
    m_failureReported = FALSE;
}
