/*
 * Converts text between the thread's ANSI code page and UTF-16, in both directions. On Windows
 * each direction calls the system converter twice: once to measure, then once to fill a buffer of
 * that size. Elsewhere the code page is fixed to Windows-1252, read byte by byte through a table
 * for 0x80..0x9F and as Latin-1 otherwise. A negative length means the input is null-terminated.
 */
#include <cstring>
#include <cwchar>

#include "clstring.h"

#ifdef _WIN32

std::basic_string<WCHAR> AfxAnsiToUtf16(const char* pch, int nLength)
{
    // A negative length measures up to the terminating null, and the result then excludes it.
    if (nLength < 0)
        nLength = static_cast<int>(std::strlen(pch));
    if (nLength == 0)
        return {};
    int n = ::MultiByteToWideChar(CP_THREAD_ACP, 0, pch, nLength, nullptr, 0);
    // A failed measurement (n of 0) yields an empty string instead of a negative size.
    std::basic_string<WCHAR> out(static_cast<size_t>(n > 0 ? n : 0), L'\0');
    if (n > 0)
        ::MultiByteToWideChar(CP_THREAD_ACP, 0, pch, nLength, &out[0], n);
    return out;
}

std::string AfxUtf16ToAnsi(const WCHAR* pwch, int nLength)
{
    if (nLength < 0)
        nLength = static_cast<int>(std::wcslen(pwch));
    if (nLength == 0)
        return {};
    // WC_NO_BEST_FIT_CHARS keeps characters without an exact match from turning into look-alikes;
    // they take the code page's default character instead.
    int n = ::WideCharToMultiByte(CP_THREAD_ACP, WC_NO_BEST_FIT_CHARS, pwch, nLength, nullptr, 0, nullptr, nullptr);
    std::string out(static_cast<size_t>(n > 0 ? n : 0), '\0');
    if (n > 0)
        ::WideCharToMultiByte(CP_THREAD_ACP, WC_NO_BEST_FIT_CHARS, pwch, nLength, &out[0], n, nullptr, nullptr);
    return out;
}

#else

namespace {

// Windows-1252 bytes 0x80..0x9F; the five unassigned bytes map to the same code point,
// as the Windows conversion does.
const unsigned short kCp1252High[32] = {
    0x20AC, 0x0081, 0x201A, 0x0192, 0x201E, 0x2026, 0x2020, 0x2021,
    0x02C6, 0x2030, 0x0160, 0x2039, 0x0152, 0x008D, 0x017D, 0x008F,
    0x0090, 0x2018, 0x2019, 0x201C, 0x201D, 0x2022, 0x2013, 0x2014,
    0x02DC, 0x2122, 0x0161, 0x203A, 0x0153, 0x009D, 0x017E, 0x0178};

char FromCodePoint(unsigned long cp)
{
    // ASCII and 0xA0..0xFF are the same code points in both sets, so only the rest need the
    // reverse search; a code point found at kCp1252High[5] becomes byte 0x85.
    if (cp < 0x80 || (cp >= 0xA0 && cp <= 0xFF))
        return static_cast<char>(cp);
    for (int i = 0; i < 32; ++i)
        if (kCp1252High[i] == cp)
            return static_cast<char>(0x80 + i);
    return '?';
}

} // namespace

std::basic_string<WCHAR> AfxAnsiToUtf16(const char* pch, int nLength)
{
    if (nLength < 0)
        nLength = static_cast<int>(std::strlen(pch));
    std::basic_string<WCHAR> out;
    out.reserve(static_cast<size_t>(nLength));
    for (int i = 0; i < nLength; ++i) {
        unsigned char c = static_cast<unsigned char>(pch[i]);
        // A byte c in 0x80..0x9F reads kCp1252High[c - 0x80]; every other byte is its own code
        // point.
        out += static_cast<WCHAR>((c >= 0x80 && c < 0xA0) ? kCp1252High[c - 0x80] : c);
    }
    return out;
}

std::string AfxUtf16ToAnsi(const WCHAR* pwch, int nLength)
{
    if (nLength < 0)
        nLength = static_cast<int>(std::wcslen(pwch));
    std::string out;
    out.reserve(static_cast<size_t>(nLength));
    // Every UTF-16 unit the code page lacks, surrogates included, becomes one '?'.
    for (int i = 0; i < nLength; ++i)
        out += FromCodePoint(static_cast<unsigned long>(pwch[i]) & 0xFFFF);
    return out;
}

#endif
