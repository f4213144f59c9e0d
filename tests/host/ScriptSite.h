// The script engine's site: hands out the named items and reports script errors.
#pragma once
#include <windows.h>
#include <activscp.h>

class CHostRun;

// COM object the VBScript engine talks to during one run; RunScript in main.cpp creates it, passes
// it to SetScriptSite and then drops its own reference.
class CScriptSite final : public IActiveScriptSite, public IActiveScriptSiteWindow {
 public:
  // control and controlClass are null when no --control was given, since RunScript passes them
  // straight from RunHost.
  CScriptSite(CHostRun& run, IUnknown* host, IUnknown* control, ITypeInfo* controlClass);
  ~CScriptSite();

  STDMETHODIMP QueryInterface(REFIID riid, void** out) override;
  STDMETHODIMP_(ULONG) AddRef() override { return InterlockedIncrement(&m_refs); }
  STDMETHODIMP_(ULONG) Release() override;

  // IActiveScriptSite
  STDMETHODIMP GetLCID(LCID*) override { return E_NOTIMPL; }
  STDMETHODIMP GetItemInfo(LPCOLESTR name, DWORD mask, IUnknown** item,
                           ITypeInfo** info) override;
  STDMETHODIMP GetDocVersionString(BSTR*) override { return E_NOTIMPL; }
  STDMETHODIMP OnScriptTerminate(const VARIANT*, const EXCEPINFO*) override { return S_OK; }
  STDMETHODIMP OnStateChange(SCRIPTSTATE) override { return S_OK; }
  STDMETHODIMP OnScriptError(IActiveScriptError* error) override;
  STDMETHODIMP OnEnterScript() override { return S_OK; }
  STDMETHODIMP OnLeaveScript() override { return S_OK; }

  // IActiveScriptSiteWindow
  STDMETHODIMP GetWindow(HWND* window) override;
  STDMETHODIMP EnableModeless(BOOL) override { return S_OK; }

 private:
  CHostRun& m_run;
  IUnknown* m_host;
  IUnknown* m_control;
  ITypeInfo* m_controlClass;
  // Starts at one, so the creator owns that first reference without calling AddRef.
  LONG m_refs = 1;
};
