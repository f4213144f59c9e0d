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
    if (m_pTypeLib != pTypeLib || lcid != m_lcid) {
        Release();
        m_pTypeLib = pTypeLib;
        m_pTypeLib->AddRef();
        m_lcid = lcid;
    }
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
    std::vector<LCID> locales;
    WCHAR key[128];
    swprintf(key, 128, L"TypeLib\\%ls\\%x.%x", AfxGuidText(tlid).c_str(), wVerMajor, wVerMinor);
    HKEY hKey = nullptr;
    if (::RegOpenKeyExW(HKEY_CLASSES_ROOT, key, 0, KEY_READ, &hKey) != ERROR_SUCCESS)
        return locales;
    for (DWORD i = 0;; ++i) {
        WCHAR name[64];
        DWORD cch = 64;
        if (::RegEnumKeyExW(hKey, i, name, &cch, nullptr, nullptr, nullptr, nullptr) != ERROR_SUCCESS)
            break;
        WCHAR* end = nullptr;
        unsigned long lcid = std::wcstoul(name, &end, 16);
        if (end != name && *end == L'\0')
            locales.push_back(static_cast<LCID>(lcid));
    }
    ::RegCloseKey(hKey);
    return locales;
}

} // namespace

HRESULT AfxLoadTypeLib(REFGUID tlid, WORD wVerMajor, WORD wVerMinor, LCID lcid, HINSTANCE hInstance,
                       ITypeLib** ppTypeLib)
{
    if (ppTypeLib == nullptr)
        return E_POINTER;
    *ppTypeLib = nullptr;
    std::vector<LCID> tries = {lcid, MAKELCID(MAKELANGID(PRIMARYLANGID(LANGIDFROMLCID(lcid)), SUBLANG_NEUTRAL), SORT_DEFAULT),
                               LANG_NEUTRAL};
    for (LCID registered : RegisteredLocales(tlid, wVerMajor, wVerMinor))
        tries.push_back(registered);
    HRESULT hr = TYPE_E_LIBNOTREGISTERED;
    for (size_t i = 0; i < tries.size(); ++i) {
        bool tried = false;
        for (size_t j = 0; j < i; ++j)
            tried = tried || tries[j] == tries[i];
        if (tried)
            continue;
        hr = ::LoadRegTypeLib(tlid, wVerMajor, wVerMinor, tries[i], ppTypeLib);
        if (SUCCEEDED(hr))
            return hr;
    }
    // Not registered at all: the library the module carries, when it is the one asked for.
    const std::wstring path = AfxModulePath(hInstance);
    ITypeLib* pTypeLib = nullptr;
    if (path.empty() || FAILED(::LoadTypeLibEx(path.c_str(), REGKIND_NONE, &pTypeLib)))
        return hr;
    TLIBATTR* pAttr = nullptr;
    bool match = SUCCEEDED(pTypeLib->GetLibAttr(&pAttr)) && ::IsEqualGUID(pAttr->guid, tlid) &&
                 pAttr->wMajorVerNum == wVerMajor;
    if (pAttr != nullptr)
        pTypeLib->ReleaseTLibAttr(pAttr);
    if (!match) {
        pTypeLib->Release();
        return hr;
    }
    *ppTypeLib = pTypeLib;
    return S_OK;
}
