#include "DebugLine.h"

#include <windows.h>

#include <algorithm>
#include <atomic>
#include <cstdarg>
#include <cstdio>
#include <cstring>
#include <exception>
#include <mutex>

namespace {

// The buffer a reader of the debug output shares with every writer of the desktop: the
// writer's process id, then the text and its NUL. A line always fits whole.
constexpr DWORD kBufferBytes = 4096;
static_assert(DEBUG_LINE_MAX_LENGTH <= kBufferBytes - sizeof(DWORD) - 1, "a line fits the buffer");

// A reader that has ended leaves its section and events behind for as long as any writer
// holds them, and a writer of another program may wait for such a reader while it holds the
// writers' turn. So this process waits a moment for the turn and for the reader to free the
// buffer; when either does not come, the line is dropped and the process writes nothing for
// a while and lets the section go.
constexpr DWORD kTurnWaitMs = 100;
constexpr DWORD kReaderWaitMs = 50;
constexpr DWORD kQuietMs = 1000;
std::atomic<DWORD> g_quietUntil{0};

bool IsQuiet()
{
    const DWORD until = g_quietUntil.load();
    return until != 0 && static_cast<LONG>(until - ::GetTickCount()) > 0;
}

void KeepQuiet()
{
    g_quietUntil = (::GetTickCount() + kQuietMs) | 1;
}

// The threads of this process write one after the other, each waiting its turn here rather
// than against the other programs' writers.
std::mutex g_processTurn;

// A kernel handle, closed on leaving scope.
class CHandle {
public:
    explicit CHandle(HANDLE handle) : m_handle(handle) {}
    ~CHandle()
    {
        if (m_handle != NULL)
            ::CloseHandle(m_handle);
    }
    CHandle(const CHandle&) = delete;
    CHandle& operator=(const CHandle&) = delete;
    HANDLE Get() const { return m_handle; }
    explicit operator bool() const { return m_handle != NULL; }

private:
    HANDLE m_handle;
};

// A view of the reader's buffer, unmapped on leaving scope; NULL when the section is not
// the buffer's size.
class CBufferView {
public:
    explicit CBufferView(HANDLE section) : m_view(::MapViewOfFile(section, FILE_MAP_WRITE, 0, 0, kBufferBytes)) {}
    ~CBufferView()
    {
        if (m_view != nullptr)
            ::UnmapViewOfFile(m_view);
    }
    CBufferView(const CBufferView&) = delete;
    CBufferView& operator=(const CBufferView&) = delete;
    explicit operator bool() const { return m_view != nullptr; }

    void Put(const char* text, size_t length)
    {
        char* buffer = static_cast<char*>(m_view);
        const DWORD processId = ::GetCurrentProcessId();
        std::memcpy(buffer, &processId, sizeof(processId));
        std::memcpy(buffer + sizeof(processId), text, length);
        buffer[sizeof(processId) + length] = '\0';
    }

private:
    void* m_view;
};

// The mutex "DBWinMutex" the desktop's writers take in turn, made by the first writer that
// needs it; NULL when it can be neither made nor opened, and writers then go without it.
HANDLE WritersMutex()
{
    static const HANDLE mutex = [] {
        const HANDLE made = ::CreateMutexExA(NULL, "DBWinMutex", 0, SYNCHRONIZE | MUTEX_MODIFY_STATE);
        return made != NULL ? made : ::OpenMutexA(SYNCHRONIZE, FALSE, "DBWinMutex");
    }();
    return mutex;
}

// The writers' turn, taken within a moment or not at all, given back on leaving scope.
class CWritersTurn {
public:
    CWritersTurn() : m_mutex(WritersMutex())
    {
        if (m_mutex == NULL)
            return;
        // A mutex abandoned by a writer that ended is this thread's now; the buffer it may
        // have left half written is written anew.
        const DWORD wait = ::WaitForSingleObject(m_mutex, kTurnWaitMs);
        m_owned = wait == WAIT_OBJECT_0 || wait == WAIT_ABANDONED;
    }
    ~CWritersTurn()
    {
        if (m_owned)
            ::ReleaseMutex(m_mutex);
    }
    CWritersTurn(const CWritersTurn&) = delete;
    CWritersTurn& operator=(const CWritersTurn&) = delete;

    bool IsTaken() const { return m_mutex == NULL || m_owned; }

private:
    HANDLE m_mutex;
    bool m_owned = false;
};

// The text to the reader that holds the section, as every writer of the desktop hands it
// over: in the writers' turn, once the reader has freed the buffer; then the reader is told.
void WriteToReader(const char* text, size_t length)
{
    std::lock_guard<std::mutex> processTurn(g_processTurn);
    if (IsQuiet())
        return;
    CHandle section(::OpenFileMappingA(FILE_MAP_WRITE, FALSE, "DBWIN_BUFFER"));
    if (!section)
        return;
    CHandle bufferReady(::OpenEventA(SYNCHRONIZE, FALSE, "DBWIN_BUFFER_READY"));
    CHandle dataReady(::OpenEventA(EVENT_MODIFY_STATE, FALSE, "DBWIN_DATA_READY"));
    CBufferView view(section.Get());
    if (!bufferReady || !dataReady || !view)
        return;
    CWritersTurn turn;
    if (!turn.IsTaken() || ::WaitForSingleObject(bufferReady.Get(), kReaderWaitMs) != WAIT_OBJECT_0) {
        KeepQuiet();
        return;
    }
    view.Put(text, length);
    ::SetEvent(dataReady.Get());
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
        // A debugger takes the line from the exception OutputDebugString raises.
        if (::IsDebuggerPresent())
            ::OutputDebugStringA(m_text);
        else
            WriteToReader(m_text, m_length);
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
