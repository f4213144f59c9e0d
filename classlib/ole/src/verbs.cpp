/*
 * Builds the control's verb list and turns it into OLEVERB items. A fixed table of standard verbs
 * is localized through the resource string table, giving CLVerb values. Those values can be
 * formatted as registry text or handed to an IEnumOLEVERB enumerator. CLHoldItem and CLDropItem
 * make and free a copy of a verb name in the COM task allocator, so an item can own its text apart
 * from the CLVerb string.
 */
#include <cstring>

#include "enumerator.h"
#include "olinternal.h"

namespace {

struct StandardVerb
{
    LONG lVerb;
    UINT nNameID;         // a name the control's string table may give; 0 for none
    const WCHAR* pszName; // the name otherwise
    DWORD grfAttribs;
};

// Activation and showing change no property; the primary verb and Properties are what
// a container puts on its menu for the control.
const StandardVerb kStandardVerbs[] = {
    {OLEIVERB_PRIMARY, 0, L"&Edit", OLEVERBATTRIB_NEVERDIRTIES | OLEVERBATTRIB_ONCONTAINERMENU},
    {OLEIVERB_SHOW, 0, L"&Show", OLEVERBATTRIB_NEVERDIRTIES},
    {OLEIVERB_OPEN, 0, L"&Open", OLEVERBATTRIB_NEVERDIRTIES},
    {OLEIVERB_HIDE, 0, L"&Hide", OLEVERBATTRIB_NEVERDIRTIES},
    {OLEIVERB_UIACTIVATE, 0, L"&Activate", OLEVERBATTRIB_NEVERDIRTIES},
    {OLEIVERB_INPLACEACTIVATE, 0, L"Activate in &place", OLEVERBATTRIB_NEVERDIRTIES},
    {OLEIVERB_PROPERTIES, AFX_IDS_VERB_PROPERTIES, L"&Properties...", OLEVERBATTRIB_ONCONTAINERMENU},
};

} // namespace

void CLHoldItem(OLEVERB& verb)
{
    // A null name stays null; if allocation fails the name becomes null instead of keeping the
    // borrowed pointer.
    if (verb.lpszVerbName == nullptr)
        return;
    // The count includes the terminating null: "&Edit" is 6 characters, 12 bytes.
    const size_t cb = (std::wcslen(verb.lpszVerbName) + 1) * sizeof(WCHAR);
    LPOLESTR pszCopy = static_cast<LPOLESTR>(::CoTaskMemAlloc(cb));
    if (pszCopy != nullptr)
        std::memcpy(pszCopy, verb.lpszVerbName, cb);
    verb.lpszVerbName = pszCopy;
}

void CLDropItem(OLEVERB& verb)
{
    ::CoTaskMemFree(verb.lpszVerbName);
    verb.lpszVerbName = nullptr;
}

std::vector<CLVerb> AfxControlVerbs(HINSTANCE hResources)
{
    std::vector<CLVerb> verbs;
    for (const StandardVerb& standard : kStandardVerbs) {
        std::wstring name = AfxLoadStringW(hResources, standard.nNameID);
        // When the string table gives nothing for the ID, the table's built-in text is used.
        if (name.empty())
            name = standard.pszName;
        verbs.push_back({standard.lVerb, name, MF_STRING | MF_ENABLED, standard.grfAttribs});
    }
    return verbs;
}

std::wstring AfxVerbRegistryText(const CLVerb& verb)
{
    // Joins the name, menu flags and attributes as decimal numbers with commas, e.g. "&Edit,0,3"
    // for the primary verb.
    return verb.name + L"," + std::to_wstring(verb.fuFlags) + L"," + std::to_wstring(verb.grfAttribs);
}

HRESULT AfxCreateEnumVerbs(const std::vector<CLVerb>& verbs, IEnumOLEVERB** ppEnum)
{
    std::vector<OLEVERB> items;
    for (const CLVerb& verb : verbs)
        items.push_back({verb.lVerb, const_cast<LPOLESTR>(verb.name.c_str()), verb.fuFlags, verb.grfAttribs});
    *ppEnum = new (std::nothrow) CLEnum<IEnumOLEVERB, OLEVERB>(items, IID_IEnumOLEVERB);
    // If the enumerator cannot be allocated, *ppEnum is null and E_OUTOFMEMORY is returned.
    return *ppEnum != nullptr ? S_OK : E_OUTOFMEMORY;
}
