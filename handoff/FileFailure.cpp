/*
 * Formats a failed file operation and its Win32 error, with the system's text for that error, into
 * one debug-output line.
 */
#include "FileFailure.h"

#include <windows.h>

#include <cstdio>

void ReportFileFailure(const char* module, const char* action, const std::string& path, unsigned long error)
{
    char text[256] = {};
    const DWORD length = ::FormatMessageA(FORMAT_MESSAGE_FROM_SYSTEM | FORMAT_MESSAGE_IGNORE_INSERTS, nullptr, error,
                                          0, text, sizeof(text), nullptr);
    // FormatMessageA returns 0 on failure, leaving the cause empty and the parentheses out; the
    // trimming turns "Access is denied.\r\n" into "Access is denied".
    std::string cause(text, length);
    while (!cause.empty() && (cause.back() == '\n' || cause.back() == '\r' || cause.back() == ' ' || cause.back() == '.'))
        cause.pop_back();
    char number[32];
    std::snprintf(number, sizeof(number), "%lu", error);
    const std::string line = std::string("scanner: ") + module + ": cannot " + action + " " + path + ": Win32 error " +
                             number + (cause.empty() ? std::string() : " (" + cause + ")") + "\n";
    ::OutputDebugStringA(line.c_str());
}
