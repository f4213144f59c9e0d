/*
 * Tests that switching the module state changes where resources are loaded from, that a modal
 * dialog built from its resource template runs and then ends, and that AfxMessageBox titles its
 * box with the application name. A second module state takes kernel32's handle as its resources,
 * so the executable's strings and dialog template cannot be found under it. The dialog and
 * message-box tests close their own windows from inside the modal loop. The dialog posts an OK
 * click to itself, and a thread timer finds the box and posts OK to it.
 */
#include <stdexcept>
#include <string>

#include <gtest/gtest.h>

#include "classlib_test_res.h"
#include "window_test_support.h"

namespace {

// A module state whose resources are another module's, as a DLL's would be.
AFX_MODULE_STATE g_otherState = {nullptr, nullptr, nullptr, "other"};

// The handles are filled in at run time, before any test switches to g_otherState; both point at
// kernel32, which holds none of the test's resources.
void UseOtherModule()
{
    g_otherState.m_hCurrentInstanceHandle = ::GetModuleHandleA("kernel32.dll");
    g_otherState.m_hCurrentResourceHandle = g_otherState.m_hCurrentInstanceHandle;
}

std::string LoadedString(UINT nID)
{
    CString s;
    s.LoadString(nID);
    return s.GetString();
}

class CTestDialog : public CDialogEx
{
public:
    CTestDialog() : CDialogEx(IDD_TEST_DIALOG) {}
    BOOL OnInitDialog() override
    {
        CDialogEx::OnInitDialog();
        CString text;
        if (CWnd* pText = GetDlgItem(IDC_TEST_TEXT))
            pText->GetWindowText(text);
        m_text = text.GetString();
        // Checks that the object is already in the permanent handle map, bound to its window, by
        // the time OnInitDialog runs.
        m_bound = FromHandlePermanent(m_hWnd) == this;
        // Pressing OK, as a user would.
        PostMessage(WM_COMMAND, MAKEWPARAM(IDOK, BN_CLICKED), reinterpret_cast<LPARAM>(::GetDlgItem(m_hWnd, IDOK)));
        // The posted click waits in the queue until DoModal's loop dispatches it, and that ends
        // the dialog with IDOK.
        return TRUE;
    }
    void OnOK() override
    {
        m_okPressed = true;
        CDialogEx::OnOK();
    }
    std::string m_text;
    bool m_bound = false;
    bool m_okPressed = false;
};

class CBoxApp : public CWinApp
{
public:
    CBoxApp() : CWinApp("ClassLib Box Test") {}
};

std::string g_boxCaption;
std::string g_boxText;

BOOL CALLBACK CollectStatic(HWND hWnd, LPARAM)
{
    // The box shows its message in a Static child; the last non-empty one seen is kept.
    if (ClassName(hWnd) == "Static" && !WindowText(hWnd).empty())
        g_boxText = WindowText(hWnd);
    return TRUE;
}

BOOL CALLBACK FindBox(HWND hWnd, LPARAM lParam)
{
    // #32770 is the dialog window class that message boxes use; returning FALSE stops the
    // enumeration at the first match.
    if (ClassName(hWnd) != "#32770")
        return TRUE;
    *reinterpret_cast<HWND*>(lParam) = hWnd;
    return FALSE;
}

// Runs inside the message box's own loop: reads it and presses its OK button.
void CALLBACK AnswerBox(HWND, UINT, UINT_PTR idEvent, DWORD)
{
    HWND hBox = nullptr;
    ::EnumThreadWindows(::GetCurrentThreadId(), FindBox, reinterpret_cast<LPARAM>(&hBox));
    // The timer can fire before the box exists; the callback then returns with the timer still
    // running and tries again on the next tick.
    if (hBox == nullptr)
        return;
    ::KillTimer(nullptr, idEvent);
    g_boxCaption = WindowText(hBox);
    ::EnumChildWindows(hBox, CollectStatic, 0);
    ::PostMessageA(hBox, WM_COMMAND, IDOK, 0);
}

} // namespace

TEST(ModuleState, ManageStateSelectsTheResourcesForItsScope)
{
    UseOtherModule();
    AFX_MODULE_STATE* own = AfxGetStaticModuleState();
    // The test starts under the executable's own static module state, so the resource handle is
    // the executable's and the string loads.
    ASSERT_EQ(AfxGetModuleState(), own);
    EXPECT_EQ(AfxGetResourceHandle(), ::GetModuleHandleA(nullptr));
    EXPECT_EQ(LoadedString(IDS_MODULE_STRING), "module string");
    {
        AFX_MANAGE_STATE(&g_otherState);
        EXPECT_EQ(AfxGetModuleState(), &g_otherState);
        EXPECT_EQ(AfxGetResourceHandle(), g_otherState.m_hCurrentResourceHandle);
        EXPECT_STREQ(AfxGetAppName(), "other");
        // kernel32 has no string with this ID, so LoadString leaves the string empty.
        EXPECT_EQ(LoadedString(IDS_MODULE_STRING), "");
        {
            // Scopes stack: when this inner one ends it restores g_otherState, not the
            // executable's state.
            AFX_MANAGE_STATE(AfxGetStaticModuleState());
            EXPECT_EQ(LoadedString(IDS_MODULE_STRING), "module string");
        }
        EXPECT_EQ(AfxGetModuleState(), &g_otherState);
    }
    EXPECT_EQ(AfxGetModuleState(), own);

    // Leaving the scope by an exception restores the state too.
    try {
        AFX_MANAGE_STATE(&g_otherState);
        throw std::runtime_error("leave");
    } catch (const std::runtime_error&) {
    }
    EXPECT_EQ(AfxGetModuleState(), own);
    EXPECT_EQ(LoadedString(IDS_MODULE_STRING), "module string");
}

TEST(ModalDialog, RunsFromItsResourceUntilEnded)
{
    CTestDialog dlg;
    EXPECT_EQ(dlg.DoModal(), IDOK);
    EXPECT_TRUE(dlg.m_bound);
    EXPECT_EQ(dlg.m_text, "Test dialog text");
    EXPECT_TRUE(dlg.m_okPressed);
    // After the window is destroyed, DoModal leaves the object with no handle.
    EXPECT_EQ(dlg.m_hWnd, nullptr);

    // Under a module state whose resources lack the template the dialog cannot run.
    UseOtherModule();
    // The switch lasts until the test body ends; the template lookup then searches kernel32,
    // DoModal returns -1 without creating a window, and OnInitDialog never runs.
    AFX_MANAGE_STATE(&g_otherState);
    CTestDialog missing;
    EXPECT_EQ(missing.DoModal(), -1);
    EXPECT_FALSE(missing.m_bound);
}

TEST(AfxMessageBoxTest, ShowsTheTextUnderTheApplicationName)
{
    // Constructing the app sets the application name that AfxMessageBox uses as its caption.
    CBoxApp app;
    g_boxCaption.clear();
    g_boxText.clear();
    // A thread timer with no window fires every 50 ms; its callback is dispatched by the message
    // box's own modal loop.
    UINT_PTR timer = ::SetTimer(nullptr, 0, 50, AnswerBox);
    ASSERT_NE(timer, 0u);
    EXPECT_EQ(AfxMessageBox("Unable to load Twain Driver.", MB_OK), IDOK);
    ::KillTimer(nullptr, timer);
    EXPECT_EQ(g_boxCaption, "ClassLib Box Test");
    EXPECT_EQ(g_boxText, "Unable to load Twain Driver.");
}
