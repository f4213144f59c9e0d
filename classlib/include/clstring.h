// CString: an 8-bit string in the ANSI code page, and the conversions to and from
// UTF-16 used where text crosses into COM, GDI+ and the converters.
#pragma once

#include <cstdarg>
#include <string>

#include "clbase.h"

#if defined(__GNUC__)
#define CL_PRINTF_FORMAT(fmt, args) __attribute__((format(printf, fmt, args)))
#else
#define CL_PRINTF_FORMAT(fmt, args)
#endif

class CString
{
public:
    CString() = default;
    CString(const CString&) = default;
    CString(CString&&) noexcept = default;
    CString(const char* psz);
    CString(const char* pch, int nLength);
    explicit CString(char ch, int nRepeat = 1);
    // From UTF-16 through the ANSI code page; characters it lacks become '?'.
    CString(const WCHAR* pwsz);
    CString(const WCHAR* pwch, int nLength);

    CString& operator=(const CString&) = default;
    CString& operator=(CString&&) noexcept = default;
    CString& operator=(const char* psz);
    CString& operator=(char ch);
    CString& operator=(const WCHAR* pwsz);

    CString& operator+=(const CString& str) { m_str += str.m_str; return *this; }
    CString& operator+=(const char* psz);
    CString& operator+=(char ch) { m_str += ch; return *this; }

    int GetLength() const { return static_cast<int>(m_str.size()); }
    BOOL IsEmpty() const { return m_str.empty(); }
    void Empty() { m_str.clear(); }
    const char* GetString() const { return m_str.c_str(); }
    operator const char*() const { return m_str.c_str(); }
    char GetAt(int nIndex) const;
    void SetAt(int nIndex, char ch);
    char operator[](int nIndex) const { return GetAt(nIndex); }

    // Case-sensitive byte order; CompareNoCase folds ASCII letters only, as the C locale does.
    int Compare(const char* psz) const;
    int CompareNoCase(const char* psz) const;

    // Out-of-range arguments are clamped to the string, never an error.
    CString Mid(int nFirst) const;
    CString Mid(int nFirst, int nCount) const;
    CString Left(int nCount) const;
    CString Right(int nCount) const;

    // Indexes are zero-based; -1 means not found.
    int Find(char ch, int nStart = 0) const;
    int Find(const char* pszSub, int nStart = 0) const;
    int ReverseFind(char ch) const;
    int FindOneOf(const char* pszCharSet) const;

    CString& MakeUpper();
    CString& MakeLower();
    CString& MakeReverse();
    CString& Trim();
    CString& Trim(char chTarget);
    CString& Trim(const char* pszTargets);
    CString& TrimLeft();
    CString& TrimLeft(char chTarget);
    CString& TrimLeft(const char* pszTargets);
    CString& TrimRight();
    CString& TrimRight(char chTarget);
    CString& TrimRight(const char* pszTargets);

    int Replace(char chOld, char chNew);
    int Replace(const char* pszOld, const char* pszNew);
    int Remove(char ch);
    int Insert(int nIndex, char ch);
    int Insert(int nIndex, const char* psz);
    int Delete(int nIndex, int nCount = 1);

    void Format(const char* pszFormat, ...) CL_PRINTF_FORMAT(2, 3);
    void AppendFormat(const char* pszFormat, ...) CL_PRINTF_FORMAT(2, 3);
    void FormatV(const char* pszFormat, va_list args);
    void AppendFormatV(const char* pszFormat, va_list args);

    // A writable buffer of at least nMinBufLength characters plus the terminator;
    // ReleaseBuffer(-1) takes the length up to the first NUL.
    char* GetBuffer(int nMinBufLength = 0);
    char* GetBufferSetLength(int nNewLength);
    void ReleaseBuffer(int nNewLength = -1);

#ifdef _WIN32
    // A string resource of the current module state's resource handle.
    BOOL LoadString(UINT nID);
    // A new automation string; the caller frees it with SysFreeString.
    BSTR AllocSysString() const;
    BSTR SetSysString(BSTR* pbstr) const;
#endif

private:
    std::string m_str;
};

CString operator+(const CString& a, const CString& b);
CString operator+(const CString& a, const char* b);
CString operator+(const char* a, const CString& b);
CString operator+(const CString& a, char b);
CString operator+(char a, const CString& b);

inline bool operator==(const CString& a, const CString& b) { return a.Compare(b) == 0; }
inline bool operator==(const CString& a, const char* b) { return a.Compare(b) == 0; }
inline bool operator==(const char* a, const CString& b) { return b.Compare(a) == 0; }
inline bool operator!=(const CString& a, const CString& b) { return a.Compare(b) != 0; }
inline bool operator!=(const CString& a, const char* b) { return a.Compare(b) != 0; }
inline bool operator!=(const char* a, const CString& b) { return b.Compare(a) != 0; }
inline bool operator<(const CString& a, const CString& b) { return a.Compare(b) < 0; }
inline bool operator<(const CString& a, const char* b) { return a.Compare(b) < 0; }
inline bool operator<(const char* a, const CString& b) { return b.Compare(a) > 0; }
inline bool operator>(const CString& a, const CString& b) { return a.Compare(b) > 0; }
inline bool operator>(const CString& a, const char* b) { return a.Compare(b) > 0; }
inline bool operator>(const char* a, const CString& b) { return b.Compare(a) < 0; }
inline bool operator<=(const CString& a, const CString& b) { return a.Compare(b) <= 0; }
inline bool operator>=(const CString& a, const CString& b) { return a.Compare(b) >= 0; }

// The UTF-16 form of an ANSI string, for the length of one call into a wide API.
class CA2W
{
public:
    explicit CA2W(const char* psz);
    CA2W(const CA2W&) = delete;
    CA2W& operator=(const CA2W&) = delete;
    operator const WCHAR*() const { return m_buf.c_str(); }
    int GetLength() const { return static_cast<int>(m_buf.size()); }
private:
    std::basic_string<WCHAR> m_buf;
};

// The ANSI form of a UTF-16 string; characters the code page lacks become '?'.
class CW2A
{
public:
    explicit CW2A(const WCHAR* pwsz);
    CW2A(const CW2A&) = delete;
    CW2A& operator=(const CW2A&) = delete;
    operator const char*() const { return m_buf.c_str(); }
    int GetLength() const { return static_cast<int>(m_buf.size()); }
private:
    std::string m_buf;
};

// The conversions themselves: the thread's ANSI code page on Windows, Windows-1252 natively.
std::basic_string<WCHAR> AfxAnsiToUtf16(const char* pch, int nLength);
std::string AfxUtf16ToAnsi(const WCHAR* pwch, int nLength);
