#include "olinternal.h"

IMPLEMENT_DYNAMIC(COleControlModule, CWinApp)

namespace {

// The temporary objects of the window layer are released from the container's message
// loop, where no handler of ours is running, after the outermost call into the module.
thread_local int t_nEntryDepth = 0;
thread_local UINT_PTR t_nCleanupTimer = 0;

void CALLBACK ReleaseTemporaries(HWND, UINT, UINT_PTR nIDEvent, DWORD)
{
    ::KillTimer(nullptr, nIDEvent);
    if (t_nCleanupTimer != nIDEvent)
        return;
    t_nCleanupTimer = 0;
    AfxDeleteTempObjects();
    AfxOleUnlockApp();
}

} // namespace

CLEntryScope::CLEntryScope()
{
    ++t_nEntryDepth;
}

CLEntryScope::~CLEntryScope()
{
    if (--t_nEntryDepth != 0 || t_nCleanupTimer != 0)
        return;
    t_nCleanupTimer = ::SetTimer(nullptr, 0, USER_TIMER_MINIMUM, ReleaseTemporaries);
    // A pending release keeps the module loaded, or the timer would call into nothing.
    if (t_nCleanupTimer != 0)
        AfxOleLockApp();
}

HRESULT AfxDllGetClassObject(REFCLSID rclsid, REFIID riid, LPVOID* ppv)
{
    if (ppv == nullptr)
        return E_POINTER;
    *ppv = nullptr;
    COleObjectFactory* pFactory = COleObjectFactory::FindFactory(rclsid);
    if (pFactory == nullptr)
        return CLASS_E_CLASSNOTAVAILABLE;
    return pFactory->QueryInterface(riid, ppv);
}

HRESULT AfxDllCanUnloadNow()
{
    return AfxOleGetLockCount() == 0 ? S_OK : S_FALSE;
}

STDAPI DllGetClassObject(REFCLSID rclsid, REFIID riid, LPVOID* ppv)
{
    AFX_MANAGE_STATE(AfxGetStaticModuleState());
    return AfxDllGetClassObject(rclsid, riid, ppv);
}

STDAPI DllCanUnloadNow()
{
    AFX_MANAGE_STATE(AfxGetStaticModuleState());
    return AfxDllCanUnloadNow();
}

// The DLL entry of a control module: the module object starts when the DLL loads and
// ends when it unloads.
extern "C" BOOL WINAPI DllMain(HINSTANCE hInstance, DWORD dwReason, LPVOID)
{
    if (dwReason == DLL_PROCESS_ATTACH) {
        AFX_MANAGE_STATE(AfxGetStaticModuleState());
        if (!AfxWinInit(hInstance, nullptr, const_cast<LPSTR>(""), SW_SHOWNORMAL))
            return FALSE;
        CWinApp* pApp = AfxGetApp();
        BOOL ok = TRUE;
        try {
            if (pApp != nullptr && !pApp->InitInstance()) {
                pApp->ExitInstance();
                ok = FALSE;
            }
        } catch (CException* e) {
            e->Delete();
            ok = FALSE;
        } catch (...) {
            ok = FALSE;
        }
        return ok;
    }
    if (dwReason == DLL_PROCESS_DETACH) {
        AFX_MANAGE_STATE(AfxGetStaticModuleState());
        if (t_nCleanupTimer != 0)
            ::KillTimer(nullptr, t_nCleanupTimer);
        CWinApp* pApp = AfxGetApp();
        try {
            if (pApp != nullptr)
                pApp->ExitInstance();
        } catch (CException* e) {
            e->Delete();
        } catch (...) {
        }
    }
    return TRUE;
}
