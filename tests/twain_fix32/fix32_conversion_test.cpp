/*
 * Checks the TW_FIX32 conversions both ways. The tables list expected Whole and Frac for chosen
 * doubles, including rounding at half a step, clamping past the 16-bit range and NaN, and the
 * round-trip test walks a grid of representable values. Frac counts 1/65536 steps on top of Whole,
 * so -1.25 is Whole -2 with Frac 0xC000 (-2 + 49152/65536).
 */
#include <gtest/gtest.h>

#include <cmath>
#include <limits>

#include "Fix32.h"

namespace {

// One expected conversion from a double; whole and frac are wider than the TW_FIX32 fields so the
// table can hold every boundary value.
struct ToFix32Case {
    double value;
    int whole;
    unsigned frac;
};

// Rounding is half away from zero; negative values keep a non-negative fraction.
const ToFix32Case kToFix32[] = {
    {0.0, 0, 0x0000},
    {1.0, 1, 0x0000},
    {8.5, 8, 0x8000},
    {-0.5, -1, 0x8000},
    {-1.25, -2, 0xC000},
    {0.1, 0, 0x199A},
    {300.0, 300, 0x0000},
    {0.5 / 65536, 0, 0x0001},
    {-0.5 / 65536, -1, 0xFFFF},
    {0.49 / 65536, 0, 0x0000},
    {-0.49 / 65536, 0, 0x0000},
    {32767.99999, 32767, 0xFFFF},
    {-32768.0, -32768, 0x0000},
    {40000.0, 32767, 0xFFFF},
    {-40000.0, -32768, 0x0000},
    {std::numeric_limits<double>::infinity(), 32767, 0xFFFF},
    {std::numeric_limits<double>::quiet_NaN(), 0, 0x0000},
};

// Beyond range the expected result clamps to 32767/0xFFFF or -32768/0x0000, and NaN is expected to
// give zero. At half a step, 0.5/65536 scales to 0.5 and rounds up to Frac 1, while -0.5/65536
// rounds to -1 step, which is Whole -1 with Frac 0xFFFF.
TEST(Fix32, DoubleToFix32RoundsHalfAwayFromZero)
{
    for (const ToFix32Case& c : kToFix32) {
        TW_FIX32 f = DoubleToFix32(c.value);
        EXPECT_EQ(f.Whole, c.whole) << c.value;
        EXPECT_EQ(f.Frac, c.frac) << c.value;
    }
}

struct FromFix32Case {
    int whole;
    unsigned frac;
    double value;
};

const FromFix32Case kFromFix32[] = {
    {0, 0x0000, 0.0},
    {1, 0x0000, 1.0},
    {-1, 0x8000, -0.5},
    {-2, 0xC000, -1.25},
    {8, 0x8000, 8.5},
    {0, 0x0001, 1.0 / 65536},
    {-1, 0xFFFF, -1.0 / 65536},
    {32767, 0xFFFF, 32767.0 + 65535.0 / 65536},
    {-32768, 0x0000, -32768.0},
};

TEST(Fix32, Fix32ToDoubleIsWholePlusFraction)
{
    for (const FromFix32Case& c : kFromFix32) {
        TW_FIX32 f;
        f.Whole = static_cast<TW_INT16>(c.whole);
        f.Frac = static_cast<TW_UINT16>(c.frac);
        EXPECT_EQ(Fix32ToDouble(f), c.value) << c.whole << "/" << c.frac;
    }
}

// Each value decoded and encoded again must give back the same fields.
TEST(Fix32, EveryRepresentableValueSurvivesARoundTrip)
{
    // Steps of 127 from -32768 give 517 Whole values and steps of 0x1111 give 16 Frac values from
    // 0 to 0xFFFF, so both ends of the Frac range are covered.
    for (int whole = -32768; whole <= 32767; whole += 127) {
        for (unsigned frac = 0; frac <= 0xFFFF; frac += 0x1111) {
            TW_FIX32 f;
            f.Whole = static_cast<TW_INT16>(whole);
            f.Frac = static_cast<TW_UINT16>(frac);
            TW_FIX32 back = DoubleToFix32(Fix32ToDouble(f));
            ASSERT_EQ(back.Whole, f.Whole);
            ASSERT_EQ(back.Frac, f.Frac);
        }
    }
}

}  // namespace
