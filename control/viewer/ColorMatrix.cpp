/*
 * Each adjustment is built as an identity-based matrix and multiplied into one accumulator, on the
 * side the order argument picks. With row vectors, appending a matrix on the right makes it a
 * later step. The hue step needs the two process-wide matrices g_huePreMatrix and g_huePostMatrix.
 * ColorAdjustmentMatrix builds them through InitHueMatrices before it reads them.
 */
#include "ColorMatrix.h"

#include <cmath>

// 4·atan(1) is pi, computed in double and divided by 180 in float.
const float g_degreesToRadians = (4.0f * static_cast<float>(std::atan(1.0))) / 180.0f;
// Constant-initialised, so they are the identity before any other code of the module runs.
ColorMatrix g_huePreMatrix = {{{1, 0, 0, 0, 0}, {0, 1, 0, 0, 0}, {0, 0, 1, 0, 0}, {0, 0, 0, 1, 0}, {0, 0, 0, 0, 1}}};
ColorMatrix g_huePostMatrix = {{{1, 0, 0, 0, 0}, {0, 1, 0, 0, 0}, {0, 0, 1, 0, 0}, {0, 0, 0, 1, 0}, {0, 0, 0, 0, 1}}};

namespace {

// The three weights add up to exactly 1, so a grey stays the same grey under saturation.
const float LUMINANCE_RED = 0.3086f;
const float LUMINANCE_GREEN = 0.6094f;
const float LUMINANCE_BLUE = 0.082f;

} // namespace

ColorMatrix IdentityColorMatrix()
{
    ColorMatrix identity = {};
    for (int i = 0; i < 5; ++i)
        identity.m[i][i] = 1.0f;
    return identity;
}

void MultiplyColorMatrix(ColorMatrix& m, const ColorMatrix& p, int order)
{
    // Order 1 gives m × p. Since v × (m × p) = (v × m) × p, p then acts after what m already held.
    const ColorMatrix& left = order == 1 ? m : p;
    const ColorMatrix& right = order == 1 ? p : m;
    // The result is built aside because m is read while it is formed, and p may be m itself.
    float product[5][4];
    for (int row = 0; row < 5; ++row) {
        for (int col = 0; col < 4; ++col) {
            float sum = 0.0f;
            for (int k = 0; k < 5; ++k)
                sum += left.m[row][k] * right.m[k][col];
            product[row][col] = sum;
        }
    }
    for (int row = 0; row < 5; ++row)
        for (int col = 0; col < 4; ++col)
            m.m[row][col] = product[row][col];
}

void TransformColorVector(float& r, float& g, float& b, float& a)
{
    // The trailing 1 lets row 4 of the matrix add its offsets.
    const float in[5] = {r, g, b, a, 1.0f};
    float out[4];
    for (int col = 0; col < 4; ++col) {
        float sum = 0.0f;
        for (int k = 0; k < 5; ++k)
            sum += in[k] * g_huePreMatrix.m[k][col];
        out[col] = sum;
    }
    r = out[0];
    g = out[1];
    b = out[2];
    a = out[3];
}

void RotateColorMatrix(ColorMatrix& m, float degrees, int a, int b, int order)
{
    const float radians = degrees * g_degreesToRadians;
    ColorMatrix rotation = IdentityColorMatrix();
    // With row vectors, channel a becomes a·cos + b·sin and channel b becomes b·cos − a·sin.
    rotation.m[a][a] = rotation.m[b][b] = std::cos(radians);
    rotation.m[b][a] = std::sin(radians);
    rotation.m[a][b] = -std::sin(radians);
    MultiplyColorMatrix(m, rotation, order);
}

void ShearColorMatrix(ColorMatrix& m, float x, float y, int order)
{
    ColorMatrix shear = IdentityColorMatrix();
    shear.m[0][2] = x;
    shear.m[1][2] = y;
    MultiplyColorMatrix(m, shear, order);
}

void TranslateColorMatrix(ColorMatrix& m, float r, float g, float b, float a)
{
    ColorMatrix translation = IdentityColorMatrix();
    translation.m[4][0] = r;
    translation.m[4][1] = g;
    translation.m[4][2] = b;
    translation.m[4][3] = a;
    MultiplyColorMatrix(m, translation, 1);
}

void SaturateColorMatrix(ColorMatrix& m, float s)
{
    const float weights[3] = {LUMINANCE_RED, LUMINANCE_GREEN, LUMINANCE_BLUE};
    ColorMatrix saturation = IdentityColorMatrix();
    for (int row = 0; row < 3; ++row)
        for (int col = 0; col < 3; ++col)
            saturation.m[row][col] = weights[row] * (1.0f - s) + (row == col ? s : 0.0f);
    MultiplyColorMatrix(m, saturation, 1);
}

// The grey axis is turned onto blue (45 degrees about red, then 35 about green), the
// luminance plane sheared flat, and the post matrix undoes both.
void InitHueMatrices()
{
    // A second build would compose the rotations and shears onto the globals again.
    static bool built = false;
    if (built)
        return;
    built = true;
    RotateColorMatrix(g_huePreMatrix, 45.0f, 2, 1, 0);
    RotateColorMatrix(g_huePreMatrix, -35.0f, 0, 2, 1);
    // This must come after both rotations and before the shear, because TransformColorVector reads
    // g_huePreMatrix as built so far.
    float r = LUMINANCE_RED, g = LUMINANCE_GREEN, b = LUMINANCE_BLUE, a = 1.0f;
    TransformColorVector(r, g, b, a);
    const float x = r / b;
    const float y = g / b;
    ShearColorMatrix(g_huePreMatrix, x, y, 1);
    // Shearing changes only blue, so the negated ratios undo it. Then the rotations are undone in
    // reverse order, so pre × post is the identity and a hue of 0 changes nothing beyond float
    // rounding.
    ShearColorMatrix(g_huePostMatrix, -x, -y, 0);
    RotateColorMatrix(g_huePostMatrix, 35.0f, 0, 2, 1);
    RotateColorMatrix(g_huePostMatrix, -45.0f, 2, 1, 1);
}

ColorMatrix ColorAdjustmentMatrix(float brightness, float contrast, float saturation, float hue)
{
    ColorMatrix m = IdentityColorMatrix();
    ColorMatrix scale = {};
    // The scale starts from zeros, and m[4][4] = 1 keeps the constant row. Channels scale about 0,
    // so contrast 2 maps 0.5 to 1.0.
    scale.m[0][0] = scale.m[1][1] = scale.m[2][2] = contrast;
    scale.m[3][3] = scale.m[4][4] = 1.0f;
    MultiplyColorMatrix(m, scale, 0);
    // The brightness offset comes after contrast, so it is not scaled. Contrast 2 with brightness
    // 0.1 takes 0.25 to 0.6.
    TranslateColorMatrix(m, brightness, brightness, brightness, 0.0f);
    SaturateColorMatrix(m, saturation);
    InitHueMatrices();
    MultiplyColorMatrix(m, g_huePreMatrix, 1);
    // Inside the pre and post matrices, the grey axis lies along blue, so turning the red-green
    // plane turns hue about grey.
    RotateColorMatrix(m, hue, 1, 0, 1);
    MultiplyColorMatrix(m, g_huePostMatrix, 1);
    return m;
}
