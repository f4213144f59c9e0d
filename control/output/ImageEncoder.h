// A GDI+ image encoder chosen by a file name's extension or by a MIME type, and a save
// through it with the settings its type takes.
#pragma once

#include <windows.h>
#include <gdiplus.h>

#include <string>

class CImageEncoder
{
public:
    // From a path (the pattern "*" + its extension from the last ".", lower-cased) or a
    // MIME type (a text without "."): the first encoder GDI+ lists whose lower-cased MIME
    // type equals the pattern or whose extension list holds it. m_found tells.
    explicit CImageEncoder(const char* text);

    // Saves JPEG with quality m_quality, TIFF with compression m_compression, any other
    // type without parameters, into a new file beside path that replaces the file at path
    // only once written: a failed save leaves it as it was. The GDI+ status (Win32Error
    // when no file could be made or the old one not replaced); only for an encoder found.
    Gdiplus::Status Save(Gdiplus::Image& image, const char* path) const;

    CLSID m_clsid = {};
    BOOL m_found = FALSE;
    std::string m_mimeType;
    long m_quality = 75;
    long m_compression = Gdiplus::EncoderValueCompressionLZW;
};
