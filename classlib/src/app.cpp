/*
 * Provides the application object and its message loop. The CWinApp constructor registers the
 * object in the module state. AfxWinInit stores the instance, command line and show state into it
 * and derives the executable, application and profile names. AfxWinMain then runs InitApplication,
 * InitInstance and the Run loop. Run alternates idle passes with pumping messages, and document
 * commands are forwarded to a document manager created by the first AddDocTemplate.
 */
#include <algorithm>
#include <cstdlib>

#include "clinternal.h"

#include "clapp.h"
#include "cldoc.h"

#include <commdlg.h>

IMPLEMENT_DYNAMIC(CWinApp, CCmdTarget)

BEGIN_MESSAGE_MAP(CWinApp, CCmdTarget)
    ON_COMMAND(ID_APP_EXIT, &CWinApp::OnAppExit)
    ON_UPDATE_COMMAND_UI(ID_FILE_MRU_FILE1, &CWinApp::OnUpdateRecentFileMenu)
    ON_COMMAND_RANGE(ID_FILE_MRU_FILE1, ID_FILE_MRU_FILE16, &CWinApp::OnOpenRecentFile)
END_MESSAGE_MAP()

CWinApp::CWinApp(LPCTSTR lpszAppName) : m_pModuleState(AfxGetModuleState())
{
    // Registering here is what lets AfxWinInit and AfxGetApp find the application object later.
    m_pModuleState->m_pCurrentWinApp = this;
    if (lpszAppName != nullptr) {
        m_strAppName = lpszAppName;
        // m_pszAppName points into m_strAppName, so the two are always set together.
        m_pszAppName = m_strAppName;
        // An explicit name keeps SetCurrentHandles from replacing it with the title string or the
        // executable name.
        m_bExplicitName = TRUE;
        m_pModuleState->m_lpszCurrentAppName = m_pszAppName;
    }
}

CWinApp::~CWinApp()
{
    delete m_pDocManager;
    m_pDocManager = nullptr;
    delete m_pRecentFileList;
    m_pRecentFileList = nullptr;
    if (m_hDevMode != nullptr)
        ::GlobalFree(m_hDevMode);
    if (m_hDevNames != nullptr)
        ::GlobalFree(m_hDevNames);
    // The module state is cleared only if it still points at this object.
    if (m_pModuleState->m_pCurrentWinApp == this) {
        m_pModuleState->m_pCurrentWinApp = nullptr;
        m_pModuleState->m_lpszCurrentAppName = nullptr;
    }
}

void CWinApp::SetCurrentHandles()
{
    if (m_hInstance == nullptr)
        m_hInstance = m_pModuleState->m_hCurrentInstanceHandle;
    char path[MAX_PATH] = {};
    ::GetModuleFileNameA(m_hInstance, path, MAX_PATH);
    CString exe(path);
    // Keeps what follows the last slash of either kind; with no slash, -1 plus 1 keeps the whole
    // string. E.g. C:\App\Demo.exe gives Demo.exe, then Demo.
    exe = exe.Mid(std::max(exe.ReverseFind('\\'), exe.ReverseFind('/')) + 1);
    int dot = exe.ReverseFind('.');
    // dot > 0 keeps a name that starts with its only dot whole.
    if (dot > 0)
        exe = exe.Left(dot);
    m_strExeName = exe;
    m_pszExeName = m_strExeName;
    if (!m_bExplicitName) {
        CString title;
        // A title from the string table wins; without one the executable name is used.
        m_strAppName = title.LoadString(AFX_IDS_APP_TITLE) ? title : m_strExeName;
        m_pszAppName = m_strAppName;
    }
    m_pModuleState->m_lpszCurrentAppName = m_pszAppName;
    // A profile name set before this call is kept; otherwise it becomes e.g. Demo.INI.
    if (m_strProfileName.IsEmpty()) {
        m_strProfileName = m_strExeName + ".INI";
        m_pszProfileName = m_strProfileName;
    }
}

BOOL AfxWinInit(HINSTANCE hInstance, HINSTANCE, LPSTR lpCmdLine, int nCmdShow)
{
    AFX_MODULE_STATE* pState = AfxGetModuleState();
    pState->m_hCurrentInstanceHandle = hInstance;
    // Resources are looked up in the executable itself until the resource handle is changed.
    pState->m_hCurrentResourceHandle = hInstance;
    CWinApp* pApp = pState->m_pCurrentWinApp;
    if (pApp != nullptr) {
        pApp->m_hInstance = hInstance;
        pApp->m_lpCmdLine = lpCmdLine;
        pApp->m_nCmdShow = nCmdShow;
        pApp->SetCurrentHandles();
    }
    return TRUE;
}

int AfxWinMain(HINSTANCE hInstance, HINSTANCE hPrevInstance, LPSTR lpCmdLine, int nCmdShow)
{
    CWinApp* pApp = AfxGetApp();
    // Returns -1 when there is no application object or initialization fails, before any of its
    // virtuals are called.
    if (pApp == nullptr || !AfxWinInit(hInstance, hPrevInstance, lpCmdLine, nCmdShow))
        return -1;
    int nReturnCode = -1;
    try {
        if (!pApp->InitApplication())
            return -1;
        // A failed InitInstance destroys a main window already created and returns ExitInstance's
        // code instead of running the loop.
        if (!pApp->InitInstance()) {
            if (pApp->m_pMainWnd != nullptr && pApp->m_pMainWnd->m_hWnd != nullptr)
                pApp->m_pMainWnd->DestroyWindow();
            return pApp->ExitInstance();
        }
        nReturnCode = pApp->Run();
    } catch (CException* e) {
        e->Delete();
    } catch (...) {
    }
    return nReturnCode;
}

// The entry point of programs that define a CWinApp-derived global object. It lives in
// the same object file as CWinApp, so every such program links it.
int WINAPI WinMain(HINSTANCE hInstance, HINSTANCE hPrevInstance, LPSTR lpCmdLine, int nShowCmd)
{
    return AfxWinMain(hInstance, hPrevInstance, lpCmdLine, nShowCmd);
}

int CWinApp::ExitInstance()
{
    try {
        SaveStdProfileSettings();
    } catch (CException* e) {
        e->Delete();
    }
    // The wParam of the last message, which after WM_QUIT is the code given to PostQuitMessage.
    return static_cast<int>(m_msgCur.wParam);
}

BOOL CWinApp::IsIdleMessage(const MSG* pMsg)
{
    // Repeated mouse moves to the same place, paints and caret blinks change nothing to update.
    if (pMsg->message == WM_MOUSEMOVE || pMsg->message == WM_NCMOUSEMOVE) {
        // A move only restarts idle work when it differs in kind or position from the last one
        // recorded.
        bool same = m_nLastMouseMsg == pMsg->message && m_ptLastMouse.x == pMsg->pt.x && m_ptLastMouse.y == pMsg->pt.y;
        m_ptLastMouse = pMsg->pt;
        m_nLastMouseMsg = pMsg->message;
        return !same;
    }
    return pMsg->message != WM_PAINT && pMsg->message != 0x0118;
}

int CWinApp::Run()
{
    BOOL bIdle = TRUE;
    LONG lIdleCount = 0;
    for (;;) {
        // Idle passes run while the queue is empty, each with a rising count, until OnIdle asks
        // for no more.
        while (bIdle && !::PeekMessageA(&m_msgCur, nullptr, 0, 0, PM_NOREMOVE)) {
            BOOL more = FALSE;
            try {
                // An exception from OnIdle leaves more FALSE, which ends idle work for this
                // period.
                more = OnIdle(lIdleCount++);
            } catch (CException* e) {
                e->Delete();
            } catch (...) {
            }
            if (!more)
                bIdle = FALSE;
        }
        // Drains every queued message; any message that counts as idle restarts idle work at count
        // 0.
        do {
            // WM_QUIT or a GetMessage error ends the loop through ExitInstance.
            if (!PumpMessage())
                return ExitInstance();
            if (IsIdleMessage(&m_msgCur)) {
                bIdle = TRUE;
                lIdleCount = 0;
            }
        } while (::PeekMessageA(&m_msgCur, nullptr, 0, 0, PM_NOREMOVE));
    }
}

BOOL CWinApp::PumpMessage()
{
    BOOL got = ::GetMessageA(&m_msgCur, nullptr, 0, 0);
    // GetMessage returns 0 for WM_QUIT and -1 on error; both stop the pump.
    if (got == 0 || got == -1)
        return FALSE;
    try {
        // A message consumed by PreTranslateMessage is neither translated nor dispatched.
        if (!PreTranslateMessage(&m_msgCur)) {
            ::TranslateMessage(&m_msgCur);
            ::DispatchMessageA(&m_msgCur);
        }
    } catch (CException* e) {
        e->Delete();
    } catch (...) {
    }
    return TRUE;
}

BOOL CWinApp::PreTranslateMessage(MSG* pMsg)
{
    CWnd* pMainWnd = m_pMainWnd;
    HWND hMain = pMainWnd != nullptr ? pMainWnd->m_hWnd : nullptr;
    bool reachedMain = false;
    // AfxPreTranslateTree reports through reachedMain whether the main window was already offered
    // the message, so it is not offered twice.
    if (AfxPreTranslateTree(hMain, pMsg, reachedMain))
        return TRUE;
    // Messages of other windows and of the thread itself reach the main window too.
    if (!reachedMain && hMain != nullptr)
        return pMainWnd->PreTranslateMessage(pMsg);
    return FALSE;
}

BOOL CWinApp::OnIdle(LONG lCount)
{
    // Pass 0 updates the command UI of the main window and all its descendants, and pass 1 deletes
    // temporary objects. Only pass 0 returns TRUE, so Run makes two passes per idle period.
    if (lCount <= 0) {
        CWnd* pMainWnd = m_pMainWnd;
        if (pMainWnd != nullptr && pMainWnd->m_hWnd != nullptr && pMainWnd->IsWindowVisible()) {
            AfxCallWndProc(pMainWnd, pMainWnd->m_hWnd, WM_IDLEUPDATECMDUI, TRUE, 0);
            pMainWnd->SendMessageToDescendants(WM_IDLEUPDATECMDUI, TRUE, 0, TRUE, TRUE);
        }
    } else if (lCount == 1) {
        AfxDeleteTempObjects();
    }
    return lCount < 1;
}

int CWinApp::DoMessageBox(LPCTSTR lpszPrompt, UINT nType, UINT)
{
    HWND hOwner = nullptr;
    // The box is owned by the main window's top-level parent only while the main window is
    // visible; otherwise it has no owner.
    if (m_pMainWnd != nullptr && m_pMainWnd->m_hWnd != nullptr && m_pMainWnd->IsWindowVisible())
        hOwner = m_pMainWnd->GetTopLevelParent()->m_hWnd;
    return ::MessageBoxA(hOwner, lpszPrompt, m_pszAppName, nType);
}

int AfxMessageBox(LPCTSTR lpszText, UINT nType, UINT nIDHelp)
{
    CWinApp* pApp = AfxGetApp();
    if (pApp != nullptr)
        return pApp->DoMessageBox(lpszText, nType, nIDHelp);
    // Without an application object, no caption is passed.
    return ::MessageBoxA(nullptr, lpszText, nullptr, nType);
}

int AfxMessageBox(UINT nIDPrompt, UINT nType, UINT nIDHelp)
{
    CString prompt = AfxLoadString(nIDPrompt);
    // A help ID of -1 makes the prompt's ID serve as the help ID.
    return AfxMessageBox(prompt, nType, nIDHelp == static_cast<UINT>(-1) ? nIDPrompt : nIDHelp);
}

void AfxEnableControlContainer()
{
}

void CWinApp::ParseCommandLine(CCommandLineInfo& rCmdInfo)
{
    // Parses the C runtime's __argc and __argv, not m_lpCmdLine.
    AfxParseCommandLine(rCmdInfo, __argc, __argv);
}

void CWinApp::AddDocTemplate(CDocTemplate* pTemplate)
{
    // The document manager is created by the first template added.
    if (m_pDocManager == nullptr)
        m_pDocManager = new CDocManager;
    m_pDocManager->AddDocTemplate(pTemplate);
}

POSITION CWinApp::GetFirstDocTemplatePosition() const
{
    return m_pDocManager != nullptr ? m_pDocManager->GetFirstDocTemplatePosition() : nullptr;
}

CDocTemplate* CWinApp::GetNextDocTemplate(POSITION& pos) const
{
    return m_pDocManager->GetNextDocTemplate(pos);
}

CDocument* CWinApp::OpenDocumentFile(LPCTSTR lpszFileName)
{
    return m_pDocManager != nullptr ? m_pDocManager->OpenDocumentFile(lpszFileName) : nullptr;
}

void CWinApp::CloseAllDocuments(BOOL bEndSession)
{
    if (m_pDocManager != nullptr)
        m_pDocManager->CloseAllDocuments(bEndSession);
}

BOOL CWinApp::SaveAllModified()
{
    // With no document manager there is nothing to save, so the result is TRUE.
    return m_pDocManager == nullptr || m_pDocManager->SaveAllModified();
}

HICON CWinApp::LoadIcon(UINT nIDResource) const
{
    return ::LoadIconA(AfxGetResourceHandle(), MAKEINTRESOURCEA(nIDResource));
}

HCURSOR CWinApp::LoadCursor(UINT nIDResource) const
{
    return ::LoadCursorA(AfxGetResourceHandle(), MAKEINTRESOURCEA(nIDResource));
}

void CWinApp::OnFileNew()
{
    if (m_pDocManager != nullptr)
        m_pDocManager->OnFileNew();
}

void CWinApp::OnFileOpen()
{
    if (m_pDocManager != nullptr)
        m_pDocManager->OnFileOpen();
}

void CWinApp::OnFilePrintSetup()
{
    PRINTDLGA pd = {};
    pd.lStructSize = sizeof pd;
    pd.Flags = PD_PRINTSETUP;
    // The current settings go in, so the dialog opens with them.
    pd.hDevMode = m_hDevMode;
    pd.hDevNames = m_hDevNames;
    if (m_pMainWnd != nullptr)
        pd.hwndOwner = m_pMainWnd->GetTopLevelParent()->m_hWnd;
    ::PrintDlgA(&pd);
    // The dialog may have replaced the settings blocks; the application keeps what it returns.
    m_hDevMode = pd.hDevMode;
    m_hDevNames = pd.hDevNames;
}

void CWinApp::OnAppExit()
{
    // Closing the main window leaves the decision to quit to its close handling; with no main
    // window the loop is told to quit with code 0.
    if (m_pMainWnd != nullptr && m_pMainWnd->m_hWnd != nullptr)
        m_pMainWnd->SendMessage(WM_CLOSE);
    else
        ::PostQuitMessage(0);
}
