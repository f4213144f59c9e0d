#include "ActiveXDocControl.h"
#include "DebugLine.h"

#include "clapp.h"

IMPLEMENT_DYNAMIC(CActiveXDocTemplate, CSingleDocTemplate)

CActiveXDocTemplate::CActiveXDocTemplate(UINT nIDResource, CRuntimeClass* pDocClass, CRuntimeClass* pFrameClass,
                                         CRuntimeClass* pViewClass)
    : CSingleDocTemplate(nIDResource, pDocClass, pFrameClass, pViewClass)
{
}

CActiveXDocTemplate::~CActiveXDocTemplate() = default;

CFrameWnd* CActiveXDocTemplate::CreateNewFrame(CDocument* pDoc, CFrameWnd* pOther)
{
    CCreateContext context;
    m_frame = NewFrameObject(pDoc, pOther, context);
    if (m_frame == nullptr)
        return nullptr;
    // A frame that fails to create its window deletes itself with it.
    if (!m_frame->Create(nullptr, "", WS_CHILD | WS_VISIBLE, CFrameWnd::rectDefault, m_parent, nullptr, 0,
                         &context)) {
        m_frame = nullptr;
        return nullptr;
    }
    return m_frame;
}

CDocument* CActiveXDocTemplate::OpenDocumentFile(LPCTSTR lpszPathName, BOOL bMakeVisible)
{
    SettleDocument();
    m_documentPath = lpszPathName != nullptr ? lpszPathName : "";
    LPCTSTR path = lpszPathName != nullptr ? m_documentPath.GetString() : nullptr;
    if (bMakeVisible && path != nullptr) {
        const DWORD attributes = ::GetFileAttributesA(path);
        // A missing file or a folder opens a new, empty document.
        if (attributes == INVALID_FILE_ATTRIBUTES || attributes == FILE_ATTRIBUTE_DIRECTORY)
            path = nullptr;
    }
    return CSingleDocTemplate::OpenDocumentFile(path, TRUE);
}

void CActiveXDocTemplate::SettleDocument()
{
    if (m_pOnlyDoc == nullptr)
        return;
    if (!m_documentPath.IsEmpty())
        m_pOnlyDoc->OnSaveDocument(m_documentPath);
    else
        m_pOnlyDoc->SetModifiedFlag(FALSE);
}

IMPLEMENT_DYNAMIC(CActiveXDocControl, COleControl)

BEGIN_MESSAGE_MAP(CActiveXDocControl, COleControl)
    ON_WM_CREATE()
    ON_WM_SIZE()
    ON_WM_TIMER()
    ON_WM_DESTROY()
    ON_OLEVERB(AFX_IDS_VERB_PROPERTIES, &CActiveXDocControl::OnProperties)
END_MESSAGE_MAP()

namespace {

// Set by the first control of the process: the document-manager step runs once.
bool g_docManagerPrepared = false;

} // namespace

CActiveXDocControl::CActiveXDocControl()
{
    // A failed start is not reported: the viewer's GDI+ calls then fail on their own.
    m_gdiplusStarted = Gdiplus::GdiplusStartup(&m_gdiplusToken, &m_gdiplusStartupInput, nullptr) == Gdiplus::Ok;
    if (!g_docManagerPrepared) {
        CDocManager manager;
        manager.AddDocTemplate(nullptr);
        g_docManagerPrepared = true;
    }
}

CActiveXDocControl::~CActiveXDocControl()
{
    // The view's GDI+ objects go before the session does.
    DestroyFrame();
    if (m_gdiplusStarted)
        Gdiplus::GdiplusShutdown(m_gdiplusToken);
    delete m_docTemplate;
}

// In run mode the frame covers the control; in design mode the control is black.
void CActiveXDocControl::OnDraw(CDC* pDC, const CRect& rcBounds, const CRect&)
{
    if (AmbientUserMode())
        return;
    pDC->SetBkMode(TRANSPARENT);
    CBrush black(RGB(0, 0, 0));
    pDC->FillRect(&rcBounds, &black);
}

int CActiveXDocControl::OnCreate(LPCREATESTRUCT lpCreateStruct)
{
    if (COleControl::OnCreate(lpCreateStruct) == -1)
        return -1;
    if (m_waitingFrame != nullptr)
        TakeBackWaitingFrame();
    if (m_frame == nullptr && AmbientUserMode() && m_docTemplate != nullptr) {
        m_docTemplate->m_parent = this;
        m_docTemplate->m_frame = nullptr;
        if (m_docTemplate->OpenDocumentFile(nullptr, TRUE) != nullptr && m_docTemplate->m_frame != nullptr) {
            m_docTemplate->m_frame->ShowWindow(SW_SHOWNORMAL);
            m_frame = m_docTemplate->m_frame;
        } else {
            m_frame = nullptr;
        }
    }
    SetBorderStyle(m_border ? 1 : 0);
    // Creation succeeds without a document or frame: the control then stays empty.
    return 0;
}

void CActiveXDocControl::OnSize(UINT nType, int cx, int cy)
{
    COleControl::OnSize(nType, cx, cy);
    if (m_frame != nullptr)
        FitFrameToClient();
}

void CActiveXDocControl::FitFrameToClient()
{
    CRect rc;
    COleControl::GetClientRect(&rc);
    m_frame->MoveWindow(rc.left, rc.top, rc.right, rc.bottom, TRUE);
}

void CActiveXDocControl::OnTimer(UINT_PTR)
{
    SendMessageToDescendants(WM_IDLEUPDATECMDUI, TRUE, 0, TRUE, FALSE);
    Default();
}

// The frame leaves before the window's children are destroyed, so the view keeps its
// pages and state for the next window.
void CActiveXDocControl::OnDestroy()
{
    // The frame became the application's main window when it was created; its
    // destruction must not end the container's message loop.
    if (CWinApp* app = AfxGetApp())
        app->m_pMainWnd = nullptr;
    if (m_docTemplate != nullptr)
        m_docTemplate->SettleDocument();
    if (m_frame != nullptr) {
        m_frame->ShowWindow(SW_HIDE);
        if (::SetParent(m_frame->m_hWnd, HWND_MESSAGE) != nullptr)
            m_waitingFrame = m_frame;
        else
            DebugLineWin32("control", ::GetLastError(), "the viewer could not be kept for the next window");
    }
    m_frame = nullptr;
    COleControl::OnDestroy();
}

void CActiveXDocControl::TakeBackWaitingFrame()
{
    CFrameWnd* frame = m_waitingFrame;
    m_waitingFrame = nullptr;
    if (::SetParent(frame->m_hWnd, m_hWnd) == nullptr) {
        DebugLineWin32("control", ::GetLastError(), "the kept viewer could not enter the new window");
        frame->DestroyWindow();
        return;
    }
    m_frame = frame;
    if (m_docTemplate != nullptr)
        m_docTemplate->m_parent = this;
    // As when the frame was first made: an application without a main window gets it.
    CWinApp* app = AfxGetApp();
    if (app != nullptr && app->m_pMainWnd == nullptr)
        app->m_pMainWnd = m_frame;
    FitFrameToClient();
    m_frame->ShowWindow(SW_SHOWNORMAL);
}

void CActiveXDocControl::DestroyFrame()
{
    CFrameWnd* frame = m_waitingFrame != nullptr ? m_waitingFrame : m_frame;
    m_waitingFrame = nullptr;
    m_frame = nullptr;
    if (frame != nullptr && frame->m_hWnd != nullptr)
        frame->DestroyWindow();
}
