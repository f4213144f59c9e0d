#include "ScribbleView.h"

#include "ScanImage.h"

IMPLEMENT_DYNCREATE(CScribbleView, CScrollView)

BEGIN_MESSAGE_MAP(CScribbleView, CScrollView)
END_MESSAGE_MAP()

// The records go with their bitmaps and attributes; page files stay where they are.
CScribbleView::~CScribbleView()
{
    m_canvas.Release();
    ReleasePages(FALSE);
    if (m_grabCursor != nullptr)
        ::DestroyCursor(m_grabCursor);
}

void CScribbleView::OnInitialUpdate()
{
    m_currentPage = -1;
    m_originX = 0;
    m_originY = 0;
    m_backgroundColor = {0, 0, 0};
    m_pageChanged = FALSE;
    m_pageCounter = 0;
    UpdateScrollSizes();
    CScrollView::OnInitialUpdate();
}

void CScribbleView::OnDraw(CDC* pDC)
{
    if (m_pageChanged) {
        m_pageChanged = FALSE;
        ShowCurrentPage();
    }
    if (m_canvas.m_image == nullptr)
        return;
    RECT rect;
    CalcImageRect(rect);
    m_lastDrawnRect = rect;
    m_canvas.Draw(pDC->GetSafeHdc(), rect);
}

void CScribbleView::ShowCurrentPage()
{
    if (m_currentPage >= m_pageCounter)
        return;
    CScanImage* page = PageAt(m_currentPage);
    if (page == nullptr)
        return;
    CopyPageToCanvas(*page);
    UpdateScrollSizes();
}

// The canvas takes copies of the page's bitmap and attributes, so the page itself is
// never changed by what the display does to them.
void CScribbleView::CopyPageToCanvas(const CScanImage& page)
{
    m_canvas.SetAttributes(page.m_attributes != nullptr ? page.m_attributes->Clone() : nullptr);
    Gdiplus::Bitmap* bitmap = page.m_bitmap;
    m_canvas.SetImage(bitmap != nullptr
                          ? bitmap->Clone(0, 0, bitmap->GetWidth(), bitmap->GetHeight(), bitmap->GetPixelFormat())
                          : nullptr);
}

void CScribbleView::CalcImageRect(RECT& rect)
{
    const SIZE size = m_canvas.GetImageSize();
    rect = {m_originX, m_originY, m_originX + static_cast<int>(size.cx), m_originY + static_cast<int>(size.cy)};
}

// The scrollable area spans the origin and the drawn image; a page is the client area
// and a line a tenth of it.
void CScribbleView::UpdateScrollSizes()
{
    RECT client = {};
    GetClientRect(&client);
    RECT image;
    CalcImageRect(image);
    image.right += m_originX;
    image.bottom += m_originY;
    const SIZE total = {image.right - image.left, image.bottom - image.top};
    const SIZE page = {client.right - client.left, client.bottom - client.top};
    const SIZE line = {page.cx / 10, page.cy / 10};
    SetScrollSizes(MM_TEXT, total, page, line);
    Invalidate(TRUE);
}

// Each call starts again from the page's own bitmap and attributes, so angles do not
// add up and the page is not changed. An empty page leaves the view as it is.
void CScribbleView::RotateAt(double angle)
{
    CScanImage* page = PageAt(m_currentPage);
    if (page == nullptr || page->m_bitmap == nullptr || page->m_bitmap->GetWidth() == 0 ||
        page->m_bitmap->GetHeight() == 0)
        return;
    CopyPageToCanvas(*page);
    m_canvas.RotateAt(angle, m_backgroundColor.red, m_backgroundColor.green, m_backgroundColor.blue);
    UpdateScrollSizes();
}
