/*
 * Finds the control's default event interface through its class information and connects a
 * dispatch sink to it through the control's connection point. Connect finds the source interface,
 * creates a sink that keeps that interface's type information, then looks up the matching
 * connection point and advises it. The sink keeps the point and its cookie until Disconnect, which
 * the destructor also calls. On each Invoke from the control, the sink turns the dispatch id into
 * an event name using the type information and passes the item, the name and the parameters to the
 * run.
 */
#include "EventSink.h"

#include "HostRun.h"

namespace {

// The coclass's implemented interface that has all of `flags`, or the one with `iid`.
HRESULT FindImplemented(ITypeInfo* coclass, int flags, const IID* iid, ITypeInfo** found) {
  *found = nullptr;
  TYPEATTR* attr = nullptr;
  HRESULT hr = coclass->GetTypeAttr(&attr);
  if (FAILED(hr))
    return hr;
  // The count is copied out before the attribute block is released, because attr must not be read
  // after ReleaseTypeAttr.
  const WORD count = attr->cImplTypes;
  coclass->ReleaseTypeAttr(attr);
  for (UINT i = 0; i < count; ++i) {
    INT implFlags = 0;
    HREFTYPE ref;
    ITypeInfo* info = nullptr;
    // An entry that lacks any of the requested flags, or whose type information cannot be reached,
    // is skipped; the search goes on instead of failing.
    if (FAILED(coclass->GetImplTypeFlags(i, &implFlags)) || (implFlags & flags) != flags ||
        FAILED(coclass->GetRefTypeOfImplType(i, &ref)) ||
        FAILED(coclass->GetRefTypeInfo(ref, &info)))
      continue;
    TYPEATTR* infoAttr = nullptr;
    // With no iid, any entry whose flags match is taken. With an iid, a failed GetTypeAttr leaves
    // match false and the entry is skipped.
    bool match = !iid;
    if (iid && SUCCEEDED(info->GetTypeAttr(&infoAttr))) {
      match = infoAttr->guid == *iid;
      info->ReleaseTypeAttr(infoAttr);
    }
    // On a match the caller owns the reference from GetRefTypeInfo; every entry that does not
    // match is released below.
    if (match) {
      *found = info;
      return S_OK;
    }
    info->Release();
  }
  return TYPE_E_ELEMENTNOTFOUND;
}

// The default source interface: the one IProvideClassInfo2 names, else the coclass's
// [default, source] entry.
HRESULT FindDefaultSource(IUnknown* control, IID* iid, ITypeInfo** events) {
  *events = nullptr;
  ITypeInfo* coclass = ControlClassInfo(control);
  if (!coclass)
    return E_NOINTERFACE;
  IID named = IID_NULL;
  IProvideClassInfo2* info2 = nullptr;
  // IProvideClassInfo2 is optional. Without it, or when GetGUID fails, named stays IID_NULL and
  // the coclass's [default, source] entry decides.
  if (SUCCEEDED(control->QueryInterface(IID_IProvideClassInfo2,
                                        reinterpret_cast<void**>(&info2)))) {
    if (FAILED(info2->GetGUID(GUIDKIND_DEFAULT_SOURCE_DISP_IID, &named)))
      named = IID_NULL;
    info2->Release();
  }
  HRESULT hr;
  if (named != IID_NULL) {
    hr = FindImplemented(coclass, IMPLTYPEFLAG_FSOURCE, &named, events);
    // The named interface need not be among the coclass's implemented types, so on a miss the
    // containing type library is searched by its GUID.
    if (FAILED(hr)) {
      ITypeLib* lib = nullptr;
      UINT index;
      if (SUCCEEDED(hr = coclass->GetContainingTypeLib(&lib, &index))) {
        hr = lib->GetTypeInfoOfGuid(named, events);
        lib->Release();
      }
    }
  } else {
    hr = FindImplemented(coclass, IMPLTYPEFLAG_FDEFAULT | IMPLTYPEFLAG_FSOURCE, nullptr, events);
  }
  // coclass came from ControlClassInfo with a reference, and it is released on every path once the
  // search is over.
  coclass->Release();
  if (FAILED(hr))
    return hr;
  TYPEATTR* attr = nullptr;
  // On failure events is released and cleared, so the caller never holds a reference without an
  // iid. On success the iid is taken from the type information actually found, which keeps it
  // equal to the one Connect uses for the connection point.
  if (FAILED(hr = (*events)->GetTypeAttr(&attr))) {
    (*events)->Release();
    *events = nullptr;
    return hr;
  }
  *iid = attr->guid;
  (*events)->ReleaseTypeAttr(attr);
  return S_OK;
}

}  // namespace

ITypeInfo* ControlClassInfo(IUnknown* control) {
  IProvideClassInfo* provide = nullptr;
  if (FAILED(control->QueryInterface(IID_IProvideClassInfo, reinterpret_cast<void**>(&provide))))
    return nullptr;
  ITypeInfo* coclass = nullptr;
  if (FAILED(provide->GetClassInfo(&coclass)))
    coclass = nullptr;
  provide->Release();
  return coclass;
}

CEventSink::CEventSink(CHostRun& run, const std::wstring& item, REFIID iid, ITypeInfo* events)
    : m_run(run), m_item(item), m_iid(iid), m_events(events) {
  // The sink keeps its own reference to the event type information and releases it in the
  // destructor.
  m_events->AddRef();
}

CEventSink::~CEventSink() {
  // Disconnect returns at once when no point is held, so a sink that never connected can still be
  // destroyed.
  Disconnect();
  m_events->Release();
}

HRESULT CEventSink::Connect(IUnknown* control, const std::wstring& item, CHostRun& run,
                            CEventSink** sink) {
  *sink = nullptr;
  IID iid;
  ITypeInfo* events = nullptr;
  // S_FALSE covers a control with no class information, no event interface or no connection
  // points, so the caller can go on without events. Only failures after the sink is made return an
  // error.
  if (FAILED(FindDefaultSource(control, &iid, &events)))
    return S_FALSE;
  IConnectionPointContainer* container = nullptr;
  HRESULT hr = control->QueryInterface(IID_IConnectionPointContainer,
                                       reinterpret_cast<void**>(&container));
  if (FAILED(hr)) {
    events->Release();
    return S_FALSE;
  }
  auto* created = new CEventSink(run, item, iid, events);
  // Connect drops its own reference here, because the constructor took one for the sink.
  events->Release();
  // FindConnectionPoint writes straight into m_point. If Advise then fails, the destructor skips
  // Unadvise because the cookie is still 0, but it still releases the point.
  hr = container->FindConnectionPoint(iid, &created->m_point);
  container->Release();
  if (SUCCEEDED(hr))
    hr = created->m_point->Advise(static_cast<IDispatch*>(created), &created->m_cookie);
  if (FAILED(hr)) {
    // Dropping the single reference from construction deletes the sink.
    created->Release();
    return hr;
  }
  *sink = created;
  // The caller receives the construction reference and must release it.
  return S_OK;
}

void CEventSink::Disconnect() {
  if (!m_point)
    return;
  IConnectionPoint* point = m_point;
  // m_point is cleared before Unadvise, so a call back into Disconnect during Unadvise finds
  // nothing to do.
  m_point = nullptr;
  if (m_cookie)
    point->Unadvise(m_cookie);
  m_cookie = 0;
  point->Release();
}

STDMETHODIMP CEventSink::QueryInterface(REFIID riid, void** out) {
  if (!out)
    return E_POINTER;
  // m_iid is answered as well, because the source may ask for the event interface's IID when it
  // connects.
  if (riid == IID_IUnknown || riid == IID_IDispatch || riid == m_iid) {
    *out = static_cast<IDispatch*>(this);
    AddRef();
    return S_OK;
  }
  *out = nullptr;
  return E_NOINTERFACE;
}

STDMETHODIMP_(ULONG) CEventSink::Release() {
  ULONG refs = InterlockedDecrement(&m_refs);
  if (refs == 0)
    delete this;
  return refs;
}

STDMETHODIMP CEventSink::GetTypeInfoCount(UINT* count) {
  *count = 1;
  return S_OK;
}

STDMETHODIMP CEventSink::GetTypeInfo(UINT index, LCID, ITypeInfo** info) {
  if (index != 0)
    return DISP_E_BADINDEX;
  // The caller gets a reference of its own, hence the AddRef.
  m_events->AddRef();
  *info = m_events;
  return S_OK;
}

STDMETHODIMP CEventSink::GetIDsOfNames(REFIID, LPOLESTR* names, UINT count, LCID,
                                       DISPID* ids) {
  // Names are resolved against the event interface's type information, not the sink's.
  return m_events->GetIDsOfNames(names, count, ids);
}

STDMETHODIMP CEventSink::Invoke(DISPID id, REFIID, LCID, WORD, DISPPARAMS* params,
                                VARIANT* result, EXCEPINFO*, UINT*) {
  if (result)
    VariantInit(result);
  BSTR name = nullptr;
  UINT found = 0;
  // Only the member name is asked for. A failure, or a found count of 0, means the id is not an
  // event of this interface.
  if (FAILED(m_events->GetNames(id, &name, 1, &found)) || found == 0)
    return DISP_E_MEMBERNOTFOUND;
  std::wstring event(name);
  SysFreeString(name);
  // A call that arrives with no params is given an empty DISPPARAMS, so OnEvent always receives a
  // valid pointer.
  DISPPARAMS none = {nullptr, nullptr, 0, 0};
  // The extra reference keeps the sink alive through OnEvent, which may disconnect and release it.
  AddRef();
  m_run.OnEvent(m_item, event, params ? params : &none);
  Release();
  return S_OK;
}
