/*
 * Implements the multiple-document frame and its child frames on top of the system MDICLIENT
 * window. The frame creates the client in OnCreateClient and gives it the popup of its default
 * menu bar that holds the Window commands. It then asks the client for the active child and offers
 * that child commands, key translation and the document query before handling them itself.
 * Children are made by sending WM_MDICREATE to the client, with the creation context carried in
 * the structure's lParam for OnCreate to unpack. An activated child puts its template's shared
 * menu on the frame, and the frame restores its default menu when destroyed.
 */
#include "clinternal.h"

#include "clapp.h"
#include "cldoc.h"
#include "clframe.h"

IMPLEMENT_DYNCREATE(CMDIFrameWnd, CFrameWnd)
IMPLEMENT_DYNCREATE(CMDIChildWnd, CFrameWnd)

// ---------------------------------------------------------------------------------
// CMDIFrameWnd

BEGIN_MESSAGE_MAP(CMDIFrameWnd, CFrameWnd)
    ON_WM_DESTROY()
    ON_COMMAND(ID_WINDOW_NEW, &CMDIFrameWnd::OnWindowNew)
    ON_COMMAND(ID_WINDOW_CASCADE, &CMDIFrameWnd::MDICascade)
    ON_COMMAND(ID_WINDOW_TILE_HORZ, &CMDIFrameWnd::MDITile)
    ON_COMMAND(ID_WINDOW_ARRANGE, &CMDIFrameWnd::MDIIconArrange)
END_MESSAGE_MAP()

BOOL CMDIFrameWnd::PreCreateWindow(CREATESTRUCT& cs)
{
    // Only a caller that named no class gets the library's MDI frame class.
    if (cs.lpszClass == nullptr)
        cs.lpszClass = AfxMDIFrameClassName();
    return CFrameWnd::PreCreateWindow(cs);
}

BOOL CMDIFrameWnd::OnCreateClient(LPCREATESTRUCT lpcs, CCreateContext*)
{
    CMenu* pWindowMenu = nullptr;
    // The client lists its children in this Window popup; without a default menu it gets none.
    if (m_hMenuDefault != nullptr)
        pWindowMenu = CMenu::FromHandle(GetWindowMenuPopup(m_hMenuDefault));
    return CreateClient(lpcs, pWindowMenu);
}

BOOL CMDIFrameWnd::CreateClient(LPCREATESTRUCT, CMenu* pWindowMenu)
{
    // idFirstChild is the command ID of the first child's Window-menu entry, and later children
    // take the IDs after it.
    CLIENTCREATESTRUCT ccs = {};
    ccs.hWindowMenu = pWindowMenu != nullptr ? pWindowMenu->m_hMenu : nullptr;
    ccs.idFirstChild = AFX_IDM_FIRST_MDICHILD;
    const DWORD style = WS_CHILD | WS_VISIBLE | WS_CLIPCHILDREN | WS_HSCROLL | WS_VSCROLL | MDIS_ALLCHILDSTYLES;
    // The last argument passes ccs as the creation data that the MDICLIENT class reads.
    m_hWndMDIClient = ::CreateWindowExA(WS_EX_CLIENTEDGE, "MDICLIENT", nullptr, style, 0, 0, 0, 0, m_hWnd,
                                        reinterpret_cast<HMENU>(static_cast<UINT_PTR>(AFX_IDW_PANE_FIRST)),
                                        AfxGetInstanceHandle(), &ccs);
    return m_hWndMDIClient != nullptr;
}

HMENU CMDIFrameWnd::GetWindowMenuPopup(HMENU hMenuBar)
{
    if (hMenuBar == nullptr)
        return nullptr;
    // The first popup holding any ID among the 16 from ID_WINDOW_NEW upwards is taken as the
    // Window menu; popups without one are passed over.
    const int count = ::GetMenuItemCount(hMenuBar);
    for (int i = 0; i < count; ++i) {
        HMENU hSub = ::GetSubMenu(hMenuBar, i);
        if (hSub == nullptr)
            continue;
        const int items = ::GetMenuItemCount(hSub);
        for (int j = 0; j < items; ++j) {
            UINT id = ::GetMenuItemID(hSub, j);
            if (id >= ID_WINDOW_NEW && id <= ID_WINDOW_NEW + 0x0F)
                return hSub;
        }
    }
    return nullptr;
}

CMDIChildWnd* CMDIFrameWnd::MDIGetActive(BOOL* pbMaximized) const
{
    BOOL maximized = FALSE;
    HWND hWnd = nullptr;
    // WM_MDIGETACTIVE returns the active child and writes its maximized state through lParam; with
    // no client yet both keep their null defaults.
    if (m_hWndMDIClient != nullptr)
        hWnd = reinterpret_cast<HWND>(
            ::SendMessageA(m_hWndMDIClient, WM_MDIGETACTIVE, 0, reinterpret_cast<LPARAM>(&maximized)));
    if (pbMaximized != nullptr)
        *pbMaximized = maximized;
    // A handle that FromHandlePermanent does not map to a CMDIChildWnd, including null, gives
    // nullptr.
    CWnd* pWnd = FromHandlePermanent(hWnd);
    if (pWnd == nullptr || !pWnd->IsKindOf(RUNTIME_CLASS(CMDIChildWnd)))
        return nullptr;
    return static_cast<CMDIChildWnd*>(pWnd);
}

// The client performs the activation; pWndActivate must not be null, as its handle is read
// directly.
void CMDIFrameWnd::MDIActivate(CWnd* pWndActivate)
{
    ::SendMessageA(m_hWndMDIClient, WM_MDIACTIVATE, reinterpret_cast<WPARAM>(pWndActivate->m_hWnd), 0);
}

void CMDIFrameWnd::MDICascade()
{
    ::SendMessageA(m_hWndMDIClient, WM_MDICASCADE, 0, 0);
}

void CMDIFrameWnd::MDITile()
{
    ::SendMessageA(m_hWndMDIClient, WM_MDITILE, MDITILE_HORIZONTAL, 0);
}

void CMDIFrameWnd::MDIIconArrange()
{
    ::SendMessageA(m_hWndMDIClient, WM_MDIICONARRANGE, 0, 0);
}

CFrameWnd* CMDIFrameWnd::GetActiveFrame()
{
    CMDIChildWnd* pChild = MDIGetActive();
    // With no active child the frame itself counts as the active frame.
    return pChild != nullptr ? static_cast<CFrameWnd*>(pChild) : this;
}

CDocument* CMDIFrameWnd::GetActiveDocument()
{
    CMDIChildWnd* pChild = MDIGetActive();
    return pChild != nullptr ? pChild->GetActiveDocument() : CFrameWnd::GetActiveDocument();
}

BOOL CMDIFrameWnd::PreTranslateMessage(MSG* pMsg)
{
    // The active child's accelerators are tried first, then the frame's own, and last the system
    // MDI keys such as Ctrl+F4 and Ctrl+F6.
    CMDIChildWnd* pChild = MDIGetActive();
    if (pChild != nullptr && pChild->PreTranslateMessage(pMsg))
        return TRUE;
    if (CFrameWnd::PreTranslateMessage(pMsg))
        return TRUE;
    // Only key-down messages are offered to TranslateMDISysAccel, and only once a client exists.
    return (pMsg->message == WM_KEYDOWN || pMsg->message == WM_SYSKEYDOWN) && m_hWndMDIClient != nullptr &&
           ::TranslateMDISysAccel(m_hWndMDIClient, pMsg);
}

BOOL CMDIFrameWnd::OnCmdMsg(UINT nID, int nCode, void* pExtra, AFX_CMDHANDLERINFO* pHandlerInfo)
{
    CMDIChildWnd* pChild = MDIGetActive();
    // A child that handles the command ends the routing, so its handlers take precedence over the
    // frame's own map.
    if (pChild != nullptr && pChild->OnCmdMsg(nID, nCode, pExtra, pHandlerInfo))
        return TRUE;
    return CFrameWnd::OnCmdMsg(nID, nCode, pExtra, pHandlerInfo);
}

BOOL CMDIFrameWnd::OnCommand(WPARAM wParam, LPARAM lParam)
{
    // The active child sees a command first, as its own message.
    CMDIChildWnd* pChild = MDIGetActive();
    // AfxCallWndProc runs the command through the child's message handling; a non-zero result
    // counts as handled.
    if (pChild != nullptr && AfxCallWndProc(pChild, pChild->m_hWnd, WM_COMMAND, wParam, lParam) != 0)
        return TRUE;
    if (CFrameWnd::OnCommand(wParam, lParam))
        return TRUE;
    // The Window menu's entries for the children belong to the MDI client.
    if (lParam == 0 && (LOWORD(wParam) & 0xF000) == 0xF000) {
        // lParam 0 limits this to menu and accelerator commands, and the mask accepts IDs from
        // 0xF000 to 0xFFFF, which DefFrameProc passes to the client.
        DefWindowProc(WM_COMMAND, wParam, lParam);
        return TRUE;
    }
    return FALSE;
}

LRESULT CMDIFrameWnd::DefWindowProc(UINT message, WPARAM wParam, LPARAM lParam)
{
    // DefFrameProc needs the client handle for MDI handling, such as resizing the client to fill
    // the frame on WM_SIZE.
    return ::DefFrameProcA(m_hWnd, m_hWndMDIClient, message, wParam, lParam);
}

void CMDIFrameWnd::OnUpdateFrameTitle(BOOL)
{
    // The MDI client adds a maximized child's title to the frame's by itself.
    if (GetStyle() & FWS_ADDTOTITLE)
        SetWindowText(m_strTitle);
}

void CMDIFrameWnd::OnWindowNew()
{
    // Opens another window on the active document: its template makes a new child frame, with the
    // active child passed as the existing one, then runs the initial update.
    CMDIChildWnd* pChild = MDIGetActive();
    CDocument* pDoc = pChild != nullptr ? pChild->GetActiveDocument() : nullptr;
    if (pDoc == nullptr || pDoc->GetDocTemplate() == nullptr)
        return;
    CDocTemplate* pTemplate = pDoc->GetDocTemplate();
    CFrameWnd* pFrame = pTemplate->CreateNewFrame(pDoc, pChild);
    if (pFrame != nullptr)
        pTemplate->InitialUpdateFrame(pFrame, pDoc);
}

void CMDIFrameWnd::OnDestroy()
{
    // The menu bar may be a template's shared menu, which must outlive this window.
    if (m_hMenuDefault != nullptr && ::GetMenu(m_hWnd) != m_hMenuDefault)
        ::SetMenu(m_hWnd, m_hMenuDefault);
    CFrameWnd::OnDestroy();
}

// ---------------------------------------------------------------------------------
// CMDIChildWnd

BEGIN_MESSAGE_MAP(CMDIChildWnd, CFrameWnd)
    ON_WM_CREATE()
    ON_WM_MDIACTIVATE()
END_MESSAGE_MAP()

BOOL CMDIChildWnd::Create(LPCTSTR lpszClassName, LPCTSTR lpszWindowName, DWORD dwStyle, const RECT& rect,
                          CMDIFrameWnd* pParentWnd, CCreateContext* pContext)
{
    // With no parent given, the application's main window is used if it is an MDI frame.
    if (pParentWnd == nullptr) {
        CWnd* pMain = AfxGetMainWnd();
        if (pMain != nullptr && pMain->IsKindOf(RUNTIME_CLASS(CMDIFrameWnd)))
            pParentWnd = static_cast<CMDIFrameWnd*>(pMain);
    }
    // PostNcDestroy runs on each early failure too, so whatever the class does there also happens
    // when no window is made.
    if (pParentWnd == nullptr || pParentWnd->m_hWndMDIClient == nullptr) {
        PostNcDestroy();
        return FALSE;
    }
    CREATESTRUCTA cs = {};
    cs.lpszClass = lpszClassName;
    cs.lpszName = lpszWindowName;
    cs.style = static_cast<LONG>(dwStyle | WS_CHILD);
    // CW_USEDEFAULT in left lets the client place and size the child; otherwise (10,20,310,220)
    // gives x 10, y 20, cx 300 and cy 200.
    if (rect.left == CW_USEDEFAULT) {
        cs.x = cs.y = cs.cx = cs.cy = CW_USEDEFAULT;
    } else {
        cs.x = rect.left;
        cs.y = rect.top;
        cs.cx = rect.right - rect.left;
        cs.cy = rect.bottom - rect.top;
    }
    cs.hwndParent = pParentWnd->m_hWnd;
    cs.hInstance = AfxGetInstanceHandle();
    cs.lpCreateParams = pContext;
    // PreCreateWindow may change class, name and style before they are copied into the MDI
    // structure.
    if (!PreCreateWindow(cs)) {
        PostNcDestroy();
        return FALSE;
    }
    m_strTitle = lpszWindowName;

    MDICREATESTRUCTA mcs = {};
    mcs.szClass = cs.lpszClass;
    // A null title is passed as an empty string.
    mcs.szTitle = cs.lpszName != nullptr ? cs.lpszName : "";
    mcs.hOwner = cs.hInstance;
    mcs.x = cs.x;
    mcs.y = cs.y;
    mcs.cx = cs.cx;
    mcs.cy = cs.cy;
    // Maximize and visible are removed so the child is created hidden, and is shown by the steps
    // after creation instead.
    mcs.style = static_cast<DWORD>(cs.style) & ~(WS_MAXIMIZE | WS_VISIBLE);
    mcs.lParam = reinterpret_cast<LPARAM>(cs.lpCreateParams);
    const HWND hWndClient = pParentWnd->m_hWndMDIClient;
    // The hook is set just before the only call that creates the window and removed right after
    // it; a FALSE from the unhook leads to PostNcDestroy as the other failures do.
    AfxHookWindowCreate(this);
    HWND hWnd = reinterpret_cast<HWND>(::SendMessageA(hWndClient, WM_MDICREATE, 0, reinterpret_cast<LPARAM>(&mcs)));
    if (!AfxUnhookWindowCreate())
        PostNcDestroy();
    if (hWnd == nullptr)
        return FALSE;
    // Showing, activation and the menu refresh happen only for a child asked to be visible, with
    // WS_MAXIMIZE choosing the maximized show.
    if (cs.style & WS_VISIBLE) {
        ::BringWindowToTop(hWnd);
        ::ShowWindow(hWnd, (cs.style & WS_MAXIMIZE) ? SW_SHOWMAXIMIZED : SW_SHOWNORMAL);
        ::SendMessageA(hWndClient, WM_MDIACTIVATE, reinterpret_cast<WPARAM>(hWnd), 0);
        ::SendMessageA(hWndClient, WM_MDIREFRESHMENU, 0, 0);
    }
    return TRUE;
}

BOOL CMDIChildWnd::LoadFrame(UINT nIDResource, DWORD dwDefaultStyle, CWnd* pParentWnd, CCreateContext* pContext)
{
    // The resource ID serves as the help ID and selects the icon window class.
    m_nIDHelp = nIDResource;
    if (pContext != nullptr) {
        // Only a multi-document template supplies the shared menu and accelerators that
        // OnMDIActivate and PreTranslateMessage use.
        CMultiDocTemplate* pTemplate = dynamic_cast<CMultiDocTemplate*>(pContext->m_pNewDocTemplate);
        if (pTemplate != nullptr) {
            m_hMenuShared = pTemplate->m_hMenuShared;
            m_hAccelTable = pTemplate->m_hAccelTable;
        }
    }
    CMDIFrameWnd* pFrame = nullptr;
    // A parent that is not an MDI frame is passed as null, so Create falls back to the main
    // window.
    if (pParentWnd != nullptr && pParentWnd->IsKindOf(RUNTIME_CLASS(CMDIFrameWnd)))
        pFrame = static_cast<CMDIFrameWnd*>(pParentWnd);
    LPCSTR lpszClass = GetIconWndClass(dwDefaultStyle, nIDResource);
    return Create(lpszClass, "", dwDefaultStyle, rectDefault, pFrame, pContext);
}

BOOL CMDIChildWnd::PreCreateWindow(CREATESTRUCT& cs)
{
    cs.style |= WS_CHILD;
    return CFrameWnd::PreCreateWindow(cs);
}

int CMDIChildWnd::OnCreate(LPCREATESTRUCT lpCreateStruct)
{
    // An MDI child's creation parameters are the MDICREATESTRUCT; its lParam is the context.
    MDICREATESTRUCTA* pMcs = static_cast<MDICREATESTRUCTA*>(lpCreateStruct->lpCreateParams);
    // No structure gives a null context.
    CCreateContext* pContext = pMcs != nullptr ? reinterpret_cast<CCreateContext*>(pMcs->lParam) : nullptr;
    return OnCreateFrame(lpCreateStruct, pContext);
}

BOOL CMDIChildWnd::DestroyWindow()
{
    if (m_hWnd == nullptr)
        return FALSE;
    // An MDI child is destroyed through the client with WM_MDIDESTROY, so the client updates its
    // child list and the Window menu.
    MDIDestroy();
    return TRUE;
}

BOOL CMDIChildWnd::PreTranslateMessage(MSG* pMsg)
{
    // The shared accelerators send their commands to the MDI frame, which routes them here.
    if (pMsg->message >= WM_KEYFIRST && pMsg->message <= WM_KEYLAST && m_hAccelTable != nullptr) {
        CMDIFrameWnd* pFrame = GetMDIFrame();
        // The frame's handle is the target, so the resulting WM_COMMAND goes to the frame's
        // OnCommand, which offers it back to this child first.
        if (pFrame != nullptr && ::TranslateAcceleratorA(pFrame->m_hWnd, m_hAccelTable, pMsg))
            return TRUE;
    }
    // Not calling the base class leaves the frame's own accelerators to
    // CMDIFrameWnd::PreTranslateMessage, which runs after this.
    return FALSE;
}

LRESULT CMDIChildWnd::DefWindowProc(UINT message, WPARAM wParam, LPARAM lParam)
{
    // DefMDIChildProc supplies the MDI child behavior for maximizing, activation and system
    // commands.
    return ::DefMDIChildProcA(m_hWnd, message, wParam, lParam);
}

CMDIFrameWnd* CMDIChildWnd::GetMDIFrame() const
{
    // A child's parent is the MDI client, and the frame is the client's parent.
    HWND hClient = ::GetParent(m_hWnd);
    CWnd* pWnd = FromHandlePermanent(hClient != nullptr ? ::GetParent(hClient) : nullptr);
    if (pWnd == nullptr || !pWnd->IsKindOf(RUNTIME_CLASS(CMDIFrameWnd)))
        return nullptr;
    return static_cast<CMDIFrameWnd*>(pWnd);
}

void CMDIChildWnd::MDIActivate()
{
    ::SendMessageA(::GetParent(m_hWnd), WM_MDIACTIVATE, reinterpret_cast<WPARAM>(m_hWnd), 0);
}

void CMDIChildWnd::MDIDestroy()
{
    HWND hClient = ::GetParent(m_hWnd);
    ::SendMessageA(hClient, WM_MDIDESTROY, reinterpret_cast<WPARAM>(m_hWnd), 0);
}

void CMDIChildWnd::MDIMaximize()
{
    ::SendMessageA(::GetParent(m_hWnd), WM_MDIMAXIMIZE, reinterpret_cast<WPARAM>(m_hWnd), 0);
}

void CMDIChildWnd::MDIRestore()
{
    ::SendMessageA(::GetParent(m_hWnd), WM_MDIRESTORE, reinterpret_cast<WPARAM>(m_hWnd), 0);
}

void CMDIChildWnd::ActivateFrame(int nCmdShow)
{
    CMDIFrameWnd* pFrame = GetMDIFrame();
    // -1 asks for the default show; the child opens maximized if the active child is maximized or
    // its own style says so, so maximization carries over to new children.
    if (nCmdShow == -1 && pFrame != nullptr) {
        BOOL maximized = FALSE;
        pFrame->MDIGetActive(&maximized);
        if (maximized || (GetStyle() & WS_MAXIMIZE))
            nCmdShow = SW_SHOWMAXIMIZED;
    }
    CFrameWnd::ActivateFrame(nCmdShow);
    // After showing, the child is activated and the client rebuilds the Window menu's list of
    // children.
    MDIActivate();
    if (pFrame != nullptr)
        ::SendMessageA(pFrame->m_hWndMDIClient, WM_MDIREFRESHMENU, 0, 0);
}

void CMDIChildWnd::OnUpdateFrameTitle(BOOL bAddToTitle)
{
    if (GetStyle() & FWS_ADDTOTITLE) {
        CDocument* pDoc = GetActiveDocument();
        // With FWS_ADDTOTITLE, the document's title is shown when bAddToTitle is set and a
        // document exists; otherwise the stored title.
        SetWindowText(bAddToTitle && pDoc != nullptr ? pDoc->GetTitle() : m_strTitle);
    }
    // The frame's title is then refreshed as well.
    if (CMDIFrameWnd* pFrame = GetMDIFrame())
        pFrame->OnUpdateFrameTitle(TRUE);
}

void CMDIChildWnd::OnMDIActivate(BOOL bActivate, CWnd* pActivateWnd, CWnd*)
{
    // The MDI default handling runs first, before the menu bar is changed.
    Default();
    CMDIFrameWnd* pFrame = GetMDIFrame();
    if (pFrame == nullptr || pFrame->m_hWndMDIClient == nullptr)
        return;
    // An active child shows its template's menu; with no child left the frame's own returns.
    HMENU hMenu = nullptr;
    // Deactivation while another child activates leaves hMenu null, so the child being activated
    // alone sets the menu.
    if (bActivate)
        hMenu = m_hMenuShared != nullptr ? m_hMenuShared : pFrame->m_hMenuDefault;
    else if (pActivateWnd == nullptr)
        hMenu = pFrame->m_hMenuDefault;
    // WM_MDISETMENU also takes the new menu's Window popup, where the client lists its children;
    // DrawMenuBar shows the change.
    if (hMenu != nullptr) {
        ::SendMessageA(pFrame->m_hWndMDIClient, WM_MDISETMENU, reinterpret_cast<WPARAM>(hMenu),
                       reinterpret_cast<LPARAM>(pFrame->GetWindowMenuPopup(hMenu)));
        ::DrawMenuBar(pFrame->m_hWnd);
    }
    if (bActivate) {
        // The active view is told it is activated, naming itself as both activated and deactivated
        // view.
        if (CView* pView = GetActiveView())
            pView->OnActivateView(TRUE, pView, pView);
    }
}
