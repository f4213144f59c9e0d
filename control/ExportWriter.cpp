/*
 * Writes exported images so that a target is replaced only after its write succeeds.
 * WriteBesideTarget runs a write callback on an attempt file beside the target and swaps it in;
 * the GDI+ and kit writers wrap it. The PDF writer goes through a temporary TIFF instead. The seam
 * routes the temporary-folder lookup and GDI+ saves, so tests can make them fail.
 */
#include "ExportWriter.h"

#include "TempFolder.h"
#include "UniqueFile.h"
#include "clstring.h"
#include "image.h"

namespace {

Gdiplus::Status SaveThroughGdiplus(Gdiplus::Image& image, const std::string& path, const CLSID& encoder,
                                   const Gdiplus::EncoderParameters* parameters)
{
    // An empty converted path, as from an empty string, gives InvalidParameter without calling
    // GDI+.
    const CA2W widePath(path.c_str());
    if (widePath.GetLength() == 0)
        return Gdiplus::InvalidParameter;
    return image.Save(widePath, &encoder, parameters);
}

}  // namespace

const ExportSeam& PlatformExportSeam()
{
    // Built on the first call; every default seam argument refers to this one object.
    static const ExportSeam seam = {TempFolderPath, SaveThroughGdiplus};
    return seam;
}

bool WriteBesideTarget(const std::string& target, const std::function<bool(const std::string& attempt)>& write)
{
    CScopedFile attempt(CreateFileBeside(target));
    // On an empty attempt or a false write, the scoped file deletes the attempt as it goes out of
    // scope.
    if (attempt.Empty() || !write(attempt.Path()))
        return false;
    const bool replaced = ReplaceWithAttempt(attempt.Path(), target);
    // Renamed or deleted by the replace either way.
    attempt.Release();
    return replaced;
}

bool WriteByEncoder(Gdiplus::Image& image, const std::string& target, const CLSID& encoder,
                    const Gdiplus::EncoderParameters* parameters, const ExportSeam& seam)
{
    return WriteBesideTarget(target, [&](const std::string& attempt) {
        return seam.saveImage(image, attempt, encoder, parameters) == Gdiplus::Ok;
    });
}

bool WriteByKit(CxImage& image, const std::string& target, uint32_t format)
{
    return WriteBesideTarget(target, [&](const std::string& attempt) { return image.Save(attempt.c_str(), format); });
}

short WritePdfThroughTiff(Gdiplus::Image& image, const std::string& target, const CLSID& tiffEncoder,
                          const Gdiplus::EncoderParameters* parameters,
                          const std::function<int(const std::string& tiffPath, const std::string& pdfPath)>& convert,
                          const ExportSeam& seam)
{
    const std::string folder = seam.tempFolder();
    if (folder.empty())
        return kExportNoTempFolder;
    // The TIFF is scoped, so it is deleted when this returns, after convert has read it.
    CScopedFile tiff(CreateUniqueFile(folder, "exp", ".tif"));
    if (tiff.Empty() || seam.saveImage(image, tiff.Path(), tiffEncoder, parameters) != Gdiplus::Ok)
        return 0;
    // Any other convert result counts as failure; for example, -1 gives 0.
    return convert(tiff.Path(), target) == 1 ? 1 : 0;
}
