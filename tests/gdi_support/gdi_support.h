// An RGB colour as the pixel tests compare and print it, and GDI+ started for as long as
// a scope.
#pragma once

#include <windows.h>
#include <gdiplus.h>

#include <ostream>

struct Rgb
{
    int r;
    int g;
    int b;
    bool operator==(const Rgb& other) const { return r == other.r && g == other.g && b == other.b; }
    // Red, then green, then blue: colours can be kept in a set.
    bool operator<(const Rgb& other) const
    {
        return r != other.r ? r < other.r : g != other.g ? g < other.g : b < other.b;
    }
};

std::ostream& operator<<(std::ostream& out, const Rgb& colour);

class CGdiplusScope
{
public:
    CGdiplusScope();
    ~CGdiplusScope();
    CGdiplusScope(const CGdiplusScope&) = delete;
    CGdiplusScope& operator=(const CGdiplusScope&) = delete;
    Gdiplus::Status m_status = Gdiplus::GenericError;

private:
    ULONG_PTR m_token = 0;
};
