/*
 * Implements the object a test script calls to drive the hosted control. Its members wait for time
 * and events, log and check results, read arguments and folders, send mouse and keyboard input,
 * hide, show and reactivate the control, answer dialogs, count files and take screenshots.
 * GetIDsOfNames maps names to dispatch ids from one member table, ignoring case. Invoke checks the
 * call kind, the argument count and whether the run is stopped before it switches on the id.
 * Arguments are converted with VariantChangeType, failures are raised as exceptions with a
 * description, and calls that change input or visibility wait a short settle time afterwards.
 */
#include "HostObject.h"

#include "HostRun.h"
#include "Input.h"
#include "Screenshot.h"

#include <iterator>
#include <memory>

namespace {

// Ids start at 1 and follow the order of the enumeration; kMembers maps each name to one of them.
enum : DISPID {
  ID_WAIT = 1,
  ID_WAITFOREVENT,
  ID_EVENTCOUNT,
  ID_LOG,
  ID_CHECK,
  ID_FAIL,
  ID_SCREENSHOT,
  ID_ARG,
  ID_ARGCOUNT,
  ID_TEMPFOLDER,
  ID_SCRIPTFOLDER,
  ID_FAILURES,
  ID_MOUSEDOWN,
  ID_MOUSEMOVE,
  ID_MOUSEUP,
  ID_DOUBLECLICK,
  ID_KEYDOWN,
  ID_KEYUP,
  ID_KEYPRESS,
  ID_HIDE,
  ID_SHOW,
  ID_VISIBLE,
  ID_REACTIVATE,
  ID_ANSWERDIALOG,
  ID_FILECOUNT,
};

// How long messages are dispatched after input is sent, so that the control has
// handled it before the script goes on.
const DWORD kInputSettleMs = 30;

// MinArgs and MaxArgs bound cArgs. Invoke rejects a count outside them before it reads any
// argument, so handlers can read up to MinArgs arguments without checking.
struct Member {
  const wchar_t* Name;
  DISPID Id;
  UINT MinArgs;
  UINT MaxArgs;
};

// Check, MouseDown and MouseUp each take one optional last argument; every other member has a
// fixed count.
const Member kMembers[] = {
    {L"Wait", ID_WAIT, 1, 1},
    {L"WaitForEvent", ID_WAITFOREVENT, 2, 2},
    {L"EventCount", ID_EVENTCOUNT, 1, 1},
    {L"Log", ID_LOG, 1, 1},
    {L"Check", ID_CHECK, 1, 2},
    {L"Fail", ID_FAIL, 1, 1},
    {L"Screenshot", ID_SCREENSHOT, 1, 1},
    {L"Arg", ID_ARG, 1, 1},
    {L"ArgCount", ID_ARGCOUNT, 0, 0},
    {L"TempFolder", ID_TEMPFOLDER, 0, 0},
    {L"ScriptFolder", ID_SCRIPTFOLDER, 0, 0},
    {L"Failures", ID_FAILURES, 0, 0},
    {L"MouseDown", ID_MOUSEDOWN, 2, 3},
    {L"MouseMove", ID_MOUSEMOVE, 2, 2},
    {L"MouseUp", ID_MOUSEUP, 2, 3},
    {L"DoubleClick", ID_DOUBLECLICK, 2, 2},
    {L"KeyDown", ID_KEYDOWN, 1, 1},
    {L"KeyUp", ID_KEYUP, 1, 1},
    {L"KeyPress", ID_KEYPRESS, 1, 1},
    {L"Hide", ID_HIDE, 0, 0},
    {L"Show", ID_SHOW, 0, 0},
    {L"Visible", ID_VISIBLE, 0, 0},
    {L"Reactivate", ID_REACTIVATE, 0, 0},
    {L"AnswerDialog", ID_ANSWERDIALOG, 2, 2},
    {L"FileCount", ID_FILECOUNT, 1, 1},
};

const Member* FindMember(DISPID id) {
  for (const Member& member : kMembers)
    if (member.Id == id)
      return &member;
  return nullptr;
}

// Argument `index` counted from the first, converted to `type`; by-reference
// variables, which VBScript passes for plain variable names, are followed.
HRESULT Argument(DISPPARAMS* params, UINT index, VARTYPE type, VARIANT* value, UINT* argError) {
  VariantInit(value);
  // rgvarg holds the arguments in reverse order. With 3 arguments, index 0 is rgvarg[2] and index
  // 2 is rgvarg[0]; argError receives that reversed position.
  UINT position = params->cArgs - 1 - index;
  HRESULT hr = VariantChangeType(value, &params->rgvarg[position], 0, type);
  if (FAILED(hr)) {
    if (argError)
      *argError = position;
    return DISP_E_TYPEMISMATCH;
  }
  return S_OK;
}

// A null BSTR stands for an empty string in COM, so it gives empty text here.
std::wstring Text(const VARIANT& value) { return value.bstrVal ? value.bstrVal : L""; }

// The EXCEPINFO is zeroed first so its other fields are empty. Returning DISP_E_EXCEPTION tells
// the caller to read it, with scode as the error it reports.
HRESULT Raise(EXCEPINFO* error, HRESULT scode, const std::wstring& description) {
  if (error) {
    *error = EXCEPINFO();
    error->bstrSource = SysAllocString(L"Host");
    error->bstrDescription = SysAllocString(description.c_str());
    error->scode = scode;
  }
  return DISP_E_EXCEPTION;
}

// result is optional in IDispatch::Invoke, so nothing is written when the caller passes none.
void ReturnString(VARIANT* result, const std::wstring& text) {
  if (result) {
    result->vt = VT_BSTR;
    result->bstrVal = SysAllocString(text.c_str());
  }
}

void ReturnLong(VARIANT* result, long value) {
  if (result) {
    result->vt = VT_I4;
    result->lVal = value;
  }
}

std::wstring FolderOf(const std::wstring& path) {
  wchar_t full[MAX_PATH];
  wchar_t* name = nullptr;
  // GetFullPathNameW points name at the file part, and a terminator written there cuts it off,
  // leaving the folder with its trailing backslash. For example, C:\t\run.vbs gives C:\t\. A path
  // that fails, is too long or ends in a separator (name is null) gives ".".
  DWORD length = GetFullPathNameW(path.c_str(), MAX_PATH, full, &name);
  if (length == 0 || length >= MAX_PATH || !name)
    return L".";
  *name = L'\0';
  return full;
}

// pattern may hold wildcards. Matching directories are not counted, and no match at all gives 0.
long FileCount(const std::wstring& pattern) {
  WIN32_FIND_DATAW entry;
  HANDLE search = FindFirstFileW(pattern.c_str(), &entry);
  if (search == INVALID_HANDLE_VALUE)
    return 0;
  long count = 0;
  do {
    if (!(entry.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY))
      ++count;
  } while (FindNextFileW(search, &entry));
  FindClose(search);
  return count;
}

struct DialogAnswer {
  std::wstring Title;
  int Button;
};

// Looks for the dialog every 20 ms for 10 s and posts the button's click to it.
DWORD WINAPI AnswerDialogThread(void* parameter) {
  // unique_ptr takes ownership of the answer AnswerDialog passed to the thread, so it is freed on
  // either return.
  std::unique_ptr<DialogAnswer> answer(static_cast<DialogAnswer*>(parameter));
  // 500 tries 20 ms apart make up the 10 s; if the dialog never appears the thread returns 1.
  for (int i = 0; i < 500; ++i) {
    // FindWindowW needs both the class and the exact title to match.
    if (HWND dialog = FindWindowW(L"#32770", answer->Title.c_str())) {
      // Posting, unlike sending, does not wait for the dialog to handle the click. lParam carries
      // the button's window, as a real BN_CLICKED notification does.
      PostMessageW(dialog, WM_COMMAND, MAKEWPARAM(answer->Button, BN_CLICKED),
                   reinterpret_cast<LPARAM>(GetDlgItem(dialog, answer->Button)));
      return 0;
    }
    Sleep(20);
  }
  return 1;
}

}  // namespace

CHostObject::~CHostObject() {
  // Each dialog thread is waited for before the object goes, which can take up to the 10 s its
  // search lasts.
  for (HANDLE thread : m_answerThreads) {
    WaitForSingleObject(thread, INFINITE);
    CloseHandle(thread);
  }
}

HRESULT CHostObject::AnswerDialog(DISPPARAMS* params, EXCEPINFO* error, UINT* argError) {
  VARIANT title, button;
  HRESULT hr = Argument(params, 0, VT_BSTR, &title, argError);
  if (FAILED(hr))
    return hr;
  // The answer stays owned here until a thread starts. If CreateThread fails it is freed, and
  // ownership passes to the thread only through release after success.
  auto answer = std::make_unique<DialogAnswer>();
  answer->Title = Text(title);
  VariantClear(&title);
  if (FAILED(hr = Argument(params, 1, VT_I4, &button, argError)))
    return hr;
  answer->Button = button.lVal;
  HANDLE thread = CreateThread(nullptr, 0, AnswerDialogThread, answer.get(), 0, nullptr);
  if (!thread)
    return Raise(error, E_FAIL, L"Host.AnswerDialog: no thread could be started");
  answer.release();
  m_answerThreads.push_back(thread);
  return S_OK;
}

STDMETHODIMP CHostObject::QueryInterface(REFIID riid, void** out) {
  if (!out)
    return E_POINTER;
  if (riid == IID_IUnknown || riid == IID_IDispatch) {
    *out = static_cast<IDispatch*>(this);
    AddRef();
    return S_OK;
  }
  *out = nullptr;
  return E_NOINTERFACE;
}

STDMETHODIMP_(ULONG) CHostObject::Release() {
  ULONG refs = InterlockedDecrement(&m_refs);
  if (refs == 0)
    delete this;
  return refs;
}

STDMETHODIMP CHostObject::GetTypeInfoCount(UINT* count) {
  *count = 0;
  return S_OK;
}

STDMETHODIMP CHostObject::GetTypeInfo(UINT, LCID, ITypeInfo** info) {
  *info = nullptr;
  return E_NOTIMPL;
}

STDMETHODIMP CHostObject::GetIDsOfNames(REFIID, LPOLESTR* names, UINT count, LCID, DISPID* ids) {
  HRESULT hr = S_OK;
  for (UINT i = 0; i < count; ++i) {
    ids[i] = DISPID_UNKNOWN;
    // Only the member name is known; argument names are not.
    if (i == 0) {
      // Names are compared without regard to case, so log, Log and LOG all reach ID_LOG.
      for (const Member& member : kMembers)
        if (_wcsicmp(member.Name, names[0]) == 0)
          ids[0] = member.Id;
    }
    // Every name other than the first is left unknown, so a call that passes named arguments gets
    // DISP_E_UNKNOWNNAME.
    if (ids[i] == DISPID_UNKNOWN)
      hr = DISP_E_UNKNOWNNAME;
  }
  return hr;
}

STDMETHODIMP CHostObject::Invoke(DISPID id, REFIID, LCID, WORD flags, DISPPARAMS* params,
                                 VARIANT* result, EXCEPINFO* error, UINT* argError) {
  const Member* member = FindMember(id);
  if (!member)
    return DISP_E_MEMBERNOTFOUND;
  // Property puts are refused. A read written without parentheses, such as Host.ArgCount, arrives
  // as DISPATCH_PROPERTYGET and is handled like a method call.
  if (!(flags & (DISPATCH_METHOD | DISPATCH_PROPERTYGET)))
    return DISP_E_MEMBERNOTFOUND;
  if (params->cNamedArgs)
    return DISP_E_NONAMEDARGS;
  // For example, Check called with 3 arguments is over its MaxArgs of 2 and gets
  // DISP_E_BADPARAMCOUNT.
  if (params->cArgs < member->MinArgs || params->cArgs > member->MaxArgs)
    return DISP_E_BADPARAMCOUNT;
  if (result)
    VariantInit(result);
  // Once the run is stopped, every member raises HOST_E_FAIL instead of acting.
  if (m_run.Stopped())
    return Raise(error, HOST_E_FAIL, L"the run has been stopped");

  VARIANT a, b;
  VariantInit(&a);
  VariantInit(&b);
  HRESULT hr = S_OK;
  switch (id) {
    case ID_WAIT:
      if (FAILED(hr = Argument(params, 0, VT_I4, &a, argError)))
        return hr;
      // Negative and zero times both become a wait of 0.
      m_run.Wait(a.lVal > 0 ? static_cast<DWORD>(a.lVal) : 0);
      return S_OK;
    case ID_WAITFOREVENT: {
      // a is cleared when either conversion fails, because it may already hold a string. b holds a
      // number and needs no clearing.
      if (FAILED(hr = Argument(params, 0, VT_BSTR, &a, argError)) ||
          FAILED(hr = Argument(params, 1, VT_I4, &b, argError))) {
        VariantClear(&a);
        return hr;
      }
      bool fired = m_run.WaitForEvent(Text(a), b.lVal > 0 ? static_cast<DWORD>(b.lVal) : 0);
      VariantClear(&a);
      if (result) {
        result->vt = VT_BOOL;
        result->boolVal = fired ? VARIANT_TRUE : VARIANT_FALSE;
      }
      return S_OK;
    }
    case ID_EVENTCOUNT:
      if (FAILED(hr = Argument(params, 0, VT_BSTR, &a, argError)))
        return hr;
      ReturnLong(result, m_run.EventCount(Text(a)));
      VariantClear(&a);
      return S_OK;
    case ID_LOG:
      if (FAILED(hr = Argument(params, 0, VT_BSTR, &a, argError)))
        return hr;
      m_run.Log(Text(a));
      VariantClear(&a);
      return S_OK;
    case ID_CHECK: {
      if (FAILED(hr = Argument(params, 0, VT_BOOL, &a, argError)))
        return hr;
      if (params->cArgs > 1 && FAILED(hr = Argument(params, 1, VT_BSTR, &b, argError)))
        return hr;
      // After the conversion to VT_BOOL, any non-zero input reads as true and counts as a pass.
      if (a.boolVal)
        m_run.CheckPassed();
      else
        m_run.CheckFailed(params->cArgs > 1 ? Text(b) : L"(no message)");
      VariantClear(&b);
      return S_OK;
    }
    case ID_FAIL: {
      if (FAILED(hr = Argument(params, 0, VT_BSTR, &a, argError)))
        return hr;
      std::wstring message = Text(a);
      VariantClear(&a);
      // The failure is recorded and also raised, so the script stops at Fail unless it handles
      // errors itself.
      m_run.Failed(message);
      return Raise(error, HOST_E_FAIL, message);
    }
    case ID_SCREENSHOT:
      if (FAILED(hr = Argument(params, 0, VT_BSTR, &a, argError)))
        return hr;
      hr = Screenshot(Text(a), error);
      VariantClear(&a);
      return hr;
    case ID_ARG: {
      if (FAILED(hr = Argument(params, 0, VT_I4, &a, argError)))
        return hr;
      const auto& args = m_run.Options.Args;
      // The sign is checked before the size_t comparison, so a negative index is reported rather
      // than wrapped into a large one.
      if (a.lVal < 0 || static_cast<size_t>(a.lVal) >= args.size())
        return Raise(error, DISP_E_BADINDEX,
                     L"Host.Arg(" + std::to_wstring(a.lVal) + L"): out of range, ArgCount is " +
                         std::to_wstring(args.size()));
      ReturnString(result, args[static_cast<size_t>(a.lVal)]);
      return S_OK;
    }
    case ID_ARGCOUNT:
      ReturnLong(result, static_cast<long>(m_run.Options.Args.size()));
      return S_OK;
    case ID_TEMPFOLDER: {
      wchar_t path[MAX_PATH + 1];
      // The buffer has MAX_PATH + 1 slots. A length over MAX_PATH means the path did not fit, and
      // 0 means the call failed.
      DWORD length = GetTempPathW(static_cast<DWORD>(std::size(path)), path);
      if (length == 0 || length > MAX_PATH)
        return Raise(error, E_FAIL, L"Host.TempFolder: no temporary folder");
      ReturnString(result, path);
      return S_OK;
    }
    case ID_SCRIPTFOLDER:
      ReturnString(result, FolderOf(m_run.Options.Script));
      return S_OK;
    case ID_FAILURES:
      ReturnLong(result, m_run.Failures);
      return S_OK;
    case ID_MOUSEDOWN:
      return Mouse(member->Name, params, MouseAction::Down, error, argError);
    case ID_MOUSEMOVE:
      return Mouse(member->Name, params, MouseAction::Move, error, argError);
    case ID_MOUSEUP:
      return Mouse(member->Name, params, MouseAction::Up, error, argError);
    case ID_DOUBLECLICK:
      return Mouse(member->Name, params, MouseAction::DoubleClick, error, argError);
    case ID_KEYDOWN:
      // KeyDown sends only the press, KeyUp only the release, and KeyPress sends both.
      return Key(member->Name, params, true, false, error, argError);
    case ID_KEYUP:
      return Key(member->Name, params, false, true, error, argError);
    case ID_KEYPRESS:
      return Key(member->Name, params, true, true, error, argError);
    case ID_HIDE:
    case ID_SHOW:
      // Hide and Show share one case. The settle wait lets the control handle the messages that
      // showing or hiding brings.
      ShowWindow(m_run.Window, id == ID_HIDE ? SW_HIDE : SW_SHOW);
      m_run.Wait(kInputSettleMs);
      return S_OK;
    case ID_VISIBLE:
      if (result) {
        result->vt = VT_BOOL;
        result->boolVal = IsWindowVisible(m_run.Window) ? VARIANT_TRUE : VARIANT_FALSE;
      }
      return S_OK;
    case ID_REACTIVATE:
      return Reactivate(error);
    case ID_ANSWERDIALOG:
      return AnswerDialog(params, error, argError);
    case ID_FILECOUNT: {
      if (FAILED(hr = Argument(params, 0, VT_BSTR, &a, argError)))
        return hr;
      ReturnLong(result, FileCount(Text(a)));
      VariantClear(&a);
      return S_OK;
    }
  }
  return DISP_E_MEMBERNOTFOUND;
}

// What a container does when it deactivates the control and activates it again: the
// control's window is destroyed, and a new one is created in the container.
HRESULT CHostObject::Reactivate(EXCEPINFO* error) {
  IOleInPlaceObject* inPlace = nullptr;
  IOleObject* ole = nullptr;
  HRESULT hr = E_NOINTERFACE;
  // Both interfaces are needed. Any pointer obtained is released below whether or not the later
  // steps succeed.
  if (m_run.Control && SUCCEEDED(m_run.Control->QueryInterface(IID_IOleInPlaceObject,
                                                                reinterpret_cast<void**>(&inPlace))) &&
      SUCCEEDED(m_run.Control->QueryInterface(IID_IOleObject, reinterpret_cast<void**>(&ole)))) {
    hr = inPlace->InPlaceDeactivate();
    if (SUCCEEDED(hr)) {
      RECT area = {};
      // The new activation is given the container's whole client area.
      GetClientRect(m_run.Container, &area);
      hr = ole->DoVerb(OLEIVERB_INPLACEACTIVATE, nullptr, nullptr, 0, m_run.Container, &area);
    }
  }
  if (ole)
    ole->Release();
  if (inPlace)
    inPlace->Release();
  if (FAILED(hr))
    return Raise(error, hr, L"Host.Reactivate: the control cannot be deactivated and activated again");
  m_run.Wait(kInputSettleMs);
  return S_OK;
}

HRESULT CHostObject::Mouse(const wchar_t* member, DISPPARAMS* params, MouseAction action,
                           EXCEPINFO* error, UINT* argError) {
  VARIANT x, y, button;
  HRESULT hr;
  if (FAILED(hr = Argument(params, 0, VT_I4, &x, argError)) ||
      FAILED(hr = Argument(params, 1, VT_I4, &y, argError)))
    return hr;
  const std::wstring name = std::wstring(L"Host.") + member;
  MouseButton which = MouseButton::Left;
  if (params->cArgs > 2) {
    if (FAILED(hr = Argument(params, 2, VT_I4, &button, argError)))
      return hr;
    // Only 1 (left) and 2 (right) are accepted; with no third argument the left button is used.
    if (button.lVal != 1 && button.lVal != 2)
      return Raise(error, E_INVALIDARG,
                   name + L": button must be 1 (left) or 2 (right), not " +
                       std::to_wstring(button.lVal));
    which = button.lVal == 1 ? MouseButton::Left : MouseButton::Right;
  }
  HWND control = m_run.ControlWindow();
  if (!control)
    return Raise(error, E_FAIL, name + L": there is no control window to send input to");
  std::wstring reason;
  hr = SendMouse(control, POINT{x.lVal, y.lVal}, action, which, &reason);
  if (FAILED(hr))
    return Raise(error, hr, name + L" " + std::to_wstring(x.lVal) + L", " +
                                std::to_wstring(y.lVal) + L": " + reason);
  m_run.Wait(kInputSettleMs);
  return S_OK;
}

HRESULT CHostObject::Key(const wchar_t* member, DISPPARAMS* params, bool down, bool up,
                         EXCEPINFO* error, UINT* argError) {
  VARIANT vk;
  HRESULT hr = Argument(params, 0, VT_I4, &vk, argError);
  if (FAILED(hr))
    return hr;
  const std::wstring name = std::wstring(L"Host.") + member;
  // Virtual key codes run from 1 to 254, and every value in that range fits the WORD passed to
  // SendKey.
  if (vk.lVal < 1 || vk.lVal > 254)
    return Raise(error, E_INVALIDARG,
                 name + L": the virtual key code must be 1 to 254, not " +
                     std::to_wstring(vk.lVal));
  HWND control = m_run.ControlWindow();
  if (!control)
    return Raise(error, E_FAIL, name + L": there is no control window to send input to");
  std::wstring reason;
  hr = SendKey(control, static_cast<WORD>(vk.lVal), down, up, &reason);
  if (FAILED(hr))
    return Raise(error, hr, name + L" " + std::to_wstring(vk.lVal) + L": " + reason);
  m_run.Wait(kInputSettleMs);
  return S_OK;
}

HRESULT CHostObject::Screenshot(const std::wstring& path, EXCEPINFO* error) {
  std::wstring reason;
  // The picture is of m_run.Window's client area, written to path. A failure reports both the path
  // and the reason given.
  HRESULT hr = WriteClientScreenshot(m_run.Window, path, &reason);
  if (FAILED(hr))
    return Raise(error, hr, L"Host.Screenshot " + path + L": " + reason);
  return S_OK;
}
