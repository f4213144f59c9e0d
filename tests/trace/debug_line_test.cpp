// The debug-output lines: nothing at all is written while nobody listens (not even the
// exception OutputDebugString raises), and a reader of the debug output gets each line
// whole, in its fixed form, with the values the caller formatted, the Win32 error's text,
// cut at the length limit, from several threads at once; the caller's last error survives.
#include <gtest/gtest.h>
#include <windows.h>

#include <memory>
#include <stdexcept>
#include <string>
#include <thread>
#include <vector>

#include "DebugLine.h"
#include "DebugOutputReader.h"

namespace {

// Counts the exceptions OutputDebugString raises in this process, before any handler.
class CDebugStringCounter {
public:
    CDebugStringCounter() : m_handler(AddVectoredExceptionHandler(1, &CDebugStringCounter::Count)) { s_count = 0; }
    ~CDebugStringCounter() { RemoveVectoredExceptionHandler(m_handler); }
    long Count() const { return s_count; }

private:
    static LONG CALLBACK Count(EXCEPTION_POINTERS* pointers)
    {
        if (pointers->ExceptionRecord->ExceptionCode == DBG_PRINTEXCEPTION_C)
            ++s_count;
        return EXCEPTION_CONTINUE_SEARCH;
    }
    static inline volatile long s_count = 0;
    PVOID m_handler;
};

// Writers of other processes may still hold the section of a reader that has ended.
bool SectionGone(DWORD ms)
{
    const DWORD start = GetTickCount();
    for (;;) {
        HANDLE section = OpenFileMappingA(FILE_MAP_READ, FALSE, "DBWIN_BUFFER");
        if (section == NULL)
            return true;
        CloseHandle(section);
        if (GetTickCount() - start > ms)
            return false;
        Sleep(50);
    }
}

TEST(DebugLine, NothingIsWrittenWhileNobodyListens)
{
    ASSERT_FALSE(IsDebuggerPresent());
    ASSERT_TRUE(SectionGone(30000)) << "the section of the debug output stays";
    ASSERT_FALSE(IsDebugOutputListened());
    CDebugStringCounter counter;
    OutputDebugStringA("the counter sees a debug string\n");
    ASSERT_EQ(counter.Count(), 1) << "the exception of OutputDebugString is not seen here";

    try {
        throw 3;
    } catch (...) {
        SetLastError(ERROR_ACCESS_DENIED);
        DebugLineCaught("module", "cause %d", 3);
        DebugLine("module", "cause %d", 1);
        DebugLineWin32("module", ERROR_PATH_NOT_FOUND, "cause %s", "two");
        EXPECT_EQ(GetLastError(), DWORD(ERROR_ACCESS_DENIED));
    }
    EXPECT_EQ(counter.Count(), 1);
}

class DebugLineRead : public ::testing::Test {
protected:
    void SetUp() override { ASSERT_TRUE(reader.IsReading()) << "the debug output cannot be read"; }

    std::vector<std::string> OwnLines() const { return reader.LinesOf(GetCurrentProcessId()); }

    CDebugOutputReader reader;
};

TEST_F(DebugLineRead, OneLineInTheFixedFormKeepingTheLastError)
{
    EXPECT_TRUE(IsDebugOutputListened());
    CDebugStringCounter counter;
    SetLastError(ERROR_SHARING_VIOLATION);
    DebugLine("twain", "DG_CONTROL/DAT_IDENTITY/MSG_OPENDS -> %s", "TWRC_SUCCESS");
    EXPECT_EQ(GetLastError(), DWORD(ERROR_SHARING_VIOLATION));
    EXPECT_EQ(counter.Count(), 0) << "the line went through OutputDebugString, not into the reader's buffer";
    EXPECT_EQ(OwnLines(), std::vector<std::string>{"scanner: twain: DG_CONTROL/DAT_IDENTITY/MSG_OPENDS -> TWRC_SUCCESS\n"});
}

TEST_F(DebugLineRead, ValuesInTheCFormats)
{
    struct Case {
        std::string expected;
        void (*write)();
    };
    const Case cases[] = {
        {"scanner: m: 1099511627776 bytes\n", [] { DebugLine("m", "%zu bytes", size_t(1) << 40); }},
        {"scanner: m: -9000000000 at 0x2a\n", [] { DebugLine("m", "%lld at 0x%x", -9000000000LL, 42u); }},
        {"scanner: m: \"C:\\temp\\Br12\" 50%\n", [] { DebugLine("m", "\"%s\" 50%%", "C:\\temp\\Br12"); }},
        {"scanner: m: 2.50 inch\n", [] { DebugLine("m", "%.2f inch", 2.5); }},
    };
    for (const Case& c : cases) {
        reader.Clear();
        c.write();
        EXPECT_EQ(OwnLines(), std::vector<std::string>{c.expected});
    }
}

TEST_F(DebugLineRead, Win32ErrorWithTheSystemText)
{
    SetLastError(ERROR_INVALID_HANDLE);
    DebugLineWin32("Save", ERROR_PATH_NOT_FOUND, "cannot create \"%s\"", "C:\\missing\\a.png");
    EXPECT_EQ(GetLastError(), DWORD(ERROR_INVALID_HANDLE));
    // An error of an application's own range has no system text.
    DebugLineWin32("Save", 0x20000001ul, "cannot write");
    const std::vector<std::string> lines = OwnLines();
    ASSERT_EQ(lines.size(), 2u);
    const std::string head = "scanner: Save: cannot create \"C:\\missing\\a.png\": Win32 error 3 (";
    EXPECT_EQ(lines[0].compare(0, head.size(), head), 0) << lines[0];
    EXPECT_GT(lines[0].size(), head.size() + 3) << "no text of the error: " << lines[0];
    EXPECT_EQ(lines[0].substr(lines[0].size() - 2), ")\n") << lines[0];
    EXPECT_EQ(lines[0].find("\r"), std::string::npos) << lines[0];
    EXPECT_EQ(lines[1], "scanner: Save: cannot write: Win32 error 536870913\n");
}

TEST_F(DebugLineRead, CaughtExceptionGivesItsText)
{
    try {
        throw std::length_error("vector too long");
    } catch (...) {
        DebugLineCaught("print", "cannot count the frames of \"%s\"", "a.tif");
    }
    try {
        throw 42;
    } catch (...) {
        DebugLineCaught("print", "cannot count the frames");
    }
    EXPECT_EQ(OwnLines(), (std::vector<std::string>{
                              "scanner: print: cannot count the frames of \"a.tif\": vector too long\n",
                              "scanner: print: cannot count the frames: unknown exception\n"}));
}

TEST_F(DebugLineRead, LongLinesAreCutAtTheLimit)
{
    const std::string cause(5000, 'x');
    DebugLine("module", "%s", cause.c_str());
    DebugLineWin32("module", ERROR_FILE_NOT_FOUND, "%s", cause.c_str());
    const std::vector<std::string> lines = OwnLines();
    ASSERT_EQ(lines.size(), 2u);
    for (const std::string& line : lines) {
        EXPECT_EQ(line.size(), DEBUG_LINE_MAX_LENGTH);
        EXPECT_EQ(line.compare(0, 17, "scanner: module: "), 0);
        EXPECT_EQ(line.back(), '\n');
        EXPECT_EQ(line.find_first_not_of('x', 17), line.size() - 1);
    }
}

// The last thread writes through OutputDebugString, as code of other makers in the same
// programs does: its lines share the reader's buffer with ours and take turns with them.
TEST_F(DebugLineRead, LinesOfSeveralThreadsArriveWholeAndInTheirOrder)
{
    constexpr int kThreads = 5;
    constexpr int kLines = 50;
    std::vector<std::thread> threads;
    for (int t = 0; t < kThreads - 1; ++t)
        threads.emplace_back([t] {
            for (int i = 0; i < kLines; ++i)
                DebugLine("thread", "%d line %d", t, i);
        });
    threads.emplace_back([] {
        for (int i = 0; i < kLines; ++i)
            OutputDebugStringA(("scanner: thread: " + std::to_string(kThreads - 1) + " line " + std::to_string(i) +
                                "\n").c_str());
    });
    for (std::thread& thread : threads)
        thread.join();
    int next[kThreads] = {};
    const std::vector<std::string> lines = OwnLines();
    ASSERT_EQ(lines.size(), size_t(kThreads * kLines));
    for (const std::string& line : lines) {
        int t = -1, i = -1;
        ASSERT_EQ(std::sscanf(line.c_str(), "scanner: thread: %d line %d\n", &t, &i), 2) << line;
        ASSERT_TRUE(t >= 0 && t < kThreads) << line;
        EXPECT_EQ(i, next[t]++) << line;
        EXPECT_EQ(line, "scanner: thread: " + std::to_string(t) + " line " + std::to_string(i) + "\n");
    }
}

// A reader that has ended while writers held its section: writers wait neither the ten
// seconds OutputDebugString would wait for each line nor at all for a second, and write again
// once a reader takes the section over.
TEST(DebugLineGoneReader, WritersDoNotWaitForIt)
{
    ASSERT_TRUE(SectionGone(30000)) << "the section of the debug output stays";
    HANDLE section = CreateFileMappingA(INVALID_HANDLE_VALUE, NULL, PAGE_READWRITE, 0, 4096, "DBWIN_BUFFER");
    HANDLE bufferReady = CreateEventA(NULL, FALSE, FALSE, "DBWIN_BUFFER_READY");
    HANDLE dataReady = CreateEventA(NULL, FALSE, FALSE, "DBWIN_DATA_READY");
    ASSERT_TRUE(section != NULL && bufferReady != NULL && dataReady != NULL);
    CDebugStringCounter counter;
    const DWORD start = GetTickCount();
    DebugLine("module", "first");
    const DWORD first = GetTickCount() - start;
    DebugLine("module", "second");
    EXPECT_FALSE(IsDebugOutputListened()) << "the process keeps quiet for a while";
    const DWORD both = GetTickCount() - start;
    EXPECT_LT(first, 1000u);
    EXPECT_LT(both - first, 20u) << "the second line waited";
    EXPECT_EQ(counter.Count(), 0);
    for (HANDLE handle : {dataReady, bufferReady, section})
        CloseHandle(handle);

    Sleep(1100);
    CDebugOutputReader reader;
    ASSERT_TRUE(reader.IsReading());
    DebugLine("module", "third");
    EXPECT_EQ(reader.LinesOf(GetCurrentProcessId()), std::vector<std::string>{"scanner: module: third\n"});
}

// A reader that has ended, or the writers' turn held by a writer that waits for such a
// reader or is stuck otherwise: twenty lines cost at most one short wait, and none reaches
// the buffer. A turn left abandoned by a writer that ended is taken over, and every line
// arrives.
class CWritersMutex {
public:
    CWritersMutex() : m_mutex(CreateMutexA(NULL, FALSE, "DBWinMutex")) {}
    ~CWritersMutex() { CloseHandle(m_mutex); }
    HANDLE Get() const { return m_mutex; }

    // TRUE once another thread or process owns the mutex.
    bool IsHeldElsewhere(DWORD ms) const
    {
        const DWORD start = GetTickCount();
        while (GetTickCount() - start < ms) {
            const DWORD wait = WaitForSingleObject(m_mutex, 0);
            if (wait == WAIT_TIMEOUT)
                return true;
            ReleaseMutex(m_mutex);
            Sleep(5);
        }
        return false;
    }

private:
    HANDLE m_mutex;
};

// Section and events of a reader that has ended: nobody frees the buffer or reads it.
class CEndedReader {
public:
    CEndedReader()
        : m_section(CreateFileMappingA(INVALID_HANDLE_VALUE, NULL, PAGE_READWRITE, 0, 4096, "DBWIN_BUFFER")),
          m_bufferReady(CreateEventA(NULL, FALSE, FALSE, "DBWIN_BUFFER_READY")),
          m_dataReady(CreateEventA(NULL, FALSE, FALSE, "DBWIN_DATA_READY"))
    {
    }
    ~CEndedReader()
    {
        for (HANDLE handle : {m_dataReady, m_bufferReady, m_section})
            if (handle != NULL)
                CloseHandle(handle);
    }
    bool IsThere() const { return m_section != NULL && m_bufferReady != NULL && m_dataReady != NULL; }
    bool WasWritten() const { return WaitForSingleObject(m_dataReady, 0) == WAIT_OBJECT_0; }
    // Lets a writer that waits for the buffer through.
    void FreeBuffer() const { SetEvent(m_bufferReady); }

private:
    HANDLE m_section;
    HANDLE m_bufferReady;
    HANDLE m_dataReady;
};

enum class ReaderState { Ended, Reading };
enum class TurnState { Free, HeldByPlainWriter, HeldByStuckThread, Abandoned };

struct StallCase {
    const char* name;
    ReaderState reader;
    TurnState turn;
    bool linesArrive;
};

class DebugLineStall : public ::testing::TestWithParam<StallCase> {};

TEST_P(DebugLineStall, WritersReturnAtOnce)
{
    const StallCase& c = GetParam();
    ASSERT_TRUE(SectionGone(30000)) << "the section of the debug output stays";
    std::unique_ptr<CEndedReader> ended;
    std::unique_ptr<CDebugOutputReader> reader;
    if (c.reader == ReaderState::Ended) {
        ended = std::make_unique<CEndedReader>();
        ASSERT_TRUE(ended->IsThere());
    } else {
        reader = std::make_unique<CDebugOutputReader>();
        ASSERT_TRUE(reader->IsReading());
    }
    CWritersMutex mutex;
    ASSERT_TRUE(mutex.Get() != NULL);
    HANDLE release = CreateEventA(NULL, TRUE, FALSE, NULL);
    std::thread holder;
    switch (c.turn) {
    case TurnState::Free:
        break;
    case TurnState::HeldByPlainWriter:
        // OutputDebugString waits for the buffer in the writers' turn, ten seconds a line.
        holder = std::thread([] { OutputDebugStringA("a plain writer waits for the buffer\n"); });
        ASSERT_TRUE(mutex.IsHeldElsewhere(5000)) << "the plain writer does not take the turn";
        break;
    case TurnState::HeldByStuckThread:
        holder = std::thread([&mutex, release] {
            WaitForSingleObject(mutex.Get(), INFINITE);
            WaitForSingleObject(release, INFINITE);
            ReleaseMutex(mutex.Get());
        });
        ASSERT_TRUE(mutex.IsHeldElsewhere(5000));
        break;
    case TurnState::Abandoned:
        std::thread([&mutex] { WaitForSingleObject(mutex.Get(), INFINITE); }).join();
        break;
    }

    constexpr int kLines = 20;
    const DWORD start = GetTickCount();
    for (int i = 0; i < kLines; ++i)
        DebugLine("stall", "line %d", i);
    const DWORD elapsed = GetTickCount() - start;

    if (ended != nullptr) {
        EXPECT_FALSE(ended->WasWritten()) << c.name;
        ended->FreeBuffer();
    }
    SetEvent(release);
    if (holder.joinable())
        holder.join();
    EXPECT_LT(elapsed, 300u) << c.name;
    if (reader != nullptr) {
        std::vector<std::string> expected;
        if (c.linesArrive)
            for (int i = 0; i < kLines; ++i)
                expected.push_back("scanner: stall: line " + std::to_string(i) + "\n");
        EXPECT_EQ(reader->LinesOf(GetCurrentProcessId()), expected) << c.name;
    }
    CloseHandle(release);
    // A process that dropped a line keeps quiet for a second.
    Sleep(1100);
}

INSTANTIATE_TEST_SUITE_P(
    Faults, DebugLineStall,
    ::testing::Values(StallCase{"reader ended", ReaderState::Ended, TurnState::Free, false},
                      StallCase{"reader ended, a plain writer waits for it", ReaderState::Ended,
                                TurnState::HeldByPlainWriter, false},
                      StallCase{"reader reads, the turn held by a stuck thread", ReaderState::Reading,
                                TurnState::HeldByStuckThread, false},
                      StallCase{"reader reads, the turn abandoned", ReaderState::Reading, TurnState::Abandoned, true}),
    [](const ::testing::TestParamInfo<StallCase>& info) { return std::to_string(info.index); });

}  // namespace
