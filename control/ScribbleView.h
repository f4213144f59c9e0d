// The viewer: the view the control's frame holds. It keeps the page list, shows the
// current page through its image canvas, and gets its grab cursor and its back-pointer
// from the control when the window is created.
#pragma once

#include "cldoc.h"
#include "ImageCanvas.h"

class CParvexCtrl;
class CScanImage;

class CScribbleView : public CScrollView
{
    DECLARE_DYNCREATE(CScribbleView)
public:
    CScribbleView() = default;
    ~CScribbleView() override;

    void OnInitialUpdate() override;
    void OnDraw(CDC* pDC) override;

    // The image rectangle in client coordinates for the view mode.
    void CalcImageRect(RECT& rect);
    // Scroll sizes from the image rectangle, then an invalidation with erase.
    void UpdateScrollSizes();
    // Shows the current page turned by the angle, starting from the page's own bitmap.
    void RotateAt(double angle);

    // The page list. LoadPages replaces it by the pages of CParvexCtrl::m_pageFilePath.
    void LoadPages();
    void ClearPages();
    void DeletePage(int pageNo);
    // The 1-based page of a document as a bitmap the caller deletes; NULL on failure.
    HBITMAP RenderPdfPage(const CString& path, int pageNo);
    // Whether a path names a PDF file: "PDF" or "pdf" at its end.
    static bool IsPdfPath(const CString& path);
    // The record at the 0-based index, NULL when there is none.
    CScanImage* PageAt(int index) const;
    // Renders a pending document page now; the page then holds a bitmap, empty when
    // the render failed, and is not rendered again.
    void RenderPendingPage(CScanImage* page);

    HCURSOR m_grabCursor = nullptr;
    CParvexCtrl* m_control = nullptr;
    CImageCanvas m_canvas;

    // Copies of PDFUserPassword and PDFRenderDPIX taken by LoadImage.
    CString m_pdfPassword;
    short m_pdfRenderDpi = 96;
    BOOL m_pageChanged = FALSE;
    int m_pageCounter = 0;
    CObList m_pages{10};
    int m_currentPage = -1;
    int m_originX = 0;
    int m_originY = 0;
    CanvasColor m_backgroundColor = {0, 0, 0};
    double m_viewSize = 0.0;
    short m_viewMode = 0;
    RECT m_lastDrawnRect = {};

protected:
    DECLARE_MESSAGE_MAP()

private:
    static void FreePageImage(CScanImage* page);
    // Empties the list; with deleteFiles the temporary files of pages that had a bitmap go too.
    void ReleasePages(BOOL deleteFiles);
    // Deletes the page's file unless it is the user's; the canvas must not hold it open.
    static void DeletePageFile(const CScanImage* page);
    void AppendPage(Gdiplus::Bitmap* bitmap, const CString& path, BOOL pdfPending, int documentPage);
    void LoadTiffPages(const CString& path);
    void LoadDocumentPages(const CString& path);
    // Hands the current page to the canvas when it is one of the pages taken in.
    void ShowCurrentPage();
    void CopyPageToCanvas(const CScanImage& page);
};
