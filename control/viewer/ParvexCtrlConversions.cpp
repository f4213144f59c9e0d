// The pixel-format conversions of every page, at the shown zoom and adjustments.
#include "ParvexCtrl.h"

#include "ScribbleView.h"

// Every conversion below runs one page loop of the viewer through this helper, which does nothing
// when there is no viewer. After the loop it sets m_pageChanged, so the next OnDraw hands the
// current page to the canvas again through ShowCurrentPage. It then invalidates with erase and
// updates the window at once, so the converted page is on screen before the call returns. The
// lambdas pick ConvertAllPages by its numeric code, or ConvertAllPagesToFormat by a GDI+ pixel
// format.
template <class Convert>
void CParvexCtrl::ConvertViewerPages(Convert convert)
{
    CScribbleView* viewer = GetViewer();
    if (viewer == nullptr)
        return;
    convert(*viewer);
    viewer->m_pageChanged = TRUE;
    viewer->Invalidate(TRUE);
    viewer->UpdateWindow();
}

void CParvexCtrl::ConvertTo1bpp()
{
    AFX_MANAGE_STATE(AfxGetStaticModuleState());
    ConvertViewerPages([](CScribbleView& viewer) { viewer.ConvertAllPages(0); });
}

void CParvexCtrl::ConvertTo4bpp()
{
    AFX_MANAGE_STATE(AfxGetStaticModuleState());
    ConvertViewerPages([](CScribbleView& viewer) { viewer.ConvertAllPages(1); });
}

void CParvexCtrl::ConvertTo8bpp()
{
    AFX_MANAGE_STATE(AfxGetStaticModuleState());
    ConvertViewerPages([](CScribbleView& viewer) { viewer.ConvertAllPages(2); });
}

void CParvexCtrl::ConvertTo8bppGrayScale()
{
    AFX_MANAGE_STATE(AfxGetStaticModuleState());
    // Code 3 is the one conversion that sets the viewer's m_grayPalette; every other conversion
    // clears it.
    ConvertViewerPages([](CScribbleView& viewer) { viewer.ConvertAllPages(3); });
}

void CParvexCtrl::ConvertTo16bppRGB555()
{
    AFX_MANAGE_STATE(AfxGetStaticModuleState());
    ConvertViewerPages([](CScribbleView& viewer) { viewer.ConvertAllPages(4); });
}

void CParvexCtrl::ConvertTo16bppRGB565()
{
    AFX_MANAGE_STATE(AfxGetStaticModuleState());
    ConvertViewerPages([](CScribbleView& viewer) { viewer.ConvertAllPages(5); });
}

void CParvexCtrl::ConvertTo24bpp()
{
    AFX_MANAGE_STATE(AfxGetStaticModuleState());
    ConvertViewerPages([](CScribbleView& viewer) { viewer.ConvertAllPagesToFormat(PixelFormat24bppRGB); });
}

void CParvexCtrl::ConvertTo32bpp()
{
    AFX_MANAGE_STATE(AfxGetStaticModuleState());
    ConvertViewerPages([](CScribbleView& viewer) { viewer.ConvertAllPagesToFormat(PixelFormat32bppRGB); });
}

// The 32-bit section carries no alpha channel: the page ends as 32-bit RGB.
void CParvexCtrl::ConvertTo32bppARGB()
{
    AFX_MANAGE_STATE(AfxGetStaticModuleState());
    ConvertViewerPages([](CScribbleView& viewer) { viewer.ConvertAllPagesToFormat(PixelFormat32bppARGB); });
}
