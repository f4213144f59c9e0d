// The viewer's page list: loading a file into pages, clearing, deleting one page and
// rendering a document page on its first visit.
#include "ScribbleView.h"

#include "DebugLine.h"
#include "KitBitmap.h"
#include "KitPixelLimit.h"
#include "NameEnding.h"
#include "ParvexCtrl.h"
#include "ScanImage.h"
#include "WaitingPage.h"
#include "tiff_frames.h"

#include <algorithm>
#include <memory>
#include <utility>

namespace {

enum class PageRoad { Tiff, Document, Image };

// ".TIFF" and ".Tif" load as single images.
PageRoad ChoosePageRoad(const CString& path)
{
    if (EndsWith(path, "TIF") || EndsWith(path, "tif") || EndsWith(path, "tiff"))
        return PageRoad::Tiff;
    if (EndsWith(path, "oxps") || EndsWith(path, "xps") || CScribbleView::IsPdfPath(path))
        return PageRoad::Document;
    return PageRoad::Image;
}

// The frames along the file's directory chain, none of them decoded; a file that is no
// TIFF under a TIFF name has the frames the kit finds decoding it under the frame limit.
long CountFrames(const CString& path)
{
    const long frames = imaging::CountTiffFrames(path);
    if (frames > 0)
        return frames;
    try {
        CPixelLimitScope limit(MAX_TIFF_PIXELS);
        CxImage image;
        image.Load(path, imaging::FormatTif);
        return image.GetNumFrames();
    } catch (...) {
        DebugLineCaught("viewer", "the frames of \"%s\" are not counted", static_cast<LPCSTR>(path));
        return 0;
    }
}

// The file's first frame can be shown: a file whose directories chain but whose first
// frame neither the kit nor GDI+ can decode is a file of no frames.
bool FirstFrameReads(const CString& path, const CFileStamp& stamp)
{
    CScanImage first;
    first.m_filePath = path;
    first.m_keepFile = TRUE;
    first.m_fileWaiting = TRUE;
    first.m_fileFrame = 0;
    first.m_fileStamp = stamp;
    const std::unique_ptr<Gdiplus::Bitmap> pixels(ReadWaitingPage(first));
    return pixels->GetWidth() > 0 && pixels->GetHeight() > 0;
}

// An in-memory copy of the handle's pixels, without a palette (an empty bitmap for
// NULL), stamped with the resolution it was made at; the handle is deleted.
Gdiplus::Bitmap* TakeBitmap(HBITMAP handle, Gdiplus::REAL dpi)
{
    Gdiplus::Bitmap* bitmap = Gdiplus::Bitmap::FromHBITMAP(handle, nullptr);
    if (handle != nullptr)
        ::DeleteObject(handle);
    if (bitmap != nullptr && bitmap->GetWidth() > 0)
        bitmap->SetResolution(dpi, dpi);
    return bitmap;
}

// The Win32 error that keeps a page file from being read, or ERROR_INVALID_DATA when it
// opens but does not decode.
void ReportUnreadablePageFile(const CString& path)
{
    HANDLE file = ::CreateFileA(path, GENERIC_READ, FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr,
                                OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr);
    const DWORD error = file == INVALID_HANDLE_VALUE ? ::GetLastError() : ERROR_INVALID_DATA;
    if (file != INVALID_HANDLE_VALUE)
        ::CloseHandle(file);
    DebugLineWin32("page file", error, "cannot read %s", static_cast<LPCSTR>(path));
}

bool IsReadable(Gdiplus::Bitmap* bitmap)
{
    return bitmap != nullptr && bitmap->GetLastStatus() == Gdiplus::Ok && bitmap->GetWidth() > 0;
}

} // namespace

bool CScribbleView::IsPdfPath(const CString& path)
{
    return EndsWith(path, "PDF") || EndsWith(path, "pdf");
}

CScanImage* CScribbleView::PageAt(int index) const
{
    POSITION pos = m_pages.FindIndex(index);
    return pos != nullptr ? static_cast<CScanImage*>(m_pages.GetAt(pos)) : nullptr;
}

void CScribbleView::FreePageImage(CScanImage* page)
{
    delete page->m_attributes;
    page->m_attributes = nullptr;
    delete page->m_bitmap;
    page->m_bitmap = nullptr;
}

void CScribbleView::DeletePageFile(CScanImage* page)
{
    if (!page->m_keepFile)
        DeleteHeldPageFile(page->m_fileHold, static_cast<LPCSTR>(page->m_filePath));
}

void CScribbleView::AppendPage(Gdiplus::Bitmap* bitmap, const CString& path, BOOL pdfPending, int documentPage)
{
    CScanImage* page = new CScanImage;
    page->m_bitmap = bitmap;
    page->m_filePath = path;
    page->m_attributes = bitmap != nullptr ? new Gdiplus::ImageAttributes : nullptr;
    page->m_keepFile = TRUE;
    page->m_pdfPending = pdfPending;
    page->m_documentPage = documentPage;
    m_pages.AddTail(page);
    m_currentPage = static_cast<int>(m_pages.GetCount()) - 1;
    ++m_pageCounter;
}

void CScribbleView::LoadPages()
{
    if (m_control == nullptr)
        return;
    const CString path = m_control->m_pageFilePath;
    ClearPages();
    if (path.IsEmpty())
        return;
    m_pageCounter = 0;
    m_shownPage = nullptr;
    switch (ChoosePageRoad(path)) {
    case PageRoad::Tiff:
        // Until a page is made current the view shows the file's first image.
        m_canvas.Load(path);
        LoadTiffPages(path);
        break;
    case PageRoad::Document:
        m_canvas.Load(path);
        LoadDocumentPages(path);
        break;
    case PageRoad::Image:
        LoadImagePage(path);
        break;
    }
}

// The one page is the file, read once; the canvas shows a copy of it. A file that
// cannot be read leaves the page and the canvas each an image of size 0.
void CScribbleView::LoadImagePage(const CString& path)
{
    AppendPage(ReadImageFile(path), path, FALSE, 0);
    CScanImage* page = PageAt(m_currentPage);
    if (page->m_bitmap->GetLastStatus() == Gdiplus::Ok)
        CopyPageToCanvas(*page);
    else
        m_canvas.Load(path);
    m_shownPage = page;
}

// Every frame becomes a page that waits on the file, read only when it is shown,
// converted or written; the file is stamped now, so that a frame is never read from
// another file put in its place. The last frame ends as the current page while the view
// goes on showing the first frame.
void CScribbleView::LoadTiffPages(const CString& path)
{
    const long frames = CountFrames(path);
    const CFileStamp stamp = CFileStamp::Of(path);
    if (frames > 0 && !FirstFrameReads(path, stamp)) {
        DebugLine("pages", "\"%s\": its first frame cannot be read, no page is added", path.GetString());
        return;
    }
    for (long i = 0; i < frames; ++i) {
        AppendPage(nullptr, path, FALSE, 0);
        CScanImage* page = static_cast<CScanImage*>(m_pages.GetTail());
        page->m_attributes = new Gdiplus::ImageAttributes;
        page->m_fileWaiting = TRUE;
        page->m_fileFrame = i;
        page->m_fileStamp = stamp;
    }
}

// Only the first page is rendered now; the others render on their first visit.
void CScribbleView::LoadDocumentPages(const CString& path)
{
    CParvexCtrl& control = *m_control;
    OmviraPDFReader& reader = control.m_pdfReader;
    if (!reader.openDocument(path, m_pdfPassword))
        return;
    const int count = reader.getPageCount();
    control.m_pdfKeyword = reader.getKeyword();
    control.m_pdfAuthor = reader.getAuthor();
    control.m_pdfTitle = reader.getTitle();
    control.m_pdfSubject = reader.getSubject();
    control.m_pdfProducer = reader.getProducer();
    for (int i = 0; i < count; ++i) {
        if (i > 0) {
            AppendPage(nullptr, path, TRUE, i);
            continue;
        }
        reader.Go(0);
        AppendPage(TakeBitmap(reader.getPDFHBITMAP(0, static_cast<float>(m_pdfRenderDpi)), m_pdfRenderDpi), path, TRUE, 0);
    }
    reader.closeDocument();
    m_currentPage = 0;
    m_pageChanged = TRUE;
    Invalidate(TRUE);
    UpdateWindow();
}

HBITMAP CScribbleView::RenderPdfPage(const CString& path, int pageNo)
{
    if (m_control == nullptr)
        return nullptr;
    OmviraPDFReader& reader = m_control->m_pdfReader;
    if (!reader.openDocument(path, m_pdfPassword))
        return nullptr;
    reader.Go(pageNo - 1);
    HBITMAP handle = reader.getPDFHBITMAP(pageNo - 1, static_cast<float>(m_pdfRenderDpi));
    reader.closeDocument();
    return handle;
}

void CScribbleView::RenderPendingPage(CScanImage* page)
{
    if (!page->m_pdfPending || page->m_bitmap != nullptr)
        return;
    page->m_bitmap = TakeBitmap(RenderPdfPage(page->m_filePath, page->m_documentPage + 1), m_pdfRenderDpi);
    delete page->m_attributes;
    page->m_attributes = new Gdiplus::ImageAttributes;
}

// The canvas lets go of its file first, so that page files can be deleted.
void CScribbleView::ClearPages()
{
    ClearCanvas();
    ReleasePages();
}

void CScribbleView::ClearCanvas()
{
    m_canvas.Load("");
    m_shownPage = nullptr;
}

// A temporary page file goes with its page whether or not its bitmap was made.
void CScribbleView::ReleasePages()
{
    while (!m_pages.IsEmpty()) {
        CScanImage* page = static_cast<CScanImage*>(m_pages.RemoveHead());
        FreePageImage(page);
        DeletePageFile(page);
        delete page;
    }
}

void CScribbleView::DeletePage(int pageNo)
{
    POSITION pos = m_pages.FindIndex(pageNo - 1);
    if (pos == nullptr)
        return;
    CScanImage* page = static_cast<CScanImage*>(m_pages.GetAt(pos));
    FreePageImage(page);
    m_pages.RemoveAt(pos);
    ClearCanvas();
    DeletePageFile(page);
    delete page;
}

// The view shows the arrived file at full size, read once (or not at all when its pixels
// come along); the page joins the list and becomes the shown one only through a page
// change. A page scaled by BufferResizeMode holds its scaled bitmap; any other page waits
// on its file, holding no pixels.
BOOL CScribbleView::TakeInPage(const CString& path, Gdiplus::Bitmap* pixels)
{
    std::unique_ptr<Gdiplus::Bitmap> file(pixels);
    // Without the control no page is made, but the arrival is counted.
    if (m_control == nullptr)
        file.reset();
    else if (file == nullptr)
        file.reset(ReadImageFile(path));
    const bool added = IsReadable(file.get());
    if (!added && m_control != nullptr)
        ReportUnreadablePageFile(path);
    if (added) {
        CScanImage* page = new CScanImage;
        page->m_bitmap = ScaledPageBitmap(*file);
        page->m_fileWaiting = page->m_bitmap == nullptr;
        page->m_attributes = new Gdiplus::ImageAttributes;
        page->m_filePath = path;
        page->m_keepFile = FALSE;
        page->m_pdfPending = FALSE;
        page->m_fileHold.Hold(static_cast<LPCSTR>(path));
        m_pages.AddTail(page);
        m_canvas.SetAttributes(new Gdiplus::ImageAttributes);
        m_canvas.SetImage(file.release());
        m_shownPage = page;
    } else if (m_control != nullptr) {
        m_canvas.Load(path);
        m_shownPage = nullptr;
    }
    m_currentPage = m_pages.IsEmpty() ? 0 : static_cast<int>(m_pages.GetCount()) - 1;
    ++m_pageCounter;
    UpdateScrollSizes();
    if (added)
        ::PostMessageA(m_control->m_hWnd, WM_SCAN_PAGE_ADDED, 0, 0);
    return added ? TRUE : FALSE;
}

// A scaled page keeps the size on paper of its file, its resolution scaled too.
Gdiplus::Bitmap* CScribbleView::ScaledPageBitmap(Gdiplus::Bitmap& file)
{
    if (!m_control->m_bufferResizeMode ||
        static_cast<long>(file.GetWidth()) <= static_cast<long>(m_control->m_bufferResizeMaxWidth))
        return nullptr;
    HBITMAP fullHandle = nullptr;
    if (file.GetHBITMAP(Gdiplus::Color(0), &fullHandle) != Gdiplus::Ok)
        fullHandle = nullptr;
    const double scale = m_control->m_bufferResizeScale;
    HBITMAP small = ScaleBitmap(fullHandle, scale);
    if (fullHandle != nullptr)
        ::DeleteObject(fullHandle);
    if (small == nullptr)
        return nullptr;
    return TakeBitmap(small, static_cast<Gdiplus::REAL>(file.GetHorizontalResolution() * scale));
}

CPagePixels CScribbleView::PagePixels(const CScanImage& page) const
{
    if (page.m_fileWaiting) {
        Gdiplus::Bitmap* read = ReadWaitingPage(page);
        if (!IsReadable(read) && !page.m_keepFile)
            ReportUnreadablePageFile(page.m_filePath);
        return CPagePixels::Read(read);
    }
    return CPagePixels::Held(page.m_bitmap);
}

void CScribbleView::HoldPageBitmap(CScanImage& page, Gdiplus::Bitmap* bitmap)
{
    delete page.m_bitmap;
    page.m_bitmap = bitmap;
    page.m_fileWaiting = FALSE;
}
