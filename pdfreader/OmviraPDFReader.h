// The document reader the control pages and prints through: PDF, XPS and OXPS files,
// opened with a password, rendered page by page into 24-bit DIB sections, with the PDF
// document information. Each use is one cycle, openDocument to closeDocument; nothing
// stays open between uses. Never throws: failures are false, 0, NULL or "".
#pragma once

#include <windows.h>

class OmviraPDFReader
{
public:
    OmviraPDFReader();
    ~OmviraPDFReader();
    OmviraPDFReader(const OmviraPDFReader&) = delete;
    OmviraPDFReader& operator=(const OmviraPDFReader&) = delete;

    // Path and password in the ANSI code page. False when the file cannot be opened
    // or the password does not authenticate; a document already open is closed first.
    bool openDocument(const char* path, const char* password);
    // Pages of the open document; 0 when none is open.
    int getPageCount();
    // Loads page index (0-based) for the next getPDFHBITMAP.
    void Go(int index);
    // Page index at dpi pixels per inch on both axes: RGB on white, no alpha, a 24-bit
    // top-down DIB section the caller owns and deletes. NULL for a page out of range,
    // a resolution below 1 or a page above the imaging kit's pixel limit.
    HBITMAP getPDFHBITMAP(int index, float dpi);

    // Document information in the ANSI code page, in buffers the reader owns until the
    // next call of the same getter or the reader's end; "" when absent. Dates are raw.
    char* getKeyword();
    char* getAuthor();
    char* getTitle();
    char* getSubject();
    char* getProducer();
    char* getCreationDate();
    char* getModifyDate();
    // True for any standard security handler, owner-only documents too.
    bool IsEncrypted();
    // The PDF header's version, 1.7 for "PDF 1.7"; 0 for XPS, OXPS or no document.
    double getVersionNo();

    void closeDocument();

private:
    struct State;
    State* m_state;
};
