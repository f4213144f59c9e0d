/*
 * Wraps GDI objects, device contexts and menus in classes that each hold one handle, and gives
 * each the same Attach, Detach, destroy and FromHandle methods. Attach refuses a null handle or a
 * second one. Detach clears the field and returns what it held. The destroying call detaches
 * first, so the wrapper ends up empty whatever the system call returns, and destructors call it,
 * so an attached handle is freed with its wrapper. FromHandle hands back a wrapper from
 * AfxTempObject for a raw handle, and CPaintDC and CClientDC tie a device context to the lifetime
 * of a scoped object.
 */
#include "clinternal.h"

#include "clgdi.h"

IMPLEMENT_DYNCREATE(CGdiObject, CObject)
IMPLEMENT_DYNAMIC(CPen, CGdiObject)
IMPLEMENT_DYNAMIC(CBrush, CGdiObject)
IMPLEMENT_DYNAMIC(CRgn, CGdiObject)
IMPLEMENT_DYNCREATE(CDC, CObject)
IMPLEMENT_DYNAMIC(CPaintDC, CDC)
IMPLEMENT_DYNAMIC(CClientDC, CDC)
IMPLEMENT_DYNCREATE(CMenu, CObject)

void AfxDetachTemp(CGdiObject* p)
{
    // Only the field is cleared and nothing is released, so a later DeleteObject, including the
    // destructor's, finds no handle and returns FALSE without calling the system.
    p->m_hObject = nullptr;
}

void AfxDetachTemp(CDC* p)
{
    // Both fields are cleared, matching Detach, so the destructor's DeleteDC has no context to
    // delete.
    p->m_hDC = nullptr;
    p->m_hAttribDC = nullptr;
}

void AfxDetachTemp(CMenu* p)
{
    p->m_hMenu = nullptr;
}

CGdiObject::~CGdiObject()
{
    // An attached handle is deleted here; to keep it alive past the wrapper, Detach it first.
    DeleteObject();
}

CGdiObject* CGdiObject::FromHandle(HGDIOBJ hObject)
{
    // A null handle yields nullptr rather than an empty wrapper, so a failed selection reaches
    // callers as nullptr.
    if (hObject == nullptr)
        return nullptr;
    // The lambda shows AfxTempObject how to store the handle into the wrapper it supplies.
    return AfxTempObject<CGdiObject>(hObject, [](CGdiObject* p, HGDIOBJ h) { p->m_hObject = h; });
}

BOOL CGdiObject::Attach(HGDIOBJ hObject)
{
    // Refusing instead of replacing keeps a held handle from being lost without being freed.
    if (hObject == nullptr || m_hObject != nullptr)
        return FALSE;
    m_hObject = hObject;
    return TRUE;
}

HGDIOBJ CGdiObject::Detach()
{
    HGDIOBJ h = m_hObject;
    m_hObject = nullptr;
    return h;
}

BOOL CGdiObject::DeleteObject()
{
    HGDIOBJ h = Detach();
    // Detach runs before the system call, so the wrapper is empty even when ::DeleteObject fails;
    // FALSE also reports that nothing was attached.
    return h != nullptr ? ::DeleteObject(h) : FALSE;
}

CPen* CPen::FromHandle(HPEN hPen)
{
    if (hPen == nullptr)
        return nullptr;
    return AfxTempObject<CPen>(hPen, [](CPen* p, HPEN h) { p->m_hObject = h; });
}

CBrush* CBrush::FromHandle(HBRUSH hBrush)
{
    if (hBrush == nullptr)
        return nullptr;
    return AfxTempObject<CBrush>(hBrush, [](CBrush* p, HBRUSH h) { p->m_hObject = h; });
}

CDC::~CDC()
{
    DeleteDC();
}

CDC* CDC::FromHandle(HDC hDC)
{
    if (hDC == nullptr)
        return nullptr;
    // A wrapped context uses the one handle for both output and attribute queries.
    return AfxTempObject<CDC>(hDC, [](CDC* p, HDC h) { p->m_hDC = p->m_hAttribDC = h; });
}

BOOL CDC::Attach(HDC hDC)
{
    if (hDC == nullptr || m_hDC != nullptr)
        return FALSE;
    m_hDC = m_hAttribDC = hDC;
    return TRUE;
}

HDC CDC::Detach()
{
    HDC h = m_hDC;
    m_hDC = m_hAttribDC = nullptr;
    return h;
}

BOOL CDC::DeleteDC()
{
    HDC h = Detach();
    return h != nullptr ? ::DeleteDC(h) : FALSE;
}

CPen* CDC::SelectObject(CPen* pPen)
{
    // The pen that was selected before comes back wrapped, so it can be restored by passing that
    // wrapper back in; pPen must not be null, as its handle is read directly.
    return CPen::FromHandle(static_cast<HPEN>(::SelectObject(m_hDC, pPen->m_hObject)));
}

CBrush* CDC::SelectObject(CBrush* pBrush)
{
    return CBrush::FromHandle(static_cast<HBRUSH>(::SelectObject(m_hDC, pBrush->m_hObject)));
}

CGdiObject* CDC::SelectObject(CGdiObject* pObject)
{
    return CGdiObject::FromHandle(::SelectObject(m_hDC, pObject->m_hObject));
}

CGdiObject* CDC::SelectStockObject(int nIndex)
{
    // The stock object itself is not wrapped; only the object it replaced is returned.
    return CGdiObject::FromHandle(::SelectObject(m_hDC, ::GetStockObject(nIndex)));
}

CPoint CDC::SetViewportOrg(int x, int y)
{
    // The Ex call writes the previous origin into old, which becomes the returned CPoint.
    POINT old = {};
    ::SetViewportOrgEx(m_hDC, x, y, &old);
    return old;
}

CPoint CDC::GetViewportOrg() const
{
    POINT pt = {};
    ::GetViewportOrgEx(m_hDC, &pt);
    return pt;
}

CPoint CDC::SetWindowOrg(int x, int y)
{
    POINT old = {};
    ::SetWindowOrgEx(m_hDC, x, y, &old);
    return old;
}

CPoint CDC::MoveTo(int x, int y)
{
    POINT old = {};
    ::MoveToEx(m_hDC, x, y, &old);
    return old;
}

void CDC::FillSolidRect(LPCRECT lpRect, COLORREF clr)
{
    // ExtTextOut with an opaque rectangle fills without a brush to create and free.
    COLORREF old = ::SetBkColor(m_hDC, clr);
    ::ExtTextOutA(m_hDC, 0, 0, ETO_OPAQUE, lpRect, nullptr, 0, nullptr);
    ::SetBkColor(m_hDC, old);
}

void CDC::FillSolidRect(int x, int y, int cx, int cy, COLORREF clr)
{
    // Width and height become right and bottom: x 10 and cx 5 give left 10 and right 15.
    const RECT r = {x, y, x + cx, y + cy};
    FillSolidRect(&r, clr);
}

int CDC::StartDoc(LPCSTR lpszDocName)
{
    // The zeroed structure leaves every optional field null; cbSize tells the system which layout
    // is passed.
    DOCINFOA di = {};
    di.cbSize = sizeof di;
    di.lpszDocName = lpszDocName;
    return ::StartDocA(m_hDC, &di);
}

CPaintDC::CPaintDC(CWnd* pWnd) : m_ps(), m_hWnd(pWnd->m_hWnd)
{
    // BeginPaint fills m_ps and returns the context that Attach takes; if it returns null, Attach
    // refuses and the wrapper stays empty.
    Attach(::BeginPaint(m_hWnd, &m_ps));
}

CPaintDC::~CPaintDC()
{
    ::EndPaint(m_hWnd, &m_ps);
    // Detach, not DeleteDC, because EndPaint has already ended the context's use; ~CDC then finds
    // nothing to delete.
    Detach();
}

CClientDC::CClientDC(CWnd* pWnd) : m_hWnd(pWnd->m_hWnd)
{
    // A null result from GetDC leaves the wrapper empty, as Attach refuses it.
    Attach(::GetDC(m_hWnd));
}

// Detach hands the context to ReleaseDC and empties the wrapper, so ~CDC does not also delete it.
CClientDC::~CClientDC()
{
    ::ReleaseDC(m_hWnd, Detach());
}

CMenu::~CMenu()
{
    DestroyMenu();
}

CMenu* CMenu::FromHandle(HMENU hMenu)
{
    if (hMenu == nullptr)
        return nullptr;
    return AfxTempObject<CMenu>(hMenu, [](CMenu* p, HMENU h) { p->m_hMenu = h; });
}

BOOL CMenu::Attach(HMENU hMenu)
{
    if (hMenu == nullptr || m_hMenu != nullptr)
        return FALSE;
    m_hMenu = hMenu;
    return TRUE;
}

HMENU CMenu::Detach()
{
    HMENU h = m_hMenu;
    m_hMenu = nullptr;
    return h;
}

BOOL CMenu::DestroyMenu()
{
    HMENU h = Detach();
    return h != nullptr ? ::DestroyMenu(h) : FALSE;
}

BOOL CMenu::LoadMenu(UINT nIDResource)
{
    // MAKEINTRESOURCEA turns the numeric ID into the pointer form that the string overload passes
    // on.
    return LoadMenu(MAKEINTRESOURCEA(nIDResource));
}

BOOL CMenu::LoadMenu(LPCSTR lpszResourceName)
{
    // Checked before loading because Attach would refuse afterwards, leaving the freshly loaded
    // menu held by nothing.
    if (m_hMenu != nullptr)
        return FALSE;
    // The menu comes from the current module state's resource handle, which AfxSetResourceHandle
    // can redirect.
    return Attach(::LoadMenuA(AfxGetResourceHandle(), lpszResourceName));
}

int CMenu::GetMenuString(UINT nIDItem, CString& rString, UINT nFlags) const
{
    // The call without a buffer returns the length without the terminator, and the second fills a
    // buffer one larger: for "Open" n is 4 and the buffer takes 4 characters plus the zero.
    int n = ::GetMenuStringA(m_hMenu, nIDItem, nullptr, 0, nFlags);
    char* buf = rString.GetBufferSetLength(n);
    int got = ::GetMenuStringA(m_hMenu, nIDItem, buf, n + 1, nFlags);
    rString.ReleaseBuffer(got < 0 ? 0 : got);
    return got;
}

BOOL CMenu::TrackPopupMenu(UINT nFlags, int x, int y, CWnd* pWnd, LPCRECT lpRect)
{
    // pWnd may be null, which passes a null owner window.
    return ::TrackPopupMenu(m_hMenu, nFlags, x, y, 0, pWnd != nullptr ? pWnd->m_hWnd : nullptr, lpRect);
}
