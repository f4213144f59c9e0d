// Members whose behaviour belongs to the viewer, the page list and the output.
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

SCANNER_STORED_STRING_PROPERTY(FileName, m_fileName, Never)
SCANNER_STORED_PROPERTY(JPEGQuality, short, m_jpegQuality, InDesignMode)
SCANNER_STORED_PROPERTY(OutputGrayScale, BOOL, m_outputGrayScale, InDesignMode)
SCANNER_STORED_PROPERTY(TIFCompression, short, m_tifCompression, InDesignMode)
SCANNER_STORED_PROPERTY(Xdpi, short, m_xdpi, Always)
SCANNER_STORED_PROPERTY(Ydpi, short, m_ydpi, Always)
SCANNER_STORED_PROPERTY(PDFUseJPEGCompression, BOOL, m_pdfUseJPEGCompression, Always)
SCANNER_STORED_PROPERTY(PDFJPEGQuality, short, m_pdfJPEGQuality, Always)
SCANNER_STORED_PROPERTY(PDFOutputPDFA, BOOL, m_pdfOutputPDFA, Always)
SCANNER_STORED_STRING_PROPERTY(PDFAuthor, m_pdfAuthor, InDesignMode)
SCANNER_STORED_STRING_PROPERTY(PDFCreator, m_pdfCreator, InDesignMode)
SCANNER_STORED_STRING_PROPERTY(PDFPaperSize, m_pdfPaperSize, InDesignMode)
SCANNER_STORED_PROPERTY(PDFRenderDPIX, short, m_pdfRenderDPIX, InDesignMode)
SCANNER_STORED_PROPERTY(PDFRenderDPIY, short, m_pdfRenderDPIY, InDesignMode)
SCANNER_STORED_STRING_PROPERTY(PDFSubject, m_pdfSubject, InDesignMode)
SCANNER_STORED_STRING_PROPERTY(PDFTitle, m_pdfTitle, InDesignMode)
SCANNER_STORED_STRING_PROPERTY(PDFKeyword, m_pdfKeyword, InDesignMode)
SCANNER_STORED_STRING_PROPERTY(PDFProducer, m_pdfProducer, InDesignMode)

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

BOOL CParvexCtrl::SaveAllPage2TIF(LPCTSTR, BOOL, short)
{
    AFX_MANAGE_STATE(AfxGetStaticModuleState());
    return FALSE;
}

BOOL CParvexCtrl::SaveAllPage2PDF(LPCTSTR, BOOL, short)
{
    AFX_MANAGE_STATE(AfxGetStaticModuleState());
    return FALSE;
}

long CParvexCtrl::PDFAddFont(LPCTSTR, BOOL, BOOL)
{
    AFX_MANAGE_STATE(AfxGetStaticModuleState());
    return 0;
}

long CParvexCtrl::PDFAddImageFromFile(LPCTSTR)
{
    AFX_MANAGE_STATE(AfxGetStaticModuleState());
    return 0;
}

long CParvexCtrl::PDFAddImageFromFile2(LPCTSTR, short, short, short, short)
{
    AFX_MANAGE_STATE(AfxGetStaticModuleState());
    return 0;
}

BOOL CParvexCtrl::PDFDrawFillRectangle(long, long, long, long, long, short, short, short, short)
{
    AFX_MANAGE_STATE(AfxGetStaticModuleState());
    return FALSE;
}

BOOL CParvexCtrl::PDFDrawImage(long, long, long, long, double, double)
{
    AFX_MANAGE_STATE(AfxGetStaticModuleState());
    return FALSE;
}

BOOL CParvexCtrl::PDFDrawLine(long, long, long, long, long, short, short, short, short)
{
    AFX_MANAGE_STATE(AfxGetStaticModuleState());
    return FALSE;
}

BOOL CParvexCtrl::PDFDrawRectangle(long, long, long, long, long, short, short, short, short)
{
    AFX_MANAGE_STATE(AfxGetStaticModuleState());
    return FALSE;
}

BOOL CParvexCtrl::PDFDrawText(long, long, long, LPCTSTR, long, short, short)
{
    AFX_MANAGE_STATE(AfxGetStaticModuleState());
    return FALSE;
}

BOOL CParvexCtrl::PDFDrawTextAlign(long, long, long, LPCTSTR, long, short, short)
{
    AFX_MANAGE_STATE(AfxGetStaticModuleState());
    return FALSE;
}

BOOL CParvexCtrl::PDFEmbedFont(long)
{
    AFX_MANAGE_STATE(AfxGetStaticModuleState());
    return FALSE;
}

void CParvexCtrl::PDFInitAnnotation()
{
    AFX_MANAGE_STATE(AfxGetStaticModuleState());
}

void CParvexCtrl::PDFSetEncryption128bit(BOOL, BOOL, BOOL, BOOL, BOOL, BOOL, BOOL, BOOL)
{
    AFX_MANAGE_STATE(AfxGetStaticModuleState());
}

void CParvexCtrl::PDFSetEncryption40bit(BOOL, BOOL, BOOL, BOOL)
{
    AFX_MANAGE_STATE(AfxGetStaticModuleState());
}

void CParvexCtrl::PDFSetPassword(LPCTSTR, LPCTSTR)
{
    AFX_MANAGE_STATE(AfxGetStaticModuleState());
}

BOOL CParvexCtrl::PDFSetTextColor(short, short, short)
{
    AFX_MANAGE_STATE(AfxGetStaticModuleState());
    return FALSE;
}
