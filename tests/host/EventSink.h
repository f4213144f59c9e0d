// Receives the control's events on its default source interface and hands each one,
// by the name its type information gives, to the run.
#pragma once
#include <windows.h>
#include <ocidl.h>

#include <string>

class CHostRun;

class CEventSink final : public IDispatch {
 public:
  // Connects a sink to `control`; S_FALSE when the control has no events to offer.
  static HRESULT Connect(IUnknown* control, const std::wstring& item, CHostRun& run,
                         CEventSink** sink);
  void Disconnect();

  STDMETHODIMP QueryInterface(REFIID riid, void** out) override;
  STDMETHODIMP_(ULONG) AddRef() override { return InterlockedIncrement(&m_refs); }
  STDMETHODIMP_(ULONG) Release() override;

  STDMETHODIMP GetTypeInfoCount(UINT* count) override;
  STDMETHODIMP GetTypeInfo(UINT index, LCID, ITypeInfo** info) override;
  STDMETHODIMP GetIDsOfNames(REFIID, LPOLESTR* names, UINT count, LCID, DISPID* ids) override;
  STDMETHODIMP Invoke(DISPID id, REFIID, LCID, WORD flags, DISPPARAMS* params, VARIANT* result,
                      EXCEPINFO* error, UINT* argError) override;

 private:
  CEventSink(CHostRun& run, const std::wstring& item, REFIID iid, ITypeInfo* events);
  ~CEventSink();

  CHostRun& m_run;
  std::wstring m_item;
  IID m_iid;
  ITypeInfo* m_events;
  IConnectionPoint* m_point = nullptr;
  DWORD m_cookie = 0;
  LONG m_refs = 1;
};

// The control's coclass type information, or nullptr when it gives none.
ITypeInfo* ControlClassInfo(IUnknown* control);
