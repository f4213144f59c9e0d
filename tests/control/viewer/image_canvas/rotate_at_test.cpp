// RotateAt: the page turned about its centre inside its own rectangle, the uncovered
// parts in the background colour; nothing changes without an image or when GDI+
// cannot make the bitmaps.
#include "canvas_support.h"
#include "test_support.h"

#include <functional>
#include <string>
#include <vector>

namespace {

const Rgb kRed = {255, 0, 0};
const Rgb kBlue = {0, 0, 255};
// The background of the uncovered parts: no channel equals another, so that a swap shows.
const Rgb kBar = {30, 200, 90};

// The canvas's image as 32bppARGB pixels, after checking that it is such a bitmap.
std::vector<DWORD> ImagePixels(CImageCanvas& canvas)
{
    if (canvas.m_image == nullptr || canvas.m_image->GetType() != Gdiplus::ImageTypeBitmap)
        return {};
    EXPECT_EQ(canvas.m_image->GetPixelFormat(), PixelFormat32bppARGB);
    return ArgbPixels(*static_cast<Gdiplus::Bitmap*>(canvas.m_image));
}

struct TurnCase
{
    const char* name;
    double angle;
    // The edges between the areas of the 200 x 100 result, and the colour of each area.
    std::vector<int> xEdges;
    std::vector<int> yEdges;
    std::function<Rgb(int, int)> expected;
};

// Pixels within 2 of an edge between areas or of the image are not checked: the turned
// page may be blended there or, as under Wine, one pixel short.
bool NearAnEdge(int x, int y, const TurnCase& c)
{
    const auto within = [](int v, int edge) { return v >= edge - 2 && v < edge + 2; };
    if (within(x, 0) || within(x, 200) || within(y, 0) || within(y, 100))
        return true;
    for (const int edge : c.xEdges)
        if (within(x, edge))
            return true;
    for (const int edge : c.yEdges)
        if (within(y, edge))
            return true;
    return false;
}

TEST_F(CanvasTest, RotateAtTurnsThePageAboutItsCentre)
{
    // Left half red, right half blue: a turn by 90 degrees clockwise brings red to the top.
    const std::string page = TestFile("rotate-page.bmp");
    ASSERT_TRUE(WriteBmp(page, 200, 100, [](int x, int) { return x < 100 ? kRed : kBlue; }));
    const TurnCase cases[] = {
        {"90", 90.0, {50, 150}, {50},
         [](int x, int y) { return x < 50 || x >= 150 ? kBar : y < 50 ? kRed : kBlue; }},
        {"-90", -90.0, {50, 150}, {50},
         [](int x, int y) { return x < 50 || x >= 150 ? kBar : y < 50 ? kBlue : kRed; }},
        {"180", 180.0, {100}, {}, [](int x, int) { return x < 100 ? kBlue : kRed; }},
    };
    for (const TurnCase& c : cases) {
        SCOPED_TRACE(c.name);
        ASSERT_TRUE(m_canvas.Load(page.c_str()));
        m_canvas.RotateAt(c.angle, kBar.r, kBar.g, kBar.b);
        EXPECT_EQ(m_canvas.GetImageSize().cx, 200);
        EXPECT_EQ(m_canvas.GetImageSize().cy, 100);
        EXPECT_EQ(m_canvas.m_imageWidth, 200);
        EXPECT_EQ(m_canvas.m_imageHeight, 100);
        const std::vector<DWORD> pixels = ImagePixels(m_canvas);
        ASSERT_EQ(pixels.size(), 200u * 100u);
        int wrong = 0;
        int checked = 0;
        for (int y = 0; y < 100; ++y)
            for (int x = 0; x < 200; ++x) {
                if (NearAnEdge(x, y, c))
                    continue;
                const Rgb want = c.expected(x, y);
                ++checked;
                const DWORD argb = pixels[static_cast<size_t>(y) * 200 + x];
                const bool ok = (argb >> 24) == 255 && Near(want, 8)(RgbOf(argb));
                if (!ok && wrong++ < 5)
                    ADD_FAILURE() << "pixel " << x << "," << y << " is " << RgbOf(argb) << " alpha " << (argb >> 24)
                                  << ", expected " << want;
            }
        EXPECT_GT(checked, 200 * 100 * 3 / 4);
        EXPECT_EQ(wrong, 0) << "pixels unlike the turned page";
        if (c.angle == 90.0) {
            CDibSurface surface(200, 100, Rgb{255, 255, 255});
            RECT rect = {0, 0, 0, 0};
            m_canvas.m_showText = FALSE;
            EXPECT_TRUE(m_canvas.Draw(surface.Dc(), rect));
            surface.SaveBmp(TestFile("rotate-90.bmp"));
        }
    }
}

TEST_F(CanvasTest, RotateAtZeroKeepsThePagePixels)
{
    const auto pattern = [](int x, int y) { return Rgb{x * 4 % 256, y * 7 % 256, (x * y) % 256}; };
    const std::string page = TestFile("rotate-pattern.bmp");
    ASSERT_TRUE(WriteBmp(page, 64, 48, pattern));
    ASSERT_TRUE(m_canvas.Load(page.c_str()));
    m_canvas.RotateAt(0.0, 0, 255, 0);
    const std::vector<DWORD> pixels = ImagePixels(m_canvas);
    ASSERT_EQ(pixels.size(), 64u * 48u);
    int wrong = 0;
    for (int y = 0; y < 48; ++y)
        for (int x = 0; x < 64; ++x) {
            const DWORD argb = pixels[static_cast<size_t>(y) * 64 + x];
            if (!((argb >> 24) == 255 && RgbOf(argb) == pattern(x, y)) && wrong++ < 5)
                ADD_FAILURE() << "pixel " << x << "," << y << " is " << RgbOf(argb) << ", the page has "
                              << pattern(x, y);
        }
    EXPECT_EQ(wrong, 0);
}

TEST_F(CanvasTest, RotateAtWithoutAnImageLeavesTheCanvas)
{
    m_canvas.RotateAt(90.0, 0, 255, 0);
    EXPECT_EQ(m_canvas.m_image, nullptr);
    EXPECT_EQ(m_canvas.GetImageSize().cx, 0);

    const std::string path = TestFile("rotate-not-an-image.bmp");
    ASSERT_TRUE(WriteBytes(path, "not an image"));
    EXPECT_FALSE(m_canvas.Load(path.c_str()));
    Gdiplus::Image* const empty = m_canvas.m_image;
    Gdiplus::ImageAttributes* const attributes = m_canvas.m_attributes;
    m_canvas.RotateAt(90.0, 0, 255, 0);
    EXPECT_EQ(m_canvas.m_image, empty) << "an image of size 0 is not replaced";
    EXPECT_EQ(m_canvas.m_attributes, attributes);
    EXPECT_EQ(m_canvas.GetImageSize().cx, 0);
    EXPECT_EQ(m_canvas.GetImageSize().cy, 0);
}

TEST_F(CanvasTest, RotateAtOfAnImageTooLargeForABitmapLeavesTheCanvas)
{
    // A metafile claims a size no bitmap can have: a million pixels each way, 4 TB of
    // 32-bit pixels. Its frame is in hundredths of a millimetre of the screen.
    HDC screen = ::GetDC(nullptr);
    const int unitsX = ::GetDeviceCaps(screen, HORZSIZE) * 100 / ::GetDeviceCaps(screen, HORZRES);
    const int unitsY = ::GetDeviceCaps(screen, VERTSIZE) * 100 / ::GetDeviceCaps(screen, VERTRES);
    ::ReleaseDC(nullptr, screen);
    const RECT frame = {0, 0, 1000000 * unitsX, 1000000 * unitsY};
    HDC recorder = ::CreateEnhMetaFileW(nullptr, nullptr, &frame, nullptr);
    ASSERT_NE(recorder, nullptr);
    ::Rectangle(recorder, 0, 0, 100, 100);
    HENHMETAFILE emf = ::CloseEnhMetaFile(recorder);
    ASSERT_NE(emf, nullptr);
    auto* metafile = new Gdiplus::Metafile(emf, TRUE);
    m_canvas.SetImage(metafile);
    ASSERT_EQ(metafile->GetLastStatus(), Gdiplus::Ok);
    const SIZE size = m_canvas.GetImageSize();
    if (size.cx < 100000 || size.cy < 100000)
        GTEST_SKIP() << "GDI+ gives the metafile a size of " << size.cx << " x " << size.cy
                     << ", which a bitmap can have, so a too large image cannot be made this way";

    m_canvas.RotateAt(90.0, 0, 255, 0);
    EXPECT_EQ(m_canvas.m_image, metafile) << "the image is kept";
    EXPECT_EQ(m_canvas.GetImageSize().cx, size.cx);
    EXPECT_EQ(m_canvas.GetImageSize().cy, size.cy);
}

} // namespace
