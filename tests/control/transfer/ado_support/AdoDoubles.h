// Doubles of the ADO objects the database transfer talks to, on the published Field15
// and _Stream interfaces: a Field that serves its bytes in chunks and records or refuses
// a new value, and a Stream class the test process registers in place of "ADODB.Stream".
#pragma once

#include <windows.h>

#include <string>
#include <vector>

#include "AdoInterfaces.h"

// Serves m_bytes through GetChunk, at most min(asked, m_chunkLimit) bytes a call, as a
// byte array with lower bound m_lowerBound (or, with m_asText, as a BSTR of those bytes);
// after the last byte every call gives VT_NULL. put_Value records the value, or fails with
// m_refuseValue. Answers IUnknown, IDispatch and Field15.
class CFieldDouble : public Field15
{
public:
    std::vector<BYTE> m_bytes;
    long m_chunkLimit = 0x7FFFFFFF;
    LONG m_lowerBound = 0;
    bool m_asText = false;
    bool m_refuseValue = false;
    // What the calls saw.
    std::vector<long> m_chunkRequests;
    std::vector<std::vector<BYTE>> m_valuesPut;  // byte arrays put, in order

    STDMETHODIMP QueryInterface(REFIID riid, void** ppv) override;
    STDMETHODIMP_(ULONG) AddRef() override { return ++m_refs; }
    STDMETHODIMP_(ULONG) Release() override { return --m_refs; }
    STDMETHODIMP GetTypeInfoCount(UINT* count) override;
    STDMETHODIMP GetTypeInfo(UINT, LCID, ITypeInfo**) override { return E_NOTIMPL; }
    STDMETHODIMP GetIDsOfNames(REFIID, LPOLESTR*, UINT, LCID, DISPID*) override { return E_NOTIMPL; }
    STDMETHODIMP Invoke(DISPID, REFIID, LCID, WORD, DISPPARAMS*, VARIANT*, EXCEPINFO*, UINT*) override
    {
        return E_NOTIMPL;
    }
    STDMETHODIMP get_Properties(Properties**) override { return E_NOTIMPL; }
    STDMETHODIMP get_ActualSize(ADO_LONGPTR* size) override;
    STDMETHODIMP get_Attributes(long*) override { return E_NOTIMPL; }
    STDMETHODIMP get_DefinedSize(ADO_LONGPTR*) override { return E_NOTIMPL; }
    STDMETHODIMP get_Name(BSTR*) override { return E_NOTIMPL; }
    STDMETHODIMP get_Type(DataTypeEnum*) override { return E_NOTIMPL; }
    STDMETHODIMP get_Value(VARIANT*) override { return E_NOTIMPL; }
    STDMETHODIMP put_Value(VARIANT value) override;
    STDMETHODIMP get_Precision(BYTE*) override { return E_NOTIMPL; }
    STDMETHODIMP get_NumericScale(BYTE*) override { return E_NOTIMPL; }
    STDMETHODIMP AppendChunk(VARIANT) override { return E_NOTIMPL; }
    STDMETHODIMP GetChunk(long length, VARIANT* chunk) override;
    STDMETHODIMP get_OriginalValue(VARIANT*) override { return E_NOTIMPL; }
    STDMETHODIMP get_UnderlyingValue(VARIANT*) override { return E_NOTIMPL; }

    ULONG Refs() const { return m_refs; }
    // After a value was put, the field serves that value.
    void ServeLastValue();

private:
    ULONG m_refs = 1;
    size_t m_position = 0;
};

// A binary ADO Stream in memory: Type, Open, Write, LoadFromFile, Flush, Read, Position,
// Size, Close work; the rest is E_NOTIMPL. Each call's name is logged in the class's
// shared log.
class CStreamDouble final : public _Stream
{
public:
    static std::vector<std::string>& Log();

    STDMETHODIMP QueryInterface(REFIID riid, void** ppv) override;
    STDMETHODIMP_(ULONG) AddRef() override { return ++m_refs; }
    STDMETHODIMP_(ULONG) Release() override;
    STDMETHODIMP GetTypeInfoCount(UINT* count) override;
    STDMETHODIMP GetTypeInfo(UINT, LCID, ITypeInfo**) override { return E_NOTIMPL; }
    STDMETHODIMP GetIDsOfNames(REFIID, LPOLESTR*, UINT, LCID, DISPID*) override { return E_NOTIMPL; }
    STDMETHODIMP Invoke(DISPID, REFIID, LCID, WORD, DISPPARAMS*, VARIANT*, EXCEPINFO*, UINT*) override
    {
        return E_NOTIMPL;
    }
    STDMETHODIMP get_Size(ADO_LONGPTR* size) override;
    STDMETHODIMP get_EOS(VARIANT_BOOL*) override { return E_NOTIMPL; }
    STDMETHODIMP get_Position(ADO_LONGPTR* position) override;
    STDMETHODIMP put_Position(ADO_LONGPTR position) override;
    STDMETHODIMP get_Type(StreamTypeEnum* type) override;
    STDMETHODIMP put_Type(StreamTypeEnum type) override;
    STDMETHODIMP get_LineSeparator(LineSeparatorEnum*) override { return E_NOTIMPL; }
    STDMETHODIMP put_LineSeparator(LineSeparatorEnum) override { return E_NOTIMPL; }
    STDMETHODIMP get_State(ObjectStateEnum* state) override;
    STDMETHODIMP get_Mode(ConnectModeEnum*) override { return E_NOTIMPL; }
    STDMETHODIMP put_Mode(ConnectModeEnum) override { return E_NOTIMPL; }
    STDMETHODIMP get_Charset(BSTR*) override { return E_NOTIMPL; }
    STDMETHODIMP put_Charset(BSTR) override { return E_NOTIMPL; }
    STDMETHODIMP Read(long numBytes, VARIANT* bytes) override;
    STDMETHODIMP Open(VARIANT source, ConnectModeEnum mode, StreamOpenOptionsEnum options, BSTR userName,
                      BSTR password) override;
    STDMETHODIMP Close() override;
    STDMETHODIMP SkipLine() override { return E_NOTIMPL; }
    STDMETHODIMP Write(VARIANT buffer) override;
    STDMETHODIMP SetEOS() override { return E_NOTIMPL; }
    STDMETHODIMP CopyTo(_Stream*, ADO_LONGPTR) override { return E_NOTIMPL; }
    STDMETHODIMP Flush() override;
    STDMETHODIMP SaveToFile(BSTR, SaveOptionsEnum) override { return E_NOTIMPL; }
    STDMETHODIMP LoadFromFile(BSTR fileName) override;
    STDMETHODIMP ReadText(long, BSTR*) override { return E_NOTIMPL; }
    STDMETHODIMP WriteText(BSTR, StreamWriteEnum) override { return E_NOTIMPL; }
    STDMETHODIMP Cancel() override { return E_NOTIMPL; }

private:
    ULONG m_refs = 1;
    bool m_open = false;
    StreamTypeEnum m_type = adTypeText;
    std::vector<BYTE> m_bytes;
    size_t m_position = 0;
};

// Registers the Stream double's class object on CLSID_AdoStream for this process (so
// "ADODB.Stream" creates it) for as long as it lives. m_hr tells whether it did.
class CStreamDoubleRegistration
{
public:
    CStreamDoubleRegistration();
    ~CStreamDoubleRegistration();
    CStreamDoubleRegistration(const CStreamDoubleRegistration&) = delete;
    CStreamDoubleRegistration& operator=(const CStreamDoubleRegistration&) = delete;
    HRESULT m_hr = E_FAIL;

private:
    DWORD m_cookie = 0;
};

// A byte array variant (VT_ARRAY | VT_UI1, lower bound lowerBound) holding bytes.
VARIANT ByteArrayVariant(const std::vector<BYTE>& bytes, LONG lowerBound = 0);
// The bytes of a VT_ARRAY | VT_UI1 variant; false for any other.
bool BytesOf(const VARIANT& value, std::vector<BYTE>& bytes);
