// Members whose behaviour belongs to transfer, crop, invert and rotate. Until each of
// them works, a method returns its neutral value.
#include "ParvexCtrl.h"

#include "ScribbleView.h"

BOOL CParvexCtrl::Copy2Clipboard()
{
    AFX_MANAGE_STATE(AfxGetStaticModuleState());
    return FALSE;
}

long CParvexCtrl::Copy2HBITMAP()
{
    AFX_MANAGE_STATE(AfxGetStaticModuleState());
    return 0;
}

IPictureDisp* CParvexCtrl::Copy2PictureBox()
{
    AFX_MANAGE_STATE(AfxGetStaticModuleState());
    return nullptr;
}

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

void CParvexCtrl::ImportFromPictureBox(IPictureDisp*)
{
    AFX_MANAGE_STATE(AfxGetStaticModuleState());
}

void CParvexCtrl::InvertColor()
{
    AFX_MANAGE_STATE(AfxGetStaticModuleState());
}

BOOL CParvexCtrl::PasteFromClipboard()
{
    AFX_MANAGE_STATE(AfxGetStaticModuleState());
    return FALSE;
}

BOOL CParvexCtrl::ReadBinary(IUnknown*)
{
    AFX_MANAGE_STATE(AfxGetStaticModuleState());
    return FALSE;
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

BOOL CParvexCtrl::WriteBinary(IUnknown*)
{
    AFX_MANAGE_STATE(AfxGetStaticModuleState());
    return FALSE;
}
