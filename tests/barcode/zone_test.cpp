// Zones are clipped to the page, and what the clip leaves empty reads nothing.
#include <gtest/gtest.h>

#include <climits>
#include <cmath>

#include "BarcodeScan.h"

TEST(Zone, ClippedToThePage)
{
    // Each row is a zone (left, top, width, height) on a 100 by 80 page, whether a clip survives,
    // and the zone expected back; {-50, -10, 100, 30} ends at x 50 and y 20, so it clips to 0, 0,
    // 50 by 20.
    const struct {
        PixelZone zone;
        bool kept;
        PixelZone clipped;
    } rows[] = {
        {{10, 20, 30, 40}, true, {10, 20, 30, 40}},
        {{0, 0, 100, 80}, true, {0, 0, 100, 80}},
        {{-50, -10, 100, 30}, true, {0, 0, 50, 20}},
        {{60, 70, 100, 100}, true, {60, 70, 40, 10}},
        {{100, 0, 10, 10}, false, {}},
        {{0, 80, 10, 10}, false, {}},
        {{-20, 0, 20, 10}, false, {}},
        {{0, 0, 0, 10}, false, {}},
        {{0, 0, 10, 0}, false, {}},
        {{0, 0, -5, 10}, false, {}},
        {{INT_MAX, INT_MAX, INT_MAX, INT_MAX}, false, {}},
        {{INT_MIN, INT_MIN, INT_MAX, INT_MAX}, false, {}},
        {{-10, -10, INT_MAX, INT_MAX}, true, {0, 0, 100, 80}},
    };
    // Rows whose corner plus size overflows int expect either nothing or the whole page, never a
    // wrapped zone; a zone that touches the page only along an edge is dropped.
    for (const auto& row : rows) {
        SCOPED_TRACE(std::to_string(row.zone.left) + "," + std::to_string(row.zone.top) + " " +
                     std::to_string(row.zone.width) + "x" + std::to_string(row.zone.height));
        const std::optional<PixelZone> clipped = ClipZone(row.zone, 100, 80);
        // ASSERT_EQ leaves the test at the first row whose kept flag is wrong, so later rows are
        // not checked.
        ASSERT_EQ(clipped.has_value(), row.kept);
        if (clipped) {
            EXPECT_EQ(clipped->left, row.clipped.left);
            EXPECT_EQ(clipped->top, row.clipped.top);
            EXPECT_EQ(clipped->width, row.clipped.width);
            EXPECT_EQ(clipped->height, row.clipped.height);
        }
    }
}

TEST(Zone, EmptyZonesAndBadPagesReadNothing)
{
    std::vector<uint8_t> white(100 * 80, 255);
    const GreyView page = {white.data(), white.size(), 100, 80, 100};
    // A zone off the page or with no width gives no value, unlike a scan of a blank zone, which
    // gives an empty list.
    EXPECT_FALSE(ReadBarcodes(page, {200, 0, 10, 10}, ScanOptions{}).has_value());
    EXPECT_FALSE(ReadBarcodes(page, {0, 0, 0, 10}, ScanOptions{}).has_value());
    const std::optional<std::vector<BarcodeSymbol>> blank = ReadBarcodes(page, {-5, -5, 50, 50}, ScanOptions{});
    ASSERT_TRUE(blank.has_value());
    EXPECT_TRUE(blank->empty());

    // Zones too small for any symbol read nothing: libdmtx is not asked (it aborts on them).
    for (const PixelZone tiny : {PixelZone{0, 0, 1, 1}, PixelZone{0, 0, 2, 2}, PixelZone{10, 10, 3, 60},
                                 PixelZone{10, 10, 60, 7}}) {
        const std::optional<std::vector<BarcodeSymbol>> none = ReadBarcodes(page, tiny, ScanOptions{});
        ASSERT_TRUE(none.has_value());
        EXPECT_TRUE(none->empty());
    }

    // A buffer one byte short of 80 rows of 100, a stride below the width, and null pixels each
    // give no value.
    const GreyView shortBuffer = {white.data(), white.size() - 1, 100, 80, 100};
    EXPECT_FALSE(ReadBarcodes(shortBuffer, {0, 0, 100, 80}, ScanOptions{}).has_value());
    const GreyView narrowStride = {white.data(), white.size(), 100, 80, 99};
    EXPECT_FALSE(ReadBarcodes(narrowStride, {0, 0, 100, 80}, ScanOptions{}).has_value());
    const GreyView noPixels = {nullptr, 0, 100, 80, 100};
    EXPECT_FALSE(ReadBarcodes(noPixels, {0, 0, 100, 80}, ScanOptions{}).has_value());
}

TEST(Zone, CustomAnglesAreReduced)
{
    // 390 reduces to 30 and -390 to -30, keeping the sign; NaN and negative infinity give no
    // value.
    EXPECT_EQ(ReducedAngle(30.0), 30.0);
    EXPECT_EQ(ReducedAngle(390.0), 30.0);
    EXPECT_EQ(ReducedAngle(-390.0), -30.0);
    EXPECT_EQ(ReducedAngle(720.0), 0.0);
    EXPECT_FALSE(ReducedAngle(std::nan("")).has_value());
    EXPECT_FALSE(ReducedAngle(-HUGE_VAL).has_value());
}
