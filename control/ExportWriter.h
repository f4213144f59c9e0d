// The writers of an exported picture. No writer touches the file it is to replace until
// its write succeeded: each one writes an attempt beside the target and renames it over
// the target afterwards, so a failed save leaves the old file and no stray one.
#pragma once

#include <windows.h>
#include <gdiplus.h>

#include <cstdint>
#include <functional>
#include <string>

class CxImage;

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

// The result of a PDF export when the temporary folder cannot be found.
const short kExportNoTempFolder = 16389;

// Runs write on a new attempt file in target's folder and replaces target with it only
// when write returned true. FALSE, target untouched and the attempt deleted, otherwise.
bool WriteBesideTarget(const std::string& target, const std::function<bool(const std::string& attempt)>& write);

// The image through a GDI+ encoder; parameters may be NULL.
bool WriteByEncoder(Gdiplus::Image& image, const std::string& target, const CLSID& encoder,
                    const Gdiplus::EncoderParameters* parameters, const ExportSeam& seam = PlatformExportSeam());

// The kit image in a format of the kit.
bool WriteByKit(CxImage& image, const std::string& target, uint32_t format);

// A PDF made from the image written as a temporary TIFF through tiffEncoder: convert
// (TIFF path, PDF path) returns 1 on success. 1 when the conversion returned 1, 0 when the
// TIFF could not be written or the conversion failed, kExportNoTempFolder (nothing made)
// without a temporary folder. The temporary TIFF is deleted on every road.
short WritePdfThroughTiff(Gdiplus::Image& image, const std::string& target, const CLSID& tiffEncoder,
                          const Gdiplus::EncoderParameters* parameters,
                          const std::function<int(const std::string& tiffPath, const std::string& pdfPath)>& convert,
                          const ExportSeam& seam = PlatformExportSeam());
