// The TIFF frame limit of the page list, the loaders and printing, and a scope that
// lowers the imaging kit's pixel limit for one decode, so an oversized frame is refused
// from its header before any pixel buffer is allocated.
#pragma once

#include "image.h"

#include <algorithm>
#include <cstdint>

// Frames above this many pixels are read by GDI+ instead of the kit.
const uint64_t MAX_TIFF_PIXELS = 63135000;

class CPixelLimitScope
{
public:
    explicit CPixelLimitScope(uint64_t limit) : m_saved(CxImage::GetPixelLimit())
    {
        CxImage::SetPixelLimit(std::min(limit, m_saved));
    }
    ~CPixelLimitScope() { CxImage::SetPixelLimit(m_saved); }
    CPixelLimitScope(const CPixelLimitScope&) = delete;
    CPixelLimitScope& operator=(const CPixelLimitScope&) = delete;

private:
    uint64_t m_saved;
};
