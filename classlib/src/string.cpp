/*
 * Implements CString as a wrapper over one std::string, m_str, with positions and counts as int.
 * Most members clamp or reject out-of-range indexes and treat a null char pointer as empty instead
 * of failing. Case changes and case-blind comparison touch only ASCII letters, and wide input goes
 * through AfxUtf16ToAnsi. Format builds on AppendFormatV, which measures with vsnprintf before
 * writing. GetBuffer and ReleaseBuffer hand out the string's own storage for direct writing.
 */
#include <algorithm>
#include <cstdio>
#include <cstring>
#include <vector>

#include "clstring.h"

namespace {

// Only ASCII letters change case; bytes at 0x80 and above stay as they are, whatever the locale.
char AsciiLower(char c)
{
    return (c >= 'A' && c <= 'Z') ? static_cast<char>(c - 'A' + 'a') : c;
}

char AsciiUpper(char c)
{
    return (c >= 'a' && c <= 'z') ? static_cast<char>(c - 'a' + 'A') : c;
}

// Default set for the Trim members that take no argument.
const char kWhitespace[] = " \t\r\n\v\f";

// Expects low <= high; callers pass 0 and a length, which is never negative.
int Clamp(int value, int low, int high)
{
    return value < low ? low : (value > high ? high : value);
}

} // namespace

CString::CString(const char* psz)
{
    if (psz != nullptr)
        m_str = psz;
}

// A null pointer or a count of zero or less leaves the string empty; nLength bytes are copied even
// if some are nulls.
CString::CString(const char* pch, int nLength)
{
    if (pch != nullptr && nLength > 0)
        m_str.assign(pch, static_cast<size_t>(nLength));
}

CString::CString(char ch, int nRepeat)
{
    if (nRepeat > 0)
        m_str.assign(static_cast<size_t>(nRepeat), ch);
}

CString::CString(const WCHAR* pwsz)
{
    if (pwsz != nullptr)
        m_str = AfxUtf16ToAnsi(pwsz, -1);
}

CString::CString(const WCHAR* pwch, int nLength)
{
    if (pwch != nullptr && nLength > 0)
        m_str = AfxUtf16ToAnsi(pwch, nLength);
}

CString& CString::operator=(const char* psz)
{
    if (psz == nullptr)
        m_str.clear();
    else
        m_str = psz;
    return *this;
}

CString& CString::operator=(char ch)
{
    m_str.assign(1, ch);
    return *this;
}

CString& CString::operator=(const WCHAR* pwsz)
{
    m_str = pwsz != nullptr ? AfxUtf16ToAnsi(pwsz, -1) : std::string();
    return *this;
}

CString& CString::operator+=(const char* psz)
{
    if (psz != nullptr)
        m_str += psz;
    return *this;
}

char CString::GetAt(int nIndex) const
{
    return (nIndex >= 0 && nIndex < GetLength()) ? m_str[static_cast<size_t>(nIndex)] : '\0';
}

void CString::SetAt(int nIndex, char ch)
{
    if (nIndex >= 0 && nIndex < GetLength())
        m_str[static_cast<size_t>(nIndex)] = ch;
}

// A null argument compares as empty; the result is normalised to -1, 0 or 1.
int CString::Compare(const char* psz) const
{
    int r = std::strcmp(m_str.c_str(), psz != nullptr ? psz : "");
    return r < 0 ? -1 : (r > 0 ? 1 : 0);
}

int CString::CompareNoCase(const char* psz) const
{
    const unsigned char* a = reinterpret_cast<const unsigned char*>(m_str.c_str());
    const unsigned char* b = reinterpret_cast<const unsigned char*>(psz != nullptr ? psz : "");
    // Both pointers stop at the first null. Equal lowered bytes with ca of 0 mean both strings
    // ended together; otherwise the first differing byte decides, compared unsigned so high bytes
    // sort after ASCII.
    for (;; ++a, ++b) {
        unsigned char ca = static_cast<unsigned char>(AsciiLower(static_cast<char>(*a)));
        unsigned char cb = static_cast<unsigned char>(AsciiLower(static_cast<char>(*b)));
        if (ca != cb)
            return ca < cb ? -1 : 1;
        if (ca == 0)
            return 0;
    }
}

CString CString::Mid(int nFirst) const
{
    // Passing the whole length as the count takes everything from nFirst to the end, after
    // clamping.
    return Mid(nFirst, GetLength());
}

CString CString::Mid(int nFirst, int nCount) const
{
    // Both values clamp instead of failing. For "abcdef", Mid(4, 10) gives first 4 and count
    // min(10, 2) = 2, so "ef"; Mid(-3, 2) starts at 0 and gives "ab".
    int first = Clamp(nFirst, 0, GetLength());
    int count = Clamp(nCount, 0, GetLength() - first);
    return CString(m_str.c_str() + first, count);
}

CString CString::Left(int nCount) const
{
    return CString(m_str.c_str(), Clamp(nCount, 0, GetLength()));
}

CString CString::Right(int nCount) const
{
    int count = Clamp(nCount, 0, GetLength());
    // For "abcdef", Right(4) starts at 6 - 4 = 2 and yields "cdef"; a count over the length yields
    // the whole string.
    return CString(m_str.c_str() + GetLength() - count, count);
}

int CString::Find(char ch, int nStart) const
{
    // Unlike the substring search, a start equal to the length finds nothing, because no character
    // lies there.
    if (nStart < 0 || nStart >= GetLength())
        return -1;
    size_t pos = m_str.find(ch, static_cast<size_t>(nStart));
    return pos == std::string::npos ? -1 : static_cast<int>(pos);
}

int CString::Find(const char* pszSub, int nStart) const
{
    // A start equal to the length is allowed, so an empty pszSub matches there.
    if (pszSub == nullptr || nStart < 0 || nStart > GetLength())
        return -1;
    size_t pos = m_str.find(pszSub, static_cast<size_t>(nStart));
    return pos == std::string::npos ? -1 : static_cast<int>(pos);
}

int CString::ReverseFind(char ch) const
{
    size_t pos = m_str.rfind(ch);
    return pos == std::string::npos ? -1 : static_cast<int>(pos);
}

int CString::FindOneOf(const char* pszCharSet) const
{
    // An empty set finds nothing rather than position 0.
    if (pszCharSet == nullptr || *pszCharSet == '\0')
        return -1;
    size_t pos = m_str.find_first_of(pszCharSet);
    return pos == std::string::npos ? -1 : static_cast<int>(pos);
}

CString& CString::MakeUpper()
{
    std::transform(m_str.begin(), m_str.end(), m_str.begin(), AsciiUpper);
    return *this;
}

CString& CString::MakeLower()
{
    std::transform(m_str.begin(), m_str.end(), m_str.begin(), AsciiLower);
    return *this;
}

CString& CString::MakeReverse()
{
    std::reverse(m_str.begin(), m_str.end());
    return *this;
}

CString& CString::Trim()
{
    // Trimming the right first means the erase on the left moves fewer characters.
    return TrimRight().TrimLeft();
}

CString& CString::Trim(char chTarget)
{
    return TrimRight(chTarget).TrimLeft(chTarget);
}

CString& CString::Trim(const char* pszTargets)
{
    return TrimRight(pszTargets).TrimLeft(pszTargets);
}

CString& CString::TrimLeft()
{
    return TrimLeft(kWhitespace);
}

CString& CString::TrimLeft(char chTarget)
{
    const char set[2] = {chTarget, '\0'};
    // The one-character set is a null-terminated array so it can go through the string overload; a
    // chTarget of '\0' makes an empty set and trims nothing.
    return TrimLeft(set);
}

CString& CString::TrimLeft(const char* pszTargets)
{
    if (pszTargets == nullptr || *pszTargets == '\0')
        return *this;
    size_t pos = m_str.find_first_not_of(pszTargets);
    // When every character is in the set, npos erases the whole string.
    m_str.erase(0, pos == std::string::npos ? m_str.size() : pos);
    return *this;
}

CString& CString::TrimRight()
{
    return TrimRight(kWhitespace);
}

CString& CString::TrimRight(char chTarget)
{
    const char set[2] = {chTarget, '\0'};
    return TrimRight(set);
}

CString& CString::TrimRight(const char* pszTargets)
{
    if (pszTargets == nullptr || *pszTargets == '\0')
        return *this;
    size_t pos = m_str.find_last_not_of(pszTargets);
    // npos means no character lies outside the set, so the string is cut to zero; otherwise it
    // ends just after the last kept character.
    m_str.erase(pos == std::string::npos ? 0 : pos + 1);
    return *this;
}

int CString::Replace(char chOld, char chNew)
{
    int count = 0;
    for (char& c : m_str) {
        if (c == chOld) {
            c = chNew;
            ++count;
        }
    }
    return count;
}

int CString::Replace(const char* pszOld, const char* pszNew)
{
    if (pszOld == nullptr || *pszOld == '\0')
        return 0;
    const size_t oldLen = std::strlen(pszOld);
    const std::string replacement = pszNew != nullptr ? pszNew : "";
    int count = 0;
    std::string result;
    size_t from = 0;
    // Matches never overlap, because the search resumes after each replaced occurrence; replacing
    // "aa" in "aaa" counts 1 and leaves the replacement followed by "a".
    for (size_t pos; (pos = m_str.find(pszOld, from)) != std::string::npos; from = pos + oldLen) {
        result.append(m_str, from, pos - from);
        result += replacement;
        ++count;
    }
    // With no match m_str is left untouched; otherwise the tail after the last match is appended
    // and the rebuilt string swapped in.
    if (count > 0) {
        result.append(m_str, from, std::string::npos);
        m_str.swap(result);
    }
    return count;
}

int CString::Remove(char ch)
{
    size_t before = m_str.size();
    m_str.erase(std::remove(m_str.begin(), m_str.end(), ch), m_str.end());
    return static_cast<int>(before - m_str.size());
}

int CString::Insert(int nIndex, char ch)
{
    const char s[2] = {ch, '\0'};
    return Insert(nIndex, s);
}

int CString::Insert(int nIndex, const char* psz)
{
    if (psz != nullptr)
        m_str.insert(static_cast<size_t>(Clamp(nIndex, 0, GetLength())), psz);
    return GetLength();
}

int CString::Delete(int nIndex, int nCount)
{
    // An out-of-range index or a non-positive count changes nothing; a count past the end erases
    // to the end.
    if (nIndex >= 0 && nIndex < GetLength() && nCount > 0)
        m_str.erase(static_cast<size_t>(nIndex), static_cast<size_t>(nCount));
    return GetLength();
}

void CString::Format(const char* pszFormat, ...)
{
    va_list args;
    va_start(args, pszFormat);
    FormatV(pszFormat, args);
    va_end(args);
}

void CString::AppendFormat(const char* pszFormat, ...)
{
    va_list args;
    va_start(args, pszFormat);
    AppendFormatV(pszFormat, args);
    va_end(args);
}

void CString::FormatV(const char* pszFormat, va_list args)
{
    // Replacing the content is clearing first and then appending.
    m_str.clear();
    AppendFormatV(pszFormat, args);
}

void CString::AppendFormatV(const char* pszFormat, va_list args)
{
    if (pszFormat == nullptr)
        return;
    va_list measure;
    // vsnprintf consumes a va_list, so the measuring call gets a copy and the original stays
    // usable for the real write.
    va_copy(measure, args);
    int n = std::vsnprintf(nullptr, 0, pszFormat, measure);
    va_end(measure);
    // A format error (negative n) or empty output appends nothing.
    if (n <= 0)
        return;
    // One extra byte holds the terminator vsnprintf writes; only n characters are appended.
    std::vector<char> buf(static_cast<size_t>(n) + 1);
    std::vsnprintf(buf.data(), buf.size(), pszFormat, args);
    m_str.append(buf.data(), static_cast<size_t>(n));
}

char* CString::GetBuffer(int nMinBufLength)
{
    // The buffer only grows; a smaller request keeps the current length, and the caller may write
    // only within that length.
    if (nMinBufLength > GetLength())
        m_str.resize(static_cast<size_t>(nMinBufLength));
    return &m_str[0];
}

char* CString::GetBufferSetLength(int nNewLength)
{
    m_str.resize(static_cast<size_t>(nNewLength < 0 ? 0 : nNewLength));
    return &m_str[0];
}

void CString::ReleaseBuffer(int nNewLength)
{
    // A negative length takes the text up to the first null written into the buffer.
    if (nNewLength < 0)
        nNewLength = static_cast<int>(std::strlen(m_str.c_str()));
    // The new length never exceeds the current one, so this call can only shorten: after
    // GetBuffer(10) and a 4-character write, ReleaseBuffer() leaves length 4.
    m_str.resize(static_cast<size_t>(std::min(nNewLength, GetLength())));
}

CString operator+(const CString& a, const CString& b)
{
    // Each concatenation copies the left operand and appends through the matching += overload.
    CString r(a);
    r += b;
    return r;
}

CString operator+(const CString& a, const char* b)
{
    CString r(a);
    r += b;
    return r;
}

CString operator+(const char* a, const CString& b)
{
    CString r(a);
    r += b;
    return r;
}

CString operator+(const CString& a, char b)
{
    CString r(a);
    r += b;
    return r;
}

CString operator+(char a, const CString& b)
{
    CString r(a);
    r += b;
    return r;
}

CA2W::CA2W(const char* psz)
{
    if (psz != nullptr)
        m_buf = AfxAnsiToUtf16(psz, -1);
}

CW2A::CW2A(const WCHAR* pwsz)
{
    if (pwsz != nullptr)
        m_buf = AfxUtf16ToAnsi(pwsz, -1);
}
