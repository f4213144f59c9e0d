// scripthost: places a control on a window through the system's "AtlAxWin" container
// class and runs a VBScript file against it and a Host object.
//   scripthost [--control PROGID|{CLSID}] [--name NAME] [--size WxH] SCRIPT.vbs [ARG...]
// Exit code: 0 passed, 1 a check, Host.Fail or a script error failed, 2 host error.
#include <windows.h>
#include <ole2.h>
#include <activscp.h>
#include <shellapi.h>

#include "EventSink.h"
#include "HostObject.h"
#include "HostRun.h"
#include "Output.h"
#include "ScriptSite.h"

#include <cwchar>
#include <string>
#include <vector>

namespace {

enum { EXIT_PASSED = 0, EXIT_FAILED = 1, EXIT_HOST_ERROR = 2 };

// mingw maps IActiveScriptParse to the pointer-sized variant, whose IID libuuid lacks.
#ifdef _WIN64
const IID kIID_IActiveScriptParse = {
    0xc7ef7658, 0xe1ee, 0x480e, {0x97, 0xea, 0xd5, 0x2c, 0xb4, 0xd7, 0x6d, 0x17}};
#else
// Chosen by pointer size at compile time and passed to QueryInterface in RunScript in place of the
// library symbol.
const IID kIID_IActiveScriptParse = {
    0xbb1a2ae2, 0xa4f9, 0x11cf, {0x8f, 0x20, 0x00, 0x80, 0x5f, 0x2c, 0xd0, 0x64}};
#endif

const wchar_t kWindowClass[] = L"ScriptHostWindow";
const wchar_t kUsage[] =
    L"usage: scripthost [--control PROGID|{CLSID}] [--name NAME] [--size WxH] SCRIPT.vbs "
    L"[ARG...]";

// Owns one COM reference: the destructor and Reset release it, and Out releases any held pointer
// before exposing its address, so reusing a CRef as an out-parameter never holds two pointers.
// Copying is deleted so each pointer is released once.
template <class T>
class CRef {
 public:
  CRef() = default;
  ~CRef() { Reset(); }
  CRef(const CRef&) = delete;
  CRef& operator=(const CRef&) = delete;
  T* operator->() const { return m_p; }
  T* Get() const { return m_p; }
  T** Out() {
    Reset();
    return &m_p;
  }
  void** OutVoid() { return reinterpret_cast<void**>(Out()); }
  void Reset() {
    if (m_p)
      m_p->Release();
    m_p = nullptr;
  }

 private:
  T* m_p = nullptr;
};

// Requires exactly three conversions: "640x480" gives 3 and passes, "640x480px" gives 4 because of
// the trailing text and fails, and "640" gives 1. Each side must then lie in 1..8192, and the
// outputs are written only on success.
bool ParseSize(const std::wstring& text, int* width, int* height) {
  int w = 0, h = 0;
  wchar_t x = 0, rest = 0;
  if (swscanf(text.c_str(), L"%d%lc%d%lc", &w, &x, &h, &rest) != 3 || (x != L'x' && x != L'X'))
    return false;
  if (w <= 0 || h <= 0 || w > 8192 || h > 8192)
    return false;
  *width = w;
  *height = h;
  return true;
}

// Leading arguments that start with -- are options, each consuming the next argument as its value;
// the first other argument is the script, and everything after it goes to Args unparsed. For
// "--size 800x600 t.vbs --x a" the result is Script t.vbs and Args {--x, a}. An option given twice
// keeps its last value.
bool ParseOptions(int argc, wchar_t** argv, CHostOptions* options, std::wstring* error) {
  int i = 1;
  for (; i < argc && argv[i][0] == L'-' && argv[i][1] == L'-'; ++i) {
    std::wstring option = argv[i];
    if (i + 1 >= argc) {
      *error = option + L" needs a value";
      return false;
    }
    std::wstring value = argv[++i];
    if (option == L"--control") {
      options->Control = value;
    } else if (option == L"--name") {
      // Host is taken by the host object's named item in RunScript, and the comparison ignores
      // case as VBScript names do.
      if (value.empty() || _wcsicmp(value.c_str(), L"Host") == 0) {
        *error = L"--name must be a script name other than Host";
        return false;
      }
      options->Name = value;
    } else if (option == L"--size") {
      if (!ParseSize(value, &options->Width, &options->Height)) {
        *error = L"--size takes WIDTHxHEIGHT, e.g. 640x480";
        return false;
      }
    } else {
      *error = L"unknown option " + option;
      return false;
    }
  }
  if (i >= argc) {
    *error = L"no script given";
    return false;
  }
  options->Script = argv[i++];
  options->Args.assign(argv + i, argv + argc);
  return true;
}

// Script text in UTF-16 (with BOM), UTF-8 (with or without BOM) or the ANSI code page.
bool ReadScript(const std::wstring& path, std::wstring* text, std::wstring* error) {
  HANDLE file = CreateFileW(path.c_str(), GENERIC_READ, FILE_SHARE_READ, nullptr, OPEN_EXISTING,
                            FILE_ATTRIBUTE_NORMAL, nullptr);
  if (file == INVALID_HANDLE_VALUE) {
    *error = L"cannot open " + path + L": " + HResultText(HRESULT_FROM_WIN32(GetLastError()));
    return false;
  }
  LARGE_INTEGER size;
  std::string bytes;
  // Files of 64 MiB or more are refused, which also keeps the size within the DWORD passed to
  // ReadFile and the int passed to MultiByteToWideChar.
  bool ok = GetFileSizeEx(file, &size) && size.QuadPart < (64 << 20);
  if (ok) {
    bytes.resize(static_cast<size_t>(size.QuadPart));
    DWORD read = 0;
    // An empty file skips ReadFile and yields empty text.
    ok = bytes.empty() ||
         (ReadFile(file, &bytes[0], static_cast<DWORD>(bytes.size()), &read, nullptr) &&
          read == bytes.size());
  }
  CloseHandle(file);
  if (!ok) {
    *error = L"cannot read " + path;
    return false;
  }
  // A UTF-16 little-endian BOM means the bytes are taken as wchar_t directly; an odd trailing byte
  // is dropped by the division.
  if (bytes.size() >= 2 && static_cast<unsigned char>(bytes[0]) == 0xFF &&
      static_cast<unsigned char>(bytes[1]) == 0xFE) {
    text->assign(reinterpret_cast<const wchar_t*>(bytes.data() + 2), (bytes.size() - 2) / 2);
    return true;
  }
  if (bytes.compare(0, 3, "\xEF\xBB\xBF") == 0)
    bytes.erase(0, 3);
  // A strict UTF-8 pass decides the code page: any invalid sequence returns 0 and the text is
  // decoded with the ANSI code page instead. An empty file also gives 0, but it stays UTF-8 and
  // ends as an empty string.
  int length = MultiByteToWideChar(CP_UTF8, MB_ERR_INVALID_CHARS, bytes.data(),
                                   static_cast<int>(bytes.size()), nullptr, 0);
  UINT codePage = length > 0 || bytes.empty() ? CP_UTF8 : CP_ACP;
  length = MultiByteToWideChar(codePage, 0, bytes.data(), static_cast<int>(bytes.size()), nullptr,
                               0);
  text->assign(static_cast<size_t>(length), L'\0');
  if (length)
    MultiByteToWideChar(codePage, 0, bytes.data(), static_cast<int>(bytes.size()), &(*text)[0],
                        length);
  return true;
}

// The container made by CAtlContainer::Place is the child window that WM_SIZE resizes here.
LRESULT CALLBACK HostWindowProc(HWND window, UINT message, WPARAM wparam, LPARAM lparam) {
  switch (message) {
    case WM_SIZE:
      // The container follows the client area; it passes the new rectangle on.
      if (HWND child = GetWindow(window, GW_CHILD))
        MoveWindow(child, 0, 0, LOWORD(lparam), HIWORD(lparam), TRUE);
      return 0;
    case WM_DESTROY:
      // Destroying the window at the end of RunHost posts WM_QUIT to this thread.
      PostQuitMessage(0);
      return 0;
  }
  return DefWindowProcW(window, message, wparam, lparam);
}

// Registers the class and shows a window whose client area is Width by Height. It returns null on
// failure and leaves GetLastError for the caller's message. RegisterClassW succeeds only once per
// class name, so this runs once per process.
HWND CreateHostWindow(const CHostOptions& options) {
  WNDCLASSW wc = {};
  wc.lpfnWndProc = HostWindowProc;
  wc.hInstance = GetModuleHandleW(nullptr);
  wc.hCursor = LoadCursor(nullptr, IDC_ARROW);
  wc.hbrBackground = reinterpret_cast<HBRUSH>(COLOR_WINDOW + 1);
  wc.lpszClassName = kWindowClass;
  if (!RegisterClassW(&wc))
    return nullptr;
  const DWORD style = WS_OVERLAPPEDWINDOW | WS_CLIPCHILDREN;
  RECT frame = {0, 0, options.Width, options.Height};
  // Grows the rectangle from client size to outer size, so a 640x480 client gets room for borders
  // and title bar.
  AdjustWindowRect(&frame, style, FALSE);
  std::wstring title = L"scripthost - " + options.Script;
  HWND window = CreateWindowExW(0, kWindowClass, title.c_str(), style, 0, 0,
                                frame.right - frame.left, frame.bottom - frame.top, nullptr,
                                nullptr, wc.hInstance, nullptr);
  if (window) {
    ShowWindow(window, SW_SHOWNORMAL);
    UpdateWindow(window);
  }
  return window;
}

// atl.dll has no import library for mingw; its container entry points are looked up.
class CAtlContainer {
 public:
  ~CAtlContainer() {
    if (m_module)
      FreeLibrary(m_module);
  }

  // Must succeed before Place: AtlAxWinInit registers the AtlAxWin window class, and m_getControl
  // is the entry point Place calls.
  bool Load(std::wstring* error) {
    m_module = LoadLibraryW(L"atl.dll");
    if (!m_module) {
      *error = L"cannot load atl.dll: " + HResultText(HRESULT_FROM_WIN32(GetLastError()));
      return false;
    }
    auto init = reinterpret_cast<BOOL(WINAPI*)()>(
        reinterpret_cast<void*>(GetProcAddress(m_module, "AtlAxWinInit")));
    m_getControl = reinterpret_cast<HRESULT(WINAPI*)(HWND, IUnknown**)>(
        reinterpret_cast<void*>(GetProcAddress(m_module, "AtlAxGetControl")));
    if (!init || !m_getControl) {
      *error = L"atl.dll lacks AtlAxWinInit or AtlAxGetControl";
      return false;
    }
    if (!init()) {
      *error = L"AtlAxWinInit failed";
      return false;
    }
    return true;
  }

  // The container window creates the control named by its window text.
  HRESULT Place(HWND parent, const CHostOptions& options, HWND* container, IUnknown** control) {
    // The container starts out filling the parent's client area; later resizes come through
    // HostWindowProc.
    RECT client;
    GetClientRect(parent, &client);
    *container = CreateWindowExW(0, L"AtlAxWin", options.Control.c_str(),
                                 WS_CHILD | WS_VISIBLE | WS_CLIPSIBLINGS, 0, 0, client.right,
                                 client.bottom, parent, nullptr, GetModuleHandleW(nullptr),
                                 nullptr);
    if (!*container)
      return HRESULT_FROM_WIN32(GetLastError());
    // A success without an interface pointer is turned into E_FAIL, so callers can rely on
    // *control being set when SUCCEEDED.
    HRESULT hr = m_getControl(*container, control);
    if (SUCCEEDED(hr) && !*control)
      hr = E_FAIL;
    return hr;
  }

 private:
  HMODULE m_module = nullptr;
  HRESULT(WINAPI* m_getControl)(HWND, IUnknown**) = nullptr;
};

// Why a control that the container could not show fails to be created.
std::wstring CreationFailure(const std::wstring& id) {
  // Runs only after Place failed. It repeats the steps itself to tell which one fails: resolving
  // the id, creating the object, or otherwise the hosting. The object made here is released when
  // object goes out of scope.
  CLSID clsid;
  // An id starting with a brace is read as a CLSID string, anything else as a ProgID; id is
  // non-empty because RunHost calls this only with a control given.
  HRESULT hr = id[0] == L'{' ? CLSIDFromString(id.c_str(), &clsid)
                             : CLSIDFromProgID(id.c_str(), &clsid);
  if (FAILED(hr))
    return L"unknown control " + id + L": " + HResultText(hr);
  CRef<IUnknown> object;
  hr = CoCreateInstance(clsid, nullptr, CLSCTX_INPROC_SERVER | CLSCTX_LOCAL_SERVER, IID_IUnknown,
                        object.OutVoid());
  if (FAILED(hr))
    return L"cannot create control " + id + L": " + HResultText(hr);
  return L"the container could not host control " + id;
}

// Returns a failure only when the engine cannot be created or set up. Parse and run errors are
// counted in run and still give S_OK, so RunHost maps them to exit code 1 rather than 2.
HRESULT RunScript(CHostRun& run, const std::wstring& text, IUnknown* control,
                  ITypeInfo* controlClass) {
  CLSID vbscript;
  HRESULT hr = CLSIDFromProgID(L"VBScript", &vbscript);
  CRef<IActiveScript> engine;
  CRef<IActiveScriptParse> parse;
  if (SUCCEEDED(hr))
    hr = CoCreateInstance(vbscript, nullptr, CLSCTX_INPROC_SERVER, IID_IActiveScript,
                          engine.OutVoid());
  if (SUCCEEDED(hr))
    hr = engine->QueryInterface(kIID_IActiveScriptParse, parse.OutVoid());
  if (FAILED(hr)) {
    PrintError(L"scripthost: no VBScript engine: " + HResultText(hr));
    return hr;
  }
  auto* host = new CHostObject(run);
  auto* site = new CScriptSite(run, host, control, controlClass);
  host->Release();
  hr = engine->SetScriptSite(site);
  // SetScriptSite gives the engine its own reference, so the creator's one is dropped here.
  site->Release();
  // The engine has its site before InitNew, and the named items are added only after it.
  if (SUCCEEDED(hr))
    hr = parse->InitNew();
  if (SUCCEEDED(hr))
    hr = engine->AddNamedItem(L"Host", SCRIPTITEM_ISVISIBLE);
  // The control's events are routed by our own sink, so the engine must not bind them too.
  if (SUCCEEDED(hr) && control)
    hr = engine->AddNamedItem(run.Options.Name.c_str(), SCRIPTITEM_ISVISIBLE);
  if (FAILED(hr)) {
    PrintError(L"scripthost: cannot set up the script engine: " + HResultText(hr));
    engine->Close();
    return hr;
  }
  // The run knows the engine only from here to DetachEngine, the span in which the script parses
  // and runs.
  run.AttachEngine(engine.Get());
  EXCEPINFO exception = {};
  HRESULT parsed = parse->ParseScriptText(text.c_str(), nullptr, nullptr, nullptr, 0, 0,
                                          SCRIPTTEXT_ISVISIBLE, nullptr, &exception);
  SysFreeString(exception.bstrSource);
  SysFreeString(exception.bstrDescription);
  SysFreeString(exception.bstrHelpFile);
  // Parsing only queues the global code; moving to the connected state runs it. A parse failure
  // skips that step and becomes the result.
  HRESULT ran = SUCCEEDED(parsed) ? engine->SetScriptState(SCRIPTSTATE_CONNECTED) : parsed;
  // The generic message is added only when the run has recorded no script error or failure yet, so
  // a run that already recorded one is not charged a second for the same stop.
  if (FAILED(ran) && run.ScriptErrors == 0 && run.Failures == 0)
    run.ScriptError(L"script error: the script did not run: " + HResultText(ran));
  run.DetachEngine();
  engine->Close();
  return S_OK;
}

// Steps run in a fixed order: read the script, load atl.dll only if a control is named, create the
// window, place the control and connect its events, run the script, then tear down in reverse.
// Host errors before the window exists return 2 at once; later ones set exitCode, so the teardown
// still runs.
int RunHost(const CHostOptions& options) {
  std::wstring text, error;
  if (!ReadScript(options.Script, &text, &error)) {
    PrintError(L"scripthost: " + error);
    return EXIT_HOST_ERROR;
  }
  CAtlContainer atl;
  if (!options.Control.empty() && !atl.Load(&error)) {
    PrintError(L"scripthost: " + error);
    return EXIT_HOST_ERROR;
  }
  CHostRun run(options);
  run.Window = CreateHostWindow(options);
  if (!run.Window) {
    PrintError(L"scripthost: cannot create the window: " +
               HResultText(HRESULT_FROM_WIN32(GetLastError())));
    return EXIT_HOST_ERROR;
  }

  int exitCode = EXIT_PASSED;
  HWND container = nullptr;
  CRef<IUnknown> control;
  CRef<ITypeInfo> controlClass;
  CEventSink* sink = nullptr;
  if (!options.Control.empty()) {
    HRESULT hr = atl.Place(run.Window, options, &container, control.Out());
    // A control that cannot be placed skips the script, but the teardown below still runs.
    if (FAILED(hr)) {
      PrintError(L"scripthost: " + CreationFailure(options.Control));
      exitCode = EXIT_HOST_ERROR;
    } else {
      run.Container = container;
      run.Control = control.Get();
      *controlClass.Out() = ControlClassInfo(control.Get());
      hr = CEventSink::Connect(control.Get(), options.Name, run, &sink);
      // Missing or failed event connections are only printed; the script still runs and the exit
      // code is unaffected.
      if (hr == S_FALSE)
        PrintLine(L"scripthost: " + options.Control + L" offers no events");
      else if (FAILED(hr))
        PrintLine(L"scripthost: cannot connect to the events of " + options.Control + L": " +
                  HResultText(hr));
    }
  }

  if (exitCode == EXIT_PASSED) {
    // The control paints before the script starts.
    run.Wait(0);
    if (FAILED(RunScript(run, text, control.Get(), controlClass.Get())))
      exitCode = EXIT_HOST_ERROR;
  }

  // Teardown goes sink, type info, run's control pointer, control, container, then window. The
  // sink is disconnected while the control is still held, and run.Control is cleared before the
  // reference behind it is released.
  if (sink) {
    sink->Disconnect();
    sink->Release();
  }
  controlClass.Reset();
  run.Control = nullptr;
  control.Reset();
  if (container)
    DestroyWindow(container);
  // Destroying the window posts WM_QUIT through HostWindowProc before the final run.Wait(0).
  DestroyWindow(run.Window);
  run.Wait(0);

  if (exitCode == EXIT_PASSED) {
    // Any script error or Host failure makes the run fail with exit code 1, however many checks
    // passed.
    if (run.ScriptErrors || run.Failures) {
      exitCode = EXIT_FAILED;
      PrintLine(L"scripthost: FAILED: " + std::to_wstring(run.Failures) + L" failure(s), " +
                std::to_wstring(run.ScriptErrors) + L" script error(s), " +
                std::to_wstring(run.Checks) + L" check(s)");
    } else {
      PrintLine(L"scripthost: passed: " + std::to_wstring(run.Checks) + L" check(s)");
    }
  }
  return exitCode;
}

}  // namespace

// main takes no arguments; the wide command line is split here with CommandLineToArgvW.
int main() {
  int argc = 0;
  wchar_t** argv = CommandLineToArgvW(GetCommandLineW(), &argc);
  if (!argv) {
    PrintError(L"scripthost: cannot read the command line");
    return EXIT_HOST_ERROR;
  }
  CHostOptions options;
  std::wstring error;
  bool parsed = ParseOptions(argc, argv, &options, &error);
  // The parsed strings were copied into std::wstring values, so the argument array can be freed
  // before they are used.
  LocalFree(argv);
  if (!parsed) {
    PrintError(L"scripthost: " + error);
    PrintError(kUsage);
    return EXIT_HOST_ERROR;
  }
  // In-place activation needs OLE, not only COM, on this thread.
  HRESULT hr = OleInitialize(nullptr);
  if (FAILED(hr)) {
    PrintError(L"scripthost: OleInitialize failed: " + HResultText(hr));
    return EXIT_HOST_ERROR;
  }
  int exitCode = RunHost(options);
  // RunHost returns only after releasing its own references, so OLE is shut down last.
  OleUninitialize();
  return exitCode;
}
