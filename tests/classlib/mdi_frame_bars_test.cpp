/*
 * Tests an MDI main frame that registers its own window class and carries a dockable tool bar and
 * a status bar, and a multi-document template that opens child frames inside it. PreCreateWindow
 * and OnCreate set up the class and the bars. The tests then check layout, command routing, idle
 * updates of buttons, and the swap between the frame's own menu and the template's shared menu.
 * They also check how frames, child frames and documents are destroyed, using counters kept by
 * constructors and destructors.
 */
#include <string>

#include <gtest/gtest.h>

#include "classlib_test_res.h"
#include "window_test_support.h"

namespace {

// The window class the frame registers, so FindWindowA can find the frame while it exists.
const char kFrameClass[] = "ClassLibTestMDIFrame";

int g_mainFramesAlive = 0;
int g_childFramesAlive = 0;
int g_docsAlive = 0;

// Built the way the bridge builds its hidden frame: its own window class, a flat tool
// bar, a status bar with the key indicators, docking on all sides.
class CTestMainFrame : public CMDIFrameWnd
{
    DECLARE_DYNCREATE(CTestMainFrame)
public:
    CTestMainFrame() { ++g_mainFramesAlive; }
    ~CTestMainFrame() override { --g_mainFramesAlive; }

    // Strips the sunken client edge, then on first use copies the base class's registration under
    // kFrameClass; later frames find kFrameClass already registered and reuse it. A failure in the
    // base call, the lookup or the registration returns FALSE and stops creation.
    BOOL PreCreateWindow(CREATESTRUCT& cs) override
    {
        if (!CMDIFrameWnd::PreCreateWindow(cs))
            return FALSE;
        cs.dwExStyle &= ~static_cast<DWORD>(WS_EX_CLIENTEDGE);
        WNDCLASSA wc = {};
        if (!::GetClassInfoA(AfxGetInstanceHandle(), kFrameClass, &wc)) {
            if (!::GetClassInfoA(AfxGetInstanceHandle(), cs.lpszClass, &wc))
                return FALSE;
            wc.lpszClassName = kFrameClass;
            if (!::RegisterClassA(&wc))
                return FALSE;
        }
        cs.lpszClass = kFrameClass;
        return TRUE;
    }

    // Builds the bars once the base creation has made the frame; returning -1 on any failure makes
    // the window's creation fail. The tool bar's buttons come from the IDR_MAINFRAME resource, and
    // the status bar gets one message pane and three key indicators.
    int OnCreate(LPCREATESTRUCT lpCreateStruct)
    {
        if (CMDIFrameWnd::OnCreate(lpCreateStruct) == -1)
            return -1;
        if (!m_toolBar.CreateEx(this, TBSTYLE_FLAT,
                                WS_CHILD | WS_VISIBLE | CBRS_TOP | CBRS_GRIPPER | CBRS_TOOLTIPS | CBRS_FLYBY |
                                    CBRS_SIZE_DYNAMIC,
                                CRect(0, 0, 0, 0), AFX_IDW_TOOLBAR) ||
            !m_toolBar.LoadToolBar(IDR_MAINFRAME))
            return -1;
        static const UINT indicators[] = {ID_SEPARATOR, ID_INDICATOR_CAPS, ID_INDICATOR_NUM, ID_INDICATOR_SCRL};
        if (!m_statusBar.Create(this, WS_CHILD | WS_VISIBLE | CBRS_BOTTOM, AFX_IDW_STATUS_BAR) ||
            !m_statusBar.SetIndicators(indicators, 4))
            return -1;
        // Docking is enabled on both the bar and the frame before DockControlBar places the bar.
        m_toolBar.EnableDocking(CBRS_ALIGN_ANY);
        EnableDocking(CBRS_ALIGN_ANY);
        DockControlBar(&m_toolBar);
        return 0;
    }

    // Counts ID_TEST_COMMAND; this handler entry is also what keeps that button enabled during
    // idle updates.
    void OnTestCommand() { ++m_commands; }

    CToolBar m_toolBar;
    CStatusBar m_statusBar;
    int m_commands = 0;

    DECLARE_MESSAGE_MAP()
};

IMPLEMENT_DYNCREATE(CTestMainFrame, CMDIFrameWnd)

BEGIN_MESSAGE_MAP(CTestMainFrame, CMDIFrameWnd)
    ON_WM_CREATE()
    ON_COMMAND(ID_TEST_COMMAND, &CTestMainFrame::OnTestCommand)
END_MESSAGE_MAP()

class CTestChildFrame : public CMDIChildWnd
{
    DECLARE_DYNCREATE(CTestChildFrame)
public:
    CTestChildFrame() { ++g_childFramesAlive; }
    ~CTestChildFrame() override { --g_childFramesAlive; }
};

IMPLEMENT_DYNCREATE(CTestChildFrame, CMDIChildWnd)

class CTestDoc : public CDocument
{
    DECLARE_DYNCREATE(CTestDoc)
public:
    CTestDoc() { ++g_docsAlive; }
    ~CTestDoc() override { --g_docsAlive; }
};

IMPLEMENT_DYNCREATE(CTestDoc, CDocument)

class CTestView : public CView
{
    DECLARE_DYNCREATE(CTestView)
public:
    void OnDraw(CDC*) override {}
};

IMPLEMENT_DYNCREATE(CTestView, CView)

class CMdiApp : public CWinApp
{
public:
    CMdiApp() : CWinApp("ClassLib MDI Test") {}
    DECLARE_MESSAGE_MAP()
};

// The test expects ID_APP_ABOUT, which neither this map nor the frame's map names, to end up with
// a disabled button.
BEGIN_MESSAGE_MAP(CMdiApp, CWinApp)
    ON_COMMAND(ID_FILE_NEW, &CWinApp::OnFileNew)
END_MESSAGE_MAP()

bool ButtonEnabled(CToolBar& bar, UINT id)
{
    // TB_ISBUTTONENABLED returns nonzero for an enabled button.
    return bar.SendMessage(TB_ISBUTTONENABLED, id) != 0;
}

std::string NativePaneText(CStatusBar& bar, int index)
{
    // Reads the pane through the control's own message into a zeroed 64-byte buffer, to compare
    // with what the wrapper reports.
    char buf[64] = {};
    bar.SendMessage(SB_GETTEXTA, static_cast<WPARAM>(index), reinterpret_cast<LPARAM>(buf));
    return buf;
}

} // namespace

TEST(MdiFrameBars, HiddenFrameWithBarsIsFoundByItsClassAndGoesCleanly)
{
    g_mainFramesAlive = 0;
    CMdiApp app;
    CTestMainFrame* pFrame = new CTestMainFrame;
    // LoadFrame creates the window, menu and bars from IDR_MAINFRAME; the frame stays hidden
    // during the checks below.
    ASSERT_TRUE(pFrame->LoadFrame(IDR_MAINFRAME, WS_OVERLAPPEDWINDOW | FWS_ADDTOTITLE));
    app.m_pMainWnd = pFrame;
    pFrame->ShowWindow(SW_HIDE);
    pFrame->UpdateWindow();
    pFrame->MoveWindow(0, 0, 640, 480);
    PumpPending();

    const HWND hFrame = pFrame->m_hWnd;
    // The frame is found by the class that PreCreateWindow substituted.
    EXPECT_EQ(::FindWindowA(kFrameClass, nullptr), hFrame);
    EXPECT_FALSE(::IsWindowVisible(hFrame));
    EXPECT_FALSE(pFrame->GetExStyle() & WS_EX_CLIENTEDGE);
    EXPECT_EQ(WindowText(hFrame), "ClassLib Test");
    EXPECT_NE(::GetMenu(hFrame), nullptr);

    // Tool bar: the resource's buttons, and its image well.
    CToolBar& toolBar = pFrame->m_toolBar;
    const HWND hToolBar = toolBar.m_hWnd;
    ASSERT_NE(hToolBar, nullptr);
    EXPECT_EQ(ClassName(hToolBar), TOOLBARCLASSNAMEA);
    EXPECT_EQ(toolBar.GetDlgCtrlID(), AFX_IDW_TOOLBAR);
    // Four items, including the separator at index 1.
    ASSERT_EQ(toolBar.GetCount(), 4);
    EXPECT_EQ(toolBar.GetItemID(0), static_cast<UINT>(ID_FILE_NEW));
    EXPECT_EQ(toolBar.GetItemID(1), static_cast<UINT>(ID_SEPARATOR));
    EXPECT_EQ(toolBar.GetItemID(2), static_cast<UINT>(ID_TEST_COMMAND));
    EXPECT_EQ(toolBar.CommandToIndex(ID_APP_ABOUT), 3);
    EXPECT_TRUE(toolBar.GetBarStyle() & CBRS_TOOLTIPS);
    // CBRS_TOOLTIPS gave the tool bar a tooltip control, so this query returns a handle.
    EXPECT_NE(toolBar.SendMessage(TB_GETTOOLTIPS), 0);

    // The other layout of the button list loads the same way; a missing one does not.
    {
        CToolBar words;
        ASSERT_TRUE(words.Create(pFrame));
        ASSERT_TRUE(words.LoadToolBar(IDR_TOOLBAR_WORDS));
        EXPECT_EQ(words.GetCount(), 2);
        EXPECT_EQ(words.GetItemID(1), static_cast<UINT>(ID_APP_ABOUT));
        EXPECT_FALSE(words.LoadToolBar(IDR_MISSING));
    }

    // Status bar: the message pane shows the idle prompt, the indicators their texts.
    CStatusBar& statusBar = pFrame->m_statusBar;
    const HWND hStatusBar = statusBar.m_hWnd;
    // The indicators array held four ids, so the status bar has four panes.
    ASSERT_EQ(statusBar.GetCount(), 4);
    EXPECT_STREQ(statusBar.GetPaneText(0), "Ready");
    EXPECT_STREQ(statusBar.GetPaneText(1), "CAP");
    EXPECT_EQ(NativePaneText(statusBar, 0), "Ready");
    EXPECT_EQ(NativePaneText(statusBar, 3), "SCRL");
    EXPECT_EQ(statusBar.CommandToIndex(ID_INDICATOR_NUM), 2);

    // Layout: tool bar on top, status bar at the bottom, the MDI client in between.
    const HWND hClient = pFrame->m_hWndMDIClient;
    ASSERT_NE(hClient, nullptr);
    EXPECT_EQ(ClassName(hClient), "MDIClient");
    EXPECT_EQ(::GetDlgCtrlID(hClient), AFX_IDW_PANE_FIRST);
    CRect client;
    pFrame->GetClientRect(&client);
    // Positions are relative to the frame's client area.
    const CRect tool = RectInParent(hToolBar), status = RectInParent(hStatusBar), mdi = RectInParent(hClient);
    EXPECT_EQ(tool.top, 0);
    EXPECT_EQ(tool.Width(), client.Width());
    EXPECT_EQ(status.bottom, client.bottom);
    EXPECT_EQ(mdi.top, tool.bottom);
    EXPECT_EQ(mdi.bottom, status.top);
    EXPECT_GT(mdi.Height(), 0);

    // Idle updates: a button whose command nobody handles is disabled; handled ones stay.
    pFrame->SendMessageToDescendants(WM_IDLEUPDATECMDUI, TRUE, 0, TRUE, TRUE);
    EXPECT_TRUE(ButtonEnabled(toolBar, ID_FILE_NEW));
    EXPECT_TRUE(ButtonEnabled(toolBar, ID_TEST_COMMAND));
    EXPECT_FALSE(ButtonEnabled(toolBar, ID_APP_ABOUT));

    // A button click is a command for the frame.
    ::SendMessageA(hFrame, WM_COMMAND, MAKEWPARAM(ID_TEST_COMMAND, BN_CLICKED), reinterpret_cast<LPARAM>(hToolBar));
    // The click ran only the frame's handler, once.
    EXPECT_EQ(pFrame->m_commands, 1);

    // The View menu's commands hide and show the bars.
    ::SendMessageA(hFrame, WM_COMMAND, ID_VIEW_STATUS_BAR, 0);
    EXPECT_FALSE(statusBar.GetStyle() & WS_VISIBLE);
    // With the status bar hidden, the layout lets the MDI client reach the bottom of the frame's
    // client area.
    EXPECT_EQ(RectInParent(hClient).bottom, client.bottom);
    ::SendMessageA(hFrame, WM_COMMAND, ID_VIEW_STATUS_BAR, 0);
    EXPECT_TRUE(statusBar.GetStyle() & WS_VISIBLE);

    // Cleared before destruction because the frame object deletes itself with its window.
    app.m_pMainWnd = nullptr;
    EXPECT_TRUE(pFrame->DestroyWindow());
    EXPECT_FALSE(::IsWindow(hFrame));
    EXPECT_FALSE(::IsWindow(hToolBar));
    EXPECT_FALSE(::IsWindow(hStatusBar));
    EXPECT_FALSE(::IsWindow(hClient));
    // The class stays registered, but no window of it is left.
    EXPECT_EQ(::FindWindowA(kFrameClass, nullptr), nullptr);
    EXPECT_EQ(g_mainFramesAlive, 0);
    PumpPending();
}

TEST(MdiFrameBars, MultiDocTemplateOpensChildFramesWithTheSharedMenu)
{
    g_mainFramesAlive = g_childFramesAlive = g_docsAlive = 0;
    {
        CMdiApp app;
        CMultiDocTemplate* pTemplate = new CMultiDocTemplate(IDR_TESTTYPE, RUNTIME_CLASS(CTestDoc),
                                                             RUNTIME_CLASS(CTestChildFrame), RUNTIME_CLASS(CTestView));
        app.AddDocTemplate(pTemplate);
        // The shared menu exists as soon as the template is added, before any child frame opens.
        ASSERT_NE(pTemplate->m_hMenuShared, nullptr);
        CTestMainFrame* pFrame = new CTestMainFrame;
        ASSERT_TRUE(pFrame->LoadFrame(IDR_MAINFRAME, WS_OVERLAPPEDWINDOW | FWS_ADDTOTITLE));
        app.m_pMainWnd = pFrame;
        pFrame->ShowWindow(SW_SHOWNORMAL);
        const HMENU hDefaultMenu = ::GetMenu(pFrame->m_hWnd);

        // File New, routed from the frame to the application.
        ::SendMessageA(pFrame->m_hWnd, WM_COMMAND, ID_FILE_NEW, 0);
        ::SendMessageA(pFrame->m_hWnd, WM_COMMAND, ID_FILE_NEW, 0);
        // Two File New commands make two documents, each in its own child frame; the second one is
        // active and titled Test2.
        PumpPending();
        EXPECT_EQ(g_docsAlive, 2);
        EXPECT_EQ(g_childFramesAlive, 2);
        CMDIChildWnd* pChild = pFrame->MDIGetActive();
        ASSERT_NE(pChild, nullptr);
        EXPECT_EQ(::GetParent(pChild->m_hWnd), pFrame->m_hWndMDIClient);
        CDocument* pDoc = pFrame->GetActiveDocument();
        ASSERT_NE(pDoc, nullptr);
        EXPECT_STREQ(pDoc->GetTitle(), "Test2");
        EXPECT_EQ(WindowText(pChild->m_hWnd), "Test2");
        // With a child active, the frame shows the template's shared menu in place of its own.
        EXPECT_EQ(::GetMenu(pFrame->m_hWnd), pTemplate->m_hMenuShared);

        // Closing a child closes its document; the last one gives back the frame's menu.
        ::SendMessageA(pChild->m_hWnd, WM_CLOSE, 0, 0);
        PumpPending();
        EXPECT_EQ(g_docsAlive, 1);
        EXPECT_EQ(g_childFramesAlive, 1);
        pChild = pFrame->MDIGetActive();
        ASSERT_NE(pChild, nullptr);
        ::SendMessageA(pFrame->m_hWnd, WM_COMMAND, ID_FILE_CLOSE, 0);
        PumpPending();
        EXPECT_EQ(g_docsAlive, 0);
        EXPECT_EQ(g_childFramesAlive, 0);
        EXPECT_EQ(pFrame->MDIGetActive(), nullptr);
        EXPECT_EQ(::GetMenu(pFrame->m_hWnd), hDefaultMenu);

        ::SendMessageA(pFrame->m_hWnd, WM_COMMAND, ID_FILE_NEW, 0);
        EXPECT_EQ(g_childFramesAlive, 1);
        app.m_pMainWnd = nullptr;
        // Destroying the main frame also destroys the new child frame.
        pFrame->DestroyWindow();
        EXPECT_EQ(g_childFramesAlive, 0);
        EXPECT_EQ(g_mainFramesAlive, 0);
        // The document outlives its frame until its template goes.
        EXPECT_EQ(g_docsAlive, 1);
        PumpPending();
    }
    // Leaving the block destroys the application, which deletes the template and with it the last
    // document.
    EXPECT_EQ(g_docsAlive, 0);
}

TEST(MdiFrameBars, AFrameThatCannotBeCreatedDeletesItself)
{
    g_mainFramesAlive = 0;
    // Created with new because a failed LoadFrame deletes the object, as the counter dropping back
    // to 0 shows.
    CTestMainFrame* pFrame = new CTestMainFrame;
    ASSERT_EQ(g_mainFramesAlive, 1);
    // No menu of that id: creation fails before any window exists.
    EXPECT_FALSE(pFrame->LoadFrame(IDR_MISSING));
    EXPECT_EQ(g_mainFramesAlive, 0);
}
