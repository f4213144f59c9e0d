// The settings a PDF save reads: document information, JPEG compression, the converter
// road, paper size, the render resolutions of document pages, the output passwords and
// RC4 encryption. A put marks the control modified and notifies before it stores, so a
// property sink that reads back during the notification still sees the old value.
#include "ParvexCtrl.h"
#include "DebugLine.h"

#include <string>

namespace {

// The text in the ANSI code page; false when a character has no equivalent there, so
// that the conversion's default character stood in for it. Under a UTF-8 code page
// nothing is lost, and the conversion takes no default-character flag.
bool NarrowPassword(LPCOLESTR wide, CString& ansi)
{
    ansi.Empty();
    if (wide == nullptr || *wide == L'\0')
        return true;
    const bool utf8 = ::GetACP() == CP_UTF8;
    const DWORD flags = utf8 ? 0 : WC_NO_BEST_FIT_CHARS;
    BOOL usedDefault = FALSE;
    BOOL* lost = utf8 ? nullptr : &usedDefault;
    const int size = ::WideCharToMultiByte(CP_ACP, flags, wide, -1, nullptr, 0, nullptr, lost);
    if (size <= 0)
        return false;
    std::string bytes(static_cast<size_t>(size), '\0');
    ::WideCharToMultiByte(CP_ACP, flags, wide, -1, &bytes[0], size, nullptr, lost);
    ansi = bytes.c_str();
    return usedDefault == FALSE;
}

} // namespace

BOOL CParvexCtrl::GetPDFUseJPEGCompression()
{
    AFX_MANAGE_STATE(AfxGetStaticModuleState());
    return m_pdfUseJPEGCompression;
}

void CParvexCtrl::SetPDFUseJPEGCompression(BOOL value)
{
    AFX_MANAGE_STATE(AfxGetStaticModuleState());
    SetModifiedFlag();
    NotifyBound(dispidPDFUseJPEGCompression, BoundNotify::Always);
    m_pdfUseJPEGCompression = value;
}

short CParvexCtrl::GetPDFJPEGQuality()
{
    AFX_MANAGE_STATE(AfxGetStaticModuleState());
    return m_pdfJPEGQuality;
}

void CParvexCtrl::SetPDFJPEGQuality(short value)
{
    AFX_MANAGE_STATE(AfxGetStaticModuleState());
    SetModifiedFlag();
    NotifyBound(dispidPDFJPEGQuality, BoundNotify::Always);
    m_pdfJPEGQuality = value;
}

BOOL CParvexCtrl::GetPDFOutputPDFA()
{
    AFX_MANAGE_STATE(AfxGetStaticModuleState());
    return m_pdfOutputPDFA;
}

void CParvexCtrl::SetPDFOutputPDFA(BOOL value)
{
    AFX_MANAGE_STATE(AfxGetStaticModuleState());
    SetModifiedFlag();
    NotifyBound(dispidPDFOutputPDFA, BoundNotify::Always);
    m_pdfOutputPDFA = value;
}

// The document-information and paper-size puts notify only in design mode.
void CParvexCtrl::PutPdfText(CString& stored, LPCTSTR value, DISPID dispid)
{
    SetModifiedFlag();
    NotifyBound(dispid, BoundNotify::InDesignMode);
    stored = value;
}

BSTR CParvexCtrl::GetPDFCreator()
{
    AFX_MANAGE_STATE(AfxGetStaticModuleState());
    return m_pdfCreator.AllocSysString();
}

void CParvexCtrl::SetPDFCreator(LPCTSTR value)
{
    AFX_MANAGE_STATE(AfxGetStaticModuleState());
    PutPdfText(m_pdfCreator, value, dispidPDFCreator);
}

BSTR CParvexCtrl::GetPDFAuthor()
{
    AFX_MANAGE_STATE(AfxGetStaticModuleState());
    return m_pdfAuthor.AllocSysString();
}

void CParvexCtrl::SetPDFAuthor(LPCTSTR value)
{
    AFX_MANAGE_STATE(AfxGetStaticModuleState());
    PutPdfText(m_pdfAuthor, value, dispidPDFAuthor);
}

BSTR CParvexCtrl::GetPDFProducer()
{
    AFX_MANAGE_STATE(AfxGetStaticModuleState());
    return m_pdfProducer.AllocSysString();
}

void CParvexCtrl::SetPDFProducer(LPCTSTR value)
{
    AFX_MANAGE_STATE(AfxGetStaticModuleState());
    PutPdfText(m_pdfProducer, value, dispidPDFProducer);
}

BSTR CParvexCtrl::GetPDFTitle()
{
    AFX_MANAGE_STATE(AfxGetStaticModuleState());
    return m_pdfTitle.AllocSysString();
}

void CParvexCtrl::SetPDFTitle(LPCTSTR value)
{
    AFX_MANAGE_STATE(AfxGetStaticModuleState());
    PutPdfText(m_pdfTitle, value, dispidPDFTitle);
}

BSTR CParvexCtrl::GetPDFSubject()
{
    AFX_MANAGE_STATE(AfxGetStaticModuleState());
    return m_pdfSubject.AllocSysString();
}

void CParvexCtrl::SetPDFSubject(LPCTSTR value)
{
    AFX_MANAGE_STATE(AfxGetStaticModuleState());
    PutPdfText(m_pdfSubject, value, dispidPDFSubject);
}

BSTR CParvexCtrl::GetPDFKeyword()
{
    AFX_MANAGE_STATE(AfxGetStaticModuleState());
    return m_pdfKeyword.AllocSysString();
}

void CParvexCtrl::SetPDFKeyword(LPCTSTR value)
{
    AFX_MANAGE_STATE(AfxGetStaticModuleState());
    PutPdfText(m_pdfKeyword, value, dispidPDFKeyword);
}

BSTR CParvexCtrl::GetPDFPaperSize()
{
    AFX_MANAGE_STATE(AfxGetStaticModuleState());
    return m_pdfPaperSize.AllocSysString();
}

void CParvexCtrl::SetPDFPaperSize(LPCTSTR value)
{
    AFX_MANAGE_STATE(AfxGetStaticModuleState());
    PutPdfText(m_pdfPaperSize, value, dispidPDFPaperSize);
}

short CParvexCtrl::GetPDFRenderDPIX()
{
    AFX_MANAGE_STATE(AfxGetStaticModuleState());
    return m_pdfRenderDPIX;
}

void CParvexCtrl::SetPDFRenderDPIX(short value)
{
    AFX_MANAGE_STATE(AfxGetStaticModuleState());
    SetModifiedFlag();
    NotifyBound(dispidPDFRenderDPIX, BoundNotify::InDesignMode);
    m_pdfRenderDPIX = value;
}

short CParvexCtrl::GetPDFRenderDPIY()
{
    AFX_MANAGE_STATE(AfxGetStaticModuleState());
    return m_pdfRenderDPIY;
}

// Stored only: the document reader renders at one resolution for both axes.
void CParvexCtrl::SetPDFRenderDPIY(short value)
{
    AFX_MANAGE_STATE(AfxGetStaticModuleState());
    SetModifiedFlag();
    NotifyBound(dispidPDFRenderDPIY, BoundNotify::InDesignMode);
    m_pdfRenderDPIY = value;
}

// Two empty passwords disarm 40-bit encryption only; an armed 128-bit setting stays.
// The passwords leave UTF-16 here: a character the ANSI code page lacks is noted, never
// replaced unseen.
void CParvexCtrl::PDFSetPassword(LPCOLESTR strOwnerPassword, LPCOLESTR strUserPassword)
{
    AFX_MANAGE_STATE(AfxGetStaticModuleState());
    const bool ownerKept = NarrowPassword(strOwnerPassword, m_pdfOutputOwnerPassword);
    const bool userKept = NarrowPassword(strUserPassword, m_pdfOutputUserPassword);
    m_pdfOutputPasswordLost = ownerKept && userKept ? FALSE : TRUE;
    if (m_pdfOutputPasswordLost)
        DebugLine("PDFSetPassword", "a password holds a character the ANSI code page lacks; PDF saves fail until "
                                    "the passwords are set again");
    if (m_pdfOutputOwnerPassword.IsEmpty() && m_pdfOutputUserPassword.IsEmpty())
        m_rc4Encryption40 = FALSE;
}

void CParvexCtrl::PDFSetEncryption40bit(BOOL bEnablePrinting, BOOL bEnableEditing, BOOL bEnableExtraction,
                                        BOOL bEnableModifyAnnotations)
{
    AFX_MANAGE_STATE(AfxGetStaticModuleState());
    m_rc4Permissions40[0] = bEnablePrinting;
    m_rc4Permissions40[1] = bEnableEditing;
    m_rc4Permissions40[2] = bEnableExtraction;
    m_rc4Permissions40[3] = bEnableModifyAnnotations;
    m_rc4Encryption40 = TRUE;
    m_rc4Encryption128 = FALSE;
}

void CParvexCtrl::PDFSetEncryption128bit(BOOL bEnablePrinting, BOOL bEnableHiQualityPrinting, BOOL bEnableEditing,
                                         BOOL bEnableExtraction, BOOL bEnableModifyAnnotations,
                                         BOOL bEnableFillForms, BOOL bEnableExtractionText,
                                         BOOL bEnableAssemblyDocument)
{
    AFX_MANAGE_STATE(AfxGetStaticModuleState());
    m_rc4Permissions128[0] = bEnablePrinting;
    m_rc4Permissions128[1] = bEnableHiQualityPrinting;
    m_rc4Permissions128[2] = bEnableEditing;
    m_rc4Permissions128[3] = bEnableExtraction;
    m_rc4Permissions128[4] = bEnableModifyAnnotations;
    m_rc4Permissions128[5] = bEnableFillForms;
    m_rc4Permissions128[6] = bEnableExtractionText;
    m_rc4Permissions128[7] = bEnableAssemblyDocument;
    m_rc4Encryption128 = TRUE;
    m_rc4Encryption40 = FALSE;
}
