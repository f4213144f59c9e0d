// The page list as the host drives it: load a file into pages, count, select and delete.
#include "ParvexCtrl.h"

#include "ScanImage.h"
#include "ScribbleView.h"

// The document's password and render resolution are taken now: later changes of the
// two properties apply from the next load on.
void CParvexCtrl::LoadImage(LPCTSTR strFileName)
{
    AFX_MANAGE_STATE(AfxGetStaticModuleState());
    CScribbleView* viewer = GetViewer();
    if (viewer == nullptr)
        return;
    m_pageFilePath = strFileName;
    m_isPdf = CScribbleView::IsPdfPath(m_pageFilePath);
    viewer->m_pdfPassword = m_pdfUserPassword;
    viewer->m_pdfRenderDpi = static_cast<short>(m_pdfRenderDPIX);
    viewer->LoadPages();
    viewer->UpdateScrollSizes();
    viewer->Invalidate(TRUE);
}

BOOL CParvexCtrl::DeleteAllPages()
{
    AFX_MANAGE_STATE(AfxGetStaticModuleState());
    if (m_frame == nullptr)
        return FALSE;
    if (CScribbleView* viewer = GetViewer()) {
        viewer->ClearPages();
        ClearShownPage(*viewer);
    }
    return TRUE;
}

BOOL CParvexCtrl::DeletePage(short iPageNo)
{
    AFX_MANAGE_STATE(AfxGetStaticModuleState());
    if (m_frame == nullptr)
        return FALSE;
    if (CScribbleView* viewer = GetViewer()) {
        viewer->DeletePage(iPageNo);
        if (viewer->m_pages.IsEmpty())
            ClearShownPage(*viewer);
    }
    return TRUE;
}

void CParvexCtrl::ClearShownPage(CScribbleView& viewer)
{
    viewer.ClearCanvas();
    viewer.UpdateScrollSizes();
    viewer.Invalidate(TRUE);
}

short CParvexCtrl::GetActivePageNo()
{
    AFX_MANAGE_STATE(AfxGetStaticModuleState());
    CScribbleView* viewer = GetViewer();
    if (viewer == nullptr || viewer->m_pages.IsEmpty() || viewer->m_currentPage == -1)
        return 0;
    return static_cast<short>(viewer->m_currentPage + 1);
}

// A document page not shown before is rendered now, once.
void CParvexCtrl::SetActivePageNo(short iPageNo)
{
    AFX_MANAGE_STATE(AfxGetStaticModuleState());
    CScribbleView* viewer = GetViewer();
    if (viewer == nullptr)
        return;
    const int pageNo = iPageNo < 1 ? 1 : iPageNo;
    CScanImage* page = viewer->PageAt(pageNo - 1);
    if (page == nullptr)
        return;
    if (page->m_pdfPending && page->m_bitmap == nullptr) {
        CWaitCursor wait;
        viewer->RenderPendingPage(page);
    }
    viewer->m_currentPage = pageNo - 1;
    viewer->m_pageChanged = TRUE;
    viewer->Invalidate(TRUE);
    viewer->UpdateWindow();
}

// In direct-scan mode the pages go to files, and the count is of the files written.
short CParvexCtrl::GetTotalPage()
{
    AFX_MANAGE_STATE(AfxGetStaticModuleState());
    CScribbleView* viewer = GetViewer();
    if (viewer == nullptr)
        return 0;
    if (m_directScanEnabled)
        return static_cast<short>(m_directScanFileCount);
    return static_cast<short>(viewer->m_pages.GetCount());
}
