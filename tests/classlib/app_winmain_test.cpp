// A program in the shape of the bridge: a global application object, the library's
// WinMain, a hidden frame as main window and the library's message loop. It checks its
// own run and exits 0 when every check held; ctest starts it with "MyChildProcess".
#include <cstdio>
#include <string>
#include <vector>

#include "classlib.h"
#include "classlib_test_res.h"

namespace {

// These three messages are WM_USER plus 601 to 603. PreTranslateMessage records them by those
// offsets, so the expected list in ExitInstance uses the same numbers.
#define WM_APP_QUEUED (WM_USER + 601)
#define WM_APP_FILTERED (WM_USER + 602)
#define WM_APP_FINISH (WM_USER + 603)

// Checks append here instead of stopping the run, so every check runs and ExitInstance prints them
// all.
std::vector<std::string> g_failures;

void Check(bool ok, const std::string& what)
{
    if (!ok)
        g_failures.push_back(what);
}

class CHiddenFrame : public CFrameWnd
{
public:
    LRESULT OnQueued(WPARAM, LPARAM)
    {
        ++m_dispatched;
        return 0;
    }
    LRESULT OnFiltered(WPARAM, LPARAM)
    {
        Check(false, "a message PreTranslateMessage consumed was dispatched");
        return 0;
    }
    LRESULT OnFinish(WPARAM, LPARAM)
    {
        ::PostQuitMessage(42);
        return 0;
    }
    // Each test message is recorded as its offset from WM_USER, plus 1000 when it has no window.
    // For example, the thread-posted WM_APP_QUEUED becomes 601 + 1000 = 1601. WM_APP_FILTERED is
    // consumed by returning TRUE, so its handler must never run.
    BOOL PreTranslateMessage(MSG* pMsg) override
    {
        if (pMsg->message >= WM_APP_QUEUED && pMsg->message <= WM_APP_FINISH)
            m_seen.push_back(pMsg->message - WM_USER + (pMsg->hwnd == nullptr ? 1000 : 0));
        if (pMsg->message == WM_APP_FILTERED)
            return TRUE;
        return CFrameWnd::PreTranslateMessage(pMsg);
    }

    std::vector<UINT> m_seen;
    int m_dispatched = 0;

    DECLARE_MESSAGE_MAP()
};

BEGIN_MESSAGE_MAP(CHiddenFrame, CFrameWnd)
    ON_MESSAGE(WM_APP_QUEUED, &CHiddenFrame::OnQueued)
    ON_MESSAGE(WM_APP_FILTERED, &CHiddenFrame::OnFiltered)
    ON_MESSAGE(WM_APP_FINISH, &CHiddenFrame::OnFinish)
END_MESSAGE_MAP()

class CTestApp : public CWinApp
{
public:
    BOOL InitInstance() override
    {
        Check(std::string(m_pszAppName) == "ClassLib Test", "the title string names the application");
        Check(AfxGetApp() == this, "the global object is the application");
        CCommandLineInfo cmdInfo;
        ParseCommandLine(cmdInfo);
        Check(cmdInfo.m_nShellCommand == CCommandLineInfo::FileOpen, "the argument asks to open a file");
        Check(cmdInfo.m_strFileName == "MyChildProcess", "the argument is the file name");

        m_frame = new CHiddenFrame;
        if (!m_frame->LoadFrame(IDR_MAINFRAME, WS_OVERLAPPEDWINDOW)) {
            Check(false, "LoadFrame");
            return FALSE;
        }
        m_pMainWnd = m_frame;
        // m_nCmdShow is set to SW_HIDE before ShowWindow, so the frame is never shown;
        // ExitInstance checks IsWindowVisible.
        m_nCmdShow = SW_HIDE;
        m_frame->ShowWindow(m_nCmdShow);
        m_frame->UpdateWindow();

        // Two window messages are posted and then one thread message. The expected trace 601, 602,
        // 1601, 603 depends on this order, with WM_APP_FINISH posted later from idle time.
        HWND hWnd = m_frame->m_hWnd;
        ::PostMessageA(hWnd, WM_APP_QUEUED, 0, 0);
        ::PostMessageA(hWnd, WM_APP_FILTERED, 0, 0);
        ::PostThreadMessageA(::GetCurrentThreadId(), WM_APP_QUEUED, 0, 0);
        return TRUE;
    }
    // The post-increment test posts WM_APP_FINISH only on the first idle call, so later idle calls
    // add nothing to the trace.
    BOOL OnIdle(LONG lCount) override
    {
        // Idle time comes once the queue is empty; the run ends from there.
        if (m_idleCalls++ == 0)
            ::PostMessageA(m_frame->m_hWnd, WM_APP_FINISH, 0, 0);
        return CWinApp::OnIdle(lCount);
    }
    int ExitInstance() override
    {
        // The 42 comes from PostQuitMessage(42) in OnFinish, carried out by WM_QUIT.
        int code = CWinApp::ExitInstance();
        Check(code == 42, "the exit code is WM_QUIT's");
        Check(m_idleCalls > 0, "the loop had idle time after the queued messages");
        // Only the window-posted WM_APP_QUEUED reaches OnQueued. The thread message has no window
        // to handle it, and the filtered one is consumed.
        Check(m_frame->m_dispatched == 1, "the queued window message was dispatched once");
        const std::vector<UINT> expected = {601, 602, 1601, 603};
        Check(m_frame->m_seen == expected, "PreTranslateMessage saw every queued message in order");
        Check(!m_frame->IsWindowVisible(), "the main window stayed hidden");
        m_pMainWnd = nullptr;
        m_frame->DestroyWindow();
        for (const std::string& failure : g_failures)
            std::fprintf(stderr, "failed: %s\n", failure.c_str());
        std::printf("%s\n", g_failures.empty() ? "all checks passed" : "checks failed");
        return g_failures.empty() ? 0 : 1;
    }

    CHiddenFrame* m_frame = nullptr;
    int m_idleCalls = 0;
};

// The global object exists before the library's WinMain runs; InitInstance confirms that AfxGetApp
// returns it.
CTestApp theApp;

} // namespace
