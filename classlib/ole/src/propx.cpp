/*
 * Moves a control's properties between its members and three stores: a count-prefixed byte block,
 * a property bag, and a reset that copies each default into its member. Each PX_ function hands
 * its member's address, a VARTYPE and an optional default to the exchange's ExchangeProp, which
 * reads into the member when m_bLoading is set and writes it out otherwise. The stream ignores
 * property names, so saving and loading must make the same calls in the same order, any
 * ExchangeVersion call included. AfxPropToVariant and AfxVariantToProp convert members to and from
 * VARIANTs for the bag.
 */
#include <cstring>

#include "olinternal.h"

namespace {

// Limit of one exchange's data in a stream: far above any control's properties, far
// below what a corrupt count could make us allocate.
const DWORD kMaxStreamData = 16u << 20;

// Width of a fixed-size value in the stream format; VT_BOOL takes one byte there although a BOOL
// member is four. Zero marks a type with no fixed width, VT_BSTR included; ExchangeProp handles
// strings separately and rejects the rest.
size_t ValueSize(VARTYPE vt)
{
    switch (vt) {
    case VT_BOOL:
        return 1;
    case VT_I2:
    case VT_UI2:
        return 2;
    case VT_I4:
    case VT_UI4:
    case VT_R4:
        return 4;
    case VT_R8:
        return 8;
    default:
        return 0;
    }
}

// Copies a value of type vt between two members (or a member and its default).
void CopyValue(VARTYPE vt, void* pvDest, const void* pvSrc)
{
    // A type not listed here leaves the destination as it was.
    switch (vt) {
    case VT_BOOL:
        *static_cast<BOOL*>(pvDest) = *static_cast<const BOOL*>(pvSrc);
        break;
    case VT_I2:
        *static_cast<short*>(pvDest) = *static_cast<const short*>(pvSrc);
        break;
    case VT_UI2:
        *static_cast<USHORT*>(pvDest) = *static_cast<const USHORT*>(pvSrc);
        break;
    case VT_I4:
        *static_cast<long*>(pvDest) = *static_cast<const long*>(pvSrc);
        break;
    case VT_UI4:
        *static_cast<ULONG*>(pvDest) = *static_cast<const ULONG*>(pvSrc);
        break;
    case VT_R4:
        *static_cast<float*>(pvDest) = *static_cast<const float*>(pvSrc);
        break;
    case VT_R8:
        *static_cast<double*>(pvDest) = *static_cast<const double*>(pvSrc);
        break;
    case VT_BSTR:
        *static_cast<CString*>(pvDest) = *static_cast<const CString*>(pvSrc);
        break;
    default:
        break;
    }
}

// Tells whether a member still holds its default, so a bag save can skip it. BOOLs compare by
// truth, so 1 and -1 match; strings compare by content; other listed types compare bytewise, which
// makes 0.0 and -0.0 differ; an unlisted type never matches.
bool SameValue(VARTYPE vt, const void* pvA, const void* pvB)
{
    switch (vt) {
    case VT_BOOL:
        return (*static_cast<const BOOL*>(pvA) != 0) == (*static_cast<const BOOL*>(pvB) != 0);
    case VT_BSTR:
        return *static_cast<const CString*>(pvA) == *static_cast<const CString*>(pvB);
    default:
        return ValueSize(vt) != 0 && std::memcmp(pvA, pvB, ValueSize(vt)) == 0;
    }
}

// Without a default the member keeps whatever it held before the failed read.
void SetDefault(VARTYPE vt, void* pvProp, const void* pvDefault)
{
    if (pvDefault != nullptr)
        CopyValue(vt, pvProp, pvDefault);
}

// The no-default PX_ overloads name T explicitly because nullptr alone cannot deduce it; the
// others deduce T from the member and the default's address.
template <class T>
BOOL Exchange(CPropExchange* pPX, LPCTSTR pszPropName, VARTYPE vt, T& value, const T* pDefault)
{
    return pPX->ExchangeProp(pszPropName, vt, &value, pDefault);
}

} // namespace

// VariantInit comes first so an unlisted type ends as an empty variant with FALSE. BOOL becomes
// VARIANT_TRUE or VARIANT_FALSE, not 1 or 0; a string is copied into a new BSTR the caller frees
// with VariantClear, and a failed allocation returns FALSE.
BOOL AfxPropToVariant(VARTYPE vt, const void* pvProp, VARIANT* pVar)
{
    ::VariantInit(pVar);
    pVar->vt = vt;
    switch (vt) {
    case VT_BOOL:
        pVar->boolVal = *static_cast<const BOOL*>(pvProp) ? VARIANT_TRUE : VARIANT_FALSE;
        return TRUE;
    case VT_I2:
        pVar->iVal = *static_cast<const short*>(pvProp);
        return TRUE;
    case VT_UI2:
        pVar->uiVal = *static_cast<const USHORT*>(pvProp);
        return TRUE;
    case VT_I4:
        pVar->lVal = *static_cast<const long*>(pvProp);
        return TRUE;
    case VT_UI4:
        pVar->ulVal = *static_cast<const ULONG*>(pvProp);
        return TRUE;
    case VT_R4:
        pVar->fltVal = *static_cast<const float*>(pvProp);
        return TRUE;
    case VT_R8:
        pVar->dblVal = *static_cast<const double*>(pvProp);
        return TRUE;
    case VT_BSTR:
        pVar->bstrVal = static_cast<const CString*>(pvProp)->AllocSysString();
        return pVar->bstrVal != nullptr;
    default:
        pVar->vt = VT_EMPTY;
        return FALSE;
    }
}

// Reads the union member that vt selects without looking at var.vt, so the caller must first bring
// var to type vt. Any nonzero boolVal is TRUE; a null BSTR gives an empty string, and the length
// comes from SysStringLen, so embedded nulls survive.
BOOL AfxVariantToProp(VARTYPE vt, const VARIANT& var, void* pvProp)
{
    switch (vt) {
    case VT_BOOL:
        *static_cast<BOOL*>(pvProp) = var.boolVal != VARIANT_FALSE;
        return TRUE;
    case VT_I2:
        *static_cast<short*>(pvProp) = var.iVal;
        return TRUE;
    case VT_UI2:
        *static_cast<USHORT*>(pvProp) = var.uiVal;
        return TRUE;
    case VT_I4:
        *static_cast<long*>(pvProp) = var.lVal;
        return TRUE;
    case VT_UI4:
        *static_cast<ULONG*>(pvProp) = var.ulVal;
        return TRUE;
    case VT_R4:
        *static_cast<float*>(pvProp) = var.fltVal;
        return TRUE;
    case VT_R8:
        *static_cast<double*>(pvProp) = var.dblVal;
        return TRUE;
    case VT_BSTR:
        *static_cast<CString*>(pvProp) =
            var.bstrVal != nullptr ? CString(var.bstrVal, static_cast<int>(::SysStringLen(var.bstrVal))) : CString();
        return TRUE;
    default:
        return FALSE;
    }
}

// With no stored version, the default is reported as loaded and becomes m_dwVersion.
BOOL CPropExchange::ExchangeVersion(DWORD& dwVersionLoaded, DWORD dwVersionDefault, BOOL)
{
    dwVersionLoaded = dwVersionDefault;
    m_dwVersion = dwVersionDefault;
    return TRUE;
}

BOOL PX_Bool(CPropExchange* pPX, LPCTSTR pszPropName, BOOL& bValue)
{
    return Exchange<BOOL>(pPX, pszPropName, VT_BOOL, bValue, nullptr);
}

BOOL PX_Bool(CPropExchange* pPX, LPCTSTR pszPropName, BOOL& bValue, BOOL bDefault)
{
    return Exchange(pPX, pszPropName, VT_BOOL, bValue, &bDefault);
}

BOOL PX_Short(CPropExchange* pPX, LPCTSTR pszPropName, short& sValue)
{
    return Exchange<short>(pPX, pszPropName, VT_I2, sValue, nullptr);
}

BOOL PX_Short(CPropExchange* pPX, LPCTSTR pszPropName, short& sValue, short sDefault)
{
    return Exchange(pPX, pszPropName, VT_I2, sValue, &sDefault);
}

BOOL PX_UShort(CPropExchange* pPX, LPCTSTR pszPropName, USHORT& usValue)
{
    return Exchange<USHORT>(pPX, pszPropName, VT_UI2, usValue, nullptr);
}

BOOL PX_UShort(CPropExchange* pPX, LPCTSTR pszPropName, USHORT& usValue, USHORT usDefault)
{
    return Exchange(pPX, pszPropName, VT_UI2, usValue, &usDefault);
}

BOOL PX_Long(CPropExchange* pPX, LPCTSTR pszPropName, long& lValue)
{
    return Exchange<long>(pPX, pszPropName, VT_I4, lValue, nullptr);
}

BOOL PX_Long(CPropExchange* pPX, LPCTSTR pszPropName, long& lValue, long lDefault)
{
    return Exchange(pPX, pszPropName, VT_I4, lValue, &lDefault);
}

BOOL PX_ULong(CPropExchange* pPX, LPCTSTR pszPropName, ULONG& ulValue)
{
    return Exchange<ULONG>(pPX, pszPropName, VT_UI4, ulValue, nullptr);
}

BOOL PX_ULong(CPropExchange* pPX, LPCTSTR pszPropName, ULONG& ulValue, ULONG ulDefault)
{
    return Exchange(pPX, pszPropName, VT_UI4, ulValue, &ulDefault);
}

BOOL PX_Color(CPropExchange* pPX, LPCTSTR pszPropName, OLE_COLOR& clrValue)
{
    return PX_ULong(pPX, pszPropName, clrValue);
}

BOOL PX_Color(CPropExchange* pPX, LPCTSTR pszPropName, OLE_COLOR& clrValue, OLE_COLOR clrDefault)
{
    return PX_ULong(pPX, pszPropName, clrValue, clrDefault);
}

BOOL PX_Float(CPropExchange* pPX, LPCTSTR pszPropName, float& floatValue)
{
    return Exchange<float>(pPX, pszPropName, VT_R4, floatValue, nullptr);
}

BOOL PX_Float(CPropExchange* pPX, LPCTSTR pszPropName, float& floatValue, float floatDefault)
{
    return Exchange(pPX, pszPropName, VT_R4, floatValue, &floatDefault);
}

BOOL PX_Double(CPropExchange* pPX, LPCTSTR pszPropName, double& doubleValue)
{
    return Exchange<double>(pPX, pszPropName, VT_R8, doubleValue, nullptr);
}

BOOL PX_Double(CPropExchange* pPX, LPCTSTR pszPropName, double& doubleValue, double doubleDefault)
{
    return Exchange(pPX, pszPropName, VT_R8, doubleValue, &doubleDefault);
}

BOOL PX_String(CPropExchange* pPX, LPCTSTR pszPropName, CString& strValue)
{
    return Exchange<CString>(pPX, pszPropName, VT_BSTR, strValue, nullptr);
}

BOOL PX_String(CPropExchange* pPX, LPCTSTR pszPropName, CString& strValue, const CString& strDefault)
{
    return Exchange(pPX, pszPropName, VT_BSTR, strValue, &strDefault);
}

CStreamPropExchange::CStreamPropExchange() : CPropExchange(FALSE)
{
}

// Loading copies nSize bytes from pData, so the caller's buffer need not outlive the exchange.
CStreamPropExchange::CStreamPropExchange(const BYTE* pData, size_t nSize)
    : CPropExchange(TRUE), m_data(pData, pData + nSize)
{
}

// Loading copies from m_nPos and advances it; saving appends and never fails. A short read sets
// m_bFailed, which stays set, so every later read fails too instead of reading out of step.
// Comparing n with size minus m_nPos cannot overflow as m_nPos plus n could.
BOOL CStreamPropExchange::Bytes(void* pv, size_t n)
{
    if (m_bLoading) {
        if (m_bFailed || n > m_data.size() - m_nPos) {
            m_bFailed = TRUE;
            return FALSE;
        }
        std::memcpy(pv, m_data.data() + m_nPos, n);
        m_nPos += n;
    } else {
        const BYTE* p = static_cast<const BYTE*>(pv);
        m_data.insert(m_data.end(), p, p + n);
    }
    return TRUE;
}

// The version travels as four bytes. Saving writes dwVersionDefault when bConvert is set, else
// dwVersionLoaded: with 0x10000 loaded and 0x20000 as default, converting stores 0x20000. A short
// read reports the default as loaded and returns FALSE.
BOOL CStreamPropExchange::ExchangeVersion(DWORD& dwVersionLoaded, DWORD dwVersionDefault, BOOL bConvert)
{
    DWORD dwVersion = m_bLoading ? 0 : (bConvert ? dwVersionDefault : dwVersionLoaded);
    if (!Bytes(&dwVersion, sizeof dwVersion)) {
        dwVersionLoaded = dwVersionDefault;
        m_dwVersion = dwVersionDefault;
        return FALSE;
    }
    if (m_bLoading)
        dwVersionLoaded = dwVersion;
    m_dwVersion = dwVersion;
    return TRUE;
}

BOOL CStreamPropExchange::ExchangeProp(LPCTSTR, VARTYPE vtProp, void* pvProp, const void* pvDefault)
{
    if (vtProp == VT_BSTR) {
        CString& str = *static_cast<CString*>(pvProp);
        // A string is a DWORD count of UTF-16 units, then the units with no terminator: "ab" is
        // the count 2 followed by four bytes.
        if (!m_bLoading) {
            CA2W wide(str);
            DWORD n = static_cast<DWORD>(wide.GetLength());
            return Bytes(&n, sizeof n) && Bytes(const_cast<WCHAR*>(static_cast<const WCHAR*>(wide)), n * sizeof(WCHAR));
        }
        DWORD n = 0;
        // The count is checked against what remains before anything is allocated, so a corrupt
        // count fails here; after this check the read below cannot fall short.
        if (!Bytes(&n, sizeof n) || n > (m_data.size() - m_nPos) / sizeof(WCHAR)) {
            m_bFailed = TRUE;
            SetDefault(vtProp, pvProp, pvDefault);
            return FALSE;
        }
        std::basic_string<WCHAR> wide(n, L'\0');
        Bytes(&wide[0], n * sizeof(WCHAR));
        str = CString(wide.c_str(), static_cast<int>(n));
        return TRUE;
    }

    // Other types share one buffer: on save it is filled from the member and appended, on load
    // Bytes overwrites it and it is copied back. Eight bytes fit VT_R8; a BOOL travels as one
    // byte, 0 or 1.
    const size_t size = ValueSize(vtProp);
    // A type with no fixed width fails without touching the member or applying its default.
    if (size == 0) {
        m_bFailed = TRUE;
        return FALSE;
    }
    BYTE buf[8] = {};
    if (vtProp == VT_BOOL)
        buf[0] = *static_cast<const BOOL*>(pvProp) ? 1 : 0;
    else
        std::memcpy(buf, pvProp, size);
    if (!Bytes(buf, size)) {
        SetDefault(vtProp, pvProp, pvDefault);
        return FALSE;
    }
    if (m_bLoading) {
        if (vtProp == VT_BOOL)
            *static_cast<BOOL*>(pvProp) = buf[0] != 0;
        else
            std::memcpy(pvProp, buf, size);
    }
    return TRUE;
}

// Writes a DWORD byte count, then the bytes, the block ReadFrom expects. A write that reports
// fewer bytes than asked becomes STG_E_WRITEFAULT, and any success code, S_FALSE among them, comes
// back as S_OK.
HRESULT CStreamPropExchange::WriteTo(IStream* pStream) const
{
    const DWORD n = static_cast<DWORD>(m_data.size());
    ULONG written = 0;
    HRESULT hr = pStream->Write(&n, sizeof n, &written);
    if (SUCCEEDED(hr) && written != sizeof n)
        hr = STG_E_WRITEFAULT;
    if (SUCCEEDED(hr) && n != 0) {
        hr = pStream->Write(m_data.data(), n, &written);
        if (SUCCEEDED(hr) && written != n)
            hr = STG_E_WRITEFAULT;
    }
    return FAILED(hr) ? hr : S_OK;
}

// A short count, a count above kMaxStreamData or a short body gives STG_E_READFAULT; a zero count
// yields an empty vector and S_OK.
HRESULT CStreamPropExchange::ReadFrom(IStream* pStream, std::vector<BYTE>& data)
{
    DWORD n = 0;
    ULONG read = 0;
    HRESULT hr = pStream->Read(&n, sizeof n, &read);
    if (FAILED(hr))
        return hr;
    if (read != sizeof n || n > kMaxStreamData)
        return STG_E_READFAULT;
    data.assign(n, 0);
    read = 0;
    if (n != 0) {
        hr = pStream->Read(data.data(), n, &read);
        if (FAILED(hr))
            return hr;
    }
    return read == n ? S_OK : STG_E_READFAULT;
}

// The error log is passed to the bag's Read and told of conversion failures; it may be null.
CPropBagPropExchange::CPropBagPropExchange(IPropertyBag* pPropBag, IErrorLog* pErrorLog, BOOL bLoading,
                                           BOOL bSaveAllProperties)
    : CPropExchange(bLoading), m_pPropBag(pPropBag), m_pErrorLog(pErrorLog), m_bSaveAllProperties(bSaveAllProperties)
{
}

// Stored as the VT_I4 property "_Version". A bag without it loads the default and still returns
// TRUE, because a default is always passed. Versions above 0x7FFFFFFF are stored as negative longs
// and read back unchanged.
BOOL CPropBagPropExchange::ExchangeVersion(DWORD& dwVersionLoaded, DWORD dwVersionDefault, BOOL bConvert)
{
    long lVersion = static_cast<long>(m_bLoading ? dwVersionDefault : (bConvert ? dwVersionDefault : dwVersionLoaded));
    const long lDefault = static_cast<long>(dwVersionDefault);
    BOOL ok = ExchangeProp("_Version", VT_I4, &lVersion, &lDefault);
    if (m_bLoading)
        dwVersionLoaded = static_cast<DWORD>(lVersion);
    m_dwVersion = static_cast<DWORD>(lVersion);
    return ok;
}

BOOL CPropBagPropExchange::ExchangeProp(LPCTSTR pszPropName, VARTYPE vtProp, void* pvProp, const void* pvDefault)
{
    CA2W name(pszPropName);
    if (!m_bLoading) {
        // Unless every property is to be saved, a value equal to its default is not written and
        // counts as success; loading then restores it from the default.
        if (!m_bSaveAllProperties && pvDefault != nullptr && SameValue(vtProp, pvProp, pvDefault))
            return TRUE;
        VARIANT var;
        if (!AfxPropToVariant(vtProp, pvProp, &var)) {
            m_bFailed = TRUE;
            return FALSE;
        }
        HRESULT hr = m_pPropBag->Write(name, &var);
        ::VariantClear(&var);
        if (FAILED(hr))
            m_bFailed = TRUE;
        return SUCCEEDED(hr);
    }

    VARIANT var;
    ::VariantInit(&var);
    // Setting vt asks the bag for that type; it may still return another, converted below.
    var.vt = vtProp;
    HRESULT hr = m_pPropBag->Read(name, &var, m_pErrorLog);
    if (SUCCEEDED(hr) && var.vt != vtProp) {
        VARIANT converted;
        ::VariantInit(&converted);
        hr = ::VariantChangeType(&converted, &var, 0, vtProp);
        ::VariantClear(&var);
        // The converted variant now owns any BSTR it holds; var's old content was freed just
        // before.
        var = converted;
        // A value of the wrong kind is the bag's content error; the log hears of it.
        if (FAILED(hr) && m_pErrorLog != nullptr) {
            EXCEPINFO info = {};
            info.scode = hr;
            m_pErrorLog->AddError(name, &info);
        }
    }
    // A missing or unconvertible value falls back to the default; the call succeeds only when a
    // default exists, and m_bFailed is not set on load.
    if (FAILED(hr)) {
        ::VariantClear(&var);
        SetDefault(vtProp, pvProp, pvDefault);
        return pvDefault != nullptr;
    }
    AfxVariantToProp(vtProp, var, pvProp);
    ::VariantClear(&var);
    return TRUE;
}

// Without a default the member is left as it is and the call reports FALSE.
BOOL CResetPropExchange::ExchangeProp(LPCTSTR, VARTYPE vtProp, void* pvProp, const void* pvDefault)
{
    if (pvDefault == nullptr)
        return FALSE;
    CopyValue(vtProp, pvProp, pvDefault);
    return TRUE;
}
