// How empty a page is: an Otsu threshold over the mean of the three channel histograms
// splits dark from light, and the score is the light share in percent (0..100), with
// near-black pixels weighing three times once the page looks blank. Works on 24-bit
// rows (blue, green, red) with a stride; every count and sum is 64-bit, so any image
// size counts exactly. Portable: no windows.h.
#pragma once

#include <cstddef>
#include <cstdint>

struct ChannelHistograms
{
    uint64_t blue[256];
    uint64_t green[256];
    uint64_t red[256];
};

struct BlankCounts
{
    uint64_t pixels;
    // Pixels with at least one channel at or below the threshold.
    uint64_t dark;
    // Pixels whose red + green + blue is at most 10.
    uint64_t nearBlack;
};

// rows points at the first row; stride is the distance between row starts in bytes
// (negative for bottom-up buffers).
ChannelHistograms CountChannels(const uint8_t* rows, int width, int height, ptrdiff_t stride);
// Mean of the three histograms per level, in integer division.
void MeanHistogram(const ChannelHistograms& histograms, uint64_t mean[256]);
// The last grey level of the dark class, 1..254, or 0 when no split separates anything.
int OtsuThreshold(const uint64_t histogram[256]);
BlankCounts ClassifyPixels(const uint8_t* rows, int width, int height, ptrdiff_t stride, int threshold);
// 0, as for no score, when there are no pixels.
float BlankScore(const BlankCounts& counts);
// The score of a 24-bit image: histograms, threshold, classification.
float BlankPageScore(const uint8_t* rows, int width, int height, ptrdiff_t stride);
