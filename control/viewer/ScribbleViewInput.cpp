// The viewer's mouse, keys and cursor: panning with the left button (or the right one
// acting as it), the crop selection with the left button while panning is off, scrolling
// keys, the custom cursor, and the control's stock events.
#include "ScribbleView.h"

#include "ParvexCtrl.h"
#include "ViewGeometry.h"

#include <algorithm>

namespace {

// Button and Shift of the mouse events both carry the message's key-state flags.
short KeyFlags(UINT nFlags)
{
    return static_cast<short>(nFlags);
}

// Shift 1 and Ctrl 2; Alt is not reported.
short ShiftState()
{
    return static_cast<short>((::GetKeyState(VK_SHIFT) < 0 ? 1 : 0) | (::GetKeyState(VK_CONTROL) < 0 ? 2 : 0));
}

// The events carry a copy of the code: a change made by the host is not used.
USHORT KeyCode(UINT nChar)
{
    return static_cast<USHORT>(nChar);
}

} // namespace

// The capture keeps the release and the moves outside the viewer coming to it, so a
// drag always ends.
void CScribbleView::StartPan(UINT nFlags, CPoint point)
{
    if (!m_panningEnabled)
        return;
    ::SetCursor(m_panCursor);
    m_dragStart = point;
    m_dragging = 1;
    SetCapture();
    if (m_control != nullptr) {
        m_control->FireClick();
        m_control->FireMouseDown(KeyFlags(nFlags), KeyFlags(nFlags), point.x, point.y);
    }
}

void CScribbleView::EndPan()
{
    m_dragging = 0;
    ::SetCursor(::LoadCursor(nullptr, IDC_ARROW));
}

// A release always lets the mouse go, also when the host turned panning off mid-drag.
void CScribbleView::ReleasePanCapture()
{
    if (::GetCapture() == m_hWnd)
        ::ReleaseCapture();
}

// The image rectangle is in scrolled coordinates, the point in client ones: the pixel of
// the shown image under the point, times the zoom of the page bitmap.
CPoint CScribbleView::ZoomedImagePoint(CPoint point)
{
    RECT image;
    CalcImageRect(image);
    const CPoint scroll = GetDeviceScrollPosition();
    const SIZE size = m_canvas.GetImageSize();
    const ViewExtent pixel = ViewPointToImage(point.x + scroll.x, point.y + scroll.y,
                                              {image.left, image.top, image.right, image.bottom}, size.cx, size.cy);
    return CPoint(static_cast<int>(pixel.cx * m_zoomX), static_cast<int>(pixel.cy * m_zoomY));
}

// The selection fires no event; the capture makes the release arrive wherever it happens.
void CScribbleView::StartSelection(CPoint point)
{
    const CPoint start = ZoomedImagePoint(point);
    m_selectionRect[0] = m_selectionRect[1] = start.x;
    m_selectionRect[2] = m_selectionRect[3] = start.y;
    const CPoint scroll = GetDeviceScrollPosition();
    m_bandStart = m_bandEnd = CPoint(point.x + scroll.x, point.y + scroll.y);
    m_selecting = TRUE;
    SetCapture();
    InvalidateBand();
    UpdateWindow();
}

// The band as it was is repainted away and drawn anew where the mouse is.
void CScribbleView::ExtendSelection(CPoint point)
{
    const CPoint end = ZoomedImagePoint(point);
    m_selectionRect[1] = end.x;
    m_selectionRect[3] = end.y;
    InvalidateBand();
    const CPoint scroll = GetDeviceScrollPosition();
    m_bandEnd = CPoint(point.x + scroll.x, point.y + scroll.y);
    InvalidateBand();
    UpdateWindow();
}

// The band goes with the drag; the selection stays for the crops.
void CScribbleView::EndSelection()
{
    m_selecting = FALSE;
    InvalidateBand();
    UpdateWindow();
}

RECT CScribbleView::BandRect() const
{
    return {std::min(m_bandStart.x, m_bandEnd.x), std::min(m_bandStart.y, m_bandEnd.y),
            std::max(m_bandStart.x, m_bandEnd.x) + 1, std::max(m_bandStart.y, m_bandEnd.y) + 1};
}

// With erase, so that a band over the background leaves no trace there either.
void CScribbleView::InvalidateBand()
{
    RECT band = BandRect();
    const CPoint scroll = GetDeviceScrollPosition();
    ::OffsetRect(&band, -scroll.x, -scroll.y);
    InvalidateRect(&band, TRUE);
}

void CScribbleView::DrawBand(HDC dc) const
{
    const RECT band = BandRect();
    const int oldMode = ::SetROP2(dc, R2_NOT);
    HGDIOBJ oldPen = ::SelectObject(dc, ::GetStockObject(BLACK_PEN));
    HGDIOBJ oldBrush = ::SelectObject(dc, ::GetStockObject(NULL_BRUSH));
    ::Rectangle(dc, band.left, band.top, band.right, band.bottom);
    ::SelectObject(dc, oldBrush);
    ::SelectObject(dc, oldPen);
    ::SetROP2(dc, oldMode);
}

void CScribbleView::OnLButtonDown(UINT nFlags, CPoint point)
{
    if (m_panningEnabled)
        StartPan(nFlags, point);
    else
        StartSelection(point);
}

void CScribbleView::OnLButtonUp(UINT, CPoint point)
{
    if (m_selecting) {
        ExtendSelection(point);
        EndSelection();
    }
    if (m_panningEnabled)
        EndPan();
    ReleasePanCapture();
}

// Another window took the mouse: the drag is over.
void CScribbleView::OnCaptureChanged(CWnd*)
{
    if (m_selecting)
        EndSelection();
    if (m_dragging)
        EndPan();
}

void CScribbleView::OnMouseMove(UINT nFlags, CPoint point)
{
    if (m_control != nullptr)
        m_control->FireMouseMove(KeyFlags(nFlags), KeyFlags(nFlags), point.x, point.y);
    if (m_selecting) {
        ExtendSelection(point);
        return;
    }
    if (!m_panningEnabled || !m_dragging || m_canvas.m_image == nullptr || m_viewMode == 9 || m_viewMode == 10)
        return;
    RECT image;
    CalcImageRect(image);
    const SIZE size = m_canvas.GetImageSize();
    const CSize client = ClientSize();
    const ViewExtent step = PanStep(m_dragStart.x - point.x, m_dragStart.y - point.y,
                                    {image.left, image.top, image.right, image.bottom}, size.cx, size.cy, client.cx,
                                    client.cy);
    const CPoint position = GetDeviceScrollPosition();
    ScrollToPosition(CPoint(position.x + step.cx, position.y + step.cy));
    m_dragStart = point;
}

void CScribbleView::OnLButtonDblClk(UINT, CPoint)
{
    if (m_control != nullptr)
        m_control->FireDblClick();
    Default();
}

// Mode 12 takes the right button for itself.
void CScribbleView::OnRButtonDown(UINT nFlags, CPoint point)
{
    if (m_viewMode == 12)
        return;
    if (m_mouseMode == 0 && m_rightButtonPans)
        StartPan(nFlags, point);
    Default();
}

void CScribbleView::OnRButtonUp(UINT nFlags, CPoint point)
{
    if (m_panningEnabled)
        EndPan();
    ReleasePanCapture();
    if (m_control != nullptr)
        m_control->FireMouseUp(KeyFlags(nFlags), KeyFlags(nFlags), point.x, point.y);
    Default();
}

void CScribbleView::OnKeyDown(UINT nChar, UINT, UINT)
{
    switch (nChar) {
    case VK_PRIOR:
        SendMessage(WM_VSCROLL, SB_PAGEUP, 0);
        break;
    case VK_NEXT:
        SendMessage(WM_VSCROLL, SB_PAGEDOWN, 0);
        break;
    case VK_LEFT:
        SendMessage(WM_HSCROLL, SB_LINELEFT, 0);
        break;
    case VK_RIGHT:
        SendMessage(WM_HSCROLL, SB_LINERIGHT, 0);
        break;
    case VK_UP:
        SendMessage(WM_VSCROLL, SB_LINEUP, 0);
        break;
    case VK_DOWN:
        SendMessage(WM_VSCROLL, SB_LINEDOWN, 0);
        break;
    default:
        break;
    }
    if (m_control != nullptr) {
        USHORT code = KeyCode(nChar);
        m_control->FireKeyDown(&code, ShiftState());
    }
    Default();
}

void CScribbleView::OnKeyUp(UINT nChar, UINT, UINT)
{
    if (m_control != nullptr) {
        USHORT code = KeyCode(nChar);
        m_control->FireKeyUp(&code, ShiftState());
    }
    Default();
}

void CScribbleView::OnChar(UINT nChar, UINT, UINT)
{
    if (m_control != nullptr) {
        USHORT code = KeyCode(nChar);
        m_control->FireKeyPress(&code);
    }
}

// The custom cursor file is read at every call; without one no cursor is set. The
// class cursor never applies.
BOOL CScribbleView::OnSetCursor(CWnd*, UINT, UINT)
{
    if (!m_showCustomCursor || m_cursorFileName.IsEmpty())
        return TRUE;
    HCURSOR cursor =
        static_cast<HCURSOR>(::LoadImageA(nullptr, m_cursorFileName, IMAGE_CURSOR, 0, 0, LR_LOADFROMFILE));
    ::SetCursor(cursor);
    // The previous file's cursor goes once the new one is current.
    if (m_customCursor != nullptr)
        ::DestroyCursor(m_customCursor);
    m_customCursor = cursor;
    return TRUE;
}
