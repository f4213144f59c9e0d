/*
 * Turns a grey image about its centre onto a white canvas. The constructor works out the canvas
 * size and both centres, then Sample fills each canvas pixel from the source point that ToSource
 * gives for it, blending the four source pixels around that point. The scanning code uses the same
 * ToSource to bring points found on the copy back onto the source, so the copy and the way back
 * share one cos, sin and pair of centres.
 */
#include "TurnedImage.h"

#include <cmath>

namespace {

constexpr double kPi = 3.14159265358979323846;
constexpr uint8_t kWhite = 255;

}  // namespace

CTurnedImage::CTurnedImage(const GreyImage& source, double degrees)
{
    const double radians = degrees * kPi / 180.0;
    m_cos = std::cos(radians);
    m_sin = std::sin(radians);
    const double w = source.width;
    const double h = source.height;
    // A hair below whole numbers so that quarter turns keep the source's exact size.
    m_image.width = static_cast<int>(std::ceil(std::fabs(w * m_cos) + std::fabs(h * m_sin) - 1e-6));
    // For a 200 x 100 image turned 30 degrees the width is ceil(173.2 + 50) = 224 and the height
    // is ceil(100 + 86.6) = 187.
    m_image.height = static_cast<int>(std::ceil(std::fabs(w * m_sin) + std::fabs(h * m_cos) - 1e-6));
    m_sourceCentre = {w / 2.0, h / 2.0};
    m_turnedCentre = {m_image.width / 2.0, m_image.height / 2.0};
    Sample(source);
}

GreyPoint CTurnedImage::ToSource(GreyPoint point) const
{
    // The inverse turn: by -degrees about the copy's centre, then onto the source's.
    const double dx = point.x - m_turnedCentre.x;
    const double dy = point.y - m_turnedCentre.y;
    return {m_sourceCentre.x + dx * m_cos + dy * m_sin, m_sourceCentre.y - dx * m_sin + dy * m_cos};
}

// Bilinear sampling in 16.16 fixed point; outside the source the canvas stays white.
void CTurnedImage::Sample(const GreyImage& source)
{
    // White first, because the loop below skips canvas pixels whose source point falls outside the
    // image and leaves them as they are.
    m_image.pixels.assign(static_cast<size_t>(m_image.width) * static_cast<size_t>(m_image.height), kWhite);
    constexpr double kOne = 65536.0;
    // One pixel to the right on the canvas moves the source point by (cos, -sin), as ToSource
    // gives for dx = 1 and dy = 0; adding these steps replaces a ToSource call for each pixel.
    const int64_t stepX = static_cast<int64_t>(std::llround(m_cos * kOne));
    const int64_t stepY = static_cast<int64_t>(std::llround(-m_sin * kOne));
    const int64_t lastX = static_cast<int64_t>(source.width - 1) << 16;
    const int64_t lastY = static_cast<int64_t>(source.height - 1) << 16;
    const uint8_t* in = source.pixels.data();
    const size_t inStride = static_cast<size_t>(source.width);
    for (int y = 0; y < m_image.height; ++y) {
        // Pixel centres: the source point of (0.5, y + 0.5), less half a pixel.
        const GreyPoint start = ToSource({0.5, y + 0.5});
        int64_t sx = static_cast<int64_t>(std::llround((start.x - 0.5) * kOne));
        int64_t sy = static_cast<int64_t>(std::llround((start.y - 0.5) * kOne));
        uint8_t* out = m_image.pixels.data() + static_cast<size_t>(y) * static_cast<size_t>(m_image.width);
        for (int x = 0; x < m_image.width; ++x, sx += stepX, sy += stepY) {
            if (sx < 0 || sy < 0 || sx > lastX || sy > lastY)
                continue;
            const int64_t x0 = sx >> 16;
            const int64_t y0 = sy >> 16;
            const int64_t fx = sx & 0xFFFF;
            const int64_t fy = sy & 0xFFFF;
            // On the last source column or row the neighbour is the pixel itself, so the read
            // never goes past the image's edge.
            const int64_t x1 = sx < lastX ? x0 + 1 : x0;
            const int64_t y1 = sy < lastY ? y0 + 1 : y0;
            const uint8_t* row0 = in + static_cast<size_t>(y0) * inStride;
            const uint8_t* row1 = in + static_cast<size_t>(y1) * inStride;
            const int64_t top = row0[x0] * (0x10000 - fx) + row0[x1] * fx;
            const int64_t bottom = row1[x0] * (0x10000 - fx) + row1[x1] * fx;
            // The four weights total 2^32, so adding 2^31 before the shift rounds to the nearest
            // value, and a result stays within 0 to 255.
            out[x] = static_cast<uint8_t>((top * (0x10000 - fy) + bottom * fy + (int64_t(1) << 31)) >> 32);
        }
    }
}
