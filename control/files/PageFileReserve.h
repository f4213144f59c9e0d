// Creation of a page file under a free name in a folder: the control's "N" and the bridge
// program's "BrN" files. The file is created empty and is never one that existed before.
#ifndef SCANNER_CONTROL_PAGEFILERESERVE_H
#define SCANNER_CONTROL_PAGEFILERESERVE_H

#include <string>

// The number of page names in a folder: prefix followed by 0 to 2999.
constexpr int PAGE_FILE_NAME_COUNT = 3000;

enum class PageFileReservation {
    Reserved,     // created; *path names it
    PathTooLong,  // folder, separator and name would exceed 259 characters
    NoFreeName,   // every name is taken
    CreateFailed  // the folder refused the file for another reason (missing, read-only...)
};

// Creates folder + "\" + prefix + number with CREATE_NEW, so no other writer's file is
// replaced. Numbers are drawn at random first; after as many draws as there are names, every
// name is tried in turn, so the search is bounded and finds the last free name.
PageFileReservation ReservePageFile(const std::string& folder, const std::string& prefix, std::string* path);

#endif
