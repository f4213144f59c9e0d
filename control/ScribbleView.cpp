#include "ScribbleView.h"

IMPLEMENT_DYNCREATE(CScribbleView, CScrollView)

BEGIN_MESSAGE_MAP(CScribbleView, CScrollView)
END_MESSAGE_MAP()

CScribbleView::~CScribbleView()
{
    if (m_grabCursor != nullptr)
        ::DestroyCursor(m_grabCursor);
}

void CScribbleView::OnInitialUpdate()
{
    SetScrollSizes(MM_TEXT, CSize(0, 0));
    CScrollView::OnInitialUpdate();
}

void CScribbleView::OnDraw(CDC*)
{
}
