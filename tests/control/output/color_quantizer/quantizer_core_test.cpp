#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <string>
#include <vector>

#include "ColorQuantizerCore.h"

namespace {

struct Colour
{
    uint8_t r, g, b;
};

// 24-bit rows as GDI+ keeps them (blue, green, red), each padded to four bytes.
struct Image24
{
    uint32_t width;
    uint32_t height;
    ptrdiff_t stride;
    std::vector<uint8_t> bytes;

    Image24(uint32_t w, uint32_t h) : width(w), height(h), stride((w * 3 + 3) & ~3u), bytes(size_t(stride) * h) {}
    void Set(uint32_t x, uint32_t y, Colour c)
    {
        uint8_t* p = &bytes[size_t(y) * stride + 3 * x];
        p[0] = c.b;
        p[1] = c.g;
        p[2] = c.r;
    }
    QuantizerRows24 Rows() const { return {bytes.data(), stride, width, height}; }
};

struct Image8
{
    uint32_t width;
    uint32_t height;
    ptrdiff_t stride;
    std::vector<uint8_t> bytes;

    Image8(uint32_t w, uint32_t h) : width(w), height(h), stride((w + 3) & ~3u), bytes(size_t(stride) * h, 0xEE) {}
    uint8_t At(uint32_t x, uint32_t y) const { return bytes[size_t(y) * stride + x]; }
    QuantizerRows8 Rows() { return {bytes.data(), stride, width, height}; }
};

// One row of pixels in the order given.
Image24 RowOf(const std::vector<Colour>& pixels)
{
    Image24 image(static_cast<uint32_t>(pixels.size()), 1);
    for (size_t i = 0; i < pixels.size(); ++i)
        image.Set(static_cast<uint32_t>(i), 0, pixels[i]);
    return image;
}

uint32_t Argb(Colour c)
{
    return 0xFF000000u | uint32_t(c.r) << 16 | uint32_t(c.g) << 8 | c.b;
}

struct Quantized
{
    std::vector<uint32_t> palette;
    std::vector<uint8_t> indices;  // of the first row
};

Quantized QuantizeOctree(const Image24& image, unsigned colours)
{
    const bool cancel = false;
    COctreeQuantizer octree(colours);
    Quantized result;
    Image8 target(image.width, image.height);
    EXPECT_TRUE(octree.AddPixels(image.Rows(), cancel));
    EXPECT_TRUE(octree.BuildPalette(result.palette));
    EXPECT_EQ(octree.LeafCount(), result.palette.size());
    EXPECT_TRUE(octree.MapPixels(image.Rows(), target.Rows(), cancel));
    for (uint32_t x = 0; x < image.width; ++x)
        result.indices.push_back(target.At(x, 0));
    return result;
}

TEST(FixedCube, StepsAndTheCornersOfTheCube)
{
    struct Case
    {
        Colour colour;
        int index;
    };
    const Case cases[] = {
        {{0, 0, 0}, 40},     {{255, 255, 255}, 255}, {{42, 0, 0}, 76},   {{41, 0, 0}, 40},
        {{0, 0, 84}, 41},    {{0, 0, 85}, 42},       {{0, 127, 0}, 52},  {{0, 128, 0}, 58},
        {{170, 0, 0}, 148},  {{171, 0, 0}, 184},     {{0, 0, 213}, 44},  {{0, 0, 214}, 45},
    };
    std::vector<Colour> pixels;
    for (const Case& c : cases)
        pixels.push_back(c.colour);
    const Image24 image = RowOf(pixels);
    Image8 target(image.width, 1);
    const bool cancel = false;
    ASSERT_TRUE(QuantizeFixedRows(image.Rows(), target.Rows(), cancel));
    for (size_t i = 0; i < pixels.size(); ++i)
        EXPECT_EQ(cases[i].index, target.At(static_cast<uint32_t>(i), 0)) << "case " << i;
}

TEST(FixedCube, CancelStopsAfterTheFirstRow)
{
    Image24 image(4, 3);
    Image8 target(4, 3);
    const bool cancel = true;
    EXPECT_FALSE(QuantizeFixedRows(image.Rows(), target.Rows(), cancel));
    EXPECT_EQ(40, target.At(3, 0));
    EXPECT_EQ(0xEE, target.At(0, 1));
}

TEST(Octree, ColoursApartInTheTopSevenBitsKeepTheirOwnEntries)
{
    // 8 reds x 8 greens x 4 blues: 256 colours, each twice.
    std::vector<Colour> pixels;
    for (int r = 0; r < 8; ++r)
        for (int g = 0; g < 8; ++g)
            for (int b = 0; b < 4; ++b) {
                const Colour c = {uint8_t(r * 32 + 6), uint8_t(g * 32 + 2), uint8_t(b * 64 + 10)};
                pixels.push_back(c);
                pixels.push_back(c);
            }
    const Quantized q = QuantizeOctree(RowOf(pixels), 256);
    ASSERT_EQ(256u, q.palette.size());
    for (size_t i = 0; i < pixels.size(); ++i)
        EXPECT_EQ(Argb(pixels[i]), q.palette[q.indices[i]]) << "pixel " << i;
}

TEST(Octree, ColoursApartOnlyInTheLowestBitShareTheirAverage)
{
    // (5, 7, 9) and (4, 6, 8) share a leaf: sums (13, 19, 25) over three pixels.
    const Quantized q = QuantizeOctree(RowOf({{5, 7, 9}, {4, 6, 8}, {4, 6, 8}, {200, 100, 50}}), 256);
    ASSERT_EQ(2u, q.palette.size());
    EXPECT_EQ(Argb({4, 6, 8}), q.palette[q.indices[0]]);
    EXPECT_EQ(q.indices[0], q.indices[1]);
    EXPECT_EQ(Argb({200, 100, 50}), q.palette[q.indices[3]]);
    const Quantized odd = QuantizeOctree(RowOf({{5, 7, 9}, {5, 7, 9}, {4, 6, 8}, {5, 7, 9}}), 256);
    EXPECT_EQ(Argb({4, 6, 8}), odd.palette.at(0)) << "(19, 27, 35) / 4";
}

TEST(Octree, OneColourGivesOneEntryAndIndexZero)
{
    Image24 image(37, 5);
    for (uint32_t y = 0; y < 5; ++y)
        for (uint32_t x = 0; x < 37; ++x)
            image.Set(x, y, {12, 34, 56});
    COctreeQuantizer octree(8);
    const bool cancel = false;
    ASSERT_TRUE(octree.AddPixels(image.Rows(), cancel));
    std::vector<uint32_t> palette;
    ASSERT_TRUE(octree.BuildPalette(palette));
    ASSERT_EQ(std::vector<uint32_t>{Argb({12, 34, 56})}, palette);
    Image8 target(37, 5);
    ASSERT_TRUE(octree.MapPixels(image.Rows(), target.Rows(), cancel));
    for (uint32_t y = 0; y < 5; ++y)
        for (uint32_t x = 0; x < 37; ++x)
            ASSERT_EQ(0, target.At(x, y)) << x << "," << y;
}

// Nine colours, eight entries. A/B and C/D each share their level-1 node; the other five
// have one of their own. The ninth colour triggers the reduction: the five single nodes
// (count 1) merge first, changing nothing, then the first of the two count-2 nodes to
// reach that count. Palette order follows the tree: the A/B/C/D octant, then blue, green,
// red, red+green, white.
TEST(Octree, AmongEqualNodesTheFirstToReachItsCountMergesFirst)
{
    const Colour a = {0, 0, 0}, b = {2, 0, 0}, c = {64, 64, 64}, d = {66, 64, 64};
    const Colour rest[] = {{255, 255, 255}, {255, 0, 0}, {0, 255, 0}, {0, 0, 255}, {128, 128, 0}};
    const std::vector<uint32_t> tail = {Argb({0, 0, 255}), Argb({0, 255, 0}), Argb({255, 0, 0}), Argb({128, 128, 0}),
                                        Argb({255, 255, 255})};
    struct Case
    {
        const char* what;
        std::vector<Colour> first;
        std::vector<uint32_t> head;
    };
    const Case cases[] = {
        {"A, B first: A and B merge", {a, b, c, d}, {Argb({1, 0, 0}), Argb(c), Argb(d)}},
        {"C, D first: C and D merge", {c, d, a, b}, {Argb(a), Argb(b), Argb({65, 64, 64})}},
    };
    for (const Case& k : cases) {
        SCOPED_TRACE(k.what);
        std::vector<Colour> pixels = k.first;
        pixels.insert(pixels.end(), std::begin(rest), std::end(rest));
        const Quantized q = QuantizeOctree(RowOf(pixels), 8);
        std::vector<uint32_t> want = k.head;
        want.insert(want.end(), tail.begin(), tail.end());
        EXPECT_EQ(want, q.palette);
        const std::vector<uint8_t> indices(q.indices.begin() + 4, q.indices.end());
        EXPECT_EQ((std::vector<uint8_t>{7, 5, 4, 3, 6}), indices);
    }
}

TEST(Octree, ALargeWhitePageStaysWhite)
{
    // 17,640,000 pixels of 255: a 32-bit sum would wrap past 16,843,009 of them.
    const uint32_t side = 4200;
    Image24 image(side, side);
    std::fill(image.bytes.begin(), image.bytes.end(), 0xFF);
    COctreeQuantizer octree(256);
    const bool cancel = false;
    ASSERT_TRUE(octree.AddPixels(image.Rows(), cancel));
    std::vector<uint32_t> palette;
    ASSERT_TRUE(octree.BuildPalette(palette));
    EXPECT_EQ(std::vector<uint32_t>{0xFFFFFFFFu}, palette);
}

TEST(Octree, CancelStopsTheBuild)
{
    Image24 image(3, 3);
    COctreeQuantizer octree(256);
    const bool cancel = true;
    EXPECT_FALSE(octree.AddPixels(image.Rows(), cancel));
}

// A grey through the two matrices: exactly, it comes back within a tenth of a level on
// every channel; stored as 8 bits after each matrix, as a drawing does (clamped and
// truncated), its red and blue stay within one level of each other and two of its own.
TEST(ChromaLumaMatrices, GreysComeBackNeutral)
{
    auto apply = [](const ColorMatrix& m, const float in[3], float out[3], bool eightBits) {
        for (int j = 0; j < 3; ++j) {
            float v = m.m[4][j];
            for (int i = 0; i < 3; ++i)
                v += in[i] * m.m[i][j];
            out[j] = eightBits ? std::floor(std::fmin(1.0f, std::fmax(0.0f, v)) * 255.0f) / 255.0f : v;
        }
    };
    for (int level = 0; level < 256; ++level) {
        SCOPED_TRACE("grey " + std::to_string(level));
        const float grey[3] = {level / 255.0f, level / 255.0f, level / 255.0f};
        float chroma[3], back[3];
        apply(g_rgbToChromaLuma, grey, chroma, false);
        apply(g_chromaLumaToRgb, chroma, back, false);
        for (int c = 0; c < 3; ++c)
            EXPECT_NEAR(level, back[c] * 255.0f, 0.1f) << "channel " << c;
        apply(g_rgbToChromaLuma, grey, chroma, true);
        apply(g_chromaLumaToRgb, chroma, back, true);
        const int r = int(std::lround(back[0] * 255)), b = int(std::lround(back[2] * 255));
        EXPECT_LE(std::abs(r - b), 1);
        EXPECT_LE(std::abs(b - level), 2);
    }
}

} // namespace
