/*
 * Sets up the bridge program. InitInstance registers one MDI document template, creates the main
 * frame from IDR_MAINFRAME and keeps it hidden. It parses the command line but does not act on it.
 * The about dialog is the only command defined here.
 */
#include "Kelvane.h"

#include "KelvaneDoc.h"
#include "MainFrm.h"
#include "kelvane_res.h"

BEGIN_MESSAGE_MAP(CKelvaneApp, CWinApp)
    ON_COMMAND(ID_APP_ABOUT, &CKelvaneApp::OnAppAbout)
    ON_COMMAND(ID_FILE_NEW, &CWinApp::OnFileNew)
    ON_COMMAND(ID_FILE_OPEN, &CWinApp::OnFileOpen)
    ON_COMMAND(ID_FILE_PRINT_SETUP, &CWinApp::OnFilePrintSetup)
END_MESSAGE_MAP()

CKelvaneApp theApp;

BOOL CKelvaneApp::InitInstance()
{
    AfxEnableControlContainer();
    // With a registry key, profile settings live under HKEY_CURRENT_USER\Software.
    SetRegistryKey("Local AppWizard-Generated Applications");
    // Reads up to four recent files from the profile.
    LoadStdProfileSettings(4);
    AddDocTemplate(new CMultiDocTemplate(IDR_KELVANETYPE, RUNTIME_CLASS(CKelvaneDoc), RUNTIME_CLASS(CChildFrame),
                                         RUNTIME_CLASS(CKelvaneView)));

    // A frame whose creation fails deletes itself.
    CMainFrame* frame = new CMainFrame;
    // Returning FALSE from InitInstance ends the program.
    if (!frame->LoadFrame(IDR_MAINFRAME, WS_OVERLAPPEDWINDOW | FWS_ADDTOTITLE))
        return FALSE;
    m_pMainWnd = frame;

    // The command line ("MyChildProcess" from the control) opens no document.
    CCommandLineInfo cmdInfo;
    // cmdInfo is never processed, so no file or new document is opened.
    ParseCommandLine(cmdInfo);

    // Kept hidden: the frame exists only to receive the control's messages.
    m_nCmdShow = SW_HIDE;
    frame->ShowWindow(SW_HIDE);
    frame->UpdateWindow();
    return TRUE;
}

void CKelvaneApp::OnAppAbout()
{
    CAboutDlg aboutDlg;
    aboutDlg.DoModal();
}

CAboutDlg::CAboutDlg() : CDialog(IDD_ABOUTBOX)
{
}

BEGIN_MESSAGE_MAP(CAboutDlg, CDialog)
END_MESSAGE_MAP()
