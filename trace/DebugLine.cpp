#include "DebugLine.h"

#include <windows.h>

#include <algorithm>
#include <atomic>
#include <cstdarg>
#include <cstdio>
#include <cstring>
#include <exception>

namespace {

// A reader of the debug output that has ended leaves its section and events behind for as
// long as any writer holds them, and OutputDebugString waits ten seconds for such a reader
// to take each line. So a line is written only when the reader takes the buffer within a
// moment; otherwise this process writes nothing for a while and lets the section go.
constexpr DWORD kReaderWaitMs = 50;
constexpr DWORD kQuietMs = 1000;
std::atomic<DWORD> g_quietUntil{0};

bool IsQuiet()
{
    const DWORD until = g_quietUntil.load();
    return until != 0 && static_cast<LONG>(until - ::GetTickCount()) > 0;
}

// TRUE when a debugger listens, or when the reader's buffer is free now (it is given back
// at once, for OutputDebugString to take).
bool IsLineTaken()
{
    if (::IsDebuggerPresent())
        return true;
    HANDLE ready = ::OpenEventA(SYNCHRONIZE | EVENT_MODIFY_STATE, FALSE, "DBWIN_BUFFER_READY");
    if (ready == NULL)
        return false;
    const bool free = ::WaitForSingleObject(ready, kReaderWaitMs) == WAIT_OBJECT_0;
    if (free)
        ::SetEvent(ready);
    else
        g_quietUntil = (::GetTickCount() + kQuietMs) | 1;
    ::CloseHandle(ready);
    return free;
}

// The caller's last error, back in place when a line has been written.
class CLastErrorKeeper {
public:
    CLastErrorKeeper() : m_error(::GetLastError()) {}
    ~CLastErrorKeeper() { ::SetLastError(m_error); }
    CLastErrorKeeper(const CLastErrorKeeper&) = delete;
    CLastErrorKeeper& operator=(const CLastErrorKeeper&) = delete;

private:
    DWORD m_error;
};

// A line under construction; appends stop at the length limit.
class CLineText {
public:
    void Append(const char* text) { AppendFormatted("%s", text); }

    void AppendFormatted(const char* format, ...) __attribute__((format(gnu_printf, 2, 3)))
    {
        va_list args;
        va_start(args, format);
        AppendArgs(format, args);
        va_end(args);
    }

    void AppendArgs(const char* format, va_list args)
    {
        // __mingw_vsnprintf keeps the C99 conventions (%zu, %lld) whatever the C run time.
        const int written = __mingw_vsnprintf(m_text + m_length, sizeof(m_text) - m_length, format, args);
        if (written > 0)
            m_length = std::min(m_length + static_cast<size_t>(written), DEBUG_LINE_MAX_LENGTH - 1);
    }

    void Write()
    {
        m_text[m_length++] = '\n';
        m_text[m_length] = '\0';
        if (IsLineTaken())
            ::OutputDebugStringA(m_text);
    }

private:
    // Room for DEBUG_LINE_MAX_LENGTH characters with the newline, and the terminating NUL.
    char m_text[DEBUG_LINE_MAX_LENGTH + 1] = {};
    size_t m_length = 0;
};

void AppendWin32Error(CLineText& line, DWORD error)
{
    char text[512];
    DWORD length = ::FormatMessageA(FORMAT_MESSAGE_FROM_SYSTEM | FORMAT_MESSAGE_IGNORE_INSERTS, NULL, error, 0,
                                    text, sizeof(text), NULL);
    while (length > 0 && (text[length - 1] == '\r' || text[length - 1] == '\n' || text[length - 1] == ' ' ||
                          text[length - 1] == '.'))
        --length;
    text[length] = '\0';
    if (length > 0)
        line.AppendFormatted(": Win32 error %lu (%s)", error, text);
    else
        line.AppendFormatted(": Win32 error %lu", error);
}

// The text of the exception being handled.
const char* CaughtText()
{
    try {
        throw;
    } catch (const std::exception& e) {
        return e.what();
    } catch (...) {
        return "unknown exception";
    }
}

void BeginLine(CLineText& line, const char* module, const char* format, va_list args)
{
    line.Append(DEBUG_LINE_PREFIX);
    line.Append(module);
    line.Append(": ");
    line.AppendArgs(format, args);
}

// One whole line: the prefix, the module and the caller's cause, then what the kind of
// line adds after it.
template <typename AddTail>
void WriteLine(const char* module, const char* format, va_list args, AddTail addTail)
{
    CLastErrorKeeper keeper;
    CLineText line;
    BeginLine(line, module, format, args);
    addTail(line);
    line.Write();
}

}  // namespace

bool IsDebugOutputListened()
{
    if (::IsDebuggerPresent())
        return true;
    if (IsQuiet())
        return false;
    CLastErrorKeeper keeper;
    HANDLE section = ::OpenFileMappingA(FILE_MAP_READ, FALSE, "DBWIN_BUFFER");
    if (section == NULL)
        return false;
    ::CloseHandle(section);
    return true;
}

void DebugLine(const char* module, const char* format, ...)
{
    if (!IsDebugOutputListened())
        return;
    va_list args;
    va_start(args, format);
    WriteLine(module, format, args, [](CLineText&) {});
    va_end(args);
}

void DebugLineWin32(const char* module, unsigned long error, const char* format, ...)
{
    if (!IsDebugOutputListened())
        return;
    va_list args;
    va_start(args, format);
    WriteLine(module, format, args, [error](CLineText& line) { AppendWin32Error(line, error); });
    va_end(args);
}

void DebugLineCaught(const char* module, const char* format, ...)
{
    if (!IsDebugOutputListened())
        return;
    va_list args;
    va_start(args, format);
    WriteLine(module, format, args, [](CLineText& line) { line.AppendFormatted(": %s", CaughtText()); });
    va_end(args);
}
