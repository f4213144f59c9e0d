// The 24 bytes of the record the control builds from its seven option properties.
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <limits>

#include "BarcodeConfig.h"

namespace {

// Checks the 24-byte record MakeBarcodeConfig builds from seven property values, byte by byte, and
// the ScanOptions that ScanOptionsOf reads back from it. BytesOf copies the record's first 24
// bytes, so the test compares raw bytes rather than fields, and AngleOf reads the double stored at
// offset 8.
struct Bytes
{
    unsigned char b[24];
};

Bytes BytesOf(const BarcodeConfig& config)
{
    Bytes bytes;
    // Copies exactly 24 bytes, the layout under test; the table below fixes what each offset
    // holds.
    std::memcpy(bytes.b, &config, sizeof(bytes.b));
    return bytes;
}

double AngleOf(const Bytes& bytes)
{
    double angle;
    // Read through memcpy so that the bytes at offset 8 need no double alignment inside the array.
    std::memcpy(&angle, bytes.b + 8, sizeof(angle));
    return angle;
}

}  // namespace

TEST(ConfigBytes, FromPropertyValues)
{
    const double nan = std::numeric_limits<double>::quiet_NaN();
    const struct {
        const char* what;
        int withoutRotation, rotation45, counter45, rotation90;
        double angle;
        int multiple, accuracy;
        // Bytes 0 to 3 follow the four pass properties, byte 4 is on whenever the angle is not
        // zero (NaN included, -0.0 not), byte 5 follows multiple and byte 6 accuracy.
        unsigned char flags[7];  // bytes 0 to 6
        // Byte 16 repeats accuracy: the accuracy row sets both it and byte 6 to 1.
        unsigned char accuracy2;  // byte 16
    } rows[] = {
        {"defaults", -1, -1, -1, -1, 0.0, -1, 0, {1, 1, 1, 1, 0, 1, 0}, 0},
        {"angle 30", -1, -1, -1, -1, 30.0, -1, 0, {1, 1, 1, 1, 1, 1, 0}, 0},
        {"angle NaN", -1, -1, -1, -1, nan, -1, 0, {1, 1, 1, 1, 1, 1, 0}, 0},
        {"angle -0.0", -1, -1, -1, -1, -0.0, -1, 0, {1, 1, 1, 1, 0, 1, 0}, 0},
        {"accuracy", 0, 0, 0, 0, 0.0, 0, -1, {0, 0, 0, 0, 0, 0, 1}, 1},
        {"non-zero BOOLs other than -1", 2, 0, 7, 0, 0.0, 1, 0, {1, 0, 1, 0, 0, 1, 0}, 0},
        {"each pass alone", 0, 1, 0, 0, 0.0, 0, 0, {0, 1, 0, 0, 0, 0, 0}, 0},
        {"each pass alone", 0, 0, 0, 1, 0.0, 0, 0, {0, 0, 0, 1, 0, 0, 0}, 0},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.what);
        const Bytes bytes = BytesOf(MakeBarcodeConfig(row.withoutRotation, row.rotation45, row.counter45,
                                                      row.rotation90, row.angle, row.multiple, row.accuracy));
        // Any non-zero property value, 2 or 7 as well as -1, must come out as byte value 1.
        for (int i = 0; i < 7; ++i)
            EXPECT_EQ(bytes.b[i], row.flags[i]) << "byte " << i;
        EXPECT_EQ(bytes.b[16], row.accuracy2);
        // Bytes 7 and 17 to 23 carry no property and must read zero.
        for (int i : {7, 17, 18, 19, 20, 21, 22, 23})
            EXPECT_EQ(bytes.b[i], 0) << "padding byte " << i;
        // A NaN has many bit patterns, so only that it is a NaN is checked; every other angle,
        // -0.0 with its sign bit included, must keep its exact bits.
        if (std::isnan(row.angle)) {
            EXPECT_TRUE(std::isnan(AngleOf(bytes)));
        } else {
            EXPECT_EQ(std::memcmp(bytes.b + 8, &row.angle, 8), 0) << "the angle's own bits";
        }
    }
}

// What the reader makes of a record: each byte drives its pass.
TEST(ConfigBytes, ReaderOptions)
{
    // All seven properties at 1 turn every option on, and the angle passes through unchanged.
    const ScanOptions all = ScanOptionsOf(MakeBarcodeConfig(1, 1, 1, 1, 30.0, 1, 1));
    EXPECT_TRUE(all.horizontalLines && all.verticalLines && all.turnedClockwise45 && all.turnedCounter45 &&
                all.customTurn && all.multiple && all.accuracy);
    EXPECT_EQ(all.customAngle, 30.0);
    const ScanOptions none = ScanOptionsOf(MakeBarcodeConfig(0, 0, 0, 0, 0.0, 0, 0));
    EXPECT_FALSE(none.horizontalLines || none.verticalLines || none.turnedClockwise45 || none.turnedCounter45 ||
                 none.customTurn || none.multiple || none.accuracy);
    // Bytes 1 and 2 each drive their own 45-degree pass, so the two turns cannot be swapped.
    EXPECT_TRUE(ScanOptionsOf(MakeBarcodeConfig(0, 1, 0, 0, 0.0, 0, 0)).turnedClockwise45);
    EXPECT_TRUE(ScanOptionsOf(MakeBarcodeConfig(0, 0, 1, 0, 0.0, 0, 0)).turnedCounter45);
}
