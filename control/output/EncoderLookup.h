// The GDI+ image encoders, shared by every writer of the control.
#pragma once

#include <windows.h>
#include <gdiplus.h>

#include <vector>

// GDI+'s encoders in the order it lists them, read once at construction; none when GDI+
// lists none or the list cannot be read.
class CImageEncoderList
{
public:
    CImageEncoderList();
    UINT Count() const { return m_count; }
    const Gdiplus::ImageCodecInfo& At(UINT i) const
    {
        return reinterpret_cast<const Gdiplus::ImageCodecInfo*>(m_block.data())[i];
    }

private:
    std::vector<BYTE> m_block;
    UINT m_count = 0;
};

// 1 and *clsid for the first encoder whose MIME type equals mime exactly (case and whole
// string); -1, with *clsid untouched, when GDI+ lists no encoder or none matches.
int GetEncoderClsidByMime(const WCHAR* mime, CLSID* clsid);
