/*
 * BlankPageScore reads the same buffer twice. The first pass fills the channel histograms, and
 * their per-level mean picks the Otsu split. The second pass counts pixels against that split, and
 * the counts become the score. No step keeps state, so each can be called on its own.
 */
#include "BlankPage.h"

namespace {

const int NEAR_BLACK_SUM = 10;

const uint8_t* Row(const uint8_t* rows, int y, ptrdiff_t stride)
{
    // The row index is widened before the multiply, so a tall image with a wide stride cannot
    // overflow int, and a negative stride steps backwards through memory.
    return rows + static_cast<ptrdiff_t>(y) * stride;
}

} // namespace

ChannelHistograms CountChannels(const uint8_t* rows, int width, int height, ptrdiff_t stride)
{
    ChannelHistograms histograms = {};
    for (int y = 0; y < height; ++y) {
        const uint8_t* pixel = Row(rows, y, stride);
        for (int x = 0; x < width; ++x, pixel += 3) {
            ++histograms.blue[pixel[0]];
            ++histograms.green[pixel[1]];
            ++histograms.red[pixel[2]];
        }
    }
    return histograms;
}

void MeanHistogram(const ChannelHistograms& histograms, uint64_t mean[256])
{
    // Truncating division: counts of 2, 2 and 1 at one level give 1.
    for (int i = 0; i < 256; ++i)
        mean[i] = (histograms.blue[i] + histograms.green[i] + histograms.red[i]) / 3;
}

// The between-class value is formed in single precision from the exact sums.
int OtsuThreshold(const uint64_t histogram[256])
{
    uint64_t total = 0, totalMoment = 0;
    for (int k = 0; k < 256; ++k) {
        total += histogram[k];
        totalMoment += static_cast<uint64_t>(k) * histogram[k];
    }
    // w0 and m0 cover the levels 0..t-1 of the split at t.
    uint64_t w0 = histogram[0], m0 = 0;
    float best = 0.0f;
    int threshold = 0;
    // w0 already holds level 0, so the first split scored puts levels 0 and 1 in the dark class,
    // and the last puts 0..254 there, leaving 255 alone as light.
    for (int t = 2; t <= 255; ++t) {
        w0 += histogram[t - 1];
        m0 += static_cast<uint64_t>(t - 1) * histogram[t - 1];
        const float fw0 = static_cast<float>(w0), fw1 = static_cast<float>(total - w0);
        const float fm0 = static_cast<float>(m0), fm1 = static_cast<float>(totalMoment - m0);
        // diff squared over w0 times w1 equals w0·w1·(mean0 − mean1)², which is the between-class
        // variance times the constant total squared, so its maximum marks the same split.
        const float diff = fm0 * fw1 - fm1 * fw0;
        // diff * diff passes the float range beyond some 5e8 pixels; dividing
        // by each weight first keeps the value finite. An empty class scores 0.
        const float value = (fw0 > 0.0f && fw1 > 0.0f) ? (diff / fw0) * (diff / fw1) : 0.0f;
        // Strict comparison keeps the lowest level on ties; an image of one grey level scores 0 at
        // every split and leaves the threshold at 0.
        if (value > best) {
            best = value;
            threshold = t - 1;
        }
    }
    return threshold;
}

BlankCounts ClassifyPixels(const uint8_t* rows, int width, int height, ptrdiff_t stride, int threshold)
{
    BlankCounts counts = {};
    for (int y = 0; y < height; ++y) {
        const uint8_t* pixel = Row(rows, y, stride);
        for (int x = 0; x < width; ++x, pixel += 3) {
            ++counts.pixels;
            if (pixel[0] <= threshold || pixel[1] <= threshold || pixel[2] <= threshold)
                ++counts.dark;
            if (pixel[0] + pixel[1] + pixel[2] <= NEAR_BLACK_SUM)
                ++counts.nearBlack;
        }
    }
    return counts;
}

float BlankScore(const BlankCounts& counts)
{
    if (counts.pixels == 0)
        return 0.0f;
    const float pixels = static_cast<float>(counts.pixels);
    float score = 100.0f - static_cast<float>(counts.dark) / pixels * 100.0f;
    // For example, 1,000,000 pixels with 5,000 dark and 1,000 near-black first score 99.5, then
    // 100 − 0.7 = 99.3.
    if (score >= 99.0f)
        score = 100.0f - static_cast<float>(counts.dark + 2 * counts.nearBlack) / pixels * 100.0f;
    return score;
}

float BlankPageScore(const uint8_t* rows, int width, int height, ptrdiff_t stride)
{
    uint64_t mean[256];
    MeanHistogram(CountChannels(rows, width, height, stride), mean);
    return BlankScore(ClassifyPixels(rows, width, height, stride, OtsuThreshold(mean)));
}
