/*
 * Turns IDispatch::Invoke calls into calls on a target's dispatch-map entries. AfxDispInvoke finds
 * the entry by DISPID in the map and its base maps, checks the flags and argument counts, and
 * hands the entry's thunk a CLDispCall, which reads arguments by position or by named-argument id.
 * AfxDispCoerce converts one argument. AfxDispLoadByRef and AfxDispStoreByRef are a pair for
 * by-reference parameters: the first loads a temporary before the member runs and the second
 * writes it back afterwards. A COleDispatchException from the member comes back as
 * DISP_E_EXCEPTION with EXCEPINFO filled in.
 */
#include <cstring>

#include "olinternal.h"

IMPLEMENT_DYNAMIC(COleDispatchException, CException)

COleDispatchException::COleDispatchException(SCODE sc, LPCTSTR lpszDescription, UINT nHelpID)
    : m_scError(sc), m_strDescription(lpszDescription != nullptr ? lpszDescription : ""), m_dwHelpContext(nHelpID)
{
}

// Throws a heap object by pointer, so the catch that takes it must call Delete, as AfxDispInvoke
// does.
void AfxThrowOleDispatchException(SCODE sc, LPCTSTR lpszDescription, UINT nHelpID)
{
    throw new COleDispatchException(sc, lpszDescription, nHelpID);
}

// Any other code gives an empty string, which AfxDispInvoke treats as having no text to offer.
CString AfxGetControlErrorText(SCODE sc)
{
    switch (sc) {
    case CTL_E_SETNOTSUPPORTED:
        return "Property is read-only";
    case CTL_E_GETNOTSUPPORTED:
        return "Property is write-only";
    case CTL_E_SETNOTSUPPORTEDATRUNTIME:
        return "Property cannot be set at run time";
    case CTL_E_GETNOTSUPPORTEDATRUNTIME:
        return "Property cannot be read at run time";
    case CTL_E_INVALIDPROPERTYVALUE:
        return "Invalid property value";
    case CTL_E_OVERFLOW:
        return "Overflow";
    case CTL_E_OUTOFMEMORY:
        return "Out of memory";
    case CTL_E_ILLEGALFUNCTIONCALL:
        return "Invalid procedure call or argument";
    default:
        return CString();
    }
}

// Reads pParams->cArgs at once, so pParams must not be null; AfxDispInvoke passes an empty
// DISPPARAMS in place of null.
CLDispCall::CLDispCall(DISPPARAMS* pParams, VARIANT* pResult, UINT* puArgErr, BOOL bPut)
    : m_pParams(pParams), m_pResult(pResult), m_puArgErr(puArgErr), m_bPut(bPut), m_nArgs(pParams->cArgs)
{
}

// IDispatch puts named arguments first in rgvarg and positional ones after them in reverse order,
// and a named argument's DISPID is taken as its parameter index. Example: cArgs 3 and cNamedArgs 1
// with id 2: i 0 gives rgvarg[2], i 1 gives rgvarg[1], i 2 finds id 2 at j 0 and gives rgvarg[0],
// and i 3 gives NULL.
VARIANTARG* CLDispCall::Arg(UINT i) const
{
    const UINT cArgs = m_pParams->cArgs;
    // The value of a put is the one argument, whatever it is named.
    if (m_bPut)
        return i == 0 && cArgs == 1 ? &m_pParams->rgvarg[0] : nullptr;
    const UINT cNamed = m_pParams->cNamedArgs;
    const UINT cPositional = cArgs - cNamed;
    if (i < cPositional)
        return &m_pParams->rgvarg[cArgs - 1 - i];
    for (UINT j = 0; j < cNamed; ++j)
        if (m_pParams->rgdispidNamedArgs[j] == static_cast<DISPID>(i))
            return &m_pParams->rgvarg[j];
    return nullptr;
}

// puArgErr gets the offending argument's index in rgvarg, which is the form IDispatch::Invoke
// reports; an absent argument reports 0.
HRESULT CLDispCall::Fail(UINT i, HRESULT hr) const
{
    if (m_puArgErr != nullptr) {
        VARIANTARG* pArg = Arg(i);
        *m_puArgErr = pArg != nullptr ? static_cast<UINT>(pArg - m_pParams->rgvarg) : 0;
    }
    return hr;
}

HRESULT AfxDispCoerce(VARIANT* pDest, const VARIANTARG* pSrc, VARTYPE vt)
{
    if (pSrc == nullptr)
        return DISP_E_PARAMNOTFOUND;
    // An omitted optional argument is not a value of any type.
    if (pSrc->vt == VT_ERROR && pSrc->scode == DISP_E_PARAMNOTFOUND)
        return DISP_E_PARAMNOTFOUND;
    VARIANT value;
    ::VariantInit(&value);
    // VariantCopyInd follows a by-reference source to its value, so VariantChangeType converts the
    // value and not the pointer.
    HRESULT hr = ::VariantCopyInd(&value, const_cast<VARIANTARG*>(pSrc));
    if (SUCCEEDED(hr)) {
        hr = ::VariantChangeType(pDest, &value, 0, vt);
        ::VariantClear(&value);
    }
    return hr;
}

// If the argument is a reference of exactly the wanted type, *ppDirect gets its pointer and the
// member writes through it. Otherwise pTemp gets a converted copy, and for a reference to a
// variant, *ppTarget names that variant for AfxDispStoreByRef. *ppTarget is written on no other
// path, so the caller starts it at NULL.
HRESULT AfxDispLoadByRef(const CLDispCall& call, UINT i, VARTYPE vt, VARIANT* pTemp, VARIANT** ppTarget,
                         void** ppDirect)
{
    VARIANTARG* pArg = call.Arg(i);
    if (pArg == nullptr)
        return call.Fail(i, DISP_E_PARAMNOTFOUND);
    // Example: vt VT_I4 matches only VT_I4|VT_BYREF; a VT_I2|VT_BYREF argument falls through and
    // is converted, with nothing set to write back.
    if (pArg->vt == (vt | VT_BYREF)) {
        *ppDirect = pArg->byref;
        return S_OK;
    }
    // A script's variable comes as a reference to a variant of any type: the member
    // works on a converted copy that goes back into the variable.
    VARIANT* pSource = pArg;
    if (pArg->vt == (VT_VARIANT | VT_BYREF) && pArg->pvarVal != nullptr) {
        pSource = pArg->pvarVal;
        *ppTarget = pSource;
    }
    HRESULT hr = AfxDispCoerce(pTemp, pSource, vt);
    if (FAILED(hr)) {
        *ppTarget = nullptr;
        return call.Fail(i, hr);
    }
    return S_OK;
}

// Moves the value: the old target is cleared and takes pTemp's contents, and pTemp is set empty so
// that clearing it later cannot free what the target now owns. With no target, pTemp is left for
// the caller to clear.
void AfxDispStoreByRef(VARIANT* pTemp, VARIANT* pTarget)
{
    if (pTarget == nullptr)
        return;
    ::VariantClear(pTarget);
    *pTarget = *pTemp;
    pTemp->vt = VT_EMPTY;
}

HRESULT AfxGetDispProperty(IDispatch* pDisp, DISPID dispid, VARTYPE vt, VARIANT* pValue)
{
    DISPPARAMS none = {nullptr, nullptr, 0, 0};
    VARIANT result;
    ::VariantInit(&result);
    HRESULT hr =
        pDisp->Invoke(dispid, IID_NULL, LOCALE_USER_DEFAULT, DISPATCH_PROPERTYGET, &none, &result, nullptr, nullptr);
    if (SUCCEEDED(hr))
        hr = ::VariantChangeType(pValue, &result, 0, vt);
    ::VariantClear(&result);
    return hr;
}

namespace {

// The two entry types name their id field differently; these overloads let FindEntry read either
// one.
DISPID EntryDispID(const AFX_DISPMAP_ENTRY& entry)
{
    return entry.lDispID;
}

DISPID EntryDispID(const AFX_EVENTMAP_ENTRY& entry)
{
    return entry.dispid;
}

// Dispatch and event maps alike: most derived map first, an entry without an
// identifier numbered by its position in its map.
template <class Map, class Entry, class Match>
const Entry* FindEntry(const Map* pMap, DISPID* pdispid, Match match)
{
    // Walks from the given map through its bases until pfnGetBaseMap is null or returns null. The
    // derived map is searched first, so its entry wins over a base entry with the same id or name.
    for (; pMap != nullptr; pMap = pMap->pfnGetBaseMap != nullptr ? pMap->pfnGetBaseMap() : nullptr) {
        for (const Entry* e = pMap->lpEntries; e->lpszName != nullptr; ++e) {
            // An entry without an id gets its 1-based position in its own map, so the third entry
            // gets 3. Each map counts from 1, so such entries in a derived map and a base map can
            // share an id, and then the derived one is found.
            const DISPID dispid =
                EntryDispID(*e) != DISPID_UNKNOWN ? EntryDispID(*e) : static_cast<DISPID>(e - pMap->lpEntries + 1);
            if (match(*e, dispid)) {
                if (pdispid != nullptr)
                    *pdispid = dispid;
                return e;
            }
        }
    }
    return nullptr;
}

} // namespace

const AFX_DISPMAP_ENTRY* AfxDispFindEntry(const AFX_DISPMAP* pMap, DISPID dispid)
{
    return FindEntry<AFX_DISPMAP, AFX_DISPMAP_ENTRY>(
        pMap, nullptr, [dispid](const AFX_DISPMAP_ENTRY&, DISPID entryId) { return entryId == dispid; });
}

const AFX_DISPMAP_ENTRY* AfxDispFindEntry(const AFX_DISPMAP* pMap, LPCSTR lpszName, DISPID* pdispid)
{
    return FindEntry<AFX_DISPMAP, AFX_DISPMAP_ENTRY>(pMap, pdispid, [lpszName](const AFX_DISPMAP_ENTRY& e, DISPID) {
        return ::CompareStringA(LOCALE_INVARIANT, NORM_IGNORECASE, e.lpszName, -1, lpszName, -1) == CSTR_EQUAL;
    });
}

const AFX_EVENTMAP_ENTRY* AfxEventFindEntry(const AFX_EVENTMAP* pMap, DISPID dispid)
{
    return FindEntry<AFX_EVENTMAP, AFX_EVENTMAP_ENTRY>(
        pMap, nullptr, [dispid](const AFX_EVENTMAP_ENTRY&, DISPID entryId) { return entryId == dispid; });
}

HRESULT AfxDispInvoke(CCmdTarget* pTarget, const AFX_DISPMAP* pMap, DISPID dispid, WORD wFlags,
                      DISPPARAMS* pDispParams, VARIANT* pVarResult, EXCEPINFO* pExcepInfo, UINT* puArgErr,
                      LPCSTR lpszSource)
{
    DISPPARAMS none = {nullptr, nullptr, 0, 0};
    if (pDispParams == nullptr)
        pDispParams = &none;
    if (pVarResult != nullptr)
        ::VariantInit(pVarResult);
    const AFX_DISPMAP_ENTRY* pEntry = AfxDispFindEntry(pMap, dispid);
    if (pEntry == nullptr)
        return DISP_E_MEMBERNOTFOUND;

    const BOOL bPut = (wFlags & (DISPATCH_PROPERTYPUT | DISPATCH_PROPERTYPUTREF)) != 0;
    // An entry with a setter is a property; an entry without one is a method, which refuses puts.
    const BOOL bProperty = pEntry->pfnSet != nullptr;
    AFX_DISPTHUNK pfn = nullptr;
    if (bProperty) {
        if (bPut) {
            // Properties take no index arguments: a put carries exactly the value and a get
            // carries none.
            if (pDispParams->cArgs != 1)
                return DISP_E_BADPARAMCOUNT;
            pfn = pEntry->pfnSet;
        } else if (wFlags & (DISPATCH_PROPERTYGET | DISPATCH_METHOD)) {
            if (pDispParams->cArgs != 0)
                return DISP_E_BADPARAMCOUNT;
            pfn = pEntry->pfnInvoke;
        }
    } else if (!bPut && (wFlags & (DISPATCH_METHOD | DISPATCH_PROPERTYGET))) {
        pfn = pEntry->pfnInvoke;
    }
    if (pfn == nullptr)
        return DISP_E_MEMBERNOTFOUND;
    // More named arguments than arguments would make Arg's positional count wrap around. Puts are
    // exempt because Arg ignores names for them.
    if (!bPut && pDispParams->cNamedArgs > pDispParams->cArgs)
        return DISP_E_BADPARAMCOUNT;

    CLDispCall call(pDispParams, pVarResult, puArgErr, bPut);
    // A COleDispatchException reaches the caller through EXCEPINFO; AfxOleGuard maps the rest.
    return AfxOleGuard([&]() -> HRESULT {
        try {
            return pfn(pTarget, call);
        } catch (COleDispatchException* e) {
            if (pExcepInfo != nullptr) {
                std::memset(pExcepInfo, 0, sizeof *pExcepInfo);
                pExcepInfo->wCode = e->m_wCode;
                // EXCEPINFO carries either a wCode or an scode, never both.
                pExcepInfo->scode = e->m_wCode != 0 ? 0 : e->m_scError;
                CString description = e->m_strDescription;
                if (description.IsEmpty())
                    description = AfxGetControlErrorText(e->m_scError);
                CString source = !e->m_strSource.IsEmpty() ? e->m_strSource : CString(lpszSource);
                pExcepInfo->bstrDescription = description.IsEmpty() ? nullptr : description.AllocSysString();
                pExcepInfo->bstrSource = source.IsEmpty() ? nullptr : source.AllocSysString();
                pExcepInfo->dwHelpContext = e->m_dwHelpContext;
            }
            // The exception was thrown with new, so it is freed here once its fields have been
            // copied.
            e->Delete();
            return DISP_E_EXCEPTION;
        }
    });
}
