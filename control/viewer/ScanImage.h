// One page of the viewer's page list: a scanned page, a frame of a loaded TIFF, a page of
// a loaded document or one loaded image. Whoever removes a record frees its bitmap and
// attributes first; the record itself owns only its path.
#pragma once

#include <windows.h>
#include <gdiplus.h>

#include "FileStamp.h"
#include "PageFileHold.h"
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
    // A scanned page's file, held open while the page is in the list, so that no other
    // program can delete or change it.
    CPageFileHold m_fileHold;
    // A scanned page and a frame of a loaded TIFF hold no pixels: they are read from the
    // file whenever the page is shown, converted or written, so a long batch or a long
    // document costs no memory a page. A page into which a change is baked holds its
    // bitmap from then on.
    BOOL m_fileWaiting = FALSE;
    // The 0-based frame of the file a waiting frame of a loaded TIFF is; -1 for a page that
    // is its whole file.
    long m_fileFrame = -1;
    // The user's file as it was when its frames were listed: a frame is read only from
    // that file, never from one changed or put in its place since.
    CFileStamp m_fileStamp;
    // The page came from a PDF, XPS or OXPS document and renders on its first visit.
    BOOL m_pdfPending = FALSE;
    // The 0-based page of the document a pending page renders, whatever its place in
    // the list after deletions.
    int m_documentPage = 0;
};
