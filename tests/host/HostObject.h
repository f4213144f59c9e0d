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
//   MouseDown x, y[, button]     press a mouse button (1 left, the default; 2 right) at x, y
//   MouseMove x, y               move the pointer to x, y
//   MouseUp x, y[, button]       release a mouse button at x, y
//   DoubleClick x, y             two left clicks at x, y
//   KeyDown vk, KeyUp vk         press, release the key with virtual key code vk (1 to 254)
//   KeyPress vk                  press and release it
//   Hide, Show                   hide, show the host's window; work goes on while hidden
//   Visible                      True while the host's window is visible
//   Reactivate                   deactivate the control in place and activate it again, as
//                                a container does: its window is destroyed and made anew
//   FileCount(pattern)           the number of files a wildcard path matches ("C:\t\*.tif")
//   AnswerDialog title, button   once a dialog box titled `title` shows (within 10 s), press
//                                its button `button` (1 OK, 2 Cancel): for a modal dialog a
//                                member call opens, while the call is still running
// Input is real: SendInput puts it in the system queue, as a user's would be. x, y are in
// client pixels of the control's own window (the one the container holds), whatever child
// of it is under the point; each pointer action moves the pointer there first. The host's
// window is made the foreground window before any input. The focus is left alone for the
// mouse; for keys it stays where it is when it is inside the control's window, and else
// goes to the deepest visible, enabled child of that window at its centre (the window
// itself when it has none). After sending, messages are dispatched for 30 ms, so that the
// control has handled the input when the call returns. Input needs a control with a
// window, a visible host window and points on the screen that lie on the host's own
// windows; without them the call is a script error.
#pragma once
#include <windows.h>
#include <oaidl.h>

#include <string>
#include <vector>

#include "Input.h"

class CHostRun;

class CHostObject final : public IDispatch {
 public:
  explicit CHostObject(CHostRun& run) : m_run(run) {}
  ~CHostObject();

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
  HRESULT Reactivate(EXCEPINFO* error);
  HRESULT AnswerDialog(DISPPARAMS* params, EXCEPINFO* error, UINT* argError);
  HRESULT Mouse(const wchar_t* member, DISPPARAMS* params, MouseAction action,
                EXCEPINFO* error, UINT* argError);
  HRESULT Key(const wchar_t* member, DISPPARAMS* params, bool down, bool up, EXCEPINFO* error,
              UINT* argError);

  CHostRun& m_run;
  LONG m_refs = 1;
  // The threads of AnswerDialog, each waited for by the destructor.
  std::vector<HANDLE> m_answerThreads;
};
