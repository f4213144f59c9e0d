// The crops and the inversion of the viewer's page bitmap: Crop cuts the page bitmap to the
// selection; Crop2Clipboard, Crop2HBITMAP and Crop2ImageFile hand the selected area out at
// the page bitmap's own pixels; InvertColor turns the page bitmap into its negative.
#include "ParvexCtrl.h"

#include "BitmapCopy.h"
#include "BitmapHandle.h"
#include "ColorQuantizer.h"
#include "EncoderLookup.h"
#include "ExportGrey.h"
#include "ExportWriter.h"
#include "ImageEncoder.h"
#include "NameEnding.h"
#include "OneBitThreshold.h"
#include "ScribbleView.h"
#include "ViewGeometry.h"
#include "image.h"

#include <algorithm>
#include <memory>

namespace {

// The user tags the exports write, in the order they are written.
const int kWbmpMaxSide = 255;

// The kit's PNG of a crop: the transparent index of the last PNG or GIF file read is
// white, and the alpha is blended onto white.
bool PrepareKitPng(CxImage& image, BYTE transparentIndex)
{
    const imaging::ImageColor white = imaging::ImageColor::Rgb(255, 255, 255);
    image.SetPaletteColor(transparentIndex, white);
    image.SetTransIndex(transparentIndex);
    image.SetTransColor(white);
    return image.AlphaStrip();
}

}  // namespace

Gdiplus::Bitmap* CParvexCtrl::MakeCropCanvas(CScribbleView& viewer, bool limitTo255)
{
    ViewRect area;
    if (!viewer.SelectedArea(area))
        return nullptr;
    const INT areaWidth = area.right - area.left;
    const INT areaHeight = area.bottom - area.top;
    const INT width = limitTo255 ? std::min(areaWidth, kWbmpMaxSide) : areaWidth;
    const INT height = limitTo255 ? std::min(areaHeight, kWbmpMaxSide) : areaHeight;
    std::unique_ptr<Gdiplus::Bitmap> canvas(new Gdiplus::Bitmap(width, height, PixelFormat32bppARGB));
    if (canvas == nullptr || canvas->GetLastStatus() != Gdiplus::Ok)
        return nullptr;
    canvas->SetResolution(static_cast<Gdiplus::REAL>(m_xdpi), static_cast<Gdiplus::REAL>(m_ydpi));
    std::unique_ptr<Gdiplus::Bitmap> selected(
        CopyBitmapArea(*viewer.m_pageBitmap, area.left, area.top, areaWidth, areaHeight));
    if (selected == nullptr)
        return nullptr;
    {
        Gdiplus::Graphics graphics(canvas.get());
        graphics.SetInterpolationMode(m_highQuality ? Gdiplus::InterpolationModeHighQuality
                                                    : Gdiplus::InterpolationModeLowQuality);
        if (graphics.DrawImage(selected.get(), Gdiplus::Rect(0, 0, width, height), 0, 0, areaWidth, areaHeight,
                               Gdiplus::UnitPixel) != Gdiplus::Ok)
            return nullptr;
    }
    if (m_outputGrayScale && TurnGrey(*canvas) != Gdiplus::Ok)
        return nullptr;
    return canvas.release();
}

HBITMAP CParvexCtrl::MakeCropBitmap()
{
    CScribbleView* viewer = GetViewer();
    if (viewer == nullptr)
        return nullptr;
    std::unique_ptr<Gdiplus::Bitmap> canvas(MakeCropCanvas(*viewer, false));
    HBITMAP bitmap = nullptr;
    if (canvas == nullptr || canvas->GetHBITMAP(Gdiplus::Color(0), &bitmap) != Gdiplus::Ok)
        return nullptr;
    return bitmap;
}

BOOL CParvexCtrl::Crop()
{
    AFX_MANAGE_STATE(AfxGetStaticModuleState());
    CScribbleView* viewer = GetViewer();
    if (viewer == nullptr || viewer->CropToSelection() != 1)
        return FALSE;
    viewer->ResetZoom();
    return TRUE;
}

BOOL CParvexCtrl::Crop2Clipboard()
{
    AFX_MANAGE_STATE(AfxGetStaticModuleState());
    CBitmapHandle bitmap(MakeCropBitmap());
    return PutOnClipboard(bitmap.Get());
}

// GDI handles carry 32 significant bits, so the 32-bit result loses nothing.
long CParvexCtrl::Crop2HBITMAP()
{
    AFX_MANAGE_STATE(AfxGetStaticModuleState());
    return static_cast<long>(reinterpret_cast<LONG_PTR>(MakeCropBitmap()));
}

// The file name gets the lower-cased type as its extension, "jpeg" as "jpg".
short CParvexCtrl::Crop2ImageFile(LPCTSTR strFileName, LPCTSTR strFileType)
{
    AFX_MANAGE_STATE(AfxGetStaticModuleState());
    CScribbleView* viewer = GetViewer();
    CString type = strFileType;
    type.MakeLower();
    if (viewer == nullptr || type.IsEmpty())
        return 0;
    const bool wbmp = EndsWith(type, "wbmp");
    std::unique_ptr<Gdiplus::Bitmap> canvas(MakeCropCanvas(*viewer, wbmp));
    if (canvas == nullptr)
        return 0;
    const std::string extension = type == "jpeg" ? std::string("jpg") : std::string(type.GetString());
    const std::string path = std::string(CString(strFileName).GetString()) + "." + extension;
    return WriteCropCanvas(*viewer, *canvas, extension, path);
}

// The EXIF items go into the JPEG when IsUseExif is on and into the "tif" file always,
// except into its 1-bit copy; no other type carries them. Items GDI+ did not keep in the
// canvas are put into the written file afterwards.
short CParvexCtrl::WriteCropCanvas(CScribbleView& viewer, Gdiplus::Bitmap& canvas, const std::string& extension,
                                   const std::string& path)
{
    CLSID encoder = {};
    const WCHAR* mime = ExportEncoderMime(extension);
    const bool haveEncoder = mime != nullptr && GetEncoderClsidByMime(mime, &encoder) == 1;
    const bool tiff = extension == "tif" || extension == "tiff";
    const int compression = m_tifCompression >= 0 && m_tifCompression <= 4 ? m_tifCompression : 0;
    const bool oneBit = tiff && compression >= 1 && compression <= 3;
    std::unique_ptr<Gdiplus::Bitmap> oneBitCopy(oneBit ? MakeOneBitCopy(canvas, m_xdpi, m_ydpi) : nullptr);
    if (oneBit && oneBitCopy == nullptr)
        return 0;
    std::vector<ExifTextItem> unkept;
    if ((extension == "jpg" && m_isUseExif) || extension == "tif")
        unkept = WriteExportExif(viewer.m_pageBitmap, viewer.m_fileName, canvas);

    if (extension == "jpg") {
        ExportParameters quality;
        quality.Add(Gdiplus::EncoderQuality, static_cast<ULONG>(static_cast<LONG>(m_jpegQuality)));
        const bool written = haveEncoder && WriteByEncoder(canvas, path, encoder, quality.Get());
        if (written)
            PutExifItemsIntoFile(path, unkept, ExifFileKind::Jpeg);
        return written ? 1 : 0;
    }
    if (const uint32_t format = KitExportFormat(extension)) {
        HBITMAP handle = nullptr;
        if (canvas.GetHBITMAP(Gdiplus::Color(0), &handle) != Gdiplus::Ok)
            return 0;
        CBitmapHandle bitmap(handle);
        const BYTE transparentIndex = m_transparentIndex;
        const auto preparePng = [transparentIndex](CxImage& image) { return PrepareKitPng(image, transparentIndex); };
        return WriteBitmapByKit(bitmap.Get(), path, format, m_xdpi, m_ydpi,
                                format == imaging::FormatPng ? preparePng : std::function<bool(CxImage&)>())
                   ? 1
                   : 0;
    }
    if (extension == "gif")
        return WriteCropGif(canvas, path);
    if (!haveEncoder)
        return 0;
    if (tiff) {
        ExportParameters parameters;
        parameters.Add(Gdiplus::EncoderCompression, TiffCompressionValue(compression));
        parameters.Add(Gdiplus::EncoderColorDepth, oneBit ? 1 : 24);
        Gdiplus::Image& written = oneBit ? static_cast<Gdiplus::Image&>(*oneBitCopy) : canvas;
        if (!WriteByEncoder(written, path, encoder, parameters.Get()))
            return 0;
        if (!oneBit)
            PutExifItemsIntoFile(path, unkept, ExifFileKind::Tiff);
        return 1;
    }
    if (extension == "pdf") {
        ExportParameters parameters;
        parameters.Add(Gdiplus::EncoderCompression, Gdiplus::EncoderValueCompressionLZW);
        parameters.Add(Gdiplus::EncoderColorDepth, 24);
        return SavePdf(canvas, path, encoder, parameters.Get()) == 1 ? 1 : 0;
    }
    return WriteByEncoder(canvas, path, encoder, nullptr) ? 1 : 0;
}

// 256 octree colours through the colour round trip, saved by the encoder the path's
// extension names.
short CParvexCtrl::WriteCropGif(Gdiplus::Bitmap& canvas, const std::string& path)
{
    const INT width = static_cast<INT>(canvas.GetWidth());
    const INT height = static_cast<INT>(canvas.GetHeight());
    Gdiplus::Bitmap firstPass(width, height, PixelFormat24bppRGB);
    if (firstPass.GetLastStatus() != Gdiplus::Ok)
        return 0;
    std::unique_ptr<Gdiplus::Bitmap> quantized(QuantizeTo8bpp(firstPass, canvas, width, height));
    const CImageEncoder encoder(path.c_str());
    if (quantized == nullptr || !encoder.m_found)
        return 0;
    return encoder.Save(*quantized, path.c_str()) == Gdiplus::Ok ? 1 : 0;
}

// The negative keeps the page bitmap's resolution; the viewer shows a copy of it.
void CParvexCtrl::InvertColor()
{
    AFX_MANAGE_STATE(AfxGetStaticModuleState());
    CScribbleView* viewer = GetViewer();
    if (viewer == nullptr || viewer->m_pageBitmap == nullptr)
        return;
    Gdiplus::Bitmap& page = *viewer->m_pageBitmap;
    std::unique_ptr<Gdiplus::Bitmap> negative(new Gdiplus::Bitmap(
        static_cast<INT>(page.GetWidth()), static_cast<INT>(page.GetHeight()), PixelFormat32bppARGB));
    if (negative == nullptr || negative->GetLastStatus() != Gdiplus::Ok)
        return;
    negative->SetResolution(page.GetHorizontalResolution(), page.GetVerticalResolution());
    // The negative is shown, not written: items GDI+ does not keep in it have nowhere to go.
    if (m_isUseExif)
        WriteExportExif(viewer->m_pageBitmap, viewer->m_fileName, *negative);
    viewer->InvertImage(page, *negative);
}
