// The application object: start-up, the message loop, the registry profile with its
// recent-file list, and the document templates. A program defines one global object of
// a CWinApp-derived class; the library's WinMain runs it.
#pragma once

#include "clcmdline.h"
#include "clgdi.h"
#include "clwnd.h"

class CDocManager;
class CDocTemplate;
class CDocument;

// The wait cursor for the object's lifetime; the cursor before it comes back at the end.
class CWaitCursor
{
public:
    CWaitCursor() : m_previous(::SetCursor(::LoadCursor(nullptr, IDC_WAIT))) {}
    ~CWaitCursor() { ::SetCursor(m_previous); }
    CWaitCursor(const CWaitCursor&) = delete;
    CWaitCursor& operator=(const CWaitCursor&) = delete;

private:
    HCURSOR m_previous;
};

// Recent files, most recent first, kept in the profile section lpszSection as the
// entries lpszEntryFormat ("File%d", numbered from 1).
class CRecentFileList
{
public:
    CRecentFileList(UINT nStart, LPCTSTR lpszSection, LPCTSTR lpszEntryFormat, int nSize, int nMaxDispLen = 0);
    virtual ~CRecentFileList() = default;

    int GetSize() const { return static_cast<int>(m_arrNames.GetSize()); }
    CString& operator[](int nIndex) { return m_arrNames.ElementAt(nIndex); }
    // Moves an existing entry (compared without case) to the front, else inserts it,
    // dropping the oldest when the list is full.
    virtual void Add(LPCTSTR lpszPathName);
    virtual void Remove(int nIndex);
    virtual void ReadList();
    virtual void WriteList();
    // Replaces the menu item of the first entry's id by one item per entry, or shows the
    // original item grayed when the list is empty.
    virtual void UpdateMenu(CCmdUI* pCmdUI);

    UINT m_nStart;
    CString m_strSectionName;
    CString m_strEntryFormat;
    CString m_strOriginal;

protected:
    CArray<CString, const CString&> m_arrNames;
    int m_nMaxDisplayLength;
};

class CWinApp : public CCmdTarget
{
    DECLARE_DYNAMIC(CWinApp)
public:
    // Without a name the application takes its title string (AFX_IDS_APP_TITLE), else
    // the program's file name without extension.
    explicit CWinApp(LPCTSTR lpszAppName = nullptr);
    ~CWinApp() override;

    virtual BOOL InitApplication() { return TRUE; }
    virtual BOOL InitInstance() { return TRUE; }
    // Saves the profile settings; returns the exit code (WM_QUIT's wParam).
    virtual int ExitInstance();
    // The message loop: idle processing, then each message through PumpMessage until
    // WM_QUIT; returns ExitInstance's code.
    virtual int Run();
    virtual BOOL PumpMessage();
    // Every retrieved message passes through here first: the target window and its
    // parents, then the main window; TRUE means it is not translated or dispatched.
    virtual BOOL PreTranslateMessage(MSG* pMsg);
    // lCount 0 updates the visible main window's user-interface items, 1 releases the
    // temporary objects; returns whether more idle work is wanted.
    virtual BOOL OnIdle(LONG lCount);
    virtual int DoMessageBox(LPCTSTR lpszPrompt, UINT nType, UINT nIDPrompt);

    void SetRegistryKey(LPCTSTR lpszRegistryKey);
    void SetRegistryKey(UINT nIDRegistryKey);
    void LoadStdProfileSettings(UINT nMaxMRU = 4);
    void SaveStdProfileSettings();
    virtual void AddToRecentFileList(LPCTSTR lpszPathName);

    // The profile: HKEY_CURRENT_USER\Software\<registry key>\<profile name>\<section>
    // after SetRegistryKey, else the private profile file m_pszProfileName.
    UINT GetProfileInt(LPCTSTR lpszSection, LPCTSTR lpszEntry, int nDefault);
    BOOL WriteProfileInt(LPCTSTR lpszSection, LPCTSTR lpszEntry, int nValue);
    CString GetProfileString(LPCTSTR lpszSection, LPCTSTR lpszEntry, LPCTSTR lpszDefault = nullptr);
    // A NULL value deletes the entry; a NULL entry deletes the section.
    BOOL WriteProfileString(LPCTSTR lpszSection, LPCTSTR lpszEntry, LPCTSTR lpszValue);
    // Open keys the caller closes with RegCloseKey; NULL without a registry key.
    HKEY GetAppRegistryKey();
    HKEY GetSectionKey(LPCTSTR lpszSection);

    void ParseCommandLine(CCommandLineInfo& rCmdInfo);

    void AddDocTemplate(CDocTemplate* pTemplate);
    POSITION GetFirstDocTemplatePosition() const;
    CDocTemplate* GetNextDocTemplate(POSITION& pos) const;
    virtual CDocument* OpenDocumentFile(LPCTSTR lpszFileName);
    void CloseAllDocuments(BOOL bEndSession);
    BOOL SaveAllModified();

    HICON LoadIcon(UINT nIDResource) const;
    HCURSOR LoadCursor(UINT nIDResource) const;
    HCURSOR LoadStandardCursor(LPCTSTR lpszCursorName) const { return ::LoadCursorA(nullptr, lpszCursorName); }

    // Standard commands, for application message maps.
    void OnFileNew();
    void OnFileOpen();
    void OnFilePrintSetup();
    void OnAppExit();
    void OnUpdateRecentFileMenu(CCmdUI* pCmdUI);
    void OnOpenRecentFile(UINT nID);

    HINSTANCE m_hInstance = nullptr;
    LPSTR m_lpCmdLine = nullptr;
    int m_nCmdShow = -1;  // -1: not given
    LPCTSTR m_pszAppName = nullptr;
    LPCTSTR m_pszExeName = nullptr;
    LPCTSTR m_pszRegistryKey = nullptr;
    LPCTSTR m_pszProfileName = nullptr;
    CWnd* m_pMainWnd = nullptr;
    CDocManager* m_pDocManager = nullptr;
    CRecentFileList* m_pRecentFileList = nullptr;
    // Printer settings chosen with OnFilePrintSetup, owned by the application.
    HGLOBAL m_hDevMode = nullptr;
    HGLOBAL m_hDevNames = nullptr;
    MSG m_msgCur = {};

    // Sets the names the application runs under (AfxWinInit calls it).
    void SetCurrentHandles();

protected:
    DECLARE_MESSAGE_MAP()

private:
    BOOL IsIdleMessage(const MSG* pMsg);

    AFX_MODULE_STATE* m_pModuleState;
    CString m_strAppName, m_strExeName, m_strRegistryKey, m_strProfileName;
    BOOL m_bExplicitName = FALSE;
    POINT m_ptLastMouse = {-1, -1};
    UINT m_nLastMouseMsg = 0;
};

// Start-up of the application object: instance, command line and names. The library's
// WinMain calls it; a program with its own main may call it itself.
BOOL AfxWinInit(HINSTANCE hInstance, HINSTANCE hPrevInstance, LPSTR lpCmdLine, int nCmdShow);
int AfxWinMain(HINSTANCE hInstance, HINSTANCE hPrevInstance, LPSTR lpCmdLine, int nCmdShow);

// A message box with the application's name as its caption, owned by the main window
// when that is visible.
int AfxMessageBox(LPCTSTR lpszText, UINT nType = MB_OK, UINT nIDHelp = 0);
int AfxMessageBox(UINT nIDPrompt, UINT nType = MB_OK, UINT nIDHelp = static_cast<UINT>(-1));

// Hosting of controls in dialogs is not part of this library; the call is accepted so
// that start-up reads as usual.
void AfxEnableControlContainer();
