#include "DebugOutputReader.h"

#include <cstring>

namespace {

// The section as writers fill it: the writer's process id, then the text and its NUL.
constexpr DWORD kSectionBytes = 4096;

}  // namespace

CDebugOutputReader::CDebugOutputReader()
{
    m_section = CreateFileMappingA(INVALID_HANDLE_VALUE, NULL, PAGE_READWRITE, 0, kSectionBytes, "DBWIN_BUFFER");
    m_bufferReady = CreateEventA(NULL, FALSE, TRUE, "DBWIN_BUFFER_READY");
    m_dataReady = CreateEventA(NULL, FALSE, FALSE, "DBWIN_DATA_READY");
    if (m_section == NULL || m_bufferReady == NULL || m_dataReady == NULL)
        return;
    m_view = static_cast<const unsigned char*>(MapViewOfFile(m_section, FILE_MAP_READ, 0, 0, 0));
    if (m_view == nullptr)
        return;
    m_thread = std::thread(&CDebugOutputReader::Read, this);
    // Events taken over from a reader that has ended may be in any state: the buffer is free.
    ResetEvent(m_dataReady);
    SetEvent(m_bufferReady);
}

CDebugOutputReader::~CDebugOutputReader()
{
    if (m_thread.joinable()) {
        m_stop = true;
        m_thread.join();
    }
    if (m_view != nullptr)
        UnmapViewOfFile(m_view);
    for (HANDLE handle : {m_dataReady, m_bufferReady, m_section})
        if (handle != NULL)
            CloseHandle(handle);
}

void CDebugOutputReader::Read()
{
    while (!m_stop) {
        if (WaitForSingleObject(m_dataReady, 50) != WAIT_OBJECT_0)
            continue;
        DebugOutputLine line;
        std::memcpy(&line.processId, m_view, sizeof(DWORD));
        const char* text = reinterpret_cast<const char*>(m_view + sizeof(DWORD));
        line.text.assign(text, strnlen(text, kSectionBytes - sizeof(DWORD)));
        {
            std::lock_guard<std::mutex> lock(m_mutex);
            m_lines.push_back(std::move(line));
        }
        SetEvent(m_bufferReady);
    }
}

// The buffer is free only when the last line written has been read: taking it and giving
// it back waits for that.
void CDebugOutputReader::Drain() const
{
    if (!IsReading())
        return;
    if (WaitForSingleObject(m_bufferReady, 10000) == WAIT_OBJECT_0)
        SetEvent(m_bufferReady);
}

std::vector<DebugOutputLine> CDebugOutputReader::Lines() const
{
    Drain();
    std::lock_guard<std::mutex> lock(m_mutex);
    return m_lines;
}

std::vector<std::string> CDebugOutputReader::LinesOf(DWORD processId) const
{
    std::vector<std::string> texts;
    for (const DebugOutputLine& line : Lines())
        if (line.processId == processId)
            texts.push_back(line.text);
    return texts;
}

void CDebugOutputReader::Clear()
{
    Drain();
    std::lock_guard<std::mutex> lock(m_mutex);
    m_lines.clear();
}
