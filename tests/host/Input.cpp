/*
 * Turns script pointer and key requests into SendInput events. Both entry points first make the
 * control's top-level window the foreground one; the mouse path then maps the client point to the
 * screen, checks that it is on the primary screen and over the host's own window, sends absolute
 * moves with button flags and confirms where the pointer landed. The key path moves the focus into
 * the control when it is elsewhere and sends a key-down and/or key-up with the scan code and the
 * extended flag. Each failure returns an HRESULT and sets *reason.
 */
#include "Input.h"

#include "Output.h"

namespace {

HRESULT LastError() {
  DWORD code = GetLastError();
  // Falls back to E_FAIL when no error code was set, since HRESULT_FROM_WIN32(0) would be S_OK and
  // read as success.
  return code ? HRESULT_FROM_WIN32(code) : E_FAIL;
}

std::wstring PointText(POINT point) {
  return L"(" + std::to_wstring(point.x) + L", " + std::to_wstring(point.y) + L")";
}

// Input goes to the foreground window's thread, so the host's window must be it.
HRESULT MakeForeground(HWND control, std::wstring* reason) {
  if (!IsWindowVisible(control)) {
    *reason = L"the control's window is not visible (a hidden form takes no input)";
    return E_FAIL;
  }
  // SetForegroundWindow may be refused, so the foreground window is checked again afterwards
  // instead of trusting the call.
  HWND top = GetAncestor(control, GA_ROOT);
  if (GetForegroundWindow() != top)
    SetForegroundWindow(top);
  if (GetForegroundWindow() != top) {
    *reason = L"the host's window could not be made the foreground window";
    return E_FAIL;
  }
  return S_OK;
}

// An absolute coordinate in 0..65535 for `pixel` on a screen `size` pixels wide: the
// middle of the pixel's span, so that both truncating and rounding back to pixels
// give `pixel` again.
LONG Normalised(LONG pixel, int size) {
  // Example: on a 1920-pixel-wide screen, pixel 0 gives 65536 / 3840 = 17 and pixel 1919 gives
  // 3839 * 65536 / 3840 = 65518, each the middle of its pixel's span.
  return static_cast<LONG>((static_cast<long long>(2 * pixel + 1) * 65536) / (2LL * size));
}

INPUT MouseInput(POINT screen, DWORD buttonFlags) {
  INPUT input = {};
  input.type = INPUT_MOUSE;
  input.mi.dx = Normalised(screen.x, GetSystemMetrics(SM_CXSCREEN));
  input.mi.dy = Normalised(screen.y, GetSystemMetrics(SM_CYSCREEN));
  // MOVE is set on every event, so each action first puts the pointer on the point before pressing
  // or releasing.
  input.mi.dwFlags = MOUSEEVENTF_ABSOLUTE | MOUSEEVENTF_MOVE | buttonFlags;
  return input;
}

// These keys need KEYEVENTF_EXTENDEDKEY to be told apart from keys sharing their scan code;
// without it, for example, the left arrow would read as keypad 4.
bool IsExtendedKey(WORD vk) {
  switch (vk) {
    case VK_PRIOR: case VK_NEXT: case VK_END: case VK_HOME:
    case VK_LEFT: case VK_UP: case VK_RIGHT: case VK_DOWN:
    case VK_INSERT: case VK_DELETE: case VK_DIVIDE: case VK_NUMLOCK:
    case VK_RCONTROL: case VK_RMENU: case VK_LWIN: case VK_RWIN: case VK_APPS:
    case VK_SNAPSHOT:
      return true;
  }
  return false;
}

bool IsInside(HWND control, HWND window) {
  // The control's window itself counts as inside; a null focus never does.
  return window && (window == control || IsChild(control, window));
}

// The deepest visible, enabled child of `window` at `point` (client coordinates).
HWND DeepestChildAt(HWND window, POINT point) {
  for (;;) {
    // Each pass goes one level down, remapping the point into the child's client coordinates; it
    // ends when no child, or only `window` itself, lies at the point.
    HWND child = ChildWindowFromPointEx(window, point, CWP_SKIPINVISIBLE | CWP_SKIPDISABLED |
                                                           CWP_SKIPTRANSPARENT);
    if (!child || child == window)
      return window;
    MapWindowPoints(window, child, &point, 1);
    window = child;
  }
}

HRESULT Send(INPUT* inputs, UINT count, std::wstring* reason) {
  // SendInput can fail without setting an error code, so an older code is cleared to keep it out
  // of the reason.
  SetLastError(0);
  if (SendInput(count, inputs, sizeof(INPUT)) != count) {
    *reason = L"SendInput failed: " + HResultText(LastError());
    return E_FAIL;
  }
  return S_OK;
}

}  // namespace

HRESULT SendMouse(HWND control, POINT point, MouseAction action, MouseButton button,
                  std::wstring* reason) {
  HRESULT hr = MakeForeground(control, reason);
  if (FAILED(hr))
    return hr;
  POINT screen = point;
  // Only the primary screen is accepted, since the normalised coordinates are scaled to
  // SM_CXSCREEN by SM_CYSCREEN.
  ClientToScreen(control, &screen);
  const int width = GetSystemMetrics(SM_CXSCREEN), height = GetSystemMetrics(SM_CYSCREEN);
  if (screen.x < 0 || screen.y < 0 || screen.x >= width || screen.y >= height) {
    *reason = PointText(point) + L" is at " + PointText(screen) +
              L" on the screen, outside the primary screen of " + std::to_wstring(width) +
              L"x" + std::to_wstring(height);
    return E_INVALIDARG;
  }
  // Another program's window over the point would take the input instead.
  if (GetAncestor(WindowFromPoint(screen), GA_ROOT) != GetAncestor(control, GA_ROOT)) {
    *reason = PointText(point) + L" is at " + PointText(screen) +
              L" on the screen, where a window other than the host's lies";
    return E_FAIL;
  }
  const bool left = button == MouseButton::Left;
  const DWORD down = left ? MOUSEEVENTF_LEFTDOWN : MOUSEEVENTF_RIGHTDOWN;
  const DWORD up = left ? MOUSEEVENTF_LEFTUP : MOUSEEVENTF_RIGHTUP;
  // Four events at most: a double click is down, up, down, up at one point, and the second down
  // within the double-click time makes the system report a double click.
  INPUT inputs[4];
  UINT count = 0;
  switch (action) {
    case MouseAction::Down:
      inputs[count++] = MouseInput(screen, down);
      break;
    case MouseAction::Move:
      inputs[count++] = MouseInput(screen, 0);
      break;
    case MouseAction::Up:
      inputs[count++] = MouseInput(screen, up);
      break;
    case MouseAction::DoubleClick:
      for (int click = 0; click < 2; ++click) {
        inputs[count++] = MouseInput(screen, down);
        inputs[count++] = MouseInput(screen, up);
      }
      break;
  }
  if (FAILED(hr = Send(inputs, count, reason)))
    return hr;
  // A pointer off by a pixel would make every coordinate check downstream meaningless.
  POINT landed;
  // When GetCursorPos fails the landing check is skipped rather than failing the call.
  if (GetCursorPos(&landed) && (landed.x != screen.x || landed.y != screen.y)) {
    *reason = L"the pointer landed at " + PointText(landed) + L" on the screen instead of " +
              PointText(screen);
    return E_FAIL;
  }
  return S_OK;
}

HRESULT SendKey(HWND control, WORD vk, bool down, bool up, std::wstring* reason) {
  HRESULT hr = MakeForeground(control, reason);
  if (FAILED(hr))
    return hr;
  // The focus moves only when it is outside the control, so a child focused earlier, for instance
  // by a click, keeps receiving the keys.
  if (!IsInside(control, GetFocus())) {
    RECT client;
    GetClientRect(control, &client);
    // Example: a 640x480 client area aims at (320, 240) and focuses whatever visible, enabled
    // child lies there, else the control's window.
    SetFocus(DeepestChildAt(control, POINT{client.right / 2, client.bottom / 2}));
    if (!IsInside(control, GetFocus())) {
      *reason = L"the control's window did not take the focus";
      return E_FAIL;
    }
  }
  INPUT inputs[2] = {};
  UINT count = 0;
  const DWORD extended = IsExtendedKey(vk) ? KEYEVENTF_EXTENDEDKEY : 0;
  // Sent along with the virtual key so that the key messages carry the key's real scan code in
  // lParam.
  const WORD scan = static_cast<WORD>(MapVirtualKeyW(vk, MAPVK_VK_TO_VSC));
  // When both are asked for, down and up go in one SendInput call, so no other input is
  // interleaved between them.
  if (down) {
    inputs[count].type = INPUT_KEYBOARD;
    inputs[count].ki.wVk = vk;
    inputs[count].ki.wScan = scan;
    inputs[count++].ki.dwFlags = extended;
  }
  if (up) {
    inputs[count].type = INPUT_KEYBOARD;
    inputs[count].ki.wVk = vk;
    inputs[count].ki.wScan = scan;
    inputs[count++].ki.dwFlags = extended | KEYEVENTF_KEYUP;
  }
  return Send(inputs, count, reason);
}
