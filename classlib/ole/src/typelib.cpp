/*
 * Caches type information and loads type libraries. CTypeLibCache holds one library for one
 * locale, plus a fixed array of type infos found in it by GUID, each with its own reference. Lock
 * and Unlock count the users, and the last Unlock releases every cached reference. AfxLoadTypeLib
 * tries the registry under a list of locales. If none of them loads, it falls back to the library
 * in the module's own file through AfxLoadTypeLibFile, which accepts a library only when its GUID
 * matches.
 */
#include <algorithm>
#include <cwchar>
#include <vector>

#include "olinternal.h"

CTypeLibCache::~CTypeLibCache()
{
    Release();
}

void CTypeLibCache::Lock()
{
    ++m_cRef;
}

// Unlock on a zero count does nothing, so the count cannot wrap; the unlock that reaches zero
// drops the library and every cached type info.
void CTypeLibCache::Unlock()
{
    if (m_cRef > 0 && --m_cRef == 0)
        Release();
}

void CTypeLibCache::Release()
{
    for (int i = 0; i < m_nEntries; ++i)
        m_entries[i].pTypeInfo->Release();
    m_nEntries = 0;
    if (m_pTypeLib != nullptr)
        m_pTypeLib->Release();
    m_pTypeLib = nullptr;
}

// Hits only for the held library's locale; on a hit the caller receives its own reference and must
// release it.
BOOL CTypeLibCache::Lookup(LCID lcid, REFGUID guid, ITypeInfo** ppTypeInfo)
{
    if (m_pTypeLib == nullptr || lcid != m_lcid)
        return FALSE;
    for (int i = 0; i < m_nEntries; ++i) {
        if (::IsEqualGUID(m_entries[i].guid, guid)) {
            *ppTypeInfo = m_entries[i].pTypeInfo;
            (*ppTypeInfo)->AddRef();
            return TRUE;
        }
    }
    return FALSE;
}

void CTypeLibCache::Cache(LCID lcid, ITypeLib* pTypeLib, REFGUID guid, ITypeInfo* pTypeInfo)
{
    // Only objects alive keep the library; without a lock nothing is cached.
    if (m_cRef == 0)
        return;
    // A different library or locale empties the cache first, since every entry belongs to the
    // library it came from.
    if (m_pTypeLib != pTypeLib || lcid != m_lcid) {
        Release();
        m_pTypeLib = pTypeLib;
        m_pTypeLib->AddRef();
        m_lcid = lcid;
    }
    // When the array is full, the new type info is not kept and later Lookup calls for its GUID
    // miss.
    if (m_nEntries == static_cast<int>(sizeof m_entries / sizeof m_entries[0]))
        return;
    m_entries[m_nEntries].guid = guid;
    m_entries[m_nEntries].pTypeInfo = pTypeInfo;
    pTypeInfo->AddRef();
    ++m_nEntries;
}

namespace {

// The locales a registered library of version major.minor is known under.
std::vector<LCID> RegisteredLocales(REFGUID tlid, WORD wVerMajor, WORD wVerMinor)
{
    WCHAR version[16];
    // Registry key names give the version in hex, so version 1.10 is looked up as "1.a".
    swprintf(version, 16, L"%x.%x", wVerMajor, wVerMinor);
    std::vector<LCID> locales;
    unsigned long lcid;
    // Subkeys whose names do not parse as hex are skipped.
    for (const std::wstring& name : AfxRegSubKeys(L"TypeLib\\" + AfxGuidText(tlid) + L"\\" + version))
        if (AfxParseHex(name, &lcid))
            locales.push_back(static_cast<LCID>(lcid));
    return locales;
}

} // namespace

ITypeLib* AfxLoadTypeLibFile(const std::wstring& path, REFGUID tlid, WORD* pwVerMajor)
{
    ITypeLib* pTypeLib = nullptr;
    if (path.empty() || FAILED(::LoadTypeLibEx(path.c_str(), REGKIND_NONE, &pTypeLib)))
        return nullptr;
    TLIBATTR* pAttr = nullptr;
    // The major version is reported whenever the attributes could be read, even if the GUID does
    // not match.
    const bool match = SUCCEEDED(pTypeLib->GetLibAttr(&pAttr)) && ::IsEqualGUID(pAttr->guid, tlid);
    if (pAttr != nullptr) {
        if (pwVerMajor != nullptr)
            *pwVerMajor = pAttr->wMajorVerNum;
        pTypeLib->ReleaseTLibAttr(pAttr);
    }
    if (!match) {
        pTypeLib->Release();
        return nullptr;
    }
    return pTypeLib;
}

HRESULT AfxLoadTypeLib(REFGUID tlid, WORD wVerMajor, WORD wVerMinor, LCID lcid, HINSTANCE hInstance,
                       ITypeLib** ppTypeLib)
{
    if (ppTypeLib == nullptr)
        return E_POINTER;
    *ppTypeLib = nullptr;
    // Order of tries: the asked locale, its primary language with neutral sublanguage, fully
    // neutral, then each locale the registry lists for this version; e.g. 0x0409 gives 0x0409,
    // 0x0009, 0.
    std::vector<LCID> tries = {lcid, MAKELCID(MAKELANGID(PRIMARYLANGID(LANGIDFROMLCID(lcid)), SUBLANG_NEUTRAL), SORT_DEFAULT),
                               LANG_NEUTRAL};
    for (LCID registered : RegisteredLocales(tlid, wVerMajor, wVerMinor))
        tries.push_back(registered);
    HRESULT hr = TYPE_E_LIBNOTREGISTERED;
    for (auto it = tries.begin(); it != tries.end(); ++it) {
        // A locale already tried earlier in the list is skipped, so registry entries repeating the
        // first three cost no second load.
        if (std::find(tries.begin(), it, *it) != it)
            continue;
        hr = ::LoadRegTypeLib(tlid, wVerMajor, wVerMinor, *it, ppTypeLib);
        if (SUCCEEDED(hr))
            return hr;
    }
    // Not registered at all: the library the module carries, when it is the one asked for.
    WORD wVerLoaded = 0;
    ITypeLib* pTypeLib = AfxLoadTypeLibFile(AfxModulePath(hInstance), tlid, &wVerLoaded);
    if (pTypeLib == nullptr)
        return hr;
    // Only the major version is compared, so a module library with the same major version but
    // another minor version is accepted.
    if (wVerLoaded != wVerMajor) {
        pTypeLib->Release();
        return hr;
    }
    *ppTypeLib = pTypeLib;
    return S_OK;
}
