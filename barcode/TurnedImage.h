// A grey image turned about its centre onto a white canvas just large enough to hold it,
// and the way back from a point of the turned copy to the image it was made from.
#pragma once

#include "GreyImage.h"

struct GreyPoint
{
    double x = 0.0;
    double y = 0.0;
};

// Degrees are clockwise as the image is seen (y grows downwards).
class CTurnedImage
{
public:
    CTurnedImage(const GreyImage& source, double degrees);

    const GreyImage& Image() const { return m_image; }
    // The point of the source image that lies at point of the turned copy.
    GreyPoint ToSource(GreyPoint point) const;

private:
    void Sample(const GreyImage& source);

    GreyImage m_image;
    double m_cos;
    double m_sin;
    GreyPoint m_sourceCentre;
    GreyPoint m_turnedCentre;
};
