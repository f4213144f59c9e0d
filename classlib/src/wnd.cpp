/*
 * Implements command routing, window-class registration and the binding between CWnd objects and
 * window handles. A thread-local permanent map ties each handle to its object. CreateEx arms a CBT
 * hook that binds the object as its window is made and subclasses windows of other classes.
 * AfxWndProc sends every message of a bound window through AfxCallWndProc to WindowProc, OnWndMsg
 * and the message maps, while commands go through OnCommand and OnCmdMsg, which search each
 * class's map up the base chain. WM_NCDESTROY ends the binding and calls PostNcDestroy.
 */
#include <algorithm>
#include <deque>
#include <mutex>
#include <set>
#include <string>

#include "clinternal.h"

#include "clapp.h"
#include "clframe.h"

#include <commctrl.h>
#include <shellapi.h>

IMPLEMENT_DYNAMIC(CCmdTarget, CObject)
IMPLEMENT_DYNCREATE(CWnd, CCmdTarget)
IMPLEMENT_DYNAMIC(CScrollBar, CWnd)

// ---------------------------------------------------------------------------------
// Command targets

const AFX_MSGMAP* CCmdTarget::GetThisMessageMap()
{
    // The root map has no entries and no base; a null pfn ends every entry list.
    static const AFX_MSGMAP_ENTRY entries[] = {{0, 0, 0, 0, nullptr}};
    static const AFX_MSGMAP messageMap = {nullptr, &entries[0]};
    return &messageMap;
}

const AFX_MSGMAP* CCmdTarget::GetMessageMap() const
{
    return GetThisMessageMap();
}

namespace {

template <class Match>
const AFX_MSGMAP_ENTRY* FindEntry(const AFX_MSGMAP* pMap, Match match)
{
    // Derived maps are searched before their bases, so the first match in the most derived class
    // wins.
    for (; pMap != nullptr; pMap = pMap->pfnGetBaseMap != nullptr ? pMap->pfnGetBaseMap() : nullptr)
        for (const AFX_MSGMAP_ENTRY* e = pMap->lpEntries; e->pfn != nullptr; ++e)
            if (match(*e))
                return e;
    return nullptr;
}

} // namespace

const AFX_MSGMAP_ENTRY* CCmdTarget::FindMessageEntry(UINT nMessage) const
{
    return FindEntry(GetMessageMap(), [nMessage](const AFX_MSGMAP_ENTRY& e) {
        // Plain messages match by number with code 0; WM_COMMAND is never looked up here, because
        // OnWndMsg sends it through OnCommand.
        return e.nMessage == nMessage && nMessage != WM_COMMAND && e.nCode == 0;
    });
}

BOOL CCmdTarget::OnCmdMsg(UINT nID, int nCode, void* pExtra, AFX_CMDHANDLERINFO* pHandlerInfo)
{
    const UINT code = static_cast<UINT>(nCode);
    const AFX_MSGMAP_ENTRY* e = FindEntry(GetMessageMap(), [nID, code](const AFX_MSGMAP_ENTRY& entry) {
        // A command entry covers the ID range nID..nLastID for one notification code.
        return entry.nMessage == WM_COMMAND && entry.nCode == code && nID >= entry.nID && nID <= entry.nLastID;
    });
    if (e == nullptr)
        return FALSE;
    // With handler info the call only reports which target and entry would handle the command,
    // without running it.
    if (pHandlerInfo != nullptr) {
        pHandlerInfo->pTarget = this;
        pHandlerInfo->pEntry = e;
        return TRUE;
    }
    const AFX_MSGARGS args = {WM_COMMAND, 0, 0, nID, pExtra};
    if (nCode == CN_UPDATE_COMMAND_UI) {
        // An update handler may pass the item on to the next target in the route.
        CCmdUI* pCmdUI = static_cast<CCmdUI*>(pExtra);
        // The flag is cleared before the handler runs, so only a handler that sets it passes the
        // item on; FALSE is then returned and routing continues.
        pCmdUI->m_bContinueRouting = FALSE;
        e->pfn(this, args);
        return !pCmdUI->m_bContinueRouting;
    }
    e->pfn(this, args);
    return TRUE;
}

// ---------------------------------------------------------------------------------
// Menu items as CCmdUI

void CCmdUI::Enable(BOOL bOn)
{
    // m_nIndex is the item's position in the menu, not its ID.
    if (m_pMenu != nullptr)
        ::EnableMenuItem(m_pMenu->m_hMenu, m_nIndex, MF_BYPOSITION | (bOn ? MF_ENABLED : (MF_DISABLED | MF_GRAYED)));
    // Set even without a menu, so DoUpdate knows that a handler made a decision.
    m_bEnableChanged = TRUE;
}

void CCmdUI::SetCheck(int nCheck)
{
    if (m_pMenu != nullptr)
        ::CheckMenuItem(m_pMenu->m_hMenu, m_nIndex, MF_BYPOSITION | (nCheck ? MF_CHECKED : MF_UNCHECKED));
}

void CCmdUI::SetRadio(BOOL bOn)
{
    SetCheck(bOn ? 1 : 0);
}

void CCmdUI::SetText(LPCTSTR lpszText)
{
    if (m_pMenu == nullptr)
        return;
    // The current gray, disabled and checked state is carried over, because ModifyMenuA replaces
    // the item's flags.
    UINT state = ::GetMenuState(m_pMenu->m_hMenu, m_nIndex, MF_BYPOSITION) & (MF_GRAYED | MF_DISABLED | MF_CHECKED);
    ::ModifyMenuA(m_pMenu->m_hMenu, m_nIndex, MF_BYPOSITION | MF_STRING | state, m_nID, lpszText);
}

BOOL CCmdUI::DoUpdate(CCmdTarget* pTarget, BOOL bDisableIfNoHndler)
{
    // Separators (ID 0) and a missing target count as handled.
    if (m_nID == 0 || pTarget == nullptr)
        return TRUE;
    m_bEnableChanged = FALSE;
    BOOL bResult = pTarget->OnCmdMsg(m_nID, CN_UPDATE_COMMAND_UI, this, nullptr);
    // When no update handler chose a state, the item is enabled only if some target has a command
    // handler for it; a probe that runs nothing finds out.
    if (!bResult && bDisableIfNoHndler && !m_bEnableChanged) {
        AFX_CMDHANDLERINFO info = {};
        Enable(pTarget->OnCmdMsg(m_nID, CN_COMMAND, this, &info));
    }
    return bResult;
}

namespace {

// Asks the update handlers whether a command is enabled right now.
class CTestCmdUI : public CCmdUI
{
public:
    // Records the decision instead of changing a menu; check, radio and text changes are ignored.
    void Enable(BOOL bOn) override
    {
        m_bEnabled = bOn;
        m_bEnableChanged = TRUE;
    }
    void SetCheck(int) override {}
    void SetRadio(BOOL) override {}
    void SetText(LPCTSTR) override {}
    // Enabled unless an update handler says otherwise.
    BOOL m_bEnabled = TRUE;
};

} // namespace

// ---------------------------------------------------------------------------------
// Window classes of this module

namespace {

// Classes this module registered; unregistered when the module unloads, which a DLL
// must do itself.
class CClassRegistry
{
public:
    ~CClassRegistry()
    {
        for (const auto& entry : m_names)
            ::UnregisterClassA(entry.first.c_str(), entry.second);
    }
    LPCSTR Register(const std::string& name, UINT style, HCURSOR hCursor, HBRUSH hbr, HICON hIcon)
    {
        // The lock serializes lookups and insertions into the shared set.
        std::lock_guard<std::mutex> lock(m_mutex);
        HINSTANCE hInst = AfxGetInstanceHandle();
        // Keyed by name and instance handle, so each module keeps its own entry for a name.
        auto it = m_names.find({name, hInst});
        if (it != m_names.end())
            return it->first.c_str();
        WNDCLASSA wc = {};
        // A class the system already has under this instance is reused as it is.
        if (!::GetClassInfoA(hInst, name.c_str(), &wc)) {
            wc.style = style;
            wc.lpfnWndProc = AfxWndProc;
            wc.hInstance = hInst;
            wc.hCursor = hCursor;
            wc.hbrBackground = hbr;
            wc.hIcon = hIcon;
            wc.lpszClassName = name.c_str();
            if (!::RegisterClassA(&wc))
                return nullptr;
        }
        // The returned pointer points into the set's node, which stays in place until the registry
        // is destroyed.
        return m_names.emplace(name, hInst).first->first.c_str();
    }

private:
    std::mutex m_mutex;
    std::set<std::pair<std::string, HINSTANCE>> m_names;
};

CClassRegistry& ClassRegistry()
{
    // A function-local static, built on first use; it is destroyed when the module unloads, and
    // its destructor then unregisters the classes.
    static CClassRegistry registry;
    return registry;
}

} // namespace

LPCSTR AfxRegisterWndClass(UINT nClassStyle, HCURSOR hCursor, HBRUSH hbrBackground, HICON hIcon)
{
    char name[128];
    // The name encodes instance, style, cursor, background and icon, so equal arguments share one
    // class.
    std::snprintf(name, sizeof name, "ClassLib:%p:%x:%p:%p:%p", static_cast<void*>(AfxGetInstanceHandle()),
                  nClassStyle, static_cast<void*>(hCursor), static_cast<void*>(hbrBackground),
                  static_cast<void*>(hIcon));
    return ClassRegistry().Register(name, nClassStyle, hCursor, hbrBackground, hIcon);
}

LPCSTR AfxWndClassName()
{
    return ClassRegistry().Register("ClassLibWnd", CS_DBLCLKS | CS_HREDRAW | CS_VREDRAW,
                                    ::LoadCursorA(nullptr, IDC_ARROW), nullptr, nullptr);
}

LPCSTR AfxFrameOrViewClassName()
{
    return ClassRegistry().Register("ClassLibFrameOrView", CS_DBLCLKS | CS_HREDRAW | CS_VREDRAW,
                                    ::LoadCursorA(nullptr, IDC_ARROW),
                                    reinterpret_cast<HBRUSH>(static_cast<INT_PTR>(COLOR_WINDOW + 1)), nullptr);
}

LPCSTR AfxMDIFrameClassName()
{
    return ClassRegistry().Register("ClassLibMDIFrame", CS_DBLCLKS, ::LoadCursorA(nullptr, IDC_ARROW), nullptr,
                                    nullptr);
}

// ---------------------------------------------------------------------------------
// Binding windows to objects

namespace {

bool IsImeWindow(HWND hWnd)
{
    // IME windows that the system creates during a construction would otherwise take the object
    // waiting to be bound.
    if (::GetClassLongPtrA(hWnd, GCL_STYLE) & CS_IME)
        return true;
    char name[32] = {};
    ::GetClassNameA(hWnd, name, sizeof name);
    return lstrcmpiA(name, "IME") == 0 || lstrcmpiA(name, "MSCTFIME UI") == 0;
}

void AttachPermanent(CWnd* pWnd, HWND hWnd)
{
    // The map entry goes in first, so if inserting throws, m_hWnd is left unset.
    AfxGetThreadState().permanentMap[hWnd] = pWnd;
    pWnd->m_hWnd = hWnd;
}

// Gives the window back its own procedure and forgets the binding.
void Unbind(CWnd* pWnd, HWND hWnd)
{
    if (pWnd->m_pfnSuper != nullptr) {
        // The old procedure goes back only if the library's is still the installed one; replacing
        // a later subclass would cut that subclass out.
        if (reinterpret_cast<WNDPROC>(::GetWindowLongPtrA(hWnd, GWLP_WNDPROC)) == AfxWndProc)
            ::SetWindowLongPtrA(hWnd, GWLP_WNDPROC, reinterpret_cast<LONG_PTR>(pWnd->m_pfnSuper));
        pWnd->m_pfnSuper = nullptr;
    }
    auto& map = AfxGetThreadState().permanentMap;
    auto it = map.find(hWnd);
    // Only an entry that points at this object is removed, so a handle rebound to another object
    // keeps its binding.
    if (it != map.end() && it->second == pWnd)
        map.erase(it);
    pWnd->m_hWnd = nullptr;
}

LRESULT CALLBACK CbtFilterHook(int code, WPARAM wParam, LPARAM lParam)
{
    CLThreadState& state = AfxGetThreadState();
    // Only the first non-IME window created while an object waits is bound; pWndInit is cleared so
    // that windows created inside its messages are not bound to the same object.
    if (code == HCBT_CREATEWND && state.pWndInit != nullptr) {
        HWND hWnd = reinterpret_cast<HWND>(wParam);
        if (!IsImeWindow(hWnd)) {
            CWnd* pWnd = state.pWndInit;
            state.pWndInit = nullptr;
            try {
                AttachPermanent(pWnd, hWnd);
            } catch (...) {
                // Without memory for the binding the window is refused; the object is left
                // unbound, so its creator cleans it up.
                state.pWndInit = pWnd;
                // With pWndInit restored, AfxUnhookWindowCreate reports failure, and CreateEx then
                // calls PostNcDestroy.
                return 1;
            }
            // Windows of other classes (controls, dialogs, MDI children) get the library's
            // procedure in front of their own.
            WNDPROC old = reinterpret_cast<WNDPROC>(::GetWindowLongPtrA(hWnd, GWLP_WNDPROC));
            if (old != AfxWndProc) {
                ::SetWindowLongPtrA(hWnd, GWLP_WNDPROC, reinterpret_cast<LONG_PTR>(AfxWndProc));
                // Kept so DefWindowProc can call the class's own procedure and Unbind can put it
                // back.
                pWnd->m_pfnSuper = old;
            }
        }
    }
    return ::CallNextHookEx(state.hHookCbt, code, wParam, lParam);
}

LRESULT FailureResult(HWND hWnd, UINT nMsg)
{
    switch (nMsg) {
    case WM_CREATE:
        // -1 from WM_CREATE and FALSE from WM_NCCREATE make the window creation fail.
        return -1;
    case WM_NCCREATE:
        return FALSE;
    case WM_PAINT:
        // Otherwise the failed paint would be asked for again at once.
        ::ValidateRect(hWnd, nullptr);
        return 0;
    default:
        return 0;
    }
}

void AfterLastMessage(CWnd* pWnd, HWND hWnd)
{
    // An object detached or rebound during the message no longer owns this handle, so nothing is
    // done.
    if (pWnd->m_hWnd != hWnd)
        return;
    Unbind(pWnd, hWnd);
    CWinApp* pApp = AfxGetApp();
    // Destroying the main window clears the pointer and ends the message loop.
    if (pApp != nullptr && pApp->m_pMainWnd == pWnd) {
        pApp->m_pMainWnd = nullptr;
        ::PostQuitMessage(0);
    }
    // Called last, because it may delete the object.
    pWnd->PostNcDestroy();
}

} // namespace

void AfxHookWindowCreate(CWnd* pWnd)
{
    CLThreadState& state = AfxGetThreadState();
    // The depth counts nested creations on the thread; only the outermost one installs the hook.
    if (state.nHookDepth++ == 0 && state.hHookCbt == nullptr)
        state.hHookCbt = ::SetWindowsHookExA(WH_CBT, CbtFilterHook, nullptr, ::GetCurrentThreadId());
    state.pWndInit = pWnd;
}

BOOL AfxUnhookWindowCreate()
{
    CLThreadState& state = AfxGetThreadState();
    // The hook goes when the outermost creation ends, so no procedure of a module that
    // may unload stays in the thread's hook chain.
    if (--state.nHookDepth == 0 && state.hHookCbt != nullptr) {
        ::UnhookWindowsHookEx(state.hHookCbt);
        state.hHookCbt = nullptr;
    }
    // A pWndInit that is still set means the hook never saw a window, so there was no binding and
    // no WM_NCDESTROY.
    if (state.pWndInit != nullptr) {
        state.pWndInit = nullptr;
        return FALSE;
    }
    return TRUE;
}

LRESULT AfxCallWndProc(CWnd* pWnd, HWND hWnd, UINT nMsg, WPARAM wParam, LPARAM lParam)
{
    CLThreadState& state = AfxGetThreadState();
    // The current message is saved and restored, so after a nested send Default and other readers
    // of lastSentMsg see the outer message again.
    const MSG saved = state.lastSentMsg;
    state.lastSentMsg.hwnd = hWnd;
    state.lastSentMsg.message = nMsg;
    state.lastSentMsg.wParam = wParam;
    state.lastSentMsg.lParam = lParam;
    LRESULT result = 0;
    // No exception leaves a window procedure: the system's callers cannot unwind.
    try {
        result = pWnd->WindowProc(nMsg, wParam, lParam);
    } catch (CException* e) {
        e->Delete();
        result = FailureResult(hWnd, nMsg);
    } catch (...) {
        result = FailureResult(hWnd, nMsg);
    }
    state.lastSentMsg = saved;
    // After WM_NCDESTROY the object is unbound and PostNcDestroy runs, even if the handler threw.
    if (nMsg == WM_NCDESTROY) {
        try {
            AfterLastMessage(pWnd, hWnd);
        } catch (CException* e) {
            e->Delete();
        } catch (...) {
        }
    }
    return result;
}

LRESULT CALLBACK AfxWndProc(HWND hWnd, UINT nMsg, WPARAM wParam, LPARAM lParam)
{
    CWnd* pWnd = CWnd::FromHandlePermanent(hWnd);
    // Messages for a handle with no bound object go to the default procedure.
    if (pWnd == nullptr)
        return ::DefWindowProcA(hWnd, nMsg, wParam, lParam);
    return AfxCallWndProc(pWnd, hWnd, nMsg, wParam, lParam);
}

void AfxDetachTemp(CWnd* p)
{
    // Clears only the handle; the permanent map is not touched.
    p->m_hWnd = nullptr;
}

// ---------------------------------------------------------------------------------
// CWnd

BEGIN_MESSAGE_MAP(CWnd, CCmdTarget)
END_MESSAGE_MAP()

CWnd::~CWnd()
{
    if (m_hWnd == nullptr)
        return;
    HWND hWnd = m_hWnd;
    // Only a window bound to this object is destroyed. DestroyWindow sends WM_NCDESTROY, which
    // unbinds it, and the PostNcDestroy called there resolves to CWnd's empty version, as virtual
    // calls do inside a base destructor.
    if (FromHandlePermanent(hWnd) == this)
        ::DestroyWindow(hWnd);
    // Still bound when the window belongs to another thread or would not go.
    if (m_hWnd != nullptr)
        Unbind(this, hWnd);
}

CWnd* CWnd::FromHandlePermanent(HWND hWnd)
{
    if (hWnd == nullptr)
        return nullptr;
    auto& map = AfxGetThreadState().permanentMap;
    auto it = map.find(hWnd);
    return it != map.end() ? it->second : nullptr;
}

CWnd* CWnd::FromHandle(HWND hWnd)
{
    if (hWnd == nullptr)
        return nullptr;
    if (CWnd* p = FromHandlePermanent(hWnd))
        return p;
    // An unbound handle gets a temporary object from AfxTempObject, and the permanent map is left
    // unchanged.
    return AfxTempObject<CWnd>(hWnd, [](CWnd* p, HWND h) { p->m_hWnd = h; });
}

BOOL CWnd::Attach(HWND hWndNew)
{
    // Refuses a null handle, an object that already holds one, and a handle bound to another
    // object.
    if (hWndNew == nullptr || m_hWnd != nullptr || FromHandlePermanent(hWndNew) != nullptr)
        return FALSE;
    AttachPermanent(this, hWndNew);
    return TRUE;
}

HWND CWnd::Detach()
{
    HWND hWnd = m_hWnd;
    if (hWnd != nullptr)
        Unbind(this, hWnd);
    return hWnd;
}

BOOL CWnd::Create(LPCTSTR lpszClassName, LPCTSTR lpszWindowName, DWORD dwStyle, const RECT& rect,
                  CWnd* pParentWnd, UINT nID, CCreateContext* pContext)
{
    // Create always adds WS_CHILD, and the ID is passed in the menu-handle slot as the child's ID.
    return CreateEx(0, lpszClassName, lpszWindowName, dwStyle | WS_CHILD, rect.left, rect.top,
                    rect.right - rect.left, rect.bottom - rect.top,
                    pParentWnd != nullptr ? pParentWnd->m_hWnd : nullptr,
                    reinterpret_cast<HMENU>(static_cast<UINT_PTR>(nID)), pContext);
}

BOOL CWnd::CreateEx(DWORD dwExStyle, LPCTSTR lpszClassName, LPCTSTR lpszWindowName, DWORD dwStyle,
                    const RECT& rect, CWnd* pParentWnd, UINT nID, LPVOID lpParam)
{
    return CreateEx(dwExStyle, lpszClassName, lpszWindowName, dwStyle, rect.left, rect.top,
                    rect.right - rect.left, rect.bottom - rect.top,
                    pParentWnd != nullptr ? pParentWnd->m_hWnd : nullptr,
                    reinterpret_cast<HMENU>(static_cast<UINT_PTR>(nID)), lpParam);
}

BOOL CWnd::CreateEx(DWORD dwExStyle, LPCTSTR lpszClassName, LPCTSTR lpszWindowName, DWORD dwStyle, int x,
                    int y, int nWidth, int nHeight, HWND hWndParent, HMENU nIDorHMenu, LPVOID lpParam)
{
    CREATESTRUCTA cs = {};
    cs.dwExStyle = dwExStyle;
    cs.lpszClass = lpszClassName;
    cs.lpszName = lpszWindowName;
    cs.style = static_cast<LONG>(dwStyle);
    cs.x = x;
    cs.y = y;
    cs.cx = nWidth;
    cs.cy = nHeight;
    cs.hwndParent = hWndParent;
    cs.hMenu = nIDorHMenu;
    cs.hInstance = AfxGetInstanceHandle();
    cs.lpCreateParams = lpParam;
    // A refused PreCreateWindow gets the same clean-up as a window that never existed.
    if (!PreCreateWindow(cs)) {
        PostNcDestroy();
        return FALSE;
    }
    // The hook is armed right before CreateWindowExA so it binds the first window made.
    AfxHookWindowCreate(this);
    HWND hWnd = ::CreateWindowExA(cs.dwExStyle, cs.lpszClass, cs.lpszName, static_cast<DWORD>(cs.style), cs.x,
                                  cs.y, cs.cx, cs.cy, cs.hwndParent, cs.hMenu, cs.hInstance, cs.lpCreateParams);
    // A window that existed has run its own clean-up by now (and may have deleted this
    // object); one that never existed leaves it to us.
    if (!AfxUnhookWindowCreate())
        PostNcDestroy();
    return hWnd != nullptr;
}

BOOL CWnd::DestroyWindow()
{
    HWND hWnd = m_hWnd;
    if (hWnd == nullptr)
        return FALSE;
    return ::DestroyWindow(hWnd);
}

BOOL CWnd::PreCreateWindow(CREATESTRUCT& cs)
{
    if (cs.lpszClass == nullptr)
        cs.lpszClass = AfxWndClassName();
    return cs.lpszClass != nullptr;
}

void CWnd::PostNcDestroy()
{
}

BOOL CWnd::PreTranslateMessage(MSG*)
{
    return FALSE;
}

BOOL AfxPreTranslateTree(HWND hWndStop, MSG* pMsg, bool& bReachedStop)
{
    bReachedStop = false;
    // Walks from the message's window up through its parents, stopping once hWndStop has had its
    // turn; unbound windows are skipped.
    for (HWND hWnd = pMsg->hwnd; hWnd != nullptr; hWnd = ::GetParent(hWnd)) {
        CWnd* pWnd = CWnd::FromHandlePermanent(hWnd);
        if (pWnd != nullptr && pWnd->PreTranslateMessage(pMsg))
            return TRUE;
        if (hWnd == hWndStop) {
            bReachedStop = true;
            break;
        }
    }
    return FALSE;
}

BOOL CWnd::WalkPreTranslateTree(HWND hWndStop, MSG* pMsg)
{
    bool reachedStop = false;
    return AfxPreTranslateTree(hWndStop, pMsg, reachedStop);
}

LRESULT CWnd::WindowProc(UINT message, WPARAM wParam, LPARAM lParam)
{
    LRESULT result = 0;
    // Messages missing from the maps go to DefWindowProc, which calls the subclassed class
    // procedure when there is one.
    if (!OnWndMsg(message, wParam, lParam, &result))
        result = DefWindowProc(message, wParam, lParam);
    return result;
}

LRESULT CWnd::DefWindowProc(UINT message, WPARAM wParam, LPARAM lParam)
{
    if (m_pfnSuper != nullptr)
        return ::CallWindowProcA(m_pfnSuper, m_hWnd, message, wParam, lParam);
    return ::DefWindowProcA(m_hWnd, message, wParam, lParam);
}

BOOL CWnd::OnWndMsg(UINT message, WPARAM wParam, LPARAM lParam, LRESULT* pResult)
{
    // A handled WM_COMMAND returns 1; an unhandled one falls through to DefWindowProc.
    if (message == WM_COMMAND) {
        if (!OnCommand(wParam, lParam))
            return FALSE;
        *pResult = 1;
        return TRUE;
    }
    const AFX_MSGMAP_ENTRY* e = FindMessageEntry(message);
    if (e == nullptr)
        return FALSE;
    const AFX_MSGARGS args = {message, wParam, lParam, 0, nullptr};
    *pResult = e->pfn(this, args);
    return TRUE;
}

BOOL CWnd::OnCommand(WPARAM wParam, LPARAM lParam)
{
    const UINT nID = LOWORD(wParam);
    int nCode = HIWORD(wParam);
    // lParam 0 means a menu item or accelerator; a control notification carries the control's
    // handle there and keeps its own code.
    if (lParam == 0) {
        // Menu items and accelerators: a command its update handler disables is dropped.
        if (nID == 0)
            return FALSE;
        // The update handlers are asked first, and a command they disable is consumed as handled
        // without running.
        CTestCmdUI state;
        state.m_nID = nID;
        OnCmdMsg(nID, CN_UPDATE_COMMAND_UI, &state, nullptr);
        if (!state.m_bEnabled)
            return TRUE;
        nCode = CN_COMMAND;
    }
    return OnCmdMsg(nID, nCode, nullptr, nullptr);
}

LRESULT CWnd::Default()
{
    // Replays the message being handled, so the OnXxx defaults below may only be called while
    // their own message is being processed.
    const MSG& msg = AfxGetThreadState().lastSentMsg;
    return DefWindowProc(msg.message, msg.wParam, msg.lParam);
}

namespace {

void SendToDescendants(HWND hWndParent, UINT message, WPARAM wParam, LPARAM lParam, BOOL bDeep, BOOL bOnlyPerm)
{
    // Depth-first over child windows in z-order.
    for (HWND hChild = ::GetTopWindow(hWndParent); hChild != nullptr; hChild = ::GetNextWindow(hChild, GW_HWNDNEXT)) {
        if (bOnlyPerm) {
            // With bOnlyPerm only bound windows receive the message, and they get it directly
            // through AfxCallWndProc instead of SendMessage.
            if (CWnd* pWnd = CWnd::FromHandlePermanent(hChild))
                AfxCallWndProc(pWnd, hChild, message, wParam, lParam);
        } else {
            ::SendMessageA(hChild, message, wParam, lParam);
        }
        if (bDeep && ::GetTopWindow(hChild) != nullptr)
            SendToDescendants(hChild, message, wParam, lParam, bDeep, bOnlyPerm);
    }
}

// GWL_STYLE and GWL_EXSTYLE change alike; nonzero nFlags (SWP_*) apply the change at once.
BOOL ModifyStyleWord(HWND hWnd, int nIndex, DWORD dwRemove, DWORD dwAdd, UINT nFlags)
{
    DWORD style = static_cast<DWORD>(::GetWindowLongPtrA(hWnd, nIndex));
    DWORD newStyle = (style & ~dwRemove) | dwAdd;
    // An unchanged style is not written, and the call reports FALSE.
    if (style == newStyle)
        return FALSE;
    ::SetWindowLongPtrA(hWnd, nIndex, static_cast<LONG_PTR>(newStyle));
    if (nFlags != 0)
        ::SetWindowPos(hWnd, nullptr, 0, 0, 0, 0, SWP_NOSIZE | SWP_NOMOVE | SWP_NOZORDER | SWP_NOACTIVATE | nFlags);
    return TRUE;
}

} // namespace

void CWnd::SendMessageToDescendants(UINT message, WPARAM wParam, LPARAM lParam, BOOL bDeep, BOOL bOnlyPerm)
{
    SendToDescendants(m_hWnd, message, wParam, lParam, bDeep, bOnlyPerm);
}

BOOL CWnd::ModifyStyle(DWORD dwRemove, DWORD dwAdd, UINT nFlags)
{
    return ModifyStyleWord(m_hWnd, GWL_STYLE, dwRemove, dwAdd, nFlags);
}

BOOL CWnd::ModifyStyleEx(DWORD dwRemove, DWORD dwAdd, UINT nFlags)
{
    return ModifyStyleWord(m_hWnd, GWL_EXSTYLE, dwRemove, dwAdd, nFlags);
}

void CWnd::GetWindowText(CString& rString) const
{
    int n = ::GetWindowTextLengthA(m_hWnd);
    // n + 1 leaves room for the terminator, and the copied count sets the final length, since the
    // text may change between the two calls.
    char* buf = rString.GetBufferSetLength(n);
    int got = ::GetWindowTextA(m_hWnd, buf, n + 1);
    rString.ReleaseBuffer(got < 0 ? 0 : got);
}

void CWnd::DragAcceptFiles(BOOL bAccept)
{
    ::DragAcceptFiles(m_hWnd, bAccept);
}

CWnd* CWnd::GetTopLevelParent() const
{
    HWND hWnd = m_hWnd;
    // Climbs while the window is a child; a child without a parent stops the climb there.
    while (hWnd != nullptr && (::GetWindowLongPtrA(hWnd, GWL_STYLE) & WS_CHILD)) {
        HWND hParent = ::GetParent(hWnd);
        if (hParent == nullptr)
            break;
        hWnd = hParent;
    }
    return FromHandle(hWnd);
}

CFrameWnd* CWnd::GetParentFrame() const
{
    for (HWND hWnd = ::GetParent(m_hWnd); hWnd != nullptr; hWnd = ::GetParent(hWnd)) {
        // Only bound ancestors can be frames, and the nearest one wins.
        CWnd* pWnd = FromHandlePermanent(hWnd);
        if (pWnd != nullptr && pWnd->IsKindOf(RUNTIME_CLASS(CFrameWnd)))
            return static_cast<CFrameWnd*>(pWnd);
    }
    return nullptr;
}

CWnd* CWnd::GetDescendantWindow(int nID, BOOL bOnlyPerm) const
{
    // Breadth-first, so a match at a shallower level wins over deeper ones; with bOnlyPerm a
    // matching but unbound window is passed over.
    std::deque<HWND> pending;
    pending.push_back(m_hWnd);
    while (!pending.empty()) {
        HWND hParent = pending.front();
        pending.pop_front();
        for (HWND h = ::GetTopWindow(hParent); h != nullptr; h = ::GetNextWindow(h, GW_HWNDNEXT)) {
            if (::GetDlgCtrlID(h) == nID) {
                CWnd* pWnd = bOnlyPerm ? FromHandlePermanent(h) : FromHandle(h);
                if (pWnd != nullptr)
                    return pWnd;
            }
            pending.push_back(h);
        }
    }
    return nullptr;
}

CMenu* CWnd::GetMenu() const
{
    return CMenu::FromHandle(::GetMenu(m_hWnd));
}

BOOL CWnd::SetMenu(CMenu* pMenu)
{
    return ::SetMenu(m_hWnd, pMenu != nullptr ? pMenu->m_hMenu : nullptr);
}

BOOL CWnd::GetScrollInfo(int nBar, LPSCROLLINFO lpScrollInfo, UINT nMask) const
{
    // cbSize and fMask are filled in here, so callers only need to zero the structure.
    lpScrollInfo->cbSize = sizeof(SCROLLINFO);
    lpScrollInfo->fMask = nMask;
    return ::GetScrollInfo(m_hWnd, nBar, lpScrollInfo);
}

BOOL CWnd::SetScrollInfo(int nBar, LPSCROLLINFO lpScrollInfo, BOOL bRedraw)
{
    lpScrollInfo->cbSize = sizeof(SCROLLINFO);
    ::SetScrollInfo(m_hWnd, nBar, lpScrollInfo, bRedraw);
    return TRUE;
}

int CWnd::GetScrollLimit(int nBar) const
{
    SCROLLINFO info = {};
    if (!GetScrollInfo(nBar, &info, SIF_RANGE | SIF_PAGE))
        return 0;
    // The limit is the last position that still shows a full page: nMax 999 with nPage 200 gives
    // 800, nPage 0 gives 999, and it never drops below max(nMin, 0).
    int limit = info.nMax - std::max(static_cast<int>(info.nPage) - 1, 0);
    return std::max(limit, std::max(info.nMin, 0));
}

void CWnd::EnableScrollBarCtrl(int nBar, BOOL bEnable)
{
    ShowScrollBar(static_cast<UINT>(nBar), bEnable);
}

CScrollBar* CWnd::GetScrollBarCtrl(int) const
{
    // There is no sibling scroll-bar control by default, so scroll code uses the window's own
    // bars.
    return nullptr;
}

CDC* CWnd::GetDC()
{
    return CDC::FromHandle(::GetDC(m_hWnd));
}

int CWnd::ReleaseDC(CDC* pDC)
{
    // Only the DC handle is released; the CDC object itself is left alone.
    return pDC != nullptr ? ::ReleaseDC(m_hWnd, pDC->m_hDC) : 0;
}

void CWnd::FilterToolTipMessage(MSG* pMsg)
{
    // Only mouse messages are relayed, and only when this window is a toolbar; they go to the
    // toolbar's own tooltip control.
    if (pMsg->message < WM_MOUSEFIRST || pMsg->message > WM_MOUSELAST)
        return;
    char name[64] = {};
    ::GetClassNameA(m_hWnd, name, sizeof name);
    if (lstrcmpiA(name, TOOLBARCLASSNAMEA) != 0)
        return;
    HWND hTip = reinterpret_cast<HWND>(SendMessage(TB_GETTOOLTIPS));
    if (hTip != nullptr)
        ::SendMessageA(hTip, TTM_RELAYEVENT, 0, reinterpret_cast<LPARAM>(pMsg));
}

int CWnd::OnCreate(LPCREATESTRUCT)
{
    // Each default handler from here on passes the current message to the default procedure.
    return static_cast<int>(Default());
}

void CWnd::OnDestroy()
{
    Default();
}

void CWnd::OnPaint()
{
    Default();
}

void CWnd::OnClose()
{
    Default();
}

void CWnd::OnSize(UINT, int, int)
{
    Default();
}

void CWnd::OnHScroll(UINT, UINT, CScrollBar*)
{
    Default();
}

void CWnd::OnVScroll(UINT, UINT, CScrollBar*)
{
    Default();
}

void CWnd::OnMouseMove(UINT, CPoint)
{
    Default();
}

void CWnd::OnLButtonDown(UINT, CPoint)
{
    Default();
}

void CWnd::OnLButtonUp(UINT, CPoint)
{
    Default();
}

void CWnd::OnLButtonDblClk(UINT, CPoint)
{
    Default();
}

void CWnd::OnRButtonDown(UINT, CPoint)
{
    Default();
}

void CWnd::OnRButtonUp(UINT, CPoint)
{
    Default();
}

BOOL CWnd::OnEraseBkgnd(CDC*)
{
    return static_cast<BOOL>(Default());
}

void CWnd::OnTimer(UINT_PTR)
{
    Default();
}

BOOL CWnd::OnSetCursor(CWnd*, UINT, UINT)
{
    return static_cast<BOOL>(Default());
}

void CWnd::OnKeyDown(UINT, UINT, UINT)
{
    Default();
}

void CWnd::OnKeyUp(UINT, UINT, UINT)
{
    Default();
}

void CWnd::OnChar(UINT, UINT, UINT)
{
    Default();
}

void CWnd::OnUniChar(UINT, UINT, UINT)
{
    Default();
}

BOOL CWnd::OnCopyData(CWnd*, COPYDATASTRUCT*)
{
    return static_cast<BOOL>(Default());
}

void CWnd::OnDropFiles(HDROP)
{
    Default();
}

void CWnd::OnGetMinMaxInfo(MINMAXINFO*)
{
    Default();
}

void CWnd::OnSetFocus(CWnd*)
{
    Default();
}

int CWnd::OnMouseActivate(CWnd*, UINT, UINT)
{
    return static_cast<int>(Default());
}

void CWnd::OnInitMenuPopup(CMenu*, UINT, BOOL)
{
    Default();
}

CScrollBar* CScrollBar::FromHandle(HWND hWnd)
{
    if (hWnd == nullptr)
        return nullptr;
    CWnd* pWnd = CWnd::FromHandlePermanent(hWnd);
    // A bound window of another class is not returned as a scroll bar; a temporary CScrollBar
    // wraps the handle instead.
    if (pWnd != nullptr && pWnd->IsKindOf(RUNTIME_CLASS(CScrollBar)))
        return static_cast<CScrollBar*>(pWnd);
    return AfxTempObject<CScrollBar>(hWnd, [](CScrollBar* p, HWND h) { p->m_hWnd = h; });
}
