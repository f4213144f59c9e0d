/*
 * Converts doubles to and from TWAIN's 16.16 fixed point, a signed 32-bit count of 1/65536 units.
 */
#include "Fix32.h"

#include <cmath>
#include <cstdint>

TW_FIX32 DoubleToFix32(double x)
{
    double scaled = x * 65536.0 + (x >= 0 ? 0.5 : -0.5);
    int32_t v;
    if (std::isnan(scaled))
        v = 0;
    else if (scaled >= 2147483647.0)
        v = INT32_MAX;
    else if (scaled <= -2147483648.0)
        v = INT32_MIN;
    else
        v = static_cast<int32_t>(scaled);

    // -1.25 scales to -81920.5, which truncates to -81920 = 0xFFFEC000: Whole -2 and Frac 0xC000,
    // since Whole holds the floor.
    uint32_t bits = static_cast<uint32_t>(v);
    TW_FIX32 f;
    f.Whole = static_cast<TW_INT16>(static_cast<uint16_t>(bits >> 16));
    f.Frac = static_cast<TW_UINT16>(bits & 0xFFFFu);
    return f;
}

double Fix32ToDouble(TW_FIX32 f)
{
    uint32_t bits = (static_cast<uint32_t>(static_cast<uint16_t>(f.Whole)) << 16) | f.Frac;
    return static_cast<int32_t>(bits) / 65536.0;
}
