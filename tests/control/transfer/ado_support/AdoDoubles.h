// A double of the ADO Field the database transfer talks to, on the published Field15
// interface: it serves its bytes in chunks and records or refuses a new value.
#pragma once

#include <windows.h>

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

// A byte array variant (VT_ARRAY | VT_UI1, lower bound lowerBound) holding bytes.
VARIANT ByteArrayVariant(const std::vector<BYTE>& bytes, LONG lowerBound = 0);
// The bytes of a VT_ARRAY | VT_UI1 variant; false for any other.
bool BytesOf(const VARIANT& value, std::vector<BYTE>& bytes);
