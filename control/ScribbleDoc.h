// The control's document. Pages live in the viewer; the document keeps only a list of
// pen strokes, which nothing in the control produces yet.
#pragma once

#include "cldoc.h"

// One pen stroke: its points, bounding rectangle, pen width and colour.
class CStroke : public CObject
{
    DECLARE_SERIAL(CStroke)
public:
    CStroke() = default;
    void Serialize(CArchive& ar) override;
    // The smallest rectangle holding every point, widened by the pen on each side.
    void FinishStroke();

    CArray<CPoint, CPoint> m_points;
    RECT m_boundingRect = {};
    int m_penWidth = 0;
    COLORREF m_penColor = 0;
};

class CScribbleDoc : public CDocument
{
    DECLARE_DYNCREATE(CScribbleDoc)
public:
    CScribbleDoc();
    ~CScribbleDoc() override;

    void Serialize(CArchive& ar) override;
    void DeleteContents() override;
    // Completes a stroke ended in pView and tells the other views.
    virtual void FinishStroke(CStroke* pStroke, CView* pView);

    CSize m_documentSize{2000, 2000};
    int m_penWidth = 2;
    COLORREF m_penColor = 0;
    CPen m_pen;
    CTypedPtrList<CObList, CStroke*> m_strokeList{10};

protected:
    DECLARE_MESSAGE_MAP()
};
