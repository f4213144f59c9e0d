// Console output of the scripted host: every line is flushed at once, so a test log
// shows it even when the host is stopped.
#pragma once
#include <windows.h>

#include <string>

void PrintLine(const std::wstring& text);
void PrintError(const std::wstring& text);
std::wstring HResultText(HRESULT hr);
std::wstring Utf8ToWide(const std::string& text);
