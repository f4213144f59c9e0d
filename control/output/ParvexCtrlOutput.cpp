// The multi-page output: every page of the page list as one multi-page TIFF or PDF file,
// or as one numbered file per page. TIFF goes page by page through the imaging kit's
// writer with the compression TIFCompression chooses, or through the GDI+ encoder for
// the one-bit choices; PDF converts a temporary TIFF of the same pages. Pages are read
// one at a time as they are written, so pages waiting on their files stay unread until
// their turn and are let go after it. Each file is written under an attempt
// name beside its target and replaces it only when complete, so a failed save leaves the
// earlier file as it was.
#include "ParvexCtrl.h"

#include "DebugLine.h"

#include "BitmapCopy.h"
#include "DebugLine.h"
#include "EncoderLookup.h"
#include "ExportWriter.h"
#include "KitBitmap.h"
#include "KitTiffFile.h"
#include "OneBitThreshold.h"
#include "OutputPages.h"
#include "ScanImage.h"
#include "ScribbleView.h"
#include "TiffFrameWriter.h"
#include "UniqueFile.h"
#include "image.h"

#include <cmath>
#include <cstddef>
#include <memory>
#include <set>
#include <utility>
#include <vector>

namespace {

// What a TIFCompression value writes: the one-bit choices go to the GDI+ encoder with a
// compression, handed the page's 1-bpp copy; the others to the imaging kit's writer with
// its codec option, in 24 bits or (colorDepth 0) in the page's own depth.
struct TiffChoice
{
    bool oneBit;
    LONG compression;
    LONG colorDepth;
};

// Values outside 0..5 write as 0: LZW in 24 bits.
TiffChoice ChooseTiff(short tifCompression)
{
    switch (tifCompression) {
    case 1:
        return {true, Gdiplus::EncoderValueCompressionCCITT3, 1};
    case 2:
        return {true, Gdiplus::EncoderValueCompressionCCITT4, 1};
    case 3:
        return {true, Gdiplus::EncoderValueCompressionRle, 1};
    case 4:
        return {false, kKitTiffUncompressed, 24};
    case 5:
        return {false, kKitTiffOwnChoice, 0};
    }
    return {false, kKitTiffLzw, 24};
}

// The page's 1-bpp copy as the GDI+ encoder is handed it; NULL when it cannot be made.
std::unique_ptr<Gdiplus::Bitmap> OneBitFrameOf(Gdiplus::Bitmap& page, int dpi)
{
    return std::unique_ptr<Gdiplus::Bitmap>(MakeOneBitCopy(page, OutputDpi(dpi, page.GetHorizontalResolution()),
                                                           OutputDpi(dpi, page.GetVerticalResolution())));
}

// One page as a one-page one-bit TIFF through the GDI+ encoder.
bool SaveOneBitTiffPage(Gdiplus::Bitmap& page, const CString& path, const CLSID& encoder, const TiffChoice& choice,
                        int dpi)
{
    const std::unique_ptr<Gdiplus::Bitmap> frame = OneBitFrameOf(page, dpi);
    if (frame == nullptr)
        return false;
    ExportParameters parameters;
    parameters.Add(Gdiplus::EncoderCompression, static_cast<ULONG>(choice.compression));
    parameters.Add(Gdiplus::EncoderColorDepth, static_cast<ULONG>(choice.colorDepth));
    return frame->Save(CA2W(path), &encoder, parameters.Get()) == Gdiplus::Ok;
}

// Writes the pages with an image into one one-bit TIFF file through the GDI+ encoder;
// false when the file could not be written. A page left out clears complete.
bool WriteOneBitTiff(const COutputPages& pages, const CString& path, const TiffChoice& choice, int dpi,
                     bool& complete)
{
    CTiffFrameWriter file(path, static_cast<ULONG>(choice.compression), static_cast<ULONG>(choice.colorDepth));
    for (size_t i = 0; i < pages.Count(); ++i) {
        const CPagePixels page = pages.Image(i);
        if (page.Get() == nullptr) {
            complete = false;
            continue;
        }
        if (!file.Add(OneBitFrameOf(*page.Get(), dpi)))
            return false;
    }
    return file.Flush();
}

// How the kit writes a page: in its own depth (alpha kept as 32 bits) or in 24 bits,
// compressed as the codec option says; its pixels, palette and resolution as they are.
struct KitPageFormat
{
    bool twentyFourBits;
    uint32_t codecOption;
};

KitPageFormat KitFormatFor(const TiffChoice& choice)
{
    return {choice.colorDepth == 24, static_cast<uint32_t>(choice.compression)};
}

// The held page as a kit image; 24 bits drop an alpha channel as GDI+ drops it.
bool KitImageOfBitmap(Gdiplus::Bitmap& page, bool twentyFourBits, CxImage& kit)
{
    std::unique_ptr<Gdiplus::Bitmap> opaque;
    if (twentyFourBits && Gdiplus::IsAlphaPixelFormat(page.GetPixelFormat())) {
        opaque.reset(CopyBitmapAs(page, PixelFormat24bppRGB));
        if (opaque == nullptr)
            return false;
    }
    return KitImageFromBitmap(opaque ? *opaque : page, kit);
}

// Page i as the kit writes it: a page waiting on its file read by the kit from it (one
// with alpha goes the GDI+ way, as a held page), any other copied from its bitmap;
// indexed pages widened through their palette when 24 bits are asked. False when the page
// has no image.
bool MakeKitPage(const COutputPages& pages, size_t i, const KitPageFormat& format, CxImage& kit)
{
    if (!pages.ReadWaitingPage(i, kit) || kit.GetBpp() == 32) {
        const CPagePixels page = pages.Image(i);
        if (page.Get() == nullptr || !KitImageOfBitmap(*page.Get(), format.twentyFourBits, kit))
            return false;
    }
    if (format.twentyFourBits && kit.GetBpp() < 24 && !kit.IncreaseBpp(24))
        return false;
    kit.SetCodecOption(format.codecOption, imaging::FormatTif);
    return true;
}

// The same through the imaging kit, which holds one page at a time and writes it at once;
// a page left out makes the page totals count the pages written. tooLarge tells that a
// classic file failed because the pages may pass its 4 GiB.
bool WriteKitTiffAs(const COutputPages& pages, const CString& path, bool& complete, const KitPageFormat& format,
                    imaging::TiffFileFormat fileFormat, bool& tooLarge)
{
    int withImage = 0;
    for (size_t i = 0; i < pages.Count(); ++i)
        withImage += pages.HasImage(i) ? 1 : 0;
    try {
        CKitTiffFile file(path, withImage, fileFormat);
        for (size_t i = 0; i < pages.Count(); ++i) {
            CxImage kit;
            if (!MakeKitPage(pages, i, format, kit)) {
                complete = false;
                continue;
            }
            if (!file.Add(kit)) {
                tooLarge = file.TooLargeForClassic();
                return false;
            }
        }
        return file.Finish();
    } catch (...) {
        DebugLineCaught("output", "\"%s\" is not written", static_cast<LPCSTR>(path));
        return false;
    }
}

// A classic TIFF, which every reader reads, or a BigTIFF when the pages may pass the 4 GiB
// of a classic one: written once more from the start, so nothing fails on size.
bool WriteKitTiff(const COutputPages& pages, const CString& path, bool& complete, const KitPageFormat& format)
{
    bool tooLarge = false;
    const bool written = WriteKitTiffAs(pages, path, complete, format, imaging::TiffFileFormat::Classic, tooLarge);
    if (!tooLarge)
        return written;
    DebugLine("output", "%s is written as a BigTIFF: the pages may pass the 4 GiB of a classic TIFF",
              path.GetString());
    complete = true;
    return WriteKitTiffAs(pages, path, complete, format, imaging::TiffFileFormat::Big, tooLarge);
}

// The last four characters of the number written after "000000": 7 gives 0007, 12345
// gives 2345 and -5 gives 00-5.
CString SerialText(short number)
{
    CString text;
    text.Format("000000%d", number);
    return text.Right(4);
}

// The names of a per-page save, base + serial text + ending for each of count pages from
// first on, the serial wrapping from 32767 to -32768 as a short does; false, with a failure
// line, when a text would repeat (from 32767 on three pages, -32767 gives 2767 again; more
// than 10,000 pages; -1115 beside 1115), since two pages would then go to one file.
bool PerPageNames(const CString& base, short first, size_t count, const char* ending, std::vector<CString>& names)
{
    std::set<CString> texts;
    for (size_t i = 0; i < count; ++i) {
        const CString text = SerialText(static_cast<short>(first + i));
        if (!texts.insert(text).second) {
            DebugLine("output", "serial number %s from %d would name two of the %zu pages: nothing is written",
                      text.GetString(), first, count);
            return false;
        }
        names.push_back(base + text + ending);
    }
    return true;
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

COutputPages CParvexCtrl::PagesForOutput()
{
    CScribbleView* viewer = GetViewer();
    if (viewer == nullptr)
        return COutputPages();
    PreparePdfPages();
    if (viewer->m_pageCounter == 0)
        return COutputPages();
    std::vector<const CScanImage*> records;
    for (POSITION pos = viewer->m_pages.GetHeadPosition(); pos != nullptr;)
        records.push_back(static_cast<const CScanImage*>(viewer->m_pages.GetNext(pos)));
    return COutputPages(*viewer, std::move(records));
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
    const COutputPages pages = PagesForOutput();
    if (pages.Count() == 0)
        return FALSE;
    const CString base = WithoutEnding(strFileName, ".tif", ".TIF");
    const TiffChoice choice = ChooseTiff(m_tifCompression);
    CLSID encoder;
    if (choice.oneBit && GetEncoderClsidByMime(L"image/tiff", &encoder) != 1)
        return FALSE;
    const KitPageFormat format = KitFormatFor(choice);
    bool complete = true;
    if (bSaveMultiPage2OneFile) {
        const bool written = WriteBesideTarget((base + ".tif").GetString(), [&](const std::string& attempt) {
            const CString path = attempt.c_str();
            return choice.oneBit ? WriteOneBitTiff(pages, path, choice, m_dpi, complete)
                                 : WriteKitTiff(pages, path, complete, format);
        });
        return written && complete ? TRUE : FALSE;
    }
    std::vector<CString> targets;
    if (!PerPageNames(base, iStartSerialno, pages.Count(), ".tif", targets))
        return FALSE;
    for (size_t i = 0; i < pages.Count(); ++i) {
        // A page whose file cannot be written still uses up its number.
        const CString& target = targets[i];
        const COutputPages one = pages.Only(i);
        bool pageKept = one.HasImage(0);
        const bool written = pageKept && WriteBesideTarget(target.GetString(), [&](const std::string& attempt) {
            const CString path = attempt.c_str();
            if (!choice.oneBit)
                return WriteKitTiff(one, path, pageKept, format);
            const CPagePixels page = one.Image(0);
            return page.Get() != nullptr && SaveOneBitTiffPage(*page.Get(), path, encoder, choice, m_dpi);
        });
        if (!written)
            complete = false;
    }
    return complete ? TRUE : FALSE;
}

// The pages go to a temporary TIFF that is converted, once for one file or after each
// page; the arming of RC4 encryption read at the start serves every PDF of the call, and
// stays for the next save unless every PDF was written. Pages of more than one bit go into
// it through the kit in their own depth, each as one deflated strip that the converter
// copies into the PDF as it is, in a BigTIFF, which has no size limit; the one-bit choices
// of TIFCompression through the GDI+ encoder's 1-bpp copies.
BOOL CParvexCtrl::SaveAllPage2PDF(LPCTSTR strFileName, BOOL bSaveMultiPage2OneFile, short iStartSerialno)
{
    AFX_MANAGE_STATE(AfxGetStaticModuleState());
    const COutputPages pages = PagesForOutput();
    if (pages.Count() == 0)
        return FALSE;
    std::vector<CString> pdfPaths;
    if (!bSaveMultiPage2OneFile &&
        !PerPageNames(WithoutEnding(strFileName, ".pdf", ".PDF"), iStartSerialno, pages.Count(), ".pdf", pdfPaths))
        return FALSE;
    CScopedFile temp(CreateTempFile("pdf", ".tif"));
    if (temp.Empty())
        return FALSE;
    m_exportTempPath = temp.Path().c_str();
    const TiffChoice choice = ChooseTiff(m_tifCompression);
    const PdfEncryption encryption = ArmedPdfEncryption();
    CLSID encoder;
    const bool haveEncoder = choice.oneBit && GetEncoderClsidByMime(L"image/tiff", &encoder) == 1;
    const KitPageFormat format = {false, kKitTiffDeflate};
    // One TIFF of the pages; a page without an image clears written.
    const auto writeTiff = [&](const COutputPages& some, bool& written) {
        bool tooLarge = false;
        if (!choice.oneBit)
            return WriteKitTiffAs(some, m_exportTempPath, written, format, imaging::TiffFileFormat::Big, tooLarge);
        if (some.Count() == 1) {
            const CPagePixels page = some.Image(0);
            return haveEncoder && page.Get() != nullptr &&
                   SaveOneBitTiffPage(*page.Get(), m_exportTempPath, encoder, choice, m_dpi);
        }
        return WriteOneBitTiff(some, m_exportTempPath, choice, m_dpi, written);
    };
    bool complete = true;
    if (bSaveMultiPage2OneFile) {
        const bool written = writeTiff(pages, complete);
        if (!written || ConvertTiffToPdfWith(m_exportTempPath, strFileName, encryption) != 1)
            complete = false;
    } else {
        for (size_t i = 0; i < pdfPaths.size(); ++i) {
            const CString& pdfPath = pdfPaths[i];
            // A page whose TIFF was not written is not converted: the file holds another page.
            bool pageKept = pages.HasImage(i);
            const bool converted = pageKept && writeTiff(pages.Only(i), pageKept) && pageKept &&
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
