/*
 * Tests the 5 x 5 colour-matrix helpers: the brightness, contrast, saturation and hue builder, the
 * multiply with its order argument, the degrees-to-radians constant, and the hue pre and post
 * matrices together with the vector transform. A colour is a row vector times m[row][col]. Row 4
 * holds the offsets, and row 3 and column 3 belong to alpha. The builder is expected to leave the
 * alpha row and column and m[4][4] as identity. The hue tests call InitHueMatrices, then read the
 * g_ globals it fills.
 */
#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>

#include "ColorMatrix.h"

namespace {

struct AdjustmentCase
{
    const char* what;
    float brightness, contrast, saturation, hue;
    // Columns 0..2 of rows 0..2, then the offsets of row 4.
    float rows[3][3];
    float offsets[3];
    // Set per case. The hue case needs a wider tolerance because its expected values are rounded
    // to three places.
    float tolerance;
};

const AdjustmentCase kAdjustments[] = {
    {"neutral values give the identity", 0.0f, 1.0f, 1.0f, 0.0f,
     {{1, 0, 0}, {0, 1, 0}, {0, 0, 1}}, {0, 0, 0}, 1e-6f},
    {"contrast scales, brightness offsets, saturation mixes by luminance", 0.1f, 2.0f, 0.5f, 0.0f,
     {{1.3086f, 0.3086f, 0.3086f}, {0.6094f, 1.6094f, 0.6094f}, {0.082f, 0.082f, 1.082f}}, {0.1f, 0.1f, 0.1f}, 1e-5f},
    {"hue 180 turns about the grey axis", 0.0f, 1.0f, 1.0f, 180.0f,
     {{-0.387f, 0.619f, 0.619f}, {1.211f, 0.222f, 1.222f}, {0.163f, 0.164f, -0.836f}}, {0, 0, 0}, 6e-4f},
};

TEST(ColorAdjustmentMatrix, RowsAndOffsetsOfTheAdjustments)
{
    for (const AdjustmentCase& c : kAdjustments) {
        SCOPED_TRACE(c.what);
        const ColorMatrix m = ColorAdjustmentMatrix(c.brightness, c.contrast, c.saturation, c.hue);
        for (int row = 0; row < 3; ++row) {
            for (int col = 0; col < 3; ++col)
                EXPECT_NEAR(c.rows[row][col], m.m[row][col], c.tolerance) << "row " << row << " col " << col;
            EXPECT_NEAR(0.0f, m.m[row][3], 1e-6f) << "row " << row << " alpha";
            EXPECT_NEAR(c.offsets[row], m.m[4][row], c.tolerance) << "offset " << row;
        }
        for (int col = 0; col < 3; ++col)
            EXPECT_NEAR(0.0f, m.m[3][col], 1e-6f) << "alpha row col " << col;
        EXPECT_NEAR(1.0f, m.m[3][3], 1e-6f);
        EXPECT_NEAR(1.0f, m.m[4][4], 1e-6f);
    }
}

TEST(ColorAdjustmentMatrix, HueKeepsTheLuminanceOfEachPrimary)
{
    // The same weights as the saturation mix. For each primary row, its dot product with the
    // weights must give back that primary's own weight, for positive and negative hues.
    const float weights[3] = {0.3086f, 0.6094f, 0.082f};
    for (float hue : {30.0f, 90.0f, 180.0f, -120.0f}) {
        const ColorMatrix m = ColorAdjustmentMatrix(0.0f, 1.0f, 1.0f, hue);
        for (int primary = 0; primary < 3; ++primary) {
            float luminance = 0.0f;
            for (int col = 0; col < 3; ++col)
                luminance += weights[col] * m.m[primary][col];
            EXPECT_NEAR(weights[primary], luminance, 1e-4f) << "hue " << hue << " primary " << primary;
        }
    }
}

TEST(MultiplyColorMatrix, OrderPicksTheSideAndColumnFourStays)
{
    // m holds 1 to 25 and p holds -1, 0 and 1, so the two products differ and order matters.
    ColorMatrix m = {}, p = {};
    for (int row = 0; row < 5; ++row)
        for (int col = 0; col < 5; ++col) {
            m.m[row][col] = static_cast<float>(row * 5 + col + 1);
            p.m[row][col] = static_cast<float>((row + col) % 3) - 1.0f;
        }
    for (int order : {1, 0, 2}) {
        SCOPED_TRACE(order);
        ColorMatrix result = m;
        MultiplyColorMatrix(result, p, order);
        // Order 1 multiplies m on the left of p. Orders 0 and 2 put p on the left, and column 4
        // must keep m's values either way.
        const ColorMatrix& left = order == 1 ? m : p;
        const ColorMatrix& right = order == 1 ? p : m;
        for (int row = 0; row < 5; ++row) {
            for (int col = 0; col < 4; ++col) {
                float sum = 0.0f;
                for (int k = 0; k < 5; ++k)
                    sum += left.m[row][k] * right.m[k][col];
                EXPECT_FLOAT_EQ(sum, result.m[row][col]) << row << ", " << col;
            }
            EXPECT_EQ(m.m[row][4], result.m[row][4]) << "column 4 of row " << row;
        }
    }
}

TEST(ColorMatrixConstants, DegreesToRadiansIsTheSinglePrecisionValue)
{
    uint32_t bits = 0;
    // Compares the exact bit pattern, so any change in rounding fails even if the value stays
    // within a float tolerance.
    std::memcpy(&bits, &g_degreesToRadians, sizeof(bits));
    EXPECT_EQ(0x3C8EFA35u, bits);
}

TEST(ColorMatrixConstants, HueMatricesAreBuiltOnceAndInvertEachOther)
{
    InitHueMatrices();
    const ColorMatrix pre = g_huePreMatrix;
    // A second call must leave the pre matrix byte-for-byte unchanged, and pre times post must
    // give identity in columns 0 to 3.
    InitHueMatrices();
    EXPECT_EQ(0, std::memcmp(&pre, &g_huePreMatrix, sizeof(pre)));
    ColorMatrix product = g_huePreMatrix;
    MultiplyColorMatrix(product, g_huePostMatrix, 1);
    for (int row = 0; row < 5; ++row)
        for (int col = 0; col < 4; ++col)
            EXPECT_NEAR(row == col ? 1.0f : 0.0f, product.m[row][col], 1e-5f) << row << ", " << col;
    // The vector goes through the pre matrix with 1 as its fifth component.
    float v[4] = {0.25f, 0.5f, 0.75f, 1.0f};
    float expected[4];
    for (int col = 0; col < 4; ++col) {
        expected[col] = g_huePreMatrix.m[4][col];
        for (int k = 0; k < 4; ++k)
            expected[col] += v[k] * g_huePreMatrix.m[k][col];
    }
    // Transforms the four components in place. Row 4 of the pre matrix is added as if the fifth
    // component were 1.
    TransformColorVector(v[0], v[1], v[2], v[3]);
    for (int col = 0; col < 4; ++col)
        EXPECT_NEAR(expected[col], v[col], 1e-6f) << col;
}

} // namespace
