// Real mouse and keyboard input for the hosted control, sent with SendInput so it
// takes the path a user's input takes: the system queue, hit-testing, capture, focus,
// double-click detection and TranslateMessage.
#pragma once
#include <windows.h>

#include <string>

enum class MouseAction { Down, Move, Up, DoubleClick };
enum class MouseButton { Left, Right };

// Moves the pointer to `point`, in the client coordinates of `control`, and does
// `action` there; the messages go to whatever window is under the point (or has the
// capture), as for a real pointer. The point must be on the screen and on the host's
// own windows. The top-level window is made the foreground window first; the focus is
// left to the control.
HRESULT SendMouse(HWND control, POINT point, MouseAction action, MouseButton button,
                  std::wstring* reason);

// Presses and/or releases the virtual key `vk`. The top-level window is made the
// foreground window, and the focus stays where it is when it is inside `control`;
// otherwise it goes to the deepest visible, enabled child of `control` at its centre
// (`control` itself when it has none there).
HRESULT SendKey(HWND control, WORD vk, bool down, bool up, std::wstring* reason);
