// The viewer's page bitmap: the single image that FileName, the picture and clipboard
// roads, the crop and the inversion put in and that the viewer then shows, its original
// copy with the EXIF items, and the way back to zoom 1.
#include "ScribbleView.h"

#include "BitmapCopy.h"
#include "ParvexCtrl.h"
#include "ViewGeometry.h"

#include <memory>

namespace {

// The number of pages of the page dimension, the first page selected.
UINT SelectFirstPage(Gdiplus::Bitmap& file)
{
    const UINT dimensions = file.GetFrameDimensionsCount();
    if (dimensions == 0)
        return 0;
    std::unique_ptr<GUID[]> ids(new GUID[dimensions]);
    if (file.GetFrameDimensionsList(ids.get(), dimensions) != Gdiplus::Ok)
        return 0;
    // Only the first listed frame dimension is counted and made active; a file with one dimension
    // of 3 pages returns 3 with page 0 selected, and any error before this returns 0 pages.
    const UINT pages = file.GetFrameCount(&ids[0]);
    file.SelectActiveFrame(&ids[0], 0);
    return pages;
}

Gdiplus::Bitmap* CopyArea(Gdiplus::Bitmap& bitmap, const ViewRect& area)
{
    // The area's corners become an origin and a size: {10, 20, 110, 70} copies 100 x 50 pixels
    // from (10, 20).
    return CopyBitmapArea(bitmap, area.left, area.top, area.right - area.left, area.bottom - area.top);
}

} // namespace

void CScribbleView::EmptySelection()
{
    m_selectionRect[0] = 0;
    m_selectionRect[2] = 0;
    m_selectionRect[3] = 0;
}

void CScribbleView::ShowNewImage()
{
    // The canvas gets its copy first, OnInitialUpdate then lays the view out for the new size, and
    // the erase plus UpdateWindow repaint it at once.
    ShowPageBitmap();
    OnInitialUpdate();
    Invalidate(TRUE);
    UpdateWindow();
}

// The canvas takes a copy, so the display never changes the page bitmap itself; the
// attributes start neutral, as for a file the canvas loads.
void CScribbleView::ShowPageBitmap()
{
    if (m_pageBitmap == nullptr) {
        ClearCanvas();
        return;
    }
    // The canvas now shows no listed page, so ApplyChange returns FALSE until a page is shown
    // again.
    m_shownPage = nullptr;
    m_canvas.SetAttributes(new Gdiplus::ImageAttributes);
    m_canvas.SetImage(CopyBitmap(*m_pageBitmap));
}

void CScribbleView::RecordZoomedSize()
{
    // The products are truncated: 333 pixels at zoom 0.5 give 166.
    m_zoomedSize.cx = static_cast<LONG>(m_imageSize.cx * m_zoomX);
    m_zoomedSize.cy = static_cast<LONG>(m_imageSize.cy * m_zoomY);
}

BOOL CScribbleView::LoadImageFile(const char* path)
{
    // The same path with a page bitmap already held is not read again; only the selection and the
    // display are reset, and the zoom is kept.
    if (m_fileName != path || m_pageBitmap == nullptr)
    {
        m_fileName = path;
        m_zoomX = 1.0;
        m_zoomY = 1.0;
        // GDI+ keeps the file open while its bitmap lives: the page bitmap is a copy.
        const CA2W widePath(path);
        Gdiplus::Bitmap file(widePath);
        m_filePageCount = static_cast<int>(SelectFirstPage(file));
        // The old bitmap goes before the status is checked. On failure the view holds no page
        // bitmap and nothing is repainted, so the canvas keeps its earlier copy.
        delete m_pageBitmap;
        m_pageBitmap = nullptr;
        if (file.GetLastStatus() != Gdiplus::Ok || (file.GetWidth() == 0 && file.GetHeight() == 0))
            return FALSE;
        m_imageSize.cx = static_cast<LONG>(file.GetWidth());
        m_imageSize.cy = static_cast<LONG>(file.GetHeight());
        // The file bitmap is destroyed at the end of this block, which lets go of the file; only
        // this copy stays.
        m_pageBitmap = CopyBitmap(file);
    }
    EmptySelection();
    RecordZoomedSize();
    ShowNewImage();
    return TRUE;
}

void CScribbleView::SetImage(Gdiplus::Bitmap* bitmap, BOOL resetZoom)
{
    // The file name is emptied even for a null bitmap, so crops and ResetZoom then work from the
    // page bitmap instead of a file.
    m_fileName.Empty();
    if (resetZoom)
    {
        m_zoomX = 1.0;
        m_zoomY = 1.0;
    }
    // With a null bitmap the page bitmap and display stay as they are, though the zoom may already
    // be reset.
    if (bitmap == nullptr)
        return;
    delete m_pageBitmap;
    m_imageSize.cx = static_cast<LONG>(bitmap->GetWidth());
    m_imageSize.cy = static_cast<LONG>(bitmap->GetHeight());
    m_pageBitmap = CopyBitmap(*bitmap);
    // Without resetZoom the selection and zoomed size are kept; InvertImage relies on this.
    if (resetZoom)
    {
        EmptySelection();
        RecordZoomedSize();
    }
    ShowNewImage();
}

void CScribbleView::ClearImage()
{
    m_fileName.Empty();
    m_zoomX = 1.0;
    m_zoomY = 1.0;
    delete m_pageBitmap;
    m_pageBitmap = nullptr;
    delete m_originalCopy;
    m_originalCopy = nullptr;
    EmptySelection();
    RecordZoomedSize();
    ShowNewImage();
}

void CScribbleView::SyncOriginalCopy()
{
    if (m_pageBitmap == nullptr || m_control == nullptr)
        return;
    // The previous original copy is replaced, and its EXIF items come from the current page
    // bitmap.
    delete m_originalCopy;
    m_originalCopy = CopyBitmap(*m_pageBitmap);
    m_control->CopyExifProperties(m_pageBitmap, m_originalCopy);
}

void CScribbleView::ResetZoom()
{
    // The old zoom is saved before SetZoom changes it, since the selection and scroll position are
    // divided by it below.
    const double zoomX = m_zoomX;
    const double zoomY = m_zoomY;
    if (!SetZoom(1.0, 1.0))
        return;
    const CPoint position = GetScrollPosition();
    int selection[4];
    // Entries 0 and 1 are x values and 2 and 3 are y values: at zoom 2, x 100 becomes 50.
    selection[0] = static_cast<int>(m_selectionRect[0] * (1.0 / zoomX));
    selection[1] = static_cast<int>(m_selectionRect[1] * (1.0 / zoomX));
    selection[2] = static_cast<int>(m_selectionRect[2] * (1.0 / zoomY));
    selection[3] = static_cast<int>(m_selectionRect[3] * (1.0 / zoomY));
    // A copy, so the path stays valid while LoadImageFile reassigns m_fileName. An empty name with
    // a page bitmap held only redisplays that bitmap.
    const CString fileName = m_fileName;
    LoadImageFile(fileName);
    // LoadImageFile emptied the selection, so the rescaled one is put back after it.
    std::copy(selection, selection + 4, m_selectionRect);
    OnInitialUpdate();
    const double clientHeight = m_clientRect.bottom - m_clientRect.top;
    const int maxX = static_cast<int>(m_imageSize.cx * m_zoomX - m_clientWidth);
    const int maxY = static_cast<int>(m_imageSize.cy * m_zoomY - clientHeight);
    // A scroll position of 400 at zoom 2 becomes 200, then it is clamped to the scrollable range.
    CPoint target(static_cast<int>((1.0 / zoomX) * position.x), static_cast<int>((1.0 / zoomY) * position.y));
    target.x = std::min(std::max(target.x, 0L), static_cast<LONG>(maxX));
    target.y = std::min(std::max(target.y, 0L), static_cast<LONG>(maxY));
    if (m_zoomedSize.cx > m_clientWidth || m_zoomedSize.cy > clientHeight)
        ScrollToPosition(target);
    const CSize client = ClientSize();
    // Erasing is needed only when the image is narrower or shorter than the client, so the
    // background around it is repainted.
    Invalidate(m_zoomedSize.cx < client.cx || m_zoomedSize.cy < client.cy);
    UpdateWindow();
}

bool CScribbleView::SelectedArea(ViewRect& area) const
{
    if (m_pageBitmap == nullptr)
        return false;
    return SelectionToArea(m_selectionRect, m_zoomX, m_zoomY, static_cast<int>(m_pageBitmap->GetWidth()),
                           static_cast<int>(m_pageBitmap->GetHeight()), area);
}

// A page read by the viewer itself is cut from its file as stored, from the page the page
// bitmap was read from; any other page bitmap is cut from itself.
int CScribbleView::CropToSelection()
{
    ViewRect area;
    if (m_control == nullptr || !SelectedArea(area))
        return 0;
    std::unique_ptr<Gdiplus::Bitmap> page;
    std::unique_ptr<Gdiplus::Bitmap> working;
    if (!m_fileName.IsEmpty()) {
        Gdiplus::Bitmap file(CA2W(m_fileName.GetString()));
        SelectFirstPage(file);
        if (file.GetLastStatus() != Gdiplus::Ok)
            return 0;
        page.reset(CopyArea(file, area));
        // Two separate copies of the same area: page becomes the page bitmap and working is shown.
        working.reset(CopyArea(file, area));
        if (page == nullptr || working == nullptr)
            return 0;
        // The EXIF lists are rebuilt from the file before its items are copied to the new page.
        m_control->ClearExifLists();
        m_control->ReadExifTags(&file, m_fileName);
        m_control->CopyExifProperties(&file, page.get());
    } else {
        working.reset(CopyArea(*m_pageBitmap, area));
        if (working == nullptr)
            return 0;
        // The EXIF items pass from the page bitmap to working and then on to page.
        m_control->CopyExifProperties(m_pageBitmap, working.get());
        page.reset(CopyBitmap(*working));
        if (page == nullptr)
            return 0;
        m_control->CopyExifProperties(working.get(), page.get());
    }
    // The old page bitmap is replaced only once both copies exist, so every earlier return leaves
    // it as it was.
    delete m_pageBitmap;
    m_pageBitmap = page.release();
    // With the name emptied, a later crop cuts from the cropped bitmap and ResetZoom does not
    // reload the uncropped file.
    m_fileName.Empty();
    ShowCrop(*working);
    return 1;
}

// The cached memory DC holds the crop, the zoom is 1 and the selection empty.
void CScribbleView::ShowCrop(Gdiplus::Bitmap& crop)
{
    if (m_cacheDC != nullptr)
        ::DeleteDC(m_cacheDC);
    if (m_cacheBitmap != nullptr)
        ::DeleteObject(m_cacheBitmap);
    m_cacheDC = nullptr;
    m_cacheBitmap = nullptr;
    m_zoomX = 1.0;
    m_zoomY = 1.0;
    m_imageSize.cx = static_cast<LONG>(crop.GetWidth());
    m_imageSize.cy = static_cast<LONG>(crop.GetHeight());
    HDC screen = ::GetDC(nullptr);
    m_cacheDC = ::CreateCompatibleDC(screen);
    ::ReleaseDC(nullptr, screen);
    // Transparent pixels come out opaque black. If this fails, the DC holds no crop bitmap.
    if (crop.GetHBITMAP(Gdiplus::Color(0xFF000000), &m_cacheBitmap) != Gdiplus::Ok)
        m_cacheBitmap = nullptr;
    if (m_cacheDC != nullptr && m_cacheBitmap != nullptr)
        ::SelectObject(m_cacheDC, m_cacheBitmap);
    EmptySelection();
    RecordZoomedSize();
    Invalidate(TRUE);
    UpdateWindow();
}

// The target keeps its pixels only when they could be locked.
void CScribbleView::InvertImage(Gdiplus::Bitmap& source, Gdiplus::Bitmap& target)
{
    const INT width = static_cast<INT>(source.GetWidth());
    const INT height = static_cast<INT>(source.GetHeight());
    {
        // The Graphics is scoped so it is released before the target's bits are locked.
        Gdiplus::Graphics graphics(&target);
        graphics.DrawImage(&source, Gdiplus::Rect(0, 0, width, height), 0, 0, width, height, Gdiplus::UnitPixel);
    }
    const Gdiplus::Rect whole(0, 0, width, height);
    Gdiplus::BitmapData data = {};
    // The bits are locked as 32bppARGB whatever the target's own format is.
    if (target.LockBits(&whole, Gdiplus::ImageLockModeRead | Gdiplus::ImageLockModeWrite, PixelFormat32bppARGB,
                        &data) != Gdiplus::Ok)
        return;
    if (data.Stride == 0) {
        target.UnlockBits(&data);
        return;
    }
    for (UINT y = 0; y < data.Height; ++y) {
        auto* row = reinterpret_cast<UINT32*>(static_cast<BYTE*>(data.Scan0) + static_cast<ptrdiff_t>(y) * data.Stride);
        for (UINT x = 0; x < data.Width; ++x)
            row[x] = 0xFF000000u | (~row[x] & 0x00FFFFFFu);
    }
    target.UnlockBits(&data);
    // The inverted target is copied into the page bitmap without resetting the zoom or the
    // selection.
    SetImage(&target, FALSE);
}
