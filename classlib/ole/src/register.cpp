/*
 * Writes and removes the HKEY_CLASSES_ROOT entries of the module's COM classes and its type
 * library. Registration builds each class's CLSID key and optional ProgID keys and, for controls,
 * the Control, MiscStatus, verb, toolbox bitmap, TypeLib and Version keys; on a failure it
 * unregisters the class. Type libraries go through RegisterTypeLib and UnRegisterTypeLib, with
 * direct cleanup of keys UnRegisterTypeLib leaves and of interface keys that point at a removed
 * library. AfxOleRegisterServer and AfxOleUnregisterServer handle the type library first, then the
 * class factories.
 */
#include <cwctype>
#include <vector>

#include "olinternal.h"

namespace {

// Both flags give "Both"; neither gives null, and then no ThreadingModel value is written.
const WCHAR* ThreadingModel(int nRegFlags)
{
    const bool apartment = (nRegFlags & afxRegApartmentThreading) != 0;
    const bool free = (nRegFlags & afxRegFreeThreading) != 0;
    if (apartment && free)
        return L"Both";
    if (apartment)
        return L"Apartment";
    if (free)
        return L"Free";
    return nullptr;
}

// Creates HKCR\key and sets one string value (NULL name: the default value).
BOOL SetValue(const std::wstring& key, const WCHAR* pszName, const std::wstring& value)
{
    HKEY hKey = nullptr;
    if (::RegCreateKeyExW(HKEY_CLASSES_ROOT, key.c_str(), 0, nullptr, 0, KEY_WRITE, nullptr, &hKey, nullptr) !=
        ERROR_SUCCESS)
        return FALSE;
    // The size counts the terminating null: "Both" takes (4 + 1) * 2 = 10 bytes.
    LONG rc = ::RegSetValueExW(hKey, pszName, 0, REG_SZ, reinterpret_cast<const BYTE*>(value.c_str()),
                               static_cast<DWORD>((value.size() + 1) * sizeof(WCHAR)));
    ::RegCloseKey(hKey);
    return rc == ERROR_SUCCESS;
}

// A key that is already gone counts as removed, so deleting twice or deleting what was never
// written succeeds.
BOOL DeleteTree(HKEY hRoot, const std::wstring& key)
{
    LONG rc = ::RegDeleteTreeW(hRoot, key.c_str());
    if (rc == ERROR_SUCCESS || rc == ERROR_FILE_NOT_FOUND)
        rc = ::RegDeleteKeyW(hRoot, key.c_str());
    return rc == ERROR_SUCCESS || rc == ERROR_FILE_NOT_FOUND;
}

BOOL KeyExists(const std::wstring& key)
{
    HKEY hKey = nullptr;
    if (::RegOpenKeyExW(HKEY_CLASSES_ROOT, key.c_str(), 0, KEY_READ, &hKey) != ERROR_SUCCESS)
        return FALSE;
    ::RegCloseKey(hKey);
    return TRUE;
}

// The default (or named) string value of HKCR\key; empty when absent.
std::wstring GetValue(const std::wstring& key, const WCHAR* pszName = nullptr)
{
    WCHAR buf[512] = {};
    // One WCHAR is held back so the zeroed buffer always ends in a null; a value that does not fit
    // makes the call fail and yields an empty string.
    DWORD cb = sizeof buf - sizeof(WCHAR);
    if (::RegGetValueW(HKEY_CLASSES_ROOT, key.c_str(), pszName, RRF_RT_REG_SZ, nullptr, buf, &cb) != ERROR_SUCCESS)
        return std::wstring();
    return buf;
}

// The ProgID as the registry holds it; empty for none.
std::wstring ProgIDText(LPCTSTR pszProgID)
{
    return pszProgID != nullptr ? std::wstring(CA2W(pszProgID)) : std::wstring();
}

// CLSID\{clsid} with the type name; InprocServer32 with the module and its threading model.
BOOL SetServerKeys(const std::wstring& clsidKey, const std::wstring& typeName, const std::wstring& path,
                   int nRegFlags)
{
    const WCHAR* model = ThreadingModel(nRegFlags);
    // An empty module path fails before anything is written.
    return !path.empty() && SetValue(clsidKey, nullptr, typeName) &&
           SetValue(clsidKey + L"\\InprocServer32", nullptr, path) &&
           (model == nullptr || SetValue(clsidKey + L"\\InprocServer32", L"ThreadingModel", model));
}

// The ProgID both ways, when there is one: the class's ProgID key, and the ProgID's
// own key with the type name and the class.
BOOL SetProgIDKeys(const std::wstring& clsidKey, const std::wstring& clsidText, const std::wstring& progID,
                   const std::wstring& typeName)
{
    // With no ProgID nothing is written and the step succeeds.
    return progID.empty() ||
           (SetValue(clsidKey + L"\\ProgID", nullptr, progID) && SetValue(progID, nullptr, typeName) &&
            SetValue(progID + L"\\CLSID", nullptr, clsidText));
}

// CLSID\{clsid}\Verb with one key per verb, named by its number, as OleRegEnumVerbs
// reads them.
BOOL SetVerbKeys(const std::wstring& clsidKey, HINSTANCE hInstance)
{
    for (const CLVerb& verb : AfxControlVerbs(hInstance))
        if (!SetValue(clsidKey + L"\\Verb\\" + std::to_wstring(verb.lVerb), nullptr, AfxVerbRegistryText(verb)))
            return FALSE;
    return TRUE;
}

// Version keys are hexadecimal "major.minor": "a.10" gives 10 and 16. Each part must be one to
// eight hex digits and fit a WORD.
bool ParseVersion(const std::wstring& text, WORD* pMajor, WORD* pMinor)
{
    size_t dot = text.find(L'.');
    unsigned long major = 0, minor = 0;
    if (dot == std::wstring::npos || !AfxParseHex(text.substr(0, dot), &major) ||
        !AfxParseHex(text.substr(dot + 1), &minor) ||
        major > 0xFFFF || minor > 0xFFFF)
        return false;
    *pMajor = static_cast<WORD>(major);
    *pMinor = static_cast<WORD>(minor);
    return true;
}

#ifdef _WIN64
const SYSKIND kSysKind = SYS_WIN64;
const WCHAR kSysKindName[] = L"win64";
#else
const SYSKIND kSysKind = SYS_WIN32;
const WCHAR kSysKindName[] = L"win32";
#endif

// The interface keys RegisterTypeLib wrote for library tlid, of one version or of all.
void RemoveInterfaceKeys(REFGUID tlid, const std::wstring& version)
{
    // Each interface's TypeLib default value is compared case-insensitively with the library's
    // GUID text; an empty version removes interfaces of every version.
    const std::wstring libText = AfxGuidText(tlid);
    for (const std::wstring& iid : AfxRegSubKeys(L"Interface")) {
        const std::wstring key = L"Interface\\" + iid + L"\\TypeLib";
        if (_wcsicmp(GetValue(key).c_str(), libText.c_str()) == 0 &&
            (version.empty() || _wcsicmp(GetValue(key, L"Version").c_str(), version.c_str()) == 0))
            DeleteTree(HKEY_CLASSES_ROOT, L"Interface\\" + iid);
    }
}

// A version counts as registered while it has a subkey named by a hex number, that is a locale;
// FLAGS and HELPDIR do not parse and do not count.
bool VersionRegistered(const std::wstring& versionKey)
{
    unsigned long n;
    for (const std::wstring& name : AfxRegSubKeys(versionKey))
        if (AfxParseHex(name, &n))
            return true;
    return false;
}

// What UnRegisterTypeLib leaves when it cannot load the library: the registration of
// this process's kind under one locale, and the keys that leaves empty.
void RemoveTypeLibKeys(const std::wstring& libKey, const std::wstring& version, const std::wstring& lcid)
{
    // Works upward: the platform key, then the locale key if empty, then the version once no
    // locale is left, then the library key if empty.
    const std::wstring versionKey = libKey + L"\\" + version;
    const std::wstring lcidKey = versionKey + L"\\" + lcid;
    DeleteTree(HKEY_CLASSES_ROOT, lcidKey + L"\\" + kSysKindName);
    if (AfxRegSubKeys(lcidKey).empty())
        DeleteTree(HKEY_CLASSES_ROOT, lcidKey);
    if (VersionRegistered(versionKey))
        return;
    DeleteTree(HKEY_CLASSES_ROOT, versionKey);
    if (AfxRegSubKeys(libKey).empty())
        DeleteTree(HKEY_CLASSES_ROOT, libKey);
}

} // namespace

std::vector<std::wstring> AfxRegSubKeys(const std::wstring& key)
{
    std::vector<std::wstring> names;
    HKEY hKey = nullptr;
    if (::RegOpenKeyExW(HKEY_CLASSES_ROOT, key.c_str(), 0, KEY_READ, &hKey) != ERROR_SUCCESS)
        return names;
    // cch is reset each round because the call overwrites it with the name's length; enumeration
    // stops at the first error, normally when no index is left.
    for (DWORD i = 0;; ++i) {
        WCHAR name[256];
        DWORD cch = 256;
        if (::RegEnumKeyExW(hKey, i, name, &cch, nullptr, nullptr, nullptr, nullptr) != ERROR_SUCCESS)
            break;
        names.emplace_back(name, cch);
    }
    ::RegCloseKey(hKey);
    return names;
}

bool AfxParseHex(const std::wstring& text, unsigned long* pValue)
{
    // At most eight digits, so the value fits 32 bits; a "0x" prefix, a sign or spaces are refused
    // since each character must be a hex digit. "409" gives 0x409, which is 1033.
    if (text.empty() || text.size() > 8)
        return false;
    for (WCHAR ch : text)
        if (!std::iswxdigit(ch))
            return false;
    *pValue = std::wcstoul(text.c_str(), nullptr, 16);
    return true;
}

std::wstring AfxGuidText(REFGUID guid)
{
    // A braced GUID takes 38 characters plus the null, within the 40.
    WCHAR buf[40] = {};
    ::StringFromGUID2(guid, buf, 40);
    return buf;
}

std::wstring AfxModulePath(HINSTANCE hInstance)
{
    std::wstring path(MAX_PATH, L'\0');
    // A result equal to the buffer size means the name was cut short, so the buffer doubles and
    // the call repeats: 260, then 520, and so on.
    for (;;) {
        DWORD n = ::GetModuleFileNameW(hInstance, &path[0], static_cast<DWORD>(path.size()));
        if (n == 0)
            return std::wstring();
        if (n < path.size()) {
            path.resize(n);
            return path;
        }
        path.resize(path.size() * 2);
    }
}

std::wstring AfxLoadStringW(HINSTANCE hInstance, UINT nID)
{
    const WCHAR* p = nullptr;
    // With a zero buffer size LoadStringW gives a pointer into the resource itself.
    int n = nID != 0 ? ::LoadStringW(hInstance, nID, reinterpret_cast<LPWSTR>(&p), 0) : 0;
    return n > 0 && p != nullptr ? std::wstring(p, static_cast<size_t>(n)) : std::wstring();
}

// A plain server's type name is its ProgID.
BOOL AfxOleRegisterServerClass(HINSTANCE hInstance, REFCLSID clsid, LPCTSTR pszProgID, int nRegFlags)
{
    const std::wstring clsidText = AfxGuidText(clsid);
    const std::wstring clsidKey = L"CLSID\\" + clsidText;
    const std::wstring progID = ProgIDText(pszProgID);
    const BOOL ok = SetServerKeys(clsidKey, progID, AfxModulePath(hInstance), nRegFlags) &&
                    SetProgIDKeys(clsidKey, clsidText, progID, progID);
    if (!ok)
        AfxOleUnregisterClass(clsid, pszProgID);
    return ok;
}

BOOL AfxOleRegisterControlClass(HINSTANCE hInstance, REFCLSID clsid, LPCTSTR pszProgID, UINT idTypeName,
                                UINT idBitmap, int nRegFlags, DWORD dwMiscStatus, REFGUID tlid, WORD wVerMajor,
                                WORD wVerMinor)
{
    const std::wstring path = AfxModulePath(hInstance);
    const std::wstring clsidText = AfxGuidText(clsid);
    const std::wstring clsidKey = L"CLSID\\" + clsidText;
    const std::wstring progID = ProgIDText(pszProgID);
    std::wstring typeName = AfxLoadStringW(hInstance, idTypeName);
    // With no type-name string the ProgID is used.
    if (typeName.empty())
        typeName = progID;
    WCHAR number[64];

    BOOL ok = SetServerKeys(clsidKey, typeName, path, nRegFlags) && SetValue(clsidKey + L"\\Control", nullptr, L"") &&
              SetProgIDKeys(clsidKey, clsidText, progID, typeName);
    if (ok && (nRegFlags & afxRegInsertable))
        ok = SetValue(clsidKey + L"\\Insertable", nullptr, L"");
    if (ok) {
        // MiscStatus holds "0" as its default value and the decimal status for aspect 1, the
        // content, under MiscStatus\1.
        swprintf(number, 64, L"%lu", static_cast<unsigned long>(dwMiscStatus));
        ok = SetValue(clsidKey + L"\\MiscStatus", nullptr, L"0") && SetValue(clsidKey + L"\\MiscStatus\\1", nullptr, number);
    }
    if (ok)
        ok = SetVerbKeys(clsidKey, hInstance);
    if (ok) {
        // The toolbox entry is the module path, a comma, a space and the bitmap resource ID.
        swprintf(number, 64, L", %u", idBitmap);
        ok = SetValue(clsidKey + L"\\ToolboxBitmap32", nullptr, path + number);
    }
    if (ok) {
        // The class's Version is written in decimal, for example 1.0.
        swprintf(number, 64, L"%u.%u", wVerMajor, wVerMinor);
        ok = SetValue(clsidKey + L"\\TypeLib", nullptr, AfxGuidText(tlid)) &&
             SetValue(clsidKey + L"\\Version", nullptr, number);
    }
    if (!ok)
        AfxOleUnregisterClass(clsid, pszProgID);
    return ok;
}

BOOL AfxOleRegisterPropertyPageClass(HINSTANCE hInstance, REFCLSID clsid, UINT idTypeName, int nRegFlags)
{
    const BOOL ok = SetServerKeys(L"CLSID\\" + AfxGuidText(clsid), AfxLoadStringW(hInstance, idTypeName),
                                  AfxModulePath(hInstance), nRegFlags);
    if (!ok)
        AfxOleUnregisterClass(clsid, nullptr);
    return ok;
}

// The CLSID tree is removed even when the ProgID step then fails; the result is FALSE if either
// removal failed.
BOOL AfxOleUnregisterClass(REFCLSID clsid, LPCTSTR pszProgID)
{
    const std::wstring clsidText = AfxGuidText(clsid);
    BOOL ok = DeleteTree(HKEY_CLASSES_ROOT, L"CLSID\\" + clsidText);
    if (pszProgID != nullptr && *pszProgID != '\0') {
        // A ProgID that now names another class is not ours to remove.
        const std::wstring progID = ProgIDText(pszProgID);
        if (KeyExists(progID) && _wcsicmp(GetValue(progID + L"\\CLSID").c_str(), clsidText.c_str()) == 0)
            ok = DeleteTree(HKEY_CLASSES_ROOT, progID) && ok;
    }
    return ok;
}

BOOL AfxOleRegisterTypeLib(HINSTANCE hInstance, REFGUID tlid, LPCTSTR pszFileName, LPCTSTR pszHelpDir)
{
    std::wstring path = AfxModulePath(hInstance);
    if (path.empty())
        return FALSE;
    if (pszFileName != nullptr) {
        // A given file name replaces the module's own name in the same folder; with no separator,
        // npos + 1 is 0 and the name stands alone.
        path.resize(path.find_last_of(L"\\/") + 1);
        path += CA2W(pszFileName);
    }
    ITypeLib* pTypeLib = AfxLoadTypeLibFile(path, tlid);
    if (pTypeLib == nullptr)
        return FALSE;
    std::wstring helpDir = pszHelpDir != nullptr ? std::wstring(CA2W(pszHelpDir)) : std::wstring();
    // RegisterTypeLib takes non-const strings, hence the buffers' addresses.
    const BOOL ok = SUCCEEDED(::RegisterTypeLib(pTypeLib, &path[0], pszHelpDir != nullptr ? &helpDir[0] : nullptr));
    pTypeLib->Release();
    return ok;
}

BOOL AfxOleUnregisterTypeLib(REFGUID tlid, WORD wVerMajor, WORD wVerMinor, LCID lcid)
{
    const std::wstring libKey = L"TypeLib\\" + AfxGuidText(tlid);
    // Version 0.0 selects every registered version; the text form is hex, as the version keys are
    // named.
    const bool anyVersion = wVerMajor == 0 && wVerMinor == 0;
    WCHAR versionText[16];
    swprintf(versionText, 16, L"%x.%x", wVerMajor, wVerMinor);
    BOOL ok = TRUE;
    for (const std::wstring& version : AfxRegSubKeys(libKey)) {
        WORD major, minor;
        if (!ParseVersion(version, &major, &minor) || (!anyVersion && (major != wVerMajor || minor != wVerMinor)))
            continue;
        // Each locale the library was registered with is unregistered with that locale:
        // oleaut32 may refuse any other (Wine refuses 0 for a library of 0x409).
        for (const std::wstring& lcidName : AfxRegSubKeys(libKey + L"\\" + version)) {
            unsigned long registered;
            // An lcid of 0 selects every locale.
            if (!AfxParseHex(lcidName, &registered) || (lcid != 0 && registered != lcid))
                continue;
            const std::wstring sysKey = libKey + L"\\" + version + L"\\" + lcidName + L"\\" + kSysKindName;
            // Only registrations for this process's platform are removed; one for the other
            // platform stays.
            if (!KeyExists(sysKey))
                continue;
            HRESULT hr = ::UnRegisterTypeLib(tlid, major, minor, static_cast<LCID>(registered), kSysKind);
            // When UnRegisterTypeLib fails or leaves the platform key, the keys are removed
            // directly; a platform key that still exists makes the result FALSE.
            if (FAILED(hr) || KeyExists(sysKey))
                RemoveTypeLibKeys(libKey, version, lcidName);
            if (KeyExists(sysKey))
                ok = FALSE;
        }
    }
    // Interfaces of a library no longer registered (even one whose keys were removed by
    // hand) point nowhere: they go too.
    if (anyVersion ? !KeyExists(libKey) : !VersionRegistered(libKey + L"\\" + versionText))
        RemoveInterfaceKeys(tlid, anyVersion ? std::wstring() : std::wstring(versionText));
    return ok;
}

HRESULT AfxOleRegisterServer(REFGUID tlid)
{
    // Type library first, then the classes; each failure has its own SELFREG_E_ code.
    AFX_MANAGE_STATE(AfxGetStaticModuleState());
    if (!AfxOleRegisterTypeLib(AfxGetInstanceHandle(), tlid))
        return SELFREG_E_TYPELIB;
    if (!COleObjectFactory::UpdateRegistryAll(TRUE))
        return SELFREG_E_CLASS;
    return S_OK;
}

HRESULT AfxOleUnregisterServer(REFGUID tlid, WORD wVerMajor, WORD wVerMinor)
{
    AFX_MANAGE_STATE(AfxGetStaticModuleState());
    if (!AfxOleUnregisterTypeLib(tlid, wVerMajor, wVerMinor))
        return SELFREG_E_TYPELIB;
    if (!COleObjectFactory::UpdateRegistryAll(FALSE))
        return SELFREG_E_CLASS;
    return S_OK;
}
