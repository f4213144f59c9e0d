// Declarations shared by the OLE layer's own sources.
#pragma once

#include <new>
#include <string>

#include "clctl.h"

// "{xxxxxxxx-...}" of a GUID.
std::wstring AfxGuidText(REFGUID guid);
// The full path of a module's file.
std::wstring AfxModulePath(HINSTANCE hInstance);
// A string resource of hInstance, empty when it has none.
std::wstring AfxLoadStringW(HINSTANCE hInstance, UINT nID);

// A plain in-process server: CLSID\{clsid} with the type name, InprocServer32 and the
// ProgID both ways.
BOOL AfxOleRegisterServerClass(HINSTANCE hInstance, REFCLSID clsid, LPCTSTR pszProgID, int nRegFlags);

// Releases the window layer's temporary objects when the outermost entry into the
// control (a COM call or a window message) ends, as idle time does in a program.
class CLEntryScope
{
public:
    CLEntryScope();
    ~CLEntryScope();
    CLEntryScope(const CLEntryScope&) = delete;
    CLEntryScope& operator=(const CLEntryScope&) = delete;
};

// Every COM method of the layer starts with this: the module's state and the scope.
#define CL_OLE_ENTRY(pModuleState) \
    AFX_MANAGE_STATE(pModuleState); \
    CLEntryScope _clEntryScope

// Calls a member, turning exceptions into results: no exception leaves a COM method.
template <class F>
HRESULT AfxOleGuard(F&& f)
{
    try {
        return f();
    } catch (CException* e) {
        e->Delete();
        return E_FAIL;
    } catch (const std::bad_alloc&) {
        return E_OUTOFMEMORY;
    } catch (...) {
        return E_UNEXPECTED;
    }
}
