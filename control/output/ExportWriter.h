// The writers of an exported picture. No writer touches the file it is to replace until
// its write succeeded: each one writes an attempt beside the target and renames it over
// the target afterwards, so a failed save leaves the old file and no stray one.
#pragma once

#include <windows.h>
#include <gdiplus.h>

#include <cstddef>
#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "ExifPropertyItem.h"

class CxImage;

// An encoder parameter list of up to three Long values, laid out as GDI+ reads one. Its
// entries point into it, so it is neither copied nor moved.
struct ExportParameters
{
    static const UINT kCapacity = 3;
    UINT Count = 0;
    Gdiplus::EncoderParameter Parameter[kCapacity] = {};
    ULONG values[kCapacity] = {};

    ExportParameters() = default;
    ExportParameters(const ExportParameters&) = delete;
    ExportParameters& operator=(const ExportParameters&) = delete;

    // The index of the new entry.
    UINT Add(const GUID& guid, ULONG value)
    {
        values[Count] = value;
        Parameter[Count] = {guid, 1, Gdiplus::EncoderParameterValueTypeLong, &values[Count]};
        return Count++;
    }
    void SetValue(UINT index, ULONG value) { values[index] = value; }
    Gdiplus::EncoderParameters* Get() { return reinterpret_cast<Gdiplus::EncoderParameters*>(this); }
    const Gdiplus::EncoderParameters* Get() const
    {
        return reinterpret_cast<const Gdiplus::EncoderParameters*>(this);
    }
};
static_assert(offsetof(ExportParameters, Parameter) == offsetof(Gdiplus::EncoderParameters, Parameter),
              "laid out as GDI+ reads a parameter list");

// The MIME type of the GDI+ encoder a lower-case type name is written with: png, jpeg
// and jpg, gif, emf, tiff, tif and pdf (TIFF data), bmp; NULL for any other name.
const WCHAR* ExportEncoderMime(const std::string& type);

// The GDI+ compression of a TIFCompression setting: 0 LZW, 1 CCITT3, 2 CCITT4, 3 RLE,
// 4 none; any other setting as 0.
ULONG TiffCompressionValue(int setting);

// The kit's format for the extensions it can write (pcx, png, tga, wbmp, ico, jp2, jpc,
// ras, pgx, pnm); 0 for any other.
uint32_t KitExportFormat(const std::string& extension);

// The platform calls an export goes through; tests replace them to make them fail.
struct ExportSeam
{
    // The user's temporary folder ending in a backslash; "" when there is none.
    std::string (*tempFolder)();
    // GDI+'s save of an image through an encoder; Ok when the file was written.
    Gdiplus::Status (*saveImage)(Gdiplus::Image& image, const std::string& path, const CLSID& encoder,
                                 const Gdiplus::EncoderParameters* parameters);
};

const ExportSeam& PlatformExportSeam();

// The resolution an output is stamped with: the DPI property, or, while it is 96 (which
// leaves the source's resolution), the picture's own, rounded, so a 300-dpi page keeps
// its size on paper.
inline int OutputDpi(int dpiProperty, Gdiplus::REAL own)
{
    if (dpiProperty != 96 || !(own >= 1.0f && own < 100000.0f))
        return dpiProperty;
    return static_cast<int>(own + 0.5f);
}

// The result of a PDF export when the temporary folder cannot be found.
const short kExportNoTempFolder = 16389;

// Runs write on a new attempt file in target's folder and replaces target with it only
// when write returned true. FALSE, target untouched and the attempt deleted, otherwise.
bool WriteBesideTarget(const std::string& target, const std::function<bool(const std::string& attempt)>& write);

enum class ExifFileKind
{
    Jpeg,
    Tiff,
};

// Puts the EXIF items into the written JPEG (its EXIF block) or TIFF (its first
// directory), replacing the file only after the new one is written. No items: nothing
// done. False, the file as it was, when it cannot be read, does not take the items or
// cannot be replaced; a trace line says which.
bool PutExifItemsIntoFile(const std::string& path, const std::vector<ExifTextItem>& items, ExifFileKind kind);

// The image through a GDI+ encoder; parameters may be NULL.
bool WriteByEncoder(Gdiplus::Image& image, const std::string& target, const CLSID& encoder,
                    const Gdiplus::EncoderParameters* parameters, const ExportSeam& seam = PlatformExportSeam());

// The kit image in a format of the kit.
bool WriteByKit(CxImage& image, const std::string& target, uint32_t format);

// The bitmap through the kit at xdpi x ydpi in a format of the kit: wbmp goes to 1 bit
// first (no error diffusion), pgx to grey, tif takes the kit's LZW; prepare, when given,
// runs before and may refuse the write.
bool WriteBitmapByKit(HBITMAP bitmap, const std::string& target, uint32_t format, int xdpi, int ydpi,
                      const std::function<bool(CxImage& image)>& prepare = nullptr);

// A PDF made from the image written as a temporary TIFF through tiffEncoder: convert
// (TIFF path, PDF path) returns 1 on success. 1 when the conversion returned 1, 0 when the
// TIFF could not be written or the conversion failed, kExportNoTempFolder (nothing made)
// without a temporary folder. The temporary TIFF is deleted on every road.
short WritePdfThroughTiff(Gdiplus::Image& image, const std::string& target, const CLSID& tiffEncoder,
                          const Gdiplus::EncoderParameters* parameters,
                          const std::function<int(const std::string& tiffPath, const std::string& pdfPath)>& convert,
                          const ExportSeam& seam = PlatformExportSeam());
