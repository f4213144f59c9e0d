/*
 * Creates empty files under names made of the process id and a serial, by exclusive creation, and
 * renames a finished attempt over its target. CreateTempFile and CreateFileBeside only choose the
 * folder and prefix for CreateUniqueFile. CScopedFile deletes a file its holder did not release.
 */
#include "UniqueFile.h"

#include <windows.h>

#include <atomic>
#include <cstdio>

#include "DebugLine.h"
#include "TempFolder.h"

namespace {

// All threads share the serial; fetch_add gives each attempt its own number.
std::atomic<unsigned> g_fileSerial{0};

std::string WithSeparator(const std::string& folder)
{
    // An empty folder stays empty, so the name is relative to the current folder.
    if (folder.empty() || folder.back() == '\\' || folder.back() == '/')
        return folder;
    return folder + "\\";
}

}  // namespace

std::string CreateUniqueFile(const std::string& folder, const std::string& prefix, const std::string& extension)
{
    const std::string base = WithSeparator(folder) + prefix;
    // The process id keeps processes apart, the serial keeps instances and calls apart;
    // a name taken anyway (a file left by a process of the same id) is skipped.
    for (int attempt = 0; attempt < 1000; ++attempt) {
        char unique[32];
        // For process id 0x1a4 and serial 7 the part is "1a4-7", so CreateFileBeside makes
        // "~sv1a4-7.tmp" in the target's folder.
        std::snprintf(unique, sizeof(unique), "%lx-%x", static_cast<unsigned long>(::GetCurrentProcessId()),
                      g_fileSerial.fetch_add(1));
        const std::string candidate = base + unique + extension;
        // The serial only grows, so a name that is too long now stays too long; the search stops
        // instead of retrying.
        if (candidate.size() > MAX_PATH - 1) {
            DebugLine("files", "no file in \"%s\": the name \"%s\" is longer than %d characters", folder.c_str(),
                      candidate.c_str(), MAX_PATH - 1);
            return std::string();
        }
        HANDLE file = ::CreateFileA(candidate.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_NEW, FILE_ATTRIBUTE_NORMAL,
                                    nullptr);
        if (file != INVALID_HANDLE_VALUE) {
            ::CloseHandle(file);
            return candidate;
        }
        const DWORD error = ::GetLastError();
        // Only a taken name is skipped; any other error ends the search and returns "".
        if (error != ERROR_FILE_EXISTS && error != ERROR_ALREADY_EXISTS) {
            DebugLineWin32("files", error, "cannot create \"%s\"", candidate.c_str());
            return std::string();
        }
    }
    DebugLine("files", "no free name for \"%s*%s\"", base.c_str(), extension.c_str());
    return std::string();
}

std::string CreateTempFile(const std::string& prefix, const std::string& extension)
{
    const std::string folder = TempFolderPath();
    return folder.empty() ? std::string() : CreateUniqueFile(folder, prefix, extension);
}

std::string CreateFileBeside(const std::string& target)
{
    const size_t slash = target.find_last_of("\\/:");
    // The separator is kept, so "D:\out\page.jpg" gives "D:\out\", and a bare name gives "", the
    // current folder.
    const std::string folder = slash == std::string::npos ? std::string() : target.substr(0, slash + 1);
    return CreateUniqueFile(folder, "~sv", ".tmp");
}

bool ReplaceWithAttempt(const std::string& attempt, const std::string& target)
{
    // MOVEFILE_WRITE_THROUGH makes the call return only once the move has reached the disk.
    if (::MoveFileExA(attempt.c_str(), target.c_str(), MOVEFILE_REPLACE_EXISTING | MOVEFILE_WRITE_THROUGH))
        return true;
    DebugLineWin32("files", ::GetLastError(), "\"%s\" not replaced by \"%s\"", target.c_str(), attempt.c_str());
    ::DeleteFileA(attempt.c_str());
    return false;
}

CScopedFile::~CScopedFile()
{
    // A released or empty holder deletes nothing, and a failed delete is ignored.
    if (!m_path.empty())
        ::DeleteFileA(m_path.c_str());
}
