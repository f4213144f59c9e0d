/*
 * Keeps the library's module state and per-thread state. Module state is one static instance for
 * this module, and a thread may point at another one through AFX_MAINTAIN_STATE, whose constructor
 * saves the thread's current pointer and whose destructor restores it, so nested scopes unwind in
 * order. The Afx getters for instance, resource handle, application and name all read whichever
 * module state is current on the calling thread.
 */
#include "clinternal.h"

#include "clapp.h"

// The linker's symbol for the base address of the module this library is linked into.
extern "C" IMAGE_DOS_HEADER __ImageBase;

namespace {

AFX_MODULE_STATE& StaticModuleState()
{
    // The module's base address serves as its HINSTANCE for the first two members; the other two
    // start null.
    static AFX_MODULE_STATE state = {reinterpret_cast<HINSTANCE>(&__ImageBase),
                                     reinterpret_cast<HINSTANCE>(&__ImageBase), nullptr, nullptr};
    return state;
}

} // namespace

CLThreadState::~CLThreadState()
{
    // The CBT hook installed for this thread is removed when the thread's state is destroyed at
    // thread exit.
    if (hHookCbt != nullptr)
        ::UnhookWindowsHookEx(hHookCbt);
}

CLThreadState& AfxGetThreadState()
{
    // thread_local gives each thread its own state, built on first use.
    thread_local CLThreadState state;
    return state;
}

AFX_MODULE_STATE* AfxGetStaticModuleState()
{
    return &StaticModuleState();
}

AFX_MODULE_STATE* AfxGetModuleState()
{
    AFX_MODULE_STATE* p = AfxGetThreadState().pModuleState;
    // A thread that never set a module state falls back to the static one.
    return p != nullptr ? p : &StaticModuleState();
}

AFX_MAINTAIN_STATE::AFX_MAINTAIN_STATE(AFX_MODULE_STATE* pNewState)
    : m_pPrevModuleState(AfxGetThreadState().pModuleState)
{
    AfxGetThreadState().pModuleState = pNewState;
}

AFX_MAINTAIN_STATE::~AFX_MAINTAIN_STATE()
{
    AfxGetThreadState().pModuleState = m_pPrevModuleState;
}

HINSTANCE AfxGetInstanceHandle()
{
    return AfxGetModuleState()->m_hCurrentInstanceHandle;
}

HINSTANCE AfxGetResourceHandle()
{
    return AfxGetModuleState()->m_hCurrentResourceHandle;
}

void AfxSetResourceHandle(HINSTANCE hInstResource)
{
    AfxGetModuleState()->m_hCurrentResourceHandle = hInstResource;
}

CWinApp* AfxGetApp()
{
    return AfxGetModuleState()->m_pCurrentWinApp;
}

CWnd* AfxGetMainWnd()
{
    CWinApp* app = AfxGetApp();
    return app != nullptr ? app->m_pMainWnd : nullptr;
}

LPCSTR AfxGetAppName()
{
    return AfxGetModuleState()->m_lpszCurrentAppName;
}

void AfxDeleteTempObjects()
{
    // Runs every cleaner in the calling thread's list; other threads' temporaries are untouched.
    for (auto cleaner : AfxGetThreadState().tempMapCleaners)
        cleaner();
}

CString AfxLoadString(UINT nID)
{
    CString s;
    s.LoadString(nID);
    return s;
}
