// A window's client area, children included, written to a 24-bit BMP file.
#pragma once
#include <windows.h>

#include <string>

HRESULT WriteClientScreenshot(HWND window, const std::wstring& path, std::wstring* reason);
