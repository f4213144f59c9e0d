/*
 * Wraps the common print dialog around one PRINTDLGA structure that the object owns. The
 * constructor sets defaults of pages 1 to 0xFFFF and one copy, DoModal and GetDefaults both run
 * the dialog through RunPrintDlg, and the destructor frees whatever context and device handles the
 * structure holds at the end.
 */
#include "clinternal.h"

#include "clapp.h"
#include "cldlg.h"

CPrintDialog::CPrintDialog(BOOL bPrintSetupOnly, DWORD dwFlags, CWnd* pParentWnd) : m_pd(), m_pParentWnd(pParentWnd)
{
    m_pd.lStructSize = sizeof m_pd;
    m_pd.Flags = dwFlags;
    if (bPrintSetupOnly)
        m_pd.Flags |= PD_PRINTSETUP;
    m_pd.nMinPage = 1;
    m_pd.nMaxPage = 0xFFFF;
    m_pd.nFromPage = 1;
    m_pd.nToPage = 0xFFFF;
    m_pd.nCopies = 1;
}

CPrintDialog::~CPrintDialog()
{
    if (m_pd.hDC != nullptr)
        ::DeleteDC(m_pd.hDC);
    if (m_pd.hDevMode != nullptr)
        ::GlobalFree(m_pd.hDevMode);
    if (m_pd.hDevNames != nullptr)
        ::GlobalFree(m_pd.hDevNames);
}

INT_PTR CPrintDialog::DoModal()
{
    HWND hOwner = m_pParentWnd != nullptr ? m_pParentWnd->m_hWnd : nullptr;
    // Without a parent window, the main window's top-level parent becomes the owner.
    if (hOwner == nullptr) {
        CWnd* pMain = AfxGetMainWnd();
        if (pMain != nullptr && pMain->m_hWnd != nullptr)
            hOwner = pMain->GetTopLevelParent()->m_hWnd;
    }
    m_pd.hwndOwner = hOwner;
    return RunPrintDlg() ? IDOK : IDCANCEL;
}

BOOL CPrintDialog::GetDefaults()
{
    // PD_RETURNDEFAULT makes PrintDlg fill in the default printer without showing a dialog; the
    // flag stays set for later calls.
    m_pd.Flags |= PD_RETURNDEFAULT;
    return RunPrintDlg();
}

BOOL CPrintDialog::RunPrintDlg()
{
    // A success hands back a new context and forgets the one it replaces; a failure keeps
    // the one held.
    HDC previous = m_pd.hDC;
    BOOL ok = ::PrintDlgA(&m_pd);
    if (m_pd.hDC == previous)
        return ok;
    if (ok) {
        if (previous != nullptr)
            ::DeleteDC(previous);
    } else {
        if (m_pd.hDC != nullptr)
            ::DeleteDC(m_pd.hDC);
        m_pd.hDC = previous;
    }
    return ok;
}
