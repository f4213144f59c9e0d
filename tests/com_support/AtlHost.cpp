/*
 * Loads atl.dll at run time, makes sure its AtlAxWin container class is registered, and opens a
 * visible 400 x 300 top-level frame. Place then creates an AtlAxWin child of that frame and hands
 * back its control through the looked-up AtlAxGetControl. Any failure in the constructor leaves
 * m_frame null, and every later Place then returns E_FAIL.
 */
#include "AtlHost.h"

CAtlHost::CAtlHost()
{
    m_atl = ::LoadLibraryW(L"atl.dll");
    if (m_atl == nullptr)
        return;
    auto init = reinterpret_cast<BOOL(WINAPI*)()>(reinterpret_cast<void*>(::GetProcAddress(m_atl, "AtlAxWinInit")));
    m_getControl = reinterpret_cast<HRESULT(WINAPI*)(HWND, IUnknown**)>(
        reinterpret_cast<void*>(::GetProcAddress(m_atl, "AtlAxGetControl")));
    if (init == nullptr || m_getControl == nullptr)
        return;
    // Wine's AtlAxWinInit fails once the class is registered, as it is for a second host.
    WNDCLASSEXW wc = {};
    wc.cbSize = sizeof wc;
    // A failed init is accepted when the class is already registered under atl.dll's module, so a
    // second host still gets its frame.
    if (!init() && !::GetClassInfoExW(m_atl, L"AtlAxWin", &wc))
        return;
    m_frame = ::CreateWindowExW(0, L"STATIC", L"host", WS_OVERLAPPEDWINDOW | WS_CLIPCHILDREN | WS_VISIBLE, 0, 0, 400,
                                300, nullptr, nullptr, nullptr, nullptr);
}

CAtlHost::~CAtlHost()
{
    if (m_frame != nullptr)
        ::DestroyWindow(m_frame);
    if (m_atl != nullptr)
        ::FreeLibrary(m_atl);
}

HRESULT CAtlHost::Place(const wchar_t* progId, int cx, int cy, IUnknown** control)
{
    if (m_frame == nullptr)
        return E_FAIL;
    container = ::CreateWindowExW(0, L"AtlAxWin", progId, WS_CHILD | WS_VISIBLE, 0, 0, cx, cy, m_frame, nullptr,
                                  nullptr, nullptr);
    if (container == nullptr)
        return HRESULT_FROM_WIN32(::GetLastError());
    // AtlAxWin takes the ProgID from its window text, so the control already exists once
    // CreateWindowExW returns; the interface handed back carries a reference the caller must
    // release.
    return m_getControl(container, control);
}

void CAtlHost::DestroyContainer()
{
    if (container != nullptr)
        ::DestroyWindow(container);
    container = nullptr;
}
