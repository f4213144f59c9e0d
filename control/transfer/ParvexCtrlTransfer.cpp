// The shown picture copied out to the clipboard, bitmap handles and picture objects, and
// images taken in from picture objects, the clipboard and database fields as the page
// bitmap. The page list is never touched.
#include "ParvexCtrl.h"

#include "AdoTransfer.h"
#include "BitmapHandle.h"
#include "Clipboard.h"
#include "ComRef.h"
#include "ExportWriter.h"
#include "FileBytes.h"
#include "KitBitmap.h"
#include "PackedDib.h"
#include "ScribbleView.h"
#include "UniqueFile.h"
#include "clpict.h"

#include <memory>

namespace {

// A memory stream at its start, holding what the picture writes of itself.
bool WritePicture(IPicture* picture, CComRef<IStream>& stream)
{
    LONG written = 0;
    const LARGE_INTEGER start = {};
    return SUCCEEDED(::CreateStreamOnHGlobal(nullptr, TRUE, stream.Out())) &&
           SUCCEEDED(picture->SaveAsFile(stream.Get(), TRUE, &written)) &&
           SUCCEEDED(stream->Seek(start, STREAM_SEEK_SET, nullptr));
}

// A picture's handle as a GDI handle: handles carry 32 significant bits, sign-extended.
template <class Handle>
Handle HandleFromOle(OLE_HANDLE handle)
{
    return reinterpret_cast<Handle>(static_cast<LONG_PTR>(static_cast<LONG>(handle)));
}

// A memory stream at its start, holding the bytes.
bool WriteBytes(const std::vector<BYTE>& bytes, CComRef<IStream>& stream)
{
    const LARGE_INTEGER start = {};
    return SUCCEEDED(::CreateStreamOnHGlobal(nullptr, TRUE, stream.Out())) &&
           SUCCEEDED(stream->Write(bytes.data(), static_cast<ULONG>(bytes.size()), nullptr)) &&
           SUCCEEDED(stream->Seek(start, STREAM_SEEK_SET, nullptr));
}

}  // namespace

HBITMAP CParvexCtrl::RenderShownPicture()
{
    CScribbleView* viewer = GetViewer();
    if (viewer == nullptr || viewer->m_canvas.m_image == nullptr || viewer->m_canvas.m_attributes == nullptr)
        return nullptr;
    const SIZE size = LastDrawnSize(*viewer);
    return RenderForExport(*viewer, size.cx, size.cy);
}

BOOL CParvexCtrl::PutOnClipboard(HBITMAP bitmap)
{
    if (bitmap == nullptr)
        return FALSE;
    CClipboard clipboard(m_hWnd);
    if (!clipboard.IsOpen())
        return FALSE;
    return clipboard.PutDib(BitmapToPackedDIB(bitmap)) ? TRUE : FALSE;
}

BOOL CParvexCtrl::Copy2Clipboard()
{
    AFX_MANAGE_STATE(AfxGetStaticModuleState());
    CBitmapHandle bitmap(RenderShownPicture());
    return PutOnClipboard(bitmap.Get());
}

// GDI handles carry 32 significant bits, so the 32-bit result loses nothing.
long CParvexCtrl::Copy2HBITMAP()
{
    AFX_MANAGE_STATE(AfxGetStaticModuleState());
    return static_cast<long>(reinterpret_cast<LONG_PTR>(RenderShownPicture()));
}

IPictureDisp* CParvexCtrl::Copy2PictureBox()
{
    AFX_MANAGE_STATE(AfxGetStaticModuleState());
    HBITMAP bitmap = RenderShownPicture();
    if (bitmap == nullptr)
        return nullptr;
    // The picture owns the bitmap: releasing the picture frees it.
    CPictureHolder holder;
    if (!holder.CreateFromBitmap(bitmap, nullptr, TRUE)) {
        ::DeleteObject(bitmap);
        return nullptr;
    }
    return holder.GetPictureDispatch();
}

// A bitmap picture is taken by its handle; a picture of another type writes itself out
// and GDI+ reads what it wrote.
void CParvexCtrl::ImportFromPictureBox(IPictureDisp* pic)
{
    AFX_MANAGE_STATE(AfxGetStaticModuleState());
    CScribbleView* viewer = GetViewer();
    if (viewer == nullptr)
        return;
    CPictureHolder holder;
    holder.SetPictureDispatch(pic);
    if (holder.m_pPict == nullptr)
        return;
    SHORT type = PICTYPE_UNINITIALIZED;
    OLE_HANDLE handle = 0;
    if (SUCCEEDED(holder.m_pPict->get_Type(&type)) && type == PICTYPE_BITMAP &&
        SUCCEEDED(holder.m_pPict->get_Handle(&handle))) {
        OLE_HANDLE palette = 0;
        if (FAILED(holder.m_pPict->get_hPal(&palette)))
            palette = 0;
        TakeInHandle(*viewer, HandleFromOle<HBITMAP>(handle), HandleFromOle<HPALETTE>(palette));
        return;
    }
    CComRef<IStream> stream;
    if (WritePicture(holder.m_pPict, stream))
        TakeInStream(*viewer, stream.Get(), false);
}

// The DIB arrives as its screen-compatible bitmap, so in the screen's colour format.
BOOL CParvexCtrl::PasteFromClipboard()
{
    AFX_MANAGE_STATE(AfxGetStaticModuleState());
    CScribbleView* viewer = GetViewer();
    if (viewer == nullptr)
        return FALSE;
    HBITMAP screenBitmap = nullptr;
    {
        CClipboard clipboard(m_hWnd);
        screenBitmap = clipboard.GetDibBitmap();
    }
    CBitmapHandle pasted(screenBitmap);
    if (pasted.Get() == nullptr)
        return FALSE;
    return TakeInHandle(*viewer, pasted.Get(), nullptr) ? TRUE : FALSE;
}

BOOL CParvexCtrl::ReadBinary(IUnknown* pField)
{
    AFX_MANAGE_STATE(AfxGetStaticModuleState());
    CScribbleView* viewer = GetViewer();
    if (viewer == nullptr)
        return FALSE;
    std::vector<BYTE> bytes;
    CComRef<IStream> stream;
    if (!ReadFieldBytes(pField, bytes) || bytes.empty() || !WriteBytes(bytes, stream))
        return FALSE;
    return TakeInStream(*viewer, stream.Get(), true) ? TRUE : FALSE;
}

// The page goes out as a JPEG file of its own in the temporary folder, whose bytes the
// field takes as its value; the file is deleted when the call ends.
BOOL CParvexCtrl::WriteBinary(IUnknown* pField)
{
    AFX_MANAGE_STATE(AfxGetStaticModuleState());
    if (TempFolder().IsEmpty())
        return kExportNoTempFolder;
    CScopedFile jpeg(CreateTempFile("tmpsa", ".jpg"));
    if (jpeg.Empty())
        return 0;
    const std::string base = jpeg.Path().substr(0, jpeg.Path().size() - 4);
    std::vector<BYTE> bytes;
    if (Save(base.c_str(), "jpg") != 1 || !ReadFileBytes(jpeg.Path(), bytes))
        return 0;
    return WriteBytesToField(bytes, pField) ? 1 : 0;
}

// GDI+ copies the bitmap's pixels; the handle stays the caller's.
bool CParvexCtrl::TakeInHandle(CScribbleView& viewer, HBITMAP bitmap, HPALETTE palette)
{
    std::unique_ptr<Gdiplus::Bitmap> taken(Gdiplus::Bitmap::FromHBITMAP(bitmap, palette));
    if (taken == nullptr || taken->GetLastStatus() != Gdiplus::Ok || taken->GetWidth() == 0 ||
        taken->GetHeight() == 0)
        return false;
    TakeInBitmap(viewer, taken.release(), false);
    return true;
}

bool CParvexCtrl::TakeInStream(CScribbleView& viewer, IStream* stream, bool keepClientWidth)
{
    std::unique_ptr<Gdiplus::Bitmap> bitmap(Gdiplus::Bitmap::FromStream(stream));
    if (bitmap == nullptr || bitmap->GetLastStatus() != Gdiplus::Ok || bitmap->GetWidth() == 0 ||
        bitmap->GetHeight() == 0)
        return false;
    TakeInBitmap(viewer, bitmap.release(), keepClientWidth);
    return true;
}

void CParvexCtrl::TakeInBitmap(CScribbleView& viewer, Gdiplus::Bitmap* bitmap, bool keepClientWidth)
{
    std::unique_ptr<Gdiplus::Bitmap> owned(bitmap);
    // Rounded: a BMP's 300 dpi in pixels per metre reads as 299.9994.
    m_xdpi = static_cast<short>(RoundedDpi(bitmap->GetHorizontalResolution()));
    m_ydpi = static_cast<short>(RoundedDpi(bitmap->GetVerticalResolution()));
    viewer.m_canvas.m_imageWidth = static_cast<int>(bitmap->GetWidth());
    viewer.m_canvas.m_imageHeight = static_cast<int>(bitmap->GetHeight());
    if (!keepClientWidth) {
        viewer.GetClientRect(&viewer.m_clientRect);
        viewer.m_clientWidth = viewer.m_clientRect.right - viewer.m_clientRect.left;
    }
    viewer.SetImage(bitmap, TRUE);
    owned.reset();
    delete viewer.m_originalCopy;
    viewer.m_originalCopy = nullptr;
    viewer.SyncOriginalCopy();
}
