// Members whose behaviour belongs to image loading, export and transfer.
// Until each of them works, a property keeps the value put (with the modified flag and
// the bound notifications of its rule) and a method returns its neutral value.
#include "ParvexCtrl.h"

#include "ScribbleView.h"

// A property stored in a member: get returns it, put marks the control modified,
// stores and notifies the container by the property's rule.
#define SCANNER_STORED_PROPERTY(Name, Type, member, when) \
    Type CParvexCtrl::Get##Name() \
    { \
        AFX_MANAGE_STATE(AfxGetStaticModuleState()); \
        return static_cast<Type>(member); \
    } \
    void CParvexCtrl::Set##Name(Type value) \
    { \
        AFX_MANAGE_STATE(AfxGetStaticModuleState()); \
        SetModifiedFlag(); \
        member = static_cast<decltype(member)>(value); \
        NotifyBound(dispid##Name, BoundNotify::when); \
    }

#define SCANNER_STORED_STRING_PROPERTY(Name, member, when) \
    BSTR CParvexCtrl::Get##Name() \
    { \
        AFX_MANAGE_STATE(AfxGetStaticModuleState()); \
        return member.AllocSysString(); \
    } \
    void CParvexCtrl::Set##Name(LPCTSTR value) \
    { \
        AFX_MANAGE_STATE(AfxGetStaticModuleState()); \
        SetModifiedFlag(); \
        member = value; \
        NotifyBound(dispid##Name, BoundNotify::when); \
    }

SCANNER_STORED_PROPERTY(JPEGQuality, short, m_jpegQuality, InDesignMode)
SCANNER_STORED_PROPERTY(OutputGrayScale, BOOL, m_outputGrayScale, InDesignMode)

short CParvexCtrl::Save(LPCTSTR, LPCTSTR)
{
    AFX_MANAGE_STATE(AfxGetStaticModuleState());
    return 0;
}

short CParvexCtrl::SaveBySize(LPCTSTR, LPCTSTR, short, short)
{
    AFX_MANAGE_STATE(AfxGetStaticModuleState());
    return 0;
}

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
