#include "PageFileLedger.h"

#include "DebugLine.h"

#include <atomic>
#include <cstdio>
#include <vector>

namespace {

std::atomic<unsigned> g_ledgerSerial{0};

// A ledger far longer than any batch gives lines is no ledger of ours.
const DWORD kLedgerSizeLimit = 64u << 20;

// Page files are named with letters and digits only ("417", "Br417"): anything else in a
// ledger is not deleted.
bool IsPageFileName(const std::string& name)
{
    if (name.empty() || name.size() > MAX_PATH)
        return false;
    for (char c : name)
        if (!((c >= '0' && c <= '9') || (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z')))
            return false;
    return true;
}

// The folder of a path with one trailing backslash ("C:\t\\417" gives "C:\t\").
std::string FolderOf(const std::string& path)
{
    const size_t slash = path.find_last_of('\\');
    if (slash == std::string::npos)
        return std::string();
    size_t end = slash;
    while (end > 0 && path[end - 1] == '\\')
        --end;
    return path.substr(0, end) + "\\";
}

bool WrittenAfter(const FILETIME& file, const FILETIME& ledger)
{
    return ::CompareFileTime(&file, &ledger) > 0;
}

// Deletes a listed file unless it is held (a sharing violation: a running program
// holds it) or was written after the ledger, so is not the file the ledger listed.
bool ReclaimListedFile(const std::string& path, const FILETIME& ledgerWritten)
{
    WIN32_FILE_ATTRIBUTE_DATA data;
    if (!::GetFileAttributesExA(path.c_str(), GetFileExInfoStandard, &data))
        return false;
    if ((data.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) || WrittenAfter(data.ftLastWriteTime, ledgerWritten))
        return false;
    if (::DeleteFileA(path.c_str()))
        return true;
    const DWORD error = ::GetLastError();
    if (error != ERROR_SHARING_VIOLATION && error != ERROR_FILE_NOT_FOUND)
        DebugLineWin32("page files", error, "cannot reclaim %s", path.c_str());
    return false;
}

// Reads the ledger, if its owner ended, and reclaims what it lists; the ledger is deleted
// afterwards. A ledger that is open (its owner runs) is left alone.
int ReclaimLedger(const std::string& folder, const std::string& ledger)
{
    HANDLE file = ::CreateFileA(ledger.c_str(), GENERIC_READ, 0, nullptr, OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr);
    if (file == INVALID_HANDLE_VALUE) {
        const DWORD error = ::GetLastError();
        if (error != ERROR_SHARING_VIOLATION && error != ERROR_FILE_NOT_FOUND)
            DebugLineWin32("page files", error, "cannot open the ledger %s", ledger.c_str());
        return 0;
    }
    FILETIME written = {};
    const DWORD size = ::GetFileSize(file, nullptr);
    std::string text;
    bool read = ::GetFileTime(file, nullptr, nullptr, &written) && size != INVALID_FILE_SIZE && size <= kLedgerSizeLimit;
    if (read) {
        text.resize(size);
        DWORD got = 0;
        read = size == 0 || (::ReadFile(file, &text[0], size, &got, nullptr) && got == size);
    }
    // The ledger stays open (unshared) while its files go, so no second reclaimer reads it.
    int deleted = 0;
    if (read) {
        size_t start = 0;
        while (start < text.size()) {
            size_t end = text.find('\n', start);
            if (end == std::string::npos)
                end = text.size();
            std::string name = text.substr(start, end - start);
            if (!name.empty() && name.back() == '\r')
                name.pop_back();
            if (IsPageFileName(name) && ReclaimListedFile(folder + name, written))
                ++deleted;
            start = end + 1;
        }
    } else {
        DebugLineWin32("page files", ::GetLastError(), "cannot read the ledger %s", ledger.c_str());
    }
    ::CloseHandle(file);
    if (read && !::DeleteFileA(ledger.c_str()) && ::GetLastError() != ERROR_FILE_NOT_FOUND)
        DebugLineWin32("page files", ::GetLastError(), "cannot delete the ledger %s", ledger.c_str());
    return deleted;
}

}  // namespace

CPageFileLedger::~CPageFileLedger()
{
    if (m_file == INVALID_HANDLE_VALUE)
        return;
    ::CloseHandle(m_file);
    ReclaimLedger(m_folder, m_path);
}

bool CPageFileLedger::Open(const std::string& folder)
{
    for (int attempt = 0; attempt < 100; ++attempt) {
        char name[64];
        std::snprintf(name, sizeof(name), PAGE_LEDGER_PREFIX "%lx-%x" PAGE_LEDGER_EXTENSION,
                      static_cast<unsigned long>(::GetCurrentProcessId()), g_ledgerSerial.fetch_add(1));
        const std::string path = folder + name;
        // Unshared: while it is open, every other open fails, which tells the owner runs.
        m_file = ::CreateFileA(path.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_NEW, FILE_ATTRIBUTE_NORMAL, nullptr);
        if (m_file != INVALID_HANDLE_VALUE) {
            m_folder = folder;
            m_path = path;
            return true;
        }
        const DWORD error = ::GetLastError();
        if (error != ERROR_FILE_EXISTS && error != ERROR_ALREADY_EXISTS) {
            DebugLineWin32("page files", error, "cannot make the ledger %s", path.c_str());
            return false;
        }
    }
    DebugLineWin32("page files", ERROR_FILE_EXISTS, "cannot make a ledger under a free name in %s", folder.c_str());
    return false;
}

bool CPageFileLedger::Record(const std::string& pagePath)
{
    const std::string folder = FolderOf(pagePath);
    const std::string name = pagePath.substr(pagePath.find_last_of('\\') + 1);
    if (folder.empty() || !IsPageFileName(name)) {
        DebugLineWin32("page files", ERROR_INVALID_NAME, "cannot list a file of this name: %s", pagePath.c_str());
        return false;
    }
    if (m_file == INVALID_HANDLE_VALUE && !Open(folder))
        return false;
    if (::lstrcmpiA(folder.c_str(), m_folder.c_str()) != 0) {
        DebugLineWin32("page files", ERROR_INVALID_NAME, "cannot list a file outside the ledger's folder: %s", pagePath.c_str());
        return false;
    }
    const std::string line = name + "\r\n";
    DWORD written = 0;
    if (::WriteFile(m_file, line.data(), static_cast<DWORD>(line.size()), &written, nullptr) && written == line.size())
        return true;
    DebugLineWin32("page files", ::GetLastError(), "cannot write the ledger %s", m_path.c_str());
    return false;
}

int ReclaimPageFiles(const std::string& folder)
{
    if (folder.empty())
        return 0;
    WIN32_FIND_DATAA entry;
    HANDLE search = ::FindFirstFileA((folder + PAGE_LEDGER_PREFIX "*" PAGE_LEDGER_EXTENSION).c_str(), &entry);
    if (search == INVALID_HANDLE_VALUE)
        return 0;
    std::vector<std::string> ledgers;
    do
        if (!(entry.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY))
            ledgers.push_back(folder + entry.cFileName);
    while (::FindNextFileA(search, &entry));
    ::FindClose(search);
    int deleted = 0;
    for (const std::string& ledger : ledgers)
        deleted += ReclaimLedger(folder, ledger);
    return deleted;
}
