// Save and SaveBySize: the shown picture written to one image file by a type name, through
// GDI+'s encoders, the imaging kit or the PDF converter; and the JPEG quality and grey
// settings they write with.
#include "ParvexCtrl.h"

#include "BitmapHandle.h"
#include "EncoderLookup.h"
#include "ExportWriter.h"
#include "OneBitThreshold.h"
#include "ScribbleView.h"
#include "image.h"

#include <memory>

namespace {

// An encoder parameter list of up to two Long values.
struct ExportParameters
{
    // Count and Parameter sit where GDI+ expects the fields of EncoderParameters, so Get can hand
    // this object over as a parameter list.
    UINT Count = 0;
    Gdiplus::EncoderParameter Parameter[2] = {};
    // Each Parameter's Value points into this array, so the object must stay in place and alive
    // while the list from Get is in use.
    ULONG values[2] = {};

    // Callers add at most two values, the size of both arrays.
    void Add(const GUID& guid, ULONG value)
    {
        values[Count] = value;
        Parameter[Count] = {guid, 1, Gdiplus::EncoderParameterValueTypeLong, &values[Count]};
        ++Count;
    }
    const Gdiplus::EncoderParameters* Get() const { return reinterpret_cast<const Gdiplus::EncoderParameters*>(this); }
};
static_assert(offsetof(ExportParameters, Parameter) == offsetof(Gdiplus::EncoderParameters, Parameter),
              "laid out as GDI+ reads a parameter list");

// The MIME type whose encoder a type is written with; NULL for the types no encoder writes.
const WCHAR* EncoderMime(const CString& type)
{
    // Type names are compared as given; SaveShownPicture lowers them first, so "PNG" there still
    // finds png.
    if (type == "png")
        return L"image/png";
    if (type == "jpeg" || type == "jpg")
        return L"image/jpeg";
    if (type == "gif")
        return L"image/gif";
    if (type == "emf")
        return L"image/emf";
    // pdf maps to the TIFF encoder because PDF output is first written as a TIFF and then
    // converted.
    if (type == "tiff" || type == "tif" || type == "pdf")
        return L"image/tiff";
    if (type == "bmp")
        return L"image/bmp";
    return nullptr;
}

// The kit's format for the types it writes, 0 for the others.
uint32_t KitFormat(const CString& extension, bool kitWbmp)
{
    static const struct {
        const char* extension;
        uint32_t format;
    } formats[] = {
        {"pcx", imaging::FormatPcx}, {"tga", imaging::FormatTga}, {"wbmp", imaging::FormatWbmp},
        {"jp2", imaging::FormatJp2}, {"jpc", imaging::FormatJpc}, {"ras", imaging::FormatRas},
        {"pgx", imaging::FormatPgx}, {"pnm", imaging::FormatPnm},
    };
    for (const auto& row : formats) {
        if (extension == row.extension)
            return row.format == imaging::FormatWbmp && !kitWbmp ? 0 : row.format;
    }
    return 0;
}

// The TIFF colour depth of the shown image: its own for the indexed formats, else 24.
ULONG ShownColorDepth(Gdiplus::PixelFormat format)
{
    switch (format) {
    case PixelFormat1bppIndexed:
        return 1;
    case PixelFormat4bppIndexed:
        return 4;
    case PixelFormat8bppIndexed:
        return 8;
    default:
        return 24;
    }
}

// The section through the kit, stamped with dpi, after the format's own preparation.
bool SaveThroughKit(HBITMAP section, const std::string& path, uint32_t format, int dpi)
{
    CxImage image(imaging::FormatUnknown);
    if (!image.CreateFromHBITMAP(section))
        return false;
    image.SetXDPI(dpi);
    image.SetYDPI(dpi);
    // WBMP is reduced to 1 bit and PGX to grey before writing; a failed step fails the save.
    if (format == imaging::FormatWbmp && !image.DecreaseBpp(1, false))
        return false;
    if (format == imaging::FormatPgx && !image.GrayScale())
        return false;
    if (format == imaging::FormatTif)
        image.SetCodecOption(7, imaging::FormatTif);
    return WriteByKit(image, path, format);
}

}  // namespace

short CParvexCtrl::GetJPEGQuality()
{
    AFX_MANAGE_STATE(AfxGetStaticModuleState());
    return m_jpegQuality;
}

void CParvexCtrl::SetJPEGQuality(short value)
{
    AFX_MANAGE_STATE(AfxGetStaticModuleState());
    SetModifiedFlag();
    // No range is applied here; the value reaches the JPEG encoder as a Long, so -1 arrives as
    // 4294967295.
    m_jpegQuality = value;
    NotifyBound(dispidJPEGQuality, BoundNotify::InDesignMode);
}

BOOL CParvexCtrl::GetOutputGrayScale()
{
    AFX_MANAGE_STATE(AfxGetStaticModuleState());
    return m_outputGrayScale;
}

void CParvexCtrl::SetOutputGrayScale(BOOL value)
{
    AFX_MANAGE_STATE(AfxGetStaticModuleState());
    SetModifiedFlag();
    m_outputGrayScale = value;
    NotifyBound(dispidOutputGrayScale, BoundNotify::InDesignMode);
}

short CParvexCtrl::Save(LPCTSTR strFileName, LPCTSTR strFileType)
{
    AFX_MANAGE_STATE(AfxGetStaticModuleState());
    CScribbleView* viewer = GetViewer();
    if (viewer == nullptr || viewer->m_canvas.m_image == nullptr || viewer->m_canvas.m_attributes == nullptr)
        return 0;
    // Save writes at the size the picture was last drawn, computing that size if the picture has
    // not been drawn yet.
    const SIZE size = LastDrawnSize(*viewer);
    return SaveShownPicture(*viewer, strFileName, strFileType, size.cx, size.cy, true);
}

short CParvexCtrl::SaveBySize(LPCTSTR strFileName, LPCTSTR strFileType, short iUserWidth, short iUserHeight)
{
    AFX_MANAGE_STATE(AfxGetStaticModuleState());
    CScribbleView* viewer = GetViewer();
    if (viewer == nullptr)
        return 0;
    // The user's size goes through unchecked; a width or height under 1 makes the render fail, and
    // 0 is returned.
    return SaveShownPicture(*viewer, strFileName, strFileType, iUserWidth, iUserHeight, false);
}

// TIFCompression outside 0..5 writes as 0. The file name is used as given, so "scan.png"
// as png gives scan.png.png.
short CParvexCtrl::SaveShownPicture(CScribbleView& viewer, const CString& fileName, const CString& fileType,
                                    int width, int height, bool kitWbmp)
{
    CString type = fileType;
    type.MakeLower();
    // Only the lowered name jpeg is shortened, so the file for "JPEG" ends in .jpg and the file
    // for "TIF" ends in .tif.
    const CString extension = type == "jpeg" ? CString("jpg") : type;
    const std::string path = std::string(fileName.GetString()) + "." + extension.GetString();
    CLSID encoder = {};
    const WCHAR* mime = EncoderMime(type);
    // The encoder is looked up before rendering but checked only when a GDI+ writer is chosen, so
    // kit formats and TIFF compression 5 write without it.
    const bool haveEncoder = mime != nullptr && GetEncoderClsidByMime(mime, &encoder) == 1;

    std::unique_ptr<Gdiplus::Bitmap> render(RenderExportBitmap(viewer, width, height));
    if (render == nullptr)
        return 0;
    const bool tiff = extension == "tif" || extension == "tiff";
    // For example, 2 selects CCITT4 on a 1-bit copy, while 7 falls back to 0, which is LZW at the
    // shown depth.
    const int compression = m_tifCompression >= 0 && m_tifCompression <= 5 ? m_tifCompression : 0;
    const bool oneBit = tiff && compression >= 1 && compression <= 3;
    // The 1-bit copy is taken from the 32-bit render, with grey and overlay already applied,
    // before the render is freed.
    std::unique_ptr<Gdiplus::Bitmap> oneBitCopy(oneBit ? MakeOneBitCopy(*render, m_dpi) : nullptr);
    if (oneBit && oneBitCopy == nullptr)
        return 0;
    // converted frees its section on return; final is declared after it, so final is destroyed
    // first.
    CBitmapHandle converted(ConvertToShownFormat(viewer, *render));
    // The render is not needed past this point, so its pixels are released before encoding.
    render.reset();
    if (converted.Get() == nullptr)
        return 0;
    Gdiplus::Bitmap final(converted.Get(), nullptr);
    if (final.GetLastStatus() != Gdiplus::Ok)
        return 0;
    // The bitmap made from the section is given m_dpi again so that the encoders write it.
    final.SetResolution(static_cast<Gdiplus::REAL>(m_dpi), static_cast<Gdiplus::REAL>(m_dpi));
    const ULONG shownDepth = ShownColorDepth(viewer.m_canvas.m_image->GetPixelFormat());

    if (extension == "jpg") {
        ExportParameters quality;
        quality.Add(Gdiplus::EncoderQuality, static_cast<ULONG>(static_cast<LONG>(m_jpegQuality)));
        return haveEncoder && WriteByEncoder(final, path, encoder, quality.Get()) ? 1 : 0;
    }
    // Kit formats write the section itself, not final, and ignore the GDI+ encoder.
    if (const uint32_t format = KitFormat(extension, kitWbmp))
        return SaveThroughKit(converted.Get(), path, format, m_dpi) ? 1 : 0;
    if (tiff) {
        if (compression == 5)
            return SaveThroughKit(converted.Get(), path, imaging::FormatTif, m_dpi) ? 1 : 0;
        static const ULONG compressions[] = {Gdiplus::EncoderValueCompressionLZW, Gdiplus::EncoderValueCompressionCCITT3,
                                             Gdiplus::EncoderValueCompressionCCITT4, Gdiplus::EncoderValueCompressionRle,
                                             Gdiplus::EncoderValueCompressionNone};
        ExportParameters parameters;
        // compression is 0 to 4 here, matching the table order of LZW, CCITT3, CCITT4, RLE and
        // none.
        parameters.Add(Gdiplus::EncoderCompression, compressions[compression]);
        parameters.Add(Gdiplus::EncoderColorDepth, oneBit ? 1 : shownDepth);
        Gdiplus::Image& written = oneBit ? static_cast<Gdiplus::Image&>(*oneBitCopy) : final;
        return haveEncoder && WriteByEncoder(written, path, encoder, parameters.Get()) ? 1 : 0;
    }
    if (extension == "pdf") {
        ExportParameters parameters;
        parameters.Add(Gdiplus::EncoderCompression, Gdiplus::EncoderValueCompressionLZW);
        parameters.Add(Gdiplus::EncoderColorDepth, shownDepth);
        // SavePdf's own result is returned, and it need not be 0 or 1.
        return haveEncoder ? SavePdf(final, path, encoder, parameters.Get()) : 0;
    }
    // png, gif, emf and bmp go out without parameters; an unknown type such as webp has no
    // encoder, so 0 is returned.
    return haveEncoder && WriteByEncoder(final, path, encoder, nullptr) ? 1 : 0;
}

// The annotation object serves one PDF: it goes whenever a conversion was attempted.
short CParvexCtrl::SavePdf(Gdiplus::Image& image, const std::string& path, const CLSID& tiffEncoder,
                           const Gdiplus::EncoderParameters* parameters)
{
    const short result = WritePdfThroughTiff(image, path, tiffEncoder, parameters,
                                             [this](const std::string& tiff, const std::string& pdf) {
                                                 // The TIFF path is held in m_exportTempPath only
                                                 // while ConvertTiffToPdf runs, and it is cleared
                                                 // whatever that call returns.
                                                 m_exportTempPath = tiff.c_str();
                                                 const int converted = ConvertTiffToPdf(m_exportTempPath, pdf.c_str());
                                                 m_exportTempPath.Empty();
                                                 return converted;
                                             });
    if (result != kExportNoTempFolder)
        DeletePdfAnnotation();
    return result;
}
