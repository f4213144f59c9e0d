/*
 * Implements the script engine's site: it hands the engine the Host object and the control by
 * name, turns engine errors into printed script errors and gives the host window as the owner of
 * engine pop-ups. It holds a reference on the host, the control and the control's type info for
 * its lifetime; the control and type info may be null. The object deletes itself when its
 * reference count drops to zero.
 */
#include "ScriptSite.h"

#include "HostRun.h"
#include "Output.h"

#include <cwchar>

CScriptSite::CScriptSite(CHostRun& run, IUnknown* host, IUnknown* control,
                         ITypeInfo* controlClass)
    : m_run(run), m_host(host), m_control(control), m_controlClass(controlClass) {
  // The host object is required; the control and its class info are optional and only referenced
  // when present.
  m_host->AddRef();
  if (m_control)
    m_control->AddRef();
  if (m_controlClass)
    m_controlClass->AddRef();
}

CScriptSite::~CScriptSite() {
  m_host->Release();
  if (m_control)
    m_control->Release();
  if (m_controlClass)
    m_controlClass->Release();
}

STDMETHODIMP CScriptSite::QueryInterface(REFIID riid, void** out) {
  if (!out)
    return E_POINTER;
  // IUnknown is answered through IActiveScriptSite, so both give the same pointer, as COM identity
  // requires.
  if (riid == IID_IUnknown || riid == IID_IActiveScriptSite)
    *out = static_cast<IActiveScriptSite*>(this);
  else if (riid == IID_IActiveScriptSiteWindow)
    *out = static_cast<IActiveScriptSiteWindow*>(this);
  else {
    *out = nullptr;
    return E_NOINTERFACE;
  }
  AddRef();
  return S_OK;
}

STDMETHODIMP_(ULONG) CScriptSite::Release() {
  ULONG refs = InterlockedDecrement(&m_refs);
  if (refs == 0)
    delete this;
  return refs;
}

STDMETHODIMP CScriptSite::GetItemInfo(LPCOLESTR name, DWORD mask, IUnknown** item,
                                      ITypeInfo** info) {
  if (item)
    *item = nullptr;
  if (info)
    *info = nullptr;
  IUnknown* object = nullptr;
  ITypeInfo* typeInfo = nullptr;
  // Names match without case; Host is tested first, so it wins even when the control's name in the
  // options is also "Host".
  if (_wcsicmp(name, L"Host") == 0) {
    object = m_host;
  } else if (m_control && _wcsicmp(name, m_run.Options.Name.c_str()) == 0) {
    object = m_control;
    typeInfo = m_controlClass;
  } else {
    return TYPE_E_ELEMENTNOTFOUND;
  }
  // Each requested part is handed out with its own reference, for the caller to release.
  if (mask & SCRIPTINFO_IUNKNOWN) {
    if (!item)
      return E_POINTER;
    object->AddRef();
    *item = object;
  }
  if (mask & SCRIPTINFO_ITYPEINFO) {
    if (!info)
      return E_POINTER;
    // Only the control has type info, so asking for it on Host fails, and the interface already
    // handed out is released so that a failed call leaves nothing to free.
    if (!typeInfo) {
      if (item && *item) {
        (*item)->Release();
        *item = nullptr;
      }
      return TYPE_E_ELEMENTNOTFOUND;
    }
    typeInfo->AddRef();
    *info = typeInfo;
  }
  return S_OK;
}

STDMETHODIMP CScriptSite::OnScriptError(IActiveScriptError* error) {
  EXCEPINFO exception = {};
  // Return codes of these calls are not checked: a part the engine lacks stays zeroed or null, and
  // the position is printed only when its own call succeeded.
  error->GetExceptionInfo(&exception);
  if (exception.pfnDeferredFillIn)
    exception.pfnDeferredFillIn(&exception);
  DWORD context = 0;
  ULONG line = 0;
  LONG column = 0;
  HRESULT position = error->GetSourcePosition(&context, &line, &column);
  BSTR source = nullptr;
  error->GetSourceLineText(&source);

  // Host.Fail has been reported already; its error only stops the script.
  if (exception.scode != HOST_E_FAIL) {
    const std::wstring& script = m_run.Options.Script;
    // Shows only the script's file name; with no slash find_last_of gives npos, and npos + 1 wraps
    // to 0, keeping the whole path.
    std::wstring text = L"script error in " + script.substr(script.find_last_of(L"\\/") + 1);
    // The engine's line and column count from 0; they are printed from 1.
    if (SUCCEEDED(position))
      text += L" at line " + std::to_wstring(line + 1) + L", column " +
              std::to_wstring(column + 1);
    text += L": ";
    // Wine's engine gives compile errors neither a description nor a specific code.
    text += exception.bstrDescription && *exception.bstrDescription
                ? std::wstring(exception.bstrDescription)
                : std::wstring(L"no description");
    wchar_t code[16];
    swprintf(code, 16, L" (0x%08lX)", static_cast<unsigned long>(exception.scode));
    text += code;
    m_run.ScriptError(text);
    // The failing source line, when the engine has it, follows on its own indented line.
    if (source && *source)
      PrintLine(L"  " + std::wstring(source));
  }
  SysFreeString(source);
  SysFreeString(exception.bstrSource);
  SysFreeString(exception.bstrDescription);
  SysFreeString(exception.bstrHelpFile);
  return S_OK;
}

STDMETHODIMP CScriptSite::GetWindow(HWND* window) {
  *window = m_run.Window;
  return S_OK;
}
