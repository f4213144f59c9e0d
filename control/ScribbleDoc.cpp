/*
 * Pen strokes are archived as bounding rectangle, width, colour and points, and each gets its
 * bounds once finished; the document owns its stroke list and deletes the strokes when emptied or
 * destroyed.
 */
#include "ScribbleDoc.h"

IMPLEMENT_SERIAL(CStroke, CObject, 1)

// A short read of the rectangle raises the archive's end-of-file exception.
void CStroke::Serialize(CArchive& ar)
{
    if (ar.IsStoring()) {
        // Width and colour are written and read as 32-bit unsigned values.
        ar << m_boundingRect << static_cast<DWORD>(m_penWidth) << static_cast<DWORD>(m_penColor);
    } else {
        uint32_t width = 0, colour = 0;
        ar >> m_boundingRect >> width >> colour;
        m_penWidth = static_cast<int>(width);
        m_penColor = colour;
    }
    m_points.Serialize(ar);
}

void CStroke::FinishStroke()
{
    if (m_points.GetSize() == 0) {
        ::SetRectEmpty(&m_boundingRect);
        return;
    }
    // Points (5,7) and (2,9) with pen 2 give (2,7,5,9), which is widened to (0,5,7,11).
    RECT rc = {m_points[0].x, m_points[0].y, m_points[0].x, m_points[0].y};
    for (INT_PTR i = 1; i < m_points.GetSize(); ++i) {
        const CPoint& pt = m_points[i];
        rc.left = pt.x < rc.left ? pt.x : rc.left;
        rc.top = pt.y < rc.top ? pt.y : rc.top;
        rc.right = pt.x > rc.right ? pt.x : rc.right;
        rc.bottom = pt.y > rc.bottom ? pt.y : rc.bottom;
    }
    ::InflateRect(&rc, m_penWidth, m_penWidth);
    m_boundingRect = rc;
}

IMPLEMENT_DYNCREATE(CScribbleDoc, CDocument)

BEGIN_MESSAGE_MAP(CScribbleDoc, CDocument)
END_MESSAGE_MAP()

CScribbleDoc::CScribbleDoc()
{
    m_pen.CreatePen(PS_SOLID, m_penWidth, m_penColor);
}

CScribbleDoc::~CScribbleDoc()
{
    DeleteContents();
}

void CScribbleDoc::Serialize(CArchive& ar)
{
    m_strokeList.Serialize(ar);
}

void CScribbleDoc::DeleteContents()
{
    while (!m_strokeList.IsEmpty())
        delete m_strokeList.RemoveHead();
    CDocument::DeleteContents();
}

void CScribbleDoc::FinishStroke(CStroke* pStroke, CView* pView)
{
    pStroke->FinishStroke();
    // pView is passed as the sender, so every other view is updated but pView is not.
    UpdateAllViews(pView, 0, pStroke);
}
