// The settings a PDF save reads: document information, JPEG compression, the converter
// road, paper size, the render resolutions of document pages, the output passwords and
// RC4 encryption. A put marks the control modified and notifies before it stores, so a
// property sink that reads back during the notification still sees the old value.
#include "ParvexCtrl.h"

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
void CParvexCtrl::PDFSetPassword(LPCTSTR strOwnerPassword, LPCTSTR strUserPassword)
{
    AFX_MANAGE_STATE(AfxGetStaticModuleState());
    m_pdfOutputOwnerPassword = strOwnerPassword;
    m_pdfOutputUserPassword = strUserPassword;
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
