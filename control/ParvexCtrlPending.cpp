// Members whose behaviour belongs to crop, invert and rotate. Until each of them works,
// a method returns its neutral value.
#include "ParvexCtrl.h"

#include "ScribbleView.h"

BOOL CParvexCtrl::Crop()
{
    AFX_MANAGE_STATE(AfxGetStaticModuleState());
    return FALSE;
}

BOOL CParvexCtrl::Crop2Clipboard()
{
    AFX_MANAGE_STATE(AfxGetStaticModuleState());
    return FALSE;
}

long CParvexCtrl::Crop2HBITMAP()
{
    AFX_MANAGE_STATE(AfxGetStaticModuleState());
    return 0;
}

short CParvexCtrl::Crop2ImageFile(LPCTSTR, LPCTSTR)
{
    AFX_MANAGE_STATE(AfxGetStaticModuleState());
    return 0;
}

void CParvexCtrl::InvertColor()
{
    AFX_MANAGE_STATE(AfxGetStaticModuleState());
}

void CParvexCtrl::Rotate(short)
{
    AFX_MANAGE_STATE(AfxGetStaticModuleState());
}

void CParvexCtrl::Rotate180()
{
    AFX_MANAGE_STATE(AfxGetStaticModuleState());
}

void CParvexCtrl::Rotate270()
{
    AFX_MANAGE_STATE(AfxGetStaticModuleState());
}

void CParvexCtrl::Rotate90()
{
    AFX_MANAGE_STATE(AfxGetStaticModuleState());
}
