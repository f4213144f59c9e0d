/*
 * Implements the document view, its scrolling subclass and the printing record CPrintInfo. A view
 * joins its document when its window is created from a create context, and leaves it in its
 * destructor. Painting and printing both go through OnPrepareDC and OnDraw. OnFilePrint gets a
 * printer DC from OnPreparePrinting, then loops over pages with OnPrepareDC, StartPage, OnPrint
 * and EndPage until the range ends or m_bContinuePrinting turns false. CScrollView keeps total,
 * page and line sizes, sizes the bars from them in UpdateBars, and turns scroll messages into
 * clamped moves through OnScroll, OnScrollBy and ClampScroll.
 */
#include <algorithm>
#include <climits>
#include <cstdlib>

#include "clinternal.h"

#include "clapp.h"
#include "cldoc.h"

IMPLEMENT_DYNAMIC(CView, CWnd)
IMPLEMENT_DYNAMIC(CScrollView, CView)

// ---------------------------------------------------------------------------------
// CPrintInfo

CPrintInfo::CPrintInfo() : m_pd()
{
    // The range 1..0xFFFF is the no-page-count default that CView::OnPrepareDC checks in order to
    // stop after page one.
    m_pd.lStructSize = sizeof m_pd;
    m_pd.nMinPage = 1;
    m_pd.nMaxPage = 0xFFFF;
    m_pd.nFromPage = 1;
    m_pd.nToPage = 0xFFFF;
}

CPrintInfo::~CPrintInfo()
{
    // The DC is deleted whenever it is still held. The device-mode and device-name blocks are
    // freed only when this record owns them, and DoPreparePrinting clears that flag when it
    // borrows the application's blocks.
    if (m_pd.hDC != nullptr)
        ::DeleteDC(m_pd.hDC);
    if (m_bOwnDevHandles) {
        if (m_pd.hDevMode != nullptr)
            ::GlobalFree(m_pd.hDevMode);
        if (m_pd.hDevNames != nullptr)
            ::GlobalFree(m_pd.hDevNames);
    }
}

UINT CPrintInfo::GetFromPage() const
{
    // Without PD_PAGENUMS the user chose all pages, so the range is the min..max limits.
    return (m_pd.Flags & PD_PAGENUMS) ? m_pd.nFromPage : m_pd.nMinPage;
}

UINT CPrintInfo::GetToPage() const
{
    return (m_pd.Flags & PD_PAGENUMS) ? m_pd.nToPage : m_pd.nMaxPage;
}

// ---------------------------------------------------------------------------------
// CView

BEGIN_MESSAGE_MAP(CView, CWnd)
    ON_WM_CREATE()
    ON_WM_DESTROY()
    ON_WM_PAINT()
    ON_WM_MOUSEACTIVATE()
    ON_MESSAGE(WM_INITIALUPDATE, &CView::OnInitialUpdateMessage)
END_MESSAGE_MAP()

CView::~CView()
{
    // Leaving the document here keeps it from holding a pointer to a destroyed view.
    if (m_pDocument != nullptr)
        m_pDocument->RemoveView(this);
}

BOOL CView::PreCreateWindow(CREATESTRUCT& cs)
{
    // A null class gets the shared frame-or-view class, which paints a window-colour background; a
    // failed registration fails the creation.
    if (cs.lpszClass == nullptr)
        cs.lpszClass = AfxFrameOrViewClassName();
    // The border a frame asks for is drawn as a sunken client edge.
    if (cs.style & WS_BORDER) {
        cs.style &= ~WS_BORDER;
        cs.dwExStyle |= WS_EX_CLIENTEDGE;
    }
    return cs.lpszClass != nullptr;
}

void CView::PostNcDestroy()
{
    // Views are heap objects and delete themselves after their window's last message.
    delete this;
}

int CView::OnCreate(LPCREATESTRUCT lpCreateStruct)
{
    if (CWnd::OnCreate(lpCreateStruct) == -1)
        return -1;
    // lpCreateParams is read as a CCreateContext, so whoever creates a view must pass one or null.
    CCreateContext* pContext = static_cast<CCreateContext*>(lpCreateStruct->lpCreateParams);
    if (pContext != nullptr && pContext->m_pCurrentDoc != nullptr)
        pContext->m_pCurrentDoc->AddView(this);
    return 0;
}

void CView::OnDestroy()
{
    CFrameWnd* pFrame = GetParentFrame();
    // A frame whose active view is being destroyed is reset, so it keeps no pointer to the view.
    if (pFrame != nullptr && pFrame->GetActiveView() == this)
        pFrame->SetActiveView(nullptr, FALSE);
    CWnd::OnDestroy();
}

void CView::OnPaint()
{
    CPaintDC dc(this);
    // OnPrepareDC runs before OnDraw so that the mapping mode and scroll origin apply to screen
    // painting as well as printing.
    OnPrepareDC(&dc);
    OnDraw(&dc);
}

int CView::OnMouseActivate(CWnd* pDesktopWnd, UINT nHitTest, UINT message)
{
    int result = CWnd::OnMouseActivate(pDesktopWnd, nHitTest, message);
    // When the base refuses activation, the view neither becomes active nor takes the focus.
    if (result == MA_NOACTIVATE || result == MA_NOACTIVATEANDEAT)
        return result;
    // A click makes the view the frame's active one and gives it the keyboard.
    if (CFrameWnd* pFrame = GetParentFrame()) {
        if (pFrame->GetActiveView() != this)
            pFrame->SetActiveView(this);
    }
    if (::GetFocus() != m_hWnd)
        SetFocus();
    return result;
}

LRESULT CView::OnInitialUpdateMessage(WPARAM, LPARAM)
{
    OnInitialUpdate();
    return 0;
}

void CView::OnInitialUpdate()
{
    // The initial update is a full update with no sender or hint, which repaints the whole view.
    OnUpdate(nullptr, 0, nullptr);
}

void CView::OnUpdate(CView*, LPARAM, CObject*)
{
    Invalidate(TRUE);
}

void CView::OnActivateView(BOOL bActivate, CView* pActivateView, CView*)
{
    // The view takes the focus when its top-level window is the active one.
    if (bActivate && pActivateView == this && m_hWnd != nullptr) {
        CWnd* pTop = GetTopLevelParent();
        if (pTop != nullptr && ::GetForegroundWindow() == pTop->m_hWnd)
            SetFocus();
    }
}

void CView::OnPrepareDC(CDC*, CPrintInfo* pInfo)
{
    // Without a known page count the job is one page long.
    if (pInfo != nullptr && pInfo->GetMaxPage() == 0xFFFF)
        pInfo->m_bContinuePrinting = pInfo->m_nCurPage == 1;
}

void CView::OnBeginPrinting(CDC*, CPrintInfo*)
{
}

void CView::OnPrint(CDC* pDC, CPrintInfo*)
{
    OnDraw(pDC);
}

void CView::OnEndPrinting(CDC*, CPrintInfo*)
{
}

BOOL CView::OnCmdMsg(UINT nID, int nCode, void* pExtra, AFX_CMDHANDLERINFO* pHandlerInfo)
{
    if (CWnd::OnCmdMsg(nID, nCode, pExtra, pHandlerInfo))
        return TRUE;
    // Commands that neither the view nor its bases handle are offered to the document.
    return m_pDocument != nullptr && m_pDocument->OnCmdMsg(nID, nCode, pExtra, pHandlerInfo);
}

namespace {

// A DC for the printer the application's settings name, when they name one.
HDC CreateDCFromSettings(HGLOBAL hDevNames, HGLOBAL hDevMode)
{
    // Without device names there is no printer to open, and the caller fails the print.
    if (hDevNames == nullptr)
        return nullptr;
    const DEVNAMES* names = static_cast<const DEVNAMES*>(::GlobalLock(hDevNames));
    if (names == nullptr)
        return nullptr;
    const char* base = reinterpret_cast<const char*>(names);
    const DEVMODEA* mode = hDevMode != nullptr ? static_cast<const DEVMODEA*>(::GlobalLock(hDevMode)) : nullptr;
    // DEVNAMES holds offsets, counted from its own start, to the driver, device and port strings.
    HDC hDC = ::CreateDCA(base + names->wDriverOffset, base + names->wDeviceOffset, base + names->wOutputOffset, mode);
    // Both blocks stay locked only while CreateDCA reads them.
    if (mode != nullptr)
        ::GlobalUnlock(hDevMode);
    ::GlobalUnlock(hDevNames);
    return hDC;
}

} // namespace

BOOL CView::DoPreparePrinting(CPrintInfo* pInfo)
{
    CWinApp* pApp = AfxGetApp();
    PRINTDLGA& pd = pInfo->m_pd;
    CWnd* pTop = GetTopLevelParent();
    pd.hwndOwner = pTop != nullptr ? pTop->m_hWnd : nullptr;
    if (pApp != nullptr) {
        // The application's printer settings are lent to the dialog, so this record must not free
        // them.
        pd.hDevMode = pApp->m_hDevMode;
        pd.hDevNames = pApp->m_hDevNames;
        pInfo->m_bOwnDevHandles = FALSE;
    }
    // The default printer dialog refuses settings it is given, so a direct print with
    // settings opens their printer itself.
    if (pInfo->m_bDirect && pd.hDevNames != nullptr) {
        pd.hDC = CreateDCFromSettings(pd.hDevNames, pd.hDevMode);
        return pd.hDC != nullptr;
    }
    // PD_RETURNDC asks the dialog for a DC; PD_RETURNDEFAULT returns the default printer's DC
    // without showing the dialog.
    pd.Flags |= PD_RETURNDC | PD_USEDEVMODECOPIESANDCOLLATE | PD_NOSELECTION;
    if (pInfo->m_bDirect)
        pd.Flags |= PD_RETURNDEFAULT;
    BOOL ok = ::PrintDlgA(&pd);
    // The dialog may replace the handles, so they are written back to keep the application's
    // settings current.
    if (pApp != nullptr) {
        pApp->m_hDevMode = pd.hDevMode;
        pApp->m_hDevNames = pd.hDevNames;
    }
    // Success needs both a confirmed dialog and a DC.
    return ok && pd.hDC != nullptr;
}

void CView::OnFilePrint()
{
    CPrintInfo info;
    // The command ID of the message being handled tells a direct print apart from one that goes
    // through the dialog.
    const MSG& current = AfxGetThreadState().lastSentMsg;
    if (current.message == WM_COMMAND && LOWORD(current.wParam) == ID_FILE_PRINT_DIRECT)
        info.m_bDirect = TRUE;
    if (!OnPreparePrinting(&info))
        return;
    CDC dc;
    dc.Attach(info.m_pd.hDC);
    // Clearing the handle in info keeps the CPrintInfo destructor from deleting the DC that dc now
    // holds.
    info.m_pd.hDC = nullptr;
    dc.m_bPrinting = TRUE;
    CString title = m_pDocument != nullptr ? m_pDocument->GetTitle() : CString();
    // A failed StartDoc returns before any begin-printing or end-printing call.
    if (dc.StartDoc(title) <= 0)
        return;
    OnBeginPrinting(&dc, &info);
    bool ok = true;
    const UINT last = info.GetToPage();
    // last is read once before the loop, and m_nCurPage runs from the first page up to it; with
    // PD_PAGENUMS, 2 and 4, pages 2, 3 and 4 print.
    for (info.m_nCurPage = info.GetFromPage(); info.m_nCurPage <= last; ++info.m_nCurPage) {
        OnPrepareDC(&dc, &info);
        if (!info.m_bContinuePrinting)
            break;
        if (dc.StartPage() <= 0) {
            ok = false;
            break;
        }
        // Each page's drawing rectangle is the printable area in device pixels.
        info.m_rectDraw.SetRect(0, 0, dc.GetDeviceCaps(HORZRES), dc.GetDeviceCaps(VERTRES));
        OnPrint(&dc, &info);
        if (dc.EndPage() <= 0) {
            ok = false;
            break;
        }
    }
    // OnEndPrinting runs whether or not the pages succeeded; a failed StartPage or EndPage aborts
    // the job instead of ending it.
    OnEndPrinting(&dc, &info);
    if (ok)
        dc.EndDoc();
    else
        dc.AbortDoc();
}

void CView::OnFilePrintPreview()
{
    // Preview prints as a normal print.
    OnFilePrint();
}

// ---------------------------------------------------------------------------------
// CScrollView

const SIZE CScrollView::sizeDefault = {0, 0};

BEGIN_MESSAGE_MAP(CScrollView, CView)
    ON_WM_SIZE()
    ON_WM_HSCROLL()
    ON_WM_VSCROLL()
END_MESSAGE_MAP()

void CScrollView::SetScrollSizes(int nMapMode, SIZE sizeTotal, const SIZE& sizePage, const SIZE& sizeLine)
{
    // Only absolute sizes are kept for scrolling, and no mapping-mode conversion is applied, so
    // logical and device sizes share their magnitude.
    m_nMapMode = nMapMode;
    m_totalLog = sizeTotal;
    m_totalDev = CSize(std::abs(static_cast<int>(sizeTotal.cx)), std::abs(static_cast<int>(sizeTotal.cy)));
    m_pageDev = sizePage;
    m_lineDev = sizeLine;
    if (m_pageDev.cx == 0)
        m_pageDev.cx = m_totalDev.cx / 10;
    if (m_pageDev.cy == 0)
        m_pageDev.cy = m_totalDev.cy / 10;
    if (m_lineDev.cx == 0)
        m_lineDev.cx = m_pageDev.cx / 10;
    if (m_lineDev.cy == 0)
        m_lineDev.cy = m_pageDev.cy / 10;
    // Before the window exists the sizes are only stored.
    if (m_hWnd != nullptr)
        UpdateBars();
}

void CScrollView::GetDeviceScrollSizes(int& nMapMode, SIZE& sizeTotal, SIZE& sizePage, SIZE& sizeLine) const
{
    nMapMode = m_nMapMode;
    sizeTotal = m_totalDev;
    sizePage = m_pageDev;
    sizeLine = m_lineDev;
}

CPoint CScrollView::GetDeviceScrollPosition() const
{
    // Positions come from the scroll bars themselves, not from a stored field.
    return CPoint(GetScrollPos(SB_HORZ), GetScrollPos(SB_VERT));
}

CPoint CScrollView::GetScrollPosition() const
{
    return GetDeviceScrollPosition();
}

void CScrollView::ScrollToPosition(POINT pt)
{
    ScrollToDevicePosition(pt);
}

void CScrollView::ScrollToDevicePosition(POINT ptDev)
{
    // The target clamps to 0..limit on each axis, and the window scrolls by the difference; going
    // from 100 to 40 moves the content 60 to the right.
    const int x = std::max(0, std::min(static_cast<int>(ptDev.x), GetScrollLimit(SB_HORZ)));
    const int y = std::max(0, std::min(static_cast<int>(ptDev.y), GetScrollLimit(SB_VERT)));
    const int xOrig = GetScrollPos(SB_HORZ);
    const int yOrig = GetScrollPos(SB_VERT);
    SetScrollPos(SB_HORZ, x);
    SetScrollPos(SB_VERT, y);
    ScrollWindow(xOrig - x, yOrig - y);
}

void CScrollView::UpdateBars()
{
    // m_bInsideUpdate blocks re-entry, because showing or hiding a bar resizes the client area,
    // which sends WM_SIZE and so calls UpdateBars again.
    if (m_bInsideUpdate || m_hWnd == nullptr)
        return;
    m_bInsideUpdate = TRUE;
    CRect rc;
    GetClientRect(&rc);
    const DWORD style = GetStyle();
    const CSize bar(::GetSystemMetrics(SM_CXVSCROLL), ::GetSystemMetrics(SM_CYHSCROLL));
    // The client area as it would be without scroll bars.
    CSize full = rc.Size();
    if (style & WS_VSCROLL)
        full.cx += bar.cx;
    if (style & WS_HSCROLL)
        full.cy += bar.cy;
    // With 17-pixel bars, a 300x200 bar-free area and a total of 320x190 needs a horizontal bar.
    // That leaves 183 rows, so 190 then needs a vertical bar too, and avail becomes 283x183.
    bool needH = m_totalDev.cx > full.cx;
    bool needV = m_totalDev.cy > full.cy;
    // One bar takes room from the other direction.
    if (needH && !needV && m_totalDev.cy > full.cy - bar.cy)
        needV = true;
    if (needV && !needH && m_totalDev.cx > full.cx - bar.cx)
        needH = true;
    CSize avail = full;
    if (needV)
        avail.cx -= bar.cx;
    if (needH)
        avail.cy -= bar.cy;
    // avail never goes negative, even for a client area smaller than the bars.
    avail.cx = std::max<LONG>(avail.cx, 0);
    avail.cy = std::max<LONG>(avail.cy, 0);

    const CPoint pos = GetDeviceScrollPosition();
    // The position clamps so the last page stays full: a total of 1000 with avail 200 allows at
    // most 800, and an axis without a bar goes back to 0.
    const CPoint newPos(needH ? std::min<int>(pos.x, m_totalDev.cx - avail.cx) : 0,
                        needV ? std::min<int>(pos.y, m_totalDev.cy - avail.cy) : 0);

    SCROLLINFO info = {};
    info.fMask = SIF_PAGE | SIF_RANGE | SIF_POS;
    // nMax is the total minus one and nPage the visible size, so GetScrollLimit yields total -
    // avail.
    info.nMax = needH ? m_totalDev.cx - 1 : 0;
    info.nPage = needH ? static_cast<UINT>(avail.cx) : 0;
    info.nPos = newPos.x;
    SetScrollInfo(SB_HORZ, &info, TRUE);
    info.nMax = needV ? m_totalDev.cy - 1 : 0;
    info.nPage = needV ? static_cast<UINT>(avail.cy) : 0;
    info.nPos = newPos.y;
    SetScrollInfo(SB_VERT, &info, TRUE);
    EnableScrollBarCtrl(SB_HORZ, needH);
    EnableScrollBarCtrl(SB_VERT, needV);
    // The content scrolls by whatever position change the clamp caused, so drawing stays in step
    // with the bars.
    if (newPos != pos)
        ScrollWindow(pos.x - newPos.x, pos.y - newPos.y);
    m_bInsideUpdate = FALSE;
}

void CScrollView::OnSize(UINT nType, int cx, int cy)
{
    CView::OnSize(nType, cx, cy);
    UpdateBars();
}

void CScrollView::OnHScroll(UINT nSBCode, UINT nPos, CScrollBar* pScrollBar)
{
    // A scroll-bar control of the view's own content is not the view's scroll bar.
    if (pScrollBar != nullptr && pScrollBar != GetScrollBarCtrl(SB_HORZ))
        return;
    // The unused byte is 0xFF, which matches no SB_ code, so ScrollTarget keeps that axis where it
    // is.
    OnScroll(MAKEWORD(nSBCode, 0xFF), nPos);
}

void CScrollView::OnVScroll(UINT nSBCode, UINT nPos, CScrollBar* pScrollBar)
{
    if (pScrollBar != nullptr && pScrollBar != GetScrollBarCtrl(SB_VERT))
        return;
    OnScroll(MAKEWORD(0xFF, nSBCode), nPos);
}

namespace {

int ScrollTarget(const CScrollView* pView, int nBar, UINT code, int pos, int line, int page)
{
    switch (code) {
    case SB_TOP:
        return 0;
    case SB_BOTTOM:
        // INT_MAX means the far end; ClampScroll adds it in 64 bits, so it clamps to the limit
        // instead of overflowing.
        return INT_MAX;
    case SB_LINEUP:
        return pos - line;
    case SB_LINEDOWN:
        return pos + line;
    case SB_PAGEUP:
        return pos - page;
    case SB_PAGEDOWN:
        return pos + page;
    case SB_THUMBTRACK: {
        // The tracking position is 32 bits wide, the message's only 16.
        SCROLLINFO info = {};
        pView->GetScrollInfo(nBar, &info, SIF_TRACKPOS);
        return info.nTrackPos;
    }
    default:
        // SB_THUMBPOSITION, SB_ENDSCROLL and the 0xFF filler keep the current position.
        return pos;
    }
}

} // namespace

BOOL CScrollView::OnScroll(UINT nScrollCode, UINT, BOOL bDoScroll)
{
    // Each axis turns its code into a target position, and OnScrollBy receives the difference as
    // the scroll amount.
    const int xOrig = GetScrollPos(SB_HORZ);
    const int yOrig = GetScrollPos(SB_VERT);
    const int x = ScrollTarget(this, SB_HORZ, LOBYTE(nScrollCode), xOrig, m_lineDev.cx, m_pageDev.cx);
    const int y = ScrollTarget(this, SB_VERT, HIBYTE(nScrollCode), yOrig, m_lineDev.cy, m_pageDev.cy);
    BOOL bResult = OnScrollBy(CSize(x - xOrig, y - yOrig), bDoScroll);
    // UpdateWindow repaints the exposed strip before the next scroll message arrives.
    if (bResult && bDoScroll)
        UpdateWindow();
    return bResult;
}

BOOL CScrollView::ClampScroll(CSize sizeScroll, CPoint& position) const
{
    const DWORD style = GetStyle();
    CScrollBar* pBar = GetScrollBarCtrl(SB_VERT);
    // An axis does not scroll when its bar control is disabled, or when there is no control and
    // the style has no bar either.
    if ((pBar != nullptr && !pBar->IsWindowEnabled()) || (pBar == nullptr && !(style & WS_VSCROLL)))
        sizeScroll.cy = 0;
    pBar = GetScrollBarCtrl(SB_HORZ);
    if ((pBar != nullptr && !pBar->IsWindowEnabled()) || (pBar == nullptr && !(style & WS_HSCROLL)))
        sizeScroll.cx = 0;

    const int xOrig = GetScrollPos(SB_HORZ);
    const int yOrig = GetScrollPos(SB_VERT);
    // 64-bit sums keep a delta such as INT_MAX - pos from overflowing before the clamp to
    // 0..limit.
    const int64_t xWanted = static_cast<int64_t>(xOrig) + sizeScroll.cx;
    const int64_t yWanted = static_cast<int64_t>(yOrig) + sizeScroll.cy;
    position.x = static_cast<int>(std::max<int64_t>(0, std::min<int64_t>(xWanted, GetScrollLimit(SB_HORZ))));
    position.y = static_cast<int>(std::max<int64_t>(0, std::min<int64_t>(yWanted, GetScrollLimit(SB_VERT))));
    // TRUE only when clamping still leaves a real move on some axis.
    return position.x != xOrig || position.y != yOrig;
}

void CScrollView::SetScrollPositions(POINT position)
{
    if (position.x != GetScrollPos(SB_HORZ))
        SetScrollPos(SB_HORZ, position.x);
    if (position.y != GetScrollPos(SB_VERT))
        SetScrollPos(SB_VERT, position.y);
}

BOOL CScrollView::OnScrollBy(CSize sizeScroll, BOOL bDoScroll)
{
    const CPoint orig(GetScrollPos(SB_HORZ), GetScrollPos(SB_VERT));
    CPoint pos;
    // Nothing moves if the clamped position equals the current one; with bDoScroll FALSE the call
    // only reports whether a scroll would happen.
    if (!ClampScroll(sizeScroll, pos))
        return FALSE;
    if (bDoScroll) {
        // The window content moves first, and the bars then follow to the new positions.
        ScrollWindow(orig.x - pos.x, orig.y - pos.y);
        SetScrollPositions(pos);
    }
    return TRUE;
}

void CScrollView::OnPrepareDC(CDC* pDC, CPrintInfo* pInfo)
{
    CView::OnPrepareDC(pDC, pInfo);
    pDC->SetMapMode(m_nMapMode);
    if (!pDC->IsPrinting()) {
        const CPoint pos = GetDeviceScrollPosition();
        // On screen the origin shifts by the scroll position, so OnDraw draws in document
        // coordinates; when printing, the origin stays at the page corner.
        pDC->SetViewportOrg(-pos.x, -pos.y);
    }
}
