// Property exchange: one DoPropExchange function of a control loads, saves or resets
// its persistent properties, whatever the medium. The exchangers are a binary stream,
// a property bag and the reset to defaults.
//
// The binary stream is a DWORD byte count N followed by N bytes holding the exchange in
// the order of the calls, little-endian:
//   ExchangeVersion  DWORD
//   PX_Bool          1 byte, 0 or 1
//   PX_Short         2 bytes     PX_UShort  2 bytes
//   PX_Long          4 bytes     PX_ULong   4 bytes     PX_Color  4 bytes
//   PX_Float         4 bytes     PX_Double  8 bytes
//   PX_String        DWORD count of UTF-16 code units, then the units
// COleControl's own exchange comes right after the version: the extent, width then
// height in HIMETRIC, as two PX_Long. A stream shorter than its count, or a count too
// short for the exchange, is refused. In a property bag every property is a value by
// its name; the version is "_Version", the extent "_ExtentX" and "_ExtentY".
#pragma once

// The class library first: it brings windows.h, which the OLE headers need.
#include "clstring.h"

#include <ole2.h>
#include <ocidl.h>

#include <vector>

class CPropExchange
{
public:
    virtual ~CPropExchange() = default;
    CPropExchange(const CPropExchange&) = delete;
    CPropExchange& operator=(const CPropExchange&) = delete;

    BOOL IsLoading() const { return m_bLoading; }
    // The version loaded (or saved) by ExchangeVersion.
    DWORD GetVersion() const { return m_dwVersion; }

    // Loading reads the stored version into dwVersionLoaded; saving writes the default
    // version when bConvert, else the version that was loaded.
    virtual BOOL ExchangeVersion(DWORD& dwVersionLoaded, DWORD dwVersionDefault, BOOL bConvert);
    // pvProp points to the member: BOOL (VT_BOOL), short (VT_I2), USHORT (VT_UI2),
    // long (VT_I4), ULONG (VT_UI4), float (VT_R4), double (VT_R8) or CString (VT_BSTR);
    // pvDefault to a value of the same type, or NULL for none. FALSE when the value
    // could not be exchanged; a load then leaves the member at its default, if any.
    virtual BOOL ExchangeProp(LPCTSTR pszPropName, VARTYPE vtProp, void* pvProp, const void* pvDefault) = 0;

protected:
    explicit CPropExchange(BOOL bLoading) : m_bLoading(bLoading) {}
    BOOL m_bLoading;
    DWORD m_dwVersion = 0;
};

BOOL PX_Bool(CPropExchange* pPX, LPCTSTR pszPropName, BOOL& bValue);
BOOL PX_Bool(CPropExchange* pPX, LPCTSTR pszPropName, BOOL& bValue, BOOL bDefault);
BOOL PX_Short(CPropExchange* pPX, LPCTSTR pszPropName, short& sValue);
BOOL PX_Short(CPropExchange* pPX, LPCTSTR pszPropName, short& sValue, short sDefault);
BOOL PX_UShort(CPropExchange* pPX, LPCTSTR pszPropName, USHORT& usValue);
BOOL PX_UShort(CPropExchange* pPX, LPCTSTR pszPropName, USHORT& usValue, USHORT usDefault);
BOOL PX_Long(CPropExchange* pPX, LPCTSTR pszPropName, long& lValue);
BOOL PX_Long(CPropExchange* pPX, LPCTSTR pszPropName, long& lValue, long lDefault);
BOOL PX_ULong(CPropExchange* pPX, LPCTSTR pszPropName, ULONG& ulValue);
BOOL PX_ULong(CPropExchange* pPX, LPCTSTR pszPropName, ULONG& ulValue, ULONG ulDefault);
BOOL PX_Color(CPropExchange* pPX, LPCTSTR pszPropName, OLE_COLOR& clrValue);
BOOL PX_Color(CPropExchange* pPX, LPCTSTR pszPropName, OLE_COLOR& clrValue, OLE_COLOR clrDefault);
BOOL PX_Float(CPropExchange* pPX, LPCTSTR pszPropName, float& floatValue);
BOOL PX_Float(CPropExchange* pPX, LPCTSTR pszPropName, float& floatValue, float floatDefault);
BOOL PX_Double(CPropExchange* pPX, LPCTSTR pszPropName, double& doubleValue);
BOOL PX_Double(CPropExchange* pPX, LPCTSTR pszPropName, double& doubleValue, double doubleDefault);
BOOL PX_String(CPropExchange* pPX, LPCTSTR pszPropName, CString& strValue);
BOOL PX_String(CPropExchange* pPX, LPCTSTR pszPropName, CString& strValue, const CString& strDefault);

// The binary stream exchanger, on a byte buffer it owns.
class CStreamPropExchange : public CPropExchange
{
public:
    // Saving into an empty buffer.
    CStreamPropExchange();
    // Loading from bytes (the part after the byte count).
    CStreamPropExchange(const BYTE* pData, size_t nSize);

    BOOL ExchangeVersion(DWORD& dwVersionLoaded, DWORD dwVersionDefault, BOOL bConvert) override;
    BOOL ExchangeProp(LPCTSTR pszPropName, VARTYPE vtProp, void* pvProp, const void* pvDefault) override;

    // A load read past the end of the data, or met a property type it cannot store.
    BOOL HasFailed() const { return m_bFailed; }
    const std::vector<BYTE>& GetData() const { return m_data; }

    // The stream form: the byte count and the data.
    HRESULT WriteTo(IStream* pStream) const;
    // Reads one exchange's data from a stream; fails on a short stream.
    static HRESULT ReadFrom(IStream* pStream, std::vector<BYTE>& data);

private:
    BOOL Bytes(void* pv, size_t n);
    std::vector<BYTE> m_data;
    size_t m_nPos = 0;
    BOOL m_bFailed = FALSE;
};

// The property bag exchanger: properties by name; a missing or unconvertible one gets
// its default (reported to the error log when there is one).
class CPropBagPropExchange : public CPropExchange
{
public:
    CPropBagPropExchange(IPropertyBag* pPropBag, IErrorLog* pErrorLog, BOOL bLoading,
                         BOOL bSaveAllProperties = TRUE);

    BOOL ExchangeVersion(DWORD& dwVersionLoaded, DWORD dwVersionDefault, BOOL bConvert) override;
    BOOL ExchangeProp(LPCTSTR pszPropName, VARTYPE vtProp, void* pvProp, const void* pvDefault) override;

    // A save could not write a property.
    BOOL HasFailed() const { return m_bFailed; }

private:
    IPropertyBag* m_pPropBag;
    IErrorLog* m_pErrorLog;
    BOOL m_bSaveAllProperties;
    BOOL m_bFailed = FALSE;
};

// Sets every property to its default; the version to the default version.
class CResetPropExchange : public CPropExchange
{
public:
    CResetPropExchange() : CPropExchange(TRUE) {}
    BOOL ExchangeProp(LPCTSTR pszPropName, VARTYPE vtProp, void* pvProp, const void* pvDefault) override;
};
