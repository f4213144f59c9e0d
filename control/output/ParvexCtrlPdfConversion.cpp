// One TIFF file into one PDF file with the PDF settings, through the converter class
// (PDF/A-1b) or the C functions. Both roads take the passwords and the armed RC4
// encryption; every string goes to the converter in the ANSI code page or widened from it.
// A password that lost characters on its way into the code page fails the conversion.
#include "ParvexCtrl.h"

#include "DebugLine.h"

#include "TIFF2PDFConverter.h"
#include "omviratiff2pdf.h"

namespace {

// The creation date the converter stamps: the time of the conversion.
const long long kCreatedNow = 0;

// The C functions under the converter class's member names, so that both roads make one
// request of passwords and encryption.
struct CLibrarySecurity
{
    void SetEncryptionPasswords(const char* owner, const char* user) { ::SetEncryptionPasswords(owner, user); }
    void SetEncryptionRC4_40bit(bool a, bool b, bool c, bool d) { ::SetEncryptionRC4_40bit(a, b, c, d); }
    void SetEncryptionRC4_128bit(bool a, bool b, bool c, bool d, bool e, bool f, bool g, bool h)
    {
        ::SetEncryptionRC4_128bit(a, b, c, d, e, f, g, h);
    }
};

// Either password alone is passed too: it would otherwise be dropped without a word.
template <class Target, class Encryption>
void RequestSecurity(Target& target, const CString& owner, const CString& user, const Encryption& encryption)
{
    if (!owner.IsEmpty() || !user.IsEmpty())
        target.SetEncryptionPasswords(owner, user);
    const bool* p = encryption.permissions;
    if (encryption.bits == 40)
        target.SetEncryptionRC4_40bit(p[0], p[1], p[2], p[3]);
    else if (encryption.bits == 128)
        target.SetEncryptionRC4_128bit(p[0], p[1], p[2], p[3], p[4], p[5], p[6], p[7]);
}

} // namespace

CParvexCtrl::PdfEncryption CParvexCtrl::ArmedPdfEncryption() const
{
    PdfEncryption encryption;
    if (m_rc4Encryption40) {
        encryption.bits = 40;
        for (int i = 0; i < 4; ++i)
            encryption.permissions[i] = m_rc4Permissions40[i] != FALSE;
    } else if (m_rc4Encryption128) {
        encryption.bits = 128;
        for (int i = 0; i < 8; ++i)
            encryption.permissions[i] = m_rc4Permissions128[i] != FALSE;
    }
    return encryption;
}

void CParvexCtrl::DisarmPdfEncryption()
{
    m_rc4Encryption40 = FALSE;
    m_rc4Encryption128 = FALSE;
}

// A failed conversion leaves the encryption armed, so that a retry is encrypted too.
int CParvexCtrl::ConvertTiffToPdf(const CString& tiffPath, const CString& pdfPath)
{
    const PdfEncryption encryption = ArmedPdfEncryption();
    const int result = ConvertTiffToPdfWith(tiffPath, pdfPath, encryption);
    if (result == 1)
        DisarmPdfEncryption();
    return result;
}

int CParvexCtrl::ConvertTiffToPdfWith(const CString& tiffPath, const CString& pdfPath,
                                      const PdfEncryption& encryption)
{
    if (m_pdfOutputPasswordLost) {
        DebugLine("pdf", "\"%s\" is not written: a password lost characters in the ANSI code page",
                  static_cast<LPCSTR>(pdfPath));
        return 0;
    }
    int result = 0;
    // The converter builds its pages in standard containers; running out of memory there
    // is a failed conversion, not an exception across the interface.
    try {
        result = m_pdfOutputPDFA ? ConvertWithConverterClass(tiffPath, pdfPath, encryption)
                                 : ConvertWithFunctions(tiffPath, pdfPath, encryption);
    } catch (...) {
        DebugLineCaught("pdf", "\"%s\" was not converted into \"%s\"", static_cast<LPCSTR>(tiffPath),
                        static_cast<LPCSTR>(pdfPath));
        return 0;
    }
    if (result != 1)
        DebugLine("pdf", "\"%s\" was not converted into \"%s\"", static_cast<LPCSTR>(tiffPath),
                  static_cast<LPCSTR>(pdfPath));
    return result;
}

// The annotation object converts when there is one, so that its queued items are drawn.
int CParvexCtrl::ConvertWithConverterClass(const CString& tiffPath, const CString& pdfPath,
                                           const PdfEncryption& encryption)
{
    TIFF2PDFConverter local;
    TIFF2PDFConverter& converter = m_pdfAnnotation != nullptr ? *m_pdfAnnotation : local;
    if (m_pdfUseJPEGCompression)
        converter.EnableForceJPEGCompression(m_pdfJPEGQuality);
    else
        converter.DsiableForceJPEGCompression();
    RequestSecurity(converter, m_pdfOutputOwnerPassword, m_pdfOutputUserPassword, encryption);
    return converter.TiffToPdf(kTiffToPdfPdfA1b, CA2W(tiffPath), CA2W(pdfPath), CA2W(m_pdfCreator),
                               CA2W(m_pdfAuthor), CA2W(m_pdfProducer), CA2W(m_pdfTitle), CA2W(m_pdfSubject),
                               CA2W(m_pdfKeyword), kCreatedNow);
}

// The library keeps compression and paper size between calls, so each is set every time;
// its encryption holds only for the next TIFF2PDF.
int CParvexCtrl::ConvertWithFunctions(const CString& tiffPath, const CString& pdfPath,
                                      const PdfEncryption& encryption)
{
    if (m_pdfZipCompression)
        EnableZipCompression(true);
    EnableJPEGCompression(m_pdfUseJPEGCompression != FALSE, m_pdfJPEGQuality);
    SetPaperSize(m_pdfPaperSize);
    CLibrarySecurity library;
    RequestSecurity(library, m_pdfOutputOwnerPassword, m_pdfOutputUserPassword, encryption);
    return TIFF2PDF(tiffPath, pdfPath, m_pdfCreator, m_pdfProducer, m_pdfAuthor, m_pdfTitle, m_pdfSubject,
                    m_pdfKeyword);
}
