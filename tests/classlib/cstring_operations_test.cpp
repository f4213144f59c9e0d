/*
 * Tests CString and the code-page conversions with tables of cases, each a lambda whose result is
 * compared with an expected string or number. Small helpers wrap the member functions that change
 * a string in place, so each case stays one expression. The tables cover clamping at the string
 * bounds, trimming, replacing, searching and comparison order. A last test converts a byte string
 * to UTF-16 and back under the Western code page.
 */
#include <functional>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "clstring.h"

namespace {

struct StringCase
{
    const char* name;
    std::function<CString()> run;
    const char* expected;
};

CString Formatted(const char* fmt, int value)
{
    CString s;
    s.Format(fmt, value);
    return s;
}

// "both", "left" and "right" pick a whitespace trim. Any other text is passed to Trim as the set
// of characters to strip.
CString Trimmed(const char* text, const char* how)
{
    CString s(text);
    if (std::string(how) == "both")
        s.Trim();
    else if (std::string(how) == "left")
        s.TrimLeft();
    else if (std::string(how) == "right")
        s.TrimRight();
    else
        s.Trim(how);
    return s;
}

// Replace's return value, the number of replacements, goes out through count, which the calling
// lambdas share.
CString Replaced(const char* text, const char* from, const char* to, int* count)
{
    CString s(text);
    *count = s.Replace(from, to);
    return s;
}

// The character at index 1 is overwritten through the buffer. ReleaseBuffer(-1) keeps text up to
// the NUL, giving "aXc", while ReleaseBuffer(1) keeps one character, giving "a".
CString Released(const char* text, int length)
{
    CString s(text);
    char* p = s.GetBuffer(8);
    p[1] = 'X';
    s.ReleaseBuffer(length);
    return s;
}

} // namespace

TEST(CStringOperations, TableOfTextResults)
{
    int count = 0;
    // Out-of-range arguments are clamped. For example, Mid(-2, 2) starts at 0 and gives "ab", and
    // %0300d pads 7 to 300 digits, so Right(3) is "007".
    const std::vector<StringCase> cases = {
        {"page file name", [] { return Formatted("Br%d", 2999); }, "Br2999"},
        {"format of zero width", [] { return Formatted("%.0d", 0); }, ""},
        {"long format grows the buffer", [] { CString s; s.Format("%0300d", 7); return s.Right(3); }, "007"},
        {"append format", [] { CString s("a"); s.AppendFormat("-%s-%d", "b", 3); return s; }, "a-b-3"},
        {"mid from inside", [] { return CString("scanner.ocx").Mid(8); }, "ocx"},
        {"mid with count", [] { return CString("scanner.ocx").Mid(1, 3); }, "can"},
        {"mid past the end", [] { return CString("abc").Mid(5); }, ""},
        {"mid negative start", [] { return CString("abc").Mid(-2, 2); }, "ab"},
        {"mid count beyond the end", [] { return CString("abc").Mid(1, 99); }, "bc"},
        {"left of more than the length", [] { return CString("abc").Left(10); }, "abc"},
        {"left of a negative count", [] { return CString("abc").Left(-1); }, ""},
        {"right for an extension", [] { return CString("C:\\tmp\\p.TIF").Right(3); }, "TIF"},
        {"right of an empty string", [] { return CString().Right(3); }, ""},
        {"lower-cased path", [] { return CString("C:\\Tmp\\P.TIFF").MakeLower(); }, "c:\\tmp\\p.tiff"},
        {"upper case leaves non-ASCII", [] { return CString("ab\xe9").MakeUpper(); }, "AB\xe9"},
        {"reverse", [] { return CString("abc").MakeReverse(); }, "cba"},
        {"trim both", [] { return Trimmed(" \t x y \r\n", "both"); }, "x y"},
        {"trim left", [] { return Trimmed("  x ", "left"); }, "x "},
        {"trim right", [] { return Trimmed("  x ", "right"); }, "  x"},
        {"trim set", [] { return Trimmed("--x-y--", "-"); }, "x-y"},
        {"trim all away", [] { return Trimmed("   ", "both"); }, ""},
        {"replace substring", [&count] { return Replaced("a.b.c", ".", "::", &count); }, "a::b::c"},
        {"replace by nothing", [&count] { return Replaced("aXbXX", "X", "", &count); }, "ab"},
        {"replace absent text", [&count] { return Replaced("abc", "z", "y", &count); }, "abc"},
        {"insert beyond the end appends", [] { CString s("ab"); s.Insert(9, "cd"); return s; }, "abcd"},
        {"delete more than left", [] { CString s("abcd"); s.Delete(2, 10); return s; }, "ab"},
        {"remove a character", [] { CString s("a-b-c"); s.Remove('-'); return s; }, "abc"},
        {"concatenation", [] { return CString("a") + "b" + CString("c") + 'd'; }, "abcd"},
        {"char before string", [] { return 'x' + CString("y"); }, "xy"},
        {"repeat constructor", [] { return CString('=', 3); }, "==="},
        {"NULL pointer makes empty", [] { return CString(static_cast<const char*>(nullptr)); }, ""},
        {"counted constructor", [] { return CString("abcdef", 2); }, "ab"},
        {"buffer released to its NUL", [] { return Released("abc", -1); }, "aXc"},
        {"buffer released to a length", [] { return Released("abc", 1); }, "a"},
    };
    for (const StringCase& c : cases)
        EXPECT_STREQ(c.run().GetString(), c.expected) << c.name;
}

TEST(CStringOperations, TableOfSearchesAndComparisons)
{
    struct IntCase
    {
        const char* name;
        std::function<int()> run;
        int expected;
    };
    // The literal holds 14 characters: C, colon, backslash at 2, Temp, then backslashes at 7 and
    // 8, and "Br" from index 9.
    const CString path("C:\\Temp\\\\Br417");
    const std::vector<IntCase> cases = {
        {"find a character", [&] { return path.Find('\\'); }, 2},
        {"find from a start", [&] { return path.Find('\\', 3); }, 7},
        {"find a substring", [&] { return path.Find("Br"); }, 9},
        {"find absent", [&] { return path.Find("tif"); }, -1},
        {"find with start past the end", [&] { return path.Find('C', 99); }, -1},
        {"find empty text gives the start", [&] { return path.Find("", path.GetLength()); }, 14},
        {"find in empty string", [] { return CString().Find('a'); }, -1},
        {"reverse find", [&] { return path.ReverseFind('\\'); }, 8},
        {"reverse find absent", [&] { return path.ReverseFind('/'); }, -1},
        {"find one of", [] { return CString("name.ext").FindOneOf("./"); }, 4},
        {"length", [&] { return path.GetLength(); }, 14},
        {"compare equal", [] { return CString("abc").Compare("abc"); }, 0},
        {"compare less", [] { return CString("abc").Compare("abd"); }, -1},
        {"compare longer", [] { return CString("abcd").Compare("abc"); }, 1},
        {"compare bytes above 0x7F unsigned", [] { return CString("\xe9").Compare("a"); }, 1},
        {"compare no case", [] { return CString("KelvaneClass").CompareNoCase("kelvaneclass"); }, 0},
        {"compare no case order", [] { return CString("a").CompareNoCase("B"); }, -1},
        {"replace count", [] { CString s("a.b.c"); return s.Replace('.', '/'); }, 2},
        {"get at out of range", [] { return static_cast<int>(CString("ab").GetAt(5)); }, 0},
        {"empty is empty", [] { return static_cast<int>(CString("").IsEmpty()); }, 1},
    };
    for (const IntCase& c : cases)
        EXPECT_EQ(c.run(), c.expected) << c.name;

    EXPECT_TRUE(CString("b") > "a");
    EXPECT_TRUE("a" < CString("b"));
    EXPECT_TRUE(CString("x") == "x");
    EXPECT_TRUE("x" != CString("y"));
}

TEST(CStringOperations, Utf16ConversionsRoundTripTheCodePage)
{
    // 0xE9 is e-acute and 0x80 the euro sign in the Western code page: the native
    // conversion's by definition, the Windows one's in a Western locale.
#ifdef _WIN32
    if (::GetACP() != 1252)
        GTEST_SKIP() << "the ANSI code page is " << ::GetACP() << ", not the Western one these bytes are written in";
#endif
    const char ansi[] = "Br\xe9\x80 1";
    CA2W wide(ansi);
    // Six characters come back: B, r, e-acute, the euro sign, a space and 1, one for each input
    // byte.
    ASSERT_EQ(wide.GetLength(), 6);
    const WCHAR* w = wide;
    EXPECT_EQ(w[0], L'B');
    EXPECT_EQ(static_cast<unsigned>(w[2]), 0x00E9u);
    EXPECT_EQ(static_cast<unsigned>(w[3]), 0x20ACu);
    EXPECT_STREQ(CString(w).GetString(), ansi);
    EXPECT_STREQ(CW2A(w), ansi);

    // A character outside the code page becomes '?'.
    const WCHAR outside[] = {L'a', static_cast<WCHAR>(0x4E2D), L'b', 0};
    EXPECT_STREQ(CString(outside).GetString(), "a?b");
    EXPECT_EQ(CA2W("").GetLength(), 0);
    // A null wide pointer gives an empty string, as a null narrow pointer does.
    EXPECT_TRUE(CString(static_cast<const WCHAR*>(nullptr)).IsEmpty());
}
