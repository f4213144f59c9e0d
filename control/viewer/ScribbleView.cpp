#include "ScribbleView.h"

#include "BitmapCopy.h"
#include "ParvexCtrl.h"
#include "ScanImage.h"
#include "ScribbleDoc.h"
#include "ViewGeometry.h"
#include "scanner_res.h"

#include <utility>

IMPLEMENT_DYNCREATE(CScribbleView, CScrollView)

BEGIN_MESSAGE_MAP(CScribbleView, CScrollView)
    ON_WM_LBUTTONDOWN()
    ON_WM_LBUTTONUP()
    ON_WM_MOUSEMOVE()
    ON_WM_SIZE()
    ON_WM_ERASEBKGND()
    ON_WM_LBUTTONDBLCLK()
    ON_WM_SETCURSOR()
    ON_WM_RBUTTONDOWN()
    ON_WM_RBUTTONUP()
    ON_WM_KEYDOWN()
    ON_WM_KEYUP()
    ON_WM_CHAR()
    ON_WM_CAPTURECHANGED()
END_MESSAGE_MAP()

CScribbleView::CScribbleView()
    : m_panCursor(::LoadCursorA(AfxGetInstanceHandle(), MAKEINTRESOURCEA(IDC_PAN_SCROLL)))
{
}

// The records go with their bitmaps and attributes, and the page files the control made
// with them; the canvas lets go of its file first.
CScribbleView::~CScribbleView()
{
    m_canvas.Release();
    ReleasePages();
    if (m_cacheDC != nullptr)
        ::DeleteDC(m_cacheDC);
    if (m_cacheBitmap != nullptr)
        ::DeleteObject(m_cacheBitmap);
    delete m_pageBitmap;
    delete m_originalCopy;
    if (m_grabCursor != nullptr)
        ::DestroyCursor(m_grabCursor);
    if (m_customCursor != nullptr)
        ::DestroyCursor(m_customCursor);
}

// The page list with its current page and counter, the canvas, the page bitmap, the zoom
// and the view mode stay, so the pages remain usable after a new single image; the
// display adjustments turn neutral, the canvas attributes keep what was set.
void CScribbleView::OnInitialUpdate()
{
    m_originX = 0;
    m_originY = 0;
    m_backgroundColor = {0, 0, 0};
    m_pageChanged = FALSE;
    m_hue = 0.0f;
    m_gamma = 1.0f;
    m_contrast = 1.0f;
    m_saturation = 1.0f;
    m_brightness = 0.0f;
    // Double clicks arrive only with the class style.
    ::SetClassLongPtrA(m_hWnd, GCL_STYLE, ::GetClassLongPtrA(m_hWnd, GCL_STYLE) | CS_DBLCLKS);
    UpdateScrollSizes();
    CView::OnInitialUpdate();
}

// A stroke of the document changes nothing the viewer shows.
void CScribbleView::OnUpdate(CView*, LPARAM, CObject* pHint)
{
    if (pHint != nullptr && pHint->IsKindOf(RUNTIME_CLASS(CStroke)))
        return;
    Invalidate(TRUE);
}

void CScribbleView::OnSize(UINT nType, int cx, int cy)
{
    CScrollView::OnSize(nType, cx, cy);
    CView::OnInitialUpdate();
}

void CScribbleView::OnDraw(CDC* pDC)
{
    if (m_control != nullptr && m_control->m_directScanEnabled) {
        ClearPages();
        return;
    }
    if (m_pageChanged) {
        m_pageChanged = FALSE;
        ShowCurrentPage();
    }
    if (m_canvas.m_image == nullptr)
        return;
    RECT rect;
    CalcImageRect(rect);
    m_lastDrawnRect = rect;
    m_canvas.Draw(pDC->GetSafeHdc(), rect);
    if (m_selecting)
        DrawBand(pDC->GetSafeHdc());
}

void CScribbleView::ShowCurrentPage()
{
    if (m_currentPage >= m_pageCounter)
        return;
    CScanImage* page = PageAt(m_currentPage);
    if (page == nullptr)
        return;
    CopyPageToCanvas(*page);
    UpdateScrollSizes();
}

// The canvas takes copies of the page's bitmap and attributes, or the read of the file a
// waiting page lies in, so the page itself is never changed by what the display does.
void CScribbleView::CopyPageToCanvas(const CScanImage& page)
{
    ShowPagePixels(page, PagePixels(page));
}

void CScribbleView::ShowPagePixels(const CScanImage& page, CPagePixels pixels)
{
    m_shownPage = &page;
    m_canvas.SetAttributes(page.m_attributes != nullptr ? page.m_attributes->Clone() : nullptr);
    m_canvas.SetImage(pixels.Take().release());
}

CSize CScribbleView::ClientSize() const
{
    RECT client = {};
    GetClientRect(&client);
    return CSize(client.right - client.left, client.bottom - client.top);
}

void CScribbleView::CalcImageRect(RECT& rect)
{
    const SIZE image = m_canvas.GetImageSize();
    const CSize client = ClientSize();
    ViewPlacement placement = {m_originX, m_originY, m_viewSize};
    const ViewRect r = CalcViewRect(m_viewMode, image.cx, image.cy, client.cx, client.cy, placement);
    m_originX = placement.originX;
    m_originY = placement.originY;
    m_viewSize = placement.viewSize;
    rect = {r.left, r.top, r.right, r.bottom};
}

// The scrollable area spans the origin and the drawn image; a page is the client area
// and a line a tenth of it.
void CScribbleView::UpdateScrollSizes()
{
    RECT image;
    CalcImageRect(image);
    const CSize client = ClientSize();
    const ViewExtent total = ScrollTotal(m_viewMode, {image.left, image.top, image.right, image.bottom}, m_originX,
                                         m_originY, client.cx, client.cy);
    SetScrollSizes(MM_TEXT, CSize(total.cx, total.cy), client, CSize(client.cx / 10, client.cy / 10));
    Invalidate(TRUE);
}

// The area around the image takes the background colour; the image's own rectangle is
// left to the paint.
BOOL CScribbleView::OnEraseBkgnd(CDC* pDC)
{
    HBRUSH brush =
        ::CreateSolidBrush(RGB(m_backgroundColor.red, m_backgroundColor.green, m_backgroundColor.blue));
    RECT client = {};
    GetClientRect(&client);
    const HDC dc = pDC->GetSafeHdc();
    if (m_canvas.m_image == nullptr) {
        ::FillRect(dc, &client, brush);
    } else {
        RECT image;
        CalcImageRect(image);
        // The image rectangle is in scrolled coordinates; the erase draws in client ones.
        const CPoint scroll = GetDeviceScrollPosition();
        ::OffsetRect(&image, -scroll.x, -scroll.y);
        HRGN clip = ::CreateRectRgnIndirect(&client);
        ::SelectClipRgn(dc, clip);
        ::ExcludeClipRect(dc, image.left, image.top, image.right, image.bottom);
        ::FillRect(dc, &client, brush);
        ::SelectClipRgn(dc, nullptr);
        ::DeleteObject(clip);
    }
    ::DeleteObject(brush);
    return TRUE;
}

// Scrolling repaints the whole viewer instead of moving its pixels.
BOOL CScribbleView::OnScrollBy(CSize sizeScroll, BOOL bDoScroll)
{
    CPoint pos;
    if (!ClampScroll(sizeScroll, pos))
        return FALSE;
    if (bDoScroll) {
        Invalidate(FALSE);
        SetScrollPositions(pos);
    }
    return TRUE;
}

BOOL CScribbleView::SetZoom(double zx, double zy)
{
    return ClampZoom(zx, zy, m_zoomX, m_zoomY) ? TRUE : FALSE;
}

HBITMAP CScribbleView::ScaleBitmap(HBITMAP source, double factor)
{
    BITMAP info = {};
    if (source == nullptr || ::GetObjectA(source, sizeof(info), &info) == 0)
        return nullptr;
    const double width = info.bmWidth * factor, height = info.bmHeight * factor;
    if (!(width >= 1.0 && height >= 1.0 && width <= 0x7FFFFFFF && height <= 0x7FFFFFFF))
        return nullptr;
    const int cx = static_cast<int>(width), cy = static_cast<int>(height);
    HDC screen = ::GetDC(nullptr);
    HDC sourceDC = ::CreateCompatibleDC(screen);
    HDC targetDC = ::CreateCompatibleDC(screen);
    HBITMAP scaled = ::CreateCompatibleBitmap(screen, cx, cy);
    ::ReleaseDC(nullptr, screen);
    if (scaled != nullptr) {
        HGDIOBJ oldSource = ::SelectObject(sourceDC, source);
        HGDIOBJ oldTarget = ::SelectObject(targetDC, scaled);
        ::SetStretchBltMode(targetDC, HALFTONE);
        ::SetBrushOrgEx(targetDC, 0, 0, nullptr);
        ::StretchBlt(targetDC, 0, 0, cx, cy, sourceDC, 0, 0, info.bmWidth, info.bmHeight, SRCCOPY);
        ::SelectObject(sourceDC, oldSource);
        ::SelectObject(targetDC, oldTarget);
    }
    ::DeleteDC(sourceDC);
    ::DeleteDC(targetDC);
    return scaled;
}

// Each call starts again from the page's own bitmap and attributes, so angles do not
// add up and the page is not changed. An empty page leaves the view as it is.
void CScribbleView::RotateAt(double angle)
{
    CScanImage* page = PageAt(m_currentPage);
    if (page == nullptr)
        return;
    CPagePixels pixels = PagePixels(*page);
    Gdiplus::Bitmap* bitmap = pixels.Get();
    if (bitmap == nullptr || bitmap->GetWidth() == 0 || bitmap->GetHeight() == 0)
        return;
    ShowPagePixels(*page, std::move(pixels));
    m_canvas.RotateAt(angle, m_backgroundColor.red, m_backgroundColor.green, m_backgroundColor.blue);
    UpdateScrollSizes();
}
