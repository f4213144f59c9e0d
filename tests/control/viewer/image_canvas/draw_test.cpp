// Load and Draw: the image drawn into its rectangle (or at its own size), through the
// attributes, with the overlay over it; what an unreadable file or no image draws.
#include "canvas_support.h"

namespace {

const Rgb kWhite = {255, 255, 255};
const Rgb kRed = {255, 0, 0};
const Rgb kBlue = {0, 0, 255};

bool Reddish(const Rgb& p)
{
    return p.r - p.g > 60 && p.r - p.b > 60;
}

std::string SolidBmp(const char* name, int width, int height, Rgb colour)
{
    const std::string path = TestFile(name);
    EXPECT_TRUE(WriteBmp(path, width, height, [colour](int, int) { return colour; })) << path;
    return path;
}

TEST_F(CanvasTest, LoadReadsTheImageAndNeutralAttributes)
{
    const std::string path = SolidBmp("draw-red.bmp", 60, 40, kRed);
    // The red 60 x 40 page is read here; the later checks compare against its size and its path.
    ASSERT_TRUE(m_canvas.Load(path.c_str()));
    EXPECT_NE(m_canvas.m_image, nullptr);
    EXPECT_NE(m_canvas.m_attributes, nullptr);
    EXPECT_EQ(m_canvas.m_imageWidth, 60);
    EXPECT_EQ(m_canvas.m_imageHeight, 40);
    EXPECT_EQ(m_canvas.GetImageSize().cx, 60);
    EXPECT_EQ(m_canvas.GetImageSize().cy, 40);
    EXPECT_STREQ(m_canvas.m_filePath.GetString(), path.c_str());
    // The canvas holds the decoded pixels, not the file: the file may change under it.
    EXPECT_TRUE(WriteBytes(path, "overwritten")) << "the shown file is held open";
    EXPECT_EQ(m_canvas.m_image->GetWidth(), 60u);

    // Release must null both the image and the attributes and bring the reported size back to 0 x
    // 0.
    m_canvas.Release();
    EXPECT_EQ(m_canvas.m_image, nullptr);
    EXPECT_EQ(m_canvas.m_attributes, nullptr);
    EXPECT_EQ(m_canvas.GetImageSize().cx, 0);
    EXPECT_EQ(m_canvas.GetImageSize().cy, 0);
}

TEST_F(CanvasTest, ZeroRectDrawsAtTheImageSizeAndIsWrittenBack)
{
    ASSERT_TRUE(m_canvas.Load(SolidBmp("draw-red.bmp", 60, 40, kRed).c_str()));
    // Without this the overlay could draw over the image and spoil the colour counts.
    m_canvas.m_showText = FALSE;
    CDibSurface surface(100, 80, kWhite);
    // An all-zero rect asks Draw to use the image's own size, which is then written back into
    // rect: {0, 0, 60, 40} here.
    RECT rect = {0, 0, 0, 0};
    EXPECT_TRUE(m_canvas.Draw(surface.Dc(), rect));
    EXPECT_EQ(rect.left, 0);
    EXPECT_EQ(rect.top, 0);
    EXPECT_EQ(rect.right, 60);
    EXPECT_EQ(rect.bottom, 40);
    // One pixel is trimmed on each side for blended edges, leaving 58 x 38 = 2204 pixels that must
    // be red within 8.
    EXPECT_EQ(surface.Count(RECT{1, 1, 59, 39}, Near(kRed, 8)), 58 * 38);
    // Every pixel outside the image stays exact white: 100 * 80 - 60 * 40 = 5600.
    EXPECT_EQ(surface.CountOutside(RECT{0, 0, 60, 40}, Near(kWhite, 0)), 100 * 80 - 60 * 40);
}

TEST_F(CanvasTest, AttributesColourTheImageInItsRect)
{
    const std::string path = SolidBmp("draw-red.bmp", 60, 40, kRed);
    ASSERT_TRUE(m_canvas.Load(path.c_str()));
    ASSERT_NE(m_canvas.m_attributes, nullptr);
    m_canvas.m_showText = FALSE;
    // Red becomes blue and blue red; green and alpha stay.
    Gdiplus::ColorMatrix swap = {{{0, 0, 1, 0, 0}, {0, 1, 0, 0, 0}, {1, 0, 0, 0, 0}, {0, 0, 0, 1, 0}, {0, 0, 0, 0, 1}}};
    // These are the neutral attributes that Load created; the canvas's own object is changed in
    // place.
    ASSERT_EQ(m_canvas.m_attributes->SetColorMatrix(&swap), Gdiplus::Ok);

    // A rectangle of another size: the whole image is stretched into it.
    const RECT inner = {12, 12, 108, 58};
    // The first pass draws through the swap matrix; the second clears the attributes with
    // SetAttributes(nullptr), and Draw must still succeed.
    for (const bool withAttributes : {true, false}) {
        SCOPED_TRACE(withAttributes ? "through the attributes" : "without attributes");
        if (!withAttributes)
            m_canvas.SetAttributes(nullptr);
        CDibSurface surface(140, 90, kWhite);
        // The 100 x 50 rect at 10,10 stretches the 60 x 40 image; inner trims 2 pixels each side
        // (96 x 46 = 4416), and the outside box grows by 2 (12600 - 104 * 54 = 6984 white pixels).
        RECT rect = {10, 10, 110, 60};
        EXPECT_TRUE(m_canvas.Draw(surface.Dc(), rect));
        EXPECT_EQ(rect.right, 110) << "a given rect is kept";
        EXPECT_EQ(surface.Count(inner, Near(withAttributes ? kBlue : kRed, 8)), 96 * 46);
        EXPECT_EQ(surface.CountOutside(RECT{8, 8, 112, 62}, Near(kWhite, 0)), 140 * 90 - 104 * 54);
    }

    // Load starts again from neutral attributes.
    auto* swapping = new Gdiplus::ImageAttributes();
    ASSERT_EQ(swapping->SetColorMatrix(&swap), Gdiplus::Ok);
    // The swapping attributes go to the canvas and the test does not delete them; the Load that
    // follows must replace them, so red stays red.
    m_canvas.SetAttributes(swapping);
    ASSERT_TRUE(m_canvas.Load(path.c_str()));
    CDibSurface surface(140, 90, kWhite);
    RECT rect = {10, 10, 110, 60};
    EXPECT_TRUE(m_canvas.Draw(surface.Dc(), rect));
    EXPECT_EQ(surface.Count(inner, Near(kRed, 8)), 96 * 46);
}

TEST_F(CanvasTest, OverlayIsLaidOutInTheRectMovedByTheOffset)
{
    // 10 px text in a box the size of the rect, moved by the offset: it starts near the
    // offset and wraps at the box's width, which the offset does not narrow.
    struct Case
    {
        const char* name;
        RECT rect;
        int offsetX;
        int offsetY;
        const char* text;
        bool oneLine;
    };
    // Case one expects text from 40,60. Case two leaves only 50 of the rect's 200 pixels right of
    // the offset, yet the text stays on one line. Case three's 60-pixel box forces a wrap.
    const Case cases[] = {
        {"offset 10,20", {30, 40, 230, 140}, 10, 20, "Canvas text", true},
        {"offset wider than the text's room", {30, 40, 230, 140}, 150, 5, "Canvas text", true},
        {"wraps at the box's width", {30, 40, 90, 140}, 0, 0, "Canvas text that wraps", false},
    };
    // A white page means only overlay pixels can be reddish.
    ASSERT_TRUE(m_canvas.Load(SolidBmp("draw-white.bmp", 200, 100, kWhite).c_str()));
    m_canvas.SetFontFace("Arial");
    m_canvas.m_fontSize = 10;
    m_canvas.m_textColor = RGB(255, 0, 0);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        m_canvas.SetText(c.text);
        m_canvas.m_textOffsetX = c.offsetX;
        m_canvas.m_textOffsetY = c.offsetY;
        CDibSurface surface(300, 200, kWhite);
        RECT rect = c.rect;
        ASSERT_TRUE(m_canvas.Draw(surface.Dc(), rect));
        // Only the first case is saved, as a picture to look at; its result is not checked.
        if (c.offsetX == 10)
            surface.SaveBmp(TestFile("draw-overlay.bmp"));
        ASSERT_GT(surface.Count(RECT{0, 0, 300, 200}, Reddish), 20) << "the text is drawn";
        const RECT text = surface.Bounds(Reddish);
        // The expected top-left corner of the text is the rect's corner plus the offset, e.g. 30 +
        // 10 = 40 and 40 + 20 = 60.
        const int left = c.rect.left + c.offsetX;
        const int top = c.rect.top + c.offsetY;
        EXPECT_GE(text.left, left) << "nothing left of the offset";
        EXPECT_LE(text.left, left + 6) << "the text starts near the offset";
        EXPECT_GE(text.top, top) << "nothing above the offset";
        EXPECT_LE(text.top, top + 6);
        // At 10 pixels to the em, capitals and ascenders are 7 or 8 pixels high and
        // "Canvas text" about 55 pixels wide (at 10 points they are 9 and 70).
        if (c.oneLine) {
            EXPECT_GE(text.bottom - text.top, 6);
            EXPECT_LE(text.bottom - text.top, 8);
            EXPECT_GE(text.right - text.left, 45);
            EXPECT_LE(text.right - text.left, 62);
        } else {
            EXPECT_GT(text.bottom - text.top, 16) << "more than one line";
            // For the wrapping case, left is 30 and the box is 60 wide, so no text pixel may reach
            // past x = 90.
            EXPECT_LE(text.right, left + (c.rect.right - c.rect.left)) << "within the box's width";
        }
    }

    // With the overlay hidden, the same rect as the first case must leave no reddish pixel.
    m_canvas.m_showText = FALSE;
    CDibSurface hidden(300, 200, kWhite);
    RECT rect = cases[0].rect;
    ASSERT_TRUE(m_canvas.Draw(hidden.Dc(), rect));
    EXPECT_EQ(hidden.Count(RECT{0, 0, 300, 200}, Reddish), 0) << "no text when it is not shown";
}

TEST_F(CanvasTest, UnreadableFileDrawsNothing)
{
    const std::string path = TestFile("draw-not-an-image.bmp");
    ASSERT_TRUE(WriteBytes(path, "this is not an image file"));
    // A failed Load still records the path but keeps the size at 0 x 0.
    EXPECT_FALSE(m_canvas.Load(path.c_str()));
    EXPECT_STREQ(m_canvas.m_filePath.GetString(), path.c_str());
    EXPECT_EQ(m_canvas.m_imageWidth, 0);
    EXPECT_EQ(m_canvas.m_imageHeight, 0);
    EXPECT_EQ(m_canvas.GetImageSize().cx, 0);
    // Large overlay text is set so that a stray overlay would show in CountChanged.
    m_canvas.SetText("HWM");
    m_canvas.m_fontSize = 30;

    CDibSurface surface(100, 80, kWhite);
    RECT rect = {0, 0, 100, 80};
    // With an unreadable file, Draw returns false and draws nothing at all, unlike the no-image
    // case below.
    EXPECT_FALSE(m_canvas.Draw(surface.Dc(), rect));
    EXPECT_EQ(surface.CountChanged(), 0) << "neither image nor text";
}

TEST_F(CanvasTest, NoImageDrawsNothingAndSucceeds)
{
    m_canvas.SetText("HWM");
    m_canvas.m_fontSize = 30;
    // There are two ways to have no image: never loading, or Load("") failing, which still leaves
    // attributes in place.
    for (const bool loadedEmptyPath : {false, true}) {
        SCOPED_TRACE(loadedEmptyPath ? "after Load(\"\")" : "never loaded");
        if (loadedEmptyPath) {
            EXPECT_FALSE(m_canvas.Load(""));
            EXPECT_EQ(m_canvas.m_image, nullptr);
            EXPECT_NE(m_canvas.m_attributes, nullptr);
        }
        CDibSurface surface(100, 80, kWhite);
        RECT rect = {0, 0, 0, 0};
        // Without an image, a zero rect stays zero and Draw still reports success.
        EXPECT_TRUE(m_canvas.Draw(surface.Dc(), rect));
        EXPECT_EQ(rect.right, 0);
        EXPECT_EQ(rect.bottom, 0);
        RECT given = {0, 0, 100, 80};
        // A full rect also changes no pixel, so the text set above is not drawn without an image.
        EXPECT_TRUE(m_canvas.Draw(surface.Dc(), given));
        EXPECT_EQ(surface.CountChanged(), 0);
    }
}

} // namespace
