/*
 * Checks that a path received from the bridge names one of its page files in the temporary folder,
 * and makes and recognises the numbered TIFF names of direct scanning. IsBridgePagePath cuts the
 * field at its NUL, refuses long, network and ".." paths, strips the folder and one or two
 * backslashes, and passes the rest to IsBridgePageName.
 */
#include "PageFileName.h"

#include <cstdio>
#include <cstring>

namespace {

// The longest path the Windows ANSI file calls take, without its terminating NUL.
const size_t kMaxPathLength = 259;

char LowerAscii(char c)
{
    // Only A to Z are folded; other bytes compare as they are.
    return (c >= 'A' && c <= 'Z') ? static_cast<char>(c - 'A' + 'a') : c;
}

bool StartsWithIgnoringCase(const std::string& text, const std::string& prefix)
{
    if (text.size() < prefix.size())
        return false;
    for (size_t k = 0; k < prefix.size(); ++k) {
        if (LowerAscii(text[k]) != LowerAscii(prefix[k]))
            return false;
    }
    return true;
}

bool IsNetworkPath(const std::string& path)
{
    return path.size() >= 2 && (path[0] == '\\' || path[0] == '/') && (path[1] == '\\' || path[1] == '/');
}

// A ".." between separators (or at either end) anywhere in the path.
bool HasParentComponent(const std::string& path)
{
    size_t start = 0;
    // The "<=" also checks the piece after a final separator: "a\.." gives "a", then "..", so it
    // is true.
    while (start <= path.size()) {
        size_t end = path.find_first_of("\\/", start);
        if (end == std::string::npos)
            end = path.size();
        if (path.compare(start, end - start, "..") == 0)
            return true;
        start = end + 1;
    }
    return false;
}

// "Br" and a number below the limit, written as the bridge writes it (no leading zeros).
bool IsBridgePageName(const std::string& name)
{
    if (name.size() < 3 || name.compare(0, 2, "Br") != 0)
        return false;
    const std::string digits = name.substr(2);
    // At most ten digits, so the value stays within unsigned long long.
    if (digits.size() > 10 || (digits.size() > 1 && digits[0] == '0'))
        return false;
    unsigned long long value = 0;
    for (char c : digits) {
        if (c < '0' || c > '9')
            return false;
        value = value * 10 + static_cast<unsigned>(c - '0');
    }
    return value < BRIDGE_PAGE_NUMBER_LIMIT;
}

}  // namespace

bool IsBridgePagePath(const char* field, size_t fieldSize, const std::string& tempFolder)
{
    if (field == nullptr)
        return false;
    // The NUL is looked for only within fieldSize bytes, so nothing past the field is read.
    const void* end = std::memchr(field, '\0', fieldSize);
    if (end == nullptr)
        return false;
    const std::string path(field, static_cast<const char*>(end) - field);
    if (path.size() > kMaxPathLength || IsNetworkPath(path) || HasParentComponent(path))
        return false;

    std::string folder = tempFolder;
    // Trailing backslashes go, so "C:\Temp\" and "C:\Temp" match the same paths.
    while (!folder.empty() && folder.back() == '\\')
        folder.pop_back();
    if (folder.empty() || !StartsWithIgnoringCase(path, folder))
        return false;

    size_t rest = folder.size();
    size_t separators = 0;
    // With folder "C:\Temp", "C:\Temp\Br12" gives one separator and the name "Br12";
    // "C:\TempX\Br1" gives none and is refused.
    while (rest < path.size() && path[rest] == '\\') {
        ++rest;
        ++separators;
    }
    if (separators < 1 || separators > 2)
        return false;
    return IsBridgePageName(path.substr(rest));
}

std::string DirectScanFileName(unsigned number)
{
    char name[32];
    std::snprintf(name, sizeof(name), "%04u.tif", number);
    return name;
}

bool IsDirectScanFileName(const std::string& name)
{
    const std::string extension = ".tif";
    if (name.size() <= extension.size() ||
        !StartsWithIgnoringCase(name.substr(name.size() - extension.size()), extension))
        return false;
    const std::string digits = name.substr(0, name.size() - extension.size());
    // Fewer than four digits, or a longer run starting with 0, is no name DirectScanFileName
    // writes.
    if (digits.size() < 4 || (digits.size() > 4 && digits[0] == '0'))
        return false;
    unsigned long number = 0;
    for (char c : digits) {
        if (c < '0' || c > '9')
            return false;
        number = number * 10 + static_cast<unsigned long>(c - '0');
        // Checked at each digit, so a long run stops before the value can overflow.
        if (number >= DIRECT_SCAN_NUMBER_LIMIT)
            return false;
    }
    return true;
}
