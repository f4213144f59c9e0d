// The `Host` object scripts see, late-bound through IDispatch:
//   Wait ms                      dispatch messages for ms milliseconds
//   WaitForEvent(name, ms)       True once the control has fired `name` (see CHostRun)
//   EventCount(name)             how often the control has fired `name`
//   Log text                     print a line
//   Check condition[, message]   count a check; a false one is a failure, the script goes on
//   Fail message                 a failure that ends the run
//   Screenshot path              the window's client area as a .bmp file
//   Arg(i), ArgCount             the command-line arguments after the script, from 0
//   TempFolder, ScriptFolder     folders ending in a backslash
//   Failures                     failures so far
#pragma once
#include <windows.h>
#include <oaidl.h>

#include <string>

class CHostRun;

class CHostObject final : public IDispatch {
 public:
  explicit CHostObject(CHostRun& run) : m_run(run) {}

  STDMETHODIMP QueryInterface(REFIID riid, void** out) override;
  STDMETHODIMP_(ULONG) AddRef() override { return InterlockedIncrement(&m_refs); }
  STDMETHODIMP_(ULONG) Release() override;

  STDMETHODIMP GetTypeInfoCount(UINT* count) override;
  STDMETHODIMP GetTypeInfo(UINT, LCID, ITypeInfo** info) override;
  STDMETHODIMP GetIDsOfNames(REFIID, LPOLESTR* names, UINT count, LCID, DISPID* ids) override;
  STDMETHODIMP Invoke(DISPID id, REFIID, LCID, WORD flags, DISPPARAMS* params, VARIANT* result,
                      EXCEPINFO* error, UINT* argError) override;

 private:
  HRESULT Screenshot(const std::wstring& path, EXCEPINFO* error);

  CHostRun& m_run;
  LONG m_refs = 1;
};
