// The display adjustments, baking the shown image into the current page, and the
// blank-page score.
#include "ParvexCtrl.h"

#include "BlankPageBitmap.h"
#include "ScribbleView.h"

void CParvexCtrl::PutAdjustment(float& stored, float CScribbleView::*applied, double value, DISPID dispid,
                                bool anyViewer, bool updateNow)
{
    SetModifiedFlag();
    stored = static_cast<float>(value);
    NotifyBound(dispid, BoundNotify::InDesignMode);
    CScribbleView* viewer = GetViewer();
    if (viewer == nullptr || (!anyViewer && (!AmbientUserMode() || viewer->m_canvas.m_image == nullptr)))
        return;
    viewer->*applied = stored;
    viewer->ApplyColorAdjustments();
    viewer->Invalidate(FALSE);
    if (updateNow)
        viewer->UpdateWindow();
}

double CParvexCtrl::GetBrightness()
{
    AFX_MANAGE_STATE(AfxGetStaticModuleState());
    return m_brightness;
}

void CParvexCtrl::SetBrightness(double value)
{
    AFX_MANAGE_STATE(AfxGetStaticModuleState());
    PutAdjustment(m_brightness, &CScribbleView::m_brightness, value, dispidBrightness, false, true);
}

double CParvexCtrl::GetContrast()
{
    AFX_MANAGE_STATE(AfxGetStaticModuleState());
    return m_contrast;
}

void CParvexCtrl::SetContrast(double value)
{
    AFX_MANAGE_STATE(AfxGetStaticModuleState());
    PutAdjustment(m_contrast, &CScribbleView::m_contrast, value, dispidContrast, false, false);
}

double CParvexCtrl::GetGamma()
{
    AFX_MANAGE_STATE(AfxGetStaticModuleState());
    return m_gamma;
}

void CParvexCtrl::SetGamma(double value)
{
    AFX_MANAGE_STATE(AfxGetStaticModuleState());
    PutAdjustment(m_gamma, &CScribbleView::m_gamma, value, dispidGamma, false, false);
}

double CParvexCtrl::GetHue()
{
    AFX_MANAGE_STATE(AfxGetStaticModuleState());
    return m_hue;
}

void CParvexCtrl::SetHue(double value)
{
    AFX_MANAGE_STATE(AfxGetStaticModuleState());
    PutAdjustment(m_hue, &CScribbleView::m_hue, value, dispidHue, false, false);
}

double CParvexCtrl::GetSaturation()
{
    AFX_MANAGE_STATE(AfxGetStaticModuleState());
    return m_saturation;
}

// Given to any viewer, also one that shows no image yet; the canvas takes the matrix
// only when it has attributes.
void CParvexCtrl::SetSaturation(double value)
{
    AFX_MANAGE_STATE(AfxGetStaticModuleState());
    PutAdjustment(m_saturation, &CScribbleView::m_saturation, value, dispidSaturation, true, false);
}

// Nothing is repainted: the screen already shows what the page now holds. FALSE
// without a viewer.
BOOL CParvexCtrl::ApplyChange()
{
    AFX_MANAGE_STATE(AfxGetStaticModuleState());
    CScribbleView* viewer = GetViewer();
    return viewer != nullptr ? viewer->ApplyChange() : FALSE;
}

BOOL CParvexCtrl::ComputeBlankPageConfidence()
{
    m_blankPageConfidence = 0.0f;
    CScribbleView* viewer = GetViewer();
    if (viewer == nullptr || viewer->m_pageBitmap == nullptr)
        return FALSE;
    return ScoreBlankPage(*viewer->m_pageBitmap, m_blankPageConfidence);
}

double CParvexCtrl::BlankPageGetConfidence()
{
    AFX_MANAGE_STATE(AfxGetStaticModuleState());
    ComputeBlankPageConfidence();
    return m_blankPageConfidence;
}

// The page bitmap is what is scored, so it is what must be there; without a score the
// page is not called blank.
BOOL CParvexCtrl::BlankPageIsBlank(double iConfidence)
{
    AFX_MANAGE_STATE(AfxGetStaticModuleState());
    return ComputeBlankPageConfidence() && m_blankPageConfidence >= iConfidence;
}
