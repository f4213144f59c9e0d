// Names of the page files that scans write: the check of a page path received from the
// bridge program, and the numbered names of direct scanning. Portable.
#ifndef SCANNER_CONTROL_PAGEFILENAME_H
#define SCANNER_CONTROL_PAGEFILENAME_H

#include <cstddef>
#include <string>

// Page files of the bridge are "Br" and a number below this in the temporary folder: the
// bridge draws from "Br0" to "Br2999" first and takes larger numbers when old files hold those.
constexpr unsigned long long BRIDGE_PAGE_NUMBER_LIMIT = 0x80000000ull;

// TRUE when the text of a received path field names a bridge page file: the temporary folder
// (compared without regard to case, with or without its trailing backslash), one or two
// backslashes, "Br" and a decimal number below BRIDGE_PAGE_NUMBER_LIMIT without leading zeros,
// then the end of the text.
// A field without a NUL within fieldSize bytes, a path of more than 259 characters, a path
// with a ".." component and a network path are refused. Whether the file exists is the
// caller's check.
bool IsBridgePagePath(const char* field, size_t fieldSize, const std::string& tempFolder);

// Direct-scan page numbers run from 0 to DIRECT_SCAN_NUMBER_LIMIT - 1.
constexpr unsigned DIRECT_SCAN_NUMBER_LIMIT = 100000;

// The file name of direct-scan page `number`: four digits, more when the number needs them
// ("0000.tif", "0012.tif", "9999.tif", "10000.tif").
std::string DirectScanFileName(unsigned number);

// TRUE when a file name is one DirectScanFileName gives for a number below
// DIRECT_SCAN_NUMBER_LIMIT. The extension is compared without regard to case, as the
// file system compares names; "00001.tif", "123.tif" and "20241216.tif" are not.
bool IsDirectScanFileName(const std::string& name);

#endif
