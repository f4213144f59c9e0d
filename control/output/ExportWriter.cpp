/*
 * Writes exported pictures through GDI+ encoders or the imaging kit. The encoder, kit and EXIF
 * writers fill an attempt file beside the target through WriteBesideTarget, which replaces the
 * target only after a successful write. Platform calls go through an ExportSeam, whose default
 * uses the temporary folder lookup and the GDI+ save. A PDF is written as a temporary TIFF and
 * handed to a converter.
 */
#include "ExportWriter.h"

#include "DebugLine.h"
#include "ExifFileItems.h"
#include "FileBytes.h"
#include "TempFolder.h"
#include "UniqueFile.h"
#include "clstring.h"
#include "image.h"

#include <cstdio>

namespace {

Gdiplus::Status SaveThroughGdiplus(Gdiplus::Image& image, const std::string& path, const CLSID& encoder,
                                   const Gdiplus::EncoderParameters* parameters)
{
    // An empty wide path, as an empty path gives, is refused before GDI+ sees it.
    const CA2W widePath(path.c_str());
    if (widePath.GetLength() == 0)
        return Gdiplus::InvalidParameter;
    return image.Save(widePath, &encoder, parameters);
}

}  // namespace

const ExportSeam& PlatformExportSeam()
{
    // Built on the first call; the returned reference stays valid for the program's life.
    static const ExportSeam seam = {TempFolderPath, SaveThroughGdiplus};
    return seam;
}

bool WriteBesideTarget(const std::string& target, const std::function<bool(const std::string& attempt)>& write)
{
    CScopedFile attempt(CreateFileBeside(target));
    // With no attempt file or a refused write, target is not touched.
    if (attempt.Empty() || !write(attempt.Path()))
        return false;
    const bool replaced = ReplaceWithAttempt(attempt.Path(), target);
    // Renamed or deleted by the replace either way.
    attempt.Release();
    return replaced;
}

bool PutExifItemsIntoFile(const std::string& path, const std::vector<ExifTextItem>& items, ExifFileKind kind)
{
    if (items.empty())
        return true;
    std::vector<uint8_t> bytes;
    ReadFileBytes(path, bytes);
    const bool taken = kind == ExifFileKind::Jpeg ? PutJpegExifItems(bytes, items) : PutTiffExifItems(bytes, items);
    // Short-circuit: the file is rewritten only when the items were taken into the bytes.
    const bool written = taken && WriteBesideTarget(path, [&bytes](const std::string& attempt) {
        return WriteFileBytes(attempt, bytes);
    });
    if (!written) {
        // The trace tells a refused item set from a failed replace.
        DebugLine("output", "%zu EXIF items not put into %s (%s)", items.size(), path.c_str(),
                  taken ? "not replaced" : "not taken");
    }
    return written;
}

bool WriteByEncoder(Gdiplus::Image& image, const std::string& target, const CLSID& encoder,
                    const Gdiplus::EncoderParameters* parameters, const ExportSeam& seam)
{
    return WriteBesideTarget(target, [&](const std::string& attempt) {
        const Gdiplus::Status status = seam.saveImage(image, attempt, encoder, parameters);
        // Traced with the target's name rather than the attempt's, so the line names the user's
        // file.
        if (status != Gdiplus::Ok)
            DebugLine("export", "GDI+ cannot encode \"%s\": status %d", target.c_str(), static_cast<int>(status));
        return status == Gdiplus::Ok;
    });
}

bool WriteByKit(CxImage& image, const std::string& target, uint32_t format)
{
    return WriteBesideTarget(target, [&](const std::string& attempt) {
        if (image.Save(attempt.c_str(), format))
            return true;
        DebugLine("export", "the kit cannot encode \"%s\": %s", target.c_str(), image.GetLastError());
        return false;
    });
}

bool WriteBitmapByKit(HBITMAP bitmap, const std::string& target, uint32_t format, int xdpi, int ydpi,
                      const std::function<bool(CxImage& image)>& prepare)
{
    CxImage image(imaging::FormatUnknown);
    if (!image.CreateFromHBITMAP(bitmap))
        return false;
    // The DPI is set before prepare runs, so prepare sees it and may change it.
    image.SetXDPI(xdpi);
    image.SetYDPI(ydpi);
    if (prepare && !prepare(image))
        return false;
    // A conversion the kit refuses stops the export before any file is made.
    if (format == imaging::FormatWbmp && !image.DecreaseBpp(1, false))
        return false;
    if (format == imaging::FormatPgx && !image.GrayScale())
        return false;
    if (format == imaging::FormatTif)
        image.SetCodecOption(7, imaging::FormatTif);
    return WriteByKit(image, target, format);
}

const WCHAR* ExportEncoderMime(const std::string& type)
{
    // Exact, case-sensitive match where the first row wins; pdf maps to the TIFF encoder because a
    // PDF is made from a TIFF.
    static const struct {
        const char* type;
        const WCHAR* mime;
    } encoders[] = {
        {"png", L"image/png"},   {"jpeg", L"image/jpeg"}, {"jpg", L"image/jpeg"}, {"gif", L"image/gif"},
        {"emf", L"image/emf"},   {"tiff", L"image/tiff"}, {"tif", L"image/tiff"}, {"pdf", L"image/tiff"},
        {"bmp", L"image/bmp"},
    };
    for (const auto& row : encoders) {
        if (type == row.type)
            return row.mime;
    }
    return nullptr;
}

ULONG TiffCompressionValue(int setting)
{
    static const ULONG compressions[] = {Gdiplus::EncoderValueCompressionLZW, Gdiplus::EncoderValueCompressionCCITT3,
                                         Gdiplus::EncoderValueCompressionCCITT4, Gdiplus::EncoderValueCompressionRle,
                                         Gdiplus::EncoderValueCompressionNone};
    // The setting is the table index: 2 gives CCITT4, while -1 or 5 fall back to LZW.
    return setting >= 0 && setting <= 4 ? compressions[setting] : compressions[0];
}

uint32_t KitExportFormat(const std::string& extension)
{
    static const struct {
        const char* extension;
        uint32_t format;
    } formats[] = {
        {"pcx", imaging::FormatPcx}, {"png", imaging::FormatPng}, {"tga", imaging::FormatTga},
        {"wbmp", imaging::FormatWbmp}, {"ico", imaging::FormatIco}, {"jp2", imaging::FormatJp2},
        {"jpc", imaging::FormatJpc}, {"ras", imaging::FormatRas}, {"pgx", imaging::FormatPgx},
        {"pnm", imaging::FormatPnm},
    };
    for (const auto& row : formats) {
        if (extension == row.extension)
            return row.format;
    }
    // 0 stands for no kit format.
    return 0;
}

short WritePdfThroughTiff(Gdiplus::Image& image, const std::string& target, const CLSID& tiffEncoder,
                          const Gdiplus::EncoderParameters* parameters,
                          const std::function<int(const std::string& tiffPath, const std::string& pdfPath)>& convert,
                          const ExportSeam& seam)
{
    const std::string folder = seam.tempFolder();
    if (folder.empty())
        return kExportNoTempFolder;
    // Made with the exp prefix and .tif suffix in the temporary folder; the scoped file removes it
    // when this function returns.
    CScopedFile tiff(CreateUniqueFile(folder, "exp", ".tif"));
    // A failed TIFF write returns 0, not kExportNoTempFolder, which is kept for a missing folder.
    if (tiff.Empty() || seam.saveImage(image, tiff.Path(), tiffEncoder, parameters) != Gdiplus::Ok)
        return 0;
    // Any converter result other than 1 counts as failure.
    return convert(tiff.Path(), target) == 1 ? 1 : 0;
}
