/*
 * Keeps a page file open with read-only sharing, so writing, renaming and deletion are refused,
 * and moves that handle between owners.
 */
#include "PageFileHold.h"

#include "DebugLine.h"

CPageFileHold& CPageFileHold::operator=(CPageFileHold&& other) noexcept
{
    if (this != &other) {
        // Releases this object's own handle before taking the other's, which is marked invalid so
        // its destructor closes nothing.
        Close();
        m_file = other.m_file;
        other.m_file = INVALID_HANDLE_VALUE;
    }
    return *this;
}

bool CPageFileHold::Hold(const std::string& path)
{
    Close();
    // Read access makes the sharing mode bind: without FILE_SHARE_DELETE and
    // FILE_SHARE_WRITE every open for deleting or writing is refused.
    m_file = ::CreateFileA(path.c_str(), GENERIC_READ, FILE_SHARE_READ, nullptr, OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL,
                           nullptr);
    if (m_file != INVALID_HANDLE_VALUE)
        return true;
    DebugLineWin32("page file", ::GetLastError(), "cannot hold %s", path.c_str());
    return false;
}

void CPageFileHold::Close()
{
    if (m_file != INVALID_HANDLE_VALUE)
        ::CloseHandle(m_file);
    m_file = INVALID_HANDLE_VALUE;
}

bool DeleteHeldPageFile(CPageFileHold& hold, const std::string& path)
{
    // The hold shares reading only, so deleting while it is open would fail with a sharing
    // violation.
    hold.Close();
    if (::DeleteFileA(path.c_str()))
        return true;
    const DWORD error = ::GetLastError();
    // A file already gone counts as deleted.
    if (error == ERROR_FILE_NOT_FOUND || error == ERROR_PATH_NOT_FOUND)
        return true;
    DebugLineWin32("page file", error, "cannot delete %s", path.c_str());
    return false;
}
