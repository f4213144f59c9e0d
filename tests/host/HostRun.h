// What one run of a script shares between the Host object, the script site and the
// event sink: the window, the arguments, the results so far, the events fired, and the
// way back into the script engine.
#pragma once
#include <windows.h>
#include <activscp.h>

#include <map>
#include <string>
#include <vector>

struct CHostOptions {
  std::wstring Control;
  std::wstring Name = L"Scanner";
  std::wstring Script;
  int Width = 640;
  int Height = 480;
  std::vector<std::wstring> Args;
};

// The scode a Host.Fail raises to stop the script; its error report is not a script error.
const HRESULT HOST_E_FAIL = MAKE_HRESULT(SEVERITY_ERROR, FACILITY_ITF, 0x0201);

class CHostRun {
 public:
  explicit CHostRun(const CHostOptions& options) : Options(options) {}
  ~CHostRun();
  CHostRun(const CHostRun&) = delete;
  CHostRun& operator=(const CHostRun&) = delete;

  const CHostOptions& Options;
  HWND Window = nullptr;
  // The "AtlAxWin" window holding the control, and the control (not owned); null without one.
  HWND Container = nullptr;
  IUnknown* Control = nullptr;
  int Checks = 0;
  int Failures = 0;
  int ScriptErrors = 0;

  void Log(const std::wstring& text);
  void CheckPassed() { ++Checks; }
  void CheckFailed(const std::wstring& message);
  void Failed(const std::wstring& message);
  void ScriptError(const std::wstring& text);
  // After Host.Fail or an error in an event sub, waits end and Host calls stop the script.
  bool Stopped() const { return m_stopped; }

  void AttachEngine(IActiveScript* engine) { m_engine = engine; }
  void DetachEngine();

  // Dispatches window messages for `ms` milliseconds, or until the window is closed.
  void Wait(DWORD ms);
  // Waits until `name` has fired once more than earlier waits consumed, so an event
  // fired before the wait (for instance inside the method that started it) counts.
  bool WaitForEvent(const std::wstring& name, DWORD timeoutMs);
  long EventCount(const std::wstring& name) const;

  // The control's own window: the one its IOleWindow gives, else the container's first
  // child; nullptr when there is no control or it has no window.
  HWND ControlWindow() const;

  // Records an event and calls the script's Sub <item>_<name>, when it has one.
  void OnEvent(const std::wstring& item, const std::wstring& name, DISPPARAMS* params);

 private:
  struct CaseLess {
    bool operator()(const std::wstring& a, const std::wstring& b) const {
      return _wcsicmp(a.c_str(), b.c_str()) < 0;
    }
  };
  struct Tally {
    long Fired = 0;
    long Consumed = 0;
  };

  template <class Done>
  bool PumpUntil(DWORD ms, Done done);
  void CallScriptSub(const std::wstring& name, DISPPARAMS* params);

  std::map<std::wstring, Tally, CaseLess> m_events;
  IActiveScript* m_engine = nullptr;
  IDispatch* m_script = nullptr;
  bool m_closed = false;
  bool m_stopped = false;
};
