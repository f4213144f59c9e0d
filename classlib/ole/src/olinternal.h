// Declarations shared by the OLE layer's own sources.
#pragma once

#include <new>
#include <string>
#include <vector>

#include "clctl.h"

// "{xxxxxxxx-...}" of a GUID.
std::wstring AfxGuidText(REFGUID guid);
// The full path of a module's file.
std::wstring AfxModulePath(HINSTANCE hInstance);
// A string resource of hInstance, empty when it has none.
std::wstring AfxLoadStringW(HINSTANCE hInstance, UINT nID);

// A member of one of the types of CPropExchange::ExchangeProp as a variant of that type;
// FALSE (and an empty variant for a type it does not know) when it cannot be made.
BOOL AfxPropToVariant(VARTYPE vt, const void* pvProp, VARIANT* pVar);
// A variant already converted to vt into a member of that type; FALSE, and the member
// untouched, for any other type.
BOOL AfxVariantToProp(VARTYPE vt, const VARIANT& var, void* pvProp);
// Property dispid of pDisp converted to vt, into pValue (initialised by the caller).
HRESULT AfxGetDispProperty(IDispatch* pDisp, DISPID dispid, VARTYPE vt, VARIANT* pValue);

// The direct subkeys of HKCR\key.
std::vector<std::wstring> AfxRegSubKeys(const std::wstring& key);
// A registry key name of up to 8 hex digits, as locales and version parts are written.
bool AfxParseHex(const std::wstring& text, unsigned long* pValue);
// The type library in the file at path (a module: its resource TYPELIB 1) when it is
// library tlid, and its major version when asked; NULL otherwise.
ITypeLib* AfxLoadTypeLibFile(const std::wstring& path, REFGUID tlid, WORD* pwVerMajor = nullptr);

// A plain in-process server: CLSID\{clsid} with the type name, InprocServer32 and the
// ProgID both ways.
BOOL AfxOleRegisterServerClass(HINSTANCE hInstance, REFCLSID clsid, LPCTSTR pszProgID, int nRegFlags);

// A verb as containers list it: its number, its menu text, its menu flags (MF_xxx) and
// its attributes (OLEVERBATTRIB_xxx).
struct CLVerb
{
    LONG lVerb;
    std::wstring name;
    DWORD fuFlags;
    DWORD grfAttribs;
};
// The verbs every control of the library answers in DoVerb: primary, show, open, hide,
// UI activate, in-place activate and Properties, whose name comes from the string table
// of hResources when it has AFX_IDS_VERB_PROPERTIES. EnumVerbs lists them and
// registration writes them, so the two agree.
std::vector<CLVerb> AfxControlVerbs(HINSTANCE hResources);
// A verb's registry value: "name,flags,attributes".
std::wstring AfxVerbRegistryText(const CLVerb& verb);
HRESULT AfxCreateEnumVerbs(const std::vector<CLVerb>& verbs, IEnumOLEVERB** ppEnum);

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
