/*
 * Helpers that let tests drive a control through IDispatch and watch what it sends back. Invoke
 * packs arguments into DISPPARAMS, reverses their order and adds the named DISPID_PROPERTYPUT
 * argument for puts. It leaves the HRESULT, result and exception info in a CCall, whose destructor
 * frees the exception strings. CEventRecorder, CNotifyRecorder and CPropertyBag are small COM
 * objects a control can call into; the event recorder and the bag log events and property reads.
 * Advise connects a sink through the object's connection point, and PumpMessages keeps the
 * thread's queue moving so timers and posted work reach the control.
 */
#include "test_support.h"

#include <gtest/gtest.h>

// The callee fills the EXCEPINFO strings and the caller owns them; SysFreeString accepts null, so
// fields that a call left empty need no check.
CCall::~CCall()
{
    ::SysFreeString(excep.bstrSource);
    ::SysFreeString(excep.bstrDescription);
    ::SysFreeString(excep.bstrHelpFile);
}

std::wstring CCall::Description() const
{
    // A null BSTR, as left by a call that raised no exception, reads as an empty string.
    return excep.bstrDescription != nullptr ? std::wstring(excep.bstrDescription) : std::wstring();
}

void Invoke(CCall& call, IDispatch* p, DISPID id, WORD flags, VARIANT* rgvarg, UINT cArgs, DISPID* named, UINT cNamed)
{
    DISPPARAMS params = {rgvarg, named, cArgs, cNamed};
    ::VariantClear(&call.result.v);
    call.hr = p->Invoke(id, IID_NULL, LOCALE_USER_DEFAULT, flags, &params, &call.result.v, &call.excep, &call.argErr);
}

void Invoke(CCall& call, IDispatch* p, DISPID id, WORD flags, std::vector<CVar> args)
{
    // rgvarg holds the last argument first.
    std::vector<VARIANT> rgvarg;
    // Example: args {a, b, c} become rgvarg {c, b, a}. These are shallow copies of the VARIANTs in
    // args, which lives until this function returns.
    for (auto it = args.rbegin(); it != args.rend(); ++it)
        rgvarg.push_back(it->v);
    DISPID putId = DISPID_PROPERTYPUT;
    // A property put passes its value as the named argument DISPID_PROPERTYPUT; gets and method
    // calls pass no named arguments.
    const bool put = (flags & DISPATCH_PROPERTYPUT) != 0;
    Invoke(call, p, id, flags, rgvarg.empty() ? nullptr : rgvarg.data(), static_cast<UINT>(rgvarg.size()),
           put ? &putId : nullptr, put ? 1 : 0);
}

CVar GetProperty(IDispatch* p, DISPID id)
{
    CCall call;
    Invoke(call, p, id, DISPATCH_PROPERTYGET);
    // A failed get is reported as a test failure, but the function still returns whatever result
    // the call left.
    EXPECT_EQ(call.hr, S_OK) << "get of dispid " << id;
    return call.result;
}

HRESULT PutProperty(IDispatch* p, DISPID id, const CVar& value)
{
    CCall call;
    // Unlike GetProperty, the HRESULT is returned unchecked, so tests can assert on expected
    // failures such as puts to read-only properties.
    Invoke(call, p, id, DISPATCH_PROPERTYPUT, {value});
    return call.hr;
}

DISPID IdOf(IDispatch* p, const wchar_t* name)
{
    LPOLESTR names[] = {const_cast<LPOLESTR>(name)};
    DISPID id = DISPID_UNKNOWN;
    // On failure id stays DISPID_UNKNOWN, and that value is returned to the caller.
    EXPECT_EQ(p->GetIDsOfNames(IID_NULL, names, 1, LOCALE_USER_DEFAULT, &id), S_OK) << "no member " << name;
    return id;
}

STDMETHODIMP CEventRecorder::QueryInterface(REFIID riid, void** ppv)
{
    // Both interfaces map to the same pointer, which gives the object a single identity.
    if (riid == IID_IUnknown || riid == IID_IDispatch) {
        *ppv = static_cast<IDispatch*>(this);
        AddRef();
        return S_OK;
    }
    *ppv = nullptr;
    return E_NOINTERFACE;
}

STDMETHODIMP CEventRecorder::Invoke(DISPID id, REFIID, LCID, WORD, DISPPARAMS* params, VARIANT*, EXCEPINFO*, UINT*)
{
    // The hook sees the raw parameters before they are copied, so it can write back through
    // by-reference arguments and the copies record the changed values.
    if (onEvent)
        onEvent(id, params);
    Event event{id, {}};
    // Walks rgvarg from its end, so args come out in declaration order. VariantCopyInd
    // dereferences by-reference arguments, so the copies hold values and not pointers into the
    // caller's data.
    for (UINT i = params->cArgs; i-- > 0;) {
        CVar arg;
        ::VariantCopyInd(&arg.v, &params->rgvarg[i]);
        event.args.push_back(arg);
    }
    events.push_back(event);
    return S_OK;
}

STDMETHODIMP CNotifyRecorder::QueryInterface(REFIID riid, void** ppv)
{
    if (riid == IID_IUnknown || riid == IID_IPropertyNotifySink) {
        *ppv = static_cast<IPropertyNotifySink*>(this);
        AddRef();
        return S_OK;
    }
    *ppv = nullptr;
    return E_NOINTERFACE;
}

STDMETHODIMP CPropertyBag::QueryInterface(REFIID riid, void** ppv)
{
    if (riid == IID_IUnknown || riid == IID_IPropertyBag) {
        *ppv = static_cast<IPropertyBag*>(this);
        AddRef();
        return S_OK;
    }
    *ppv = nullptr;
    return E_NOINTERFACE;
}

STDMETHODIMP CPropertyBag::Read(LPCOLESTR name, VARIANT* value, IErrorLog*)
{
    // Every requested name is logged, including names the bag lacks, so tests can check which
    // properties a control tried to load.
    reads.push_back(name);
    auto it = values.find(name);
    // A missing name fails with E_INVALIDARG and leaves value untouched.
    if (it == values.end())
        return E_INVALIDARG;
    // The value comes in the type it was stored in, whatever the reader asked for.
    ::VariantInit(value);
    return ::VariantCopy(value, &it->second.v);
}

STDMETHODIMP CPropertyBag::Write(LPCOLESTR name, VARIANT* value)
{
    CVar copy;
    ::VariantCopy(&copy.v, value);
    // Writing an existing name replaces its value, so the bag keeps the last write of each name.
    values[name] = copy;
    return S_OK;
}

void PumpMessages(DWORD ms)
{
    // Unsigned subtraction keeps the elapsed time right across a GetTickCount wrap.
    const DWORD start = ::GetTickCount();
    // The do-while runs at least once, so ms of zero still drains the queue once.
    do {
        MSG msg;
        // Empties the queue, then waits up to 10 ms for new input rather than spinning.
        while (::PeekMessageW(&msg, nullptr, 0, 0, PM_REMOVE)) {
            ::TranslateMessage(&msg);
            ::DispatchMessageW(&msg);
        }
        ::MsgWaitForMultipleObjects(0, nullptr, FALSE, 10, QS_ALLINPUT);
    } while (::GetTickCount() - start < ms);
}

DWORD Advise(IUnknown* object, REFIID iid, IUnknown* sink, IConnectionPoint** point)
{
    CRef<IConnectionPointContainer> container;
    // Each failing step returns 0. Once FindConnectionPoint succeeds, *point holds a reference the
    // caller must release, even if Advise then fails.
    if (FAILED(object->QueryInterface(IID_IConnectionPointContainer, container.OutVoid())))
        return 0;
    if (FAILED(container->FindConnectionPoint(iid, point)))
        return 0;
    DWORD cookie = 0;
    if (FAILED((*point)->Advise(sink, &cookie)))
        return 0;
    return cookie;
}
