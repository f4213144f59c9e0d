#include "TempFolder.h"

#include <windows.h>

std::string TempFolderPath()
{
    char folder[MAX_PATH + 1] = {};
    const DWORD length = ::GetTempPathA(sizeof(folder), folder);
    return length == 0 || length >= sizeof(folder) ? std::string() : std::string(folder, length);
}
