// Members that work on the viewer's image canvas: the text overlay, the turned, rotated
// and mirrored views of the current page, and the size of the shown image.
#include "ParvexCtrl.h"

#include "ScribbleView.h"

// The canvas of the viewer, NULL without one.
CImageCanvas* CParvexCtrl::GetCanvas() const
{
    CScribbleView* viewer = GetViewer();
    return viewer != nullptr ? &viewer->m_canvas : nullptr;
}

// Applies a change to the canvas and repaints; without a viewer nothing happens.
template <class Change>
void CParvexCtrl::ChangeCanvas(Change change)
{
    if (CImageCanvas* canvas = GetCanvas()) {
        change(*canvas);
        GetViewer()->Invalidate(TRUE);
    }
}

void CParvexCtrl::DrawText(short iXPos, short iYPos, LPCTSTR strText)
{
    AFX_MANAGE_STATE(AfxGetStaticModuleState());
    ChangeCanvas([&](CImageCanvas& canvas) {
        canvas.m_textOffsetX = iXPos;
        canvas.m_textOffsetY = iYPos;
        canvas.SetText(strText);
    });
}

void CParvexCtrl::SetHashBrushValue(short iBrushStyle, OLE_COLOR clrForeColor, OLE_COLOR clrBackColor)
{
    AFX_MANAGE_STATE(AfxGetStaticModuleState());
    ChangeCanvas([&](CImageCanvas& canvas) {
        canvas.m_hatchStyle = iBrushStyle;
        canvas.m_hatchForeColor = ColorChannels(clrForeColor);
        canvas.m_hatchBackColor = ColorChannels(clrBackColor);
    });
}

void CParvexCtrl::SetOutlineTextBackColor(OLE_COLOR clrBack)
{
    AFX_MANAGE_STATE(AfxGetStaticModuleState());
    ChangeCanvas([&](CImageCanvas& canvas) {
        canvas.m_outlineFillColor = ColorChannels(clrBack);
    });
}

void CParvexCtrl::SetOutlineTextBorderColor(OLE_COLOR clrBorder)
{
    AFX_MANAGE_STATE(AfxGetStaticModuleState());
    ChangeCanvas([&](CImageCanvas& canvas) {
        canvas.m_outlineColor = ColorChannels(clrBorder);
    });
}

void CParvexCtrl::SetTextureBrushImage(LPCTSTR strImage)
{
    AFX_MANAGE_STATE(AfxGetStaticModuleState());
    ChangeCanvas([&](CImageCanvas& canvas) {
        canvas.SetTextureFile(strImage);
    });
}

BOOL CParvexCtrl::GetShowText()
{
    AFX_MANAGE_STATE(AfxGetStaticModuleState());
    return m_showText;
}

void CParvexCtrl::SetShowText(BOOL value)
{
    AFX_MANAGE_STATE(AfxGetStaticModuleState());
    SetModifiedFlag();
    m_showText = value;
    ChangeCanvas([&](CImageCanvas& canvas) { canvas.m_showText = value; });
    NotifyBound(dispidShowText, BoundNotify::Always);
}

OLE_COLOR CParvexCtrl::GetTextColor()
{
    AFX_MANAGE_STATE(AfxGetStaticModuleState());
    return m_textColor;
}

void CParvexCtrl::SetTextColor(OLE_COLOR value)
{
    AFX_MANAGE_STATE(AfxGetStaticModuleState());
    SetModifiedFlag();
    m_textColor = value;
    ChangeCanvas([&](CImageCanvas& canvas) { canvas.m_textColor = value; });
    NotifyBound(dispidTextColor, BoundNotify::Always);
}

// The control keeps the name whole; the canvas draws with at most 259 bytes of it.
BSTR CParvexCtrl::GetTextFontName()
{
    AFX_MANAGE_STATE(AfxGetStaticModuleState());
    return m_textFontName.AllocSysString();
}

void CParvexCtrl::SetTextFontName(LPCTSTR value)
{
    AFX_MANAGE_STATE(AfxGetStaticModuleState());
    SetModifiedFlag();
    m_textFontName = value;
    ChangeCanvas([&](CImageCanvas& canvas) { canvas.SetFontFace(value); });
    NotifyBound(dispidTextFontName, BoundNotify::Always);
}

short CParvexCtrl::GetTextFontSize()
{
    AFX_MANAGE_STATE(AfxGetStaticModuleState());
    return static_cast<short>(m_textFontSize);
}

void CParvexCtrl::SetTextFontSize(short value)
{
    AFX_MANAGE_STATE(AfxGetStaticModuleState());
    SetModifiedFlag();
    m_textFontSize = value;
    ChangeCanvas([&](CImageCanvas& canvas) { canvas.m_fontSize = value; });
    NotifyBound(dispidTextFontSize, BoundNotify::Always);
}

short CParvexCtrl::GetTextFontStyle()
{
    AFX_MANAGE_STATE(AfxGetStaticModuleState());
    return static_cast<short>(m_textFontStyle);
}

// Stored only while the viewer's frame exists: in design mode the value read stays.
void CParvexCtrl::SetTextFontStyle(short value)
{
    AFX_MANAGE_STATE(AfxGetStaticModuleState());
    SetModifiedFlag();
    if (m_frame != nullptr)
        m_textFontStyle = value;
    ChangeCanvas([&](CImageCanvas& canvas) { canvas.m_fontStyle = value; });
    NotifyBound(dispidTextFontStyle, BoundNotify::Always);
}

short CParvexCtrl::GetTextStyle()
{
    AFX_MANAGE_STATE(AfxGetStaticModuleState());
    return m_textStyle;
}

void CParvexCtrl::SetTextStyle(short value)
{
    AFX_MANAGE_STATE(AfxGetStaticModuleState());
    SetModifiedFlag();
    m_textStyle = value;
    ChangeCanvas([&](CImageCanvas& canvas) { canvas.m_textStyle = value; });
    NotifyBound(dispidTextStyle, BoundNotify::Always);
}

void CParvexCtrl::RotateAt(double iAngle)
{
    AFX_MANAGE_STATE(AfxGetStaticModuleState());
    CScribbleView* viewer = GetViewer();
    if (viewer == nullptr)
        return;
    viewer->RotateAt(iAngle);
    viewer->UpdateScrollSizes();
    viewer->Invalidate(TRUE);
}

// Rotations add up on the canvas image until the page is shown afresh; the page and the
// page bitmap stay as they are.
void CParvexCtrl::RotateCanvasImage(Gdiplus::RotateFlipType rotation, bool updateNow)
{
    CScribbleView* viewer = GetViewer();
    if (viewer == nullptr)
        return;
    if (viewer->m_canvas.m_image != nullptr && rotation != Gdiplus::RotateNoneFlipNone)
        viewer->m_canvas.m_image->RotateFlip(rotation);
    viewer->UpdateScrollSizes();
    viewer->Invalidate(TRUE);
    if (updateNow)
        viewer->UpdateWindow();
}

// Codes 0 to 10 turn or mirror; any other lays the view out again only.
void CParvexCtrl::Rotate(short iValue)
{
    AFX_MANAGE_STATE(AfxGetStaticModuleState());
    static const Gdiplus::RotateFlipType rotations[] = {
        Gdiplus::Rotate90FlipNone,  Gdiplus::Rotate180FlipNone, Gdiplus::Rotate270FlipNone, Gdiplus::RotateNoneFlipX,
        Gdiplus::Rotate90FlipX,     Gdiplus::Rotate180FlipX,    Gdiplus::Rotate270FlipX,    Gdiplus::Rotate180FlipX,
        Gdiplus::Rotate270FlipX,    Gdiplus::RotateNoneFlipX,   Gdiplus::Rotate90FlipX,
    };
    const bool known = iValue >= 0 && iValue < static_cast<short>(sizeof(rotations) / sizeof(rotations[0]));
    RotateCanvasImage(known ? rotations[iValue] : Gdiplus::RotateNoneFlipNone, false);
}

void CParvexCtrl::Rotate90()
{
    AFX_MANAGE_STATE(AfxGetStaticModuleState());
    RotateCanvasImage(Gdiplus::Rotate90FlipNone, true);
}

void CParvexCtrl::Rotate180()
{
    AFX_MANAGE_STATE(AfxGetStaticModuleState());
    RotateCanvasImage(Gdiplus::Rotate180FlipNone, false);
}

void CParvexCtrl::Rotate270()
{
    AFX_MANAGE_STATE(AfxGetStaticModuleState());
    RotateCanvasImage(Gdiplus::Rotate270FlipNone, false);
}

// The overlay stays in pixels of the export, whatever the export's scale.
void CParvexCtrl::RenderOverlayForExport(Gdiplus::Graphics& graphics, int width, int height)
{
    CImageCanvas* canvas = GetCanvas();
    if (canvas == nullptr || !canvas->m_showText)
        return;
    const RECT rect = {0, 0, width, height};
    canvas->DrawOverlayText(graphics, rect);
}

// The size of the image the viewer shows, in run mode; 0 without one.
short CParvexCtrl::GetFileWidth()
{
    AFX_MANAGE_STATE(AfxGetStaticModuleState());
    CImageCanvas* canvas = AmbientUserMode() ? GetCanvas() : nullptr;
    return canvas != nullptr ? static_cast<short>(canvas->GetImageSize().cx) : 0;
}

short CParvexCtrl::GetFileHeight()
{
    AFX_MANAGE_STATE(AfxGetStaticModuleState());
    CImageCanvas* canvas = AmbientUserMode() ? GetCanvas() : nullptr;
    return canvas != nullptr ? static_cast<short>(canvas->GetImageSize().cy) : 0;
}
