// The viewer: the view the control's frame holds. It keeps the page list, shows the
// current page through its image canvas in one of the view modes, scrolls and pans,
// takes arriving page files in, and fires the control's stock mouse and key events.
#pragma once

#include "cldoc.h"
#include "ImageCanvas.h"
#include "PagePixels.h"

#include <gdiplus.h>

#include <memory>

class CParvexCtrl;
class CScanImage;
struct ViewRect;

class CScribbleView : public CScrollView
{
    DECLARE_DYNCREATE(CScribbleView)
public:
    CScribbleView();
    ~CScribbleView() override;

    BOOL OnScrollBy(CSize sizeScroll, BOOL bDoScroll = TRUE) override;
    void OnInitialUpdate() override;
    void OnUpdate(CView* pSender, LPARAM lHint, CObject* pHint) override;
    void OnDraw(CDC* pDC) override;

    // The image rectangle in client coordinates for the view mode; mode 10 also sets
    // the origin and m_viewSize.
    void CalcImageRect(RECT& rect);
    // Scroll sizes from the image rectangle, then an invalidation with erase.
    void UpdateScrollSizes();
    // FALSE, changing nothing, when a factor is above 64.
    BOOL SetZoom(double zx, double zy);
    // The source scaled by the factor with halftone stretching, as a new bitmap the
    // caller owns; NULL when the factor gives no pixels or the bitmap cannot be made.
    static HBITMAP ScaleBitmap(HBITMAP source, double factor);
    // Shows the current page turned by the angle, starting from the page's own bitmap.
    void RotateAt(double angle);
    // Takes a scanned page file into the page list at once (the scan roads hand every
    // page over here): scaled when BufferResizeMode asks, posted to the control as
    // WM_SCAN_PAGE_ADDED. pixels, which the viewer takes, are the file's pixels when the
    // caller has them in memory; NULL: the file is read. FALSE when the page did not join
    // the list (a file that cannot be read); the file is then left to the caller.
    BOOL TakeInPage(const CString& path, Gdiplus::Bitmap* pixels = nullptr);

    // The page bitmap (ScribbleViewImage.cpp). LoadImageFile reads the file's first page
    // through GDI+, unless it is the file last read and the page bitmap is still there,
    // then resets and repaints; FALSE, with no page bitmap left, when GDI+ cannot read it.
    BOOL LoadImageFile(const char* path);
    // A copy of the caller's bitmap becomes the page bitmap; a NULL bitmap changes only
    // the file name and, with resetZoom, the zoom.
    void SetImage(Gdiplus::Bitmap* bitmap, BOOL resetZoom);
    // No page bitmap and no original copy.
    void ClearImage();
    // The original copy made afresh from the page bitmap, with its EXIF items.
    void SyncOriginalCopy();
    // Back to zoom 1, the selection and scroll position rescaled.
    void ResetZoom();
    // The selection as an area of the page bitmap's pixels; false without a page bitmap
    // or when the area is empty.
    bool SelectedArea(ViewRect& area) const;
    // The page bitmap cut down to the selection: 1 when cut, 0 when nothing changed (no
    // page bitmap, an empty selection, a file or area that cannot be copied).
    int CropToSelection();
    // Draws the source into the target (32-bit ARGB of the source's size), turns the
    // target's pixels into their opaque negative and shows it as the page bitmap.
    void InvertImage(Gdiplus::Bitmap& source, Gdiplus::Bitmap& target);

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
    // The page's pixels for one use: its own bitmap, or a read of its file while it waits
    // on it (an image of size 0 when the file cannot be read).
    CPagePixels PagePixels(const CScanImage& page) const;
    // The bitmap, baked or converted from the page, becomes the page's own in place of
    // the one it held; a page waiting on its file holds it from then on.
    static void HoldPageBitmap(CScanImage& page, Gdiplus::Bitmap* bitmap);
    // Renders a pending document page now; the page then holds a bitmap, empty when
    // the render failed, and is not rendered again.
    void RenderPendingPage(CScanImage* page);
    // Empties the canvas, which then shows no page.
    void ClearCanvas();

    // Sets the colour matrix of the five display adjustments and the gamma on the canvas
    // attributes; nothing when the canvas has no attributes.
    void ApplyColorAdjustments();
    // FALSE when brightness, contrast, saturation, hue and gamma leave the picture as it is.
    BOOL HasColorAdjustments() const;
    // Bakes the shown image as last painted (size, turn, adjustments, overlay) into the
    // current page. TRUE, changing nothing, when there is no page, no image or nothing
    // painted yet; FALSE, changing nothing, when the canvas shows another page or the new
    // bitmap could not be made.
    BOOL ApplyChange();
    // Converts every page at the shown zoom through the canvas attributes, by code: 0 one
    // bit, 1 four bits, 2 eight bits halftone, 3 eight bits grey, 4 5-5-5, 5 5-6-5.
    void ConvertAllPages(int code);
    // The same page loop to the depth of a 24- or 32-bit GDI+ pixel format.
    void ConvertAllPagesToFormat(Gdiplus::PixelFormat format);

    HCURSOR m_panCursor = nullptr;
    BYTE m_dragging = 0;
    BOOL m_panningEnabled = TRUE;
    CPoint m_dragStart;
    // Copies of PDFUserPassword and PDFRenderDPIX taken by LoadImage.
    CString m_pdfPassword;
    short m_pdfRenderDpi = 96;
    BOOL m_pageChanged = FALSE;
    int m_pageCounter = 0;
    CObList m_pages{10};
    int m_currentPage = -1;
    double m_clientWidth = 0.0;
    HCURSOR m_grabCursor = nullptr;
    CParvexCtrl* m_control = nullptr;
    CImageCanvas m_canvas;
    BOOL m_showCustomCursor = FALSE;
    CString m_cursorFileName;
    short m_mouseMode = 0;
    int m_originX = 0;
    int m_originY = 0;
    HBITMAP m_cacheBitmap = nullptr;
    HDC m_cacheDC = nullptr;
    // Rubber-band ends in zoomed image pixels: x1, x2 horizontal, y1, y2 vertical.
    int m_selectionRect[4] = {};
    SIZE m_imageSize = {};
    SIZE m_zoomedSize = {};
    BYTE m_rightButtonPans = 1;
    RECT m_clientRect = {};
    CString m_fileName;
    double m_zoomX = 1.0;
    double m_zoomY = 1.0;
    Gdiplus::Bitmap* m_pageBitmap = nullptr;
    Gdiplus::Bitmap* m_originalCopy = nullptr;
    // Pages GDI+ reported for the file LoadImageFile last read.
    int m_filePageCount = 0;
    CanvasColor m_backgroundColor = {0, 0, 0};
    double m_viewSize = 0.0;
    short m_viewMode = 0;
    RECT m_lastDrawnRect = {};
    // The display adjustments the canvas applies; OnInitialUpdate makes them neutral.
    float m_brightness = 0.0f;
    float m_contrast = 1.0f;
    float m_gamma = 1.0f;
    float m_hue = 0.0f;
    float m_saturation = 1.0f;
    // Set by the grey 8-bit conversion, cleared by every other one.
    BOOL m_grayPalette = FALSE;
    // The page record the canvas took its image from; NULL while it shows a file or nothing.
    const CScanImage* m_shownPage = nullptr;

protected:
    void OnLButtonDown(UINT nFlags, CPoint point);
    void OnLButtonUp(UINT nFlags, CPoint point);
    void OnMouseMove(UINT nFlags, CPoint point);
    void OnSize(UINT nType, int cx, int cy);
    BOOL OnEraseBkgnd(CDC* pDC);
    void OnLButtonDblClk(UINT nFlags, CPoint point);
    BOOL OnSetCursor(CWnd* pWnd, UINT nHitTest, UINT message);
    void OnRButtonDown(UINT nFlags, CPoint point);
    void OnRButtonUp(UINT nFlags, CPoint point);
    void OnKeyDown(UINT nChar, UINT nRepCnt, UINT nFlags);
    void OnKeyUp(UINT nChar, UINT nRepCnt, UINT nFlags);
    void OnChar(UINT nChar, UINT nRepCnt, UINT nFlags);
    void OnCaptureChanged(CWnd* pWnd);
    DECLARE_MESSAGE_MAP()

private:
    // The first horizontal and both vertical ends of the selection go to 0.
    void EmptySelection();
    void ShowCrop(Gdiplus::Bitmap& crop);
    // A left drag with panning off: the selection's ends in zoomed pixels of the shown
    // image, through the view mode and the scroll position; the band shows it meanwhile.
    void StartSelection(CPoint point);
    void ExtendSelection(CPoint point);
    void EndSelection();
    CPoint ZoomedImagePoint(CPoint point);
    // The band from the press to the mouse, in the view's scrolled coordinates.
    RECT BandRect() const;
    // Repaints what the band covers (the band as drawn, or as it is to be drawn).
    void InvalidateBand();
    // Inverts the band's outline over the painted picture.
    void DrawBand(HDC dc) const;
    BOOL m_selecting = FALSE;
    CPoint m_bandStart;
    CPoint m_bandEnd;
    void RecordZoomedSize();
    // The page bitmap shown (nothing without one), the viewer reset, then a repaint at once.
    void ShowNewImage();
    void ShowPageBitmap();
    static void FreePageImage(CScanImage* page);
    // Deletes the page's file unless it is the user's; the canvas must not hold it open.
    static void DeletePageFile(CScanImage* page);
    // Empties the list; the temporary page files go with their pages, the user's files stay.
    void ReleasePages();
    void AppendPage(Gdiplus::Bitmap* bitmap, const CString& path, BOOL pdfPending, int documentPage);
    void LoadTiffPages(const CString& path);
    void LoadDocumentPages(const CString& path);
    void LoadImagePage(const CString& path);
    // Hands the current page to the canvas when it is one of the pages taken in.
    void ShowCurrentPage();
    void CopyPageToCanvas(const CScanImage& page);
    void ShowPagePixels(const CScanImage& page, CPagePixels pixels);
    // The arrived file's copy scaled by BufferResizeScale when it is wider than
    // BufferResizeMaxWidth; NULL when it is not scaled or scaling fails (the page is then
    // the file itself).
    Gdiplus::Bitmap* ScaledPageBitmap(Gdiplus::Bitmap& file);
    // Press of the left button, or of the right one acting as it.
    void StartPan(UINT nFlags, CPoint point);
    void EndPan();
    void ReleasePanCapture();
    CSize ClientSize() const;
    HCURSOR m_customCursor = nullptr;

    struct PageConversion;
    void ConvertPages(const PageConversion& conversion);
    // The page at its own size scaled as the shown image is, converted; NULL on failure.
    Gdiplus::Bitmap* ConvertPage(Gdiplus::Bitmap& source, const PageConversion& conversion);
    // A new 32-bit ARGB bitmap of the image drawn whole into width x height through the
    // canvas attributes, with the overlay when asked; NULL when it cannot be made.
    Gdiplus::Bitmap* DrawThroughAttributes(Gdiplus::Image& image, int width, int height, bool overlay);
};
