// The two ADO 2.x interfaces the database transfer uses, Field15 and _Stream, with their
// classic interface identifiers, and the Stream class. Declared here as the published
// ADO 2.x type library defines them (vtable order and argument types), so that C++ can
// call them; only the constants the control passes are named.
#pragma once

#include <windows.h>
#include <oaidl.h>

#ifdef _WIN64
typedef LONGLONG ADO_LONGPTR;
#else
typedef LONG ADO_LONGPTR;
#endif

enum StreamTypeEnum
{
    adTypeBinary = 1,
    adTypeText = 2
};

enum ConnectModeEnum
{
    adModeUnknown = 0
};

enum StreamOpenOptionsEnum
{
    adOpenStreamUnspecified = -1
};

enum StreamReadEnum
{
    adReadAll = -1
};

typedef long LineSeparatorEnum;
typedef long ObjectStateEnum;
typedef long SaveOptionsEnum;
typedef long StreamWriteEnum;
typedef long DataTypeEnum;

struct Properties;

// {00000505-0000-0010-8000-00AA006D2EA4}
extern "C" const IID IID_AdoField15;
// {00000565-0000-0010-8000-00AA006D2EA4}
extern "C" const IID IID_AdoStream;
// {00000566-0000-0010-8000-00AA006D2EA4}, "ADODB.Stream"
extern "C" const CLSID CLSID_AdoStream;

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

struct _Stream : public IDispatch
{
    virtual HRESULT STDMETHODCALLTYPE get_Size(ADO_LONGPTR* size) = 0;
    virtual HRESULT STDMETHODCALLTYPE get_EOS(VARIANT_BOOL* eos) = 0;
    virtual HRESULT STDMETHODCALLTYPE get_Position(ADO_LONGPTR* position) = 0;
    virtual HRESULT STDMETHODCALLTYPE put_Position(ADO_LONGPTR position) = 0;
    virtual HRESULT STDMETHODCALLTYPE get_Type(StreamTypeEnum* type) = 0;
    virtual HRESULT STDMETHODCALLTYPE put_Type(StreamTypeEnum type) = 0;
    virtual HRESULT STDMETHODCALLTYPE get_LineSeparator(LineSeparatorEnum* separator) = 0;
    virtual HRESULT STDMETHODCALLTYPE put_LineSeparator(LineSeparatorEnum separator) = 0;
    virtual HRESULT STDMETHODCALLTYPE get_State(ObjectStateEnum* state) = 0;
    virtual HRESULT STDMETHODCALLTYPE get_Mode(ConnectModeEnum* mode) = 0;
    virtual HRESULT STDMETHODCALLTYPE put_Mode(ConnectModeEnum mode) = 0;
    virtual HRESULT STDMETHODCALLTYPE get_Charset(BSTR* charset) = 0;
    virtual HRESULT STDMETHODCALLTYPE put_Charset(BSTR charset) = 0;
    virtual HRESULT STDMETHODCALLTYPE Read(long numBytes, VARIANT* bytes) = 0;
    virtual HRESULT STDMETHODCALLTYPE Open(VARIANT source, ConnectModeEnum mode, StreamOpenOptionsEnum options,
                                           BSTR userName, BSTR password) = 0;
    virtual HRESULT STDMETHODCALLTYPE Close() = 0;
    virtual HRESULT STDMETHODCALLTYPE SkipLine() = 0;
    virtual HRESULT STDMETHODCALLTYPE Write(VARIANT buffer) = 0;
    virtual HRESULT STDMETHODCALLTYPE SetEOS() = 0;
    virtual HRESULT STDMETHODCALLTYPE CopyTo(_Stream* destination, ADO_LONGPTR charNumber) = 0;
    virtual HRESULT STDMETHODCALLTYPE Flush() = 0;
    virtual HRESULT STDMETHODCALLTYPE SaveToFile(BSTR fileName, SaveOptionsEnum options) = 0;
    virtual HRESULT STDMETHODCALLTYPE LoadFromFile(BSTR fileName) = 0;
    virtual HRESULT STDMETHODCALLTYPE ReadText(long numChars, BSTR* text) = 0;
    virtual HRESULT STDMETHODCALLTYPE WriteText(BSTR data, StreamWriteEnum options) = 0;
    virtual HRESULT STDMETHODCALLTYPE Cancel() = 0;
};
