// CPrintDialog on the system's default printer (the test set-up's PDF queue): the
// defaults without a dialog, the "Print Setup" dialog answered by a button, and the
// ownership of the settings blocks and device contexts it returns.
#include <atomic>
#include <thread>

#include <gtest/gtest.h>

#include "window_test_support.h"

namespace {

// Setup-mode flags: no selection or page-range options, a returned DC, copies and collate kept in
// the DEVMODE, and the print-to-file box hidden.
const DWORD kSetupFlags = PD_NOSELECTION | PD_NOPAGENUMS | PD_RETURNDC | PD_USEDEVMODECOPIESANDCOLLATE
                          | PD_HIDEPRINTTOFILE;

// Gives empty when there is no default printer, and also when the name does not fit in the
// 256-byte buffer, because the call fails then.
std::string DefaultPrinter()
{
    char name[256] = {};
    DWORD size = sizeof name;
    return ::GetDefaultPrinterA(name, &size) ? name : "";
}

// Skips the rest of the calling test when there is no default printer; the caller's semicolon
// completes the statement.
#define SKIP_WITHOUT_DEFAULT_PRINTER() \
    if (DefaultPrinter().empty()) \
        GTEST_SKIP() << "skipped: no default printer (tools/print-queues.sh makes one)"

// DEVNAMES stores the offset of each string from the start of its own block, so the device name
// starts wDeviceOffset characters past the locked pointer. A handle that cannot be locked gives
// empty.
std::string DeviceName(HGLOBAL devNames)
{
    auto* names = static_cast<DEVNAMES*>(::GlobalLock(devNames));
    if (names == nullptr)
        return "";
    std::string device = reinterpret_cast<const char*>(names) + names->wDeviceOffset;
    ::GlobalUnlock(devNames);
    return device;
}

// A deleted DC reports no object type, so this tells whether a context the dialog handed out is
// still alive.
bool IsLiveDC(HDC dc)
{
    return dc != nullptr && ::GetObjectType(dc) == OBJ_DC;
}

// Presses a button of the "Print Setup" dialog once it is shown, as a user would.
class CDialogAnswer
{
public:
    // The thread starts inside the initialiser list. m_thread is declared after both flags it
    // reads, so they are initialised before it runs.
    explicit CDialogAnswer(int button) : m_thread([this, button] { Answer(button); }) {}
    ~CDialogAnswer()
    {
        // Stops the polling if the dialog never appeared, then joins, so the thread never outlives
        // the object it reads.
        m_stop = true;
        m_thread.join();
    }
    bool Answered() const { return m_answered; }

private:
    void Answer(int button)
    {
        // Polls up to 500 times at 20 ms, about ten seconds, for a dialog-class window titled
        // Print Setup.
        for (int i = 0; i < 500 && !m_stop; ++i) {
            if (HWND dialog = ::FindWindowA("#32770", "Print Setup")) {
                ::PostMessageA(dialog, WM_COMMAND, MAKEWPARAM(button, BN_CLICKED),
                               reinterpret_cast<LPARAM>(::GetDlgItem(dialog, button)));
                m_answered = true;
                return;
            }
            ::Sleep(20);
        }
    }
    std::atomic<bool> m_stop{false};
    std::atomic<bool> m_answered{false};
    std::thread m_thread;
};

TEST(PrintDialog, PrintSetupModeKeepsTheFlagsGiven)
{
    CPrintDialog dialog(TRUE, kSetupFlags);
    EXPECT_EQ(dialog.m_pd.lStructSize, sizeof(PRINTDLGA));
    // Setup mode adds PD_PRINTSETUP to the flags given; in print mode the flags stay exactly as
    // passed.
    EXPECT_EQ(dialog.m_pd.Flags, kSetupFlags | PD_PRINTSETUP);
    // No DC exists until GetDefaults or DoModal has returned one.
    EXPECT_EQ(dialog.GetPrinterDC(), nullptr);
    CPrintDialog printMode(FALSE, PD_RETURNDC);
    EXPECT_EQ(printMode.m_pd.Flags, static_cast<DWORD>(PD_RETURNDC));
}

TEST(PrintDialog, GetDefaultsGivesTheDefaultPrinterItsSettingsAndAContext)
{
    SKIP_WITHOUT_DEFAULT_PRINTER();
    CPrintDialog dialog(TRUE, kSetupFlags);
    ASSERT_TRUE(dialog.GetDefaults());
    EXPECT_TRUE(dialog.m_pd.Flags & PD_RETURNDEFAULT);
    EXPECT_EQ(DeviceName(dialog.m_pd.hDevNames), DefaultPrinter());
    auto* mode = static_cast<DEVMODEA*>(::GlobalLock(dialog.m_pd.hDevMode));
    ASSERT_NE(mode, nullptr);
    // dmDeviceName holds at most 31 characters plus a terminator, so a longer printer name is
    // compared cut to 31.
    EXPECT_EQ(std::string(reinterpret_cast<const char*>(mode->dmDeviceName)), DefaultPrinter().substr(0, 31));
    ::GlobalUnlock(dialog.m_pd.hDevMode);
    HDC dc = dialog.GetPrinterDC();
    ASSERT_TRUE(IsLiveDC(dc));
    EXPECT_EQ(::GetDeviceCaps(dc, TECHNOLOGY), DT_RASPRINTER);
    EXPECT_GT(::GetDeviceCaps(dc, HORZRES), 0);
}

TEST(PrintDialog, ASecondGetDefaultsIsRefusedAndKeepsTheContext)
{
    SKIP_WITHOUT_DEFAULT_PRINTER();
    CPrintDialog dialog(TRUE, kSetupFlags);
    ASSERT_TRUE(dialog.GetDefaults());
    HDC dc = dialog.GetPrinterDC();
    // The first call filled hDevMode and hDevNames, and a PD_RETURNDEFAULT call with them already
    // set is refused with PDERR_RETDEFFAILURE; the DC from the first call stays in place.
    EXPECT_FALSE(dialog.GetDefaults());
    EXPECT_EQ(::CommDlgExtendedError(), static_cast<DWORD>(PDERR_RETDEFFAILURE));
    EXPECT_EQ(dialog.GetPrinterDC(), dc);
    EXPECT_TRUE(IsLiveDC(dc));
}

TEST(PrintDialog, DoModalAnsweredByAButton)
{
    SKIP_WITHOUT_DEFAULT_PRINTER();
    struct Row {
        int button;
        INT_PTR result;
        bool newContext;
    };
    for (const Row& row : {Row{IDCANCEL, IDCANCEL, false}, Row{IDOK, IDOK, true}}) {
        SCOPED_TRACE(row.button == IDOK ? "OK" : "Cancel");
        CPrintDialog dialog(TRUE, kSetupFlags);
        ASSERT_TRUE(dialog.GetDefaults());
        // GetDefaults leaves PD_RETURNDEFAULT set; clearing it makes DoModal show the dialog
        // instead of only returning defaults.
        dialog.m_pd.Flags &= ~PD_RETURNDEFAULT;
        HDC before = dialog.GetPrinterDC();
        INT_PTR result;
        {
            // The answering thread lives only around DoModal. Its destructor joins after the
            // dialog has closed, so Answered is checked while it still exists.
            CDialogAnswer answer(row.button);
            result = dialog.DoModal();
            EXPECT_TRUE(answer.Answered());
        }
        EXPECT_EQ(result, row.result);
        ASSERT_TRUE(IsLiveDC(dialog.GetPrinterDC()));
        // OK gives a new DC and deletes the one from GetDefaults; Cancel keeps the old one alive.
        EXPECT_EQ(dialog.GetPrinterDC() != before, row.newContext);
        // The context the dialog replaced is deleted.
        EXPECT_EQ(IsLiveDC(before), !row.newContext);
    }
}

TEST(PrintDialog, TheDestructorFreesTheBlocksAndTheContext)
{
    SKIP_WITHOUT_DEFAULT_PRINTER();
    HDC dc;
    HGLOBAL mode, names;
    {
        CPrintDialog dialog(TRUE, kSetupFlags);
        ASSERT_TRUE(dialog.GetDefaults());
        dc = dialog.GetPrinterDC();
        mode = dialog.m_pd.hDevMode;
        names = dialog.m_pd.hDevNames;
        // GlobalSize gives 0 once a handle is freed, and the checks after the scope rely on that.
        ASSERT_NE(::GlobalSize(mode), 0u);
        ASSERT_NE(::GlobalSize(names), 0u);
    }
    EXPECT_FALSE(IsLiveDC(dc));
    EXPECT_EQ(::GlobalSize(mode), 0u);
    EXPECT_EQ(::GlobalSize(names), 0u);
}

} // namespace
