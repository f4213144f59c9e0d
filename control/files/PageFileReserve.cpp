/*
 * Reserves a numbered page file by exclusive creation, first under random numbers and then in
 * order.
 */
#include "PageFileReserve.h"

#include <windows.h>

#include <cstdlib>

PageFileReservation ReservePageFile(const std::string& folder, const std::string& prefix, std::string* path)
{
    // The generator is seeded from the tick count on each call, so two calls in the same tick draw
    // the same numbers.
    std::srand(::GetTickCount());
    for (int attempt = 0; attempt < 2 * PAGE_FILE_NAME_COUNT; ++attempt) {
        // With 3000 names, attempts 0 to 2999 draw rand() % 3000, and attempts 3000 to 5999 try 0
        // to 2999 in turn.
        const int number =
            attempt < PAGE_FILE_NAME_COUNT ? std::rand() % PAGE_FILE_NAME_COUNT : attempt - PAGE_FILE_NAME_COUNT;
        const std::string candidate = folder + "\\" + prefix + std::to_string(number);
        if (candidate.size() > MAX_PATH - 1)
            return PageFileReservation::PathTooLong;
        HANDLE file = ::CreateFileA(candidate.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_NEW, FILE_ATTRIBUTE_NORMAL,
                                    nullptr);
        if (file != INVALID_HANDLE_VALUE) {
            ::CloseHandle(file);
            *path = candidate;
            return PageFileReservation::Reserved;
        }
        const DWORD error = ::GetLastError();
        // Only "already exists" moves on to the next number; any other error ends the search at
        // once.
        if (error != ERROR_FILE_EXISTS && error != ERROR_ALREADY_EXISTS)
            return PageFileReservation::CreateFailed;
    }
    return PageFileReservation::NoFreeName;
}
