// The overlay's text, face and texture path: copied, cut at 259 bytes, and never cut
// inside a double-byte character.
#include "canvas_support.h"

#include <cstring>
#include <string>

namespace {

// Member pointers let one loop give all three setters the same checks: 1000 bytes are cut to the
// first 259, a short value replaces a long one with no tail left over, exactly 259 bytes are kept
// whole, and null clears the field.
TEST(CanvasTextSettings, EachSetterCopiesAndCutsAt259Bytes)
{
    struct Setter
    {
        const char* name;
        void (CImageCanvas::*set)(const char*);
        // A pointer to a 260-byte array member; 259 bytes plus the terminator fill it.
        char (CImageCanvas::*field)[260];
    };
    const Setter setters[] = {
        {"SetText", &CImageCanvas::SetText, &CImageCanvas::m_text},
        {"SetFontFace", &CImageCanvas::SetFontFace, &CImageCanvas::m_fontFace},
        {"SetTextureFile", &CImageCanvas::SetTextureFile, &CImageCanvas::m_textureFile},
    };
    std::string longText;
    // The letters cycle from a to z, so a cut at the wrong offset gives a different substring.
    for (int i = 0; i < 1000; ++i)
        longText += static_cast<char>('a' + i % 26);
    for (const Setter& s : setters) {
        SCOPED_TRACE(s.name);
        CImageCanvas canvas;
        (canvas.*s.set)(longText.c_str());
        EXPECT_EQ(std::string(canvas.*s.field), longText.substr(0, 259));
        (canvas.*s.set)("short");
        EXPECT_STREQ(canvas.*s.field, "short");
        (canvas.*s.set)(longText.substr(0, 259).c_str());
        EXPECT_EQ(std::string(canvas.*s.field), longText.substr(0, 259)) << "exactly 259 bytes are kept whole";
        (canvas.*s.set)(nullptr);
        EXPECT_STREQ(canvas.*s.field, "");
    }
}

// Traced: evenStart is "ab" followed by pairs at bytes 2-3, 4-5 and so on, so byte 258 is a lead
// byte whose trail would be byte 259, and the cut drops it to 258; oddStart's pairs begin at odd
// bytes, so the pair at 257-258 ends on the limit and 259 bytes are kept.
TEST(CanvasTextSettings, CutKeepsDoubleByteCharactersWhole)
{
    if (!::IsValidCodePage(932))
        GTEST_SKIP() << "code page 932 is not installed, so no double-byte code page can be tried";
    // 0x82 0xA0 is one character in code page 932 and two in 1252.
    const std::string pair = "\x82\xA0";
    std::string oddStart = "a";
    std::string evenStart = "ab";
    for (int i = 0; i < 200; ++i) {
        oddStart += pair;
        evenStart += pair;
    }
    struct Case
    {
        const char* name;
        std::string text;
        UINT codePage;
        size_t expected;
    };
    const Case cases[] = {
        {"pairs end on the limit", oddStart, 932, 259},
        {"a pair would straddle the limit", evenStart, 932, 258},
        {"single-byte code page cuts anywhere", evenStart, 1252, 259},
        {"short text is kept", "ab" + pair, 932, 4},
        {"a lead byte before the end counts alone", "ab\x82", 932, 3},
        {"empty", "", 932, 0},
    };
    for (const Case& c : cases)
        EXPECT_EQ(CanvasCutLength(c.text.c_str(), 259, c.codePage), c.expected) << c.name;
    // A limit of 3 on evenStart lands on the first lead byte, which leaves "ab".
    EXPECT_EQ(CanvasCutLength(evenStart.c_str(), 3, 932), 2u) << "a small limit";
}

} // namespace
