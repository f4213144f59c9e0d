#include "MergedTiff.h"

#include "BitmapCopy.h"
#include "DebugLine.h"
#include "KitBitmap.h"
#include "KitTiffFile.h"
#include "MergeFrameReader.h"
#include "image.h"

#include <memory>

namespace {

// The first frame of the file as the kit writes it: drawn at full size as the merge
// draws every frame, then 24 bits (an alpha channel dropped) with the use's compression.
bool MergedPage(const CString& path, uint32_t compression, CxImage& page)
{
    const std::unique_ptr<Gdiplus::Bitmap> frame(ReadMergeFrame(path));
    if (frame == nullptr)
        return false;
    const std::unique_ptr<Gdiplus::Bitmap> opaque(CopyBitmapAs(*frame, PixelFormat24bppRGB));
    if (opaque == nullptr || !KitImageFromBitmap(*opaque, page)) {
        DebugLine("merge", "\"%s\" is not merged: no 24-bit copy of its frame", static_cast<LPCSTR>(path));
        return false;
    }
    page.SetCodecOption(compression, imaging::FormatTif);
    return true;
}

// One pass over the files in the file format given. The file is created at the first page
// read, so that nothing is written when no file can be read. tooLarge tells that a classic
// file failed because the pages may pass its 4 GiB.
bool WriteMergedTiffAs(const std::vector<CString>& files, const CString& tiffPath, uint32_t compression,
                       imaging::TiffFileFormat format, bool& tooLarge)
{
    std::unique_ptr<CKitTiffFile> file;
    for (const CString& path : files) {
        CxImage page;
        if (!MergedPage(path, compression, page))
            continue;
        if (file == nullptr)
            file = std::make_unique<CKitTiffFile>(tiffPath, static_cast<int>(files.size()), format);
        if (!file->Add(page)) {
            tooLarge = file->TooLargeForClassic();
            if (!tooLarge)
                DebugLine("merge", "\"%s\" is not written: the page of \"%s\" was refused",
                          static_cast<LPCSTR>(tiffPath), static_cast<LPCSTR>(path));
            return false;
        }
    }
    if (file == nullptr)
        return false;
    if (file->Finish())
        return true;
    DebugLine("merge", "\"%s\" is not written: the file could not be completed", static_cast<LPCSTR>(tiffPath));
    return false;
}

} // namespace

bool WriteMergedTiff(const std::vector<CString>& files, const CString& tiffPath, MergedTiffUse use)
{
    bool tooLarge = false;
    try {
        if (use == MergedTiffUse::PdfPages)
            return WriteMergedTiffAs(files, tiffPath, kKitTiffDeflate, imaging::TiffFileFormat::Big, tooLarge);
        if (WriteMergedTiffAs(files, tiffPath, kKitTiffLzw, imaging::TiffFileFormat::Classic, tooLarge))
            return true;
        if (!tooLarge)
            return false;
        DebugLine("merge", "%s is written as a BigTIFF: the pages may pass the 4 GiB of a classic TIFF",
                  static_cast<LPCSTR>(tiffPath));
        return WriteMergedTiffAs(files, tiffPath, kKitTiffLzw, imaging::TiffFileFormat::Big, tooLarge);
    } catch (...) {
        DebugLineCaught("merge", "\"%s\" is not written", static_cast<LPCSTR>(tiffPath));
        return false;
    }
}
