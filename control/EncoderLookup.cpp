/*
 * Looks up a GDI+ encoder's CLSID by MIME type: asks GDI+ for the encoder list's size, fills a
 * buffer of that size, then scans the entries in order for the first exact match.
 */
#include "EncoderLookup.h"

#include <gdiplus.h>

#include <cwchar>
#include <new>
#include <vector>

int GetEncoderClsidByMime(const WCHAR* mime, CLSID* clsid)
{
    UINT count = 0, size = 0;
    if (Gdiplus::GetImageEncodersSize(&count, &size) != Gdiplus::Ok || size == 0)
        return -1;
    std::vector<BYTE> block;
    try {
        block.resize(size);
    } catch (const std::bad_alloc&) {
        return -1;
    }
    // The block holds the ImageCodecInfo array and the strings its pointers refer to, so it must
    // live through the loop.
    auto* codecs = reinterpret_cast<Gdiplus::ImageCodecInfo*>(block.data());
    if (Gdiplus::GetImageEncoders(count, size, codecs) != Gdiplus::Ok)
        return -1;
    for (UINT i = 0; i < count; ++i) {
        if (codecs[i].MimeType && std::wcscmp(codecs[i].MimeType, mime) == 0) {
            *clsid = codecs[i].Clsid;
            return 1;
        }
    }
    return -1;
}
