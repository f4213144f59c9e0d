// Members that work on the viewer: the view mode and its zoom, the image's origin,
// panning, cursors, the background, scrolling, and the arrival of scanned pages.
#include "ParvexCtrl.h"

#include "ScribbleView.h"

// Forwards the control's viewer properties and methods to the viewer that GetViewer finds; most of
// them do nothing, or return 0 or the stored value, when there is none. Setters mark the control
// modified and keep their own copy, so getters such as GetView or GetEnablePanning answer from the
// control while the viewer gets the value only when it exists. Several members act only in run
// mode, as AmbientUserMode reports it. Scroll requests go through the viewer's CScrollView
// handlers. Scanned pages reach the viewer through HandPageToViewer, and OnScanPageAdded turns the
// message the viewer posts into the EndScan event.
short CParvexCtrl::GetView()
{
    AFX_MANAGE_STATE(AfxGetStaticModuleState());
    return m_view;
}

// Stored only in run mode while an image is shown; leaving mode 10 puts the image back
// at the top left.
void CParvexCtrl::SetView(short value)
{
    AFX_MANAGE_STATE(AfxGetStaticModuleState());
    SetModifiedFlag();
    // Outside run mode the viewer counts as absent, so m_view keeps its old value even though the
    // control is already marked modified.
    CScribbleView* viewer = AmbientUserMode() ? GetViewer() : nullptr;
    if (viewer == nullptr || viewer->m_canvas.m_image == nullptr)
        return;
    // m_lastView holds the mode from before this call. The origin is reset whenever that mode was
    // 10, even when 10 is set again.
    if (m_lastView == 10) {
        viewer->m_originX = 0;
        viewer->m_originY = 0;
    }
    m_view = value;
    viewer->m_viewMode = value;
    m_lastView = value;
    viewer->Invalidate(TRUE);
    // UpdateScrollSizes runs CalcImageRect under the new mode, so in mode 10 it also refreshes the
    // origin and m_viewSize.
    viewer->UpdateScrollSizes();
}

// Mode 10 sets the viewer's factor as it fits the image: the getter reads it from there.
double CParvexCtrl::GetViewSize()
{
    AFX_MANAGE_STATE(AfxGetStaticModuleState());
    // In design mode, or with no frame, the getter reads 0 rather than the stored factor.
    if (!AmbientUserMode() || m_frame == nullptr)
        return 0.0;
    // When there is no viewer, the factor last stored or read is returned.
    if (CScribbleView* viewer = GetViewer())
        m_viewSize = viewer->m_viewSize;
    return m_viewSize;
}

void CParvexCtrl::SetViewSize(double value)
{
    AFX_MANAGE_STATE(AfxGetStaticModuleState());
    if (!AmbientUserMode())
        return;
    SetModifiedFlag();
    CScribbleView* viewer = GetViewer();
    if (viewer == nullptr)
        return;
    // In mode 10 the next CalcImageRect overwrites this factor with the fitted one.
    m_viewSize = value;
    viewer->m_viewSize = value;
    viewer->UpdateScrollSizes();
    viewer->Invalidate(TRUE);
}

long CParvexCtrl::GetFileLeft()
{
    AFX_MANAGE_STATE(AfxGetStaticModuleState());
    CScribbleView* viewer = AmbientUserMode() ? GetViewer() : nullptr;
    // In design mode the getter reads 0, whatever origin the viewer holds.
    return viewer != nullptr ? viewer->m_originX : 0;
}

// The next paint places the image there.
void CParvexCtrl::SetFileLeft(long value)
{
    AFX_MANAGE_STATE(AfxGetStaticModuleState());
    SetModifiedFlag();
    // Unlike the getter, this writes the origin in design mode too, and it makes no scroll-size
    // update.
    if (CScribbleView* viewer = GetViewer())
        viewer->m_originX = value;
}

long CParvexCtrl::GetFileTop()
{
    AFX_MANAGE_STATE(AfxGetStaticModuleState());
    CScribbleView* viewer = AmbientUserMode() ? GetViewer() : nullptr;
    return viewer != nullptr ? viewer->m_originY : 0;
}

void CParvexCtrl::SetFileTop(long value)
{
    AFX_MANAGE_STATE(AfxGetStaticModuleState());
    SetModifiedFlag();
    if (CScribbleView* viewer = GetViewer())
        viewer->m_originY = value;
}

BOOL CParvexCtrl::GetEnablePanning()
{
    AFX_MANAGE_STATE(AfxGetStaticModuleState());
    return m_enablePanning;
}

void CParvexCtrl::SetEnablePanning(BOOL value)
{
    AFX_MANAGE_STATE(AfxGetStaticModuleState());
    SetModifiedFlag();
    m_enablePanning = value;
    // The control keeps the value even when there is no viewer. The notification goes out in every
    // mode, while the cursor properties notify only in design mode.
    if (CScribbleView* viewer = GetViewer())
        viewer->m_panningEnabled = value;
    NotifyBound(dispidEnablePanning, BoundNotify::Always);
}

BSTR CParvexCtrl::GetCursorFileName()
{
    AFX_MANAGE_STATE(AfxGetStaticModuleState());
    return m_cursorFileName.AllocSysString();
}

void CParvexCtrl::SetCursorFileName(LPCTSTR value)
{
    AFX_MANAGE_STATE(AfxGetStaticModuleState());
    SetModifiedFlag();
    m_cursorFileName = value;
    // In design mode only the control keeps the name; the viewer gets it only in run mode.
    if (CScribbleView* viewer = AmbientUserMode() ? GetViewer() : nullptr)
        viewer->m_cursorFileName = m_cursorFileName;
    NotifyBound(dispidCursorFileName, BoundNotify::InDesignMode);
}

BOOL CParvexCtrl::GetShowCustomCursor()
{
    AFX_MANAGE_STATE(AfxGetStaticModuleState());
    return m_showCustomCursor;
}

void CParvexCtrl::SetShowCustomCursor(BOOL value)
{
    AFX_MANAGE_STATE(AfxGetStaticModuleState());
    SetModifiedFlag();
    m_showCustomCursor = value;
    if (CScribbleView* viewer = GetViewer())
        viewer->m_showCustomCursor = value;
    NotifyBound(dispidShowCustomCursor, BoundNotify::InDesignMode);
}

BSTR CParvexCtrl::GetGrabScrollCursorFileName()
{
    AFX_MANAGE_STATE(AfxGetStaticModuleState());
    return m_grabScrollCursorFileName.AllocSysString();
}

// The viewer's grab cursor follows the name, once the window has loaded one.
void CParvexCtrl::SetGrabScrollCursorFileName(LPCTSTR value)
{
    AFX_MANAGE_STATE(AfxGetStaticModuleState());
    SetModifiedFlag();
    m_grabScrollCursorFileName = value;
    CScribbleView* viewer = AmbientUserMode() ? GetViewer() : nullptr;
    if (viewer == nullptr)
        return;
    // The old handle is destroyed first, and the field then takes whatever LoadGrabCursor returns
    // for the new name.
    if (viewer->m_grabCursor != nullptr) {
        ::DestroyCursor(viewer->m_grabCursor);
        viewer->m_grabCursor = LoadGrabCursor(m_grabScrollCursorFileName);
    }
    viewer->Invalidate(TRUE);
}

void CParvexCtrl::Redraw()
{
    AFX_MANAGE_STATE(AfxGetStaticModuleState());
    if (CScribbleView* viewer = GetViewer())
        viewer->Invalidate(TRUE);
}

void CParvexCtrl::SetBackgroundColor(OLE_COLOR bgColor)
{
    AFX_MANAGE_STATE(AfxGetStaticModuleState());
    if (CScribbleView* viewer = GetViewer()) {
        // ColorChannels splits the OLE colour into the red, green and blue that OnEraseBkgnd
        // paints around the image and that RotateAt hands to the canvas.
        viewer->m_backgroundColor = ColorChannels(bgColor);
        viewer->Invalidate(TRUE);
    }
}

short CParvexCtrl::GetHorzScrollBarPos()
{
    AFX_MANAGE_STATE(AfxGetStaticModuleState());
    CScribbleView* viewer = GetViewer();
    // The scroll position in device pixels, narrowed to the short that the property returns.
    return viewer != nullptr ? static_cast<short>(viewer->GetDeviceScrollPosition().x) : 0;
}

short CParvexCtrl::GetVertScrollBarPos()
{
    AFX_MANAGE_STATE(AfxGetStaticModuleState());
    CScribbleView* viewer = GetViewer();
    return viewer != nullptr ? static_cast<short>(viewer->GetDeviceScrollPosition().y) : 0;
}

// As a scroll-bar message would: the code, position 0, no scroll-bar control.
void CParvexCtrl::HScroll(short iSBCode)
{
    AFX_MANAGE_STATE(AfxGetStaticModuleState());
    if (CScribbleView* viewer = GetViewer())
        viewer->OnHScroll(static_cast<UINT>(iSBCode), 0, nullptr);
}

void CParvexCtrl::VScroll(short iSBCode)
{
    AFX_MANAGE_STATE(AfxGetStaticModuleState());
    if (CScribbleView* viewer = GetViewer())
        viewer->OnVScroll(static_cast<UINT>(iSBCode), 0, nullptr);
}

void CParvexCtrl::SetScrollBarPos(long x, long y)
{
    AFX_MANAGE_STATE(AfxGetStaticModuleState());
    // The point is in the logical units of the MM_TEXT mapping that UpdateScrollSizes sets, which
    // are pixels of the scrolled area.
    if (CScribbleView* viewer = GetViewer())
        viewer->ScrollToPosition(CPoint(x, y));
}

// The viewer posts this once it has added a scanned page to the page list.
LRESULT CParvexCtrl::OnScanPageAdded(WPARAM, LPARAM)
{
    // The event fires once for each page added, so a host sees EndScan for every page of a batch.
    FireEndScan();
    return 0;
}

#ifdef SCANNER_PAGE_INTAKE_MEMBER
void CParvexCtrl::QueuePageFile(LPCTSTR strFileName)
{
    AFX_MANAGE_STATE(AfxGetStaticModuleState());
    // The file goes in with no pixels in memory, so the viewer reads the file itself.
    HandPageToViewer(strFileName);
}
#endif

BOOL CParvexCtrl::HandPageToViewer(const CString& path, Gdiplus::Bitmap* pixels, CPageFileHold* waiting)
{
    CScribbleView* viewer = GetViewer();
    if (viewer != nullptr && viewer->TakeInPage(path, pixels))
        return TRUE;
    // The page did not join the list, either because there is no viewer or because TakeInPage
    // refused it. The pixels are freed here, and the file goes to DeleteHeldPageFile with the
    // caller's hold, or with an empty hold when the caller passed none.
    delete pixels;
    CPageFileHold none;
    DeleteHeldPageFile(waiting != nullptr ? *waiting : none, static_cast<LPCSTR>(path));
    return FALSE;
}
