#include "PageFileReserve.h"

#include <windows.h>

#include "DebugLine.h"

#include <cstdlib>

namespace {

// Draws among the first names: a tenth of them, so a folder full of old files costs each
// page a bounded number of tries before the wide numbers.
const int kFirstNameDraws = PAGE_FILE_NAME_COUNT / 10;
// Draws among 2^30 numbers: only a folder of some hundred million files exhausts them.
const int kWideNameDraws = 1000;

// 30 random bits: the C source may give only 15 per call.
int WideNumber()
{
    return PAGE_FILE_NAME_COUNT + (((std::rand() & 0x7FFF) << 15) | (std::rand() & 0x7FFF));
}

}  // namespace

PageFileReservation ReservePageFile(const std::string& folder, const std::string& prefix, std::string* path)
{
    std::srand(::GetTickCount());
    for (int attempt = 0; attempt < kFirstNameDraws + kWideNameDraws; ++attempt) {
        const int number = attempt < kFirstNameDraws ? std::rand() % PAGE_FILE_NAME_COUNT : WideNumber();
        const std::string candidate = folder + "\\" + prefix + std::to_string(number);
        if (candidate.size() > MAX_PATH - 1) {
            DebugLineWin32("page file", ERROR_FILENAME_EXCED_RANGE, "cannot make %s", candidate.c_str());
            return PageFileReservation::PathTooLong;
        }
        HANDLE file = ::CreateFileA(candidate.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_NEW, FILE_ATTRIBUTE_NORMAL,
                                    nullptr);
        if (file != INVALID_HANDLE_VALUE) {
            ::CloseHandle(file);
            *path = candidate;
            return PageFileReservation::Reserved;
        }
        const DWORD error = ::GetLastError();
        if (error != ERROR_FILE_EXISTS && error != ERROR_ALREADY_EXISTS) {
            DebugLineWin32("page file", error, "cannot make %s", candidate.c_str());
            return PageFileReservation::CreateFailed;
        }
    }
    DebugLineWin32("page file", ERROR_FILE_EXISTS, "cannot find a free name in %s", folder.c_str());
    return PageFileReservation::NoFreeName;
}
