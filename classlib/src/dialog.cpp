/*
 * Runs modal dialogs from resource templates. DoModal hooks window creation so that the dialog's
 * window binds to this object. The dialog manager's procedure then forwards only WM_INITDIALOG, to
 * OnInitDialog, while the OK and Cancel commands reach OnOK and OnCancel through the message map.
 * UpdateData runs DoDataExchange in either direction and turns a thrown library exception into
 * FALSE, so OnOK keeps the dialog open when validation fails.
 */
#include "clinternal.h"

#include "clapp.h"
#include "cldlg.h"

IMPLEMENT_DYNAMIC(CDialog, CWnd)
IMPLEMENT_DYNAMIC(CDialogEx, CDialog)

BEGIN_MESSAGE_MAP(CDialog, CWnd)
    ON_COMMAND(IDOK, &CDialog::OnOK)
    ON_COMMAND(IDCANCEL, &CDialog::OnCancel)
END_MESSAGE_MAP()

namespace {

// The dialog manager's procedure: it only starts the dialog; every other message has
// passed through the object's message map already.
INT_PTR CALLBACK AfxDlgProc(HWND hWnd, UINT message, WPARAM, LPARAM)
{
    if (message != WM_INITDIALOG)
        return FALSE;
    CWnd* pWnd = CWnd::FromHandlePermanent(hWnd);
    if (pWnd == nullptr || !pWnd->IsKindOf(RUNTIME_CLASS(CDialog)))
        return TRUE;
    // An exception from OnInitDialog ends the dialog with -1 as the DoModal result instead of
    // escaping into the dialog manager.
    try {
        return static_cast<CDialog*>(pWnd)->OnInitDialog();
    } catch (CException* e) {
        e->Delete();
    } catch (...) {
    }
    ::EndDialog(hWnd, -1);
    return FALSE;
}

} // namespace

CDialog::CDialog(UINT nIDTemplate, CWnd* pParentWnd)
    : m_nIDHelp(nIDTemplate), m_lpszTemplateName(nullptr), m_nIDTemplate(nIDTemplate), m_pParentWnd(pParentWnd)
{
}

CDialog::CDialog(LPCSTR lpszTemplateName, CWnd* pParentWnd)
    : m_lpszTemplateName(lpszTemplateName), m_nIDTemplate(0), m_pParentWnd(pParentWnd)
{
}

INT_PTR CDialog::DoModal()
{
    HWND hOwner = m_pParentWnd != nullptr ? m_pParentWnd->m_hWnd : nullptr;
    // Without a parent, the main window's top-level parent owns the dialog; with no main window
    // the dialog has no owner.
    if (hOwner == nullptr) {
        CWnd* pMain = AfxGetMainWnd();
        if (pMain != nullptr && pMain->m_hWnd != nullptr)
            hOwner = pMain->GetTopLevelParent()->m_hWnd;
    }
    LPCSTR lpszTemplate = m_lpszTemplateName != nullptr ? m_lpszTemplateName : MAKEINTRESOURCEA(m_nIDTemplate);
    // The hook is set before the dialog is created, so AfxDlgProc can find this object through
    // FromHandlePermanent when WM_INITDIALOG arrives; it is removed once the modal loop returns.
    AfxHookWindowCreate(this);
    INT_PTR result = ::DialogBoxParamA(AfxGetResourceHandle(), lpszTemplate, hOwner, AfxDlgProc,
                                       reinterpret_cast<LPARAM>(this));
    AfxUnhookWindowCreate();
    return result;
}

BOOL CDialog::OnInitDialog()
{
    UpdateData(FALSE);
    return TRUE;
}

void CDialog::OnOK()
{
    if (UpdateData(TRUE))
        EndDialog(IDOK);
}

void CDialog::OnCancel()
{
    EndDialog(IDCANCEL);
}

void CDialog::DoDataExchange(CDataExchange*)
{
}

BOOL CDialog::UpdateData(BOOL bSaveAndValidate)
{
    CDataExchange dx(this, bSaveAndValidate);
    try {
        DoDataExchange(&dx);
    } catch (CException* e) {
        e->Delete();
        return FALSE;
    }
    return TRUE;
}

void CDialog::EndDialog(int nResult)
{
    ::EndDialog(m_hWnd, nResult);
}
