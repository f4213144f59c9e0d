// 5 x 5 colour matrices as GDI+ applies them: row-major single-precision floats, a row
// vector (red, green, blue, alpha, 1) of channels in 0..1 times the matrix, row 4 the
// offsets. Each function changes its first argument in place. Portable: no windows.h.
#pragma once

struct ColorMatrix
{
    float m[5][5];
};

// pi / 180 in single precision: the float 0x3C8EFA35.
extern const float g_degreesToRadians;
// Identity until InitHueMatrices builds them; shared by every control of the process.
extern ColorMatrix g_huePreMatrix;
extern ColorMatrix g_huePostMatrix;

ColorMatrix IdentityColorMatrix();

// Order 1: m := m x p; any other order: m := p x m. Column 4 of m keeps its values.
void MultiplyColorMatrix(ColorMatrix& m, const ColorMatrix& p, int order);
// (r, g, b, a) := the first four components of (r, g, b, a, 1) x g_huePreMatrix.
void TransformColorVector(float& r, float& g, float& b, float& a);
// A rotation by degrees in the plane of channels a and b.
void RotateColorMatrix(ColorMatrix& m, float degrees, int a, int b, int order);
// Blue gains x times red plus y times green.
void ShearColorMatrix(ColorMatrix& m, float x, float y, int order);
// Always m := m x T, T the identity with the offsets in row 4.
void TranslateColorMatrix(ColorMatrix& m, float r, float g, float b, float a);
// Always m := m x S, S keeping luminance at the weights 0.3086, 0.6094, 0.082.
void SaturateColorMatrix(ColorMatrix& m, float s);
// Builds the two hue matrices once per process; later calls change nothing. They turn
// colours about the grey axis so that a hue rotation keeps each colour's luminance.
void InitHueMatrices();

// The display adjustments as one matrix: contrast (a scale of red, green and blue), then
// the brightness offset, then saturation, then the hue rotation in degrees.
ColorMatrix ColorAdjustmentMatrix(float brightness, float contrast, float saturation, float hue);
