// Members whose behaviour belongs to printing, crop, invert and rotate.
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

SCANNER_STORED_PROPERTY(PrintColCount, short, m_printColCount, Always)
SCANNER_STORED_PROPERTY(PrintEndPage, short, m_printEndPage, Always)
SCANNER_STORED_PROPERTY(PrintHorzAlign, short, m_printHorzAlign, Always)
SCANNER_STORED_PROPERTY(PrintMarginX, short, m_printMarginX, Always)
SCANNER_STORED_PROPERTY(PrintMarginY, short, m_printMarginY, Always)
SCANNER_STORED_PROPERTY(PrintOutline, BOOL, m_printOutline, Always)
SCANNER_STORED_PROPERTY(PrintRowCount, short, m_printRowCount, Always)
SCANNER_STORED_PROPERTY(PrintSpaceX, short, m_printSpaceX, Always)
SCANNER_STORED_PROPERTY(PrintSpaceY, short, m_printSpaceY, Always)
SCANNER_STORED_PROPERTY(PrintStartPage, short, m_printStartPage, Always)
SCANNER_STORED_PROPERTY(PrintStretch, BOOL, m_printStretch, Always)
SCANNER_STORED_PROPERTY(PrintVertAlign, short, m_printVertAlign, Always)
SCANNER_STORED_PROPERTY(PrintSetColor, short, m_printSetColor, Always)
SCANNER_STORED_PROPERTY(PrintSetCopies, short, m_printSetCopies, Always)
SCANNER_STORED_PROPERTY(PrintSetCustomPaperHeight, long, m_printSetCustomPaperHeight, Always)
SCANNER_STORED_PROPERTY(PrintSetCustomPaperWidth, long, m_printSetCustomPaperWidth, Always)
SCANNER_STORED_STRING_PROPERTY(PrintSetDocumentName, m_printSetDocumentName, Always)
SCANNER_STORED_PROPERTY(PrintSetDuplex, short, m_printSetDuplex, Always)
SCANNER_STORED_PROPERTY(PrintSetOrientation, short, m_printSetOrientation, Always)
SCANNER_STORED_PROPERTY(PrintSetPaperSize, short, m_printSetPaperSize, Always)
SCANNER_STORED_PROPERTY(PrintSetPaperSource, short, m_printSetPaperSource, Always)
SCANNER_STORED_PROPERTY(PrintSetQuality, short, m_printSetQuality, Always)
SCANNER_STORED_PROPERTY(PrintUseDefaultPreference, BOOL, m_printUseDefaultPreference, Always)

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

short CParvexCtrl::PrintImage(BOOL)
{
    AFX_MANAGE_STATE(AfxGetStaticModuleState());
    return 0;
}

short CParvexCtrl::PrintImage2Printer(LPCTSTR)
{
    AFX_MANAGE_STATE(AfxGetStaticModuleState());
    return 0;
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
