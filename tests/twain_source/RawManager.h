// Wine's TWAIN_32.DLL driven directly, as an application does, for tests of the manager
// and of the virtual scanner: a window, the library by ordinal 1, one application identity.
#pragma once

#include "twain.h"

#include <windows.h>

#include <cstring>
#include <vector>

// Only Wine's ntdll exports wine_get_version, so its presence tells the tests they run under Wine.
inline bool RunningUnderWine() {
  HMODULE ntdll = GetModuleHandleA("ntdll.dll");
  return ntdll && GetProcAddress(ntdll, "wine_get_version");
}

class TestWindow {
 public:
  // Every instance registers the same class; a repeat registration fails, but the class already
  // exists, so CreateWindowA still works.
  TestWindow() {
    WNDCLASSA wc = {};
    wc.lpfnWndProc = DefWindowProcA;
    wc.hInstance = GetModuleHandleA(nullptr);
    wc.lpszClassName = "VirtualScannerTestWindow";
    RegisterClassA(&wc);
    handle = CreateWindowA(wc.lpszClassName, "scanner test", WS_OVERLAPPEDWINDOW, 0, 0, 300, 200,
                           nullptr, nullptr, wc.hInstance, nullptr);
  }
  ~TestWindow() { DestroyWindow(handle); }
  TestWindow(const TestWindow&) = delete;
  TestWindow& operator=(const TestWindow&) = delete;
  HWND handle;
};

class RawManager {
 public:
  RawManager() {
    // Each instance holds its own reference to the library; the destructor drops it, so the next
    // RawManager can load it afresh.
    module_ = LoadLibraryA("TWAIN_32.DLL");
    // The entry point is found by ordinal 1; entry_ stays null when loading or lookup fails, and
    // Call must not be used then.
    if (module_)
      entry_ = reinterpret_cast<DSMENTRYPROC>(
          reinterpret_cast<void (*)(void)>(GetProcAddress(module_, MAKEINTRESOURCEA(1))));
    std::memset(&app_, 0, sizeof app_);
    app_.ProtocolMajor = 1;
    app_.ProtocolMinor = 9;
    app_.SupportedGroups = DG_CONTROL | DG_IMAGE;
    std::strcpy(app_.Manufacturer, "Tests");
    std::strcpy(app_.ProductFamily, "Tests");
    std::strcpy(app_.ProductName, "Scanner test");
  }
  ~RawManager() {
    if (module_) FreeLibrary(module_);
  }
  RawManager(const RawManager&) = delete;
  RawManager& operator=(const RawManager&) = delete;

  bool Loaded() const { return entry_ != nullptr; }
  // Every call names app_ as the origin.
  TW_UINT16 Call(pTW_IDENTITY dest, TW_UINT32 dg, TW_UINT16 dat, TW_UINT16 msg, TW_MEMREF data) {
    return entry_(&app_, dest, dg, dat, msg, data);
  }
  // The DAT_STATUS return code is ignored; on failure the zeroed status gives condition 0.
  TW_UINT16 Condition(pTW_IDENTITY dest = nullptr) {
    TW_STATUS status = {};
    Call(dest, DG_CONTROL, DAT_STATUS, MSG_GET, &status);
    return status.ConditionCode;
  }
  std::vector<TW_IDENTITY> Sources(TW_UINT16* endCode) {
    std::vector<TW_IDENTITY> sources;
    TW_IDENTITY identity = {};
    TW_UINT16 rc = Call(nullptr, DG_CONTROL, DAT_IDENTITY, MSG_GETFIRST, &identity);
    // The 1000 limit ends a list that never reports an end; endCode is then TWRC_SUCCESS.
    while (rc == TWRC_SUCCESS && sources.size() < 1000) {
      sources.push_back(identity);
      rc = Call(nullptr, DG_CONTROL, DAT_IDENTITY, MSG_GETNEXT, &identity);
    }
    *endCode = rc;
    return sources;
  }

  HMODULE module_ = nullptr;
  DSMENTRYPROC entry_ = nullptr;
  TW_IDENTITY app_;
};
