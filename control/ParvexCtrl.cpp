#include "ParvexCtrl.h"
#include "DebugLine.h"

#include "TempFolder.h"

#include <new>

#include "CBarcodeReaderDLL.h"

#include "ParvexPropPage.h"
#include "ScribbleDoc.h"
#include "ScribbleFrame.h"
#include "ScribbleView.h"
#include "scanner_res.h"

const GUID kScannerLib = {0x45a4187a, 0x803e, 0x4ca9, {0x84, 0x4a, 0x6c, 0x42, 0x10, 0xe2, 0x90, 0x14}};
const IID kDScanner = {0x897bb3e4, 0xb2f0, 0x4427, {0x82, 0x15, 0xf6, 0x5f, 0x5f, 0x1a, 0x27, 0x04}};
const IID kDScannerEvents = {0x5e0e840a, 0x3a4c, 0x4aec, {0x97, 0xfc, 0x19, 0xdd, 0xdf, 0xf7, 0x57, 0x85}};

IMPLEMENT_DYNCREATE(CParvexCtrl, CActiveXDocControl)

IMPLEMENT_OLECREATE_EX(CParvexCtrl, "SCANNER.ScannerCtrl.1", 0xe9ad4491, 0xb02f, 0x4f64, 0x93, 0x48, 0x72, 0x5a,
                       0xd0, 0x6c, 0xd9, 0x53)

IMPLEMENT_OLETYPELIB(CParvexCtrl, kScannerLib, 1, 0)

namespace {

// Activate when visible, site first, inside-out, no links inside, recompose on resize.
const DWORD kScannerMiscStatus = OLEMISC_ACTIVATEWHENVISIBLE | OLEMISC_SETCLIENTSITEFIRST | OLEMISC_INSIDEOUT |
                                 OLEMISC_CANTLINKINSIDE | OLEMISC_RECOMPOSEONRESIZE;
static_assert(kScannerMiscStatus == 0x20191, "misc status as registered");

// The template's resource id: no menu, accelerators or document strings carry it.
const UINT kTemplateResourceId = 0x7FFF;

} // namespace

IMPLEMENT_OLECTLTYPE(CParvexCtrl, IDS_SCANNER, kScannerMiscStatus)

BEGIN_PROPPAGEIDS(CParvexCtrl, 1)
    PROPPAGEID(CParvexPropPage::guid)
END_PROPPAGEIDS(CParvexCtrl)

BOOL CParvexCtrl::CParvexCtrlFactory::UpdateRegistry(BOOL bRegister)
{
    if (bRegister)
        return AfxOleRegisterControlClass(AfxGetInstanceHandle(), m_clsid, m_lpszProgID, IDS_SCANNER, IDB_SCANNER,
                                          afxRegApartmentThreading, kScannerMiscStatus, kScannerLib, 1, 0);
    return AfxOleUnregisterClass(m_clsid, m_lpszProgID);
}

BEGIN_MESSAGE_MAP(CParvexCtrl, CActiveXDocControl)
    ON_OLEVERB(AFX_IDS_VERB_PROPERTIES, &CParvexCtrl::OnProperties)
    ON_WM_CREATE()
    ON_WM_UNICHAR()
    ON_WM_DESTROY()
    ON_WM_DROPFILES()
    ON_MESSAGE(WM_SCAN_PAGE_ADDED, &CParvexCtrl::OnScanPageAdded)
    ON_WM_COPYDATA()
    ON_MESSAGE(WM_SCAN_PAGE_RECEIVED, &CParvexCtrl::OnScanPageReceived)
    ON_MESSAGE(WM_SCAN_FAILED, &CParvexCtrl::OnScanFailed)
    ON_MESSAGE(WM_SCAN_FINISHED, &CParvexCtrl::OnScanFinished)
    ON_MESSAGE(WM_SOURCES_RECEIVED, &CParvexCtrl::OnSourcesReceived)
    ON_MESSAGE(WM_BRIDGE_ANSWERED, &CParvexCtrl::OnBridgeAnswered)
    ON_WM_TIMER()
END_MESSAGE_MAP()

CParvexCtrl::CParvexCtrl()
{
    InitializeIIDs(&kDScanner, &kDScannerEvents);
    SetInitialSize(200, 200);
    m_docTemplate = new CActiveXDocTemplate(kTemplateResourceId, RUNTIME_CLASS(CScribbleDoc),
                                            RUNTIME_CLASS(CScribbleFrame), RUNTIME_CLASS(CScribbleView));
    m_barcodeReader = new (std::nothrow) CBarcodeReaderDLL;
    // Page files of hosts that ended without their controls' cleanup go now.
    ReclaimPageFiles(TempFolderPath());
}

// The viewer goes first, with the page files of its pages, while its handlers can still
// reach the control. The source manager is closed and freed before the members and the
// bases go; a connected bridge ends with the control that connected it. The barcode reader
// outlives the window, which a container may destroy and create again.
CParvexCtrl::~CParvexCtrl()
{
    DestroyFrame();
    m_bridgeRoad.Quit();
    m_bridgeRoad.DeleteWaitingPages();
    // The bridge has ended: what it listed and no control took goes.
    ReclaimPageFiles(TempFolderPath());
    UnloadSourceManager();
    // A control that never had a window still owns its queued texts.
    ClearExifLists();
    delete m_barcodeReader;
    DeletePdfAnnotation();
}

void CParvexCtrl::DoPropExchange(CPropExchange* pPX)
{
    ExchangeVersion(pPX, 0x00010000, TRUE);
    COleControl::DoPropExchange(pPX);
    PX_Bool(pPX, "Border", m_border, TRUE);
    PX_Bool(pPX, "HighQuality", m_highQuality, TRUE);
    PX_Double(pPX, "ViewSize", m_viewSize, 0.0);
    PX_Short(pPX, "View", m_view, 0);
    PX_Short(pPX, "FileWidth", m_fileWidth, 0);
    PX_Short(pPX, "FileHeight", m_fileHeight, 0);
    PX_String(pPX, "FileName", m_fileName, "");
    PX_Short(pPX, "JPEGQuality", m_jpegQuality, 100);
    PX_Bool(pPX, "OutputGrayScale", m_outputGrayScale, FALSE);
    PX_Short(pPX, "TIFCompression", m_tifCompression, 0);
    PX_Bool(pPX, "IsUseExif", m_isUseExif, TRUE);
    PX_String(pPX, "CursorFileName", m_cursorFileName, "");
    PX_Bool(pPX, "ShowCustomCursor", m_showCustomCursor, FALSE);
    PX_String(pPX, "GrabScrollCursorFileName", m_grabScrollCursorFileName, "");
    PX_Short(pPX, "Xdpi", m_xdpi, 96);
    PX_Short(pPX, "Ydpi", m_ydpi, 96);
}

LRESULT CParvexCtrl::WindowProc(UINT message, WPARAM wParam, LPARAM lParam)
{
    // While a source is enabled it sees every message first and may consume it.
    if (IsSourceEnabled()) {
        MSG msg = {};
        msg.hwnd = m_hWnd;
        msg.message = message;
        msg.wParam = wParam;
        msg.lParam = lParam;
        msg.time = 100000;
        msg.pt.x = 10;
        msg.pt.y = 10;
        if (FilterMessage(msg))
            return 0;
    }
    return COleControl::WindowProc(message, wParam, lParam);
}

int CParvexCtrl::OnCreate(LPCREATESTRUCT lpCreateStruct)
{
    if (CActiveXDocControl::OnCreate(lpCreateStruct) == -1)
        return -1;
    if (m_enableDropFile)
        DragAcceptFiles(TRUE);
    LoadSourceManagerOnWindow();

    char path[MAX_PATH] = {};
    ::GetModuleFileNameA(AfxGetInstanceHandle(), path, sizeof(path) - 1);
    m_moduleFolder = path;
    m_moduleFolder = m_moduleFolder.Left(m_moduleFolder.ReverseFind('\\') + 1);

    ResetPrintLayout();
    m_mouseMode = 0;
    m_textAlphaValue = 255;
    m_showImage = FALSE;
    m_bridgeRoad.TellOfNewWindow();

    // A viewer kept from the last window still holds its grab cursor.
    if (CScribbleView* viewer = GetViewer()) {
        if (viewer->m_grabCursor == nullptr)
            viewer->m_grabCursor = LoadGrabCursor(m_grabScrollCursorFileName);
        viewer->m_control = this;
    }
    // Bridge pages that arrived while the window was gone lost their relay with it.
    if (m_bridgeRoad.HasWaitingPages())
        PostMessage(WM_SCAN_PAGE_RECEIVED);
    return 0;
}

// A window created again (the container deactivated and reactivated the control) gets
// the source manager anew: the one loaded before was opened on the destroyed window.
void CParvexCtrl::LoadSourceManagerOnWindow()
{
    if (IsManagerLoaded() && m_parentWindow != m_hWnd)
        UnloadSourceManager();
    // Without a manager the in-process road finds no sources; creation goes on.
    LoadSourceManager(m_hWnd);
}

void CParvexCtrl::ResetPrintLayout()
{
    m_printMarginX = 10;
    m_printMarginY = 10;
    m_printSpaceX = 10;
    m_printSpaceY = 10;
    m_printVertAlign = 1;
    m_printHorzAlign = 1;
    m_printOutline = FALSE;
    m_printStretch = FALSE;
    m_printRowCount = 1;
    m_printColCount = 1;
    m_printStartPage = -1;
    m_printEndPage = -1;
}

void CParvexCtrl::OnDestroy()
{
    CActiveXDocControl::OnDestroy();
    DeleteTempFile(m_printTempPath);
    DeleteTempFile(m_exportTempPath);
    ClearExifLists();
}

CString CParvexCtrl::TempFolder()
{
    return CString(TempFolderPath().c_str());
}

void CParvexCtrl::DeleteTempFile(const CString& path)
{
    if (!path.IsEmpty())
        ::DeleteFileA(path);
}

// A drop is accepted and ignored; its handle is the receiver's to free.
void CParvexCtrl::OnDropFiles(HDROP hDropInfo)
{
    DebugLine("control", "WM_DROPFILES ignored");
    ::DragFinish(hDropInfo);
}

void CParvexCtrl::OnUniChar(UINT, UINT, UINT)
{
    Default();
}

CScribbleView* CParvexCtrl::GetViewer() const
{
    if (m_frame == nullptr)
        return nullptr;
    return static_cast<CScribbleView*>(m_frame->GetActiveView());
}

// Icon 201 is made into a cursor (hot spot in its middle, as an icon's is), so the grab
// cursor is always a cursor and DestroyCursor frees it; the icon itself goes with DestroyIcon.
HCURSOR CParvexCtrl::LoadGrabCursor(const CString& fileName) const
{
    if (!fileName.IsEmpty())
        return static_cast<HCURSOR>(::LoadImageA(nullptr, fileName, IMAGE_CURSOR, 0, 0, LR_LOADFROMFILE));
    HICON icon = static_cast<HICON>(::LoadImageA(AfxGetInstanceHandle(), MAKEINTRESOURCEA(IDI_GRAB_SCROLL),
                                                 IMAGE_ICON, 0, 0, LR_DEFAULTCOLOR));
    if (icon == nullptr)
        return nullptr;
    HCURSOR cursor = nullptr;
    ICONINFO info = {};
    if (::GetIconInfo(icon, &info)) {
        info.fIcon = FALSE;
        cursor = static_cast<HCURSOR>(::CreateIconIndirect(&info));
        ::DeleteObject(info.hbmMask);
        if (info.hbmColor != nullptr)
            ::DeleteObject(info.hbmColor);
    }
    ::DestroyIcon(icon);
    return cursor;
}

void CParvexCtrl::NotifyBound(DISPID dispid, BoundNotify when)
{
    if (when == BoundNotify::Always || (when == BoundNotify::InDesignMode && !AmbientUserMode()))
        BoundPropertyChanged(dispid);
}

// The members whose behaviour is the control object's own.
void CParvexCtrl::AboutBox()
{
    CDialogEx dialog(IDD_ABOUTBOX_SCANNER);
    dialog.DoModal();
}

BOOL CParvexCtrl::GetBorder()
{
    AFX_MANAGE_STATE(AfxGetStaticModuleState());
    return m_border;
}

void CParvexCtrl::SetBorder(BOOL value)
{
    AFX_MANAGE_STATE(AfxGetStaticModuleState());
    SetModifiedFlag();
    m_border = value;
    SetBorderStyle(value ? 1 : 0);
}

// Dropped files are accepted by the window but not handled, so the getter says TRUE.
BOOL CParvexCtrl::GetEnableDropFile()
{
    AFX_MANAGE_STATE(AfxGetStaticModuleState());
    return TRUE;
}

void CParvexCtrl::SetEnableDropFile(BOOL value)
{
    AFX_MANAGE_STATE(AfxGetStaticModuleState());
    SetModifiedFlag();
    NotifyBound(dispidEnableDropFile, BoundNotify::Always);
    m_enableDropFile = value;
    if (m_hWnd != nullptr)
        DragAcceptFiles(value);
}

BOOL CParvexCtrl::GetHighQuality()
{
    AFX_MANAGE_STATE(AfxGetStaticModuleState());
    return m_highQuality;
}

// Stored only while the viewer's frame exists; design mode keeps the persisted value.
void CParvexCtrl::SetHighQuality(BOOL value)
{
    AFX_MANAGE_STATE(AfxGetStaticModuleState());
    SetModifiedFlag();
    NotifyBound(dispidHighQuality, BoundNotify::Always);
    if (m_frame == nullptr)
        return;
    m_highQuality = value;
    if (CScribbleView* viewer = GetViewer()) {
        viewer->Invalidate(TRUE);
        viewer->UpdateWindow();
    }
}

BOOL CParvexCtrl::GetIsUseExif()
{
    AFX_MANAGE_STATE(AfxGetStaticModuleState());
    return m_isUseExif;
}

void CParvexCtrl::SetIsUseExif(BOOL value)
{
    AFX_MANAGE_STATE(AfxGetStaticModuleState());
    SetModifiedFlag();
    m_isUseExif = value;
    NotifyBound(dispidIsUseExif, BoundNotify::Always);
}

BOOL CParvexCtrl::GetShowImage()
{
    AFX_MANAGE_STATE(AfxGetStaticModuleState());
    return m_showImage;
}

void CParvexCtrl::SetShowImage(BOOL)
{
    AFX_MANAGE_STATE(AfxGetStaticModuleState());
}

short CParvexCtrl::GetTextAlphaValue()
{
    AFX_MANAGE_STATE(AfxGetStaticModuleState());
    return m_textAlphaValue;
}

void CParvexCtrl::SetTextAlphaValue(short)
{
    AFX_MANAGE_STATE(AfxGetStaticModuleState());
}

// The password opens PDF files; it is never read back.
BSTR CParvexCtrl::GetPDFUserPassword()
{
    AFX_MANAGE_STATE(AfxGetStaticModuleState());
    return CString().AllocSysString();
}

void CParvexCtrl::SetPDFUserPassword(LPCTSTR value)
{
    AFX_MANAGE_STATE(AfxGetStaticModuleState());
    SetModifiedFlag();
    NotifyBound(dispidPDFUserPassword, BoundNotify::Always);
    m_pdfUserPassword = value;
}

void CParvexCtrl::DrawImage(short, short, LPCTSTR, OLE_COLOR, short)
{
    AFX_MANAGE_STATE(AfxGetStaticModuleState());
}
