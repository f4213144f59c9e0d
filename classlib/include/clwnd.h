// Module state, command targets and their message maps, CCmdUI, and CWnd: one C++
// object per window, bound to its handle by the library's window procedure.
#pragma once

#ifndef _WIN32
#error "the window layer of the class library is Windows-only"
#endif

#include <windows.h>

#include "clbase.h"
#include "clcoll.h"
#include "clgeom.h"
#include "clres.h"
#include "clstring.h"

class CWinApp;
class CWnd;
class CCmdTarget;
class CCmdUI;
class CDC;
class CMenu;
class CScrollBar;
class CFrameWnd;
struct CCreateContext;

// Messages the library sends among its own windows.
#define WM_IDLEUPDATECMDUI 0x0363
#define WM_INITIALUPDATE 0x0364

// Notification codes of command routing.
#define CN_COMMAND 0
#define CN_UPDATE_COMMAND_UI (-1)

// ---------------------------------------------------------------------------------
// Module state: which module's instance and resources the running code uses. Each
// program or DLL linking the library has its own; AFX_MANAGE_STATE switches the thread
// to one for the rest of a scope.

struct AFX_MODULE_STATE
{
    HINSTANCE m_hCurrentInstanceHandle;
    HINSTANCE m_hCurrentResourceHandle;
    CWinApp* m_pCurrentWinApp;
    LPCSTR m_lpszCurrentAppName;
};

AFX_MODULE_STATE* AfxGetModuleState();
AFX_MODULE_STATE* AfxGetStaticModuleState();

class AFX_MAINTAIN_STATE
{
public:
    explicit AFX_MAINTAIN_STATE(AFX_MODULE_STATE* pNewState);
    ~AFX_MAINTAIN_STATE();
    AFX_MAINTAIN_STATE(const AFX_MAINTAIN_STATE&) = delete;
    AFX_MAINTAIN_STATE& operator=(const AFX_MAINTAIN_STATE&) = delete;
private:
    AFX_MODULE_STATE* m_pPrevModuleState;
};

#define AFX_MANAGE_STATE(p) AFX_MAINTAIN_STATE _afxManagedModuleState(p)

HINSTANCE AfxGetInstanceHandle();
HINSTANCE AfxGetResourceHandle();
void AfxSetResourceHandle(HINSTANCE hInstResource);
CWinApp* AfxGetApp();
CWnd* AfxGetMainWnd();
LPCSTR AfxGetAppName();

// Releases the temporary wrapper objects that FromHandle made on this thread; the
// application's idle time does it, and so may a thread without a message loop.
void AfxDeleteTempObjects();

// ---------------------------------------------------------------------------------
// Message maps. Each entry binds a window message, or a command id (range) with its
// notification code, to a thunk that unpacks the parameters and calls the member with
// its exact signature; a member of the wrong type does not compile.

struct AFX_MSGARGS
{
    UINT message;
    WPARAM wParam;
    LPARAM lParam;
    UINT nID;
    void* pExtra;
};

typedef LRESULT (*AFX_MSGTHUNK)(CCmdTarget* pTarget, const AFX_MSGARGS& args);

struct AFX_MSGMAP_ENTRY
{
    UINT nMessage;
    UINT nCode;
    UINT nID;
    UINT nLastID;
    AFX_MSGTHUNK pfn;
};

struct AFX_MSGMAP
{
    const AFX_MSGMAP* (*pfnGetBaseMap)();
    const AFX_MSGMAP_ENTRY* lpEntries;
};

struct AFX_CMDHANDLERINFO
{
    CCmdTarget* pTarget;
    const AFX_MSGMAP_ENTRY* pEntry;
};

template <class Sig, class C>
constexpr Sig C::*AfxHandler(Sig C::*pmf)
{
    return pmf;
}

#define DECLARE_MESSAGE_MAP() \
protected: \
    static const AFX_MSGMAP* GetThisMessageMap(); \
    const AFX_MSGMAP* GetMessageMap() const override; \
public:

#define BEGIN_MESSAGE_MAP(theClass, baseClass) \
    const AFX_MSGMAP* theClass::GetMessageMap() const { return GetThisMessageMap(); } \
    const AFX_MSGMAP* theClass::GetThisMessageMap() \
    { \
        typedef theClass ThisClass; \
        typedef baseClass TheBaseClass; \
        static const AFX_MSGMAP_ENTRY _messageEntries[] = {

#define END_MESSAGE_MAP() \
            {0, 0, 0, 0, nullptr}}; \
        static_assert(sizeof(ThisClass) > 0, "message map of an incomplete class"); \
        static const AFX_MSGMAP messageMap = {&TheBaseClass::GetThisMessageMap, &_messageEntries[0]}; \
        return &messageMap; \
    }

#define CL_MSG_THUNK(sig, memberFxn, ...) \
    [](CCmdTarget* pTarget_, const AFX_MSGARGS& a_) -> LRESULT { \
        (void)a_; \
        auto pmf_ = AfxHandler<sig>(memberFxn); \
        ThisClass* p_ = static_cast<ThisClass*>(pTarget_); \
        __VA_ARGS__; \
    }

#define CL_ON_WM(msg, sig, memberFxn, ...) {msg, 0, 0, 0, CL_MSG_THUNK(sig, memberFxn, __VA_ARGS__)},

#define CL_POINT_OF(lp) CPoint(static_cast<short>(LOWORD(lp)), static_cast<short>(HIWORD(lp)))

#define ON_WM_CREATE() \
    CL_ON_WM(WM_CREATE, int(LPCREATESTRUCT), &ThisClass::OnCreate, \
             return (p_->*pmf_)(reinterpret_cast<LPCREATESTRUCT>(a_.lParam)))
#define ON_WM_DESTROY() \
    CL_ON_WM(WM_DESTROY, void(), &ThisClass::OnDestroy, (p_->*pmf_)(); return 0)
#define ON_WM_PAINT() \
    CL_ON_WM(WM_PAINT, void(), &ThisClass::OnPaint, (p_->*pmf_)(); return 0)
#define ON_WM_CLOSE() \
    CL_ON_WM(WM_CLOSE, void(), &ThisClass::OnClose, (p_->*pmf_)(); return 0)
#define ON_WM_SIZE() \
    CL_ON_WM(WM_SIZE, void(UINT, int, int), &ThisClass::OnSize, \
             (p_->*pmf_)(static_cast<UINT>(a_.wParam), LOWORD(a_.lParam), HIWORD(a_.lParam)); return 0)
#define CL_ON_SCROLL(msg, member) \
    CL_ON_WM(msg, void(UINT, UINT, CScrollBar*), &ThisClass::member, \
             (p_->*pmf_)(LOWORD(a_.wParam), static_cast<short>(HIWORD(a_.wParam)), \
                         CScrollBar::FromHandle(reinterpret_cast<HWND>(a_.lParam))); return 0)
#define ON_WM_HSCROLL() CL_ON_SCROLL(WM_HSCROLL, OnHScroll)
#define ON_WM_VSCROLL() CL_ON_SCROLL(WM_VSCROLL, OnVScroll)
#define CL_ON_MOUSE(msg, member) \
    CL_ON_WM(msg, void(UINT, CPoint), &ThisClass::member, \
             (p_->*pmf_)(static_cast<UINT>(a_.wParam), CL_POINT_OF(a_.lParam)); return 0)
#define ON_WM_MOUSEMOVE() CL_ON_MOUSE(WM_MOUSEMOVE, OnMouseMove)
#define ON_WM_LBUTTONDOWN() CL_ON_MOUSE(WM_LBUTTONDOWN, OnLButtonDown)
#define ON_WM_LBUTTONUP() CL_ON_MOUSE(WM_LBUTTONUP, OnLButtonUp)
#define ON_WM_LBUTTONDBLCLK() CL_ON_MOUSE(WM_LBUTTONDBLCLK, OnLButtonDblClk)
#define ON_WM_RBUTTONDOWN() CL_ON_MOUSE(WM_RBUTTONDOWN, OnRButtonDown)
#define ON_WM_RBUTTONUP() CL_ON_MOUSE(WM_RBUTTONUP, OnRButtonUp)
#define ON_WM_ERASEBKGND() \
    CL_ON_WM(WM_ERASEBKGND, BOOL(CDC*), &ThisClass::OnEraseBkgnd, \
             return (p_->*pmf_)(CDC::FromHandle(reinterpret_cast<HDC>(a_.wParam))))
#define ON_WM_TIMER() \
    CL_ON_WM(WM_TIMER, void(UINT_PTR), &ThisClass::OnTimer, (p_->*pmf_)(a_.wParam); return 0)
#define ON_WM_SETCURSOR() \
    CL_ON_WM(WM_SETCURSOR, BOOL(CWnd*, UINT, UINT), &ThisClass::OnSetCursor, \
             return (p_->*pmf_)(CWnd::FromHandle(reinterpret_cast<HWND>(a_.wParam)), LOWORD(a_.lParam), \
                                HIWORD(a_.lParam)))
#define CL_ON_KEY(msg, member) \
    CL_ON_WM(msg, void(UINT, UINT, UINT), &ThisClass::member, \
             (p_->*pmf_)(static_cast<UINT>(a_.wParam), LOWORD(a_.lParam), HIWORD(a_.lParam)); return 0)
#define ON_WM_KEYDOWN() CL_ON_KEY(WM_KEYDOWN, OnKeyDown)
#define ON_WM_KEYUP() CL_ON_KEY(WM_KEYUP, OnKeyUp)
#define ON_WM_CHAR() CL_ON_KEY(WM_CHAR, OnChar)
#define ON_WM_UNICHAR() CL_ON_KEY(WM_UNICHAR, OnUniChar)
#define ON_WM_COPYDATA() \
    CL_ON_WM(WM_COPYDATA, BOOL(CWnd*, COPYDATASTRUCT*), &ThisClass::OnCopyData, \
             return (p_->*pmf_)(CWnd::FromHandle(reinterpret_cast<HWND>(a_.wParam)), \
                                reinterpret_cast<COPYDATASTRUCT*>(a_.lParam)))
#define ON_WM_DROPFILES() \
    CL_ON_WM(WM_DROPFILES, void(HDROP), &ThisClass::OnDropFiles, \
             (p_->*pmf_)(reinterpret_cast<HDROP>(a_.wParam)); return 0)
#define ON_WM_GETMINMAXINFO() \
    CL_ON_WM(WM_GETMINMAXINFO, void(MINMAXINFO*), &ThisClass::OnGetMinMaxInfo, \
             (p_->*pmf_)(reinterpret_cast<MINMAXINFO*>(a_.lParam)); return 0)
#define ON_WM_SETFOCUS() \
    CL_ON_WM(WM_SETFOCUS, void(CWnd*), &ThisClass::OnSetFocus, \
             (p_->*pmf_)(CWnd::FromHandle(reinterpret_cast<HWND>(a_.wParam))); return 0)
#define ON_WM_CAPTURECHANGED() \
    CL_ON_WM(WM_CAPTURECHANGED, void(CWnd*), &ThisClass::OnCaptureChanged, \
             (p_->*pmf_)(CWnd::FromHandle(reinterpret_cast<HWND>(a_.lParam))); return 0)
#define ON_WM_MOUSEACTIVATE() \
    CL_ON_WM(WM_MOUSEACTIVATE, int(CWnd*, UINT, UINT), &ThisClass::OnMouseActivate, \
             return (p_->*pmf_)(CWnd::FromHandle(reinterpret_cast<HWND>(a_.wParam)), LOWORD(a_.lParam), \
                                HIWORD(a_.lParam)))
#define ON_WM_INITMENUPOPUP() \
    CL_ON_WM(WM_INITMENUPOPUP, void(CMenu*, UINT, BOOL), &ThisClass::OnInitMenuPopup, \
             (p_->*pmf_)(CMenu::FromHandle(reinterpret_cast<HMENU>(a_.wParam)), LOWORD(a_.lParam), \
                         HIWORD(a_.lParam)); return 0)
#define ON_WM_MDIACTIVATE() \
    CL_ON_WM(WM_MDIACTIVATE, void(BOOL, CWnd*, CWnd*), &ThisClass::OnMDIActivate, \
             (p_->*pmf_)(reinterpret_cast<HWND>(a_.lParam) == p_->m_hWnd, \
                         CWnd::FromHandle(reinterpret_cast<HWND>(a_.lParam)), \
                         CWnd::FromHandle(reinterpret_cast<HWND>(a_.wParam))); return 0)

#define ON_MESSAGE(message, memberFxn) \
    CL_ON_WM(message, LRESULT(WPARAM, LPARAM), memberFxn, return (p_->*pmf_)(a_.wParam, a_.lParam))

#define ON_COMMAND(id, memberFxn) \
    {WM_COMMAND, CN_COMMAND, static_cast<UINT>(id), static_cast<UINT>(id), \
     CL_MSG_THUNK(void(), memberFxn, (p_->*pmf_)(); return 0)},
#define ON_COMMAND_RANGE(id, idLast, memberFxn) \
    {WM_COMMAND, CN_COMMAND, static_cast<UINT>(id), static_cast<UINT>(idLast), \
     CL_MSG_THUNK(void(UINT), memberFxn, (p_->*pmf_)(a_.nID); return 0)},
#define ON_UPDATE_COMMAND_UI_RANGE(id, idLast, memberFxn) \
    {WM_COMMAND, static_cast<UINT>(CN_UPDATE_COMMAND_UI), static_cast<UINT>(id), static_cast<UINT>(idLast), \
     CL_MSG_THUNK(void(CCmdUI*), memberFxn, (p_->*pmf_)(static_cast<CCmdUI*>(a_.pExtra)); return 0)},
#define ON_UPDATE_COMMAND_UI(id, memberFxn) ON_UPDATE_COMMAND_UI_RANGE(id, id, memberFxn)

// ---------------------------------------------------------------------------------

class CCmdTarget : public CObject
{
    DECLARE_DYNAMIC(CCmdTarget)
public:
    CCmdTarget() = default;

    // Runs the handler of this object's maps for a command (nCode CN_COMMAND) or an
    // update (CN_UPDATE_COMMAND_UI, pExtra the CCmdUI); with pHandlerInfo it only
    // reports whether one exists. Derived targets route on to other objects.
    virtual BOOL OnCmdMsg(UINT nID, int nCode, void* pExtra, AFX_CMDHANDLERINFO* pHandlerInfo);

    // The entry for a window message in this object's maps, most derived first.
    const AFX_MSGMAP_ENTRY* FindMessageEntry(UINT nMessage) const;

protected:
    static const AFX_MSGMAP* GetThisMessageMap();
    virtual const AFX_MSGMAP* GetMessageMap() const;
};

// The state of one user-interface item (menu entry, tool-bar button, status pane) as
// the update handlers see it.
class CCmdUI
{
public:
    CCmdUI() = default;
    virtual ~CCmdUI() = default;

    virtual void Enable(BOOL bOn = TRUE);
    virtual void SetCheck(int nCheck = 1);
    virtual void SetRadio(BOOL bOn = TRUE);
    virtual void SetText(LPCTSTR lpszText);
    void ContinueRouting() { m_bContinueRouting = TRUE; }

    // Asks pTarget's handlers for the item's state; without a handler the item is
    // disabled when bDisableIfNoHndler and no command handler exists either.
    BOOL DoUpdate(CCmdTarget* pTarget, BOOL bDisableIfNoHndler);

    UINT m_nID = 0;
    UINT m_nIndex = 0;
    CMenu* m_pMenu = nullptr;
    CWnd* m_pOther = nullptr;
    UINT m_nIndexMax = 0;
    BOOL m_bEnableChanged = FALSE;
    BOOL m_bContinueRouting = FALSE;
};

// Window procedure plumbing, public for the classes that create windows their own way.
LRESULT CALLBACK AfxWndProc(HWND hWnd, UINT nMsg, WPARAM wParam, LPARAM lParam);
LRESULT AfxCallWndProc(CWnd* pWnd, HWND hWnd, UINT nMsg, WPARAM wParam, LPARAM lParam);
// The next window created on this thread is bound to pWnd; Unhook returns FALSE when
// no window was created meanwhile.
void AfxHookWindowCreate(CWnd* pWnd);
BOOL AfxUnhookWindowCreate();
// A window class of this module with the library's window procedure, registered once;
// the returned name stays valid for the life of the process.
LPCSTR AfxRegisterWndClass(UINT nClassStyle, HCURSOR hCursor = nullptr, HBRUSH hbrBackground = nullptr,
                           HICON hIcon = nullptr);

class CWnd : public CCmdTarget
{
    DECLARE_DYNCREATE(CWnd)
public:
    CWnd() = default;
    // A window still attached when its object goes is destroyed with it.
    ~CWnd() override;

    HWND m_hWnd = nullptr;
    operator HWND() const { return m_hWnd; }
    HWND GetSafeHwnd() const { return m_hWnd; }
    bool operator==(const CWnd& wnd) const { return m_hWnd == wnd.m_hWnd; }
    bool operator!=(const CWnd& wnd) const { return m_hWnd != wnd.m_hWnd; }

    // The window's permanent object, or a temporary wrapper that lives until idle time.
    static CWnd* FromHandle(HWND hWnd);
    static CWnd* FromHandlePermanent(HWND hWnd);
    // Binds an existing window to this object without taking over its procedure.
    BOOL Attach(HWND hWndNew);
    HWND Detach();

    // Creation. A window created here is bound to this object from its first message;
    // PreCreateWindow may change the parameters or refuse.
    virtual BOOL Create(LPCTSTR lpszClassName, LPCTSTR lpszWindowName, DWORD dwStyle, const RECT& rect,
                        CWnd* pParentWnd, UINT nID, CCreateContext* pContext = nullptr);
    virtual BOOL CreateEx(DWORD dwExStyle, LPCTSTR lpszClassName, LPCTSTR lpszWindowName, DWORD dwStyle,
                          int x, int y, int nWidth, int nHeight, HWND hWndParent, HMENU nIDorHMenu,
                          LPVOID lpParam = nullptr);
    BOOL CreateEx(DWORD dwExStyle, LPCTSTR lpszClassName, LPCTSTR lpszWindowName, DWORD dwStyle,
                  const RECT& rect, CWnd* pParentWnd, UINT nID, LPVOID lpParam = nullptr);
    virtual BOOL DestroyWindow();
    virtual BOOL PreCreateWindow(CREATESTRUCT& cs);
    // Runs after the last message of the window; frames and views delete themselves here.
    virtual void PostNcDestroy();

    // Every message the thread's message loop retrieves for this window or a descendant
    // reaches this first; TRUE means it was handled and is not dispatched.
    virtual BOOL PreTranslateMessage(MSG* pMsg);
    static BOOL WalkPreTranslateTree(HWND hWndStop, MSG* pMsg);

    virtual LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam);
    virtual LRESULT DefWindowProc(UINT message, WPARAM wParam, LPARAM lParam);
    virtual BOOL OnWndMsg(UINT message, WPARAM wParam, LPARAM lParam, LRESULT* pResult);
    virtual BOOL OnCommand(WPARAM wParam, LPARAM lParam);
    // Default processing of the message being handled.
    LRESULT Default();

    // Plain wrappers of the window API.
    BOOL ShowWindow(int nCmdShow) { return ::ShowWindow(m_hWnd, nCmdShow); }
    void UpdateWindow() { ::UpdateWindow(m_hWnd); }
    void Invalidate(BOOL bErase = TRUE) { ::InvalidateRect(m_hWnd, nullptr, bErase); }
    void InvalidateRect(LPCRECT lpRect, BOOL bErase = TRUE) { ::InvalidateRect(m_hWnd, lpRect, bErase); }
    void ValidateRect(LPCRECT lpRect) { ::ValidateRect(m_hWnd, lpRect); }
    void GetClientRect(LPRECT lpRect) const { ::GetClientRect(m_hWnd, lpRect); }
    void GetWindowRect(LPRECT lpRect) const { ::GetWindowRect(m_hWnd, lpRect); }
    void MoveWindow(int x, int y, int nWidth, int nHeight, BOOL bRepaint = TRUE)
    {
        ::MoveWindow(m_hWnd, x, y, nWidth, nHeight, bRepaint);
    }
    void MoveWindow(LPCRECT lpRect, BOOL bRepaint = TRUE)
    {
        MoveWindow(lpRect->left, lpRect->top, lpRect->right - lpRect->left, lpRect->bottom - lpRect->top, bRepaint);
    }
    BOOL SetWindowPos(const CWnd* pWndInsertAfter, int x, int y, int cx, int cy, UINT nFlags)
    {
        return ::SetWindowPos(m_hWnd, pWndInsertAfter != nullptr ? pWndInsertAfter->m_hWnd : nullptr, x, y, cx,
                              cy, nFlags);
    }
    LRESULT SendMessage(UINT message, WPARAM wParam = 0, LPARAM lParam = 0) const
    {
        return ::SendMessageA(m_hWnd, message, wParam, lParam);
    }
    BOOL PostMessage(UINT message, WPARAM wParam = 0, LPARAM lParam = 0) const
    {
        return ::PostMessageA(m_hWnd, message, wParam, lParam);
    }
    // Sends to every child (and, when bDeep, every descendant) window; bOnlyPerm limits
    // it to windows with a permanent object, which then get it without a send.
    void SendMessageToDescendants(UINT message, WPARAM wParam = 0, LPARAM lParam = 0, BOOL bDeep = TRUE,
                                  BOOL bOnlyPerm = FALSE);

    DWORD GetStyle() const { return static_cast<DWORD>(::GetWindowLongPtrA(m_hWnd, GWL_STYLE)); }
    DWORD GetExStyle() const { return static_cast<DWORD>(::GetWindowLongPtrA(m_hWnd, GWL_EXSTYLE)); }
    BOOL ModifyStyle(DWORD dwRemove, DWORD dwAdd, UINT nFlags = 0);
    BOOL ModifyStyleEx(DWORD dwRemove, DWORD dwAdd, UINT nFlags = 0);
    void SetWindowText(LPCTSTR lpszString) { ::SetWindowTextA(m_hWnd, lpszString); }
    void GetWindowText(CString& rString) const;
    BOOL IsWindowVisible() const { return ::IsWindowVisible(m_hWnd); }
    BOOL IsWindowEnabled() const { return ::IsWindowEnabled(m_hWnd); }
    BOOL EnableWindow(BOOL bEnable = TRUE) { return ::EnableWindow(m_hWnd, bEnable); }
    BOOL IsIconic() const { return ::IsIconic(m_hWnd); }
    BOOL IsZoomed() const { return ::IsZoomed(m_hWnd); }
    BOOL IsChild(const CWnd* pWnd) const { return ::IsChild(m_hWnd, pWnd->m_hWnd); }
    CWnd* SetFocus() { return FromHandle(::SetFocus(m_hWnd)); }
    static CWnd* GetFocus() { return FromHandle(::GetFocus()); }
    CWnd* SetCapture() { return FromHandle(::SetCapture(m_hWnd)); }
    static CWnd* GetCapture() { return FromHandle(::GetCapture()); }
    void BringWindowToTop() { ::BringWindowToTop(m_hWnd); }
    void ClientToScreen(LPPOINT lpPoint) const { ::ClientToScreen(m_hWnd, lpPoint); }
    void ScreenToClient(LPPOINT lpPoint) const { ::ScreenToClient(m_hWnd, lpPoint); }
    void DragAcceptFiles(BOOL bAccept = TRUE);
    HICON SetIcon(HICON hIcon, BOOL bBigIcon)
    {
        return reinterpret_cast<HICON>(SendMessage(WM_SETICON, bBigIcon, reinterpret_cast<LPARAM>(hIcon)));
    }

    CWnd* GetParent() const { return FromHandle(::GetParent(m_hWnd)); }
    CWnd* GetTopLevelParent() const;
    // The nearest ancestor that is a frame window, or NULL.
    CFrameWnd* GetParentFrame() const;
    CWnd* GetDlgItem(int nID) const { return FromHandle(::GetDlgItem(m_hWnd, nID)); }
    int GetDlgCtrlID() const { return ::GetDlgCtrlID(m_hWnd); }
    int SetDlgCtrlID(int nID)
    {
        return static_cast<int>(::SetWindowLongPtrA(m_hWnd, GWLP_ID, static_cast<LONG_PTR>(nID)));
    }
    // The first descendant, breadth first, with the given child id.
    CWnd* GetDescendantWindow(int nID, BOOL bOnlyPerm = FALSE) const;

    CMenu* GetMenu() const;
    BOOL SetMenu(CMenu* pMenu);
    void DrawMenuBar() { ::DrawMenuBar(m_hWnd); }

    int GetScrollPos(int nBar) const { return ::GetScrollPos(m_hWnd, nBar); }
    int SetScrollPos(int nBar, int nPos, BOOL bRedraw = TRUE) { return ::SetScrollPos(m_hWnd, nBar, nPos, bRedraw); }
    void GetScrollRange(int nBar, LPINT lpMinPos, LPINT lpMaxPos) const
    {
        ::GetScrollRange(m_hWnd, nBar, lpMinPos, lpMaxPos);
    }
    void SetScrollRange(int nBar, int nMinPos, int nMaxPos, BOOL bRedraw = TRUE)
    {
        ::SetScrollRange(m_hWnd, nBar, nMinPos, nMaxPos, bRedraw);
    }
    BOOL GetScrollInfo(int nBar, LPSCROLLINFO lpScrollInfo, UINT nMask = SIF_ALL) const;
    BOOL SetScrollInfo(int nBar, LPSCROLLINFO lpScrollInfo, BOOL bRedraw = TRUE);
    // The largest position of a scroll bar: its range less the page, never below 0.
    int GetScrollLimit(int nBar) const;
    void ShowScrollBar(UINT nBar, BOOL bShow = TRUE) { ::ShowScrollBar(m_hWnd, static_cast<int>(nBar), bShow); }
    void EnableScrollBarCtrl(int nBar, BOOL bEnable = TRUE);
    // A scroll-bar control that stands in for the window's own bar; none by default.
    virtual CScrollBar* GetScrollBarCtrl(int nBar) const;
    void ScrollWindow(int xAmount, int yAmount, LPCRECT lpRect = nullptr, LPCRECT lpClipRect = nullptr)
    {
        ::ScrollWindow(m_hWnd, xAmount, yAmount, lpRect, lpClipRect);
    }

    UINT_PTR SetTimer(UINT_PTR nIDEvent, UINT nElapse, TIMERPROC lpfnTimer = nullptr)
    {
        return ::SetTimer(m_hWnd, nIDEvent, nElapse, lpfnTimer);
    }
    BOOL KillTimer(UINT_PTR nIDEvent) { return ::KillTimer(m_hWnd, nIDEvent); }

    // A temporary CDC of the client area; give it back with ReleaseDC.
    CDC* GetDC();
    int ReleaseDC(CDC* pDC);

    // Relays a mouse message to the window's tool-tip control, when it has one.
    void FilterToolTipMessage(MSG* pMsg);

    // Message handlers; each one's default is the window's default processing.
    int OnCreate(LPCREATESTRUCT lpCreateStruct);
    void OnDestroy();
    void OnPaint();
    void OnClose();
    void OnSize(UINT nType, int cx, int cy);
    void OnHScroll(UINT nSBCode, UINT nPos, CScrollBar* pScrollBar);
    void OnVScroll(UINT nSBCode, UINT nPos, CScrollBar* pScrollBar);
    void OnMouseMove(UINT nFlags, CPoint point);
    void OnLButtonDown(UINT nFlags, CPoint point);
    void OnLButtonUp(UINT nFlags, CPoint point);
    void OnLButtonDblClk(UINT nFlags, CPoint point);
    void OnRButtonDown(UINT nFlags, CPoint point);
    void OnRButtonUp(UINT nFlags, CPoint point);
    BOOL OnEraseBkgnd(CDC* pDC);
    void OnTimer(UINT_PTR nIDEvent);
    BOOL OnSetCursor(CWnd* pWnd, UINT nHitTest, UINT message);
    void OnKeyDown(UINT nChar, UINT nRepCnt, UINT nFlags);
    void OnKeyUp(UINT nChar, UINT nRepCnt, UINT nFlags);
    void OnChar(UINT nChar, UINT nRepCnt, UINT nFlags);
    void OnUniChar(UINT nChar, UINT nRepCnt, UINT nFlags);
    BOOL OnCopyData(CWnd* pWnd, COPYDATASTRUCT* pCopyDataStruct);
    void OnDropFiles(HDROP hDropInfo);
    void OnGetMinMaxInfo(MINMAXINFO* lpMMI);
    void OnSetFocus(CWnd* pOldWnd);
    int OnMouseActivate(CWnd* pDesktopWnd, UINT nHitTest, UINT message);
    void OnInitMenuPopup(CMenu* pPopupMenu, UINT nIndex, BOOL bSysMenu);

    // The procedure the window had before the library took it over, if any.
    WNDPROC m_pfnSuper = nullptr;

protected:
    DECLARE_MESSAGE_MAP()
};

class CScrollBar : public CWnd
{
    DECLARE_DYNAMIC(CScrollBar)
public:
    // NULL for a NULL handle: the message came from the window's own scroll bar.
    static CScrollBar* FromHandle(HWND hWnd);
};
