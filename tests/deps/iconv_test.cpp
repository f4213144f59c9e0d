// The iconv on the Windows code pages that zbar's QR text decoding uses.
#include <gtest/gtest.h>

#include <cerrno>
#include <string>

#include <iconv.h>

namespace {

// Converts IN from FROM to UTF-8; false with errno set when iconv fails.
bool Convert(const char* from, const std::string& in, std::string* out, size_t room = 256)
{
    // iconv_open returns (iconv_t)-1 with errno set for an unknown pair, and Convert returns
    // false, leaving that errno for the caller to check.
    iconv_t cd = iconv_open("UTF-8", from);
    if (cd == (iconv_t)-1)
        return false;
    // iconv advances non-const char pointers, so the input is copied; dst gets exactly room bytes,
    // which caps the output so a test can force E2BIG.
    std::string src = in, dst(room, '\0');
    char* inp = &src[0];
    char* outp = &dst[0];
    size_t inleft = src.size(), outleft = dst.size();
    size_t rc = iconv(cd, &inp, &inleft, &outp, &outleft);
    // iconv_close may change errno, so the conversion's errno is saved first and put back
    // afterwards.
    int saved = errno;
    iconv_close(cd);
    errno = saved;
    if (rc == (size_t)-1) {
        // Nothing is consumed on failure, so a caller can retry another code page.
        EXPECT_EQ(inp, &src[0]);
        EXPECT_EQ(inleft, src.size());
        return false;
    }
    // Success means all input was used; out takes the bytes from the start of dst up to where
    // iconv left outp.
    EXPECT_EQ(inleft, 0u);
    out->assign(&dst[0], outp);
    return true;
}

TEST(WindowsIconv, ConvertsLegacyCharsetsToUtf8)
{
    struct Case {
        const char* from;
        std::string in;
        std::string utf8;
    };
    // Each case pairs text in one charset with its UTF-8; ISO8859-1 with latin1, and SJIS with
    // Shift_JIS, show that alias spellings open too.
    const Case cases[] = {
        {"UTF-8", "Gr\xc3\xbc\xc3\x9f" "e \xe2\x82\xac", "Gr\xc3\xbc\xc3\x9f" "e \xe2\x82\xac"},
        {"ISO8859-1", "Gr\xfc\xdf" "e", "Gr\xc3\xbc\xc3\x9f" "e"},
        {"latin1", "K\xf6ln", "K\xc3\xb6ln"},
        {"ISO8859-7", "\xe1\xe2", "\xce\xb1\xce\xb2"},
        {"ISO8859-15", "\xa4", "\xe2\x82\xac"},
        {"SJIS", "\x93\xfa\x96\x7b", "\xe6\x97\xa5\xe6\x9c\xac"},
        {"Shift_JIS", "\x83\x65\x83\x4c", "\xe3\x83\x86\xe3\x82\xad"},
        {"GBK", "\xd6\xd0\xce\xc4", "\xe4\xb8\xad\xe6\x96\x87"},
        {"BIG-5", "\xa4\xa4\xa4\xe5", "\xe4\xb8\xad\xe6\x96\x87"},
        {"EUC-KR", "\xc7\xd1\xb1\xdb", "\xed\x95\x9c\xea\xb8\x80"},
        {"WINDOWS-1252", "\x80", "\xe2\x82\xac"},
        {"CP1251", "\xc0\xe1", "\xd0\x90\xd0\xb1"},
        {"CP437", "\x81", "\xc3\xbc"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.from);
        std::string out;
        ASSERT_TRUE(Convert(c.from, c.in, &out)) << "errno " << errno;
        EXPECT_EQ(out, c.utf8);
    }
}

TEST(WindowsIconv, RejectsInvalidInputAndShortOutput)
{
    std::string out;
    // errno is cleared before each call so that each check sees only that call's error.
    errno = 0;
    EXPECT_FALSE(Convert("UTF-8", "ok \xc3\x28", &out));
    EXPECT_EQ(errno, EILSEQ);
    errno = 0;
    EXPECT_FALSE(Convert("SJIS", "\x93\xfa\x96", &out)) << "a lead byte without its trail byte";
    EXPECT_EQ(errno, EILSEQ);
    errno = 0;
    EXPECT_FALSE(Convert("BIG-5", "Gr\xfc\xdf" "e", &out)) << "a user-defined character";
    EXPECT_EQ(errno, EILSEQ);
    errno = 0;
    // Three Latin-1 bytes need six bytes of UTF-8, so room 5 must fail and room 6 succeed; Convert
    // also requires the failed call to have consumed no input at all.
    EXPECT_FALSE(Convert("ISO8859-1", "\xe4\xf6\xfc", &out, 5)) << "six bytes of UTF-8 into five";
    EXPECT_EQ(errno, E2BIG);
    EXPECT_TRUE(Convert("ISO8859-1", "\xe4\xf6\xfc", &out, 6));
}

TEST(WindowsIconv, OpensOnlyConversionsToUtf8FromKnownCharsets)
{
    // Only UTF-8 is accepted as the target; even a real charset name is refused with EINVAL.
    for (const char* to : {"UTF-16", "ISO8859-1", ""}) {
        errno = 0;
        EXPECT_EQ(iconv_open(to, "ISO8859-1"), (iconv_t)-1) << to;
        EXPECT_EQ(errno, EINVAL) << to;
    }
    // "CP" without a number, and a code page number that is not known, are refused like an unknown
    // name.
    for (const char* from : {"NO-SUCH-CHARSET", "CP", "CP99999", ""}) {
        errno = 0;
        EXPECT_EQ(iconv_open("UTF-8", from), (iconv_t)-1) << from;
        EXPECT_EQ(errno, EINVAL) << from;
    }
    // Lower case and different punctuation in the names still open.
    iconv_t cd = iconv_open("utf8", "iso_8859-1");
    ASSERT_NE(cd, (iconv_t)-1);
    // A call without input resets the (stateless) converter.
    EXPECT_EQ(iconv(cd, nullptr, nullptr, nullptr, nullptr), 0u);
    EXPECT_EQ(iconv_close(cd), 0);
}

}  // namespace
