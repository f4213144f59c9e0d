// The multi-page output: every page of the page list as one multi-page TIFF or PDF file,
// or as one numbered file per page. TIFF goes through the GDI+ encoder with the
// compression TIFCompression chooses, or page by page through the imaging kit's writer;
// PDF converts a temporary TIFF of the same pages. Each file is written under an attempt
// name beside its target and replaces it only when complete, so a failed save leaves the
// earlier file as it was.
#include "ParvexCtrl.h"

#include "BitmapCopy.h"
#include "EncoderLookup.h"
#include "ExportWriter.h"
#include "KitBitmap.h"
#include "KitTiffFile.h"
#include "OneBitThreshold.h"
#include "ScanImage.h"
#include "ScribbleView.h"
#include "TiffFrameWriter.h"
#include "UniqueFile.h"
#include "image.h"

#include <cmath>
#include <cstddef>
#include <memory>
#include <vector>

namespace {

// libtiff's number of an uncompressed frame, as the kit's TIFF codec option.
const uint32_t kTiffUncompressed = 1;

// What a TIFCompression value writes: the GDI+ encoder with a compression and depth,
// handed the page bitmap or its 1-bpp copy; or the imaging kit's writer.
struct TiffChoice
{
    bool kit;
    bool oneBit;
    LONG compression;
    LONG colorDepth;
};

// Values outside 0..5, and 5 where the kit's writer does not serve, write as 0.
TiffChoice ChooseTiff(short tifCompression, bool kitServes)
{
    switch (tifCompression) {
    case 1:
        return {false, true, Gdiplus::EncoderValueCompressionCCITT3, 1};
    case 2:
        return {false, true, Gdiplus::EncoderValueCompressionCCITT4, 1};
    case 3:
        return {false, true, Gdiplus::EncoderValueCompressionRle, 1};
    case 4:
        return {false, false, Gdiplus::EncoderValueCompressionNone, 24};
    case 5:
        if (kitServes)
            return {true, false, 0, 0};
        break;
    }
    return {false, false, Gdiplus::EncoderValueCompressionLZW, 24};
}

// A page the encoders can be handed: a PDF page the reader could not render has none.
Gdiplus::Bitmap* PageImage(const CScanImage& page)
{
    Gdiplus::Bitmap* bitmap = page.m_bitmap;
    // Not GetLastStatus: it reports a failure of any earlier call on the bitmap, such as a
    // save that could not be written.
    if (bitmap == nullptr || bitmap->GetWidth() == 0 || bitmap->GetHeight() == 0)
        return nullptr;
    return bitmap;
}

// The page as the encoder is handed it: itself, or its 1-bpp copy when the choice writes
// one bit; false when the copy could not be made.
// An indexed page written at 24 bits goes to the encoder as a 24-bit copy: Wine's TIFF
// encoder ignores the depth asked for and writes a corrupt colour map for indexed bitmaps.
bool TiffFrameOf(Gdiplus::Bitmap& page, const TiffChoice& choice, int dpi, std::unique_ptr<Gdiplus::Bitmap>& copy)
{
    if (choice.oneBit) {
        copy.reset(MakeOneBitCopy(page, OutputDpi(dpi, page.GetHorizontalResolution()),
                                  OutputDpi(dpi, page.GetVerticalResolution())));
        return copy != nullptr;
    }
    if (choice.colorDepth == 24 && (page.GetPixelFormat() & PixelFormatIndexed) != 0) {
        copy.reset(CopyBitmapAs(page, PixelFormat24bppRGB));
        return copy != nullptr;
    }
    return true;
}

// One page as a one-page TIFF through the GDI+ encoder.
bool SaveTiffPage(Gdiplus::Bitmap& page, const CString& path, const CLSID& encoder, const TiffChoice& choice,
                  int dpi)
{
    std::unique_ptr<Gdiplus::Bitmap> copy;
    if (!TiffFrameOf(page, choice, dpi, copy))
        return false;
    ExportParameters parameters;
    parameters.Add(Gdiplus::EncoderCompression, static_cast<ULONG>(choice.compression));
    parameters.Add(Gdiplus::EncoderColorDepth, static_cast<ULONG>(choice.colorDepth));
    return (copy ? *copy : page).Save(CA2W(path), &encoder, parameters.Get()) == Gdiplus::Ok;
}

// The page's pixels, depth, palette and resolution for an uncompressed frame of the
// temporary TIFF; false when GDI+ cannot give them.
bool CopyPageForPdf(Gdiplus::Bitmap& page, CxImage& kit)
{
    if (!KitImageFromBitmap(page, kit))
        return false;
    kit.SetCodecOption(kTiffUncompressed, imaging::FormatTif);
    return true;
}

// Writes the pages with an image into one TIFF file through the GDI+ encoder; false when
// the file could not be written. A page left out clears complete.
bool WriteGdiplusTiff(const std::vector<Gdiplus::Bitmap*>& pages, const CString& path, const TiffChoice& choice,
                      int dpi, bool& complete)
{
    CTiffFrameWriter file(path, static_cast<ULONG>(choice.compression), static_cast<ULONG>(choice.colorDepth));
    for (Gdiplus::Bitmap* page : pages) {
        if (page == nullptr) {
            complete = false;
            continue;
        }
        std::unique_ptr<Gdiplus::Bitmap> copy;
        if (!TiffFrameOf(*page, choice, dpi, copy))
            return false;
        if (!(copy ? file.Add(std::move(copy)) : file.Add(*page)))
            return false;
    }
    return file.Flush();
}

// The same through the imaging kit, which holds one page at a time, made by makePage, and
// writes it at once.
bool WriteKitTiff(const std::vector<Gdiplus::Bitmap*>& pages, const CString& path, bool& complete,
                  bool (*makePage)(Gdiplus::Bitmap&, CxImage&))
{
    int withImage = 0;
    for (Gdiplus::Bitmap* page : pages)
        withImage += page != nullptr ? 1 : 0;
    try {
        CKitTiffFile file(path, withImage);
        for (Gdiplus::Bitmap* page : pages) {
            // The kit writes the page at its depth, palette and resolution.
            CxImage kit;
            if (page == nullptr || !makePage(*page, kit)) {
                complete = false;
                continue;
            }
            if (!file.Add(kit))
                return false;
        }
        return file.Finish();
    } catch (...) {
        return false;
    }
}

// The last four characters of the number written after "000000": 7 gives 0007, 12345
// gives 2345 and -5 gives 00-5.
CString SerialText(short number)
{
    CString text;
    text.Format("000000%d", number);
    return text.Right(4);
}

// The name less its last four characters when they are exactly one of the two endings.
CString WithoutEnding(const CString& name, const char* lower, const char* upper)
{
    const CString ending = name.Right(4);
    return ending == lower || ending == upper ? name.Left(name.GetLength() - 4) : name;
}

} // namespace

// Document pages render by their own page of the document, whatever their place in the
// list after deletions.
int CParvexCtrl::PreparePdfPages()
{
    CScribbleView* viewer = GetViewer();
    if (viewer == nullptr || viewer->m_pages.IsEmpty())
        return 0;
    for (POSITION pos = viewer->m_pages.GetHeadPosition(); pos != nullptr;)
        viewer->RenderPendingPage(static_cast<CScanImage*>(viewer->m_pages.GetNext(pos)));
    return 1;
}

std::vector<Gdiplus::Bitmap*> CParvexCtrl::PagesForOutput()
{
    std::vector<Gdiplus::Bitmap*> pages;
    CScribbleView* viewer = GetViewer();
    if (viewer == nullptr)
        return pages;
    PreparePdfPages();
    if (viewer->m_pageCounter == 0)
        return pages;
    for (POSITION pos = viewer->m_pages.GetHeadPosition(); pos != nullptr;)
        pages.push_back(PageImage(*static_cast<CScanImage*>(viewer->m_pages.GetNext(pos))));
    return pages;
}

short CParvexCtrl::GetTIFCompression()
{
    AFX_MANAGE_STATE(AfxGetStaticModuleState());
    return m_tifCompression;
}

void CParvexCtrl::SetTIFCompression(short value)
{
    AFX_MANAGE_STATE(AfxGetStaticModuleState());
    SetModifiedFlag();
    NotifyBound(dispidTIFCompression, BoundNotify::InDesignMode);
    m_tifCompression = value;
}

// TRUE only when every page is in the output; a page without an image is left out.
BOOL CParvexCtrl::SaveAllPage2TIF(LPCTSTR strFileName, BOOL bSaveMultiPage2OneFile, short iStartSerialno)
{
    AFX_MANAGE_STATE(AfxGetStaticModuleState());
    const std::vector<Gdiplus::Bitmap*> pages = PagesForOutput();
    if (pages.empty())
        return FALSE;
    const CString base = WithoutEnding(strFileName, ".tif", ".TIF");
    const TiffChoice choice = ChooseTiff(m_tifCompression, true);
    bool complete = true;
    if (bSaveMultiPage2OneFile) {
        const bool written = WriteBesideTarget((base + ".tif").GetString(), [&](const std::string& attempt) {
            const CString path = attempt.c_str();
            return choice.kit ? WriteKitTiff(pages, path, complete, KitImageFromBitmap)
                              : WriteGdiplusTiff(pages, path, choice, m_dpi, complete);
        });
        return written && complete ? TRUE : FALSE;
    }
    CLSID encoder;
    if (!choice.kit && GetEncoderClsidByMime(L"image/tiff", &encoder) != 1)
        return FALSE;
    for (size_t i = 0; i < pages.size(); ++i) {
        // A page whose file cannot be written still uses up its number.
        const CString target = base + SerialText(static_cast<short>(iStartSerialno + i)) + ".tif";
        bool pageKept = pages[i] != nullptr;
        const std::vector<Gdiplus::Bitmap*> one(1, pages[i]);
        const bool written = pageKept && WriteBesideTarget(target.GetString(), [&](const std::string& attempt) {
            const CString path = attempt.c_str();
            return choice.kit ? WriteKitTiff(one, path, pageKept, KitImageFromBitmap)
                              : SaveTiffPage(*pages[i], path, encoder, choice, m_dpi);
        });
        if (!written)
            complete = false;
    }
    return complete ? TRUE : FALSE;
}

// The pages go to a temporary TIFF that is converted, once for one file or after each
// page; the arming of RC4 encryption read at the start serves every PDF of the call, and
// stays for the next save unless every PDF was written. Pages of more than one bit go into
// it through the kit, uncompressed in their own depth; the one-bit choices of
// TIFCompression through the GDI+ encoder's 1-bpp copies.
BOOL CParvexCtrl::SaveAllPage2PDF(LPCTSTR strFileName, BOOL bSaveMultiPage2OneFile, short iStartSerialno)
{
    AFX_MANAGE_STATE(AfxGetStaticModuleState());
    const std::vector<Gdiplus::Bitmap*> pages = PagesForOutput();
    if (pages.empty())
        return FALSE;
    CScopedFile temp(CreateTempFile("pdf", ".tif"));
    if (temp.Empty())
        return FALSE;
    m_exportTempPath = temp.Path().c_str();
    const TiffChoice choice = ChooseTiff(m_tifCompression, false);
    const PdfEncryption encryption = ArmedPdfEncryption();
    CLSID encoder;
    const bool haveEncoder = choice.oneBit && GetEncoderClsidByMime(L"image/tiff", &encoder) == 1;
    // One TIFF of the pages; a page without an image clears written.
    const auto writeTiff = [&](const std::vector<Gdiplus::Bitmap*>& some, bool& written) {
        if (!choice.oneBit)
            return WriteKitTiff(some, m_exportTempPath, written, CopyPageForPdf);
        if (some.size() == 1)
            return haveEncoder && some[0] != nullptr && SaveTiffPage(*some[0], m_exportTempPath, encoder, choice, m_dpi);
        return WriteGdiplusTiff(some, m_exportTempPath, choice, m_dpi, written);
    };
    bool complete = true;
    if (bSaveMultiPage2OneFile) {
        const bool written = writeTiff(pages, complete);
        if (!written || ConvertTiffToPdfWith(m_exportTempPath, strFileName, encryption) != 1)
            complete = false;
    } else {
        const CString base = WithoutEnding(strFileName, ".pdf", ".PDF");
        for (size_t i = 0; i < pages.size(); ++i) {
            const CString pdfPath = base + SerialText(static_cast<short>(iStartSerialno + i)) + ".pdf";
            // A page whose TIFF was not written is not converted: the file holds another page.
            bool pageKept = pages[i] != nullptr;
            const bool converted = pageKept && writeTiff({pages[i]}, pageKept) && pageKept &&
                                   ConvertTiffToPdfWith(m_exportTempPath, pdfPath, encryption) == 1;
            if (!converted)
                complete = false;
        }
    }
    m_exportTempPath.Empty();
    if (complete)
        DisarmPdfEncryption();
    DeletePdfAnnotation();
    return complete ? TRUE : FALSE;
}
