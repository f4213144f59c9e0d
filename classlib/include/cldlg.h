// Modal dialogs from dialog resources.
#pragma once

#include "clwnd.h"

#include <commdlg.h>

class CDialog;

// The direction of one UpdateData pass.
class CDataExchange
{
public:
    CDataExchange(CWnd* pDlgWnd, BOOL bSaveAndValidate) : m_bSaveAndValidate(bSaveAndValidate), m_pDlgWnd(pDlgWnd) {}
    BOOL m_bSaveAndValidate;
    CWnd* m_pDlgWnd;
};

class CDialog : public CWnd
{
    DECLARE_DYNAMIC(CDialog)
public:
    // The template comes from the current module state's resources when DoModal runs.
    explicit CDialog(UINT nIDTemplate, CWnd* pParentWnd = nullptr);
    explicit CDialog(LPCSTR lpszTemplateName, CWnd* pParentWnd = nullptr);

    // Runs the dialog until EndDialog; returns its result, or -1 when it cannot be shown.
    // Without a parent the application's main window owns it.
    virtual INT_PTR DoModal();
    virtual BOOL OnInitDialog();
    virtual void OnOK();
    virtual void OnCancel();
    virtual void DoDataExchange(CDataExchange* pDX);
    BOOL UpdateData(BOOL bSaveAndValidate = TRUE);
    void EndDialog(int nResult);

    UINT m_nIDHelp = 0;

protected:
    LPCSTR m_lpszTemplateName;
    UINT m_nIDTemplate;
    CWnd* m_pParentWnd;

    DECLARE_MESSAGE_MAP()
};

class CDialogEx : public CDialog
{
    DECLARE_DYNAMIC(CDialogEx)
public:
    explicit CDialogEx(UINT nIDTemplate, CWnd* pParentWnd = nullptr) : CDialog(nIDTemplate, pParentWnd) {}
    explicit CDialogEx(LPCSTR lpszTemplateName, CWnd* pParentWnd = nullptr) : CDialog(lpszTemplateName, pParentWnd) {}
};

// The system's print dialog; in print-setup mode its "Print Setup" form. The object owns
// what the system returns in m_pd: the DEVMODE and DEVNAMES blocks and, with
// PD_RETURNDC, the printer's device context. A context that a later call replaces is
// deleted, and the destructor frees the blocks and the context. Never throws.
class CPrintDialog
{
public:
    explicit CPrintDialog(BOOL bPrintSetupOnly,
                          DWORD dwFlags = PD_ALLPAGES | PD_USEDEVMODECOPIES | PD_NOPAGENUMS | PD_HIDEPRINTTOFILE
                                          | PD_NOSELECTION,
                          CWnd* pParentWnd = nullptr);
    ~CPrintDialog();
    CPrintDialog(const CPrintDialog&) = delete;
    CPrintDialog& operator=(const CPrintDialog&) = delete;

    // Shows the dialog, owned by the parent or else the application's main window: IDOK
    // with m_pd holding the choice, IDCANCEL when cancelled or when it could not be shown
    // (CommDlgExtendedError tells which), the context then unchanged. While
    // PD_RETURNDEFAULT is set (after GetDefaults) it shows nothing.
    INT_PTR DoModal();
    // The default printer, its settings and (with PD_RETURNDC) a device context for it,
    // without a dialog; PD_RETURNDEFAULT stays set in m_pd.Flags. FALSE when there is no
    // default printer. The system refuses it (PDERR_RETDEFFAILURE) while m_pd holds
    // settings blocks, so it is called once, before anything else fills them.
    BOOL GetDefaults();
    // The context of the last successful call; NULL before one. The object keeps it.
    HDC GetPrinterDC() const { return m_pd.hDC; }

    PRINTDLGA m_pd;

private:
    BOOL RunPrintDlg();
    CWnd* m_pParentWnd;
};
