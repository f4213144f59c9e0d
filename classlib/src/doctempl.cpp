/*
 * Creates documents and their frames for a document type, keeps track of them, and picks the type
 * for a file. A template reads its newline-separated doc strings from a string resource, creates
 * documents and frame objects from runtime classes, and links each document back to itself. The
 * single-document template holds at most one document and reuses it and its frame. The
 * multi-document template keeps a list and opens each request into a new document and frame.
 * CDocManager owns the templates, routes File New and File Open to them, and passes close-all and
 * save-all on to each one, while AfxPromptFileName builds the common dialog's filter from the
 * templates' doc strings.
 */
#include <vector>

#include "clinternal.h"

#include "clapp.h"
#include "cldoc.h"

#include <commdlg.h>

IMPLEMENT_DYNAMIC(CDocTemplate, CCmdTarget)
IMPLEMENT_DYNAMIC(CSingleDocTemplate, CDocTemplate)
IMPLEMENT_DYNAMIC(CMultiDocTemplate, CDocTemplate)

namespace {

// The template's document name, or the word for an untitled document when it has none.
CString DocNameOf(const CDocTemplate& docTemplate)
{
    CString name;
    // A missing or empty docName falls back to the untitled string resource, then to a fixed
    // English word.
    if (docTemplate.GetDocString(name, CDocTemplate::docName) && !name.IsEmpty())
        return name;
    name = AfxLoadString(AFX_IDS_UNTITLED);
    return name.IsEmpty() ? CString("Untitled") : name;
}

// The single document's one position.
POSITION OnlyDocPosition()
{
    // A nonzero marker, only compared and never dereferenced, so that position loops run exactly
    // once over the single document.
    return reinterpret_cast<POSITION>(static_cast<uintptr_t>(1));
}

} // namespace

BOOL AfxPromptFileName(CString& fileName, UINT nIDSTitle, DWORD lFlags, BOOL bOpenFileDialog,
                       CDocTemplate* pTemplate)
{
    std::vector<CDocTemplate*> templates;
    if (pTemplate != nullptr) {
        templates.push_back(pTemplate);
    } else if (CWinApp* pApp = AfxGetApp()) {
        for (POSITION pos = pApp->GetFirstDocTemplatePosition(); pos != nullptr;)
            templates.push_back(pApp->GetNextDocTemplate(pos));
    }
    std::string filter;
    // Each entry is a name then a pattern, each NUL-terminated, e.g. name "Text" and ext ".txt"
    // give "Text\0*.txt\0"; templates missing either string are left out.
    for (CDocTemplate* t : templates) {
        CString name, ext;
        if (t->GetDocString(name, CDocTemplate::filterName) && !name.IsEmpty() &&
            t->GetDocString(ext, CDocTemplate::filterExt) && !ext.IsEmpty()) {
            filter += name.GetString();
            filter += '\0';
            filter += '*';
            filter += ext.GetString();
            filter += '\0';
        }
    }
    // An all-files entry ends the list; std::string keeps the embedded NULs, and c_str adds one
    // more, so the filter ends in the double NUL the dialog expects.
    filter += "All Files (*.*)";
    filter += '\0';
    filter += "*.*";
    filter += '\0';

    char path[MAX_PATH] = {};
    // The buffer starts from the current name, cut to MAX_PATH - 1 characters and NUL-terminated.
    lstrcpynA(path, fileName, MAX_PATH);
    CString title = nIDSTitle != 0 ? AfxLoadString(nIDSTitle) : CString();
    OPENFILENAMEA ofn = {};
    ofn.lStructSize = sizeof ofn;
    CWnd* pMain = AfxGetMainWnd();
    ofn.hwndOwner = pMain != nullptr ? pMain->m_hWnd : nullptr;
    ofn.lpstrFilter = filter.c_str();
    ofn.lpstrFile = path;
    ofn.nMaxFile = MAX_PATH;
    ofn.lpstrTitle = title.IsEmpty() ? nullptr : title.GetString();
    // Explorer style and an existing folder are required on top of the caller's flags.
    ofn.Flags = lFlags | OFN_EXPLORER | OFN_PATHMUSTEXIST;
    BOOL ok = bOpenFileDialog ? ::GetOpenFileNameA(&ofn) : ::GetSaveFileNameA(&ofn);
    // fileName changes only when the user confirms the dialog.
    if (ok)
        fileName = path;
    return ok;
}

// ---------------------------------------------------------------------------------
// CDocTemplate

CDocTemplate::CDocTemplate(UINT nIDResource, CRuntimeClass* pDocClass, CRuntimeClass* pFrameClass,
                           CRuntimeClass* pViewClass)
    : m_nIDResource(nIDResource), m_pDocClass(pDocClass), m_pFrameClass(pFrameClass), m_pViewClass(pViewClass)
{
}

void CDocTemplate::LoadTemplate()
{
    // Doc strings set beforehand are kept; otherwise the string resource with the template's ID
    // supplies them, empty when it is absent.
    if (m_strDocStrings.IsEmpty())
        m_strDocStrings = AfxLoadString(m_nIDResource);
    m_bLoaded = TRUE;
}

BOOL CDocTemplate::GetDocString(CString& rString, DocStringIndex index) const
{
    rString.Empty();
    int start = 0;
    // Each field index skips one newline: for "a\nb\nc" and index 1, start becomes 2 and end 3,
    // giving "b". Too few fields gives FALSE, and the last field runs to the end of the string.
    for (int field = 0; field < index; ++field) {
        start = m_strDocStrings.Find('\n', start);
        if (start < 0)
            return FALSE;
        ++start;
    }
    int end = m_strDocStrings.Find('\n', start);
    rString = m_strDocStrings.Mid(start, end < 0 ? m_strDocStrings.GetLength() - start : end - start);
    return TRUE;
}

void CDocTemplate::AddDocument(CDocument* pDoc)
{
    pDoc->m_pDocTemplate = this;
}

void CDocTemplate::RemoveDocument(CDocument* pDoc)
{
    pDoc->m_pDocTemplate = nullptr;
}

CDocument* CDocTemplate::CreateNewDocument()
{
    if (!m_bLoaded)
        LoadTemplate();
    // A null class, a failed creation or an object that is not a CDocument gives nullptr before
    // anything is attached to the template.
    CDocument* pDoc = AfxCreateObjectOf<CDocument>(m_pDocClass);
    if (pDoc == nullptr)
        return nullptr;
    AddDocument(pDoc);
    return pDoc;
}

CFrameWnd* CDocTemplate::NewFrameObject(CDocument* pDoc, CFrameWnd* pOther, CCreateContext& context)
{
    // The context tells LoadFrame which document, view class and template the new frame belongs
    // to.
    context.m_pCurrentFrame = pOther;
    context.m_pCurrentDoc = pDoc;
    context.m_pNewViewClass = m_pViewClass;
    context.m_pNewDocTemplate = this;
    return AfxCreateObjectOf<CFrameWnd>(m_pFrameClass);
}

CFrameWnd* CDocTemplate::CreateNewFrame(CDocument* pDoc, CFrameWnd* pOther)
{
    CCreateContext context;
    CFrameWnd* pFrame = NewFrameObject(pDoc, pOther, context);
    if (pFrame == nullptr)
        return nullptr;
    // A frame whose creation fails has deleted itself.
    if (!pFrame->LoadFrame(m_nIDResource, WS_OVERLAPPEDWINDOW | FWS_ADDTOTITLE, nullptr, &context))
        return nullptr;
    return pFrame;
}

void CDocTemplate::InitialUpdateFrame(CFrameWnd* pFrame, CDocument* pDoc, BOOL bMakeVisible)
{
    pFrame->InitialUpdateFrame(pDoc, bMakeVisible);
}

void CDocTemplate::CloseAllDocuments(BOOL)
{
    // Documents are collected first, because a document deleted by OnCloseDocument leaves the
    // template's list through its destructor while it would still be walked.
    std::vector<CDocument*> docs;
    for (POSITION pos = GetFirstDocPosition(); pos != nullptr;)
        docs.push_back(GetNextDoc(pos));
    for (CDocument* pDoc : docs)
        pDoc->OnCloseDocument();
}

BOOL CDocTemplate::SaveAllModified()
{
    // Stops at the first document whose save prompt is cancelled; later documents are not asked.
    for (POSITION pos = GetFirstDocPosition(); pos != nullptr;)
        if (!GetNextDoc(pos)->SaveModified())
            return FALSE;
    return TRUE;
}

// ---------------------------------------------------------------------------------
// CSingleDocTemplate

CSingleDocTemplate::CSingleDocTemplate(UINT nIDResource, CRuntimeClass* pDocClass, CRuntimeClass* pFrameClass,
                                       CRuntimeClass* pViewClass)
    : CDocTemplate(nIDResource, pDocClass, pFrameClass, pViewClass)
{
}

CSingleDocTemplate::~CSingleDocTemplate()
{
    // Closing may delete the document, whose destructor clears m_pOnlyDoc through RemoveDocument,
    // so the pointer is checked again below.
    if (m_pOnlyDoc != nullptr)
        m_pOnlyDoc->OnCloseDocument();
    // A document that does not delete itself is someone else's; it only leaves.
    if (m_pOnlyDoc != nullptr)
        RemoveDocument(m_pOnlyDoc);
}

POSITION CSingleDocTemplate::GetFirstDocPosition() const
{
    return m_pOnlyDoc != nullptr ? OnlyDocPosition() : nullptr;
}

CDocument* CSingleDocTemplate::GetNextDoc(POSITION& rPos) const
{
    // Any position other than the marker gives nullptr; either way the walk ends after one step.
    CDocument* pDoc = rPos == OnlyDocPosition() ? m_pOnlyDoc : nullptr;
    rPos = nullptr;
    return pDoc;
}

void CSingleDocTemplate::AddDocument(CDocument* pDoc)
{
    m_pOnlyDoc = pDoc;
    CDocTemplate::AddDocument(pDoc);
}

void CSingleDocTemplate::RemoveDocument(CDocument* pDoc)
{
    if (m_pOnlyDoc == pDoc)
        m_pOnlyDoc = nullptr;
    CDocTemplate::RemoveDocument(pDoc);
}

CDocument* CSingleDocTemplate::OpenDocumentFile(LPCTSTR lpszPathName, BOOL bMakeVisible)
{
    CDocument* pDoc = m_pOnlyDoc;
    CFrameWnd* pFrame = nullptr;
    // docCreated and frameCreated record what this call made, so the failure paths undo only those
    // and leave a kept document or frame alone.
    const bool docCreated = pDoc == nullptr;
    if (!docCreated) {
        // Replacing the current document first offers to save it; cancelling changes nothing.
        if (!pDoc->SaveModified())
            return nullptr;
        POSITION pos = pDoc->GetFirstViewPosition();
        if (pos != nullptr)
            pFrame = pDoc->GetNextView(pos)->GetParentFrame();
    } else {
        pDoc = CreateNewDocument();
        if (pDoc == nullptr)
            return nullptr;
    }
    // A kept document whose frame went with its window gets a new one.
    const bool frameCreated = pFrame == nullptr;
    if (frameCreated) {
        pFrame = CreateNewFrame(pDoc, nullptr);
        if (pFrame == nullptr) {
            if (docCreated)
                delete pDoc;
            return nullptr;
        }
    }

    // A new document gets the default title before OnNewDocument; an opened file takes its title
    // from SetPathName below.
    const BOOL ok = lpszPathName == nullptr ? (SetDefaultTitle(pDoc), pDoc->OnNewDocument())
                                            : pDoc->OnOpenDocument(lpszPathName);
    if (!ok) {
        if (frameCreated)
            pFrame->DestroyWindow();
        if (docCreated)
            delete pDoc;
        return nullptr;
    }
    if (lpszPathName != nullptr)
        pDoc->SetPathName(lpszPathName);

    CWinApp* pApp = AfxGetApp();
    // The first frame of an application without a main window becomes it.
    if (frameCreated && pApp != nullptr && pApp->m_pMainWnd == nullptr)
        pApp->m_pMainWnd = pFrame;
    InitialUpdateFrame(pFrame, pDoc, bMakeVisible);
    return pDoc;
}

void CSingleDocTemplate::SetDefaultTitle(CDocument* pDocument)
{
    pDocument->SetTitle(DocNameOf(*this));
}

// ---------------------------------------------------------------------------------
// CMultiDocTemplate

CMultiDocTemplate::CMultiDocTemplate(UINT nIDResource, CRuntimeClass* pDocClass, CRuntimeClass* pFrameClass,
                                     CRuntimeClass* pViewClass)
    : CDocTemplate(nIDResource, pDocClass, pFrameClass, pViewClass)
{
}

CMultiDocTemplate::~CMultiDocTemplate()
{
    // Documents that delete themselves leave the list through their destructors; any left are
    // detached, so none points back at the template being destroyed.
    CloseAllDocuments(TRUE);
    while (!m_docList.IsEmpty())
        RemoveDocument(static_cast<CDocument*>(m_docList.GetHead()));
    if (m_hMenuShared != nullptr)
        ::DestroyMenu(m_hMenuShared);
}

void CMultiDocTemplate::LoadTemplate()
{
    CDocTemplate::LoadTemplate();
    HINSTANCE hInst = AfxGetResourceHandle();
    if (m_hMenuShared == nullptr)
        m_hMenuShared = ::LoadMenuA(hInst, MAKEINTRESOURCEA(m_nIDResource));
    if (m_hAccelTable == nullptr)
        m_hAccelTable = ::LoadAcceleratorsA(hInst, MAKEINTRESOURCEA(m_nIDResource));
}

CDocument* CMultiDocTemplate::GetNextDoc(POSITION& rPos) const
{
    return static_cast<CDocument*>(m_docList.GetNext(rPos));
}

void CMultiDocTemplate::AddDocument(CDocument* pDoc)
{
    m_docList.AddTail(pDoc);
    CDocTemplate::AddDocument(pDoc);
}

void CMultiDocTemplate::RemoveDocument(CDocument* pDoc)
{
    // A document not in the list is still detached from the template.
    POSITION pos = m_docList.Find(pDoc);
    if (pos != nullptr)
        m_docList.RemoveAt(pos);
    CDocTemplate::RemoveDocument(pDoc);
}

CDocument* CMultiDocTemplate::OpenDocumentFile(LPCTSTR lpszPathName, BOOL bMakeVisible)
{
    CDocument* pDoc = CreateNewDocument();
    if (pDoc == nullptr)
        return nullptr;
    CFrameWnd* pFrame = CreateNewFrame(pDoc, nullptr);
    if (pFrame == nullptr) {
        delete pDoc;
        return nullptr;
    }
    const BOOL ok = lpszPathName == nullptr ? (SetDefaultTitle(pDoc), pDoc->OnNewDocument())
                                            : pDoc->OnOpenDocument(lpszPathName);
    if (!ok) {
        pFrame->DestroyWindow();
        delete pDoc;
        return nullptr;
    }
    // Only a new untitled document advances the counter after its title is set: with doc name
    // "Sheet", the first gets "Sheet1" and the next "Sheet2".
    if (lpszPathName == nullptr)
        ++m_nUntitledCount;
    else
        pDoc->SetPathName(lpszPathName);
    InitialUpdateFrame(pFrame, pDoc, bMakeVisible);
    return pDoc;
}

void CMultiDocTemplate::SetDefaultTitle(CDocument* pDocument)
{
    CString title;
    title.Format("%s%u", DocNameOf(*this).GetString(), m_nUntitledCount + 1);
    pDocument->SetTitle(title);
}

// ---------------------------------------------------------------------------------
// CDocManager

CDocManager::~CDocManager()
{
    // The manager owns its templates and deletes each of them.
    while (!m_templateList.IsEmpty())
        delete static_cast<CDocTemplate*>(m_templateList.RemoveHead());
}

void CDocManager::AddDocTemplate(CDocTemplate* pTemplate)
{
    // Null and already-added templates are ignored; others load their doc strings before they join
    // the list.
    if (pTemplate == nullptr || m_templateList.Find(pTemplate) != nullptr)
        return;
    pTemplate->LoadTemplate();
    m_templateList.AddTail(pTemplate);
}

CDocTemplate* CDocManager::GetNextDocTemplate(POSITION& pos) const
{
    return static_cast<CDocTemplate*>(m_templateList.GetNext(pos));
}

CDocument* CDocManager::OpenDocumentFile(LPCTSTR lpszFileName)
{
    CString name(lpszFileName);
    // The extension keeps its dot, e.g. "a.txt" gives ".txt"; a name without a dot matches no
    // template by extension.
    int dot = name.ReverseFind('.');
    CString ext = dot >= 0 ? name.Mid(dot) : CString();
    CDocTemplate* pChosen = nullptr;
    for (POSITION pos = GetFirstDocTemplatePosition(); pos != nullptr;) {
        CDocTemplate* pTemplate = GetNextDocTemplate(pos);
        CString filterExt;
        if (!ext.IsEmpty() && pTemplate->GetDocString(filterExt, CDocTemplate::filterExt) &&
            filterExt.CompareNoCase(ext) == 0) {
            pChosen = pTemplate;
            break;
        }
        // Until a template matches, the first one is kept, so a file with no matching extension
        // opens with it.
        if (pChosen == nullptr)
            pChosen = pTemplate;
    }
    return pChosen != nullptr ? pChosen->OpenDocumentFile(lpszFileName) : nullptr;
}

void CDocManager::OnFileNew()
{
    if (m_templateList.IsEmpty())
        return;
    // File New uses the first template registered.
    static_cast<CDocTemplate*>(m_templateList.GetHead())->OpenDocumentFile(nullptr);
}

void CDocManager::OnFileOpen()
{
    CString fileName;
    // The open dialog lists the filters of every template; cancelling opens nothing.
    if (!DoPromptFileName(fileName, 0, OFN_HIDEREADONLY | OFN_FILEMUSTEXIST, TRUE, nullptr))
        return;
    OpenDocumentFile(fileName);
}

BOOL CDocManager::DoPromptFileName(CString& fileName, UINT nIDSTitle, DWORD lFlags, BOOL bOpenFileDialog,
                                   CDocTemplate* pTemplate)
{
    return AfxPromptFileName(fileName, nIDSTitle, lFlags, bOpenFileDialog, pTemplate);
}

void CDocManager::CloseAllDocuments(BOOL bEndSession)
{
    for (POSITION pos = GetFirstDocTemplatePosition(); pos != nullptr;)
        GetNextDocTemplate(pos)->CloseAllDocuments(bEndSession);
}

BOOL CDocManager::SaveAllModified()
{
    for (POSITION pos = GetFirstDocTemplatePosition(); pos != nullptr;)
        if (!GetNextDocTemplate(pos)->SaveAllModified())
            return FALSE;
    return TRUE;
}

int CDocManager::GetOpenDocumentCount() const
{
    int count = 0;
    // Counts by walking each template's own document positions.
    for (POSITION pos = GetFirstDocTemplatePosition(); pos != nullptr;) {
        CDocTemplate* pTemplate = GetNextDocTemplate(pos);
        for (POSITION docPos = pTemplate->GetFirstDocPosition(); docPos != nullptr;) {
            pTemplate->GetNextDoc(docPos);
            ++count;
        }
    }
    return count;
}
