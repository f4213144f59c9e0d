// Dispatch maps and event maps: the automation members of a control and the events it
// fires, declared with their names, dispatch identifiers and types.
//
// A dispatch entry binds a name and an identifier to a member function (or a get/set
// pair); the entry's result type and parameter string must match the member's
// signature, or the map does not compile. Arguments reach the member coerced to its
// parameter types with VariantChangeType; by-reference parameters (short*, double*, ...)
// get the caller's variable and write back into it.
#pragma once

// The class library first: it brings windows.h, which the OLE headers need.
#include "clwnd.h"

#include <ole2.h>
#include <olectl.h>

#include <cstdarg>
#include <string>
#include <tuple>
#include <type_traits>
#include <utility>

// Parameter strings: one byte per parameter, its VARTYPE, with CL_VTS_BYREF added for a
// parameter passed by reference. Adjacent strings concatenate: VTS_BSTR VTS_I2.
#define CL_VTS_BYREF 0x40
#define VTS_NONE ""
#define VTS_I2 "\x02"
#define VTS_I4 "\x03"
#define VTS_R4 "\x04"
#define VTS_R8 "\x05"
#define VTS_BSTR "\x08"
#define VTS_DISPATCH "\x09"
#define VTS_SCODE "\x0A"
#define VTS_BOOL "\x0B"
#define VTS_VARIANT "\x0C"
#define VTS_UNKNOWN "\x0D"
#define VTS_UI1 "\x11"
#define VTS_PI2 "\x42"
#define VTS_PI4 "\x43"
#define VTS_PR4 "\x44"
#define VTS_PR8 "\x45"
#define VTS_PBSTR "\x48"
#define VTS_PBOOL "\x4B"
#define VTS_PVARIANT "\x4C"
#define VTS_COLOR VTS_I4
#define VTS_HANDLE VTS_I4
#define VTS_XPOS_PIXELS VTS_I4
#define VTS_YPOS_PIXELS VTS_I4
#define VTS_XSIZE_PIXELS VTS_I4
#define VTS_YSIZE_PIXELS VTS_I4
#define VTS_PICTURE VTS_DISPATCH

// The failure a member raises with COleControl::ThrowError: Invoke reports it to the
// caller as DISP_E_EXCEPTION with this code and description.
class COleDispatchException : public CException
{
    DECLARE_DYNAMIC(COleDispatchException)
public:
    COleDispatchException(SCODE sc, LPCTSTR lpszDescription, UINT nHelpID);
    SCODE m_scError;
    WORD m_wCode = 0;
    CString m_strDescription;
    CString m_strSource;
    DWORD m_dwHelpContext;
};

[[noreturn]] void AfxThrowOleDispatchException(SCODE sc, LPCTSTR lpszDescription = nullptr, UINT nHelpID = 0);
// The standard text of a control error code, e.g. "Property is read-only" for
// CTL_E_SETNOTSUPPORTED; empty for codes without one.
CString AfxGetControlErrorText(SCODE sc);

// One call of IDispatch::Invoke as a member thunk sees it: parameter i of the member
// is argument Arg(i), positional or named.
class CLDispCall
{
public:
    CLDispCall(DISPPARAMS* pParams, VARIANT* pResult, UINT* puArgErr, BOOL bPut);

    UINT ArgCount() const { return m_nArgs; }
    // NULL when the caller did not pass parameter i.
    VARIANTARG* Arg(UINT i) const;
    // Reports hr for parameter i: the caller learns its index in rgvarg.
    HRESULT Fail(UINT i, HRESULT hr) const;
    VARIANT* Result() const { return m_pResult; }

private:
    DISPPARAMS* m_pParams;
    VARIANT* m_pResult;
    UINT* m_puArgErr;
    BOOL m_bPut;
    UINT m_nArgs;
};

typedef HRESULT (*AFX_DISPTHUNK)(CCmdTarget* pTarget, CLDispCall& call);

struct AFX_DISPMAP_ENTRY
{
    LPCSTR lpszName;
    DISPID lDispID;          // DISPID_UNKNOWN: the entry's position in its map, from 1
    WORD wFlags;             // DISPATCH_METHOD, or DISPATCH_PROPERTYGET | DISPATCH_PROPERTYPUT
    VARTYPE vt;              // result or property type
    LPCSTR lpszParams;       // parameter string of a method
    AFX_DISPTHUNK pfnInvoke; // method or getter
    AFX_DISPTHUNK pfnSet;    // setter
};

struct AFX_DISPMAP
{
    const AFX_DISPMAP* (*pfnGetBaseMap)();
    const AFX_DISPMAP_ENTRY* lpEntries;
};

// The map's entry for an identifier, most derived map first, or NULL; pdispid gets the
// entry's identifier when it is looked up by name (case-insensitive).
const AFX_DISPMAP_ENTRY* AfxDispFindEntry(const AFX_DISPMAP* pMap, DISPID dispid);
const AFX_DISPMAP_ENTRY* AfxDispFindEntry(const AFX_DISPMAP* pMap, LPCSTR lpszName, DISPID* pdispid);
// Invoke for a map: methods, property gets and puts, with the errors of IDispatch.
HRESULT AfxDispInvoke(CCmdTarget* pTarget, const AFX_DISPMAP* pMap, DISPID dispid, WORD wFlags,
                      DISPPARAMS* pDispParams, VARIANT* pVarResult, EXCEPINFO* pExcepInfo, UINT* puArgErr,
                      LPCSTR lpszSource);

// Types of members. CLDispArg<T> takes a parameter of type T from an argument,
// CLDispResult<R> stores a result of type R; a type without them does not compile.

HRESULT AfxDispCoerce(VARIANT* pDest, const VARIANTARG* pSrc, VARTYPE vt);

template <class T, VARTYPE VT, class Field>
struct CLDispValueArg
{
    static constexpr VARTYPE vt = VT;
    VARIANT m_var;
    CLDispValueArg() { ::VariantInit(&m_var); }
    ~CLDispValueArg() { ::VariantClear(&m_var); }
    CLDispValueArg(const CLDispValueArg&) = delete;
    CLDispValueArg& operator=(const CLDispValueArg&) = delete;
    HRESULT Load(const CLDispCall& call, UINT i)
    {
        HRESULT hr = AfxDispCoerce(&m_var, call.Arg(i), VT);
        return FAILED(hr) ? call.Fail(i, hr) : S_OK;
    }
    T Get() { return static_cast<T>(Field::Of(m_var)); }
    void Store() {}
};

#define CL_DISP_FIELD(name, member) \
    struct name \
    { \
        static auto& Of(VARIANT& v) { return v.member; } \
    };
CL_DISP_FIELD(CLFieldI2, iVal)
CL_DISP_FIELD(CLFieldI4, lVal)
CL_DISP_FIELD(CLFieldR4, fltVal)
CL_DISP_FIELD(CLFieldR8, dblVal)
CL_DISP_FIELD(CLFieldUI1, bVal)
CL_DISP_FIELD(CLFieldBool, boolVal)
CL_DISP_FIELD(CLFieldDispatch, pdispVal)
CL_DISP_FIELD(CLFieldUnknown, punkVal)
CL_DISP_FIELD(CLFieldBstr, bstrVal)
#undef CL_DISP_FIELD

template <class T>
struct CLDispArg;
template <>
struct CLDispArg<short> : CLDispValueArg<short, VT_I2, CLFieldI2> {};
template <>
struct CLDispArg<long> : CLDispValueArg<long, VT_I4, CLFieldI4> {};
// OLE_COLOR and other unsigned 32-bit values travel as Longs.
template <>
struct CLDispArg<unsigned long> : CLDispValueArg<unsigned long, VT_I4, CLFieldI4> {};
template <>
struct CLDispArg<float> : CLDispValueArg<float, VT_R4, CLFieldR4> {};
template <>
struct CLDispArg<double> : CLDispValueArg<double, VT_R8, CLFieldR8> {};
template <>
struct CLDispArg<unsigned char> : CLDispValueArg<unsigned char, VT_UI1, CLFieldUI1> {};
template <>
struct CLDispArg<IDispatch*> : CLDispValueArg<IDispatch*, VT_DISPATCH, CLFieldDispatch> {};
template <>
struct CLDispArg<IUnknown*> : CLDispValueArg<IUnknown*, VT_UNKNOWN, CLFieldUnknown> {};

// BOOL is int: an automation boolean, any non-zero value TRUE.
template <>
struct CLDispArg<int> : CLDispValueArg<int, VT_BOOL, CLFieldBool>
{
    int Get() { return m_var.boolVal != VARIANT_FALSE ? TRUE : FALSE; }
};

// Strings reach members as 8-bit ANSI strings.
template <>
struct CLDispArg<const char*> : CLDispValueArg<const char*, VT_BSTR, CLFieldBstr>
{
    CString m_str;
    HRESULT Load(const CLDispCall& call, UINT i)
    {
        HRESULT hr = CLDispValueArg::Load(call, i);
        if (SUCCEEDED(hr) && m_var.bstrVal != nullptr)
            m_str = CString(m_var.bstrVal, static_cast<int>(::SysStringLen(m_var.bstrVal)));
        return hr;
    }
    const char* Get() { return m_str.GetString(); }
};

// Or as the caller's UTF-16 text, valid for the call, for a member that must see what
// an 8-bit string would lose.
template <>
struct CLDispArg<const wchar_t*> : CLDispValueArg<const wchar_t*, VT_BSTR, CLFieldBstr>
{
    const wchar_t* Get() { return m_var.bstrVal != nullptr ? m_var.bstrVal : L""; }
};

// A picture argument is any dispatch object that is a picture.
template <>
struct CLDispArg<IPictureDisp*> : CLDispValueArg<IPictureDisp*, VT_DISPATCH, CLFieldDispatch>
{
    IPictureDisp* m_pPicture = nullptr;
    ~CLDispArg()
    {
        if (m_pPicture != nullptr)
            m_pPicture->Release();
    }
    HRESULT Load(const CLDispCall& call, UINT i)
    {
        HRESULT hr = CLDispValueArg::Load(call, i);
        if (FAILED(hr) || m_var.pdispVal == nullptr)
            return hr;
        if (FAILED(m_var.pdispVal->QueryInterface(IID_IPictureDisp, reinterpret_cast<void**>(&m_pPicture))))
            return call.Fail(i, DISP_E_TYPEMISMATCH);
        return S_OK;
    }
    IPictureDisp* Get() { return m_pPicture; }
};

template <>
struct CLDispArg<const VARIANT&>
{
    static constexpr VARTYPE vt = VT_VARIANT;
    VARIANT m_var;
    CLDispArg() { ::VariantInit(&m_var); }
    ~CLDispArg() { ::VariantClear(&m_var); }
    CLDispArg(const CLDispArg&) = delete;
    CLDispArg& operator=(const CLDispArg&) = delete;
    HRESULT Load(const CLDispCall& call, UINT i)
    {
        HRESULT hr = ::VariantCopyInd(&m_var, call.Arg(i));
        return FAILED(hr) ? call.Fail(i, hr) : S_OK;
    }
    const VARIANT& Get() { return m_var; }
    void Store() {}
};

// A by-reference parameter: the caller's own storage when it has the member's type,
// else a converted copy that is written back into the caller's variant after the call.
HRESULT AfxDispLoadByRef(const CLDispCall& call, UINT i, VARTYPE vt, VARIANT* pTemp, VARIANT** ppTarget,
                         void** ppDirect);
void AfxDispStoreByRef(VARIANT* pTemp, VARIANT* pTarget);

template <class T, VARTYPE VT, class Field>
struct CLDispRefArg
{
    static constexpr VARTYPE vt = VT | CL_VTS_BYREF;
    VARIANT m_temp;
    VARIANT* m_pTarget = nullptr;
    T* m_pDirect = nullptr;
    CLDispRefArg() { ::VariantInit(&m_temp); }
    ~CLDispRefArg() { ::VariantClear(&m_temp); }
    CLDispRefArg(const CLDispRefArg&) = delete;
    CLDispRefArg& operator=(const CLDispRefArg&) = delete;
    HRESULT Load(const CLDispCall& call, UINT i)
    {
        return AfxDispLoadByRef(call, i, VT, &m_temp, &m_pTarget, reinterpret_cast<void**>(&m_pDirect));
    }
    T* Get() { return m_pDirect != nullptr ? m_pDirect : &Field::Of(m_temp); }
    void Store() { AfxDispStoreByRef(&m_temp, m_pTarget); }
};

template <>
struct CLDispArg<short*> : CLDispRefArg<short, VT_I2, CLFieldI2> {};
template <>
struct CLDispArg<long*> : CLDispRefArg<long, VT_I4, CLFieldI4> {};
template <>
struct CLDispArg<float*> : CLDispRefArg<float, VT_R4, CLFieldR4> {};
template <>
struct CLDispArg<double*> : CLDispRefArg<double, VT_R8, CLFieldR8> {};
template <>
struct CLDispArg<BSTR*> : CLDispRefArg<BSTR, VT_BSTR, CLFieldBstr> {};

// BOOL*: the member sees a BOOL; the caller's automation boolean is written afterwards.
template <>
struct CLDispArg<int*> : CLDispRefArg<VARIANT_BOOL, VT_BOOL, CLFieldBool>
{
    static constexpr VARTYPE vt = VT_BOOL | CL_VTS_BYREF;
    BOOL m_bValue = FALSE;
    HRESULT Load(const CLDispCall& call, UINT i)
    {
        HRESULT hr = CLDispRefArg::Load(call, i);
        if (SUCCEEDED(hr))
            m_bValue = *CLDispRefArg::Get() != VARIANT_FALSE;
        return hr;
    }
    int* Get() { return &m_bValue; }
    void Store()
    {
        *CLDispRefArg::Get() = m_bValue ? VARIANT_TRUE : VARIANT_FALSE;
        CLDispRefArg::Store();
    }
};

template <>
struct CLDispArg<VARIANT*>
{
    static constexpr VARTYPE vt = VT_VARIANT | CL_VTS_BYREF;
    VARIANT* m_p = nullptr;
    HRESULT Load(const CLDispCall& call, UINT i)
    {
        VARIANTARG* pArg = call.Arg(i);
        if (pArg == nullptr)
            return call.Fail(i, DISP_E_PARAMNOTFOUND);
        m_p = pArg->vt == (VT_VARIANT | VT_BYREF) ? pArg->pvarVal : pArg;
        return S_OK;
    }
    VARIANT* Get() { return m_p; }
    void Store() {}
};

template <class R>
struct CLDispResult;

template <class T, VARTYPE VT, class Field>
struct CLDispValueResult
{
    static constexpr VARTYPE vt = VT;
    static void Store(VARIANT* pResult, T value)
    {
        if (pResult == nullptr)
            return;
        pResult->vt = VT;
        Field::Of(*pResult) = value;
    }
};

template <>
struct CLDispResult<short> : CLDispValueResult<short, VT_I2, CLFieldI2> {};
template <>
struct CLDispResult<long> : CLDispValueResult<long, VT_I4, CLFieldI4> {};
template <>
struct CLDispResult<unsigned long> : CLDispValueResult<LONG, VT_I4, CLFieldI4> {};
template <>
struct CLDispResult<float> : CLDispValueResult<float, VT_R4, CLFieldR4> {};
template <>
struct CLDispResult<double> : CLDispValueResult<double, VT_R8, CLFieldR8> {};
template <>
struct CLDispResult<unsigned char> : CLDispValueResult<unsigned char, VT_UI1, CLFieldUI1> {};

// BOOL results go out as automation booleans.
template <>
struct CLDispResult<int>
{
    static constexpr VARTYPE vt = VT_BOOL;
    static void Store(VARIANT* pResult, int value)
    {
        if (pResult == nullptr)
            return;
        pResult->vt = VT_BOOL;
        pResult->boolVal = value ? VARIANT_TRUE : VARIANT_FALSE;
    }
};

// Results that own something pass it to the caller, or free it when nobody takes it.
template <>
struct CLDispResult<BSTR>
{
    static constexpr VARTYPE vt = VT_BSTR;
    static void Store(VARIANT* pResult, BSTR value)
    {
        if (pResult == nullptr) {
            ::SysFreeString(value);
            return;
        }
        pResult->vt = VT_BSTR;
        pResult->bstrVal = value;
    }
};

template <class I, VARTYPE VT>
struct CLDispInterfaceResult
{
    static constexpr VARTYPE vt = VT;
    static void Store(VARIANT* pResult, I* value)
    {
        if (pResult == nullptr) {
            if (value != nullptr)
                value->Release();
            return;
        }
        pResult->vt = VT;
        if constexpr (VT == VT_DISPATCH)
            pResult->pdispVal = value;
        else
            pResult->punkVal = value;
    }
};
template <>
struct CLDispResult<IDispatch*> : CLDispInterfaceResult<IDispatch, VT_DISPATCH> {};
template <>
struct CLDispResult<IPictureDisp*> : CLDispInterfaceResult<IPictureDisp, VT_DISPATCH> {};
template <>
struct CLDispResult<IUnknown*> : CLDispInterfaceResult<IUnknown, VT_UNKNOWN> {};

template <>
struct CLDispResult<VARIANT>
{
    static constexpr VARTYPE vt = VT_VARIANT;
    static void Store(VARIANT* pResult, VARIANT value)
    {
        if (pResult == nullptr)
            ::VariantClear(&value);
        else
            *pResult = value;
    }
};

template <>
struct CLDispResult<void>
{
    static constexpr VARTYPE vt = VT_EMPTY;
};

// Compile-time checks of an entry against its member.

template <class... A, size_t... I>
constexpr bool CLDispParamsMatch(const char* vts, std::index_sequence<I...>)
{
    return std::char_traits<char>::length(vts) == sizeof...(A) &&
           ((CLDispArg<A>::vt == static_cast<unsigned char>(vts[I])) && ...);
}

template <class R, class C, class... A>
constexpr bool AfxDispMethodMatches(R (C::*)(A...), VARTYPE vtResult, const char* vts)
{
    return CLDispResult<R>::vt == vtResult && CLDispParamsMatch<A...>(vts, std::index_sequence_for<A...>());
}

// A getter returns the property's type; one without a result refuses (GetNotSupported).
template <class R, class C>
constexpr bool AfxDispGetMatches(R (C::*)(), VARTYPE vtProp)
{
    return std::is_void<R>::value || CLDispResult<R>::vt == vtProp;
}

// A setter takes the property's type; one without a parameter refuses (SetNotSupported).
template <class C, class... A>
constexpr bool AfxDispSetMatches(void (C::*)(A...), VARTYPE vtProp)
{
    (void)vtProp;
    return sizeof...(A) == 0 || (sizeof...(A) == 1 && ((CLDispArg<A>::vt == vtProp) && ...));
}

// Calling members.

template <class T, class R, class C, class... A, size_t... I>
HRESULT CLDispCallWith(T* pObject, R (C::*pmf)(A...), CLDispCall& call, std::index_sequence<I...>)
{
    if (call.ArgCount() != sizeof...(A))
        return DISP_E_BADPARAMCOUNT;
    std::tuple<CLDispArg<A>...> args;
    (void)args;
    HRESULT hr = S_OK;
    // Parameters convert in order; the first that fails ends the call.
    const bool loaded = (SUCCEEDED(hr = std::get<I>(args).Load(call, I)) && ...);
    if (!loaded)
        return hr;
    if constexpr (std::is_void<R>::value) {
        (pObject->*pmf)(std::get<I>(args).Get()...);
    } else {
        R result = (pObject->*pmf)(std::get<I>(args).Get()...);
        CLDispResult<R>::Store(call.Result(), result);
    }
    (std::get<I>(args).Store(), ...);
    return S_OK;
}

template <class T, class R, class C, class... A>
HRESULT AfxDispCallMethod(T* pObject, R (C::*pmf)(A...), CLDispCall& call)
{
    return CLDispCallWith(pObject, pmf, call, std::index_sequence_for<A...>());
}

template <class T, class C, class... A>
HRESULT AfxDispCallSet(T* pObject, void (C::*pmf)(A...), CLDispCall& call)
{
    if constexpr (sizeof...(A) == 0) {
        (pObject->*pmf)();
        return S_OK;
    } else {
        return AfxDispCallMethod(pObject, pmf, call);
    }
}

// The map macros.

#define DECLARE_DISPATCH_MAP() \
protected: \
    static const AFX_DISPMAP* GetThisDispatchMap(); \
    const AFX_DISPMAP* GetDispatchMap() const override; \
public:

#define BEGIN_DISPATCH_MAP(theClass, baseClass) \
    const AFX_DISPMAP* theClass::GetDispatchMap() const { return GetThisDispatchMap(); } \
    const AFX_DISPMAP* theClass::GetThisDispatchMap() \
    { \
        typedef baseClass TheBaseClass; \
        static const AFX_DISPMAP_ENTRY _dispatchEntries[] = {

#define END_DISPATCH_MAP() \
            {nullptr, 0, 0, VT_EMPTY, nullptr, nullptr, nullptr}}; \
        static const AFX_DISPMAP dispatchMap = {&TheBaseClass::GetThisDispatchMap, &_dispatchEntries[0]}; \
        return &dispatchMap; \
    }

#define DISP_FUNCTION_ID(theClass, szExternalName, dispid, pfnMember, vtRetVal, vtsParams) \
    {szExternalName, dispid, DISPATCH_METHOD, vtRetVal, vtsParams, \
     [](CCmdTarget* pTarget_, CLDispCall& call_) -> HRESULT { \
         static_assert(AfxDispMethodMatches(&theClass::pfnMember, vtRetVal, vtsParams), \
                       "dispatch entry " szExternalName " does not match the member's signature"); \
         return AfxDispCallMethod(static_cast<theClass*>(pTarget_), &theClass::pfnMember, call_); \
     }, \
     nullptr},

#define DISP_FUNCTION(theClass, szExternalName, pfnMember, vtRetVal, vtsParams) \
    DISP_FUNCTION_ID(theClass, szExternalName, DISPID_UNKNOWN, pfnMember, vtRetVal, vtsParams)

#define DISP_PROPERTY_EX_ID(theClass, szExternalName, dispid, pfnGet, pfnSet, vtPropType) \
    {szExternalName, dispid, DISPATCH_PROPERTYGET | DISPATCH_PROPERTYPUT, vtPropType, nullptr, \
     [](CCmdTarget* pTarget_, CLDispCall& call_) -> HRESULT { \
         static_assert(AfxDispGetMatches(&theClass::pfnGet, vtPropType), \
                       "getter of " szExternalName " does not return the property's type"); \
         return AfxDispCallMethod(static_cast<theClass*>(pTarget_), &theClass::pfnGet, call_); \
     }, \
     [](CCmdTarget* pTarget_, CLDispCall& call_) -> HRESULT { \
         static_assert(AfxDispSetMatches(&theClass::pfnSet, vtPropType), \
                       "setter of " szExternalName " does not take the property's type"); \
         return AfxDispCallSet(static_cast<theClass*>(pTarget_), &theClass::pfnSet, call_); \
     }},

#define DISP_PROPERTY_EX(theClass, szExternalName, pfnGet, pfnSet, vtPropType) \
    DISP_PROPERTY_EX_ID(theClass, szExternalName, DISPID_UNKNOWN, pfnGet, pfnSet, vtPropType)

// Event maps: the events a control fires, with their identifiers and parameter
// strings. Stock events have the standard identifiers; COleControl fires the stock
// mouse and key events from its own window's messages when its map lists them.

struct AFX_EVENTMAP_ENTRY
{
    LPCSTR lpszName;
    DISPID dispid;      // DISPID_UNKNOWN: the entry's position in its map, from 1
    LPCSTR lpszParams;
};

struct AFX_EVENTMAP
{
    const AFX_EVENTMAP* (*pfnGetBaseMap)();
    const AFX_EVENTMAP_ENTRY* lpEntries;
};

const AFX_EVENTMAP_ENTRY* AfxEventFindEntry(const AFX_EVENTMAP* pMap, DISPID dispid);

template <class F>
constexpr LPCSTR AfxEventFireName(F, LPCSTR lpszName)
{
    return lpszName;
}

#define DECLARE_EVENT_MAP() \
protected: \
    static const AFX_EVENTMAP* GetThisEventMap(); \
    const AFX_EVENTMAP* GetEventMap() const override; \
public:

#define BEGIN_EVENT_MAP(theClass, baseClass) \
    const AFX_EVENTMAP* theClass::GetEventMap() const { return GetThisEventMap(); } \
    const AFX_EVENTMAP* theClass::GetThisEventMap() \
    { \
        typedef theClass ThisClass; \
        typedef baseClass TheBaseClass; \
        static const AFX_EVENTMAP_ENTRY _eventEntries[] = {

#define END_EVENT_MAP() \
            {nullptr, 0, nullptr}}; \
        static_assert(sizeof(ThisClass) > 0, "event map of an incomplete class"); \
        static const AFX_EVENTMAP eventMap = {&TheBaseClass::GetThisEventMap, &_eventEntries[0]}; \
        return &eventMap; \
    }

// The firing member must exist: the name goes through it.
#define EVENT_CUSTOM_ID(szName, dispid, pfnFire, vtsParams) \
    {AfxEventFireName(&ThisClass::pfnFire, szName), dispid, vtsParams},
#define EVENT_CUSTOM(szName, pfnFire, vtsParams) EVENT_CUSTOM_ID(szName, DISPID_UNKNOWN, pfnFire, vtsParams)

#define CL_VTS_MOUSE VTS_I2 VTS_I2 VTS_XPOS_PIXELS VTS_YPOS_PIXELS
#define EVENT_STOCK_CLICK() {"Click", DISPID_CLICK, VTS_NONE},
#define EVENT_STOCK_DBLCLICK() {"DblClick", DISPID_DBLCLICK, VTS_NONE},
#define EVENT_STOCK_MOUSEDOWN() {"MouseDown", DISPID_MOUSEDOWN, CL_VTS_MOUSE},
#define EVENT_STOCK_MOUSEMOVE() {"MouseMove", DISPID_MOUSEMOVE, CL_VTS_MOUSE},
#define EVENT_STOCK_MOUSEUP() {"MouseUp", DISPID_MOUSEUP, CL_VTS_MOUSE},
#define EVENT_STOCK_KEYDOWN() {"KeyDown", DISPID_KEYDOWN, VTS_PI2 VTS_I2},
#define EVENT_STOCK_KEYPRESS() {"KeyPress", DISPID_KEYPRESS, VTS_PI2},
#define EVENT_STOCK_KEYUP() {"KeyUp", DISPID_KEYUP, VTS_PI2 VTS_I2},

// Names a parameter string where FireEvent takes it.
#define EVENT_PARAM(vtsParams) reinterpret_cast<const BYTE*>(vtsParams)
