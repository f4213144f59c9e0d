/*
 * Tests how window messages reach handlers through message maps. A probe window logs each handler
 * call with its decoded parameters into g_log, and the tests compare the joined log and the
 * returned results. Other tests cover derived maps searched before base maps, a subclassed system
 * edit control, and exceptions thrown in handlers and during creation. Further tests check
 * PreTranslateMessage on messages taken from the queue, who owns window handles among permanent
 * and temporary wrappers, and GDI wrappers deleting only the handles they own.
 */
#include <stdexcept>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "classlib_test_res.h"
#include "window_test_support.h"

namespace {

// Private message numbers above WM_USER; the queued and consumed ones are adjacent, so
// PreTranslateMessage can test them as a range.
#define WM_PROBE_VALUE (WM_USER + 501)
#define WM_PROBE_THROW_STD (WM_USER + 502)
#define WM_PROBE_THROW_CL (WM_USER + 503)
#define WM_PROBE_QUEUED (WM_USER + 504)
#define WM_PROBE_CONSUMED (WM_USER + 505)

// Shared log of handler calls; each test clears it before the messages it checks.
std::vector<std::string> g_log;

// Joins the entries with '|' between them, so an empty log gives an empty string.
std::string Joined()
{
    std::string out;
    for (const std::string& s : g_log)
        out += (out.empty() ? "" : "|") + s;
    return out;
}

class CProbeWnd : public CWnd
{
public:
    int OnCreate(LPCREATESTRUCT lpcs)
    {
        g_log.push_back("create " + std::string(lpcs->lpszName != nullptr ? lpcs->lpszName : ""));
        return CWnd::OnCreate(lpcs);
    }
    void OnDestroy()
    {
        g_log.push_back("destroy");
        CWnd::OnDestroy();
    }
    void OnSize(UINT nType, int cx, int cy)
    {
        g_log.push_back("size " + std::to_string(nType) + " " + std::to_string(cx) + "x" + std::to_string(cy));
        CWnd::OnSize(nType, cx, cy);
    }
    void OnLButtonDown(UINT nFlags, CPoint point)
    {
        g_log.push_back("lbutton " + std::to_string(nFlags) + " " + std::to_string(point.x) + "," +
                        std::to_string(point.y));
    }
    void OnKeyDown(UINT nChar, UINT nRepCnt, UINT nFlags)
    {
        g_log.push_back("key " + std::to_string(nChar) + " " + std::to_string(nRepCnt) + " " + std::to_string(nFlags));
    }
    // Logs dwData in decimal and exactly cbData bytes of the payload, so no terminator is needed,
    // and notes when the sending window is this window.
    BOOL OnCopyData(CWnd* pWnd, COPYDATASTRUCT* pcds)
    {
        g_log.push_back("copydata " + std::to_string(pcds->dwData) + " " +
                        std::string(static_cast<const char*>(pcds->lpData), pcds->cbData) +
                        (pWnd != nullptr && pWnd->m_hWnd == m_hWnd ? " from self" : ""));
        return TRUE;
    }
    BOOL OnSetCursor(CWnd*, UINT nHitTest, UINT message)
    {
        g_log.push_back("setcursor " + std::to_string(nHitTest) + " " + std::to_string(message));
        return TRUE;
    }
    LRESULT OnProbeValue(WPARAM wParam, LPARAM lParam)
    {
        g_log.push_back("value " + std::to_string(wParam) + " " + std::to_string(lParam));
        return 42;
    }
    // Both throwing handlers let the tests check that an exception stays inside message dispatch.
    LRESULT OnThrowStd(WPARAM, LPARAM) { throw std::runtime_error("handler failure"); }
    LRESULT OnThrowLibrary(WPARAM, LPARAM) { AfxThrowArchiveException(CArchiveException::genericException); }
    LRESULT OnQueued(WPARAM wParam, LPARAM)
    {
        g_log.push_back("dispatched " + std::to_string(wParam));
        return 0;
    }
    LRESULT OnConsumed(WPARAM, LPARAM)
    {
        g_log.push_back("consumed message dispatched");
        return 0;
    }
    void OnTestCommand() { g_log.push_back("command"); }
    void OnDisabledCommand() { g_log.push_back("disabled command ran"); }
    void OnUpdateDisabled(CCmdUI* pCmdUI) { pCmdUI->Enable(FALSE); }
    // Logs the id's offset within the range, so the third id logs 2.
    void OnRange(UINT nID) { g_log.push_back("range " + std::to_string(nID - ID_TEST_RANGE_FIRST)); }

    // Logs only the two queued probe messages, noting whether the message has no window, belongs
    // to this window or belongs to another one. Returning TRUE for WM_PROBE_CONSUMED keeps that
    // message from being dispatched; all other messages go on.
    BOOL PreTranslateMessage(MSG* pMsg) override
    {
        if (pMsg->message >= WM_PROBE_QUEUED && pMsg->message <= WM_PROBE_CONSUMED)
            g_log.push_back("pretranslate " + std::to_string(pMsg->message - WM_USER) +
                            (pMsg->hwnd == nullptr ? " thread" : pMsg->hwnd == m_hWnd ? " self" : " child"));
        return pMsg->message == WM_PROBE_CONSUMED;
    }
    // Logged so the tests can see this as the last call when the window goes.
    void PostNcDestroy() override { g_log.push_back("postncdestroy"); }

    DECLARE_MESSAGE_MAP()
};

BEGIN_MESSAGE_MAP(CProbeWnd, CWnd)
    ON_WM_CREATE()
    ON_WM_DESTROY()
    ON_WM_SIZE()
    ON_WM_LBUTTONDOWN()
    ON_WM_KEYDOWN()
    ON_WM_COPYDATA()
    ON_WM_SETCURSOR()
    ON_MESSAGE(WM_PROBE_VALUE, &CProbeWnd::OnProbeValue)
    ON_MESSAGE(WM_PROBE_THROW_STD, &CProbeWnd::OnThrowStd)
    ON_MESSAGE(WM_PROBE_THROW_CL, &CProbeWnd::OnThrowLibrary)
    ON_MESSAGE(WM_PROBE_QUEUED, &CProbeWnd::OnQueued)
    ON_MESSAGE(WM_PROBE_CONSUMED, &CProbeWnd::OnConsumed)
    ON_COMMAND(ID_TEST_COMMAND, &CProbeWnd::OnTestCommand)
    ON_COMMAND(ID_TEST_DISABLED, &CProbeWnd::OnDisabledCommand)
    ON_UPDATE_COMMAND_UI(ID_TEST_DISABLED, &CProbeWnd::OnUpdateDisabled)
    ON_COMMAND_RANGE(ID_TEST_RANGE_FIRST, ID_TEST_RANGE_LAST, &CProbeWnd::OnRange)
END_MESSAGE_MAP()

// A derived map is searched before its base's: it replaces one handler and adds one.
class CDerivedProbeWnd : public CProbeWnd
{
public:
    // Replaces the base map's key handler; messages this map does not name fall through to
    // CProbeWnd's map.
    void OnKeyDown(UINT nChar, UINT, UINT) { g_log.push_back("derived key " + std::to_string(nChar)); }
    void OnTimer(UINT_PTR nIDEvent) { g_log.push_back("timer " + std::to_string(nIDEvent)); }
    DECLARE_MESSAGE_MAP()
};

BEGIN_MESSAGE_MAP(CDerivedProbeWnd, CProbeWnd)
    ON_WM_KEYDOWN()
    ON_WM_TIMER()
END_MESSAGE_MAP()

// A system control whose object handles one message and passes it on.
class CEditProbe : public CWnd
{
public:
    // Logs, then passes the character to the base, which hands it to the edit control's own
    // procedure, so the typed text still appears.
    void OnChar(UINT nChar, UINT nRepCnt, UINT nFlags)
    {
        g_log.push_back("edit char " + std::to_string(nChar));
        CWnd::OnChar(nChar, nRepCnt, nFlags);
    }
    DECLARE_MESSAGE_MAP()
};

BEGIN_MESSAGE_MAP(CEditProbe, CWnd)
    ON_WM_CHAR()
END_MESSAGE_MAP()

class CFailingWnd : public CWnd
{
public:
    // Throws during creation, so CreateEx must fail and the object's PostNcDestroy runs.
    int OnCreate(LPCREATESTRUCT) { throw std::runtime_error("cannot create"); }
    void PostNcDestroy() override { g_log.push_back("failed window cleaned up"); }
    DECLARE_MESSAGE_MAP()
};

BEGIN_MESSAGE_MAP(CFailingWnd, CWnd)
    ON_WM_CREATE()
END_MESSAGE_MAP()

class CRoutingApp : public CWinApp
{
public:
    CRoutingApp() : CWinApp("ClassLib Routing Test") {}
};

// Creates a top-level overlapped window at (10, 10), 300 x 200, and returns its handle, which is
// null if creation failed.
HWND CreateProbe(CWnd& wnd, const char* title)
{
    EXPECT_TRUE(wnd.CreateEx(0, nullptr, title, WS_OVERLAPPEDWINDOW, 10, 10, 300, 200, nullptr, nullptr));
    return wnd.m_hWnd;
}

} // namespace

TEST(MessageMapDispatch, MessagesReachTheirHandlersWithDecodedParameters)
{
    g_log.clear();
    CProbeWnd wnd;
    HWND hWnd = CreateProbe(wnd, "probe");
    ASSERT_NE(hWnd, nullptr);
    // A window created through an object stays mapped to that object until it is destroyed.
    EXPECT_EQ(CWnd::FromHandlePermanent(hWnd), &wnd);
    ASSERT_FALSE(g_log.empty());
    EXPECT_EQ(g_log.front(), "create probe");

    const char payload[] = "page";
    COPYDATASTRUCT cds = {0x10013, 4, const_cast<char*>(payload)};
    struct Case
    {
        UINT message;
        WPARAM wParam;
        LPARAM lParam;
        LRESULT result;
        const char* logged;
    };
    // MK_LBUTTON | MK_SHIFT is 5, and the x word -5 is read back signed. For the key, the low
    // lParam word 3 is the repeat count and the high word 0x51 the flags, 81. HTCLIENT is 1 and
    // WM_MOUSEMOVE 512. A handled command returns 1, and an id one past the range with no handler
    // returns 0.
    const std::vector<Case> cases = {
        {WM_SIZE, SIZE_RESTORED, MAKELPARAM(320, 240), 0, "size 0 320x240"},
        {WM_LBUTTONDOWN, MK_LBUTTON | MK_SHIFT, MAKELPARAM(static_cast<WORD>(-5), 7), 0, "lbutton 5 -5,7"},
        {WM_KEYDOWN, VK_NEXT, MAKELPARAM(3, 0x51), 0, "key 34 3 81"},
        {WM_COPYDATA, reinterpret_cast<WPARAM>(hWnd), reinterpret_cast<LPARAM>(&cds), TRUE,
         "copydata 65555 page from self"},
        {WM_SETCURSOR, reinterpret_cast<WPARAM>(hWnd), MAKELPARAM(HTCLIENT, WM_MOUSEMOVE), TRUE, "setcursor 1 512"},
        {WM_PROBE_VALUE, 7, -9, 42, "value 7 -9"},
        {WM_COMMAND, MAKEWPARAM(ID_TEST_COMMAND, 0), 0, 1, "command"},
        {WM_COMMAND, MAKEWPARAM(ID_TEST_RANGE_FIRST + 2, 1), 0, 1, "range 2"},
        {WM_COMMAND, MAKEWPARAM(ID_TEST_RANGE_LAST + 1, 0), 0, 0, ""},
        // A command its update handler disables is swallowed without running.
        {WM_COMMAND, MAKEWPARAM(ID_TEST_DISABLED, 0), 0, 1, ""},
    };
    for (const Case& c : cases) {
        g_log.clear();
        // Each case is sent straight to the window procedure and starts from an empty log.
        LRESULT result = ::SendMessageA(hWnd, c.message, c.wParam, c.lParam);
        EXPECT_EQ(result, c.result) << c.logged;
        EXPECT_EQ(Joined(), c.logged) << "message " << c.message;
    }

    // Messages without an entry get the default procedure: it stores the window text.
    g_log.clear();
    ::SendMessageA(hWnd, WM_SETTEXT, 0, reinterpret_cast<LPARAM>("renamed"));
    EXPECT_EQ(WindowText(hWnd), "renamed");
    EXPECT_TRUE(g_log.empty());

    g_log.clear();
    EXPECT_TRUE(wnd.DestroyWindow());
    // Destruction calls OnDestroy, then PostNcDestroy, after which the object no longer holds the
    // handle.
    EXPECT_EQ(Joined(), "destroy|postncdestroy");
    EXPECT_EQ(wnd.m_hWnd, nullptr);
    EXPECT_FALSE(::IsWindow(hWnd));
    EXPECT_EQ(CWnd::FromHandlePermanent(hWnd), nullptr);
}

TEST(MessageMapDispatch, DerivedMapsComeFirstAndInheritTheRest)
{
    g_log.clear();
    CDerivedProbeWnd wnd;
    HWND hWnd = CreateProbe(wnd, "derived");
    g_log.clear();
    ::SendMessageA(hWnd, WM_KEYDOWN, 'A', 1);
    ::SendMessageA(hWnd, WM_TIMER, 5, 0);
    ::SendMessageA(hWnd, WM_PROBE_VALUE, 1, 2);
    // 'A' is 65; only the derived map handles the timer, and only the base map handles the value
    // message.
    EXPECT_EQ(Joined(), "derived key 65|timer 5|value 1 2");
}

TEST(MessageMapDispatch, SubclassedControlsKeepTheirOwnBehaviour)
{
    g_log.clear();
    CProbeWnd parent;
    HWND hParent = CreateProbe(parent, "parent");
    CEditProbe edit;
    // Creating a window of the system EDIT class through the object subclasses it, and the edit
    // control's own procedure is kept in m_pfnSuper.
    ASSERT_TRUE(edit.CreateEx(0, "EDIT", "", WS_CHILD | WS_VISIBLE, CRect(0, 0, 100, 20), &parent, 5));
    EXPECT_EQ(edit.GetDlgCtrlID(), 5);
    EXPECT_NE(edit.m_pfnSuper, nullptr);
    g_log.clear();
    ::SendMessageA(edit.m_hWnd, WM_CHAR, 'x', 1);
    ::SendMessageA(edit.m_hWnd, WM_CHAR, 'y', 1);
    EXPECT_EQ(Joined(), "edit char 120|edit char 121");
    EXPECT_EQ(WindowText(edit.m_hWnd), "xy");
    // Found under the parent by its control id 5.
    EXPECT_EQ(parent.GetDescendantWindow(5, TRUE), &edit);
    ::DestroyWindow(hParent);
    // Destroying the parent destroys the child edit, and its object lets go of the handle.
    EXPECT_EQ(edit.m_hWnd, nullptr);
}

TEST(MessageMapDispatch, NoExceptionLeavesTheWindowProcedure)
{
    g_log.clear();
    CProbeWnd wnd;
    HWND hWnd = CreateProbe(wnd, "throws");
    // A handler that throws a standard or a library exception makes the send return 0.
    EXPECT_EQ(::SendMessageA(hWnd, WM_PROBE_THROW_STD, 0, 0), 0);
    EXPECT_EQ(::SendMessageA(hWnd, WM_PROBE_THROW_CL, 0, 0), 0);
    // The window keeps working afterwards.
    EXPECT_EQ(::SendMessageA(hWnd, WM_PROBE_VALUE, 0, 0), 42);

    // A creation handler that throws fails the creation, and the object is told so.
    g_log.clear();
    CFailingWnd failing;
    EXPECT_FALSE(failing.CreateEx(0, nullptr, "failing", WS_OVERLAPPEDWINDOW, 0, 0, 50, 50, nullptr, nullptr));
    EXPECT_EQ(failing.m_hWnd, nullptr);
    EXPECT_EQ(Joined(), "failed window cleaned up");
}

TEST(MessageMapDispatch, PreTranslateMessageSeesEveryQueuedMessage)
{
    g_log.clear();
    CRoutingApp app;
    CProbeWnd wnd;
    HWND hWnd = CreateProbe(wnd, "main");
    CWnd child;
    // A plain CWnd child, so nothing logs when its messages are dispatched; only the main window's
    // pre-translation logs them.
    ASSERT_TRUE(child.CreateEx(0, "STATIC", "", WS_CHILD, CRect(0, 0, 10, 10), &wnd, 9));
    app.m_pMainWnd = &wnd;
    PumpPending();
    g_log.clear();

    ::PostMessageA(hWnd, WM_PROBE_QUEUED, 1, 0);
    ::PostMessageA(hWnd, WM_PROBE_CONSUMED, 0, 0);
    ::PostMessageA(child.m_hWnd, WM_PROBE_QUEUED, 2, 0);
    ::PostThreadMessageA(::GetCurrentThreadId(), WM_PROBE_QUEUED, 3, 0);
    // Each PumpMessage takes one message from the queue, in posting order. The consumed message is
    // not dispatched, and the child's and the thread's messages also reach the main window's
    // PreTranslateMessage.
    for (int i = 0; i < 4; ++i)
        ASSERT_TRUE(app.PumpMessage());
    EXPECT_EQ(Joined(), "pretranslate 504 self|dispatched 1|pretranslate 505 self|pretranslate 504 child|"
                        "pretranslate 504 thread");

    // WM_QUIT ends the pump with its exit code.
    ::PostQuitMessage(17);
    // PumpMessage returns FALSE on WM_QUIT and leaves the message in m_msgCur, whose wParam holds
    // the code given to PostQuitMessage.
    EXPECT_FALSE(app.PumpMessage());
    EXPECT_EQ(app.m_msgCur.wParam, 17u);
    app.m_pMainWnd = nullptr;
}

TEST(MessageMapDispatch, AnObjectGoingAwayTakesItsWindow)
{
    HWND hWnd = nullptr;
    {
        CProbeWnd wnd;
        hWnd = CreateProbe(wnd, "scoped");
        ASSERT_TRUE(::IsWindow(hWnd));
    }
    // The object's destructor destroyed its window and removed the handle mapping.
    EXPECT_FALSE(::IsWindow(hWnd));
    EXPECT_EQ(CWnd::FromHandlePermanent(hWnd), nullptr);

    // A temporary wrapper never owns the window it stands for.
    CProbeWnd owner;
    HWND hOwned = CreateProbe(owner, "owned");
    HWND hDesktop = ::GetDesktopWindow();
    // A window not created through an object gets a temporary wrapper, and a second call returns
    // the same wrapper.
    CWnd* pTemp = CWnd::FromHandle(hDesktop);
    ASSERT_NE(pTemp, nullptr);
    EXPECT_EQ(CWnd::FromHandle(hDesktop), pTemp);
    EXPECT_EQ(CWnd::FromHandle(hOwned), &owner);
    // Deleting the temporary wrappers leaves their windows and the permanent objects in place.
    AfxDeleteTempObjects();
    EXPECT_TRUE(::IsWindow(hDesktop));
    EXPECT_TRUE(::IsWindow(hOwned));
}

TEST(GdiOwnership, WrappersReleaseWhatTheyOwnAndNothingElse)
{
    HPEN hPen = nullptr;
    HBRUSH hBrush = nullptr;
    {
        CPen pen(PS_SOLID, 2, RGB(0, 0, 255));
        CBrush brush(RGB(255, 0, 0));
        hPen = pen;
        hBrush = brush;
        ASSERT_EQ(::GetObjectType(hPen), static_cast<DWORD>(OBJ_PEN));
        ASSERT_EQ(::GetObjectType(hBrush), static_cast<DWORD>(OBJ_BRUSH));

        CDC dc;
        ASSERT_TRUE(dc.CreateCompatibleDC(nullptr));
        HDC hDC = dc;
        // SelectObject returns the previously selected pen as a wrapper, which is selected back
        // before the temporary wrappers are deleted.
        CPen* pOld = dc.SelectObject(&pen);
        ASSERT_NE(pOld, nullptr);
        EXPECT_EQ(::GetCurrentObject(hDC, OBJ_PEN), hPen);
        dc.SelectObject(pOld);
        AfxDeleteTempObjects();
        // The stock pen the DC came with is still there after its wrapper went.
        EXPECT_EQ(::GetObjectType(::GetCurrentObject(hDC, OBJ_PEN)), static_cast<DWORD>(OBJ_PEN));
    }
    // The pen and brush wrappers deleted their handles at the end of the block, so the handles no
    // longer name valid objects.
    EXPECT_EQ(::GetObjectType(hPen), 0u);
    EXPECT_EQ(::GetObjectType(hBrush), 0u);

    // Re-creating a pen: the old handle goes, the new one is held.
    CPen pen(PS_SOLID, 1, 0);
    HPEN first = pen;
    // The old handle is released first, then CreatePen attaches a new one to the same wrapper.
    pen.DeleteObject();
    ASSERT_TRUE(pen.CreatePen(PS_SOLID, 8, RGB(0, 128, 0)));
    EXPECT_EQ(::GetObjectType(first), 0u);
    LOGPEN lp = {};
    // GetObject fills a LOGPEN and returns its size, and the width read back is the 8 just given.
    ASSERT_EQ(pen.GetObject(sizeof lp, &lp), static_cast<int>(sizeof lp));
    EXPECT_EQ(lp.lopnWidth.x, 8);

    // A detached handle belongs to the caller again.
    CBrush brush(RGB(1, 2, 3));
    // After Detach the wrapper no longer deletes the brush, so the caller deletes it.
    HGDIOBJ detached = brush.Detach();
    EXPECT_EQ(::GetObjectType(detached), static_cast<DWORD>(OBJ_BRUSH));
    ::DeleteObject(detached);
}
