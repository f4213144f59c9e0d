// The shown picture copied out to the clipboard, bitmap handles and picture objects, and
// images taken in from picture objects, the clipboard and database fields as the page
// bitmap. The page list is never touched.
#include "ParvexCtrl.h"

#include "Clipboard.h"
#include "ComRef.h"
#include "PackedDib.h"
#include "ScribbleView.h"
#include "clpict.h"

#include <memory>

namespace {

// Deletes the GDI bitmap it holds.
class CBitmapHandle
{
public:
    explicit CBitmapHandle(HBITMAP handle) : m_handle(handle) {}
    ~CBitmapHandle()
    {
        if (m_handle != nullptr)
            ::DeleteObject(m_handle);
    }
    CBitmapHandle(const CBitmapHandle&) = delete;
    CBitmapHandle& operator=(const CBitmapHandle&) = delete;
    HBITMAP Get() const { return m_handle; }

private:
    HBITMAP m_handle;
};

// The bitmap GDI+ reads from the stream, decoded in full so that it outlives the stream;
// NULL for bytes GDI+ cannot read and for an image of no pixels.
std::unique_ptr<Gdiplus::Bitmap> DecodeStream(IStream* stream)
{
    std::unique_ptr<Gdiplus::Bitmap> file(Gdiplus::Bitmap::FromStream(stream));
    if (file == nullptr || file->GetLastStatus() != Gdiplus::Ok || file->GetWidth() == 0 || file->GetHeight() == 0)
        return nullptr;
    return file;
}

// The picture as the bytes it writes of itself, read back by GDI+; NULL when it writes
// nothing GDI+ can read.
std::unique_ptr<Gdiplus::Bitmap> DecodePicture(IPicture* picture)
{
    CComRef<IStream> stream;
    if (FAILED(::CreateStreamOnHGlobal(nullptr, TRUE, stream.Out())))
        return nullptr;
    LONG written = 0;
    if (FAILED(picture->SaveAsFile(stream.Get(), TRUE, &written)))
        return nullptr;
    const LARGE_INTEGER start = {};
    if (FAILED(stream->Seek(start, STREAM_SEEK_SET, nullptr)))
        return nullptr;
    return DecodeStream(stream.Get());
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

BOOL CParvexCtrl::Copy2Clipboard()
{
    AFX_MANAGE_STATE(AfxGetStaticModuleState());
    CBitmapHandle bitmap(RenderShownPicture());
    if (bitmap.Get() == nullptr)
        return FALSE;
    CClipboard clipboard(m_hWnd);
    if (!clipboard.IsOpen())
        return FALSE;
    return clipboard.PutDib(BitmapToPackedDIB(bitmap.Get())) ? TRUE : FALSE;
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
    std::unique_ptr<Gdiplus::Bitmap> bitmap = DecodePicture(holder.m_pPict);
    if (bitmap != nullptr)
        TakeInBitmap(*viewer, bitmap.release(), false);
}

// The DIB arrives through a picture of its screen-compatible bitmap, so in the screen's
// colour format.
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
    PICTDESC description = {};
    description.cbSizeofstruct = sizeof(description);
    description.picType = PICTYPE_BITMAP;
    description.bmp.hbitmap = pasted.Get();
    CComRef<IPicture> picture;
    if (FAILED(::OleCreatePictureIndirect(&description, IID_IPicture, FALSE, picture.OutVoid())))
        return FALSE;
    std::unique_ptr<Gdiplus::Bitmap> bitmap = DecodePicture(picture.Get());
    picture.Reset();
    if (bitmap == nullptr)
        return FALSE;
    TakeInBitmap(*viewer, bitmap.release(), false);
    return TRUE;
}

void CParvexCtrl::TakeInBitmap(CScribbleView& viewer, Gdiplus::Bitmap* bitmap, bool keepClientWidth)
{
    std::unique_ptr<Gdiplus::Bitmap> owned(bitmap);
    m_xdpi = static_cast<short>(static_cast<int>(bitmap->GetHorizontalResolution()));
    m_ydpi = static_cast<short>(static_cast<int>(bitmap->GetVerticalResolution()));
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
