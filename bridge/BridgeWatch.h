// The bridge's watch window: a hidden window of class BRIDGE_WATCH_WINDOW_CLASS on a
// thread of its own. It answers the control's checks while the main window's thread is
// held inside a TWAIN call (a native transfer may block for minutes), so the control asks
// it, not the main window, whether the bridge still runs. It touches no state of the
// frame; it lives until the process ends.
#pragma once

#include <windows.h>

class CBridgeWatch
{
public:
    CBridgeWatch() = default;
    ~CBridgeWatch();
    CBridgeWatch(const CBridgeWatch&) = delete;
    CBridgeWatch& operator=(const CBridgeWatch&) = delete;

    // Starts the thread and waits until its window exists; FALSE when either failed.
    BOOL Start();

private:
    static DWORD WINAPI Run(LPVOID param);

    HANDLE m_thread = nullptr;
    HANDLE m_ready = nullptr;
    HWND m_window = nullptr;
};
