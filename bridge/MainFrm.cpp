#include "MainFrm.h"

#include <string>

#include "BridgeRecord.h"
#include "DebugLine.h"
#include "PageFileHold.h"
#include "PageFileLedger.h"
#include "PageFileReserve.h"
#include "TempFolder.h"
#include "image.h"
#include "kelvane_res.h"

namespace {

// The ledger of this program's page files; it lives until the program exits, when it is
// reclaimed with what no control took.
CPageFileLedger& BridgePageLedger()
{
    static CPageFileLedger ledger;
    return ledger;
}

}  // namespace

IMPLEMENT_DYNAMIC(CMainFrame, CMDIFrameWnd)

BEGIN_MESSAGE_MAP(CMainFrame, CMDIFrameWnd)
    ON_WM_CREATE()
    ON_COMMAND(ID_SELECT_SOURCE, &CMainFrame::OnSelectSource)
    ON_UPDATE_COMMAND_UI(ID_SELECT_SOURCE, &CMainFrame::OnUpdateSelectSource)
    ON_COMMAND(ID_ACQUIRE, &CMainFrame::OnAcquire)
    ON_UPDATE_COMMAND_UI(ID_ACQUIRE, &CMainFrame::OnUpdateAcquire)
    ON_WM_CLOSE()
    ON_WM_COPYDATA()
    ON_MESSAGE(WM_BRIDGE_SENDSOURCES, &CMainFrame::OnSendSourceList)
    ON_MESSAGE(WM_BRIDGE_STARTSCAN, &CMainFrame::OnStartScan)
    ON_WM_GETMINMAXINFO()
END_MESSAGE_MAP()

static const UINT kIndicators[] = {ID_SEPARATOR, ID_INDICATOR_CAPS, ID_INDICATOR_NUM, ID_INDICATOR_SCRL};

CMainFrame::CMainFrame() = default;

CMainFrame::~CMainFrame() = default;

BOOL CMainFrame::PreCreateWindow(CREATESTRUCT& cs)
{
    if (!CMDIFrameWnd::PreCreateWindow(cs))
        return FALSE;
    cs.dwExStyle &= ~WS_EX_CLIENTEDGE;

    HINSTANCE instance = AfxGetInstanceHandle();
    WNDCLASSA wc;
    if (!::GetClassInfoA(instance, BRIDGE_WINDOW_CLASS, &wc)) {
        // The class the control looks for: a copy of the framework's class under our name.
        if (!::GetClassInfoA(instance, cs.lpszClass, &wc))
            return FALSE;
        wc.lpszClassName = BRIDGE_WINDOW_CLASS;
        wc.hIcon = ::LoadIconA(AfxGetResourceHandle(), MAKEINTRESOURCEA(IDR_MAINFRAME));
        if (!::RegisterClassA(&wc))
            return FALSE;
    }
    cs.lpszClass = BRIDGE_WINDOW_CLASS;
    return TRUE;
}

int CMainFrame::OnCreate(LPCREATESTRUCT lpCreateStruct)
{
    if (CMDIFrameWnd::OnCreate(lpCreateStruct) == -1)
        return -1;
    const DWORD barStyle = WS_CHILD | WS_VISIBLE | CBRS_TOP | CBRS_GRIPPER | CBRS_TOOLTIPS | CBRS_FLYBY |
                           CBRS_SIZE_DYNAMIC;
    if (!m_toolBar.CreateEx(this, TBSTYLE_FLAT, barStyle, CRect(0, 0, 0, 0), AFX_IDW_TOOLBAR) ||
        !m_toolBar.LoadToolBar(IDR_MAINFRAME))
        return -1;
    if (!m_statusBar.Create(this, WS_CHILD | WS_VISIBLE | CBRS_BOTTOM, AFX_IDW_STATUS_BAR) ||
        !m_statusBar.SetIndicators(kIndicators, sizeof(kIndicators) / sizeof(kIndicators[0])))
        return -1;
    m_toolBar.EnableDocking(CBRS_ALIGN_ANY);
    EnableDocking(CBRS_ALIGN_ANY);
    DockControlBar(&m_toolBar);

    // Before the manager loads: a source's own start-up may already block this thread.
    m_watch.Start();
    LoadSourceManager(m_hWnd);
    if (!IsManagerLoaded())
        AfxMessageBox("Unable to load Twain Driver.", MB_OK);
    return 0;
}

BOOL CMainFrame::PreTranslateMessage(MSG* pMsg)
{
    if (FilterMessage(*pMsg))
        return TRUE;
    return CMDIFrameWnd::PreTranslateMessage(pMsg);
}

BOOL CMainFrame::OnCommand(WPARAM wParam, LPARAM lParam)
{
    return CMDIFrameWnd::OnCommand(wParam, lParam);
}

void CMainFrame::OnClose()
{
    UnloadSourceManager();
    CMDIFrameWnd::OnClose();
}

void CMainFrame::OnGetMinMaxInfo(MINMAXINFO* /*lpMMI*/)
{
    Default();
}

// A scan request is taken only from the process that connected last: any window on the
// desktop could otherwise make the bridge scan and write files.
BOOL CMainFrame::IsFromControlProcess(CWnd* pSender) const
{
    return pSender != nullptr && IsInControlProcess(pSender->m_hWnd);
}

// The connected control's process is remembered, not read from its window: the window
// that connected may be gone when the control's new window names itself.
BOOL CMainFrame::IsInControlProcess(HWND window) const
{
    if (m_controlProcess == 0 || window == nullptr || !::IsWindow(window))
        return FALSE;
    DWORD process = 0;
    ::GetWindowThreadProcessId(window, &process);
    return process == m_controlProcess;
}

BOOL CMainFrame::OnCopyData(CWnd* pWnd, COPYDATASTRUCT* pcds)
{
    BridgeMessage message;
    if (pcds == nullptr)
        return TRUE;
    if (pcds->cbData != BRIDGE_RECORD_SIZE || !DecodeBridgeRecord(pcds->lpData, pcds->cbData, &message)) {
        DebugLine("kelvane", "record 0x%lx rejected: %lu bytes instead of %zu", static_cast<unsigned long>(pcds->dwData),
                  static_cast<unsigned long>(pcds->cbData), BRIDGE_RECORD_SIZE);
        return TRUE;
    }
    if (IsDebugOutputListened())
        DebugLine("kelvane", "received %s", BridgeMessageText(message).c_str());
    HWND sender = static_cast<HWND>(BridgeWindowFromWire(message.senderWindow));
    switch (pcds->dwData) {
    case BRIDGE_CONNECT:
        m_controlWindow = sender;
        m_controlProcess = 0;
        ::GetWindowThreadProcessId(sender, &m_controlProcess);
        PostMessage(WM_BRIDGE_SENDSOURCES, reinterpret_cast<WPARAM>(sender), 0);
        break;
    case BRIDGE_SETPEER:
        // Only the connected control moves its replies: a window of another process
        // would otherwise take over the pages.
        if (IsInControlProcess(sender))
            m_controlWindow = sender;
        else
            DebugLine("kelvane", "BRIDGE_SETPEER rejected: window %p is not of the connected control's process",
                      static_cast<void*>(sender));
        break;
    case BRIDGE_SCAN:
        if (!IsFromControlProcess(pWnd)) {
            DebugLine("kelvane", "BRIDGE_SCAN rejected: window %p is not of the connected control's process",
                      static_cast<void*>(pWnd != nullptr ? pWnd->m_hWnd : nullptr));
            break;
        }
        m_hideIndicators = message.hideIndicators != 0 ? 1 : 0;
        m_feederEnabled = message.feederEnabled != 0 ? 1 : 0;
        m_autoFeedEnabled = message.autoFeedEnabled != 0 ? 1 : 0;
        m_duplexEnabled = message.duplexEnabled != 0 ? 1 : 0;
        m_pixelType = message.pixelType;
        m_resolution = message.resolution;
        m_requestedSource = message.sourceIndex;
        m_areaLeft = message.areaLeft;
        m_areaTop = message.areaTop;
        m_areaWidth = message.areaWidth;
        m_areaHeight = message.areaHeight;
        PostMessage(WM_BRIDGE_STARTSCAN, reinterpret_cast<WPARAM>(sender), 0);
        break;
    default:
        break;
    }
    return TRUE;
}

BOOL CMainFrame::HasControlWindow() const
{
    return m_controlWindow != nullptr && ::IsWindow(m_controlWindow);
}

// TRUE when the control window took the record (it answers TRUE for every one).
BOOL CMainFrame::SendToControl(UINT code, DWORD size, void* record)
{
    if (!HasControlWindow()) {
        DebugLine("kelvane", "%s not sent: no control window", BridgeCodeText(code).c_str());
        return FALSE;
    }
    COPYDATASTRUCT cds = {code, size, record};
    CWnd* mainWnd = AfxGetMainWnd();
    if (::SendMessageA(m_controlWindow, WM_COPYDATA, reinterpret_cast<WPARAM>(mainWnd ? mainWnd->m_hWnd : nullptr),
                       reinterpret_cast<LPARAM>(&cds)) == 0) {
        DebugLine("kelvane", "%s refused by window %p", BridgeCodeText(code).c_str(),
                  static_cast<void*>(m_controlWindow));
        return FALSE;
    }
    return TRUE;
}

// Every bridge message carries the frame's window as its sender.
BOOL CMainFrame::SendRecord(BridgeMessage message)
{
    message.senderWindow = BridgeWindowToWire(m_hWnd);
    unsigned char record[BRIDGE_RECORD_SIZE];
    if (!EncodeBridgeRecord(message, record)) {
        DebugLine("kelvane", "%s not sent: a text does not fit its field", BridgeCodeText(message.code).c_str());
        return FALSE;
    }
    if (!SendToControl(message.code, BRIDGE_RECORD_SIZE, record))
        return FALSE;
    if (IsDebugOutputListened())
        DebugLine("kelvane", "sent %s", BridgeMessageText(message).c_str());
    return TRUE;
}

void CMainFrame::SendCode(UINT code)
{
    BridgeMessage message;
    message.code = code;
    SendRecord(message);
}

LRESULT CMainFrame::OnSendSourceList(WPARAM, LPARAM)
{
    BridgeMessage message;
    message.code = BRIDGE_SOURCES;
    const int count = static_cast<int>(m_sources.size());
    message.sourceCount = count;
    for (int k = 0; k < count && k < BRIDGE_SOURCE_SLOTS; ++k)
        message.sourceNames[k] = SourceNameAt(k).GetString();
    SendRecord(message);
    return 0;
}

// A request that cannot start (an index outside the list, a source that does not open or
// enable) is answered as a failed batch, so the control's wait ends; no other source scans.
LRESULT CMainFrame::OnStartScan(WPARAM, LPARAM)
{
    if (!StartScan()) {
        SendCode(BRIDGE_FAILED);
        SendCode(BRIDGE_DONE);
    }
    return 0;
}

BOOL CMainFrame::StartScan()
{
    if (m_requestedSource < 0 || m_requestedSource >= static_cast<int>(m_sources.size()) ||
        !SelectSourceAt(m_requestedSource))
        return FALSE;
    SetShowUI(FALSE);
    SetImageFrame(0, 0, 10, 10);
    return AcquireImages(-1);
}

int CMainFrame::ApplyScanSettings()
{
    if (m_areaLeft != 0 || m_areaTop != 0 || m_areaWidth != 0 || m_areaHeight != 0)
        SetImageFrame(m_areaLeft, m_areaTop, m_areaWidth, m_areaHeight);
    GetImageFrame(&m_reportedLeft, &m_reportedTop, &m_reportedWidth, &m_reportedHeight);
    SetFeederEnabled(m_feederEnabled);
    SetAutoFeed(m_autoFeedEnabled);
    SetDuplexEnabled(m_duplexEnabled);
    SetIndicators(m_hideIndicators ? 0 : 1);
    if (m_pixelType != -1 && !SetPixelType(m_pixelType))
        return -1;
    if (m_resolution != 96 && !SetScanResolution(m_resolution))
        return -2;
    return 1;
}

// A page that cannot be written (no temporary folder, a path over 259 characters, no free
// name, a failed write) is reported as a failed transfer, not as a page. A page file
// belongs to the control once its record arrived; with no control window to take it, no
// file is written, and one whose record did not arrive is deleted.
void CMainFrame::OnImageReady(HANDLE dib, TW_IMAGEINFO* /*info*/)
{
    if (!HasControlWindow()) {
        DebugLine("kelvane", "page dropped: no control window");
        m_transferFailed = TRUE;
        return;
    }
    const std::string folder = TempFolderPath();
    if (folder.empty()) {
        DebugLine("kelvane", "page dropped: no temporary folder");
        m_transferFailed = TRUE;
        return;
    }
    std::string reserved;
    const PageFileReservation reservation = ReservePageFile(folder, "Br", &reserved);
    if (reservation != PageFileReservation::Reserved) {
        DebugLine("kelvane", "page dropped: no page file in \"%s\" (%s)", folder.c_str(),
                  reservation == PageFileReservation::PathTooLong ? "path too long"
                  : reservation == PageFileReservation::NoFreeName ? "no free name"
                                                                    : "the folder refused the file");
        m_transferFailed = TRUE;
        return;
    }
    const CString path(reserved.c_str());
    CxImage image(0);
    const bool written = image.CreateFromHANDLE(dib) && image.Save(path, imaging::FormatBmp);
    if (!written)
        DebugLine("kelvane", "page dropped: \"%s\" not written: %s", reserved.c_str(), image.GetLastError());
    CPageFileHold hold;
    if (!written || !hold.Hold(reserved)) {
        DeleteHeldPageFile(hold, reserved);
        m_transferFailed = TRUE;
        return;
    }
    // Listed until the control holds it: the next control reclaims it should this program
    // end before.
    BridgePageLedger().Record(reserved);
    BridgeMessage message;
    message.code = BRIDGE_PAGE;
    message.pagePath = reserved;
    if (!SendRecord(message))
        DeleteHeldPageFile(hold, reserved);
}

void CMainFrame::OnTransferFailed()
{
    SendCode(BRIDGE_FAILED);
}

int CMainFrame::OnTransfersFinished()
{
    SendCode(BRIDGE_DONE);
    return 0;
}

BOOL CMainFrame::SelectListedSource(short index)
{
    AFX_MANAGE_STATE(AfxGetStaticModuleState());
    return SelectSourceAt(index);
}

void CMainFrame::OnSelectSource()
{
    SelectListedSource(0);
    SetShowUI(FALSE);
    AcquireImages(-1);
}

void CMainFrame::OnUpdateSelectSource(CCmdUI* pCmdUI)
{
    pCmdUI->Enable(IsManagerLoaded());
}

void CMainFrame::OnAcquire()
{
    AcquireImages(-1);
}

void CMainFrame::OnUpdateAcquire(CCmdUI* pCmdUI)
{
    pCmdUI->Enable(m_sourceChosen);
}
