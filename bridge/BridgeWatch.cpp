/*
 * Runs a hidden window on a thread of its own so that something in the process still answers
 * messages while the main thread is blocked. Start creates a manual-reset event and the thread,
 * then waits. Run creates the window, stores it in m_window and signals the event, so Start reads
 * m_window only after the thread has written it. The window then pumps messages until the
 * destructor posts WM_CLOSE to it.
 */
#include "BridgeWatch.h"

#include "BridgeRecord.h"
#include "DebugLine.h"

CBridgeWatch::~CBridgeWatch()
{
    // The thread ends with its window; at process exit the system ends it anyway.
    if (m_window != nullptr)
        ::PostMessageA(m_window, WM_CLOSE, 0, 0);
    if (m_thread != nullptr)
        ::CloseHandle(m_thread);
    if (m_ready != nullptr)
        ::CloseHandle(m_ready);
}

BOOL CBridgeWatch::Start()
{
    // A second Start creates no second thread; it reports whether the first one got its window.
    if (m_thread != nullptr)
        return m_window != nullptr;
    // Manual reset: the event stays signalled after Start's wait ends.
    m_ready = ::CreateEventA(nullptr, TRUE, FALSE, nullptr);
    if (m_ready == nullptr)
        return FALSE;
    m_thread = ::CreateThread(nullptr, 0, &CBridgeWatch::Run, this, 0, nullptr);
    if (m_thread == nullptr) {
        DebugLineWin32("bridge", ::GetLastError(), "no watch thread");
        return FALSE;
    }
    // Waiting on the thread as well means Start also returns if the thread ends.
    const HANDLE waits[] = {m_ready, m_thread};
    ::WaitForMultipleObjects(2, waits, FALSE, INFINITE);
    return m_window != nullptr;
}

// The window's default processing answers every check (WM_NULL) at once.
DWORD WINAPI CBridgeWatch::Run(LPVOID param)
{
    CBridgeWatch& watch = *static_cast<CBridgeWatch*>(param);
    const HINSTANCE instance = ::GetModuleHandleA(nullptr);
    WNDCLASSA wc = {};
    wc.lpfnWndProc = ::DefWindowProcA;
    wc.hInstance = instance;
    wc.lpszClassName = BRIDGE_WATCH_WINDOW_CLASS;
    HWND window = nullptr;
    // A class already registered by an earlier watch in the process is reused, not treated as
    // failure.
    if (::RegisterClassA(&wc) || ::GetLastError() == ERROR_CLASS_ALREADY_EXISTS)
        window = ::CreateWindowExA(WS_EX_TOOLWINDOW, BRIDGE_WATCH_WINDOW_CLASS, "", WS_POPUP, 0, 0, 0, 0, nullptr,
                                   nullptr, instance, nullptr);
    if (window == nullptr) {
        DebugLineWin32("bridge", ::GetLastError(), "no watch window");
    }
    // Set even when null and before SetEvent, so Start sees the outcome once its wait ends.
    watch.m_window = window;
    ::SetEvent(watch.m_ready);
    if (window == nullptr)
        return 1;
    MSG msg;
    // GetMessage returns 0 on WM_QUIT and -1 on error; both end the loop.
    while (::GetMessageA(&msg, nullptr, 0, 0) > 0) {
        // WM_CLOSE is caught here: the default processing would destroy the window but never end
        // this loop.
        if (msg.hwnd == window && msg.message == WM_CLOSE) {
            ::DestroyWindow(window);
            break;
        }
        ::DispatchMessageA(&msg);
    }
    return 0;
}
