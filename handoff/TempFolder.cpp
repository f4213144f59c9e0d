#include "TempFolder.h"

#include <windows.h>

#include "DebugLine.h"

#include <vector>

namespace {

// The path in the ANSI code page, when it comes back unchanged from there.
bool CarriedByAnsi(const wchar_t* wide, std::string* ansi)
{
    const int bytes = ::WideCharToMultiByte(CP_ACP, 0, wide, -1, nullptr, 0, nullptr, nullptr);
    if (bytes <= 0)
        return false;
    std::vector<char> narrow(static_cast<size_t>(bytes));
    ::WideCharToMultiByte(CP_ACP, 0, wide, -1, narrow.data(), bytes, nullptr, nullptr);
    const int chars = ::MultiByteToWideChar(CP_ACP, 0, narrow.data(), -1, nullptr, 0);
    if (chars <= 0)
        return false;
    std::vector<wchar_t> back(static_cast<size_t>(chars));
    ::MultiByteToWideChar(CP_ACP, 0, narrow.data(), -1, back.data(), chars);
    if (std::wstring(back.data()) != wide)
        return false;
    ansi->assign(narrow.data());
    return true;
}

// The folder is named in UTF-8 here: the code page cannot carry it.
void ReportTempFolder(const char* cause, const wchar_t* folder)
{
    char utf8[MAX_PATH * 4] = {};
    ::WideCharToMultiByte(CP_UTF8, 0, folder, -1, utf8, sizeof(utf8) - 1, nullptr, nullptr);
    DebugLine("temporary folder", "%s%s", cause, utf8);
}

}  // namespace

std::string TempFolderPath()
{
    wchar_t folder[MAX_PATH + 1] = {};
    const DWORD length = ::GetTempPathW(MAX_PATH + 1, folder);
    if (length == 0 || length > MAX_PATH) {
        DebugLineWin32("temporary folder", ::GetLastError(), "%s",
                       length == 0 ? "GetTempPathW failed" : "longer than MAX_PATH characters");
        return std::string();
    }
    std::string ansi;
    if (CarriedByAnsi(folder, &ansi))
        return ansi;
    // A name outside the code page: its short name, which the file system spells in
    // characters the ANSI functions carry.
    wchar_t shortFolder[MAX_PATH + 1] = {};
    const DWORD shortLength = ::GetShortPathNameW(folder, shortFolder, MAX_PATH + 1);
    if (shortLength != 0 && shortLength <= MAX_PATH && CarriedByAnsi(shortFolder, &ansi))
        return ansi;
    ReportTempFolder(shortLength == 0 ? "no short name (GetShortPathNameW failed) for "
                                      : "no name the ANSI code page carries for ",
                     folder);
    return std::string();
}
