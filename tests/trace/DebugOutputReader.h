// A reader of the debug output, as debug viewers read it: while it lives it holds the
// "DBWIN_BUFFER" section and its two events, and keeps every line any process of the
// desktop writes meanwhile, with the process that wrote it. A section left behind by a
// reader that has ended (writers still hold it) is taken over. One reader at a time: tests
// that read the debug output, or that need nobody to, take the lock "debug_output".
#ifndef SCANNER_TESTS_DEBUGOUTPUTREADER_H
#define SCANNER_TESTS_DEBUGOUTPUTREADER_H

#include <windows.h>

#include <atomic>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

struct DebugOutputLine {
    DWORD processId;
    std::string text;
};

class CDebugOutputReader {
public:
    CDebugOutputReader();
    ~CDebugOutputReader();
    CDebugOutputReader(const CDebugOutputReader&) = delete;
    CDebugOutputReader& operator=(const CDebugOutputReader&) = delete;

    // FALSE when the section or its events could not be made.
    bool IsReading() const { return m_thread.joinable(); }

    // Every line written before the call has been read when it returns.
    void Drain() const;

    // The lines read so far (after a Drain), of every process or of one.
    std::vector<DebugOutputLine> Lines() const;
    std::vector<std::string> LinesOf(DWORD processId) const;

    // Forgets the lines read so far.
    void Clear();

private:
    void Read();

    HANDLE m_section = NULL;
    HANDLE m_bufferReady = NULL;
    HANDLE m_dataReady = NULL;
    const unsigned char* m_view = nullptr;
    std::atomic<bool> m_stop{false};
    mutable std::mutex m_mutex;
    std::vector<DebugOutputLine> m_lines;
    std::thread m_thread;
};

#endif
