// Lines of debug output at the seams of the control, the bridge program and the libraries
// they build on, worded as libtiff words its messages: "scanner: <module>: <cause>\n".
// A line is formatted and written only while a debugger or a reader of the debug output (a
// program that holds the "DBWIN_BUFFER" section) is there; otherwise a call costs one look-up
// of that section and writes nothing. A line goes to a debugger through OutputDebugString,
// to a reader straight into its buffer, in the turn of the "DBWinMutex" every writer of the
// desktop shares. When the turn does not come within 100 ms or the reader does not free its
// buffer within 50 ms (a reader that has ended, or a writer stuck waiting for one), the line
// is dropped and the process writes none for a second. Every call keeps the caller's last
// Win32 error, may be made from any thread and never throws. Lines are cut at
// DEBUG_LINE_MAX_LENGTH characters.
#ifndef SCANNER_TRACE_DEBUGLINE_H
#define SCANNER_TRACE_DEBUGLINE_H

#include <cstddef>

constexpr char DEBUG_LINE_PREFIX[] = "scanner: ";
constexpr size_t DEBUG_LINE_MAX_LENGTH = 2047;

// TRUE while a debugger or a debug-output reader listens.
bool IsDebugOutputListened();

// prefix, module, ": ", the cause formatted with the C99 printf conventions, a newline.
void DebugLine(const char* module, const char* format, ...) __attribute__((format(gnu_printf, 2, 3)));

// The same, with ": Win32 error <error> (<the system's text for it>)" after the cause.
void DebugLineWin32(const char* module, unsigned long error, const char* format, ...)
    __attribute__((format(gnu_printf, 3, 4)));

// Inside a catch block only: the same, with ": <the exception's what()>" after the cause
// ("unknown exception" for one that is not a std::exception).
void DebugLineCaught(const char* module, const char* format, ...) __attribute__((format(gnu_printf, 2, 3)));

#endif
