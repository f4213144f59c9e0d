// The overlay text in each of its styles, drawn into a DIB section and checked by the
// colours inside the text's box and the untouched pixels outside it.
#include "canvas_support.h"
#include "test_support.h"

#include <string>
#include <vector>

namespace {

const Rgb kWhite = {255, 255, 255};
const Rgb kBlack = {0, 0, 0};
const Rgb kRed = {255, 0, 0};
const Rgb kGreen = {0, 255, 0};
const Rgb kBlue = {0, 0, 255};
const Rgb kTexture = {40, 90, 200};
const COLORREF kRedText = RGB(255, 0, 0);

// Big bold letters, so that every style leaves whole pixels of its colours inside the
// strokes, at an offset from which the text's box starts.
const int kOffsetX = 20;
const int kOffsetY = 30;
const RECT kTextBox = {kOffsetX, kOffsetY, kOffsetX + 170, kOffsetY + 60};
const RECT kSurface = {0, 0, 400, 200};
const int kEnough = 30;

enum class Texture { None, Written, Missing };

struct OverlayCase
{
    const char* name;
    int style;
    const char* face;
    const char* text;
    // Each present colour is met by more than kEnough pixels of the text's box, an
    // absent one by no pixel at all. Nothing present: the surface stays as it was.
    std::vector<Rgb> present;
    std::vector<Rgb> absent;
    Rgb background = kWhite;
    Texture texture = Texture::None;
    int hatchStyle = 0;
    COLORREF textColor = kRedText;
    int tolerance = 40;
    bool needsGenericFamily = false;
};

void PrintTo(const OverlayCase& c, std::ostream* out)
{
    *out << c.name;
}

bool HasGenericSansSerif()
{
    Gdiplus::GpFontFamily* family = nullptr;
    if (Gdiplus::DllExports::GdipGetGenericFontFamilySansSerif(&family) != Gdiplus::Ok || family == nullptr)
        return false;
    Gdiplus::DllExports::GdipDeleteFontFamily(family);
    return true;
}

void Configure(CImageCanvas& canvas, int style, const char* face, const char* text)
{
    canvas.SetText(text);
    canvas.SetFontFace(face);
    canvas.m_textStyle = style;
    canvas.m_fontSize = 40;
    canvas.m_fontStyle = Gdiplus::FontStyleBold;
    canvas.m_textOffsetX = kOffsetX;
    canvas.m_textOffsetY = kOffsetY;
    canvas.m_outlineColor = {0, 0, 255};
    canvas.m_outlineFillColor = {0, 255, 0};
    canvas.m_hatchForeColor = {255, 0, 0};
    canvas.m_hatchBackColor = {255, 255, 255};
}

void DrawOverlay(CImageCanvas& canvas, CDibSurface& surface)
{
    Gdiplus::Graphics graphics(surface.Dc());
    canvas.DrawOverlayText(graphics, kSurface);
}

class OverlayStyleTest : public CanvasTest, public ::testing::WithParamInterface<OverlayCase>
{
};

TEST_P(OverlayStyleTest, DrawsTheStyleInsideTheTextBoxOnly)
{
    const OverlayCase& c = GetParam();
    if (c.needsGenericFamily && !HasGenericSansSerif()) {
        if (RunningOnWine())
            GTEST_SKIP() << "Wine's GDI+ finds no generic sans-serif family (it looks for \"Microsoft Sans Serif\", "
                            "then \"Tahoma\"), so the fallback of an unknown face cannot be seen";
        FAIL() << "GDI+ has no generic sans-serif family";
    }
    const std::string texture = TestFile("texture-tile.bmp");
    ASSERT_TRUE(WriteBmp(texture, 8, 8, [](int, int) { return kTexture; }));

    Configure(m_canvas, c.style, c.face, c.text);
    m_canvas.m_textColor = c.textColor;
    m_canvas.m_hatchStyle = c.hatchStyle;
    if (c.texture == Texture::Written)
        m_canvas.SetTextureFile(texture.c_str());
    else if (c.texture == Texture::Missing)
        m_canvas.SetTextureFile(TestFile("no-such-texture.bmp").c_str());

    CDibSurface surface(400, 200, c.background);
    DrawOverlay(m_canvas, surface);
    surface.SaveBmp(TestFile((std::string("overlay-") + c.name + ".bmp").c_str()));

    if (c.present.empty()) {
        EXPECT_EQ(surface.CountChanged(), 0) << "nothing is drawn";
        return;
    }
    for (const Rgb& colour : c.present)
        EXPECT_GT(surface.Count(kTextBox, Near(colour, c.tolerance)), kEnough) << colour << " inside the text";
    for (const Rgb& colour : c.absent)
        EXPECT_EQ(surface.Count(kSurface, Near(colour, 40)), 0) << colour << " drawn";
    const Rgb background = c.background;
    EXPECT_EQ(surface.CountOutside(kTextBox, [background](const Rgb& p) { return !(p == background); }), 0)
        << "pixels drawn outside the text's box";
}

OverlayCase Case(OverlayCase c)
{
    return c;
}

OverlayCase OnBlack(OverlayCase c)
{
    c.background = kBlack;
    return c;
}

OverlayCase Hatch(int style, OverlayCase c)
{
    c.hatchStyle = style;
    return OnBlack(c);
}

OverlayCase WithTexture(Texture texture, OverlayCase c)
{
    c.texture = texture;
    // The tile's colour exactly, but for the blended edges of the glyphs.
    c.tolerance = 12;
    return c;
}

OverlayCase UnknownFace(OverlayCase c)
{
    c.face = "NoSuchFace123";
    c.needsGenericFamily = !c.present.empty();
    return c;
}

OverlayCase SystemColour(OverlayCase c)
{
    // 0x80000005 is COLOR_WINDOW as an OLE colour: taken as it stands, red 5 and nothing else.
    c.textColor = 0x80000005;
    c.tolerance = 0;
    return c;
}

INSTANTIATE_TEST_SUITE_P(
    Styles, OverlayStyleTest,
    ::testing::Values(Case({"solid", 0, "Arial", "HWM", {kRed}, {kBlue}}),
                      Case({"outline", 1, "Arial", "HWM", {kBlue}, {kGreen, kRed}}),
                      Case({"outline_filled", 2, "Arial", "HWM", {kBlue, kGreen}, {kRed}}),
                      Hatch(5, {"hatch_5", 3, "Arial", "HWM", {kRed, kWhite}, {kBlue}}),
                      Hatch(99, {"hatch_rejected", 3, "Arial", "HWM", {}, {}}),
                      WithTexture(Texture::Written, {"texture", 4, "Arial", "HWM", {kTexture}, {kRed}}),
                      WithTexture(Texture::None, {"texture_without_file", 4, "Arial", "HWM", {}, {}}),
                      WithTexture(Texture::Missing, {"texture_missing_file", 4, "Arial", "HWM", {}, {}}),
                      Case({"style_7_is_solid", 7, "Arial", "HWM", {kRed}, {kBlue}}),
                      SystemColour({"system_colour_as_is", 0, "Arial", "HWM", {{5, 0, 0}}, {}}),
                      Case({"empty_text", 0, "Arial", "", {}, {}}),
                      UnknownFace({"unknown_face_solid", 0, "", "HWM", {kRed}, {}}),
                      UnknownFace(Hatch(5, {"unknown_face_hatch", 3, "", "HWM", {kRed, kWhite}, {}})),
                      UnknownFace(WithTexture(Texture::Written, {"unknown_face_texture", 4, "", "HWM", {kTexture}, {}})),
                      UnknownFace({"unknown_face_outline", 1, "", "HWM", {}, {}}),
                      UnknownFace({"unknown_face_outline_filled", 2, "", "HWM", {}, {}})),
    [](const ::testing::TestParamInfo<OverlayCase>& info) { return std::string(info.param.name); });

TEST_F(CanvasTest, OutlineIsStrokedOverItsFill)
{
    // Every pixel of the stroke alone is still the pen's colour when the fill comes first.
    Configure(m_canvas, 1, "Arial", "HWM");
    CDibSurface stroke(400, 200, kWhite);
    DrawOverlay(m_canvas, stroke);
    m_canvas.m_textStyle = 2;
    CDibSurface filled(400, 200, kWhite);
    DrawOverlay(m_canvas, filled);

    int strokePixels = 0;
    int covered = 0;
    for (int y = 0; y < 200; ++y)
        for (int x = 0; x < 400; ++x)
            if (Near(kBlue, 40)(stroke.Pixel(x, y))) {
                ++strokePixels;
                covered += Near(kBlue, 40)(filled.Pixel(x, y)) ? 0 : 1;
            }
    ASSERT_GT(strokePixels, kEnough);
    EXPECT_EQ(covered, 0) << "of " << strokePixels << " pixels of the stroke, the fill covers some";
}

TEST_F(CanvasTest, FontStyleReachesTheFontAndThePath)
{
    // Bold letters cover clearly more pixels than regular ones, drawn through a font
    // (solid) and through a path (outline and fill).
    for (const int style : {0, 2}) {
        SCOPED_TRACE(style == 0 ? "solid" : "outline and fill");
        int covered[2] = {};
        for (const int fontStyle : {Gdiplus::FontStyleRegular, Gdiplus::FontStyleBold}) {
            Configure(m_canvas, style, "Arial", "HWM");
            m_canvas.m_fontStyle = fontStyle;
            CDibSurface surface(400, 200, kWhite);
            DrawOverlay(m_canvas, surface);
            covered[fontStyle] = surface.CountChanged();
        }
        EXPECT_GT(covered[0], kEnough);
        EXPECT_GT(covered[1], covered[0] * 6 / 5) << "regular " << covered[0] << ", bold " << covered[1];
    }
}

TEST_F(CanvasTest, HatchTextFollowsTheHatchPattern)
{
    // Inside the glyphs each pixel is the one a rectangle filled with the same hatch has
    // there: the style, and which colour is fore and which back, are kept.
    Configure(m_canvas, 3, "Arial", "HWM");
    m_canvas.m_hatchStyle = Gdiplus::HatchStyleDiagonalCross;
    CDibSurface text(400, 200, kBlack);
    DrawOverlay(m_canvas, text);
    CDibSurface pattern(400, 200, kBlack);
    {
        Gdiplus::Graphics graphics(pattern.Dc());
        const Gdiplus::HatchBrush brush(Gdiplus::HatchStyleDiagonalCross, Gdiplus::Color(255, 255, 0, 0),
                                        Gdiplus::Color(255, 255, 255, 255));
        graphics.FillRectangle(&brush, 0, 0, 400, 200);
    }
    int inside = 0;
    int unlike = 0;
    for (int y = 0; y < 200; ++y)
        for (int x = 0; x < 400; ++x) {
            const Rgb p = text.Pixel(x, y);
            if (!(p == kRed) && !(p == kWhite))
                continue;
            ++inside;
            unlike += p == pattern.Pixel(x, y) ? 0 : 1;
        }
    ASSERT_GT(inside, kEnough);
    EXPECT_EQ(unlike, 0) << "of " << inside << " pixels inside the glyphs";
}

TEST_F(CanvasTest, TextureFileIsReadAtEveryDraw)
{
    // The second colour shows only if the file is read again, and can be written only
    // if the first draw let the file go.
    const Rgb first = {40, 90, 200};
    const Rgb second = {200, 120, 30};
    const std::string texture = TestFile("texture-redrawn.bmp");
    Configure(m_canvas, 4, "Arial", "HWM");
    m_canvas.SetTextureFile(texture.c_str());
    for (const Rgb& colour : {first, second}) {
        SCOPED_TRACE(::testing::PrintToString(colour));
        ASSERT_TRUE(WriteBmp(texture, 8, 8, [colour](int, int) { return colour; })) << "the file is let go";
        CDibSurface surface(400, 200, kWhite);
        DrawOverlay(m_canvas, surface);
        EXPECT_GT(surface.Count(kTextBox, Near(colour, 12)), kEnough);
        const Rgb other = colour == first ? second : first;
        EXPECT_EQ(surface.Count(kSurface, Near(other, 12)), 0);
    }
}

} // namespace
