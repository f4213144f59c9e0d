// One page of the viewer's page list: a scanned page, a frame of a loaded TIFF, a page of
// a loaded document or one loaded image. Whoever removes a record frees its bitmap and
// attributes first; the record itself owns only its path.
#pragma once

#include <windows.h>
#include <gdiplus.h>

#include "clbase.h"
#include "clstring.h"

class CScanImage : public CObject
{
public:
    CScanImage() = default;
    ~CScanImage() override = default;

    // NULL while a document page has not been rendered or while the page waits on its file.
    Gdiplus::Bitmap* m_bitmap = nullptr;
    CString m_filePath;
    // NULL while a document page has not been rendered.
    Gdiplus::ImageAttributes* m_attributes = nullptr;
    // FALSE: a temporary page file, deleted with the page; TRUE: the user's file.
    BOOL m_keepFile = FALSE;
    // A scanned page holds no pixels: they are read from its page file whenever the page is
    // shown or written, so a long batch costs no memory a page. A page into which a change
    // is baked holds its bitmap from then on.
    BOOL m_fileWaiting = FALSE;
    // The page came from a PDF, XPS or OXPS document and renders on its first visit.
    BOOL m_pdfPending = FALSE;
    // The 0-based page of the document a pending page renders, whatever its place in
    // the list after deletions.
    int m_documentPage = 0;
};
