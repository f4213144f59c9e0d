/*
 * Shared helpers for the COM tests. CCall wraps IDispatch::Invoke and keeps its result and
 * exception strings. Recorder objects capture events, property notifications and property bag
 * traffic, and SampleArgs builds arguments from type information. Further helpers make persistence
 * round trips through an HGlobal stream and run gtest checks on a control's class, status,
 * property page and connection points. Problems are reported as gtest expectations, and a neutral
 * value such as 0, empty or E_FAIL is returned, so a test goes on to its next check.
 */
#include "test_support.h"

#include <gtest/gtest.h>

// Frees the BSTRs the callee put into excep; SysFreeString accepts null, so a call that raised
// nothing is handled too.
CCall::~CCall()
{
    ::SysFreeString(excep.bstrSource);
    ::SysFreeString(excep.bstrDescription);
    ::SysFreeString(excep.bstrHelpFile);
}

std::wstring CCall::Description() const
{
    return excep.bstrDescription != nullptr ? std::wstring(excep.bstrDescription) : std::wstring();
}

void Invoke(CCall& call, IDispatch* p, DISPID id, WORD flags, VARIANT* rgvarg, UINT cArgs, DISPID* named, UINT cNamed)
{
    // DISPPARAMS fields are in the order rgvarg, named ids, argument count, named count.
    DISPPARAMS params = {rgvarg, named, cArgs, cNamed};
    ::VariantClear(&call.result.v);
    // result was cleared just before this line, because the callee writes over it without freeing
    // what it held.
    call.hr = p->Invoke(id, IID_NULL, LOCALE_USER_DEFAULT, flags, &params, &call.result.v, &call.excep, &call.argErr);
}

void Invoke(CCall& call, IDispatch* p, DISPID id, WORD flags, std::vector<CVar> args)
{
    // rgvarg holds the last argument first.
    std::vector<VARIANT> rgvarg;
    // With args {a, b}, rgvarg becomes {b, a}. The VARIANTs are bitwise copies of args' values,
    // which args keeps alive until the call returns.
    for (auto it = args.rbegin(); it != args.rend(); ++it)
        rgvarg.push_back(it->v);
    // IDispatch takes a put's value as the named argument DISPID_PROPERTYPUT; putId is a local so
    // its address stays valid through the call.
    DISPID putId = DISPID_PROPERTYPUT;
    const bool put = (flags & DISPATCH_PROPERTYPUT) != 0;
    Invoke(call, p, id, flags, rgvarg.empty() ? nullptr : rgvarg.data(), static_cast<UINT>(rgvarg.size()),
           put ? &putId : nullptr, put ? 1 : 0);
}

CVar GetProperty(IDispatch* p, DISPID id)
{
    CCall call;
    Invoke(call, p, id, DISPATCH_PROPERTYGET);
    // A failed get adds a gtest failure but still returns whatever result the call left, usually
    // empty.
    EXPECT_EQ(call.hr, S_OK) << "get of dispid " << id;
    return call.result;
}

HRESULT PutProperty(IDispatch* p, DISPID id, const CVar& value)
{
    CCall call;
    Invoke(call, p, id, DISPATCH_PROPERTYPUT, {value});
    return call.hr;
}

DISPID IdOf(IDispatch* p, const wchar_t* name)
{
    LPOLESTR names[] = {const_cast<LPOLESTR>(name)};
    DISPID id = DISPID_UNKNOWN;
    // EXPECT rather than ASSERT, so the caller gets whatever id is left and carries on.
    EXPECT_EQ(p->GetIDsOfNames(IID_NULL, names, 1, LOCALE_USER_DEFAULT, &id), S_OK) << "no member " << name;
    return id;
}

STDMETHODIMP CEventRecorder::QueryInterface(REFIID riid, void** ppv)
{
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
    // onEvent sees the raw DISPPARAMS before anything is copied, so it can write through
    // by-reference arguments while the event is being fired.
    if (onEvent)
        onEvent(id, params);
    Event event{id, {}};
    // rgvarg is walked from its end, so args come out in declaration order; VariantCopyInd
    // dereferences by-reference arguments, so the recorded value outlives the call.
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
    // Every name asked for is logged, found or not, so a test can check which properties a control
    // tried to load.
    reads.push_back(name);
    auto it = values.find(name);
    // A name not in the bag gives E_INVALIDARG and leaves value untouched.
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
    // The bag keeps its own copy, so the caller may free value; writing a name again replaces the
    // old entry.
    values[name] = copy;
    return S_OK;
}

void PumpMessages(DWORD ms)
{
    // Unsigned subtraction of tick counts stays right across wraparound. The loop runs at least
    // once, even for ms 0, and each wait lasts at most 10 ms or until input arrives.
    const DWORD start = ::GetTickCount();
    do {
        MSG msg;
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
    // Any failure returns cookie 0. If FindConnectionPoint succeeded and Advise failed, *point is
    // still set and the caller must release it.
    if (FAILED(object->QueryInterface(IID_IConnectionPointContainer, container.OutVoid())))
        return 0;
    if (FAILED(container->FindConnectionPoint(iid, point)))
        return 0;
    DWORD cookie = 0;
    if (FAILED((*point)->Advise(sink, &cookie)))
        return 0;
    return cookie;
}

CSampleArgs::~CSampleArgs()
{
    // By-reference entries point into doubles and shorts, which CSampleArgs owns, so only by-value
    // entries such as the BSTR "x" are cleared.
    for (VARIANT& v : rgvarg)
        if (!(v.vt & VT_BYREF))
            ::VariantClear(&v);
}

VARTYPE ResolveType(ITypeInfo* info, const TYPEDESC& desc, bool* pByRef, bool* pInterface)
{
    // A pointer marks a parameter by reference unless it leads to an interface: double* resolves
    // to VT_R8 with byRef set, while a pointer to a user-defined interface resolves to VT_DISPATCH
    // with byRef left false.
    if (desc.vt == VT_PTR) {
        VARTYPE inner = ResolveType(info, *desc.lptdesc, pByRef, pInterface);
        if (!*pInterface)
            *pByRef = true;
        return inner;
    }
    if (desc.vt == VT_DISPATCH || desc.vt == VT_UNKNOWN)
        *pInterface = true;
    if (desc.vt != VT_USERDEFINED)
        return desc.vt;
    CRef<ITypeInfo> ref;
    TYPEATTR* attr = nullptr;
    // VT_EMPTY signals a type that could not be resolved; SampleArgs then gives up on the method.
    if (FAILED(info->GetRefTypeInfo(desc.hreftype, ref.Out())) || FAILED(ref->GetTypeAttr(&attr)))
        return VT_EMPTY;
    VARTYPE vt = VT_EMPTY;
    // An alias is resolved in the referenced type info, whose hreftypes its tdescAlias uses. Enums
    // and records fall through as VT_EMPTY.
    if (attr->typekind == TKIND_ALIAS) {
        vt = ResolveType(ref.Get(), attr->tdescAlias, pByRef, pInterface);
    } else if (attr->typekind == TKIND_DISPATCH || attr->typekind == TKIND_INTERFACE) {
        *pInterface = true;
        vt = VT_DISPATCH;
    }
    ref->ReleaseTypeAttr(attr);
    return vt;
}

bool SampleArgs(ITypeInfo* info, const FUNCDESC* func, CSampleArgs& args)
{
    // Both slot vectors are sized before any pointer into them is taken and never grow afterwards,
    // so the by-reference pointers stay valid; doubles start at 0.0 and shorts at 2.
    args.doubles.assign(func->cParams, 0.0);
    args.shorts.assign(func->cParams, 2);
    // Parameters are walked last to first, so rgvarg ends up in IDispatch's reversed order; (long,
    // BSTR) yields {BSTR "x", VT_I4 1}.
    for (SHORT i = func->cParams; i-- > 0;) {
        bool byRef = false, isInterface = false;
        VARTYPE vt = ResolveType(info, func->lprgelemdescParam[i].tdesc, &byRef, &isInterface);
        VARIANT v;
        ::VariantInit(&v);
        // Only double and short are supported by reference. Any other by-reference type, or any
        // type not listed below, makes the whole call return false.
        if (byRef && vt == VT_R8) {
            v.vt = VT_R8 | VT_BYREF;
            v.pdblVal = &args.doubles[i];
        } else if (byRef && vt == VT_I2) {
            v.vt = VT_I2 | VT_BYREF;
            v.piVal = &args.shorts[i];
        } else if (byRef) {
            return false;
        } else if (vt == VT_I2 || vt == VT_I4 || vt == VT_UI4 || vt == VT_INT) {
            v.vt = VT_I4;
            v.lVal = 1;
        } else if (vt == VT_R8) {
            v.vt = VT_R8;
            v.dblVal = 1.0;
        } else if (vt == VT_BOOL) {
            v.vt = VT_BOOL;
            v.boolVal = args.boolean;
        } else if (vt == VT_BSTR) {
            v.vt = VT_BSTR;
            v.bstrVal = ::SysAllocString(L"x");
        } else if (vt == VT_DISPATCH) {
            v.vt = VT_DISPATCH;
            v.pdispVal = nullptr;
        } else if (vt == VT_UNKNOWN) {
            v.vt = VT_UNKNOWN;
            v.punkVal = nullptr;
        } else {
            return false;
        }
        args.rgvarg.push_back(v);
    }
    return true;
}

std::string MemberName(ITypeInfo* info, MEMBERID id)
{
    BSTR name = nullptr;
    UINT found = 0;
    // A failed lookup, or a member with no name, gives an empty string.
    if (FAILED(info->GetNames(id, &name, 1, &found)) || found == 0)
        return std::string();
    // Each UTF-16 unit is truncated to a char, which keeps ASCII names as they are.
    std::string text(name, name + ::SysStringLen(name));
    ::SysFreeString(name);
    return text;
}

bool RunningOnWine()
{
    HMODULE ntdll = ::GetModuleHandleW(L"ntdll.dll");
    // Wine's ntdll exports wine_get_version; the Windows one does not.
    return ntdll != nullptr && ::GetProcAddress(ntdll, "wine_get_version") != nullptr;
}

std::wstring Text(const CVar& v)
{
    return v.v.vt == VT_BSTR && v.v.bstrVal != nullptr ? std::wstring(v.v.bstrVal) : std::wstring();
}

std::string Narrow(const std::wstring& text)
{
    return std::string(text.begin(), text.end());
}

::testing::AssertionResult SameVariant(const CVar& got, const CVar& want)
{
    // Types must match exactly before values are compared, so VT_I2 5 against VT_I4 5 fails here.
    if (got.v.vt != want.v.vt)
        return ::testing::AssertionFailure() << "type " << got.v.vt << ", expected " << want.v.vt;
    // Compared as text, the one form every type a control persists converts to.
    CVar textGot, textWant;
    if (FAILED(::VariantChangeType(&textGot.v, const_cast<VARIANT*>(&got.v), 0, VT_BSTR)) ||
        FAILED(::VariantChangeType(&textWant.v, const_cast<VARIANT*>(&want.v), 0, VT_BSTR)))
        return ::testing::AssertionFailure() << "type " << got.v.vt << " does not convert to text";
    if (Text(textGot) != Text(textWant))
        return ::testing::AssertionFailure() << "'" << Narrow(Text(textGot)) << "', expected '"
                                             << Narrow(Text(textWant)) << "'";
    return ::testing::AssertionSuccess();
}

void ExpectBagHolds(const CPropertyBag& bag, const std::map<std::wstring, CVar>& values)
{
    // Only the expected names are checked; extra entries in the bag are not failures.
    for (const auto& entry : values) {
        SCOPED_TRACE(Narrow(entry.first));
        auto it = bag.values.find(entry.first);
        if (it == bag.values.end())
            ADD_FAILURE() << "not in the bag";
        else
            EXPECT_TRUE(SameVariant(it->second, entry.second));
    }
}

void ExpectClassAndStatus(IUnknown* control, REFCLSID clsid, DWORD miscStatus, const wchar_t* userType,
                          REFIID dispatchIid)
{
    CRef<IPersist> persist;
    ASSERT_EQ(control->QueryInterface(IID_IPersist, persist.OutVoid()), S_OK);
    CLSID got = GUID_NULL;
    ASSERT_EQ(persist->GetClassID(&got), S_OK);
    EXPECT_TRUE(::IsEqualCLSID(got, clsid));
    CRef<IOleObject> ole;
    ASSERT_EQ(control->QueryInterface(IID_IOleObject, ole.OutVoid()), S_OK);
    DWORD misc = 0;
    EXPECT_EQ(ole->GetMiscStatus(DVASPECT_CONTENT, &misc), S_OK);
    // Every OLEMISC bit must match; a superset is a failure.
    EXPECT_EQ(misc, miscStatus);
    LPOLESTR name = nullptr;
    ASSERT_EQ(ole->GetUserType(USERCLASSTYPE_FULL, &name), S_OK);
    EXPECT_STREQ(name, userType);
    ::CoTaskMemFree(name);
    CRef<IDispatch> primary;
    EXPECT_EQ(control->QueryInterface(dispatchIid, primary.OutVoid()), S_OK);
}

void ExpectOnePropertyPage(IUnknown* control, REFCLSID pageClsid, const wchar_t* title, IPropertyPage** page,
                           SIZE* pSize)
{
    CRef<ISpecifyPropertyPages> specify;
    ASSERT_EQ(control->QueryInterface(IID_ISpecifyPropertyPages, specify.OutVoid()), S_OK);
    CAUUID pages = {};
    ASSERT_EQ(specify->GetPages(&pages), S_OK);
    const ULONG count = pages.cElems;
    // named is computed before pElems is freed, and count is asserted only after the free, so a
    // failing assert does not leak the array.
    const bool named = count == 1 && ::IsEqualCLSID(pages.pElems[0], pageClsid);
    ::CoTaskMemFree(pages.pElems);
    ASSERT_EQ(count, 1u);
    EXPECT_TRUE(named);
    // On success *page holds a reference the caller must release.
    ASSERT_EQ(::CoCreateInstance(pageClsid, nullptr, CLSCTX_INPROC_SERVER, IID_IPropertyPage,
                                 reinterpret_cast<void**>(page)),
              S_OK);
    PROPPAGEINFO info = {};
    ASSERT_EQ((*page)->GetPageInfo(&info), S_OK);
    EXPECT_STREQ(info.pszTitle, title);
    ::CoTaskMemFree(info.pszTitle);
    ::CoTaskMemFree(info.pszDocString);
    ::CoTaskMemFree(info.pszHelpFile);
    // pSize is optional; the page's size is reported only when asked for.
    if (pSize != nullptr)
        *pSize = info.size;
}

std::vector<IID> ConnectionInterfaces(IUnknown* control, const std::function<void(IConnectionPoint*, REFIID)>& each)
{
    std::vector<IID> iids;
    CRef<IConnectionPointContainer> container;
    EXPECT_EQ(control->QueryInterface(IID_IConnectionPointContainer, container.OutVoid()), S_OK);
    CRef<IEnumConnectionPoints> points;
    // Without a container, or when enumeration does not return S_OK, one failure is added and an
    // empty list is returned.
    if (!container || container->EnumConnectionPoints(points.Out()) != S_OK) {
        ADD_FAILURE() << "the control enumerates no connection points";
        return iids;
    }
    IConnectionPoint* point = nullptr;
    // Next hands over one reference per point, and it is released after each callback, so each
    // must AddRef any point it keeps.
    while (points->Next(1, &point, nullptr) == S_OK) {
        IID iid = IID_NULL;
        EXPECT_EQ(point->GetConnectionInterface(&iid), S_OK);
        iids.push_back(iid);
        if (each)
            each(point, iid);
        point->Release();
    }
    return iids;
}

std::vector<BYTE> SaveStreamBytes(IUnknown* object)
{
    CRef<IPersistStreamInit> persist;
    EXPECT_EQ(object->QueryInterface(IID_IPersistStreamInit, persist.OutVoid()), S_OK);
    CRef<IStream> stream;
    EXPECT_EQ(::CreateStreamOnHGlobal(nullptr, TRUE, stream.Out()), S_OK);
    if (!persist || !stream)
        return {};
    EXPECT_EQ(persist->Save(stream.Get(), TRUE), S_OK);
    LARGE_INTEGER zero = {};
    ULARGE_INTEGER size = {};
    // Save leaves the seek pointer at the end of what it wrote into the empty stream, so the
    // current position is the saved size; the stream is then rewound to read it all back.
    stream->Seek(zero, STREAM_SEEK_CUR, &size);
    std::vector<BYTE> bytes(static_cast<size_t>(size.QuadPart));
    stream->Seek(zero, STREAM_SEEK_SET, nullptr);
    ULONG read = 0;
    if (!bytes.empty())
        stream->Read(bytes.data(), static_cast<ULONG>(bytes.size()), &read);
    // A short read shows up as a failure; for an empty save both are 0.
    EXPECT_EQ(read, bytes.size());
    return bytes;
}

HRESULT LoadStreamBytes(IUnknown* object, const std::vector<BYTE>& bytes, ULONGLONG* pPosition)
{
    CRef<IPersistStreamInit> persist;
    EXPECT_EQ(object->QueryInterface(IID_IPersistStreamInit, persist.OutVoid()), S_OK);
    CRef<IStream> stream;
    EXPECT_EQ(::CreateStreamOnHGlobal(nullptr, TRUE, stream.Out()), S_OK);
    if (!persist || !stream)
        return E_FAIL;
    if (!bytes.empty())
        stream->Write(bytes.data(), static_cast<ULONG>(bytes.size()), nullptr);
    LARGE_INTEGER zero = {};
    // The bytes were written at the start, so rewinding lets Load read them from the first byte.
    stream->Seek(zero, STREAM_SEEK_SET, nullptr);
    const HRESULT hr = persist->Load(stream.Get());
    ULARGE_INTEGER position = {};
    // The position after Load tells how many bytes it consumed, such as 12 when a control reads 12
    // bytes of a longer stream.
    stream->Seek(zero, STREAM_SEEK_CUR, &position);
    if (pPosition != nullptr)
        *pPosition = position.QuadPart;
    return hr;
}

void AppendBytes(std::vector<BYTE>& bytes, const void* p, size_t n)
{
    const BYTE* b = static_cast<const BYTE*>(p);
    bytes.insert(bytes.end(), b, b + n);
}

void AppendString(std::vector<BYTE>& bytes, const std::wstring& text)
{
    // A string is written as its length in characters and then the characters with no terminator;
    // with two-byte wchar_t, L"ab" is the count followed by 4 bytes.
    Append<DWORD>(bytes, static_cast<DWORD>(text.size()));
    AppendBytes(bytes, text.data(), text.size() * sizeof(wchar_t));
}

CModule::~CModule()
{
    if (m_module != nullptr)
        ::FreeLibrary(m_module);
}

HRESULT CModule::Call(const char* name) const
{
    // A missing export gives E_NOTIMPL, so asking for an entry point the module lacks fails
    // without calling through null.
    auto entry = Entry<HRESULT(STDAPICALLTYPE*)()>(name);
    return entry != nullptr ? entry() : E_NOTIMPL;
}
