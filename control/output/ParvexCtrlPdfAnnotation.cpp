// The annotation object: a converter object on which the host queues fonts, images,
// text, lines and rectangles for the next PDF save, which also destroys it. Without an
// object the add members give -1 and the draw members FALSE, and nothing is called.
#include "ParvexCtrl.h"

#include "DebugLine.h"

#include "TIFF2PDFConverter.h"

#include <new>

namespace {

// The draw members' TRUE as a VB program's True; PDFDrawRectangle alone answers 1.
const BOOL kDrawn = -1;

// The converter queues items in standard containers: running out of memory there gives
// the member's failure value instead of an exception across the interface.
template <class Queue>
bool Queued(Queue queue)
{
    // The callable runs once, and any exception it throws is logged and becomes false, so the
    // calling draw member answers FALSE.
    try {
        queue();
        return true;
    } catch (...) {
        DebugLineCaught("pdf", "a drawing is not queued");
        return false;
    }
}

// Passes on the converter's own id. A thrown exception becomes -1, the same value the add members
// give when there is no object.
template <class Add>
long AddedId(Add add)
{
    try {
        return add();
    } catch (...) {
        DebugLineCaught("pdf", "an item is not added");
        return -1;
    }
}

// True when FindFirstFileA matches an entry for path; the search handle is closed again before
// returning.
bool FileFound(LPCTSTR path)
{
    WIN32_FIND_DATAA entry;
    HANDLE search = ::FindFirstFileA(path, &entry);
    if (search == INVALID_HANDLE_VALUE)
        return false;
    ::FindClose(search);
    return true;
}

} // namespace

// Deleting a null pointer does nothing, so this may run with no object. Resetting to nullptr sends
// every later member down its no-object path until PDFInitAnnotation runs again.
void CParvexCtrl::DeletePdfAnnotation()
{
    delete m_pdfAnnotation;
    m_pdfAnnotation = nullptr;
}

// Discards the earlier object with what was queued on it; a failed allocation leaves none.
void CParvexCtrl::PDFInitAnnotation()
{
    // Switches MFC's module state to this control's for the duration of the call, as every exposed
    // member here does first.
    AFX_MANAGE_STATE(AfxGetStaticModuleState());
    // The old object is deleted before the new allocation, so a failed allocation cannot leave the
    // earlier queue in place.
    DeletePdfAnnotation();
    // With std::nothrow, a failed allocation yields nullptr instead of throwing.
    m_pdfAnnotation = new (std::nothrow) TIFF2PDFConverter;
}

long CParvexCtrl::PDFAddFont(LPCTSTR strFontName, BOOL bBold, BOOL bItalic)
{
    AFX_MANAGE_STATE(AfxGetStaticModuleState());
    if (m_pdfAnnotation == nullptr)
        return -1;
    return AddedId([&] {
        // CA2W widens the name from the ANSI code page into a temporary that lives until the call
        // returns. Comparing with FALSE makes any nonzero value, VB's True of -1 included, count
        // as set.
        return m_pdfAnnotation->PdfAddFont(CA2W(strFontName), bBold != FALSE, bItalic != FALSE, nullptr);
    });
}

long CParvexCtrl::PDFAddImageFromFile(LPCTSTR strImageFile)
{
    AFX_MANAGE_STATE(AfxGetStaticModuleState());
    // The path is checked before the converter is touched, so a missing file gives -1 just as a
    // missing object does.
    if (m_pdfAnnotation == nullptr || !FileFound(strImageFile))
        return -1;
    return AddedId([&] {
        return m_pdfAnnotation->PdfAddImageFromFile(CA2W(strImageFile));
    });
}

long CParvexCtrl::PDFAddImageFromFile2(LPCTSTR strImageFile, short iRedMask, short iGreenMask, short iBlueMask,
                                       short iThresholdMask)
{
    AFX_MANAGE_STATE(AfxGetStaticModuleState());
    if (m_pdfAnnotation == nullptr || !FileFound(strImageFile))
        return -1;
    return AddedId([&] {
        // The four masks go through unchanged, with no range check here.
        return m_pdfAnnotation->PdfAddImageFromFile2(CA2W(strImageFile), iRedMask, iGreenMask, iBlueMask,
                                                     iThresholdMask);
    });
}

BOOL CParvexCtrl::PDFDrawFillRectangle(long iPageNo, long iLeft, long iTop, long iWidth, long iHeight,
                                       short iBorderWidth, short iRedColor, short iGreenColor, short iBlueColor)
{
    AFX_MANAGE_STATE(AfxGetStaticModuleState());
    if (m_pdfAnnotation == nullptr)
        return FALSE;
    // Queued returns false only when the lambda threw, so FALSE here means the rectangle was not
    // queued; the object and its earlier items stay.
    if (!Queued([&] {
            m_pdfAnnotation->PdfDrawFillRectangle(iPageNo, iLeft, iTop, iWidth, iHeight, iBorderWidth,
                                                  iRedColor, iGreenColor, iBlueColor);
        }))
        return FALSE;
    // kDrawn is -1, so a VB caller testing = True sees success.
    return kDrawn;
}

BOOL CParvexCtrl::PDFDrawImage(long iPageNo, long iImageID, long iLeft, long iTop, double iWidthScale,
                               double iHeightScale)
{
    AFX_MANAGE_STATE(AfxGetStaticModuleState());
    if (m_pdfAnnotation == nullptr)
        return FALSE;
    if (!Queued([&] {
            // The image id is passed as given; nothing here checks that an add member returned it.
            m_pdfAnnotation->PdfDrawImage(iPageNo, iImageID, iLeft, iTop, iWidthScale, iHeightScale);
        }))
        return FALSE;
    return kDrawn;
}

BOOL CParvexCtrl::PDFDrawLine(long iPageNo, long iDestX1, long iDestY1, long iDestX2, long iDestY2,
                              short iBorderWidth, short iRedColor, short iGreenColor, short iBlueColor)
{
    AFX_MANAGE_STATE(AfxGetStaticModuleState());
    if (m_pdfAnnotation == nullptr)
        return FALSE;
    if (!Queued([&] {
            // Both end points and the colour go through unchanged; the converter receives the page
            // number as the caller gave it.
            m_pdfAnnotation->PdfDrawLine(iPageNo, iDestX1, iDestY1, iDestX2, iDestY2, iBorderWidth, iRedColor,
                                         iGreenColor, iBlueColor);
        }))
        return FALSE;
    return kDrawn;
}

BOOL CParvexCtrl::PDFDrawRectangle(long iPageNo, long iLeft, long iTop, long iWidth, long iHeight,
                                   short iBorderWidth, short iRedColor, short iGreenColor, short iBlueColor)
{
    AFX_MANAGE_STATE(AfxGetStaticModuleState());
    if (m_pdfAnnotation == nullptr)
        return FALSE;
    if (!Queued([&] {
            m_pdfAnnotation->PdfDrawRectangle(iPageNo, iLeft, iTop, iWidth, iHeight, iBorderWidth, iRedColor,
                                              iGreenColor, iBlueColor);
        }))
        return FALSE;
    return TRUE;
}

BOOL CParvexCtrl::PDFDrawText(long iPageNo, long iX, long iY, LPCTSTR strText, long iFontID, short iFontSize,
                              short iRotation)
{
    AFX_MANAGE_STATE(AfxGetStaticModuleState());
    if (m_pdfAnnotation == nullptr)
        return FALSE;
    if (!Queued([&] {
            // The widened text is a temporary that lives until PdfDrawText returns.
            m_pdfAnnotation->PdfDrawText(iPageNo, iX, iY, CA2W(strText), iFontID, iFontSize, iRotation);
        }))
        return FALSE;
    return kDrawn;
}

BOOL CParvexCtrl::PDFDrawTextAlign(long iPageNo, long iX, long iY, LPCTSTR strText, long iFontID,
                                   short iFontSize, short iAlign)
{
    AFX_MANAGE_STATE(AfxGetStaticModuleState());
    if (m_pdfAnnotation == nullptr)
        return FALSE;
    if (!Queued([&] {
            // iAlign is handed over as given, with no range check here.
            m_pdfAnnotation->PdfDrawTextAlign(iPageNo, iX, iY, CA2W(strText), iFontID, iFontSize, iAlign);
        }))
        return FALSE;
    return kDrawn;
}

BOOL CParvexCtrl::PDFEmbedFont(long iFontID)
{
    AFX_MANAGE_STATE(AfxGetStaticModuleState());
    if (m_pdfAnnotation == nullptr)
        return FALSE;
    // With an object, the answer is kDrawn whenever this call returns.
    m_pdfAnnotation->PdfEmbedFont(iFontID);
    return kDrawn;
}

BOOL CParvexCtrl::PDFSetTextColor(short iRed, short iGreen, short iBlue)
{
    AFX_MANAGE_STATE(AfxGetStaticModuleState());
    if (m_pdfAnnotation == nullptr)
        return FALSE;
    // The three shorts go through unchanged, with no range check; with an object, the answer is
    // kDrawn once the call returns.
    m_pdfAnnotation->PdfSetTextColor(iRed, iGreen, iBlue);
    return kDrawn;
}
