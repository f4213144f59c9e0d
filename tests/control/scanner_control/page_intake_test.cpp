// Scanned pages taken into the page list, through the test build of the control whose
// dispatch map has QueuePageFile, the entry every scan road hands its page files to.
#include "PlacedControl.h"

namespace {

// EndScans counts events with this DISPID.
const DISPID kEndScan = 3;

// The intake build, created from its own module's factory in a window of the test.
class PageIntakeTest : public IntakeControlTest
{
protected:
    void SetUp() override
    {
        ScannerTest::SetUp();
        // If placing the intake control fails, SetUp stops here, so Advise never runs against a
        // missing control.
        ASSERT_NO_FATAL_FAILURE(PlaceIntakeControl(L"intake-"));
        m_cookie = Advise(m_control.dispatch.Get(), kDScannerEvents, &m_events, m_point.Out());
        ASSERT_NE(m_cookie, 0u);
    }
    void TearDown() override
    {
        // m_point is filled only by a successful Advise, so a SetUp that stopped early skips
        // Unadvise.
        if (m_point)
            m_point->Unadvise(m_cookie);
        ScannerTest::TearDown();
    }

    // A copy of the fixture in the test's folder, as a scan writes a page file.
    std::wstring PageFile(const wchar_t* fixture, const std::wstring& name)
    {
        const std::wstring path = m_folder + name;
        // FALSE lets the copy overwrite an earlier file of the same name in the test folder.
        EXPECT_TRUE(::CopyFileW(Fixture(fixture).c_str(), path.c_str(), FALSE)) << Narrow(path);
        return path;
    }
    // The path goes in as a string variant, and QueuePageFile's return value is not checked.
    void Queue(const std::wstring& path) { Call(L"QueuePageFile", {CVar(path.c_str())}); }
    short Short(const wchar_t* name) { return m_control.Get(name).v.iVal; }
    size_t EndScans() const { return m_events.Count(kEndScan); }

private:
    CEventRecorder m_events;
    CRef<IConnectionPoint> m_point;
    DWORD m_cookie = 0;
};

TEST_F(PageIntakeTest, EveryPageArrivesAndEndScanFollowsTheCall)
{
    for (int n = 1; n <= 3; ++n)
        Queue(PageFile((L"page" + std::to_wstring(n) + L".bmp").c_str(), L"Br" + std::to_wstring(n)));
    EXPECT_EQ(Short(L"TotalPage"), 3);
    EXPECT_EQ(EndScans(), 0u) << "EndScan is posted, so it fires after the call returns";
    PumpMessages(100);
    EXPECT_EQ(EndScans(), 3u);
    // Each fixture page has its own width (page1 310, page3 330), so FileWidth shows which page
    // the viewer holds.
    EXPECT_EQ(Call(L"GetActivePageNo").v.iVal, 3);
    EXPECT_EQ(Short(L"FileWidth"), 330) << "the view shows the last arrival";
    Call(L"SetActivePageNo", {CVar(short(1))});
    EXPECT_EQ(Short(L"FileWidth"), 310);
}

TEST_F(PageIntakeTest, WidePagesAreStoredScaled)
{
    ASSERT_EQ(m_control.Put(L"BufferResizeMode", CVar::Bool(true)), S_OK);
    ASSERT_EQ(m_control.Put(L"BufferResizeMaxWidth", CVar(short(1200))), S_OK);
    // With these settings a 2400-wide page is stored at 2400 x 0.5 = 1200 pixels wide, while the
    // view keeps the file as it was read.
    ASSERT_EQ(m_control.Put(L"BufferResizeScale", CVar(0.5)), S_OK);
    Queue(PageFile(L"wide2400.bmp", L"Br1"));
    EXPECT_EQ(Short(L"FileWidth"), 2400) << "the view shows the file at full size";
    // Selecting page 1 again shows the stored, scaled page rather than the file the view
    // displayed.
    Call(L"SetActivePageNo", {CVar(short(1))});
    EXPECT_EQ(Short(L"FileWidth"), 1200);
    EXPECT_EQ(Short(L"FileHeight"), 50);

    // A scale that gives no pixels keeps the page at full size instead of losing it.
    int n = 2;
    // A scale of 0 or -1 gives no positive width; n continues from 2, so Br2 and Br3 do not
    // overwrite Br1.
    for (double scale : {0.0, -1.0}) {
        SCOPED_TRACE(scale);
        ASSERT_EQ(m_control.Put(L"BufferResizeScale", CVar(scale)), S_OK);
        Queue(PageFile(L"wide2400.bmp", L"Br" + std::to_wstring(n++)));
        const short total = Short(L"TotalPage");
        // The page just queued is the last one, so TotalPage is also its page number.
        Call(L"SetActivePageNo", {CVar(total)});
        EXPECT_EQ(Short(L"FileWidth"), 2400);
    }
    // One scaled page plus two full-size pages: neither bad scale dropped its page.
    EXPECT_EQ(Short(L"TotalPage"), 3);
}

TEST_F(PageIntakeTest, UnreadableFileGivesNoPageAndIsDeleted)
{
    const std::wstring broken = PageFile(L"broken.bmp", L"Br9");
    Queue(broken);
    PumpMessages(100);
    EXPECT_EQ(Short(L"TotalPage"), 0);
    EXPECT_EQ(EndScans(), 0u);
    // The control has removed the file; the delete below only cleans up if the file survived.
    EXPECT_FALSE(FileExists(broken)) << "a page file no viewer takes is not left behind";
    ::DeleteFileW(broken.c_str());
}

TEST_F(PageIntakeTest, PagesArriveWhileTheFormIsHidden)
{
    // GA_ROOT finds the top-level form, and hiding it also makes the child control invisible, as
    // the assertion checks.
    const HWND form = ::GetAncestor(m_control.Window(), GA_ROOT);
    ::ShowWindow(form, SW_HIDE);
    ASSERT_FALSE(::IsWindowVisible(m_control.Window()));
    Queue(PageFile(L"page1.bmp", L"Br1"));
    Queue(PageFile(L"page2.bmp", L"Br2"));
    PumpMessages(100);
    EXPECT_EQ(Short(L"TotalPage"), 2);
    EXPECT_EQ(EndScans(), 2u);
    ::ShowWindow(form, SW_SHOW);
}

TEST_F(PageIntakeTest, LoadingAUserFileKeepsItWhilePageFilesGo)
{
    const std::wstring first = PageFile(L"page1.bmp", L"Br1"), second = PageFile(L"page2.bmp", L"Br2");
    Queue(first);
    Queue(second);
    // The user file gets a name of its own and is copied before DeleteAllPages, so that call can
    // be seen to leave it alone.
    const std::wstring user = PageFile(L"photo.png", L"user.png");
    Call(L"DeleteAllPages");
    EXPECT_FALSE(FileExists(first)) << "page files go with their pages";
    EXPECT_FALSE(FileExists(second));
    Queue(PageFile(L"page3.bmp", L"Br3"));
    // The user file is loaded after Br3 was queued; after the pump, the list holds exactly one
    // page.
    Call(L"LoadImage", {CVar(user.c_str())});
    PumpMessages(100);
    EXPECT_EQ(Short(L"TotalPage"), 1);
    Call(L"DeleteAllPages");
    PumpMessages(100);
    EXPECT_TRUE(FileExists(user)) << "a loaded file is the user's";
    // The second DeleteAllPages removes Br3's page file but keeps the loaded user file checked
    // just above.
    EXPECT_FALSE(FileExists(m_folder + L"Br3"));
    ::DeleteFileW(user.c_str());
}

} // namespace
