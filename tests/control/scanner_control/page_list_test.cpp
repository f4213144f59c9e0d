// The page list through the control on a running form: a multi-page TIFF, a document
// whose pages render on their first visit, single images, deleting pages, and the frame
// size limit. Every fixture page has a width of its own, so FileWidth tells which page
// the viewer shows.
#include "PlacedControl.h"
#include "gdi_support.h"

#include <psapi.h>

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>

namespace {

// Pixels across a document page of the given points at 96 dpi, as the reader renders it.
int PixelsAt96(int points)
{
    return static_cast<int>(std::ceil(points * 96.0 / 72.0 - 0.01));
}

// Page n of doc.pdf is 200 + 10n points wide.
int DocPageWidth(int n)
{
    return PixelsAt96(200 + 10 * n);
}

using PageListTest = PlacedControlTest;

TEST_F(PageListTest, TiffFramesBecomePagesAndTheLastIsCurrent)
{
    Load(Fixture(L"three.tif"));
    EXPECT_EQ(Short(L"TotalPage"), 3);
    EXPECT_EQ(ActivePage(), 3) << "the last frame is the current page";
    EXPECT_EQ(Short(L"FileWidth"), 300) << "the view still shows the file's first frame";
    EXPECT_EQ(Short(L"FileHeight"), 200);

    const struct { short page; short width, height; } frames[] = {{1, 300, 200}, {2, 320, 210}, {3, 340, 220}};
    for (const auto& frame : frames) {
        SCOPED_TRACE(frame.page);
        ShowPage(frame.page);
        EXPECT_EQ(ActivePage(), frame.page);
        EXPECT_EQ(Short(L"FileWidth"), frame.width);
        EXPECT_EQ(Short(L"FileHeight"), frame.height);
    }
}

TEST_F(PageListTest, UpperCaseTiffExtensionLoadsOneImage)
{
    Load(Fixture(L"scan.TIFF"));
    EXPECT_EQ(Short(L"TotalPage"), 1);
    EXPECT_EQ(ActivePage(), 1);
    ShowPage(1);
    EXPECT_EQ(Short(L"FileWidth"), 300) << "the first frame only";
}

TEST_F(PageListTest, SingleImageAndEmptyPath)
{
    Load(Fixture(L"photo.png"));
    EXPECT_EQ(Short(L"TotalPage"), 1);
    ShowPage(1);
    EXPECT_EQ(Short(L"FileWidth"), 250);
    EXPECT_EQ(Short(L"FileHeight"), 180);

    Load(L"");
    EXPECT_EQ(Short(L"TotalPage"), 0) << "an empty path empties the list";
    EXPECT_EQ(Short(L"FileWidth"), 0) << "and clears the shown image";
    EXPECT_EQ(ActivePage(), 0);
}

TEST_F(PageListTest, DocumentShowsPageOneAndRendersEachPageOnItsFirstVisit)
{
    const std::wstring doc = Fixture(L"doc.pdf"), moved = Fixture(L"doc-moved.pdf");
    Load(doc);
    EXPECT_EQ(Short(L"TotalPage"), 10);
    EXPECT_EQ(ActivePage(), 1);
    EXPECT_EQ(Short(L"FileWidth"), DocPageWidth(1)) << "page 1 is shown at once";
    EXPECT_EQ(Short(L"FileHeight"), PixelsAt96(150));

    ShowPage(7);
    EXPECT_EQ(Short(L"FileWidth"), DocPageWidth(7));
    // Page 7 is kept rendered: without the file it still shows, and page 8 cannot render.
    ASSERT_TRUE(::MoveFileW(doc.c_str(), moved.c_str()));
    ShowPage(1);
    ShowPage(7);
    EXPECT_EQ(Short(L"FileWidth"), DocPageWidth(7)) << "page 7 rendered once";
    ShowPage(8);
    EXPECT_EQ(ActivePage(), 8);
    EXPECT_EQ(Short(L"FileWidth"), 0) << "page 8 could not render: an empty page";
    ASSERT_TRUE(::MoveFileW(moved.c_str(), doc.c_str()));
    ShowPage(8);
    EXPECT_EQ(Short(L"FileWidth"), 0) << "a failed page is not rendered again";

    // The resolution was taken by LoadImage.
    Put(L"PDFRenderDPIX", CVar(short(192)));
    ShowPage(2);
    EXPECT_EQ(Short(L"FileWidth"), DocPageWidth(2)) << "still 96 dpi";
}

TEST_F(PageListTest, PageNumbersOutOfRange)
{
    Load(Fixture(L"doc.pdf"));
    ShowPage(4);
    ASSERT_EQ(Short(L"FileWidth"), DocPageWidth(4));
    for (short n : {short(0), short(-5)}) {
        SCOPED_TRACE(n);
        ShowPage(4);
        ShowPage(n);
        EXPECT_EQ(ActivePage(), 1);
        EXPECT_EQ(Short(L"FileWidth"), DocPageWidth(1));
    }
    ShowPage(4);
    ShowPage(11);
    EXPECT_EQ(ActivePage(), 4) << "beyond the last page nothing changes";
    EXPECT_EQ(Short(L"FileWidth"), DocPageWidth(4));
}

TEST_F(PageListTest, PendingPagesRenderTheirOwnDocumentPageAfterADeletion)
{
    const std::wstring doc = Fixture(L"doc.pdf");
    Load(doc);
    EXPECT_TRUE(Deleted(L"DeletePage", {CVar(short(2))}));
    EXPECT_EQ(Short(L"TotalPage"), 9);
    ShowPage(2);
    EXPECT_EQ(Short(L"FileWidth"), DocPageWidth(3)) << "the second page is now the document's third";

    // Pending pages delete like any other; the document stays.
    EXPECT_TRUE(Deleted(L"DeletePage", {CVar(short(9))}));
    EXPECT_TRUE(Deleted(L"DeletePage", {CVar(short(5))}));
    EXPECT_EQ(Short(L"TotalPage"), 7);
    ShowPage(7);
    EXPECT_EQ(Short(L"FileWidth"), DocPageWidth(9)) << "pages 1, 3, 4, 5, 7, 8, 9 are left";
    ShowPage(5);
    EXPECT_EQ(Short(L"FileWidth"), DocPageWidth(7));
    EXPECT_TRUE(Deleted(L"DeletePage", {CVar(short(0))})) << "no page 0: nothing deleted";
    EXPECT_TRUE(Deleted(L"DeletePage", {CVar(short(8))}));
    EXPECT_EQ(Short(L"TotalPage"), 7);
    EXPECT_TRUE(FileExists(doc));
}

TEST_F(PageListTest, DocumentInformationReplacesThePdfProperties)
{
    Put(L"PDFTitle", CVar(L"before"));
    Put(L"PDFCreator", CVar(L"mine"));
    Load(Fixture(L"doc.pdf"));
    // The values pdfinfo reads from the fixture.
    const struct { const wchar_t* property; const wchar_t* value; } info[] = {
        {L"PDFTitle", L"Ten pages"}, {L"PDFAuthor", L"Page list test"}, {L"PDFSubject", L"Paging"},
        {L"PDFKeyword", L"pages, widths"}, {L"PDFProducer", L"make_page_fixtures"}, {L"PDFCreator", L"mine"}};
    for (const auto& row : info)
        EXPECT_EQ(Text(Get(row.property)), row.value) << Narrow(row.property);
}

TEST_F(PageListTest, WrongPasswordGivesNoPagesAndKeepsTheProperties)
{
    Load(Fixture(L"photo.png"));
    Put(L"PDFTitle", CVar(L"kept"));
    Put(L"PDFUserPassword", CVar(L"wrong"));
    Load(Fixture(L"locked.pdf"));
    EXPECT_EQ(Short(L"TotalPage"), 0);
    EXPECT_EQ(Short(L"FileWidth"), 0);
    EXPECT_EQ(Text(Get(L"PDFTitle")), L"kept");

    Put(L"PDFUserPassword", CVar(L"open sesame"));
    Load(Fixture(L"locked.pdf"));
    EXPECT_EQ(Short(L"TotalPage"), 10);
    EXPECT_EQ(Short(L"FileWidth"), DocPageWidth(1));
    EXPECT_EQ(Text(Get(L"PDFTitle")), L"Ten pages");
}

TEST_F(PageListTest, XpsAndOxpsDocumentsLoad)
{
    for (const wchar_t* name : {L"fixture.xps", L"fixture.oxps"}) {
        SCOPED_TRACE(Narrow(name));
        Load(Fixture(name));
        EXPECT_EQ(Short(L"TotalPage"), 2);
        EXPECT_EQ(ActivePage(), 1);
        EXPECT_EQ(Short(L"FileWidth"), 320);
        EXPECT_EQ(Short(L"FileHeight"), 240);
    }
}

TEST_F(PageListTest, DeletingLoadedPagesNeverDeletesTheUsersFile)
{
    for (const wchar_t* name : {L"photo.png", L"three.tif", L"doc.pdf"}) {
        SCOPED_TRACE(Narrow(name));
        const std::wstring path = Fixture(name);
        Load(path);
        EXPECT_TRUE(Deleted(L"DeletePage", {CVar(short(1))}));
        EXPECT_TRUE(FileExists(path));
        Load(path);
        EXPECT_TRUE(Deleted(L"DeleteAllPages"));
        EXPECT_TRUE(Deleted(L"DeleteAllPages")) << "twice in a row";
        EXPECT_EQ(Short(L"TotalPage"), 0);
        EXPECT_EQ(Short(L"FileWidth"), 0);
        EXPECT_TRUE(FileExists(path));
    }
}

TEST_F(PageListTest, DeletingTheLastPageClearsTheView)
{
    Load(Fixture(L"photo.png"));
    ShowPage(1);
    ASSERT_EQ(Short(L"FileWidth"), 250);
    EXPECT_TRUE(Deleted(L"DeletePage", {CVar(short(1))}));
    EXPECT_EQ(Short(L"FileWidth"), 0);
    EXPECT_EQ(ActivePage(), 0);
}

// The widths of the frames of a TIFF file as GDI+ reads them.
std::vector<UINT> FrameWidths(const std::wstring& path)
{
    CGdiplusScope gdiplus;
    std::vector<UINT> widths;
    Gdiplus::Image file(path.c_str());
    GUID dimension = Gdiplus::FrameDimensionPage;
    const UINT frames = file.GetLastStatus() == Gdiplus::Ok ? file.GetFrameCount(&dimension) : 0;
    for (UINT i = 0; i < frames; ++i) {
        file.SelectActiveFrame(&dimension, i);
        widths.push_back(file.GetWidth());
    }
    return widths;
}

DWORD Green(int, int)
{
    return 0x20A040;
}

// A 40 x 30 DIB on the clipboard, owned by the window.
bool PutDibOnClipboard(HWND owner)
{
    const std::vector<BYTE> bmp = MakeBmp(40, 30, 96, Green);
    const size_t size = bmp.size() - sizeof(BITMAPFILEHEADER);
    HGLOBAL block = ::GlobalAlloc(GMEM_MOVEABLE, size);
    if (block == nullptr)
        return false;
    std::memcpy(::GlobalLock(block), bmp.data() + sizeof(BITMAPFILEHEADER), size);
    ::GlobalUnlock(block);
    if (!::OpenClipboard(owner)) {
        ::GlobalFree(block);
        return false;
    }
    ::EmptyClipboard();
    const bool put = ::SetClipboardData(CF_DIB, block) != nullptr;
    if (!put)
        ::GlobalFree(block);
    ::CloseClipboard();
    return put;
}

// Every member that puts a new single image into the viewer, which then resets: the page
// list, its current page and its output stay as they were. Each step says whether it
// made a new single image.
class PagesThroughNewImagesTest : public PlacedControlTest
{
public:
    bool OpenPhoto()
    {
        Put(L"FileName", CVar(Fixture(L"photo.png").c_str()));
        PumpMessages(20);
        return true;
    }
    bool Paste()
    {
        if (!PutDibOnClipboard(window))
            return false;
        const bool pasted = Call(L"PasteFromClipboard").v.boolVal == VARIANT_TRUE;
        if (!pasted)
            std::printf("Wine: PasteFromClipboard took no image (its pictures write no bytes); the pages are "
                        "checked after the call all the same\n");
        return pasted;
    }
    bool CropPhoto()
    {
        OpenPhoto();
        Put(L"EnablePanning", CVar::Bool(false));
        Drag({10, 10}, {60, 50});
        Put(L"EnablePanning", CVar::Bool(true));
        return Call(L"Crop").v.boolVal == VARIANT_TRUE;
    }
    bool InvertPhoto()
    {
        OpenPhoto();
        Call(L"InvertColor");
        return true;
    }

private:
    void Drag(POINT from, POINT to)
    {
        const HWND viewer = Viewer(window);
        ::SendMessageW(viewer, WM_LBUTTONDOWN, MK_LBUTTON, MAKELPARAM(from.x, from.y));
        ::SendMessageW(viewer, WM_MOUSEMOVE, MK_LBUTTON, MAKELPARAM(to.x, to.y));
        ::SendMessageW(viewer, WM_LBUTTONUP, 0, MAKELPARAM(to.x, to.y));
    }
};

TEST_F(PagesThroughNewImagesTest, PagesStayUsableThroughEveryNewSingleImage)
{
    const struct
    {
        const char* name;
        bool (PagesThroughNewImagesTest::*step)();
    } cases[] = {
        {"FileName", &PagesThroughNewImagesTest::OpenPhoto},
        {"PasteFromClipboard", &PagesThroughNewImagesTest::Paste},
        {"Crop", &PagesThroughNewImagesTest::CropPhoto},
        {"InvertColor", &PagesThroughNewImagesTest::InvertPhoto},
    };
    wchar_t temp[MAX_PATH] = {};
    ::GetTempPathW(MAX_PATH, temp);
    const std::wstring target =
        std::wstring(temp) + L"pages-after-new-image-" + std::to_wstring(::GetCurrentProcessId());
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        Load(Fixture(L"three.tif"));
        ShowPage(2);
        const bool made = (this->*c.step)();
        if (std::strcmp(c.name, "PasteFromClipboard") != 0) {
            EXPECT_TRUE(made) << "the step made a new single image";
        }
        EXPECT_EQ(Short(L"TotalPage"), 3);
        EXPECT_EQ(ActivePage(), 2) << "the current page stays";
        ShowPage(3);
        EXPECT_EQ(ActivePage(), 3);
        EXPECT_EQ(Short(L"FileWidth"), 340) << "page 3 is shown";
        ShowPage(1);
        EXPECT_EQ(Short(L"FileWidth"), 300) << "page 1 is shown";
        ::DeleteFileW((target + L".tif").c_str());
        EXPECT_EQ(Call(L"SaveAllPage2TIF", {CVar((target + L".tif").c_str()), CVar::Bool(true), CVar(short(1))})
                      .v.boolVal,
                  VARIANT_TRUE);
        EXPECT_EQ(FrameWidths(target + L".tif"), (std::vector<UINT>{300, 320, 340})) << "every page is written";
    }
    ::DeleteFileW((target + L".tif").c_str());
}

// Frames wait on the user's file and are read from it only as it was loaded: moved away or
// replaced by another file, it gives its pages no image; back as it was, it gives them
// their frames again. It is never deleted with its pages.
TEST_F(PageListTest, FramesAreReadOnlyFromTheFileAsLoaded)
{
    const std::wstring path = Fixture(L"waiting.tif"), away = Fixture(L"waiting-away.tif");
    ASSERT_TRUE(::CopyFileW(Fixture(L"three.tif").c_str(), path.c_str(), FALSE));
    Load(path);
    ASSERT_EQ(Short(L"TotalPage"), 3);
    ShowPage(2);
    EXPECT_EQ(Short(L"FileWidth"), 320);

    ASSERT_TRUE(::MoveFileW(path.c_str(), away.c_str()));
    for (short page : {short(3), short(2)}) {
        ShowPage(page);
        EXPECT_EQ(ActivePage(), page);
        EXPECT_EQ(Short(L"FileWidth"), 0) << "page " << page << " holds no pixels of its own";
    }
    ASSERT_TRUE(::MoveFileW(away.c_str(), path.c_str()));
    ShowPage(3);
    EXPECT_EQ(Short(L"FileWidth"), 340) << "the file is back as it was loaded";

    ASSERT_TRUE(::CopyFileW(Fixture(L"marks.tif").c_str(), path.c_str(), FALSE));
    for (short page : {short(1), short(2), short(3)}) {
        ShowPage(page);
        EXPECT_EQ(Short(L"FileWidth"), 0) << "page " << page << " is not read from another file";
    }
    EXPECT_TRUE(Deleted(L"DeleteAllPages"));
    EXPECT_TRUE(FileExists(path));
    ::DeleteFileW(path.c_str());
}

// A frame above the limit gives the page the file's first frame as GDI+ reads it. The
// first row declares 65536 x 65537 pixels, whose 32-bit product wraps to 65536.
TEST_F(PageListTest, FramesAboveTheLimitShowTheFirstFrame)
{
    for (const wchar_t* name : {L"huge.tif", L"over.tif"}) {
        SCOPED_TRACE(Narrow(name));
        Load(Fixture(name));
        EXPECT_EQ(Short(L"TotalPage"), 2);
        ShowPage(2);
        EXPECT_EQ(Short(L"FileWidth"), 64);
        EXPECT_EQ(Short(L"FileHeight"), 48);
    }
}

// The process's largest working set so far, in bytes. Its own ctest entry runs this test
// alone, so the peak before the load is the control's start.
SIZE_T PeakWorkingSet()
{
    PROCESS_MEMORY_COUNTERS counters = {};
    counters.cb = sizeof(counters);
    ::GetProcessMemoryInfo(::GetCurrentProcess(), &counters, sizeof(counters));
    return counters.PeakWorkingSetSize;
}

// A 7946 x 7946 grey frame, just above the limit, is refused from its header: decoded it
// would take 63 MB, and four times that as a bitmap for the screen.
TEST_F(PageListTest, FrameAboveTheLimitIsNotDecoded)
{
    const SIZE_T before = PeakWorkingSet();
    Load(Fixture(L"over.tif"));
    ASSERT_EQ(Short(L"TotalPage"), 2);
    const SIZE_T grown = PeakWorkingSet() - before;
    EXPECT_LT(grown, SIZE_T(32) << 20) << "the peak working set grew by " << (grown >> 20) << " MB";
}

// Seconds since an arbitrary start.
double Seconds()
{
    LARGE_INTEGER now, frequency;
    ::QueryPerformanceCounter(&now);
    ::QueryPerformanceFrequency(&frequency);
    return double(now.QuadPart) / double(frequency.QuadPart);
}

// The long TIFF files of long-tiff-check.sh: frame i of frames200.tif is 800 + i pixels
// wide and 1100 high, 24 bits (200 frames, 594 MB of pixels); frames20.tif holds its
// first 20 frames. The script times ImageMagick decoding every frame of frames200.tif and
// hands the time over, then checks the saved file with tools of its own. Its own ctest
// entry runs this test alone, so the peak before it is the control's start.
TEST_F(PageListTest, TwoHundredFramesLoadFlatAndLinearPageThroughAndSave)
{
    const wchar_t* folder = _wgetenv(L"SCANNER_LONG_TIFF_DIR");
    const char* magick = std::getenv("SCANNER_MAGICK_SECONDS");
    if (folder == nullptr || magick == nullptr)
        GTEST_SKIP() << "run by long-tiff-check.sh, which writes the files and times ImageMagick";
    const std::wstring dir(folder);
    const double magickSeconds = std::atof(magick);
    const SIZE_T before = PeakWorkingSet();
    const auto grown = [before] { return double(PeakWorkingSet() - before) / (1 << 20); };

    double start = Seconds();
    Call(L"LoadImage", {CVar((dir + L"\\frames20.tif").c_str())});
    const double load20 = Seconds() - start;
    ASSERT_EQ(Short(L"TotalPage"), 20);
    start = Seconds();
    Call(L"LoadImage", {CVar((dir + L"\\frames200.tif").c_str())});
    const double load200 = Seconds() - start;
    PumpMessages(50);
    ASSERT_EQ(Short(L"TotalPage"), 200);
    EXPECT_EQ(ActivePage(), 200);
    EXPECT_EQ(Short(L"FileWidth"), 800) << "the view shows the first frame";
    const double afterLoad = grown();

    start = Seconds();
    int wrong = 0;
    for (short page = 1; page <= 200; ++page) {
        Call(L"SetActivePageNo", {CVar(page)});
        wrong += Short(L"FileWidth") != 800 + page - 1 || Short(L"FileHeight") != 1100 ? 1 : 0;
    }
    const double paging = Seconds() - start;
    EXPECT_EQ(wrong, 0) << "pages that do not show their own frame";
    const double afterPaging = grown();

    const std::wstring saved = dir + L"\\saved.tif";
    ::DeleteFileW(saved.c_str());
    start = Seconds();
    EXPECT_EQ(Call(L"SaveAllPage2TIF", {CVar(saved.c_str()), CVar::Bool(true), CVar(short(1))}).v.boolVal,
              VARIANT_TRUE);
    const double save = Seconds() - start;
    const double afterSave = grown();

    std::printf("LoadImage of 20 frames: %.3f s; of 200 frames: %.3f s; ImageMagick decoding all 200 frames: "
                "%.3f s (LoadImage %.3f of it)\n",
                load20, load200, magickSeconds, load200 / magickSeconds);
    std::printf("paging through 200 frames: %.3f s; SaveAllPage2TIF of 200 frames: %.3f s\n", paging, save);
    std::printf("peak working set above the start: %.1f MB after the loads, %.1f MB after paging, %.1f MB after "
                "the save (the frames hold 594 MB of pixels)\n",
                afterLoad, afterPaging, afterSave);
    EXPECT_LE(load200, magickSeconds / 2) << "LoadImage takes more than half ImageMagick's time";
    EXPECT_LT(load200, 10 * load20 + 0.25) << "ten times the frames take more than ten times as long";
    for (const double mb : {afterLoad, afterPaging, afterSave})
        EXPECT_LT(mb, 64.0) << "memory grows with the frames";
}

TEST_F(PageListTest, TextFontStyleIsStoredWithTheViewer)
{
    Put(L"TextFontStyle", CVar(short(3)));
    EXPECT_EQ(Short(L"TextFontStyle"), 3);
}

// Without the viewer frame the page members do nothing and answer FALSE or 0.
TEST_F(ScannerTest, PageMembersInDesignModeAnswerFalseOrZero)
{
    CScannerControl control(Mode::Design);
    ASSERT_TRUE(control.Create());
    ASSERT_TRUE(control.Activate(160, 120));
    const auto call = [&](const wchar_t* name, std::vector<CVar> args) {
        CCall c;
        Invoke(c, control.dispatch.Get(), control.Id(name), DISPATCH_METHOD, std::move(args));
        EXPECT_EQ(c.hr, S_OK);
        return CVar(c.result);
    };
    call(L"LoadImage", {CVar(Fixture(L"three.tif").c_str())});
    EXPECT_EQ(control.Get(L"TotalPage").v.iVal, 0);
    EXPECT_EQ(call(L"GetActivePageNo", {}).v.iVal, 0);
    EXPECT_EQ(call(L"DeleteAllPages", {}).v.boolVal, VARIANT_FALSE);
    EXPECT_EQ(call(L"DeletePage", {CVar(short(1))}).v.boolVal, VARIANT_FALSE);
    EXPECT_EQ(control.Get(L"FileWidth").v.iVal, 0);
}

} // namespace
