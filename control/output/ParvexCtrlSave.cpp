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

// The kit writes these types for Save: png goes through GDI+, ico is not written, wbmp
// only when kitWbmp.
uint32_t SaveKitFormat(const std::string& extension, bool kitWbmp)
{
    const uint32_t format = KitExportFormat(extension);
    if (format == imaging::FormatPng || format == imaging::FormatIco || (format == imaging::FormatWbmp && !kitWbmp))
        return 0;
    return format;
}

// The TIFF colour depth of the shown image: its own for the indexed formats, else 24.
ULONG ShownColorDepth(Gdiplus::PixelFormat format)
{
    return Gdiplus::IsIndexedPixelFormat(format) ? Gdiplus::GetPixelFormatSize(format) : 24;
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
    const SIZE size = LastDrawnSize(*viewer);
    return SaveShownPicture(*viewer, strFileName, strFileType, size.cx, size.cy, true);
}

short CParvexCtrl::SaveBySize(LPCTSTR strFileName, LPCTSTR strFileType, short iUserWidth, short iUserHeight)
{
    AFX_MANAGE_STATE(AfxGetStaticModuleState());
    CScribbleView* viewer = GetViewer();
    if (viewer == nullptr)
        return 0;
    return SaveShownPicture(*viewer, strFileName, strFileType, iUserWidth, iUserHeight, false);
}

// TIFCompression outside 0..5 writes as 0. The file name is used as given, so "scan.png"
// as png gives scan.png.png.
short CParvexCtrl::SaveShownPicture(CScribbleView& viewer, const CString& fileName, const CString& fileType,
                                    int width, int height, bool kitWbmp)
{
    CString type = fileType;
    type.MakeLower();
    const CString extension = type == "jpeg" ? CString("jpg") : type;
    const std::string path = std::string(fileName.GetString()) + "." + extension.GetString();
    CLSID encoder = {};
    const WCHAR* mime = ExportEncoderMime(type.GetString());
    const bool haveEncoder = mime != nullptr && GetEncoderClsidByMime(mime, &encoder) == 1;

    const bool tiff = extension == "tif" || extension == "tiff";
    const int compression = m_tifCompression >= 0 && m_tifCompression <= 5 ? m_tifCompression : 0;
    const bool oneBit = tiff && compression >= 1 && compression <= 3;
    // The shown image's resolution scaled to the size written keeps its size on paper.
    const SIZE shownSize = viewer.m_canvas.GetImageSize();
    const int dpi = OutputDpi(m_dpi, shownSize.cx > 0
                                         ? viewer.m_canvas.m_image->GetHorizontalResolution() * width / shownSize.cx
                                         : 0.0f);
    // The shown image's own pixels when nothing changes them; a one-bit TIFF thresholds the
    // render.
    HBITMAP shown = nullptr;
    std::unique_ptr<Gdiplus::Bitmap> oneBitCopy;
    if (oneBit) {
        std::unique_ptr<Gdiplus::Bitmap> render(RenderExportBitmap(viewer, width, height));
        if (render == nullptr)
            return 0;
        oneBitCopy.reset(MakeOneBitCopy(*render, dpi, dpi));
        if (oneBitCopy == nullptr)
            return 0;
        shown = ConvertToShownFormat(viewer, *render);
    } else {
        shown = RenderForExport(viewer, width, height);
    }
    CBitmapHandle converted(shown);
    if (converted.Get() == nullptr)
        return 0;
    Gdiplus::Bitmap final(converted.Get(), nullptr);
    if (final.GetLastStatus() != Gdiplus::Ok)
        return 0;
    final.SetResolution(static_cast<Gdiplus::REAL>(dpi), static_cast<Gdiplus::REAL>(dpi));
    const ULONG shownDepth = ShownColorDepth(viewer.m_canvas.m_image->GetPixelFormat());

    if (extension == "jpg") {
        ExportParameters quality;
        quality.Add(Gdiplus::EncoderQuality, static_cast<ULONG>(static_cast<LONG>(m_jpegQuality)));
        return haveEncoder && WriteByEncoder(final, path, encoder, quality.Get()) ? 1 : 0;
    }
    if (const uint32_t format = SaveKitFormat(extension.GetString(), kitWbmp))
        return WriteBitmapByKit(converted.Get(), path, format, dpi, dpi) ? 1 : 0;
    if (tiff) {
        if (compression == 5)
            return WriteBitmapByKit(converted.Get(), path, imaging::FormatTif, dpi, dpi) ? 1 : 0;
        ExportParameters parameters;
        parameters.Add(Gdiplus::EncoderCompression, TiffCompressionValue(compression));
        parameters.Add(Gdiplus::EncoderColorDepth, oneBit ? 1 : shownDepth);
        Gdiplus::Image& written = oneBit ? static_cast<Gdiplus::Image&>(*oneBitCopy) : final;
        return haveEncoder && WriteByEncoder(written, path, encoder, parameters.Get()) ? 1 : 0;
    }
    if (extension == "pdf") {
        ExportParameters parameters;
        parameters.Add(Gdiplus::EncoderCompression, Gdiplus::EncoderValueCompressionLZW);
        parameters.Add(Gdiplus::EncoderColorDepth, shownDepth);
        return haveEncoder ? SavePdf(final, path, encoder, parameters.Get()) : 0;
    }
    return haveEncoder && WriteByEncoder(final, path, encoder, nullptr) ? 1 : 0;
}

// The annotation object serves one PDF: it goes whenever a conversion was attempted.
short CParvexCtrl::SavePdf(Gdiplus::Image& image, const std::string& path, const CLSID& tiffEncoder,
                           const Gdiplus::EncoderParameters* parameters)
{
    const short result = WritePdfThroughTiff(image, path, tiffEncoder, parameters,
                                             [this](const std::string& tiff, const std::string& pdf) {
                                                 m_exportTempPath = tiff.c_str();
                                                 const int converted = ConvertTiffToPdf(m_exportTempPath, pdf.c_str());
                                                 m_exportTempPath.Empty();
                                                 return converted;
                                             });
    if (result != kExportNoTempFolder)
        DeletePdfAnnotation();
    return result;
}
