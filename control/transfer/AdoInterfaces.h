// The ADO 2.x interface the database transfer uses, Field15, with its classic interface
// identifier. Declared here as the published ADO 2.x type library defines it (vtable
// order and argument types), so that C++ can call it.
#pragma once

#include <windows.h>
#include <oaidl.h>

#ifdef _WIN64
typedef LONGLONG ADO_LONGPTR;
#else
typedef LONG ADO_LONGPTR;
#endif

typedef long DataTypeEnum;

struct Properties;

// {00000505-0000-0010-8000-00AA006D2EA4}
extern "C" const IID IID_AdoField15;

struct Field15 : public IDispatch
{
    // _ADO
    virtual HRESULT STDMETHODCALLTYPE get_Properties(Properties** properties) = 0;
    // Field15
    virtual HRESULT STDMETHODCALLTYPE get_ActualSize(ADO_LONGPTR* size) = 0;
    virtual HRESULT STDMETHODCALLTYPE get_Attributes(long* attributes) = 0;
    virtual HRESULT STDMETHODCALLTYPE get_DefinedSize(ADO_LONGPTR* size) = 0;
    virtual HRESULT STDMETHODCALLTYPE get_Name(BSTR* name) = 0;
    virtual HRESULT STDMETHODCALLTYPE get_Type(DataTypeEnum* type) = 0;
    virtual HRESULT STDMETHODCALLTYPE get_Value(VARIANT* value) = 0;
    virtual HRESULT STDMETHODCALLTYPE put_Value(VARIANT value) = 0;
    virtual HRESULT STDMETHODCALLTYPE get_Precision(BYTE* precision) = 0;
    virtual HRESULT STDMETHODCALLTYPE get_NumericScale(BYTE* scale) = 0;
    virtual HRESULT STDMETHODCALLTYPE AppendChunk(VARIANT data) = 0;
    virtual HRESULT STDMETHODCALLTYPE GetChunk(long length, VARIANT* chunk) = 0;
    virtual HRESULT STDMETHODCALLTYPE get_OriginalValue(VARIANT* value) = 0;
    virtual HRESULT STDMETHODCALLTYPE get_UnderlyingValue(VARIANT* value) = 0;
};
