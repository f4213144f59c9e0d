// The system's container window: a control placed by ProgID in "AtlAxWin" (atl.dll has
// no import library for mingw; its entry points are looked up).
#pragma once

#include <windows.h>
#include <ole2.h>

class CAtlHost
{
public:
    CAtlHost();
    ~CAtlHost();
    CAtlHost(const CAtlHost&) = delete;
    CAtlHost& operator=(const CAtlHost&) = delete;
    // A container of cx x cy pixels in the host's top-level window, and its control.
    HRESULT Place(const wchar_t* progId, int cx, int cy, IUnknown** control);
    // Destroys the container window, which lets go of its control.
    void DestroyContainer();
    HWND container = nullptr;

private:
    HMODULE m_atl = nullptr;
    HWND m_frame = nullptr;
    HRESULT(WINAPI* m_getControl)(HWND, IUnknown**) = nullptr;
};
