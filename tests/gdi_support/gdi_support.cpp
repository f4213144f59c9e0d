#include "gdi_support.h"

std::ostream& operator<<(std::ostream& out, const Rgb& colour)
{
    return out << "(" << colour.r << "," << colour.g << "," << colour.b << ")";
}

CGdiplusScope::CGdiplusScope()
{
    const Gdiplus::GdiplusStartupInput input;
    m_status = Gdiplus::GdiplusStartup(&m_token, &input, nullptr);
}

CGdiplusScope::~CGdiplusScope()
{
    if (m_status == Gdiplus::Ok)
        Gdiplus::GdiplusShutdown(m_token);
}
