// The document reader the control pages and prints through: PDF, XPS and OXPS files,
// opened with a password, rendered page by page into 24-bit DIB sections, with the PDF
// document information. Each use is one cycle, openDocument to closeDocument; nothing
// stays open between uses. Never throws: failures are false, 0, NULL or "", and each
// is written to the debug output with MuPDF's message.
// One MuPDF context per reader, used by one thread at a time. Freed buffers of a
// page's size (at most 96 MB) are kept for the next page until the reader's end.
// The pixel limit is the imaging kit's (CxImage::GetPixelLimit), so a program that
// links the reader links one of the kits, imaging_core or imaging.
#pragma once

#include <windows.h>

class OmviraPDFReader
{
public:
    OmviraPDFReader();
    ~OmviraPDFReader();
    OmviraPDFReader(const OmviraPDFReader&) = delete;
    OmviraPDFReader& operator=(const OmviraPDFReader&) = delete;

    // Path and password in the ANSI code page (NULL password: none). False when the
    // file cannot be opened or the password does not authenticate, and then no
    // document is open; a document already open is closed first. A document that
    // needs no password, owner-only encrypted ones included, opens with any.
    bool openDocument(const char* path, const char* password);
    // Pages of the open document; 0 when none is open.
    int getPageCount();
    // Loads page index (0-based) for the next getPDFHBITMAP; one out of range loads none.
    void Go(int index);
    // Page index at dpi pixels per inch on both axes: RGB on white, no alpha, a 24-bit
    // top-down DIB section the caller owns and deletes, of the pixel size mutool draw
    // -r dpi gives (the page bounds times dpi/72, rounded outwards). NULL with no
    // document, for a page out of range, a resolution below 1 or not finite, or more
    // pixels than the imaging kit's limit.
    HBITMAP getPDFHBITMAP(int index, float dpi);

    // Document information in the ANSI code page, in buffers the reader owns until the
    // next call of the same getter or the reader's end; "" when absent or with no
    // document open. Dates are raw, as in the file ("D:20240102103000+01'00'").
    char* getKeyword();
    char* getAuthor();
    char* getTitle();
    char* getSubject();
    char* getProducer();
    char* getCreationDate();
    char* getModifyDate();
    // True for any standard security handler, owner-only documents too.
    bool IsEncrypted();
    // The PDF header's version, 1.7 for "%PDF-1.7" (a catalog /Version is not read);
    // 0 for XPS, OXPS or no document.
    double getVersionNo();

    void closeDocument();

private:
    struct State;
    State* m_state;
};
