// A page file held open while its page waits on it: any reader may still open it, but no
// program (this one included) can delete, rename or change it until the hold is closed.
#ifndef SCANNER_HANDOFF_PAGEFILEHOLD_H
#define SCANNER_HANDOFF_PAGEFILEHOLD_H

#include <windows.h>

#include <string>

class CPageFileHold
{
public:
    CPageFileHold() = default;
    ~CPageFileHold() { Close(); }
    CPageFileHold(CPageFileHold&& other) noexcept : m_file(other.m_file) { other.m_file = INVALID_HANDLE_VALUE; }
    CPageFileHold& operator=(CPageFileHold&& other) noexcept;
    CPageFileHold(const CPageFileHold&) = delete;
    CPageFileHold& operator=(const CPageFileHold&) = delete;

    // Opens the file for reading, sharing reading only (no writing, no deletion); a hold
    // held before is closed first. false, with a debug line naming the Win32 error and
    // the path, when the file cannot be opened so.
    bool Hold(const std::string& path);
    bool IsHeld() const { return m_file != INVALID_HANDLE_VALUE; }
    void Close();

private:
    HANDLE m_file = INVALID_HANDLE_VALUE;
};

// Closes the hold, then deletes the file; false, with a debug line, when the deletion
// failed for another reason than the file being gone already.
bool DeleteHeldPageFile(CPageFileHold& hold, const std::string& path);

#endif
