// The bridge program's application: one hidden main frame and the class library's
// message loop, which runs until the control posts WM_QUIT.
#pragma once

#include "classlib.h"

class CKelvaneApp : public CWinApp
{
public:
    CKelvaneApp() = default;
    BOOL InitInstance() override;
    void OnAppAbout();

protected:
    DECLARE_MESSAGE_MAP()
};

class CAboutDlg : public CDialog
{
public:
    CAboutDlg();

protected:
    DECLARE_MESSAGE_MAP()
};
