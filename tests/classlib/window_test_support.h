// Functions shared by the window-layer tests.
#pragma once

#include <string>
#include <vector>

#include "classlib.h"

// Handles everything queued for this thread without blocking.
inline void PumpPending()
{
    MSG msg;
    while (::PeekMessageA(&msg, nullptr, 0, 0, PM_REMOVE)) {
        ::TranslateMessage(&msg);
        ::DispatchMessageA(&msg);
    }
}

// The text of a window, as the window itself reports it.
inline std::string WindowText(HWND hWnd)
{
    char buf[256] = {};
    ::GetWindowTextA(hWnd, buf, sizeof buf);
    return buf;
}

// The class name of a window.
inline std::string ClassName(HWND hWnd)
{
    char buf[256] = {};
    ::GetClassNameA(hWnd, buf, sizeof buf);
    return buf;
}

// A client rectangle in its parent's client coordinates.
inline CRect RectInParent(HWND hWnd)
{
    CRect rc;
    ::GetWindowRect(hWnd, &rc);
    ::MapWindowPoints(nullptr, ::GetParent(hWnd), reinterpret_cast<LPPOINT>(&rc), 2);
    return rc;
}
