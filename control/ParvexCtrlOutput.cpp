// The multi-page output: every page of the page list as one multi-page TIFF or PDF file,
// or as one numbered file per page.
#include "ParvexCtrl.h"

#include "ScanImage.h"
#include "ScribbleView.h"

// Document pages render by their own page of the document, whatever their place in the
// list after deletions.
int CParvexCtrl::PreparePdfPages()
{
    CScribbleView* viewer = GetViewer();
    if (viewer == nullptr || viewer->m_pages.IsEmpty())
        return 0;
    for (POSITION pos = viewer->m_pages.GetHeadPosition(); pos != nullptr;)
        viewer->RenderPendingPage(static_cast<CScanImage*>(viewer->m_pages.GetNext(pos)));
    return 1;
}
