/*
 * Keeps the state one script run shares: counters of checks, failures and script errors, a tally
 * per event name of fires and of fires consumed by waits, and the engine's script dispatch used to
 * call event subs. Waits run a message pump that returns early when a condition holds, when
 * WM_QUIT arrives or when the run has been stopped by Host.Fail or a failing event sub. OnEvent
 * counts an event before calling its sub, so a WaitForEvent pumping at that moment sees it. After
 * DetachEngine, events are still counted but call no sub.
 */
#include "HostRun.h"

#include "Output.h"

#include <ole2.h>

CHostRun::~CHostRun() { DetachEngine(); }

// Releases the cached script dispatch and clears both pointers, so that CallScriptSub returns at
// once for any later event.
void CHostRun::DetachEngine() {
  if (m_script)
    m_script->Release();
  m_script = nullptr;
  m_engine = nullptr;
}

void CHostRun::Log(const std::wstring& text) { PrintLine(text); }

// A failed check counts as both a check and a failure but, unlike Failed, leaves m_stopped alone,
// so the script goes on.
void CHostRun::CheckFailed(const std::wstring& message) {
  ++Checks;
  ++Failures;
  PrintLine(L"check failed: " + message);
}

void CHostRun::Failed(const std::wstring& message) {
  ++Failures;
  m_stopped = true;
  PrintLine(L"fail: " + message);
}

void CHostRun::ScriptError(const std::wstring& text) {
  ++ScriptErrors;
  PrintLine(text);
}

template <class Done>
bool CHostRun::PumpUntil(DWORD ms, Done done) {
  // The unsigned subtraction below still gives the right elapsed time when GetTickCount wraps.
  const DWORD start = GetTickCount();
  for (;;) {
    MSG msg;
    while (PeekMessageW(&msg, nullptr, 0, 0, PM_REMOVE)) {
      // WM_QUIT is not dispatched; it marks the window closed, so this and every later pump ends,
      // after one last check of the condition.
      if (msg.message == WM_QUIT) {
        m_closed = true;
        return done();
      }
      TranslateMessage(&msg);
      DispatchMessageW(&msg);
      // Checked after each message, since handling one may fire the awaited event.
      if (done())
        return true;
    }
    if (done())
      return true;
    // Tested after done(), so a condition met in the same pass wins over a stop or a close.
    if (m_closed || m_stopped)
      return false;
    DWORD elapsed = GetTickCount() - start;
    if (elapsed >= ms)
      return false;
    // Sleeps until new input arrives or the rest of the timeout passes; MWMO_INPUTAVAILABLE also
    // wakes for input already queued but seen by an earlier peek.
    MsgWaitForMultipleObjectsEx(0, nullptr, ms - elapsed, QS_ALLINPUT, MWMO_INPUTAVAILABLE);
  }
}

void CHostRun::Wait(DWORD ms) {
  PumpUntil(ms, [] { return false; });
}

bool CHostRun::WaitForEvent(const std::wstring& name, DWORD timeoutMs) {
  // Example: the event fired twice before the call, so Fired is 2 and Consumed 0; the first wait
  // returns at once with Consumed 1, the second too, and a third pumps until a third fire or the
  // timeout. The tally is created when missing.
  Tally& tally = m_events[name];
  if (!PumpUntil(timeoutMs, [&tally] { return tally.Fired > tally.Consumed; }))
    return false;
  ++tally.Consumed;
  return true;
}

long CHostRun::EventCount(const std::wstring& name) const {
  auto it = m_events.find(name);
  return it == m_events.end() ? 0 : it->second.Fired;
}

HWND CHostRun::ControlWindow() const {
  if (!Container || !Control)
    return nullptr;
  HWND window = nullptr;
  IOleWindow* oleWindow = nullptr;
  if (SUCCEEDED(Control->QueryInterface(IID_IOleWindow, reinterpret_cast<void**>(&oleWindow)))) {
    if (FAILED(oleWindow->GetWindow(&window)))
      window = nullptr;
    oleWindow->Release();
  }
  // When the control gives no window, or one not inside the host's window, the container's first
  // child is taken instead.
  if (!window || !IsChild(Window, window))
    window = GetWindow(Container, GW_CHILD);
  return window && IsWindow(window) ? window : nullptr;
}

void CHostRun::OnEvent(const std::wstring& item, const std::wstring& name, DISPPARAMS* params) {
  // Counted before the sub runs, so the tally is right even when the script has no such sub or the
  // sub fails.
  ++m_events[name].Fired;
  CallScriptSub(item + L"_" + name, params);
}

void CHostRun::CallScriptSub(const std::wstring& name, DISPPARAMS* params) {
  // The script dispatch is fetched on the first event and kept; without an engine or a dispatch
  // the event is only counted.
  if (!m_script && (!m_engine || FAILED(m_engine->GetScriptDispatch(nullptr, &m_script))))
    return;
  DISPID id;
  LPOLESTR names[] = {const_cast<LPOLESTR>(name.c_str())};
  // A script without a sub for this event is not an error; the event is just ignored.
  if (FAILED(m_script->GetIDsOfNames(IID_NULL, names, 1, LOCALE_USER_DEFAULT, &id)))
    return;
  VARIANT result;
  VariantInit(&result);
  EXCEPINFO error = {};
  UINT argError = 0;
  // Lets an error the engine already reported through the site during this call go unprinted here.
  const int reported = ScriptErrors;
  HRESULT hr = m_script->Invoke(id, IID_NULL, LOCALE_USER_DEFAULT, DISPATCH_METHOD, params,
                                &result, &error, &argError);
  VariantClear(&result);
  // Any failure inside an event sub stops the run, so the main script's waits end.
  if (FAILED(hr))
    m_stopped = true;
  // The description may be filled lazily and must be filled before it is read below.
  if (error.pfnDeferredFillIn)
    error.pfnDeferredFillIn(&error);
  // The engine reports errors inside the sub to the site; report the others here.
  if (FAILED(hr) && hr != static_cast<HRESULT>(SCRIPT_E_REPORTED) && ScriptErrors == reported &&
      error.scode != HOST_E_FAIL) {
    std::wstring text = L"script error in Sub " + name + L": ";
    text += error.bstrDescription ? std::wstring(error.bstrDescription) : HResultText(hr);
    ScriptError(text);
  }
  SysFreeString(error.bstrSource);
  SysFreeString(error.bstrDescription);
  SysFreeString(error.bstrHelpFile);
}
