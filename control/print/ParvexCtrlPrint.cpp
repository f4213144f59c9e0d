// Printing: the pages of the buffer on the default printer or one chosen in the
// print-setup dialog, and the frames of the TIFF or PDF file named by FileName, or the
// page bitmap, on a printer named by the host with the PrintSet... settings. The layout
// and printer properties are stored as put; each put marks the control modified and
// notifies the container.
#include "ParvexCtrl.h"

#include "DebugLine.h"

#include <algorithm>
#include <memory>

#include "KitPixelLimit.h"
#include "KitTiffFile.h"
#include "NameEnding.h"
#include "PrintJob.h"
#include "ScribbleView.h"
#include "UniqueFile.h"
#include "image.h"

namespace {

// Passed wherever CxImage takes a format in this file: the probe's constructor, Load, and the
// codec option of a print frame.
const uint32_t kTiffFormat = 6;
// Frames or pages a preparation writes at most (PRINT_PREP_MAX_PAGES); the first ones print.
const int kMaxPreparedPages = 1000;

bool IsTiffName(const CString& name)
{
    // Only these four casings match; a name ending in "Tif" is not taken as TIFF, goes on to the
    // PDF test in PrintImage2Printer, and otherwise prints as the page bitmap.
    return EndsWith(name, "TIF") || EndsWith(name, "tif") || EndsWith(name, "TIFF") || EndsWith(name, "tiff");
}

// A frame as the print file holds it: 24 bits or more, LZW (which GDI+ reads on every
// platform), at the resolution given (none when not positive).
bool MakePrintFrame(CxImage& frame, long resolutionX, long resolutionY)
{
    // A frame under 24 bits is widened first; when widening fails the frame is refused and the
    // caller's preparation fails as a whole.
    if (frame.GetBpp() < 24 && !frame.IncreaseBpp(24))
        return false;
    // Both resolutions must be positive; with either at 0 the frame keeps whatever resolution it
    // already had.
    if (resolutionX > 0 && resolutionY > 0) {
        frame.SetXDPI(resolutionX);
        frame.SetYDPI(resolutionY);
    }
    frame.SetCodecOption(kKitTiffLzw, kTiffFormat);
    return true;
}

} // namespace

short CParvexCtrl::GetPrintColCount()
{
    AFX_MANAGE_STATE(AfxGetStaticModuleState());
    return static_cast<short>(m_printColCount);
}

void CParvexCtrl::SetPrintColCount(short value)
{
    AFX_MANAGE_STATE(AfxGetStaticModuleState());
    SetModifiedFlag();
    m_printColCount = value;
    NotifyBound(dispidPrintColCount, BoundNotify::Always);
}

short CParvexCtrl::GetPrintEndPage()
{
    AFX_MANAGE_STATE(AfxGetStaticModuleState());
    return static_cast<short>(m_printEndPage);
}

void CParvexCtrl::SetPrintEndPage(short value)
{
    AFX_MANAGE_STATE(AfxGetStaticModuleState());
    SetModifiedFlag();
    m_printEndPage = value;
    NotifyBound(dispidPrintEndPage, BoundNotify::Always);
}

short CParvexCtrl::GetPrintHorzAlign()
{
    AFX_MANAGE_STATE(AfxGetStaticModuleState());
    return static_cast<short>(m_printHorzAlign);
}

void CParvexCtrl::SetPrintHorzAlign(short value)
{
    AFX_MANAGE_STATE(AfxGetStaticModuleState());
    SetModifiedFlag();
    m_printHorzAlign = value;
    NotifyBound(dispidPrintHorzAlign, BoundNotify::Always);
}

short CParvexCtrl::GetPrintMarginX()
{
    AFX_MANAGE_STATE(AfxGetStaticModuleState());
    return static_cast<short>(m_printMarginX);
}

void CParvexCtrl::SetPrintMarginX(short value)
{
    AFX_MANAGE_STATE(AfxGetStaticModuleState());
    SetModifiedFlag();
    m_printMarginX = value;
    NotifyBound(dispidPrintMarginX, BoundNotify::Always);
}

short CParvexCtrl::GetPrintMarginY()
{
    AFX_MANAGE_STATE(AfxGetStaticModuleState());
    return static_cast<short>(m_printMarginY);
}

void CParvexCtrl::SetPrintMarginY(short value)
{
    AFX_MANAGE_STATE(AfxGetStaticModuleState());
    SetModifiedFlag();
    m_printMarginY = value;
    NotifyBound(dispidPrintMarginY, BoundNotify::Always);
}

BOOL CParvexCtrl::GetPrintOutline()
{
    AFX_MANAGE_STATE(AfxGetStaticModuleState());
    return static_cast<BOOL>(m_printOutline);
}

void CParvexCtrl::SetPrintOutline(BOOL value)
{
    AFX_MANAGE_STATE(AfxGetStaticModuleState());
    SetModifiedFlag();
    m_printOutline = value;
    NotifyBound(dispidPrintOutline, BoundNotify::Always);
}

short CParvexCtrl::GetPrintRowCount()
{
    AFX_MANAGE_STATE(AfxGetStaticModuleState());
    return static_cast<short>(m_printRowCount);
}

void CParvexCtrl::SetPrintRowCount(short value)
{
    AFX_MANAGE_STATE(AfxGetStaticModuleState());
    SetModifiedFlag();
    m_printRowCount = value;
    NotifyBound(dispidPrintRowCount, BoundNotify::Always);
}

short CParvexCtrl::GetPrintSpaceX()
{
    AFX_MANAGE_STATE(AfxGetStaticModuleState());
    return static_cast<short>(m_printSpaceX);
}

void CParvexCtrl::SetPrintSpaceX(short value)
{
    AFX_MANAGE_STATE(AfxGetStaticModuleState());
    SetModifiedFlag();
    m_printSpaceX = value;
    NotifyBound(dispidPrintSpaceX, BoundNotify::Always);
}

short CParvexCtrl::GetPrintSpaceY()
{
    AFX_MANAGE_STATE(AfxGetStaticModuleState());
    return static_cast<short>(m_printSpaceY);
}

void CParvexCtrl::SetPrintSpaceY(short value)
{
    AFX_MANAGE_STATE(AfxGetStaticModuleState());
    SetModifiedFlag();
    m_printSpaceY = value;
    NotifyBound(dispidPrintSpaceY, BoundNotify::Always);
}

short CParvexCtrl::GetPrintStartPage()
{
    AFX_MANAGE_STATE(AfxGetStaticModuleState());
    return static_cast<short>(m_printStartPage);
}

void CParvexCtrl::SetPrintStartPage(short value)
{
    AFX_MANAGE_STATE(AfxGetStaticModuleState());
    SetModifiedFlag();
    m_printStartPage = value;
    NotifyBound(dispidPrintStartPage, BoundNotify::Always);
}

BOOL CParvexCtrl::GetPrintStretch()
{
    AFX_MANAGE_STATE(AfxGetStaticModuleState());
    return static_cast<BOOL>(m_printStretch);
}

void CParvexCtrl::SetPrintStretch(BOOL value)
{
    AFX_MANAGE_STATE(AfxGetStaticModuleState());
    SetModifiedFlag();
    m_printStretch = value;
    NotifyBound(dispidPrintStretch, BoundNotify::Always);
}

short CParvexCtrl::GetPrintVertAlign()
{
    AFX_MANAGE_STATE(AfxGetStaticModuleState());
    return static_cast<short>(m_printVertAlign);
}

void CParvexCtrl::SetPrintVertAlign(short value)
{
    AFX_MANAGE_STATE(AfxGetStaticModuleState());
    SetModifiedFlag();
    m_printVertAlign = value;
    NotifyBound(dispidPrintVertAlign, BoundNotify::Always);
}

short CParvexCtrl::GetPrintSetColor()
{
    AFX_MANAGE_STATE(AfxGetStaticModuleState());
    return static_cast<short>(m_printSetColor);
}

void CParvexCtrl::SetPrintSetColor(short value)
{
    AFX_MANAGE_STATE(AfxGetStaticModuleState());
    SetModifiedFlag();
    m_printSetColor = value;
    NotifyBound(dispidPrintSetColor, BoundNotify::Always);
}

short CParvexCtrl::GetPrintSetCopies()
{
    AFX_MANAGE_STATE(AfxGetStaticModuleState());
    return static_cast<short>(m_printSetCopies);
}

void CParvexCtrl::SetPrintSetCopies(short value)
{
    AFX_MANAGE_STATE(AfxGetStaticModuleState());
    SetModifiedFlag();
    m_printSetCopies = value;
    NotifyBound(dispidPrintSetCopies, BoundNotify::Always);
}

long CParvexCtrl::GetPrintSetCustomPaperHeight()
{
    AFX_MANAGE_STATE(AfxGetStaticModuleState());
    return static_cast<long>(m_printSetCustomPaperHeight);
}

void CParvexCtrl::SetPrintSetCustomPaperHeight(long value)
{
    AFX_MANAGE_STATE(AfxGetStaticModuleState());
    SetModifiedFlag();
    m_printSetCustomPaperHeight = value;
    NotifyBound(dispidPrintSetCustomPaperHeight, BoundNotify::Always);
}

long CParvexCtrl::GetPrintSetCustomPaperWidth()
{
    AFX_MANAGE_STATE(AfxGetStaticModuleState());
    return static_cast<long>(m_printSetCustomPaperWidth);
}

void CParvexCtrl::SetPrintSetCustomPaperWidth(long value)
{
    AFX_MANAGE_STATE(AfxGetStaticModuleState());
    SetModifiedFlag();
    m_printSetCustomPaperWidth = value;
    NotifyBound(dispidPrintSetCustomPaperWidth, BoundNotify::Always);
}

BSTR CParvexCtrl::GetPrintSetDocumentName()
{
    AFX_MANAGE_STATE(AfxGetStaticModuleState());
    // AllocSysString hands the automation caller a new BSTR, which that caller frees.
    return m_printSetDocumentName.AllocSysString();
}

void CParvexCtrl::SetPrintSetDocumentName(LPCTSTR value)
{
    AFX_MANAGE_STATE(AfxGetStaticModuleState());
    SetModifiedFlag();
    m_printSetDocumentName = value;
    NotifyBound(dispidPrintSetDocumentName, BoundNotify::Always);
}

short CParvexCtrl::GetPrintSetDuplex()
{
    AFX_MANAGE_STATE(AfxGetStaticModuleState());
    return static_cast<short>(m_printSetDuplex);
}

void CParvexCtrl::SetPrintSetDuplex(short value)
{
    AFX_MANAGE_STATE(AfxGetStaticModuleState());
    SetModifiedFlag();
    m_printSetDuplex = value;
    NotifyBound(dispidPrintSetDuplex, BoundNotify::Always);
}

short CParvexCtrl::GetPrintSetOrientation()
{
    AFX_MANAGE_STATE(AfxGetStaticModuleState());
    return static_cast<short>(m_printSetOrientation);
}

void CParvexCtrl::SetPrintSetOrientation(short value)
{
    AFX_MANAGE_STATE(AfxGetStaticModuleState());
    SetModifiedFlag();
    m_printSetOrientation = value;
    NotifyBound(dispidPrintSetOrientation, BoundNotify::Always);
}

short CParvexCtrl::GetPrintSetPaperSize()
{
    AFX_MANAGE_STATE(AfxGetStaticModuleState());
    return static_cast<short>(m_printSetPaperSize);
}

void CParvexCtrl::SetPrintSetPaperSize(short value)
{
    AFX_MANAGE_STATE(AfxGetStaticModuleState());
    SetModifiedFlag();
    m_printSetPaperSize = value;
    NotifyBound(dispidPrintSetPaperSize, BoundNotify::Always);
}

short CParvexCtrl::GetPrintSetPaperSource()
{
    AFX_MANAGE_STATE(AfxGetStaticModuleState());
    return static_cast<short>(m_printSetPaperSource);
}

void CParvexCtrl::SetPrintSetPaperSource(short value)
{
    AFX_MANAGE_STATE(AfxGetStaticModuleState());
    SetModifiedFlag();
    m_printSetPaperSource = value;
    NotifyBound(dispidPrintSetPaperSource, BoundNotify::Always);
}

short CParvexCtrl::GetPrintSetQuality()
{
    AFX_MANAGE_STATE(AfxGetStaticModuleState());
    return static_cast<short>(m_printSetQuality);
}

void CParvexCtrl::SetPrintSetQuality(short value)
{
    AFX_MANAGE_STATE(AfxGetStaticModuleState());
    SetModifiedFlag();
    m_printSetQuality = value;
    NotifyBound(dispidPrintSetQuality, BoundNotify::Always);
}

BOOL CParvexCtrl::GetPrintUseDefaultPreference()
{
    AFX_MANAGE_STATE(AfxGetStaticModuleState());
    return static_cast<BOOL>(m_printUseDefaultPreference);
}

void CParvexCtrl::SetPrintUseDefaultPreference(BOOL value)
{
    AFX_MANAGE_STATE(AfxGetStaticModuleState());
    SetModifiedFlag();
    m_printUseDefaultPreference = value;
    NotifyBound(dispidPrintUseDefaultPreference, BoundNotify::Always);
}

short CParvexCtrl::PrintImage(BOOL bShow)
{
    AFX_MANAGE_STATE(AfxGetStaticModuleState());
    CScribbleView* viewer = GetViewer();
    // Nothing prints without a viewer holding both an image and its attributes; the method then
    // returns 0 without creating a print file.
    if (viewer == nullptr || viewer->m_canvas.m_image == nullptr || viewer->m_canvas.m_attributes == nullptr)
        return 0;
    // NewPrintTempFile deletes any earlier print file first, so m_printTempPath names only this
    // call's file.
    if (!NewPrintTempFile())
        return 0;
    // The buffer's pages go into the fresh file, which the job below loads as its frames.
    SaveAllPage2TIF(m_printTempPath, TRUE, 1);
    int printed = 0;
    {
        // Scoped so that the job, and the bitmap it loaded from the file, is destroyed before the
        // file is deleted below.
        CPrintJob job;
        // With bShow false no dialog appears and the dialog's default printer is used; a cancelled
        // dialog prints nothing, and the file is still deleted.
        if (!bShow || job.ShowPrintDialog() == IDOK) {
            job.LoadFile(m_printTempPath);
            TakePrintLayout(job);
            // Column and row counts pass through PrintLowByte into the job's BYTE parameters;
            // start and end page go as stored.
            printed = job.Print(PrintLowByte(m_printColCount), PrintLowByte(m_printRowCount), m_printStartPage,
                                m_printEndPage);
        }
    }
    // The job has released the file it read.
    DeletePrintTempFile();
    // Print returns only 0 or 1, so this maps its result straight onto the short the container
    // receives.
    return printed == 1 ? 1 : 0;
}

short CParvexCtrl::PrintImage2Printer(LPCTSTR strPrintName)
{
    AFX_MANAGE_STATE(AfxGetStaticModuleState());
    CScribbleView* viewer = GetViewer();
    if (viewer == nullptr)
        return 0;
    Gdiplus::Bitmap* page = viewer->m_pageBitmap;
    // The page counts as empty only when both sides are zero; a bitmap 0 wide but with some height
    // still goes on to the job.
    if (page == nullptr || (page->GetWidth() == 0 && page->GetHeight() == 0))
        return 0;
    // frames decides the source: 1 prints the page bitmap, more prints the prepared print file, 0
    // prints nothing. A single-frame TIFF, a one-page PDF and any other file all take the page
    // bitmap.
    int frames = 1;
    if (IsTiffName(m_fileName))
        frames = PrepareTiffForPrint();
    else if (CScribbleView::IsPdfPath(m_fileName))
        frames = PreparePdfForPrint();
    int printed = 0;
    if (frames != 0) {
        CPrintJob job;
        if (frames == 1)
            job.CopyImage(*page);
        else
            job.LoadFile(m_printTempPath);
        TakePrintLayout(job);
        // A printer name makes the job create its own device context with the PrintSet settings
        // rather than borrow the dialog's.
        job.m_printerName = strPrintName;
        // This name can still be replaced by PrintSetDocumentName inside the job's OpenContext
        // when defaults are not used.
        job.m_documentName = m_fileName;
        TakePrinterSettings(job);
        printed = job.Print(PrintLowByte(m_printColCount), PrintLowByte(m_printRowCount), m_printStartPage,
                            m_printEndPage);
    }
    // The job has released the print file it read; the file's use ends here.
    DeletePrintTempFile();
    return printed == 1 ? 1 : 0;
}

void CParvexCtrl::TakePrintLayout(CPrintJob& job) const
{
    // Margins and spacing pass through PrintLowByte into the job's layout; the job's LayoutCells
    // hands them to LayoutPrintCells.
    job.m_marginX = PrintLowByte(m_printMarginX);
    job.m_marginY = PrintLowByte(m_printMarginY);
    job.m_spaceX = PrintLowByte(m_printSpaceX);
    job.m_spaceY = PrintLowByte(m_printSpaceY);
    job.m_outline = m_printOutline;
    job.m_stretch = m_printStretch;
    // Alignment property values are turned into the job's alignment type by
    // PrintAlignFromProperty.
    job.m_horzAlign = PrintAlignFromProperty(m_printHorzAlign);
    job.m_vertAlign = PrintAlignFromProperty(m_printVertAlign);
    // When set, the job leaves the named printer's settings as the driver gives them and keeps its
    // own document name.
    job.m_useDefaults = m_printUseDefaultPreference;
}

// The job's scale stays the printer's own.
void CParvexCtrl::TakePrinterSettings(CPrintJob& job) const
{
    job.m_orientation = m_printSetOrientation;
    job.m_quality = m_printSetQuality;
    job.m_color = m_printSetColor;
    job.m_paperSize = m_printSetPaperSize;
    // Height goes to the paper length; the job uses these custom sizes only when PrintSetPaperSize
    // is 0 and both lie in 1 to 32767.
    job.m_paperLength = m_printSetCustomPaperHeight;
    job.m_paperWidth = m_printSetCustomPaperWidth;
    job.m_copies = m_printSetCopies;
    job.m_paperSource = m_printSetPaperSource;
    job.m_duplex = m_printSetDuplex;
    job.m_documentNameOverride = m_printSetDocumentName;
}

BOOL CParvexCtrl::NewPrintTempFile()
{
    // The previous print file is removed first, so a new call never leaves an older file behind.
    DeletePrintTempFile();
    m_printTempPath = CreateTempFile("print", ".tif").c_str();
    // An empty path is taken as failure; both callers then print nothing.
    return !m_printTempPath.IsEmpty();
}

void CParvexCtrl::DeletePrintTempFile()
{
    DeleteTempFile(m_printTempPath);
    // The path is cleared so no later step reads or deletes the same file again through it.
    m_printTempPath.Empty();
}

int CParvexCtrl::PrepareTiffForPrint()
{
    long frames = 0;
    try {
        // The probe opens the file only to count its frames; an exception there means nothing
        // prints.
        CxImage probe(m_fileName, kTiffFormat);
        frames = probe.GetNumFrames();
    } catch (...) {
        DebugLineCaught("print", "the frames of \"%s\" are not counted", static_cast<LPCSTR>(m_fileName));
        return 0;
    }
    // One frame needs no print file: the caller prints the page bitmap.
    if (frames == 1)
        return 1;
    // A count below one, or no print file, prints nothing.
    if (frames < 1 || !NewPrintTempFile())
        return 0;
    // Example: a 1500-frame TIFF writes frames 0 to 999 and the method returns 1000.
    const int count = static_cast<int>(std::min<long>(frames, kMaxPreparedPages));
    bool written = false;
    try {
        // The writer is told the frame count up front; Finish runs even after a failed frame, and
        // its own failure also fails the preparation.
        CKitTiffFile writer(m_printTempPath, count);
        written = true;
        // A frame too large or not readable fails the job: no part of it prints.
        for (int j = 0; j < count && written; ++j) {
            // A fresh CxImage for each frame, so nothing read for one frame carries into the next.
            CxImage frame;
            written = ReadTiffFrameForPrint(j, frame) && writer.Add(frame);
        }
        written = writer.Finish() && written;
    } catch (...) {
        DebugLineCaught("print", "the frames of \"%s\" are not prepared", static_cast<LPCSTR>(m_fileName));
        written = false;
    }
    // On failure the partial file is deleted and 0 returned, so the caller prints nothing at all.
    if (!written) {
        DeletePrintTempFile();
        return 0;
    }
    return count;
}

bool CParvexCtrl::ReadTiffFrameForPrint(int frame, CxImage& image) const
{
    try {
        // The frame index is set before Load, which then reads that frame of the file.
        image.SetFrame(frame);
        {
            // A frame above the limit is refused from its header.
            CPixelLimitScope limit(MAX_TIFF_PIXELS);
            if (!image.Load(m_fileName, kTiffFormat))
                return false;
        }
        const long resolutionX = image.GetXDPI();
        const long resolutionY = image.GetYDPI();
        // Kept in 64 bits so width times the stretched height cannot wrap before the limit test.
        uint64_t height = image.GetHeight();
        // Tall pixels are made square, and the frame then carries the horizontal resolution twice.
        const bool square = resolutionY > 0 && resolutionY < resolutionX;
        if (square)
            height = height * static_cast<uint64_t>(resolutionX) / static_cast<uint64_t>(resolutionY);
        // The stretched size must stay within the limit the load used, so squaring cannot make a
        // frame larger than a loaded one may be.
        if (static_cast<uint64_t>(image.GetWidth()) * height > MAX_TIFF_PIXELS)
            return false;
        // Only the height changes; the width stays as loaded.
        if (square && !image.Resample(static_cast<long>(image.GetWidth()), static_cast<long>(height), 1))
            return false;
        return MakePrintFrame(image, resolutionX, square ? resolutionX : resolutionY);
    } catch (...) {
        DebugLineCaught("print", "frame %d of \"%s\" is not read", frame, static_cast<LPCSTR>(m_fileName));
        return false;
    }
}

int CParvexCtrl::PreparePdfForPrint()
{
    // A document that does not open prints nothing.
    if (!m_pdfReader.openDocument(m_fileName, m_pdfUserPassword))
        return 0;
    const int pages = m_pdfReader.getPageCount();
    // One page returns 1 with no print file, so the caller prints the page bitmap; the document is
    // closed on each early return.
    if (pages == 1 || pages < 1 || !NewPrintTempFile()) {
        m_pdfReader.closeDocument();
        return pages == 1 ? 1 : 0;
    }
    const int count = std::min(pages, kMaxPreparedPages);
    // Pages are rendered at the horizontal render DPI, and that same value is written as both
    // resolutions of each frame.
    const long dpi = m_pdfRenderDPIX;
    bool written = false;
    try {
        CKitTiffFile writer(m_printTempPath, count);
        written = true;
        for (int i = 0; i < count && written; ++i) {
            m_pdfReader.Go(i);
            HBITMAP bitmap = m_pdfReader.getPDFHBITMAP(i, static_cast<float>(dpi));
            CxImage page;
            // The loop stops at the first page that fails; the HBITMAP is freed either way.
            written = bitmap != nullptr && page.CreateFromHBITMAP(bitmap) && MakePrintFrame(page, dpi, dpi) &&
                      writer.Add(page);
            if (bitmap != nullptr)
                ::DeleteObject(bitmap);
        }
        written = writer.Finish() && written;
    } catch (...) {
        DebugLineCaught("print", "the pages of \"%s\" are not prepared", static_cast<LPCSTR>(m_fileName));
        written = false;
    }
    // Closed before the failure test, so the document is closed on both outcomes, exceptions
    // included.
    m_pdfReader.closeDocument();
    if (!written) {
        DeletePrintTempFile();
        return 0;
    }
    return count;
}
