// The MDI skeleton of the bridge: a child frame, a document holding one DIB and a
// scrolling view that paints it. The bridge never opens a document; these give the
// program an ordinary MDI behaviour should its frame be shown.
#pragma once

#include "classlib.h"
#include "Dib.h"

class CChildFrame : public CMDIChildWnd
{
    DECLARE_DYNCREATE(CChildFrame)
public:
    CChildFrame() = default;
    BOOL PreCreateWindow(CREATESTRUCT& cs) override;

protected:
    DECLARE_MESSAGE_MAP()
};

class CKelvaneDoc : public CDocument
{
    DECLARE_DYNCREATE(CKelvaneDoc)
public:
    CKelvaneDoc() = default;
    CDIB& Dib() { return m_dib; }

protected:
    DECLARE_MESSAGE_MAP()

private:
    CDIB m_dib;
};

class CKelvaneView : public CScrollView
{
    DECLARE_DYNCREATE(CKelvaneView)
public:
    CKelvaneView() = default;
    CKelvaneDoc* GetDocument() const { return static_cast<CKelvaneDoc*>(CScrollView::GetDocument()); }

    void OnDraw(CDC* pDC) override;
    void OnInitialUpdate() override;
    void OnUpdate(CView* pSender, LPARAM lHint, CObject* pHint) override;
    BOOL PreCreateWindow(CREATESTRUCT& cs) override;
    BOOL OnPreparePrinting(CPrintInfo* pInfo) override;
    void OnBeginPrinting(CDC* pDC, CPrintInfo* pInfo) override;
    void OnEndPrinting(CDC* pDC, CPrintInfo* pInfo) override;

protected:
    DECLARE_MESSAGE_MAP()
};
