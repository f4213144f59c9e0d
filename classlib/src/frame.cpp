/*
 * Implements a top-level frame window that holds a menu, accelerators, control bars and an active
 * view. LoadFrame takes the title, icon, menu and accelerators from one resource ID and calls
 * Create. Window creation then runs OnCreate, OnCreateFrame, OnCreateClient (which makes the view)
 * and RecalcLayout in that order. Bars in m_listControlBars are laid out from the edges inward,
 * and the pane child fills what is left. Commands go to the view, then the frame, then the
 * application. Closing consults the active document and the application, and PostNcDestroy deletes
 * the object.
 */
#include <algorithm>

#include "clinternal.h"

#include "clapp.h"
#include "cldoc.h"
#include "clframe.h"

IMPLEMENT_DYNCREATE(CFrameWnd, CWnd)

const CRect CFrameWnd::rectDefault(CW_USEDEFAULT, CW_USEDEFAULT, 0, 0);

// Each range entry covers every ID between its bounds, so bar and indicator IDs must be
// contiguous.
BEGIN_MESSAGE_MAP(CFrameWnd, CWnd)
    ON_WM_CREATE()
    ON_WM_DESTROY()
    ON_WM_CLOSE()
    ON_WM_SIZE()
    ON_WM_SETFOCUS()
    ON_WM_INITMENUPOPUP()
    ON_COMMAND_RANGE(ID_VIEW_TOOLBAR, ID_VIEW_STATUS_BAR, &CFrameWnd::OnBarCheck)
    ON_UPDATE_COMMAND_UI_RANGE(ID_VIEW_TOOLBAR, ID_VIEW_STATUS_BAR, &CFrameWnd::OnUpdateControlBarMenu)
    ON_UPDATE_COMMAND_UI_RANGE(ID_INDICATOR_CAPS, ID_INDICATOR_SCRL, &CFrameWnd::OnUpdateKeyIndicator)
END_MESSAGE_MAP()

CFrameWnd::~CFrameWnd()
{
    // Clears each bar's back-pointer, so a bar that outlives the frame does not point at a deleted
    // object.
    for (CControlBar* pBar : m_listControlBars)
        pBar->m_pDockSite = nullptr;
}

// If the menu fails to load, PostNcDestroy deletes this object, so a caller must not touch it
// after FALSE.
BOOL CFrameWnd::Create(LPCTSTR lpszClassName, LPCTSTR lpszWindowName, DWORD dwStyle, const RECT& rect,
                       CWnd* pParentWnd, LPCTSTR lpszMenuName, DWORD dwExStyle, CCreateContext* pContext)
{
    HMENU hMenu = nullptr;
    if (lpszMenuName != nullptr) {
        hMenu = ::LoadMenuA(AfxGetResourceHandle(), lpszMenuName);
        if (hMenu == nullptr) {
            PostNcDestroy();
            return FALSE;
        }
    }
    m_strTitle = lpszWindowName;
    m_hMenuDefault = hMenu;
    // The default rectangle leaves position and size to the system.
    int x = rect.left, y = rect.top, cx = CW_USEDEFAULT, cy = CW_USEDEFAULT;
    // An explicit rectangle becomes a size. Example: (10,20,410,320) gives 400 by 300 at (10,20).
    if (rect.left != CW_USEDEFAULT) {
        cx = rect.right - rect.left;
        cy = rect.bottom - rect.top;
    }
    if (!CreateEx(dwExStyle, lpszClassName, lpszWindowName, dwStyle, x, y, cx, cy,
                  pParentWnd != nullptr ? pParentWnd->m_hWnd : nullptr, hMenu, pContext)) {
        // A window that existed took its menu with it; this object is gone too.
        if (hMenu != nullptr && ::IsMenu(hMenu))
            ::DestroyMenu(hMenu);
        return FALSE;
    }
    return TRUE;
}

// Loads the icon with the frame's resource ID, asks PreCreateWindow for the class it would use,
// and registers a copy of that class carrying the icon. nullptr means Create falls back to the
// default class.
LPCSTR CFrameWnd::GetIconWndClass(DWORD dwDefaultStyle, UINT nIDResource)
{
    HICON hIcon = ::LoadIconA(AfxGetResourceHandle(), MAKEINTRESOURCEA(nIDResource));
    if (hIcon == nullptr)
        return nullptr;
    CREATESTRUCTA cs = {};
    cs.style = static_cast<LONG>(dwDefaultStyle);
    cs.hInstance = AfxGetInstanceHandle();
    PreCreateWindow(cs);
    WNDCLASSA wc = {};
    // A class that already carries the icon (one the frame registered itself) is used as it is.
    if (cs.lpszClass == nullptr || !::GetClassInfoA(AfxGetInstanceHandle(), cs.lpszClass, &wc) || wc.hIcon == hIcon)
        return nullptr;
    return AfxRegisterWndClass(wc.style, wc.hCursor, wc.hbrBackground, hIcon);
}

// The string resource's text up to the first newline becomes the title. For example, "Editor\nDoc"
// gives "Editor". Accelerators load only once creation succeeds.
BOOL CFrameWnd::LoadFrame(UINT nIDResource, DWORD dwDefaultStyle, CWnd* pParentWnd, CCreateContext* pContext)
{
    m_nIDHelp = nIDResource;
    CString title = AfxLoadString(nIDResource);
    int newline = title.Find('\n');
    if (newline >= 0)
        title = title.Left(newline);
    LPCSTR lpszClass = GetIconWndClass(dwDefaultStyle, nIDResource);
    if (!Create(lpszClass, title, dwDefaultStyle, rectDefault, pParentWnd, MAKEINTRESOURCEA(nIDResource), 0,
                pContext))
        return FALSE;
    m_hAccelTable = ::LoadAcceleratorsA(AfxGetResourceHandle(), MAKEINTRESOURCEA(nIDResource));
    // With no create context, the initial-update message goes to every descendant here.
    if (pContext == nullptr)
        SendMessageToDescendants(WM_INITIALUPDATE, 0, 0, TRUE, TRUE);
    return TRUE;
}

// Supplies the default class when none is given; FALSE when no class name is available aborts
// creation.
BOOL CFrameWnd::PreCreateWindow(CREATESTRUCT& cs)
{
    if (cs.lpszClass == nullptr)
        cs.lpszClass = AfxFrameOrViewClassName();
    cs.dwExStyle |= WS_EX_CLIENTEDGE;
    return cs.lpszClass != nullptr;
}

int CFrameWnd::OnCreate(LPCREATESTRUCT lpCreateStruct)
{
    // Takes the create context out of lpCreateParams.
    return OnCreateFrame(lpCreateStruct, static_cast<CCreateContext*>(lpCreateStruct->lpCreateParams));
}

// Base creation runs first, then the client view, then layout, so bars and the pane get positions
// at once; -1 aborts window creation.
int CFrameWnd::OnCreateFrame(LPCREATESTRUCT lpcs, CCreateContext* pContext)
{
    if (CWnd::OnCreate(lpcs) == -1)
        return -1;
    if (!OnCreateClient(lpcs, pContext))
        return -1;
    RecalcLayout();
    return 0;
}

// With no view class there is nothing to create, and that counts as success.
BOOL CFrameWnd::OnCreateClient(LPCREATESTRUCT, CCreateContext* pContext)
{
    if (pContext != nullptr && pContext->m_pNewViewClass != nullptr)
        return CreateView(pContext, AFX_IDW_PANE_FIRST) != nullptr;
    return TRUE;
}

// The view starts with an empty rectangle; RecalcLayout sizes it through its AFX_IDW_PANE_FIRST
// ID.
CWnd* CFrameWnd::CreateView(CCreateContext* pContext, UINT nID)
{
    CWnd* pView = AfxCreateObjectOf<CWnd>(pContext->m_pNewViewClass);
    if (pView == nullptr)
        return nullptr;
    // A view that fails to be created deletes itself.
    if (!pView->Create(nullptr, nullptr, WS_CHILD | WS_VISIBLE | WS_BORDER, CRect(0, 0, 0, 0), this, nID, pContext))
        return nullptr;
    return pView;
}

// Frames delete themselves after their final message, so they must be heap-allocated.
void CFrameWnd::PostNcDestroy()
{
    delete this;
}

// The active view is cleared while the old view is told of deactivation, so that callback sees no
// active view. Passing the current view does nothing.
void CFrameWnd::SetActiveView(CView* pViewNew, BOOL bNotify)
{
    CView* pViewOld = m_pViewActive;
    if (pViewNew == pViewOld)
        return;
    m_pViewActive = nullptr;
    if (bNotify && pViewOld != nullptr)
        pViewOld->OnActivateView(FALSE, pViewNew, pViewOld);
    m_pViewActive = pViewNew;
    if (bNotify && pViewNew != nullptr)
        pViewNew->OnActivateView(TRUE, pViewNew, pViewOld);
}

CDocument* CFrameWnd::GetActiveDocument()
{
    return m_pViewActive != nullptr ? m_pViewActive->GetDocument() : nullptr;
}

// With no active view, the pane child is adopted as the active view without notification.
void CFrameWnd::InitialUpdateFrame(CDocument* pDoc, BOOL bMakeVisible)
{
    CView* pView = GetActiveView();
    if (pView == nullptr) {
        CWnd* pWnd = GetDescendantWindow(AFX_IDW_PANE_FIRST, TRUE);
        if (pWnd != nullptr && pWnd->IsKindOf(RUNTIME_CLASS(CView))) {
            pView = static_cast<CView*>(pWnd);
            SetActiveView(pView, FALSE);
        }
    }
    if (bMakeVisible) {
        SendMessageToDescendants(WM_INITIALUPDATE, 0, 0, TRUE, TRUE);
        int nCmdShow = -1;
        CWinApp* pApp = AfxGetApp();
        // The main window opens the way the program was started.
        if (pApp != nullptr && pApp->m_pMainWnd == this) {
            nCmdShow = pApp->m_nCmdShow;
            // The startup show state is used once; later frames show with -1 and let ActivateFrame
            // decide.
            pApp->m_nCmdShow = -1;
        }
        ActivateFrame(nCmdShow);
        if (pView != nullptr)
            pView->OnActivateView(TRUE, pView, pView);
    }
    if (pDoc != nullptr)
        pDoc->UpdateFrameCounts();
    OnUpdateFrameTitle(TRUE);
}

// With -1, a hidden frame is shown normally and a minimized one is restored, while a visible
// normal frame is left alone. Non-activating show codes and child frames skip bringing the last
// active popup to the top.
void CFrameWnd::ActivateFrame(int nCmdShow)
{
    if (nCmdShow == -1) {
        if (!IsWindowVisible())
            nCmdShow = SW_SHOWNORMAL;
        else if (IsIconic())
            nCmdShow = SW_RESTORE;
    }
    if (nCmdShow != -1)
        ShowWindow(nCmdShow);
    const bool activates = nCmdShow != SW_HIDE && nCmdShow != SW_MINIMIZE && nCmdShow != SW_SHOWMINNOACTIVE &&
                           nCmdShow != SW_SHOWNA && nCmdShow != SW_SHOWNOACTIVATE;
    if (activates && !(GetStyle() & WS_CHILD))
        ::BringWindowToTop(::GetLastActivePopup(m_hWnd));
}

// Visible, created bars take space from the remaining rectangle in list order, and each size is
// clamped to the space left. Example: an 800x600 client with a 30-pixel top bar and a 20-pixel
// bottom bar puts the pane at (0,30), 800x550.
void CFrameWnd::RecalcLayout(BOOL)
{
    if (m_hWnd == nullptr)
        return;
    CRect rc;
    GetClientRect(&rc);
    int left = rc.left, top = rc.top, right = rc.right, bottom = rc.bottom;
    for (CControlBar* pBar : m_listControlBars) {
        if (pBar->m_hWnd == nullptr || !(pBar->GetStyle() & WS_VISIBLE))
            continue;
        const DWORD align = pBar->m_dwStyle & CBRS_ALIGN_ANY;
        // No alignment counts as a horizontal bar docked at the top.
        const bool horizontal = align == 0 || (align & (CBRS_ALIGN_TOP | CBRS_ALIGN_BOTTOM)) != 0;
        const CSize size = pBar->CalcFixedLayout(TRUE, horizontal);
        const int width = std::max(0, right - left), height = std::max(0, bottom - top);
        if (align & CBRS_ALIGN_BOTTOM) {
            int cy = std::min<int>(size.cy, height);
            pBar->MoveWindow(left, bottom - cy, width, cy);
            bottom -= cy;
        } else if (align & CBRS_ALIGN_LEFT) {
            int cx = std::min<int>(size.cx, width);
            pBar->MoveWindow(left, top, cx, height);
            left += cx;
        } else if (align & CBRS_ALIGN_RIGHT) {
            int cx = std::min<int>(size.cx, width);
            pBar->MoveWindow(right - cx, top, cx, height);
            right -= cx;
        } else {
            int cy = std::min<int>(size.cy, height);
            pBar->MoveWindow(left, top, width, cy);
            top += cy;
        }
    }
    // The pane child gets the remaining rectangle, clamped to a size of zero or more.
    if (HWND hPane = ::GetDlgItem(m_hWnd, AFX_IDW_PANE_FIRST))
        ::MoveWindow(hPane, left, top, std::max(0, right - left), std::max(0, bottom - top), TRUE);
}

// Only frames styled FWS_ADDTOTITLE change their text, giving "Doc - App" or just the frame title.
void CFrameWnd::OnUpdateFrameTitle(BOOL bAddToTitle)
{
    if (!(GetStyle() & FWS_ADDTOTITLE))
        return;
    CDocument* pDoc = GetActiveDocument();
    if (bAddToTitle && pDoc != nullptr)
        SetWindowText(pDoc->GetTitle() + " - " + m_strTitle);
    else
        SetWindowText(m_strTitle);
}

void CFrameWnd::AddControlBar(CControlBar* pBar)
{
    // Adding a bar twice keeps a single entry.
    if (std::find(m_listControlBars.begin(), m_listControlBars.end(), pBar) == m_listControlBars.end())
        m_listControlBars.push_back(pBar);
}

void CFrameWnd::RemoveControlBar(CControlBar* pBar)
{
    m_listControlBars.erase(std::remove(m_listControlBars.begin(), m_listControlBars.end(), pBar),
                            m_listControlBars.end());
}

// Returns the first created bar whose control ID matches.
CControlBar* CFrameWnd::GetControlBar(UINT nID)
{
    for (CControlBar* pBar : m_listControlBars)
        if (pBar->m_hWnd != nullptr && static_cast<UINT>(pBar->GetDlgCtrlID()) == nID)
            return pBar;
    return nullptr;
}

// If the bar's side is not allowed by both the bar's and the frame's dock styles, the first shared
// side is taken in the order top, bottom, left, right. Example: a left bar on a frame allowing top
// and bottom moves to the top. With no shared side, the current side is kept.
void CFrameWnd::DockControlBar(CControlBar* pBar, UINT, LPCRECT)
{
    DWORD allowed = pBar->m_dwDockStyle & m_dwDockStyle;
    DWORD side = pBar->m_dwStyle & CBRS_ALIGN_ANY;
    if (allowed != 0 && !(side & allowed)) {
        for (DWORD candidate : {CBRS_ALIGN_TOP, CBRS_ALIGN_BOTTOM, CBRS_ALIGN_LEFT, CBRS_ALIGN_RIGHT}) {
            if (allowed & candidate) {
                side = candidate;
                break;
            }
        }
    }
    pBar->m_dwStyle = (pBar->m_dwStyle & ~static_cast<DWORD>(CBRS_ALIGN_ANY)) | side;
    pBar->m_pDockSite = this;
    AddControlBar(pBar);
    RecalcLayout();
}

void CFrameWnd::ShowControlBar(CControlBar* pBar, BOOL bShow, BOOL)
{
    // Shows the bar without activating it, then reflows the frame.
    pBar->ShowWindow(bShow ? SW_SHOWNOACTIVATE : SW_HIDE);
    RecalcLayout();
}

void CFrameWnd::SetMessageText(LPCTSTR lpszText)
{
    // Text goes to pane 0, and only when the status-bar ID holds a CStatusBar.
    CControlBar* pBar = GetControlBar(AFX_IDW_STATUS_BAR);
    if (pBar != nullptr && pBar->IsKindOf(RUNTIME_CLASS(CStatusBar)))
        static_cast<CStatusBar*>(pBar)->SetPaneText(0, lpszText);
}

void CFrameWnd::SetMessageText(UINT nID)
{
    SetMessageText(AfxLoadString(nID));
}

BOOL CFrameWnd::PreTranslateMessage(MSG* pMsg)
{
    // Keyboard messages are tried against the accelerator table before normal translation.
    if (pMsg->message >= WM_KEYFIRST && pMsg->message <= WM_KEYLAST && m_hAccelTable != nullptr &&
        ::TranslateAcceleratorA(m_hWnd, m_hAccelTable, pMsg))
        return TRUE;
    return CWnd::PreTranslateMessage(pMsg);
}

// The first handler wins, in the order active view, then the frame's own map, then the
// application.
BOOL CFrameWnd::OnCmdMsg(UINT nID, int nCode, void* pExtra, AFX_CMDHANDLERINFO* pHandlerInfo)
{
    CView* pView = GetActiveView();
    if (pView != nullptr && pView->OnCmdMsg(nID, nCode, pExtra, pHandlerInfo))
        return TRUE;
    if (CWnd::OnCmdMsg(nID, nCode, pExtra, pHandlerInfo))
        return TRUE;
    CWinApp* pApp = AfxGetApp();
    return pApp != nullptr && pApp->OnCmdMsg(nID, nCode, pExtra, pHandlerInfo);
}

void CFrameWnd::OnDestroy()
{
    // Cleared before base destruction, so nothing reaches the view through the frame during
    // teardown.
    m_pViewActive = nullptr;
    CWnd::OnDestroy();
}

void CFrameWnd::OnClose()
{
    // The document may veto the close.
    CDocument* pDoc = GetActiveDocument();
    if (pDoc != nullptr && !pDoc->CanCloseFrame(this))
        return;
    CWinApp* pApp = AfxGetApp();
    if (pApp != nullptr && pApp->m_pMainWnd == this) {
        // A main frame with no document asks the application to save everything first.
        if (pDoc == nullptr && !pApp->SaveAllModified())
            return;
        // Closing the documents may have destroyed this frame already.
        pApp->CloseAllDocuments(FALSE);
        if (pApp->m_pMainWnd == nullptr)
            return;
    }
    // If every view of an auto-delete document lives in this frame, the document is closed and
    // takes its frames with it; otherwise only this frame goes.
    if (pDoc != nullptr && pDoc->m_bAutoDelete) {
        bool otherFrame = false;
        for (POSITION pos = pDoc->GetFirstViewPosition(); pos != nullptr;) {
            CView* pView = pDoc->GetNextView(pos);
            if (pView->GetParentFrame() != this)
                otherFrame = true;
        }
        if (!otherFrame) {
            pDoc->OnCloseDocument();
            return;
        }
        pDoc->PreCloseFrame(this);
    }
    DestroyWindow();
}

void CFrameWnd::OnSize(UINT nType, int cx, int cy)
{
    CWnd::OnSize(nType, cx, cy);
    // Layout is skipped while minimized, since the client area then has no useful size.
    if (nType != SIZE_MINIMIZED)
        RecalcLayout();
}

void CFrameWnd::OnSetFocus(CWnd* pOldWnd)
{
    // Focus passes to the active view while it has a window.
    if (m_pViewActive != nullptr && m_pViewActive->m_hWnd != nullptr)
        m_pViewActive->SetFocus();
    else
        CWnd::OnSetFocus(pOldWnd);
}

void CFrameWnd::OnInitMenuPopup(CMenu* pPopupMenu, UINT, BOOL bSysMenu)
{
    // The system menu gets no command updates.
    if (bSysMenu)
        return;
    CCmdUI state;
    state.m_pMenu = pPopupMenu;
    state.m_nIndexMax = static_cast<UINT>(pPopupMenu->GetMenuItemCount());
    for (state.m_nIndex = 0; state.m_nIndex < state.m_nIndexMax; ++state.m_nIndex) {
        state.m_nID = pPopupMenu->GetMenuItemID(static_cast<int>(state.m_nIndex));
        // Separators (0) and submenus (-1) have no command.
        if (state.m_nID == 0 || state.m_nID == static_cast<UINT>(-1))
            continue;
        state.DoUpdate(this, m_bAutoMenuEnable && state.m_nID < 0xF000);
        // A handler may have replaced items (the recent-file list does) and moved m_nIndex.
        state.m_nIndexMax = static_cast<UINT>(pPopupMenu->GetMenuItemCount());
    }
}

// The command ID doubles as the bar's control ID; the command flips its visibility.
void CFrameWnd::OnBarCheck(UINT nID)
{
    if (CControlBar* pBar = GetControlBar(nID))
        ShowControlBar(pBar, !(pBar->GetStyle() & WS_VISIBLE), FALSE);
}

void CFrameWnd::OnUpdateControlBarMenu(CCmdUI* pCmdUI)
{
    CControlBar* pBar = GetControlBar(pCmdUI->m_nID);
    if (pBar == nullptr) {
        // IDs with no matching bar keep routing, so other handlers can update them.
        pCmdUI->ContinueRouting();
        return;
    }
    pCmdUI->SetCheck((pBar->GetStyle() & WS_VISIBLE) != 0);
}

void CFrameWnd::OnUpdateKeyIndicator(CCmdUI* pCmdUI)
{
    // Any ID other than CAPS or NUM is treated as scroll lock; the low bit of GetKeyState is the
    // toggle state, so the indicator is enabled while the lock is on.
    int key = pCmdUI->m_nID == ID_INDICATOR_CAPS ? VK_CAPITAL : pCmdUI->m_nID == ID_INDICATOR_NUM ? VK_NUMLOCK : VK_SCROLL;
    pCmdUI->Enable((::GetKeyState(key) & 1) != 0);
}
