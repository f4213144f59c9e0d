/*
 * Finds a GDI+ encoder by a path's extension or by a MIME type, matching without regard to case,
 * and saves an image through it with a JPEG quality or a TIFF compression.
 */
#include "ImageEncoder.h"

#include <algorithm>
#include <cctype>

#include "EncoderLookup.h"
#include "ExportWriter.h"
#include "clstring.h"

namespace {

std::string Lower(std::string text)
{
    // The cast to unsigned char keeps tolower defined for bytes above 127.
    std::transform(text.begin(), text.end(), text.begin(),
                   [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
    return text;
}

// GDI+'s codec texts are ASCII.
std::string LowerNarrow(const WCHAR* text)
{
    std::string narrow;
    // A null text gives an empty string; any non-ASCII unit becomes '?'.
    for (; text != nullptr && *text != 0; ++text)
        narrow += static_cast<char>(*text < 0x80 ? *text : '?');
    return Lower(narrow);
}

// Whether a ";"-separated extension list such as "*.tif;*.tiff" holds pattern.
bool ListHolds(const std::string& list, const std::string& pattern)
{
    size_t start = 0;
    while (start <= list.size()) {
        // For example "*.tif;*.tiff" with "*.tiff": the first item ends at 5 and fails, and the
        // next runs from 6 to the end at 12 and matches.
        const size_t end = std::min(list.find(';', start), list.size());
        if (list.compare(start, end - start, pattern) == 0)
            return true;
        start = end + 1;
    }
    return false;
}

} // namespace

CImageEncoder::CImageEncoder(const char* text)
{
    const std::string lower = Lower(text != nullptr ? text : "");
    const size_t dot = lower.rfind('.');
    // "photo.TIF" gives "*.tif"; "image/png" has no dot and stays as given, so it matches a MIME
    // type.
    const std::string pattern = dot == std::string::npos ? lower : "*" + lower.substr(dot);
    const CImageEncoderList encoders;
    for (UINT i = 0; i < encoders.Count(); ++i) {
        const Gdiplus::ImageCodecInfo& codec = encoders.At(i);
        const std::string mime = LowerNarrow(codec.MimeType);
        if (mime == pattern || ListHolds(LowerNarrow(codec.FilenameExtension), pattern)) {
            m_clsid = codec.Clsid;
            m_mimeType = mime;
            m_found = TRUE;
            return;
        }
    }
}

Gdiplus::Status CImageEncoder::Save(Gdiplus::Image& image, const char* path) const
{
    ExportParameters parameters;
    if (m_mimeType == "image/jpeg")
        parameters.Add(Gdiplus::EncoderQuality, static_cast<ULONG>(m_quality));
    else if (m_mimeType == "image/tiff")
        parameters.Add(Gdiplus::EncoderCompression, static_cast<ULONG>(m_compression));
    // Win32Error remains when no attempt file was made and the lambda never ran.
    Gdiplus::Status status = Gdiplus::Win32Error;
    const bool written = WriteBesideTarget(path, [&](const std::string& attempt) {
        status = image.Save(CA2W(attempt.c_str()), &m_clsid, parameters.Count != 0 ? parameters.Get() : nullptr);
        return status == Gdiplus::Ok;
    });
    // An encode that succeeded but whose replace failed is also reported as Win32Error.
    return written ? Gdiplus::Ok : (status == Gdiplus::Ok ? Gdiplus::Win32Error : status);
}
