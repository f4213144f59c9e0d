/*
 * Keeps a document's title, path, views and file contents. Views join and leave through AddView
 * and RemoveView, which keep each view's back pointer and its frame's title in step. Opening and
 * saving wrap a CFile in an archive and hand it to Serialize. Closing destroys the frames of every
 * view while auto-deletion is held off, then clears the contents and deletes the document if it
 * deletes itself. Saving runs SaveModified to DoFileSave to DoSave, which prompts for a name when
 * none is known before it writes.
 */
#include <algorithm>

#include "clinternal.h"

#include "clapp.h"
#include "cldoc.h"
#include "clfile.h"

IMPLEMENT_DYNAMIC(CDocument, CCmdTarget)

BEGIN_MESSAGE_MAP(CDocument, CCmdTarget)
    ON_COMMAND(ID_FILE_CLOSE, &CDocument::OnFileClose)
    ON_COMMAND(ID_FILE_SAVE, &CDocument::OnFileSave)
    ON_COMMAND(ID_FILE_SAVE_AS, &CDocument::OnFileSaveAs)
END_MESSAGE_MAP()

CDocument::~CDocument()
{
    // The views outlive the document here, so their back pointers are cleared before the list is
    // emptied; the template, if any, then drops the document.
    for (POSITION pos = m_viewList.GetHeadPosition(); pos != nullptr;)
        static_cast<CView*>(m_viewList.GetNext(pos))->m_pDocument = nullptr;
    m_viewList.RemoveAll();
    if (m_pDocTemplate != nullptr)
        m_pDocTemplate->RemoveDocument(this);
}

void CDocument::SetTitle(LPCTSTR lpszTitle)
{
    m_strTitle = lpszTitle;
    UpdateFrameCounts();
}

CString AfxFullPath(LPCSTR lpszPath)
{
    char full[MAX_PATH] = {};
    // A result of MAX_PATH or more is the buffer size needed rather than a path, so that case and
    // failure (0) both keep the path as given.
    DWORD n = ::GetFullPathNameA(lpszPath, MAX_PATH, full, nullptr);
    return (n > 0 && n < MAX_PATH) ? CString(full) : CString(lpszPath);
}

void CDocument::SetPathName(LPCTSTR lpszPathName, BOOL bAddToMRU)
{
    m_strPathName = AfxFullPath(lpszPathName);
    // The title is the part after the last backslash or slash, e.g. "C:\dir\b.txt" gives "b.txt";
    // with neither separator, slash is -1 and Mid(0) keeps the whole name.
    int slash = std::max(m_strPathName.ReverseFind('\\'), m_strPathName.ReverseFind('/'));
    SetTitle(m_strPathName.Mid(slash + 1));
    CWinApp* pApp = AfxGetApp();
    if (bAddToMRU && pApp != nullptr)
        pApp->AddToRecentFileList(m_strPathName);
}

void CDocument::AddView(CView* pView)
{
    m_viewList.AddTail(pView);
    pView->m_pDocument = this;
    OnChangedViewList();
}

void CDocument::RemoveView(CView* pView)
{
    POSITION pos = m_viewList.Find(pView);
    if (pos == nullptr)
        return;
    m_viewList.RemoveAt(pos);
    pView->m_pDocument = nullptr;
    OnChangedViewList();
}

CView* CDocument::GetNextView(POSITION& rPosition) const
{
    return static_cast<CView*>(m_viewList.GetNext(rPosition));
}

void CDocument::UpdateAllViews(CView* pSender, LPARAM lHint, CObject* pHint)
{
    for (POSITION pos = GetFirstViewPosition(); pos != nullptr;) {
        CView* pView = GetNextView(pos);
        // The sender is skipped; every other view is told of the change.
        if (pView != pSender)
            pView->OnUpdate(pSender, lHint, pHint);
    }
}

void CDocument::OnChangedViewList()
{
    // A document without views stays with its template until it is closed.
    UpdateFrameCounts();
}

void CDocument::UpdateFrameCounts()
{
    for (POSITION pos = GetFirstViewPosition(); pos != nullptr;) {
        CView* pView = GetNextView(pos);
        // A view without a window has no frame whose title needs updating.
        if (pView->m_hWnd == nullptr)
            continue;
        if (CFrameWnd* pFrame = pView->GetParentFrame())
            pFrame->OnUpdateFrameTitle(TRUE);
    }
}

BOOL CDocument::OnNewDocument()
{
    DeleteContents();
    m_strPathName.Empty();
    SetModifiedFlag(FALSE);
    return TRUE;
}

BOOL CDocument::OnOpenDocument(LPCTSTR lpszPathName)
{
    CFile file;
    if (!file.Open(lpszPathName, CFile::modeRead | CFile::shareDenyWrite | CFile::typeBinary))
        return FALSE;
    DeleteContents();
    // The flag is cleared only after Serialize has finished, so a failed load leaves it set.
    SetModifiedFlag(TRUE);
    try {
        CArchive ar(&file, CArchive::load);
        Serialize(ar);
    } catch (CException* e) {
        e->Delete();
        // Partial contents are discarded both on a library exception, which returns FALSE, and on
        // any other exception, which is rethrown.
        DeleteContents();
        return FALSE;
    } catch (...) {
        DeleteContents();
        throw;
    }
    SetModifiedFlag(FALSE);
    return TRUE;
}

BOOL CDocument::OnSaveDocument(LPCTSTR lpszPathName)
{
    CFile file;
    if (!file.Open(lpszPathName, CFile::modeCreate | CFile::modeWrite | CFile::typeBinary))
        return FALSE;
    try {
        CArchive ar(&file, CArchive::store);
        Serialize(ar);
        // Both closes sit inside the try, so a failure while closing also takes the cleanup path
        // below.
        ar.Close();
        file.Close();
    } catch (CException* e) {
        e->Delete();
        // A half-written file is worse than none.
        file.Close();
        ::DeleteFileA(lpszPathName);
        return FALSE;
    }
    SetModifiedFlag(FALSE);
    return TRUE;
}

void CDocument::OnCloseDocument()
{
    // Not deleted while its frames go, whatever their views do meanwhile.
    const BOOL bAutoDelete = m_bAutoDelete;
    m_bAutoDelete = FALSE;
    // The head is read again on every pass, because destroying a frame or view can take the view
    // out of the list.
    while (!m_viewList.IsEmpty()) {
        CView* pView = static_cast<CView*>(m_viewList.GetHead());
        CFrameWnd* pFrame = pView->m_hWnd != nullptr ? pView->GetParentFrame() : nullptr;
        if (pFrame != nullptr) {
            PreCloseFrame(pFrame);
            pFrame->DestroyWindow();
        } else if (pView->m_hWnd != nullptr) {
            pView->DestroyWindow();
        }
        // A view that outlived its window leaves the list here, so the loop ends.
        if (!m_viewList.IsEmpty() && m_viewList.GetHead() == pView)
            RemoveView(pView);
    }
    m_bAutoDelete = bAutoDelete;
    DeleteContents();
    // The restored flag decides deletion only after every view has gone and the contents are
    // cleared.
    if (m_bAutoDelete)
        delete this;
}

BOOL CDocument::SaveModified()
{
    if (!IsModified())
        return TRUE;
    CString name = m_strPathName.IsEmpty() ? m_strTitle : m_strPathName;
    CString prompt;
    prompt.Format("Save changes to %s?", name.GetString());
    // Yes saves and reports whether saving worked, No goes on without saving, and Cancel stops the
    // caller.
    switch (AfxMessageBox(prompt, MB_YESNOCANCEL | MB_ICONQUESTION)) {
    case IDCANCEL:
        return FALSE;
    case IDYES:
        return DoFileSave();
    default:
        return TRUE;
    }
}

BOOL CDocument::CanCloseFrame(CFrameWnd* pFrame)
{
    // When a view of this document lives in another frame, closing pFrame loses nothing, so there
    // is no prompt.
    for (POSITION pos = GetFirstViewPosition(); pos != nullptr;) {
        CView* pView = GetNextView(pos);
        if (pView->m_hWnd != nullptr && pView->GetParentFrame() != pFrame)
            return TRUE;
    }
    return SaveModified();
}

BOOL CDocument::DoSave(LPCTSTR lpszPathName, BOOL bReplace)
{
    CString newName = lpszPathName;
    if (newName.IsEmpty()) {
        newName = m_strPathName.IsEmpty() ? m_strTitle : m_strPathName;
        // The save dialog starts from the current path or title and uses this document's template
        // filters; cancelling returns FALSE and writes nothing.
        if (!AfxPromptFileName(newName, 0, OFN_HIDEREADONLY | OFN_OVERWRITEPROMPT, FALSE, m_pDocTemplate))
            return FALSE;
    }
    if (!OnSaveDocument(newName))
        return FALSE;
    // With bReplace FALSE the file is written as a copy and the document keeps its path and title.
    if (bReplace)
        SetPathName(newName);
    return TRUE;
}

BOOL CDocument::DoFileSave()
{
    // A document without a path has DoSave prompt for a name, as Save As does.
    return DoSave(m_strPathName.IsEmpty() ? nullptr : m_strPathName.GetString());
}

BOOL CDocument::OnCmdMsg(UINT nID, int nCode, void* pExtra, AFX_CMDHANDLERINFO* pHandlerInfo)
{
    if (CCmdTarget::OnCmdMsg(nID, nCode, pExtra, pHandlerInfo))
        return TRUE;
    // Commands not handled by the document go on to its template, if it has one.
    return m_pDocTemplate != nullptr && m_pDocTemplate->OnCmdMsg(nID, nCode, pExtra, pHandlerInfo);
}

void CDocument::OnFileClose()
{
    if (SaveModified())
        OnCloseDocument();
}

void CDocument::OnFileSave()
{
    DoFileSave();
}

void CDocument::OnFileSaveAs()
{
    DoSave(nullptr);
}
