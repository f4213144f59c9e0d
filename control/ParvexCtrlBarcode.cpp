// Barcode reading: the search options, reads over a zone or the whole shown image
// through the reader object, and the results fetched by index.
#include "ParvexCtrl.h"

#include "CBarcodeReaderDLL.h"
#include "ScribbleView.h"

namespace {

// A bitmap handle of the image over opaque white, so that transparent pixels read as
// white; the display adjustments are not applied. NULL when GDI+ gives none.
HBITMAP OpaqueBitmapOf(Gdiplus::Image& image)
{
    // Fully opaque white is passed to GetHBITMAP as the background, so pixels with alpha below
    // 0xFF are blended toward white in the returned handle.
    const Gdiplus::Color white(0xFF, 0xFF, 0xFF, 0xFF);
    HBITMAP handle = nullptr;
    // A raster image converts directly; the GetHBITMAP status is not checked, so a failed
    // conversion leaves handle null and the caller sees NULL.
    if (image.GetType() == Gdiplus::ImageTypeBitmap) {
        static_cast<Gdiplus::Bitmap&>(image).GetHBITMAP(white, &handle);
        return handle;
    }
    // A metafile is drawn at its own size first.
    Gdiplus::Bitmap drawn(static_cast<INT>(image.GetWidth()), static_cast<INT>(image.GetHeight()),
                          PixelFormat32bppARGB);
    Gdiplus::Graphics graphics(&drawn);
    // The canvas is cleared before drawing so any area the metafile leaves transparent ends up
    // opaque white, as on the bitmap path.
    graphics.Clear(white);
    graphics.DrawImage(&image, 0, 0, static_cast<INT>(image.GetWidth()), static_cast<INT>(image.GetHeight()));
    drawn.GetHBITMAP(white, &handle);
    return handle;
}

// The reader's texts are UTF-8; a NULL text is empty.
BSTR BstrFromUtf8(const char* text)
{
    if (text == nullptr || *text == '\0')
        return ::SysAllocString(L"");
    // With a null buffer and -1 as length, the call returns the count of wide characters including
    // the terminator; for "AB" it returns 3.
    const int length = ::MultiByteToWideChar(CP_UTF8, 0, text, -1, nullptr, 0);
    // Zero means the conversion failed and one means only the terminator, so both give an empty
    // string instead of NULL.
    if (length <= 1)
        return ::SysAllocString(L"");
    // SysAllocStringLen reserves length-1 characters plus its own terminator, so the second
    // conversion, which writes length characters including the terminator, fits; for "AB" it
    // reserves 2+1 and writes 3.
    BSTR wide = ::SysAllocStringLen(nullptr, static_cast<UINT>(length - 1));
    if (wide != nullptr)
        ::MultiByteToWideChar(CP_UTF8, 0, text, -1, wide, length);
    return wide;
}

}  // namespace

// The seven stored options are packed in a fixed order; because each read calls this anew, a
// property put between reads applies to the next read.
BarcodeConfig CParvexCtrl::MakeBarcodeConfigFromProperties() const
{
    return MakeBarcodeConfig(m_barCodeReadScanWithoutRotation, m_barCodeReadScan45Rotation,
                             m_barCodeReadScan45CouterRotation, m_barCodeReadScan90Rotation,
                             m_barCodeReadCustomRotation, m_barCodeReadScanMultiple, m_barCodeReadScanAccuracy);
}

// -2 without a viewer frame or for an image without width; -1 for a zone without width
// or height, without a shown image or reader, or a zone the reader finds empty once
// clipped to the image; else the number of symbols read.
short CParvexCtrl::ReadBarcodeZone(long left, long top, long width, long height)
{
    // The frame is checked before the zone size, so with no frame even a zero-width zone returns
    // -2.
    if (m_frame == nullptr)
        return -2;
    if (width <= 0 || height <= 0)
        return -1;
    CImageCanvas* canvas = GetCanvas();
    if (canvas == nullptr || canvas->m_image == nullptr || m_barcodeReader == nullptr)
        return -1;
    if (canvas->GetImageSize().cx == 0)
        return -2;
    // The reader is configured before every read, so it never keeps options from an earlier call.
    m_barcodeReader->configure(MakeBarcodeConfigFromProperties());
    // A fresh handle is built for each read and deleted right after it, so the reader gets the
    // image only for the length of the call.
    HBITMAP bitmap = OpaqueBitmapOf(*canvas->m_image);
    if (bitmap == nullptr)
        return -1;
    // The zone is passed unclipped in image pixels along with the PDF flag; the reader's count or
    // -1 comes back and is narrowed to short.
    const int count = m_barcodeReader->readXBarcodeImage(bitmap, static_cast<int>(left), static_cast<int>(top),
                                                         static_cast<int>(width), static_cast<int>(height), m_isPdf);
    ::DeleteObject(bitmap);
    return static_cast<short>(count);
}

short CParvexCtrl::BarCodeReadByZone(long iLeft, long iTop, long iWidth, long iHeight)
{
    AFX_MANAGE_STATE(AfxGetStaticModuleState());
    // The module state is switched here because ReadBarcodeZone does not switch it itself.
    return ReadBarcodeZone(iLeft, iTop, iWidth, iHeight);
}

short CParvexCtrl::BarCodeReadFullPage()
{
    AFX_MANAGE_STATE(AfxGetStaticModuleState());
    if (m_frame == nullptr)
        return -2;
    // These checks repeat those of ReadBarcodeZone so the image size is fetched only when a
    // canvas, image and reader exist.
    CImageCanvas* canvas = GetCanvas();
    if (canvas == nullptr || canvas->m_image == nullptr || m_barcodeReader == nullptr)
        return -1;
    const SIZE size = canvas->GetImageSize();
    if (size.cx == 0)
        return -2;
    // The zone is the whole image: an 800x600 image reads (0, 0, 800, 600); a zero height makes
    // ReadBarcodeZone return -1.
    return ReadBarcodeZone(0, 0, size.cx, size.cy);
}

short CParvexCtrl::BarCodeGetScore(short)
{
    AFX_MANAGE_STATE(AfxGetStaticModuleState());
    // The index is ignored: the score is 100 whenever a reader exists and 0 otherwise.
    return m_barcodeReader != nullptr ? 100 : 0;
}

BSTR CParvexCtrl::BarCodeGetType(short iIndex)
{
    AFX_MANAGE_STATE(AfxGetStaticModuleState());
    // The index goes to the reader unchecked; without a reader the result is an empty string,
    // never NULL. The caller owns the returned BSTR.
    return BstrFromUtf8(m_barcodeReader != nullptr ? m_barcodeReader->getXBarCodeType(iIndex) : nullptr);
}

BSTR CParvexCtrl::BarCodeGetValue(short iIndex)
{
    AFX_MANAGE_STATE(AfxGetStaticModuleState());
    return BstrFromUtf8(m_barcodeReader != nullptr ? m_barcodeReader->getXBarCodeValue(iIndex) : nullptr);
}

// The search options: stored as put, notified to the container only in design mode.
BOOL CParvexCtrl::GetBarCodeReadScanWithoutRotation()
{
    AFX_MANAGE_STATE(AfxGetStaticModuleState());
    return m_barCodeReadScanWithoutRotation;
}

void CParvexCtrl::SetBarCodeReadScanWithoutRotation(BOOL value)
{
    AFX_MANAGE_STATE(AfxGetStaticModuleState());
    // The control is marked modified before the value changes, so the container knows the
    // persisted state differs.
    SetModifiedFlag();
    m_barCodeReadScanWithoutRotation = value;
    NotifyBound(dispidBarCodeReadScanWithoutRotation, BoundNotify::InDesignMode);
}

BOOL CParvexCtrl::GetBarCodeReadScan45Rotation()
{
    AFX_MANAGE_STATE(AfxGetStaticModuleState());
    return m_barCodeReadScan45Rotation;
}

void CParvexCtrl::SetBarCodeReadScan45Rotation(BOOL value)
{
    AFX_MANAGE_STATE(AfxGetStaticModuleState());
    SetModifiedFlag();
    m_barCodeReadScan45Rotation = value;
    NotifyBound(dispidBarCodeReadScan45Rotation, BoundNotify::InDesignMode);
}

BOOL CParvexCtrl::GetBarCodeReadScan45CouterRotation()
{
    AFX_MANAGE_STATE(AfxGetStaticModuleState());
    return m_barCodeReadScan45CouterRotation;
}

void CParvexCtrl::SetBarCodeReadScan45CouterRotation(BOOL value)
{
    AFX_MANAGE_STATE(AfxGetStaticModuleState());
    SetModifiedFlag();
    m_barCodeReadScan45CouterRotation = value;
    NotifyBound(dispidBarCodeReadScan45CouterRotation, BoundNotify::InDesignMode);
}

BOOL CParvexCtrl::GetBarCodeReadScan90Rotation()
{
    AFX_MANAGE_STATE(AfxGetStaticModuleState());
    return m_barCodeReadScan90Rotation;
}

void CParvexCtrl::SetBarCodeReadScan90Rotation(BOOL value)
{
    AFX_MANAGE_STATE(AfxGetStaticModuleState());
    SetModifiedFlag();
    m_barCodeReadScan90Rotation = value;
    NotifyBound(dispidBarCodeReadScan90Rotation, BoundNotify::InDesignMode);
}

double CParvexCtrl::GetBarCodeReadCustomRotation()
{
    AFX_MANAGE_STATE(AfxGetStaticModuleState());
    return m_barCodeReadCustomRotation;
}

void CParvexCtrl::SetBarCodeReadCustomRotation(double value)
{
    AFX_MANAGE_STATE(AfxGetStaticModuleState());
    SetModifiedFlag();
    // Any double is stored without a range check; the reader receives it as given at the next
    // read.
    m_barCodeReadCustomRotation = value;
    NotifyBound(dispidBarCodeReadCustomRotation, BoundNotify::InDesignMode);
}

BOOL CParvexCtrl::GetBarCodeReadScanMultiple()
{
    AFX_MANAGE_STATE(AfxGetStaticModuleState());
    return m_barCodeReadScanMultiple;
}

void CParvexCtrl::SetBarCodeReadScanMultiple(BOOL value)
{
    AFX_MANAGE_STATE(AfxGetStaticModuleState());
    SetModifiedFlag();
    // Unlike the reads, the setters do not touch the reader; the change reaches it only through
    // the next configure call.
    m_barCodeReadScanMultiple = value;
    NotifyBound(dispidBarCodeReadScanMultiple, BoundNotify::InDesignMode);
}

BOOL CParvexCtrl::GetBarCodeReadScanAccuracy()
{
    AFX_MANAGE_STATE(AfxGetStaticModuleState());
    return m_barCodeReadScanAccuracy;
}

void CParvexCtrl::SetBarCodeReadScanAccuracy(BOOL value)
{
    AFX_MANAGE_STATE(AfxGetStaticModuleState());
    SetModifiedFlag();
    m_barCodeReadScanAccuracy = value;
    NotifyBound(dispidBarCodeReadScanAccuracy, BoundNotify::InDesignMode);
}
