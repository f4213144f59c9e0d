// Small COM pieces the control tests play the container with: references, variants,
// calls through IDispatch, an event sink, a property-notification sink, a property bag,
// sample arguments for a method of a type library, what a container first asks a control
// for, a saved stream as bytes and a DLL the test loads itself.
#pragma once

#include <windows.h>
#include <ole2.h>
#include <olectl.h>
#include <ocidl.h>

#include <gtest/gtest.h>

#include <cstdint>
#include <functional>
#include <map>
#include <string>
#include <vector>

template <class T>
class CRef
{
public:
    CRef() = default;
    explicit CRef(T* p) : m_p(p) {}
    ~CRef() { Reset(); }
    CRef(const CRef&) = delete;
    CRef& operator=(const CRef&) = delete;
    T* operator->() const { return m_p; }
    T* Get() const { return m_p; }
    explicit operator bool() const { return m_p != nullptr; }
    T** Out()
    {
        Reset();
        return &m_p;
    }
    void** OutVoid() { return reinterpret_cast<void**>(Out()); }
    void Reset()
    {
        if (m_p != nullptr)
            m_p->Release();
        m_p = nullptr;
    }
    T* Detach()
    {
        T* p = m_p;
        m_p = nullptr;
        return p;
    }

private:
    T* m_p = nullptr;
};

// A VARIANT that clears itself.
class CVar
{
public:
    CVar() { ::VariantInit(&v); }
    CVar(short n) : CVar() { v.vt = VT_I2; v.iVal = n; }
    CVar(long n) : CVar() { v.vt = VT_I4; v.lVal = n; }
    CVar(int n) : CVar(static_cast<long>(n)) {}
    CVar(double d) : CVar() { v.vt = VT_R8; v.dblVal = d; }
    CVar(const wchar_t* s) : CVar() { v.vt = VT_BSTR; v.bstrVal = ::SysAllocString(s); }
    CVar(IDispatch* p) : CVar() { v.vt = VT_DISPATCH; v.pdispVal = p; if (p) p->AddRef(); }
    static CVar Bool(bool b)
    {
        CVar r;
        r.v.vt = VT_BOOL;
        r.v.boolVal = b ? VARIANT_TRUE : VARIANT_FALSE;
        return r;
    }
    CVar(const CVar& other) : CVar() { ::VariantCopy(&v, const_cast<VARIANT*>(&other.v)); }
    CVar& operator=(const CVar& other)
    {
        if (this != &other)
            ::VariantCopy(&v, const_cast<VARIANT*>(&other.v));
        return *this;
    }
    ~CVar() { ::VariantClear(&v); }
    VARIANT v;
};

// One IDispatch::Invoke. Arguments are given in their natural order.
struct CCall
{
    HRESULT hr = E_FAIL;
    CVar result;
    EXCEPINFO excep = {};
    UINT argErr = 0xFFFF;
    CCall() = default;
    CCall(const CCall&) = delete;
    CCall& operator=(const CCall&) = delete;
    ~CCall();
    std::wstring Description() const;
};

void Invoke(CCall& call, IDispatch* p, DISPID id, WORD flags, std::vector<CVar> args = {});
void Invoke(CCall& call, IDispatch* p, DISPID id, WORD flags, VARIANT* rgvarg, UINT cArgs, DISPID* named = nullptr,
            UINT cNamed = 0);
// A property get or put; failures end the test.
CVar GetProperty(IDispatch* p, DISPID id);
HRESULT PutProperty(IDispatch* p, DISPID id, const CVar& value);
DISPID IdOf(IDispatch* p, const wchar_t* name);

// Records the events that reach it; onEvent may change by-reference arguments.
class CEventRecorder : public IDispatch
{
public:
    struct Event
    {
        DISPID id;
        std::vector<CVar> args;  // natural order; by-reference ones dereferenced
    };
    std::vector<Event> events;
    std::function<void(DISPID, DISPPARAMS*)> onEvent;

    // How many of the events recorded are id.
    size_t Count(DISPID id) const
    {
        size_t n = 0;
        for (const Event& event : events)
            n += event.id == id ? 1 : 0;
        return n;
    }

    STDMETHODIMP QueryInterface(REFIID riid, void** ppv) override;
    STDMETHODIMP_(ULONG) AddRef() override { return ++m_refs; }
    STDMETHODIMP_(ULONG) Release() override { return --m_refs; }
    STDMETHODIMP GetTypeInfoCount(UINT* n) override { *n = 0; return S_OK; }
    STDMETHODIMP GetTypeInfo(UINT, LCID, ITypeInfo**) override { return E_NOTIMPL; }
    STDMETHODIMP GetIDsOfNames(REFIID, LPOLESTR*, UINT, LCID, DISPID*) override { return E_NOTIMPL; }
    STDMETHODIMP Invoke(DISPID id, REFIID, LCID, WORD, DISPPARAMS* params, VARIANT*, EXCEPINFO*, UINT*) override;
    ULONG Refs() const { return m_refs; }

private:
    ULONG m_refs = 1;
};

class CNotifyRecorder : public IPropertyNotifySink
{
public:
    std::vector<DISPID> changed;
    STDMETHODIMP QueryInterface(REFIID riid, void** ppv) override;
    STDMETHODIMP_(ULONG) AddRef() override { return ++m_refs; }
    STDMETHODIMP_(ULONG) Release() override { return --m_refs; }
    STDMETHODIMP OnChanged(DISPID id) override
    {
        changed.push_back(id);
        return S_OK;
    }
    STDMETHODIMP OnRequestEdit(DISPID) override { return S_OK; }

private:
    ULONG m_refs = 1;
};

class CPropertyBag : public IPropertyBag
{
public:
    std::map<std::wstring, CVar> values;
    std::vector<std::wstring> reads;
    STDMETHODIMP QueryInterface(REFIID riid, void** ppv) override;
    STDMETHODIMP_(ULONG) AddRef() override { return ++m_refs; }
    STDMETHODIMP_(ULONG) Release() override { return --m_refs; }
    STDMETHODIMP Read(LPCOLESTR name, VARIANT* value, IErrorLog*) override;
    STDMETHODIMP Write(LPCOLESTR name, VARIANT* value) override;

private:
    ULONG m_refs = 1;
};

// Sample arguments for a method described by type information, in rgvarg order (last
// parameter first): by value, or by reference to storage that lives as long as this.
struct CSampleArgs
{
    std::vector<VARIANT> rgvarg;
    std::vector<double> doubles;
    std::vector<short> shorts;
    VARIANT_BOOL boolean = VARIANT_TRUE;  // the value given to every BOOL parameter
    CSampleArgs() = default;
    CSampleArgs(const CSampleArgs&) = delete;
    CSampleArgs& operator=(const CSampleArgs&) = delete;
    ~CSampleArgs();
};

// The automation type a parameter or result stands for; *pByRef for a pointer to a
// value, *pInterface for an interface (which resolves to VT_DISPATCH or VT_UNKNOWN).
VARTYPE ResolveType(ITypeInfo* info, const TYPEDESC& desc, bool* pByRef, bool* pInterface);
// Fills args for func; false for a parameter type it has no sample of.
bool SampleArgs(ITypeInfo* info, const FUNCDESC* func, CSampleArgs& args);
// The name of a member of info.
std::string MemberName(ITypeInfo* info, MEMBERID id);

bool RunningOnWine();
// The text of a BSTR variant; empty for any other.
std::wstring Text(const CVar& v);
// For messages: each character of text as one byte.
std::string Narrow(const std::wstring& text);
// The same type and the same value, compared as text.
::testing::AssertionResult SameVariant(const CVar& got, const CVar& want);

// Each of the values is in bag under its name, with its type and value.
void ExpectBagHolds(const CPropertyBag& bag, const std::map<std::wstring, CVar>& values);

// What a container asks a control for first: its class through IPersist, its status bits
// and full user type name through IOleObject, and its dispatch interface by that
// interface's own IID.
void ExpectClassAndStatus(IUnknown* control, REFCLSID clsid, DWORD miscStatus, const wchar_t* userType,
                          REFIID dispatchIid);
// The control names exactly one property page, pageClsid, which creates and is titled
// title; *page is that page and *pSize (unless null) its size.
void ExpectOnePropertyPage(IUnknown* control, REFCLSID pageClsid, const wchar_t* title, IPropertyPage** page,
                           SIZE* pSize = nullptr);
// The interfaces of the control's connection points in the order it enumerates them;
// each, when given, is called with every point and its interface.
std::vector<IID> ConnectionInterfaces(IUnknown* control,
                                      const std::function<void(IConnectionPoint*, REFIID)>& each = {});

// What the object's IPersistStreamInit::Save writes, in a save that clears its modified flag.
std::vector<BYTE> SaveStreamBytes(IUnknown* object);
// IPersistStreamInit::Load from a stream holding bytes; *pPosition is where it stopped reading.
HRESULT LoadStreamBytes(IUnknown* object, const std::vector<BYTE>& bytes, ULONGLONG* pPosition = nullptr);
// Build an expected stream: values as the machine stores them, strings as their length
// in characters and then the characters.
void AppendBytes(std::vector<BYTE>& bytes, const void* p, size_t n);
template <class T>
void Append(std::vector<BYTE>& bytes, T value)
{
    AppendBytes(bytes, &value, sizeof value);
}
void AppendString(std::vector<BYTE>& bytes, const std::wstring& text);

// A DLL the test loads itself, and its entry points.
class CModule
{
public:
    explicit CModule(const char* path) : m_module(::LoadLibraryA(path)) {}
    ~CModule();
    CModule(const CModule&) = delete;
    CModule& operator=(const CModule&) = delete;
    HMODULE Get() const { return m_module; }
    template <class F>
    F Entry(const char* name) const
    {
        return reinterpret_cast<F>(reinterpret_cast<void*>(::GetProcAddress(m_module, name)));
    }
    // An entry point that takes nothing, as DllRegisterServer; E_NOTIMPL when there is none.
    HRESULT Call(const char* name) const;

private:
    HMODULE m_module;
};

// Dispatches the thread's messages for ms milliseconds.
void PumpMessages(DWORD ms);
// Advises sink on the connection point iid of object; returns the cookie (0 on failure).
DWORD Advise(IUnknown* object, REFIID iid, IUnknown* sink, IConnectionPoint** point);
