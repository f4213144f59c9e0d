/*
 * Tests the single-document template path with a scroll view: a template built from runtime
 * classes opens an empty document and creates its frame and view, and the tests check how these
 * are linked, which object deletes which, and how the view scrolls. Constructors raise and
 * destructors lower global counters, so each test can see which objects are still alive. The
 * counters are shared by every test in the file, so tests reset them first. The ScrollViewTest
 * fixture opens one document per test and sizes its frame. A custom template shows a frame created
 * as a child of a host window.
 */
#include <functional>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "classlib_test_res.h"
#include "window_test_support.h"

namespace {

// Count of live CTestDoc objects; like the other counters it keeps its value between tests.
int g_docsAlive = 0;
int g_framesAlive = 0;
int g_viewsAlive = 0;
// Number of OnInitialUpdate calls, which shows whether reopening a document runs the initial
// update again.
int g_initialUpdates = 0;

class CTestDoc : public CDocument
{
    DECLARE_DYNCREATE(CTestDoc)
public:
    CTestDoc() { ++g_docsAlive; }
    ~CTestDoc() override { --g_docsAlive; }
};

IMPLEMENT_DYNCREATE(CTestDoc, CDocument)

class CTestFrame : public CFrameWnd
{
    DECLARE_DYNCREATE(CTestFrame)
public:
    CTestFrame() { ++g_framesAlive; }
    ~CTestFrame() override { --g_framesAlive; }
};

IMPLEMENT_DYNCREATE(CTestFrame, CFrameWnd)

// Content of 1000 x 800 pixels; the keys scroll as the viewer's do, by sending
// scroll-bar messages to the view itself.
class CTestScrollView : public CScrollView
{
    DECLARE_DYNCREATE(CTestScrollView)
public:
    CTestScrollView() { ++g_viewsAlive; }
    ~CTestScrollView() override { --g_viewsAlive; }
    void OnDraw(CDC*) override {}
    void OnInitialUpdate() override
    {
        ++g_initialUpdates;
        SetScrollSizes(MM_TEXT, CSize(1000, 800), CSize(100, 80), CSize(10, 8));
        CScrollView::OnInitialUpdate();
    }
    // Turns the navigation keys into the same WM_VSCROLL and WM_HSCROLL messages the scroll bars
    // send, so keys move by the line and page sizes; other keys do nothing here, and every key
    // still reaches the base handler.
    void OnKeyDown(UINT nChar, UINT nRepCnt, UINT nFlags)
    {
        switch (nChar) {
        case VK_PRIOR: SendMessage(WM_VSCROLL, SB_PAGEUP, 0); break;
        case VK_NEXT: SendMessage(WM_VSCROLL, SB_PAGEDOWN, 0); break;
        case VK_LEFT: SendMessage(WM_HSCROLL, SB_LINELEFT, 0); break;
        case VK_RIGHT: SendMessage(WM_HSCROLL, SB_LINERIGHT, 0); break;
        case VK_UP: SendMessage(WM_VSCROLL, SB_LINEUP, 0); break;
        case VK_DOWN: SendMessage(WM_VSCROLL, SB_LINEDOWN, 0); break;
        default: break;
        }
        CScrollView::OnKeyDown(nChar, nRepCnt, nFlags);
    }
    DECLARE_MESSAGE_MAP()
};

IMPLEMENT_DYNCREATE(CTestScrollView, CScrollView)

BEGIN_MESSAGE_MAP(CTestScrollView, CScrollView)
    ON_WM_KEYDOWN()
END_MESSAGE_MAP()

class CDocViewApp : public CWinApp
{
public:
    CDocViewApp() : CWinApp("ClassLib DocView Test") {}
};

// Resizes the frame so that its client area has the given size.
void SetFrameClientSize(CFrameWnd* pFrame, int cx, int cy)
{
    CRect window, client;
    pFrame->GetWindowRect(&window);
    pFrame->GetClientRect(&client);
    // Adds the non-client border to the wanted size while keeping the top-left corner: if the
    // window is 16 pixels wider than its client area, asking for a client width of 400 makes the
    // window 416 wide.
    pFrame->MoveWindow(window.left, window.top, cx + window.Width() - client.Width(), cy + window.Height() - client.Height());
}

} // namespace

TEST(DocTemplateScrollView, OpeningAnEmptyDocumentCreatesFrameAndView)
{
    // The counters may have been changed by earlier tests.
    g_docsAlive = g_framesAlive = g_viewsAlive = g_initialUpdates = 0;
    {
        // The application lives only in this block, so its destructor runs before the final check.
        CDocViewApp app;
        // The application keeps the template, and the end of the test shows the document going
        // away together with the application.
        app.AddDocTemplate(new CSingleDocTemplate(IDR_TESTTYPE, RUNTIME_CLASS(CTestDoc), RUNTIME_CLASS(CTestFrame),
                                                  RUNTIME_CLASS(CTestScrollView)));
        POSITION pos = app.GetFirstDocTemplatePosition();
        CDocTemplate* pTemplate = app.GetNextDocTemplate(pos);
        // A null path asks for a new, empty document instead of a file.
        CDocument* pDoc = pTemplate->OpenDocumentFile(nullptr);
        ASSERT_NE(pDoc, nullptr);
        EXPECT_TRUE(pDoc->IsKindOf(RUNTIME_CLASS(CTestDoc)));
        EXPECT_STREQ(pDoc->GetTitle(), "Test");
        EXPECT_EQ(pDoc->GetDocTemplate(), pTemplate);

        POSITION viewPos = pDoc->GetFirstViewPosition();
        ASSERT_NE(viewPos, nullptr);
        CView* pView = pDoc->GetNextView(viewPos);
        // The cursor becomes null after the first view, so the document has exactly one view.
        EXPECT_EQ(viewPos, nullptr);
        ASSERT_TRUE(pView->IsKindOf(RUNTIME_CLASS(CTestScrollView)));
        CFrameWnd* pFrame = pView->GetParentFrame();
        ASSERT_NE(pFrame, nullptr);
        EXPECT_TRUE(pFrame->IsKindOf(RUNTIME_CLASS(CTestFrame)));
        EXPECT_EQ(pFrame->GetActiveView(), pView);
        EXPECT_EQ(pFrame->GetActiveDocument(), pDoc);
        EXPECT_EQ(pView->GetDocument(), pDoc);
        EXPECT_EQ(pView->GetDlgCtrlID(), AFX_IDW_PANE_FIRST);
        EXPECT_TRUE(pFrame->IsWindowVisible());
        // With no main window yet, the new frame became the application's main window.
        EXPECT_EQ(app.m_pMainWnd, pFrame);
        EXPECT_EQ(g_initialUpdates, 1);
        EXPECT_NE(::GetMenu(pFrame->m_hWnd), nullptr);

        // A second open reuses the document and its frame.
        EXPECT_EQ(pTemplate->OpenDocumentFile(nullptr), pDoc);
        EXPECT_EQ(g_framesAlive, 1);
        // The reuse runs the view's initial update again, so this count reaches 2 while the frame
        // count stays 1.
        EXPECT_EQ(g_initialUpdates, 2);

        // The frame and its view delete themselves with their windows; the document stays
        // with its template.
        HWND hFrame = pFrame->m_hWnd;
        HWND hView = pView->m_hWnd;
        // Cleared before the frame is destroyed, because the frame object is deleted with its
        // window and the application would otherwise still point at it.
        app.m_pMainWnd = nullptr;
        pFrame->DestroyWindow();
        EXPECT_FALSE(::IsWindow(hFrame));
        EXPECT_FALSE(::IsWindow(hView));
        EXPECT_EQ(g_framesAlive, 0);
        EXPECT_EQ(g_viewsAlive, 0);
        EXPECT_EQ(g_docsAlive, 1);
        // The destroyed view is gone from the document's view list.
        EXPECT_EQ(pDoc->GetFirstViewPosition(), nullptr);
        PumpPending();
    }
    // The application's templates take their documents with them.
    EXPECT_EQ(g_docsAlive, 0);
}

class ScrollViewTest : public testing::Test
{
protected:
    // Each test gets its own application and one opened document; the frame's client area is set
    // to 400 x 300, smaller than the 1000 x 800 content, so both scroll bars appear.
    void SetUp() override
    {
        m_template = new CSingleDocTemplate(IDR_TESTTYPE, RUNTIME_CLASS(CTestDoc), RUNTIME_CLASS(CTestFrame),
                                            RUNTIME_CLASS(CTestScrollView));
        m_app.AddDocTemplate(m_template);
        CDocument* pDoc = m_template->OpenDocumentFile(nullptr);
        ASSERT_NE(pDoc, nullptr);
        POSITION pos = pDoc->GetFirstViewPosition();
        // The cast holds because the template was built with CTestScrollView's runtime class.
        m_view = static_cast<CTestScrollView*>(pDoc->GetNextView(pos));
        m_frame = m_view->GetParentFrame();
        SetFrameClientSize(m_frame, 400, 300);
        PumpPending();
    }
    void TearDown() override
    {
        m_app.m_pMainWnd = nullptr;
        // Skips destruction when no frame object is counted alive, so a frame whose window already
        // went is not touched again.
        if (m_frame != nullptr && g_framesAlive > 0)
            m_frame->DestroyWindow();
        PumpPending();
    }
    // GetClientRect leaves out the scroll bars, so this is the visible size that the scroll limits
    // are measured against.
    CSize ViewClient() const
    {
        CRect rc;
        m_view->GetClientRect(&rc);
        return rc.Size();
    }

    CDocViewApp m_app;
    CSingleDocTemplate* m_template = nullptr;
    CTestScrollView* m_view = nullptr;
    CFrameWnd* m_frame = nullptr;
};

TEST_F(ScrollViewTest, ScrollsByBarsKeysAndCallsWithinItsLimits)
{
    const CSize client = ViewClient();
    ASSERT_LT(client.cx, 1000);
    ASSERT_LT(client.cy, 800);
    EXPECT_TRUE(m_view->GetStyle() & WS_HSCROLL);
    EXPECT_TRUE(m_view->GetStyle() & WS_VSCROLL);
    // The limit is the content size minus the visible size; for instance a client width of 383
    // gives an xMax of 617.
    const int xMax = 1000 - client.cx;
    const int yMax = 800 - client.cy;
    EXPECT_EQ(m_view->GetScrollLimit(SB_HORZ), xMax);
    EXPECT_EQ(m_view->GetScrollLimit(SB_VERT), yMax);
    EXPECT_TRUE(m_view->GetTotalSize() == CSize(1000, 800));

    struct Step
    {
        const char* name;
        std::function<void()> act;
        CPoint expected;
    };
    CTestScrollView* view = m_view;
    // The key steps start at (xMax, yMax): page up takes 80 off y, left takes 10 off x, and up
    // takes 8 more for yMax - 88; down, right and next undo them in turn. ScrollToPosition(5000,
    // -3) is clamped to (xMax, 0), OnScrollBy(-20, 30) from there lands on (xMax - 20, 30), and
    // OnScrollBy with FALSE reports TRUE but stays at (0, 0).
    auto vscroll = [view](UINT code) { view->SendMessage(WM_VSCROLL, code, 0); };
    auto hscroll = [view](UINT code) { view->SendMessage(WM_HSCROLL, code, 0); };
    auto key = [view](UINT vk) { view->SendMessage(WM_KEYDOWN, vk, 1); };
    // Each step starts where the previous one left off. Line down goes to y 8, page down adds 80
    // for 88, line right gives x 10 and page right adds 100 for 110. Twenty lines up ask for 160
    // pixels, more than 88, so y stops at 0.
    const std::vector<Step> steps = {
        {"line down", [&] { vscroll(SB_LINEDOWN); }, CPoint(0, 8)},
        {"page down", [&] { vscroll(SB_PAGEDOWN); }, CPoint(0, 88)},
        {"line right", [&] { hscroll(SB_LINERIGHT); }, CPoint(10, 88)},
        {"page right", [&] { hscroll(SB_PAGERIGHT); }, CPoint(110, 88)},
        {"line up past the top stops at 0", [&] { for (int i = 0; i < 20; ++i) vscroll(SB_LINEUP); }, CPoint(110, 0)},
        {"bottom", [&] { vscroll(SB_BOTTOM); }, CPoint(110, yMax)},
        {"line down at the limit stays", [&] { vscroll(SB_LINEDOWN); }, CPoint(110, yMax)},
        {"right edge", [&] { hscroll(SB_RIGHT); }, CPoint(xMax, yMax)},
        {"nothing to scroll at the limits",
         [&] {
             // At the bottom-right limit every scroll call reports FALSE; OnScroll takes the
             // horizontal code in the low byte and the vertical code in the high byte, as MAKEWORD
             // packs them.
             EXPECT_FALSE(view->OnScrollBy(CSize(10, 0)));
             EXPECT_FALSE(view->OnScrollBy(CSize(0, 8)));
             EXPECT_FALSE(view->OnScroll(MAKEWORD(SB_LINERIGHT, SB_LINEDOWN), 0));
         },
         CPoint(xMax, yMax)},
        {"key page up", [&] { key(VK_PRIOR); }, CPoint(xMax, yMax - 80)},
        {"key left", [&] { key(VK_LEFT); }, CPoint(xMax - 10, yMax - 80)},
        {"key up", [&] { key(VK_UP); }, CPoint(xMax - 10, yMax - 88)},
        {"key down", [&] { key(VK_DOWN); }, CPoint(xMax - 10, yMax - 80)},
        {"key right", [&] { key(VK_RIGHT); }, CPoint(xMax, yMax - 80)},
        {"key next", [&] { key(VK_NEXT); }, CPoint(xMax, yMax)},
        {"top and left", [&] { vscroll(SB_TOP); hscroll(SB_LEFT); }, CPoint(0, 0)},
        {"scroll to a position", [&] { view->ScrollToPosition(CPoint(123, 45)); }, CPoint(123, 45)},
        {"scroll to beyond the limits", [&] { view->ScrollToPosition(CPoint(5000, -3)); }, CPoint(xMax, 0)},
        {"scroll by", [&] { EXPECT_TRUE(view->OnScrollBy(CSize(-20, 30))); }, CPoint(xMax - 20, 30)},
        {"scroll by nothing", [&] { view->ScrollToPosition(CPoint(0, 0)); EXPECT_FALSE(view->OnScrollBy(CSize(-5, -5))); }, CPoint(0, 0)},
        {"scroll by without moving", [&] { EXPECT_TRUE(view->OnScrollBy(CSize(7, 9), FALSE)); }, CPoint(0, 0)},
        {"scroll-bar call as the control's HScroll", [&] { view->OnHScroll(SB_PAGERIGHT, 0, nullptr); }, CPoint(100, 0)},
    };
    // After each step the logical and device positions must match, since in MM_TEXT one logical
    // unit is one pixel.
    for (const Step& step : steps) {
        step.act();
        EXPECT_TRUE(m_view->GetDeviceScrollPosition() == step.expected)
            << step.name << ": " << m_view->GetDeviceScrollPosition().x << "," << m_view->GetDeviceScrollPosition().y;
        EXPECT_TRUE(m_view->GetScrollPosition() == m_view->GetDeviceScrollPosition()) << step.name;
    }
}

TEST_F(ScrollViewTest, ResizingTheFrameResizesTheViewAndItsLimits)
{
    // The position is clamped to the limits of the 400 x 300 client, so only x is required to be
    // positive before the resize.
    m_view->ScrollToPosition(CPoint(600, 500));
    const CPoint before = m_view->GetDeviceScrollPosition();
    ASSERT_GT(before.x, 0);

    // At 700 x 600 the content is still larger than the client in both directions, so scrolling
    // stays possible and the limits shrink.
    SetFrameClientSize(m_frame, 700, 600);
    PumpPending();
    CRect frameClient;
    m_frame->GetClientRect(&frameClient);
    const CRect viewRect = RectInParent(m_view->m_hWnd);
    EXPECT_TRUE(viewRect == frameClient) << viewRect.right << "x" << viewRect.bottom;
    const CSize client = ViewClient();
    EXPECT_EQ(m_view->GetScrollLimit(SB_HORZ), 1000 - client.cx);
    EXPECT_EQ(m_view->GetScrollLimit(SB_VERT), 800 - client.cy);
    // The position is pulled back inside the smaller range.
    EXPECT_LE(m_view->GetDeviceScrollPosition().x, 1000 - client.cx);
    EXPECT_LE(m_view->GetDeviceScrollPosition().y, 800 - client.cy);

    // Room for all of the content: no scroll bars, position 0, nothing to scroll.
    SetFrameClientSize(m_frame, 1100, 900);
    PumpPending();
    EXPECT_FALSE(m_view->GetStyle() & WS_HSCROLL);
    EXPECT_FALSE(m_view->GetStyle() & WS_VSCROLL);
    EXPECT_TRUE(m_view->GetDeviceScrollPosition() == CPoint(0, 0));
    // With both bars gone nothing can move, so a scroll by any amount and a page down leave the
    // position at (0, 0).
    EXPECT_FALSE(m_view->OnScrollBy(CSize(50, 50)));
    m_view->SendMessage(WM_VSCROLL, SB_PAGEDOWN, 0);
    EXPECT_TRUE(m_view->GetDeviceScrollPosition() == CPoint(0, 0));
}

namespace {

// A template that creates its frame as a child of a given window, the way a control
// hosts its document and view inside its own window.
class CChildFrameTemplate : public CSingleDocTemplate
{
public:
    // Uses the same resource id and runtime classes as the other tests, so only the way the frame
    // is created differs.
    CChildFrameTemplate()
        : CSingleDocTemplate(IDR_TESTTYPE, RUNTIME_CLASS(CTestDoc), RUNTIME_CLASS(CTestFrame),
                             RUNTIME_CLASS(CTestScrollView))
    {
    }
    // Fills a create context with the view class, document, template and previous frame so the
    // frame can build the view for the document, then creates the frame as a visible child of
    // m_parent; if Create fails the remembered frame is reset and null goes back to the caller.
    CFrameWnd* CreateNewFrame(CDocument* pDoc, CFrameWnd* pOther) override
    {
        CCreateContext context;
        context.m_pNewViewClass = m_pViewClass;
        context.m_pCurrentDoc = pDoc;
        context.m_pNewDocTemplate = this;
        context.m_pCurrentFrame = pOther;
        m_frame = static_cast<CFrameWnd*>(m_pFrameClass->CreateObject());
        if (!m_frame->Create(nullptr, "", WS_CHILD | WS_VISIBLE, CFrameWnd::rectDefault, m_parent, nullptr, 0,
                             &context))
            m_frame = nullptr;
        return m_frame;
    }
    // Must be set before OpenDocumentFile, because CreateNewFrame passes it as the parent.
    CWnd* m_parent = nullptr;
    // The frame made by the last CreateNewFrame call, or null if that creation failed.
    CFrameWnd* m_frame = nullptr;
};

// The host keeps the frame filling its client area.
class CHostWnd : public CWnd
{
public:
    // Passes each new client size on so the frame covers the host's client area; the check skips
    // sizes that arrive before a frame is attached or after its window is gone.
    void OnSize(UINT nType, int cx, int cy)
    {
        CWnd::OnSize(nType, cx, cy);
        if (m_frame != nullptr && m_frame->m_hWnd != nullptr)
            m_frame->MoveWindow(0, 0, cx, cy);
    }
    CFrameWnd* m_frame = nullptr;
    DECLARE_MESSAGE_MAP()
};

BEGIN_MESSAGE_MAP(CHostWnd, CWnd)
    ON_WM_SIZE()
END_MESSAGE_MAP()

} // namespace

TEST(DocTemplateScrollView, ChildFrameInsideAHostFollowsItsSize)
{
    g_docsAlive = g_framesAlive = g_viewsAlive = 0;
    CDocViewApp app;
    // The template is not added to the application, so the test deletes it at the end, and that
    // also deletes the document.
    CChildFrameTemplate* pTemplate = new CChildFrameTemplate;
    CHostWnd host;
    ASSERT_TRUE(host.CreateEx(0, nullptr, "host", WS_OVERLAPPEDWINDOW | WS_VISIBLE, 0, 0, 500, 400, nullptr, nullptr));
    pTemplate->m_parent = &host;

    CDocument* pDoc = pTemplate->OpenDocumentFile(nullptr);
    ASSERT_NE(pDoc, nullptr);
    CFrameWnd* pFrame = pTemplate->m_frame;
    ASSERT_NE(pFrame, nullptr);
    EXPECT_EQ(::GetParent(pFrame->m_hWnd), host.m_hWnd);
    // The first frame of an application without a main window became it.
    EXPECT_EQ(app.m_pMainWnd, pFrame);
    // Attached only after the frame exists, so the host's OnSize ignores size changes that came
    // earlier.
    host.m_frame = pFrame;
    pFrame->ShowWindow(SW_SHOWNORMAL);

    // Resizing the host sends WM_SIZE, which moves the frame to fill the new client area; the view
    // in turn fills the frame's client area.
    host.MoveWindow(0, 0, 640, 480);
    PumpPending();
    CRect hostClient, frameRect = RectInParent(pFrame->m_hWnd), frameClient;
    host.GetClientRect(&hostClient);
    EXPECT_TRUE(frameRect == hostClient) << frameRect.right << "x" << frameRect.bottom;
    pFrame->GetClientRect(&frameClient);
    CView* pView = pFrame->GetActiveView();
    ASSERT_NE(pView, nullptr);
    EXPECT_TRUE(RectInParent(pView->m_hWnd) == frameClient);

    // The host's window takes the frame and view along; the document stays with the
    // template, and a new open gives it a new frame.
    app.m_pMainWnd = nullptr;
    // Destroying the host destroys its child frame and view windows, whose objects delete
    // themselves.
    host.DestroyWindow();
    EXPECT_EQ(g_framesAlive, 0);
    EXPECT_EQ(g_viewsAlive, 0);
    EXPECT_EQ(g_docsAlive, 1);
    // The second host is never shown; a hidden parent is enough for the child frame.
    CHostWnd second;
    ASSERT_TRUE(second.CreateEx(0, nullptr, "host", WS_OVERLAPPEDWINDOW, 0, 0, 300, 200, nullptr, nullptr));
    pTemplate->m_parent = &second;
    // Opening again returns the kept document and builds a new frame under the new parent.
    EXPECT_EQ(pTemplate->OpenDocumentFile(nullptr), pDoc);
    EXPECT_EQ(g_framesAlive, 1);
    EXPECT_EQ(::GetParent(pTemplate->m_frame->m_hWnd), second.m_hWnd);
    app.m_pMainWnd = nullptr;
    second.DestroyWindow();
    delete pTemplate;
    EXPECT_EQ(g_docsAlive, 0);
    PumpPending();
}
