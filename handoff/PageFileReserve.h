// Creation of a page file under a free name in a folder: the control's "N" and the bridge
// program's "BrN" files. The file is created empty and is never one that existed before.
#ifndef SCANNER_CONTROL_PAGEFILERESERVE_H
#define SCANNER_CONTROL_PAGEFILERESERVE_H

#include <string>

// Page names are drawn first from prefix followed by 0 to 2999.
constexpr int PAGE_FILE_NAME_COUNT = 3000;

enum class PageFileReservation {
    Reserved,     // created; *path names it
    PathTooLong,  // folder, separator and name would exceed 259 characters
    NoFreeName,   // every name drawn was taken
    CreateFailed  // the folder refused the file for another reason (missing, read-only...)
};

// Creates folder + "\" + prefix + number with CREATE_NEW, so no other writer's file is
// replaced. A few hundred numbers below PAGE_FILE_NAME_COUNT are drawn at random first; when
// old files hold all of them, numbers from PAGE_FILE_NAME_COUNT up to 2^30 + 2999 follow,
// so files left in the folder never use the names up.
PageFileReservation ReservePageFile(const std::string& folder, const std::string& prefix, std::string* path);

#endif
