/*
 * Checks the blank-page scoring on small made-up images and on huge histograms passed in directly.
 * Images from MakeImage go through CountChannels, MeanHistogram and OtsuThreshold, and whole
 * buffers through BlankPageScore. The gigapixel cases call OtsuThreshold and BlankScore with
 * ready-made histograms and counts. Each case checks the threshold and the score apart, so a
 * change in either step shows up on its own.
 */
#include <gtest/gtest.h>

#include <cstdint>
#include <vector>

#include "BlankPage.h"

namespace {

// The field order blue, green, red matches the bytes MakeImage writes at offsets 0, 1 and 2 of
// each pixel.
struct Pixel
{
    uint8_t blue, green, red;
};

// A 24-bit image of width x height whose pixels cycle through the pattern, each row
// padded to a stride of width * 3 + 5 bytes, so a walk that ignores the stride reads the padding.
struct Image
{
    int width, height;
    // Signed, so a test can pass it negated to walk the rows bottom-up.
    ptrdiff_t stride;
    std::vector<uint8_t> bytes;
};

// Requires a non-empty run list whose counts add up to at least width * height, because the run
// iterator is read with no end check.
Image MakeImage(int width, int height, const std::vector<std::pair<Pixel, int>>& runs)
{
    Image image{width, height, static_cast<ptrdiff_t>(width) * 3 + 5, {}};
    // The padding bytes stay 0, which is black, so a walk that reads them would see dark pixels
    // and the score would move.
    image.bytes.assign(static_cast<size_t>(image.stride) * height, 0);
    auto run = runs.begin();
    int left = run->second;
    for (int y = 0; y < height; ++y) {
        for (int x = 0; x < width; ++x) {
            // A while rather than an if, so runs with a count of 0 are skipped.
            while (left == 0) {
                ++run;
                left = run->second;
            }
            // For a 100-pixel width the stride is 305, so pixel (2, 1) starts at byte 305 + 6 =
            // 311.
            uint8_t* p = &image.bytes[static_cast<size_t>(y * image.stride + x * 3)];
            p[0] = run->first.blue;
            p[1] = run->first.green;
            p[2] = run->first.red;
            --left;
        }
    }
    return image;
}

const Pixel kWhite = {255, 255, 255};
const Pixel kBlack = {0, 0, 0};
const Pixel kGrey50 = {50, 50, 50};
const Pixel kGrey200 = {200, 200, 200};
// Yellow: the blue channel alone is dark.
const Pixel kYellow = {0, 255, 255};

struct ImageCase
{
    const char* what;
    std::vector<std::pair<Pixel, int>> runs;
    int threshold;
    float score;
};

TEST(BlankPageScore, ScoresOfImages)
{
    // 100 x 100 pixels; runs fill them in order.
    const ImageCase cases[] = {
        {"all white: no split, nothing dark", {{kWhite, 10000}}, 0, 100.0f},
        {"half 50, half 200", {{kGrey50, 5000}, {kGrey200, 5000}}, 50, 50.0f},
        {"white with 0.5 % black: near-black counts three times", {{kWhite, 9950}, {kBlack, 50}}, 1, 98.5f},
        {"all black", {{kBlack, 10000}}, 0, 0.0f},
        {"one dark channel makes a pixel dark", {{kWhite, 5000}, {kYellow, 5000}}, 1, 50.0f},
    };
    for (const ImageCase& c : cases) {
        SCOPED_TRACE(c.what);
        const Image image = MakeImage(100, 100, c.runs);
        uint64_t mean[256];
        MeanHistogram(CountChannels(image.bytes.data(), image.width, image.height, image.stride), mean);
        EXPECT_EQ(c.threshold, OtsuThreshold(mean));
        EXPECT_NEAR(c.score, BlankPageScore(image.bytes.data(), image.width, image.height, image.stride), 1e-3f);
    }
}

TEST(BlankPageScore, BottomUpRowsThroughANegativeStride)
{
    const Image image = MakeImage(100, 100, {{kWhite, 9950}, {kBlack, 50}});
    // Points at the start of the last row. With the negated stride the same rows are read in
    // reverse order, and the score must not change.
    const uint8_t* last = image.bytes.data() + (image.height - 1) * image.stride;
    EXPECT_NEAR(98.5f, BlankPageScore(last, image.width, image.height, -image.stride), 1e-3f);
}

TEST(BlankPageScore, MeanHistogramDividesTheChannelSumByThree)
{
    ChannelHistograms h = {};
    h.blue[7] = 2;
    h.green[7] = 2;
    h.red[7] = 3;
    h.red[9] = 2;
    uint64_t mean[256];
    MeanHistogram(h, mean);
    // Integer division per bin: bin 7 is (2 + 2 + 3) / 3 = 2, and bin 9 is 2 / 3 = 0.
    EXPECT_EQ(2u, mean[7]);
    EXPECT_EQ(0u, mean[9]);
}

// Counts of 10^9 pixels pass 32 bits in the histogram's moments and in the score's sums.
struct CountCase
{
    const char* what;
    std::vector<std::pair<int, uint64_t>> histogram;
    int threshold;
    BlankCounts counts;
    float score;
};

TEST(BlankPageScore, CountsOfAGigapixelPage)
{
    const uint64_t n = 1000000000;
    const CountCase cases[] = {
        {"half 50, half 200", {{50, n / 2}, {200, n / 2}}, 50, {n, n / 2, 0}, 50.0f},
        {"white with 0.5 % black", {{0, n / 200}, {255, n - n / 200}}, 1, {n, n / 200, n / 200}, 98.5f},
        {"all white", {{255, n}}, 0, {n, 0, 0}, 100.0f},
        // A squared difference here overflows; the first split must not win by it.
        {"thirds at 20, 120 and 240", {{20, n / 3}, {120, n / 3}, {240, n / 3}}, 120, {n / 3 * 3, n / 3 * 2, 0},
         100.0f - 200.0f / 3.0f},
    };
    for (const CountCase& c : cases) {
        SCOPED_TRACE(c.what);
        uint64_t histogram[256] = {};
        for (const auto& level : c.histogram)
            histogram[level.first] = level.second;
        EXPECT_EQ(c.threshold, OtsuThreshold(histogram));
        EXPECT_NEAR(c.score, BlankScore(c.counts), 1e-3f);
    }
}

TEST(BlankPageScore, NoPixelsGiveNoScore)
{
    // All-zero counts must give 0, not the 100 of an all-white page.
    EXPECT_EQ(0.0f, BlankScore(BlankCounts{0, 0, 0}));
}

} // namespace
