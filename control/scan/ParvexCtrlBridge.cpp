// The control's side of the bridge protocol: starting and connecting the bridge
// program, the WM_COPYDATA receiver and the relays that do its work from the host's
// own message loop.
#include "ParvexCtrl.h"

#include "DebugLine.h"
#include "PageFileName.h"

#include <cstddef>
#include <cstdio>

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
const UINT_PTR kBridgeWatchTimer = 0x4B56;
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

BOOL CParvexCtrl::IsBridgeLive() const
{
    return m_bridgeWindow != nullptr && ::IsWindow(m_bridgeWindow);
}

BOOL CParvexCtrl::SendToBridge(const BridgeMessage& message)
{
    unsigned char record[BRIDGE_RECORD_SIZE];
    if (!IsBridgeLive()) {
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
    const BOOL delivered = ::SendMessageTimeoutA(m_bridgeWindow, WM_COPYDATA, reinterpret_cast<WPARAM>(m_hWnd),
                                                 reinterpret_cast<LPARAM>(&data), SMTO_NORMAL | SMTO_ABORTIFHUNG,
                                                 kBridgeSendTimeoutMs, &answer) != 0;
    if (!delivered)
        DebugLineWin32("bridge", ::GetLastError(), "%s not delivered to window %p", BridgeCodeText(message.code).c_str(),
                       static_cast<void*>(m_bridgeWindow));
    else if (answer == 0)
        DebugLine("bridge", "%s refused by window %p", BridgeCodeText(message.code).c_str(),
                  static_cast<void*>(m_bridgeWindow));
    else if (IsDebugOutputListened())
        DebugLine("bridge", "sent %s", BridgeMessageText(message).c_str());
    return delivered && answer != 0;
}

// A bridge is started for this control and connected to, unless one is connected and
// alive; the source list arrives later, through the host's message loop.
BOOL CParvexCtrl::ConnectKelvane()
{
    AFX_MANAGE_STATE(AfxGetStaticModuleState());
    if (m_bridgeConnected && IsBridgeLive())
        return TRUE;
    m_bridgeConnected = FALSE;
    EndOwnBridge(0);
    if (m_hWnd == nullptr)
        return FALSE;

    const CString program = m_moduleFolder + "kelvane.exe";
    char commandLine[] = "MyChildProcess";
    STARTUPINFOA startup = {};
    startup.cb = sizeof(startup);
    PROCESS_INFORMATION process = {};
    if (!::CreateProcessA(program, commandLine, nullptr, nullptr, FALSE, 0, nullptr, nullptr, &startup, &process))
        return FALSE;
    ::CloseHandle(process.hThread);
    m_bridgeProcess = process.hProcess;
    m_bridgeWindow = WaitForBridgeWindow(process);

    BridgeMessage connect;
    connect.code = BRIDGE_CONNECT;
    connect.senderWindow = BridgeWindowToWire(m_hWnd);
    m_bridgeConnected = SendToBridge(connect);
    // A bridge this control cannot use is not left running.
    if (!m_bridgeConnected) {
        EndOwnBridge(0);
        return FALSE;
    }
    StartBridgeWatch();
    return TRUE;
}

// Only the bridge this control started is asked to quit: a bridge found by its class may
// be another control's.
void CParvexCtrl::DisconnectKelvane()
{
    AFX_MANAGE_STATE(AfxGetStaticModuleState());
    if (m_bridgeProcess == nullptr)
        ::Sleep(1000);
    QuitBridge();
}

void CParvexCtrl::EndOwnBridge(DWORD ms)
{
    KillTimer(kBridgeWatchTimer);
    m_bridgeCheckSent = 0;
    m_bridgeWatchWindow = nullptr;
    m_bridgeBatchesPending = 0;
    if (m_bridgeProcess != nullptr) {
        if (IsBridgeLive())
            ::PostMessageA(m_bridgeWindow, WM_QUIT, 0, 0);
        if (!WaitForProcessEnd(m_bridgeProcess, ms))
            ::TerminateProcess(m_bridgeProcess, 1);
        ::CloseHandle(m_bridgeProcess);
        m_bridgeProcess = nullptr;
    }
    m_bridgeWindow = nullptr;
}

// A new control window (the container re-activated the control) becomes the bridge's
// peer; a bridge that cannot be told so is ended, not left running unseen. A bridge
// already lost stays so until the next ConnectKelvane.
void CParvexCtrl::TellBridgeOfNewWindow()
{
    if (!m_bridgeConnected || m_bridgeProcess == nullptr)
        return;
    BridgeMessage peer;
    peer.code = BRIDGE_SETPEER;
    peer.senderWindow = BridgeWindowToWire(m_hWnd);
    if (!SendToBridge(peer)) {
        EndOwnBridge(0);
        m_bridgeConnected = FALSE;
        return;
    }
    StartBridgeWatch();
}

void CParvexCtrl::QuitBridge()
{
    EndOwnBridge(1000);
    m_bridgeConnected = FALSE;
}

void CParvexCtrl::StartBridgeWatch()
{
    m_bridgeCheckSent = 0;
    if (m_hWnd != nullptr)
        SetTimer(kBridgeWatchTimer, kBridgeWatchPeriodMs);
}

void CParvexCtrl::OnTimer(UINT_PTR nIDEvent)
{
    if (nIDEvent == kBridgeWatchTimer)
        WatchBridge();
    else
        CActiveXDocControl::OnTimer(nIDEvent);
}

// The bridge counts as lost when its process has ended or its window is gone (seen within
// a period), or when during a batch its checks stay unanswered for the hang limit. A check
// is a WM_NULL to the bridge's watch window whose answer comes back as a callback, so this
// thread never waits for the bridge.
void CParvexCtrl::WatchBridge()
{
    if (m_bridgeProcess == nullptr) {
        KillTimer(kBridgeWatchTimer);
        return;
    }
    if (WaitForProcessEnd(m_bridgeProcess, 0)) {
        LoseBridge("its process ended");
        return;
    }
    if (!IsBridgeLive()) {
        LoseBridge("its window is gone");
        return;
    }
    if (m_bridgeBatchesPending == 0) {
        m_bridgeCheckSent = 0;
        return;
    }
    if (m_bridgeCheckSent != 0) {
        const DWORD waited = ::GetTickCount() - m_bridgeCheckSent;
        if (waited >= kBridgeHangLimitMs) {
            char cause[64];
            std::snprintf(cause, sizeof(cause), "no answer to checks for %lu s",
                          static_cast<unsigned long>(waited / 1000));
            LoseBridge(cause);
        }
        return;
    }
    if (::SendMessageCallbackA(BridgeCheckWindow(), WM_NULL, 0, 0, &CParvexCtrl::BridgeAnswered,
                               reinterpret_cast<ULONG_PTR>(m_hWnd)))
        m_bridgeCheckSent = ::GetTickCount() | 1;  // never 0, which stands for none
}

// The watch window of this control's bridge; the main window when the bridge has none.
HWND CParvexCtrl::BridgeCheckWindow()
{
    if (m_bridgeWatchWindow == nullptr || !::IsWindow(m_bridgeWatchWindow))
        m_bridgeWatchWindow = FindProcessWindow(::GetProcessId(m_bridgeProcess), BRIDGE_WATCH_WINDOW_CLASS);
    return m_bridgeWatchWindow != nullptr ? m_bridgeWatchWindow : m_bridgeWindow;
}

void CALLBACK CParvexCtrl::BridgeAnswered(HWND, UINT, ULONG_PTR controlWindow, LRESULT)
{
    ::PostMessageA(reinterpret_cast<HWND>(controlWindow), WM_BRIDGE_ANSWERED, 0, 0);
}

LRESULT CParvexCtrl::OnBridgeAnswered(WPARAM, LPARAM)
{
    m_bridgeCheckSent = 0;
    return 0;
}

// The bridge ended or stopped answering: it is ended for good, its sources are gone until
// the next ConnectKelvane, and a batch it was running ends as a failed one, after the
// pages that arrived before.
void CParvexCtrl::LoseBridge(const char* cause)
{
    const BOOL batchRunning = m_bridgeBatchesPending > 0;
    DebugLine("bridge", "lost%s: %s", batchRunning ? " during a batch" : "", cause);
    EndOwnBridge(0);
    m_bridgeSourceCount = 0;
    m_bridgeSourceNames.RemoveAll();
    if (batchRunning) {
        PostMessage(WM_SCAN_FAILED);
        PostMessage(WM_SCAN_FINISHED);
    }
}

// Only whole records from the connected bridge's window are read; everything else is
// answered TRUE and ignored.
BOOL CParvexCtrl::OnCopyData(CWnd* pWnd, COPYDATASTRUCT* pCopyDataStruct)
{
    const HWND sender = pWnd != nullptr ? pWnd->m_hWnd : nullptr;
    if (pCopyDataStruct == nullptr)
        return TRUE;
    if (sender == nullptr || sender != m_bridgeWindow) {
        DebugLine("bridge", "record 0x%lx rejected: window %p is not the bridge's (%p)",
                  static_cast<unsigned long>(pCopyDataStruct->dwData), static_cast<void*>(sender),
                  static_cast<void*>(m_bridgeWindow));
        return TRUE;
    }
    BridgeMessage message;
    if (pCopyDataStruct->cbData != BRIDGE_RECORD_SIZE ||
        !DecodeBridgeRecord(pCopyDataStruct->lpData, pCopyDataStruct->cbData, &message)) {
        DebugLine("bridge", "record 0x%lx rejected: %lu bytes instead of %zu",
                  static_cast<unsigned long>(pCopyDataStruct->dwData),
                  static_cast<unsigned long>(pCopyDataStruct->cbData), BRIDGE_RECORD_SIZE);
        return TRUE;
    }
    if (IsDebugOutputListened())
        DebugLine("bridge", "received %s", BridgeMessageText(message).c_str());
    switch (pCopyDataStruct->dwData) {
    case BRIDGE_SOURCES:
        TakeSourceList(message);
        PostMessage(WM_SOURCES_RECEIVED);
        break;
    case BRIDGE_PAGE:
        TakeBridgePage(*pCopyDataStruct);
        break;
    case BRIDGE_FAILED:
        PostMessage(WM_SCAN_FAILED);
        break;
    case BRIDGE_DONE:
        // The batch is over here already, so a bridge lost before the relay runs adds nothing.
        if (m_bridgeBatchesPending > 0)
            --m_bridgeBatchesPending;
        PostMessage(WM_SCAN_FINISHED);
        break;
    default:
        break;
    }
    return TRUE;
}

// Slot k stays entry k, empty or not, so an index names the same source on both sides.
void CParvexCtrl::TakeSourceList(const BridgeMessage& message)
{
    m_bridgeSourceCount = static_cast<short>(message.sourceCount & 0xFFFF);
    m_bridgeSourceNames.RemoveAll();
    for (int k = 0; k < BRIDGE_SOURCE_SLOTS; ++k)
        m_bridgeSourceNames.AddTail(CString(message.sourceNames[k].c_str()));
}

// A page path is taken only when it names an existing page file of the bridge in the
// temporary folder: the control later loads and deletes it.
void CParvexCtrl::TakeBridgePage(const COPYDATASTRUCT& data)
{
    const char* field = static_cast<const char*>(data.lpData) + offsetof(BridgeRecord, pagePath);
    const CString tempFolder = TempFolder();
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
    m_pageLedger.Record(static_cast<LPCSTR>(path));
    m_bridgePagePaths.AddTail(path);
    m_bridgePageHolds.push_back(std::move(hold));
    PostMessage(WM_SCAN_PAGE_RECEIVED);
}

// Every received page waiting, in the order they arrived: a relay may stand for several
// pages, or find them taken by an earlier one. The viewer owns the file from here on; in
// direct-scan mode the page becomes the folder's next numbered TIFF instead, as on the
// in-process road.
LRESULT CParvexCtrl::OnScanPageReceived(WPARAM, LPARAM)
{
    while (!m_bridgePagePaths.IsEmpty()) {
        const CString path = m_bridgePagePaths.RemoveHead();
        // The viewer takes a hold of its own before this one closes.
        CPageFileHold hold = TakeWaitingBridgeHold();
        if (m_directScanEnabled) {
            hold.Close();
            if (!KeepDirectScanBridgePage(path))
                m_bridgePageLost = TRUE;
        } else {
            m_pageFilePath = path;
            HandPageToViewer(path, nullptr, &hold);
        }
    }
    return 0;
}

CPageFileHold CParvexCtrl::TakeWaitingBridgeHold()
{
    CPageFileHold hold;
    if (!m_bridgePageHolds.empty()) {
        hold = std::move(m_bridgePageHolds.front());
        m_bridgePageHolds.pop_front();
    }
    return hold;
}

void CParvexCtrl::DeleteWaitingBridgePages()
{
    while (!m_bridgePagePaths.IsEmpty()) {
        const CString path = m_bridgePagePaths.RemoveHead();
        CPageFileHold hold = TakeWaitingBridgeHold();
        DeleteHeldPageFile(hold, static_cast<LPCSTR>(path));
    }
}

LRESULT CParvexCtrl::OnScanFailed(WPARAM, LPARAM)
{
    m_bridgeFailureReported = TRUE;
    FireScanningError();
    return 0;
}

// A direct-scan page that could not be written fails the batch as on the in-process road,
// where the same end-of-batch events follow.
LRESULT CParvexCtrl::OnScanFinished(WPARAM, LPARAM)
{
    if (m_bridgePageLost && !m_bridgeFailureReported)
        FireScanningError();
    m_bridgePageLost = FALSE;
    m_bridgeFailureReported = FALSE;
    FireBatchEnd();
    return 0;
}

LRESULT CParvexCtrl::OnSourcesReceived(WPARAM, LPARAM)
{
    FireConnectedKelvane();
    return 0;
}
