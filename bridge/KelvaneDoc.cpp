/*
 * Gives the MDI child frame, the document and the view their runtime classes and message maps. The
 * view paints the document's DIB at its own size from the top-left corner. Its scroll range
 * follows the DIB's width and height, set each time the view is updated. The printing hooks add
 * nothing to the base class.
 */
#include "KelvaneDoc.h"

IMPLEMENT_DYNCREATE(CChildFrame, CMDIChildWnd)

BEGIN_MESSAGE_MAP(CChildFrame, CMDIChildWnd)
END_MESSAGE_MAP()

BOOL CChildFrame::PreCreateWindow(CREATESTRUCT& cs)
{
    return CMDIChildWnd::PreCreateWindow(cs);
}

IMPLEMENT_DYNCREATE(CKelvaneDoc, CDocument)

BEGIN_MESSAGE_MAP(CKelvaneDoc, CDocument)
END_MESSAGE_MAP()

IMPLEMENT_DYNCREATE(CKelvaneView, CScrollView)

BEGIN_MESSAGE_MAP(CKelvaneView, CScrollView)
    ON_COMMAND(ID_FILE_PRINT, &CView::OnFilePrint)
    ON_COMMAND(ID_FILE_PRINT_DIRECT, &CView::OnFilePrint)
    ON_COMMAND(ID_FILE_PRINT_PREVIEW, &CView::OnFilePrintPreview)
END_MESSAGE_MAP()

void CKelvaneView::OnDraw(CDC* pDC)
{
    CDIB& dib = GetDocument()->Dib();
    // An empty document draws nothing: Draw needs a block, and a zero size has nothing to show.
    if (dib.HasBlock() && dib.Width() != 0 && dib.Height() != 0)
        dib.Draw(pDC->GetSafeHdc(), 0, 0, dib.Width(), dib.Height());
}

void CKelvaneView::OnInitialUpdate()
{
    // A first scroll size, set before the base class initialises the view.
    SetScrollSizes(MM_TEXT, CSize(100, 100));
    CScrollView::OnInitialUpdate();
    // Sets the scroll range from the DIB; with no DIB it becomes 0 by 0.
    OnUpdate(nullptr, 0, nullptr);
}

void CKelvaneView::OnUpdate(CView*, LPARAM, CObject*)
{
    CDIB& dib = GetDocument()->Dib();
    // The range grows and shrinks with the DIB, so the whole bitmap can be scrolled into view.
    SetScrollSizes(MM_TEXT, CSize(dib.Width(), dib.Height()));
}

BOOL CKelvaneView::PreCreateWindow(CREATESTRUCT& cs)
{
    return CScrollView::PreCreateWindow(cs);
}

BOOL CKelvaneView::OnPreparePrinting(CPrintInfo* pInfo)
{
    return DoPreparePrinting(pInfo);
}

void CKelvaneView::OnBeginPrinting(CDC*, CPrintInfo*)
{
}

void CKelvaneView::OnEndPrinting(CDC*, CPrintInfo*)
{
}
