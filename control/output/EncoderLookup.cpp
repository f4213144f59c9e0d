/*
 * Reads GDI+'s encoder list into one byte block and finds an encoder's CLSID by exact MIME type,
 * reading the list anew on every lookup.
 */
#include "EncoderLookup.h"

#include <cwchar>
#include <new>

CImageEncoderList::CImageEncoderList()
{
    UINT count = 0, size = 0;
    if (Gdiplus::GetImageEncodersSize(&count, &size) != Gdiplus::Ok || size == 0 || count == 0)
        return;
    try {
        // The block is sized in bytes, not entries, because GDI+ places the strings the entries
        // point to after the array; m_count is set only at the end, so any failed step leaves it
        // at 0.
        m_block.resize(size);
    } catch (const std::bad_alloc&) {
        return;
    }
    if (Gdiplus::GetImageEncoders(count, size, reinterpret_cast<Gdiplus::ImageCodecInfo*>(m_block.data())) !=
        Gdiplus::Ok) {
        m_block.clear();
        return;
    }
    m_count = count;
}

int GetEncoderClsidByMime(const WCHAR* mime, CLSID* clsid)
{
    const CImageEncoderList encoders;
    for (UINT i = 0; i < encoders.Count(); ++i) {
        const Gdiplus::ImageCodecInfo& codec = encoders.At(i);
        if (codec.MimeType && std::wcscmp(codec.MimeType, mime) == 0) {
            *clsid = codec.Clsid;
            return 1;
        }
    }
    return -1;
}
