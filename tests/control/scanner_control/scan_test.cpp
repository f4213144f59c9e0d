// Scanning in the control's own process: the source list, the settings of a scan, the
// events of a batch, the pages in the page list in their order and size, appending and
// clearing, and downscaling.
#include "ScanSession.h"
#include "image.h"

#include <psapi.h>
#include <tiffio.h>

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <utility>

namespace {

// Every set record of one capability, in log order, kept whole so that callers can read any of its
// fields.
std::vector<LogRecord> CapabilitySets(const std::vector<LogRecord>& log, const std::string& cap)
{
    std::vector<LogRecord> sets;
    for (const LogRecord& record : Select(log, "call DG_CONTROL/DAT_CAPABILITY/MSG_SET"))
        if (record["cap"] == cap)
            sets.push_back(record);
    return sets;
}

using InProcessScanTest = ScanSessionTest;

// A file's pixels as the kit reads them: depth, the palette's distinct colours, and the
// colour of every pixel as 0xRRGGBB.
struct KitPixels
{
    uint32_t bpp = 0;
    // Filled row by row, starting from y = 0; stays empty when the image did not load.
    std::vector<uint32_t> colours;
};

// "" when both hold the same pixels, else where they first differ.
std::string Difference(const KitPixels& expected, const KitPixels& actual)
{
    // Sizes are compared before pixels, so an unreadable file shows up as "0 pixels". Bit depth is
    // not compared here at all.
    if (expected.colours.size() != actual.colours.size())
        return std::to_string(actual.colours.size()) + " pixels, expected " + std::to_string(expected.colours.size());
    for (size_t i = 0; i < expected.colours.size(); ++i)
        if (expected.colours[i] != actual.colours[i])
            return "pixel " + std::to_string(i) + ": " + std::to_string(actual.colours[i]) + ", expected " +
                   std::to_string(expected.colours[i]);
    return "";
}

KitPixels PixelsOf(const CxImage& image)
{
    KitPixels pixels;
    pixels.bpp = image.GetBpp();
    // IsValid is part of the loop condition, so an image that failed to load adds no pixels.
    for (uint32_t y = 0; image.IsValid() && y < image.GetHeight(); ++y)
        for (uint32_t x = 0; x < image.GetWidth(); ++x) {
            const imaging::ImageColor c = image.GetPixelColor(x, y);
            // For example, red 0x12, green 0x34 and blue 0x56 give 0x123456.
            pixels.colours.push_back((uint32_t(c.red) << 16) | (uint32_t(c.green) << 8) | c.blue);
        }
    return pixels;
}

KitPixels ReadKitPixels(const std::wstring& path)
{
    // The wide path is narrowed to a char string, since that is what the kit's loader takes.
    return PixelsOf(CxImage(Narrow(path).c_str(), imaging::FormatUnknown));
}

// A grey and a black-and-white scan keep their grey levels and their two colours: the
// page file the source wrote (8 and 1 bits), the shown page saved by Save and the page
// list written by SaveAllPage2TIF hold the same pixels.
TEST_F(InProcessScanTest, GreyAndBlackAndWhiteScansKeepTheirPixels)
{
    // PixelType 0 (grey) must give an 8-bit page file, and PixelType 1 (black and white) a 1-bit
    // one.
    struct Case
    {
        short pixelType;
        uint32_t bpp;
    };
    // Output goes to SCANNER_TEST_TEMP when that is set, otherwise to the current folder.
    const wchar_t* folder = _wgetenv(L"SCANNER_TEST_TEMP");
    const std::wstring out = std::wstring(folder != nullptr ? folder : L".") + L"\\";
    // Each case is its own one-page scan on Alpha, with the buffer cleared so that page 1 is this
    // scan's page.
    for (const Case c : {Case{0, 8}, Case{1, 1}}) {
        SCOPED_TRACE(c.pixelType == 0 ? "grey" : "black and white");
        Configure("pages=1\n");
        // The page files listed before the scan let the new one be found by difference.
        const std::vector<std::wstring> before = PageFiles();
        ClearEvents();
        Put(L"ClearImageBuffer", CVar::Bool(true));
        Put(L"PixelType", CVar(c.pixelType));
        ASSERT_EQ(Call(L"SelectImageSourceByIndex", {CVar(SourceIndex(L"Alpha"))}).v.boolVal, VARIANT_TRUE);
        ASSERT_EQ(Call(L"Scan").v.iVal, 1);
        ASSERT_TRUE(WaitForBatch(1));
        const std::vector<std::wstring> scanned = NewFiles(before, PageFiles());
        ASSERT_EQ(scanned.size(), 1u);
        const KitPixels page = ReadKitPixels(scanned[0]);
        ASSERT_EQ(page.bpp, c.bpp) << "the source's page file";
        // Distinct colours are counted by sorting the levels and removing duplicates.
        std::vector<uint32_t> levels(page.colours);
        std::sort(levels.begin(), levels.end());
        levels.erase(std::unique(levels.begin(), levels.end()), levels.end());
        EXPECT_GE(levels.size(), 2u) << "the page has something on it";
        if (c.bpp == 1) {
            EXPECT_EQ(levels.size(), 2u);
        }

        // Shows page 1 and pumps messages so that it loads before its size is read.
        Call(L"SetActivePageNo", {CVar(short(1))});
        PumpMessages(50);
        const short width = Short(L"FileWidth"), height = Short(L"FileHeight");
        // The page is saved at its own file size, so no scaling can change its pixels; the call
        // writes saved.bmp, which is read next.
        ASSERT_EQ(Call(L"SaveBySize", {CVar((out + L"saved").c_str()), CVar(L"bmp"), CVar(width), CVar(height)}).v.iVal, 1);
        const KitPixels saved = ReadKitPixels(out + L"saved.bmp");
        EXPECT_EQ(Difference(page, saved), "") << "Save";
        ASSERT_EQ(Call(L"SaveAllPage2TIF", {CVar((out + L"pages.tif").c_str()), CVar::Bool(true), CVar(short(1))})
                      .v.boolVal,
                  VARIANT_TRUE);
        const KitPixels written = ReadKitPixels(out + L"pages.tif");
        EXPECT_EQ(Difference(page, written), "") << "SaveAllPage2TIF";
        ::DeleteFileW((out + L"saved.bmp").c_str());
        ::DeleteFileW((out + L"pages.tif").c_str());
    }
}

// The process's working set now, in bytes.
SIZE_T WorkingSet()
{
    // cb is set to the structure's size, as GetProcessMemoryInfo expects.
    PROCESS_MEMORY_COUNTERS counters = {};
    counters.cb = sizeof(counters);
    ::GetProcessMemoryInfo(::GetCurrentProcess(), &counters, sizeof(counters));
    return counters.WorkingSetSize;
}

// The frames of a TIFF file as the kit reads them.
std::vector<KitPixels> ReadKitFrames(const std::wstring& path)
{
    std::vector<KitPixels> frames;
    // This load is used only to get the frame count; each frame is then loaded separately by
    // selecting its index before Load.
    const CxImage file(Narrow(path).c_str(), imaging::FormatTif);
    for (int32_t i = 0; i < file.GetNumFrames(); ++i) {
        CxImage frame;
        frame.SetFrame(i);
        frame.Load(Narrow(path).c_str(), imaging::FormatTif);
        frames.push_back(PixelsOf(frame));
    }
    return frames;
}

// Scanned pages wait on their page files: six more 200-dpi colour pages (11 MB of pixels
// each) grow the host by far less than one page each, and every use still sees each
// page: paging, SaveAllPage2TIF (every frame the pixels of one page file) and a change
// baked into one page, which that page keeps.
TEST_F(InProcessScanTest, ScannedPagesWaitOnTheirFilesAndEveryUseSeesThem)
{
    // The files that already existed, so that only this test's page files are counted later.
    const std::vector<std::wstring> earlierFiles = PageFiles();
    ASSERT_EQ(Call(L"SelectImageSourceByIndex", {CVar(SourceIndex(L"Alpha"))}).v.boolVal, VARIANT_TRUE);
    Put(L"PixelType", CVar(short(2)));
    Put(L"DPI", CVar(short(200)));
    Put(L"ClearImageBuffer", CVar::Bool(true));
    Configure("pages=2\n");
    ASSERT_EQ(Call(L"Scan").v.iVal, 1);
    ASSERT_TRUE(WaitForBatch(2));
    // The baseline after two pages, so the growth measured afterwards comes only from the six
    // appended pages.
    const SIZE_T twoPages = WorkingSet();
    ClearEvents();
    // With the buffer no longer cleared, the six new pages are appended to the two already in the
    // list.
    Put(L"ClearImageBuffer", CVar::Bool(false));
    Configure("pages=6\n");
    ASSERT_EQ(Call(L"Scan").v.iVal, 1);
    ASSERT_TRUE(WaitForBatch(6));
    ASSERT_EQ(Short(L"TotalPage"), 8);
    // 1700 × 2200 pixels is 8.5 by 11 inches at 200 dpi, at 3 bytes per pixel: 11220000 bytes,
    // which the shift in the printout shows as 10 MB.
    const SIZE_T pageBytes = SIZE_T(1700) * 2200 * 3;
    const long long grown = static_cast<long long>(WorkingSet()) - static_cast<long long>(twoPages);
    std::printf("six more pages of %zu MB grew the working set by %lld MB\n", pageBytes >> 20, grown >> 20);
    // All six pages together must add less than two pages' worth of pixels.
    EXPECT_LT(grown, static_cast<long long>(2 * pageBytes)) << "the pages hold their pixels";

    // Each batch numbers its pages from 1, so the second batch starts again at 1.
    EXPECT_EQ(ShownPageNumbers(), (std::vector<int>{1, 2, 1, 2, 3, 4, 5, 6}));

    const wchar_t* folder = _wgetenv(L"SCANNER_TEST_TEMP");
    const std::wstring written = std::wstring(folder != nullptr ? folder : L".") + L"\\waiting.tif";
    ASSERT_EQ(Call(L"SaveAllPage2TIF", {CVar(written.c_str()), CVar::Bool(true), CVar(short(1))}).v.boolVal,
              VARIANT_TRUE);
    const std::vector<KitPixels> frames = ReadKitFrames(written);
    ::DeleteFileW(written.c_str());
    const std::vector<std::wstring> files = NewFiles(earlierFiles, PageFiles());
    ASSERT_EQ(files.size(), 8u);
    ASSERT_EQ(frames.size(), 8u);
    // Frames and files are both sorted before comparing, so only the two sets must match and their
    // order does not matter.
    std::vector<std::vector<uint32_t>> framePixels, filePixels;
    for (const KitPixels& frame : frames) {
        EXPECT_EQ(frame.bpp, 24u);
        framePixels.push_back(frame.colours);
    }
    for (const std::wstring& file : files)
        filePixels.push_back(ReadKitPixels(file).colours);
    std::sort(framePixels.begin(), framePixels.end());
    std::sort(filePixels.begin(), filePixels.end());
    EXPECT_TRUE(framePixels == filePixels) << "each frame holds the pixels of one page file";

    // Page 2 is shown in View 3 and ApplyChange bakes that change into it; the widths checked
    // below, 850 against 1700, show the page halved.
    ShowPage(2);
    Put(L"View", CVar(short(3)));
    PumpMessages(100);
    ASSERT_EQ(Call(L"ApplyChange").v.boolVal, VARIANT_TRUE);
    // View is set back to 0 so that the other pages are shown as they are.
    Put(L"View", CVar(short(0)));
    ShowPage(1);
    EXPECT_EQ(Short(L"FileWidth"), 1700);
    ShowPage(2);
    EXPECT_EQ(Short(L"FileWidth"), 850) << "page 2 keeps the half size baked into it";
    EXPECT_EQ(Short(L"FileHeight"), 1100);
}

// A page whose file no longer holds an image is left out of SaveAllPage2TIF, which is then
// FALSE, and the page-number tags of the file count the two pages written, not the three
// announced.
TEST_F(InProcessScanTest, PageTotalsCountThePagesWrittenAfterAPageIsLeftOut)
{
    const std::vector<std::wstring> earlierFiles = PageFiles();
    ASSERT_EQ(Call(L"SelectImageSourceByIndex", {CVar(SourceIndex(L"Alpha"))}).v.boolVal, VARIANT_TRUE);
    Put(L"PixelType", CVar(short(2)));
    Configure("pages=3\n");
    ASSERT_EQ(Call(L"Scan").v.iVal, 1);
    ASSERT_TRUE(WaitForBatch(3));
    const std::vector<std::wstring> files = NewFiles(earlierFiles, PageFiles());
    ASSERT_EQ(files.size(), 3u);
    // Truncates the second page's file to zero bytes, opening it with full sharing because the
    // control may still have it open.
    HANDLE page = ::CreateFileW(files[1].c_str(), GENERIC_WRITE, FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE,
                                nullptr, TRUNCATE_EXISTING, 0, nullptr);
    // If the file cannot be opened for writing, the test is skipped rather than failed.
    if (page == INVALID_HANDLE_VALUE)
        GTEST_SKIP() << "the page file cannot be emptied (error " << ::GetLastError()
                     << "), so no page can be left out";
    ::CloseHandle(page);

    const wchar_t* folder = _wgetenv(L"SCANNER_TEST_TEMP");
    const std::wstring written = std::wstring(folder != nullptr ? folder : L".") + L"\\left-out.tif";
    // The call returns FALSE because a page was left out, but the file is still written and read
    // next.
    EXPECT_EQ(Call(L"SaveAllPage2TIF", {CVar(written.c_str()), CVar::Bool(true), CVar(short(1))}).v.boolVal,
              VARIANT_FALSE);
    TIFF* tif = TIFFOpen(Narrow(written).c_str(), "r");
    ASSERT_NE(tif, nullptr);
    std::vector<std::pair<int, int>> numbers;
    // Walks every directory of the file, collecting each (number, total) page-number pair.
    do {
        uint16_t number = 0, total = 0;
        if (TIFFGetField(tif, TIFFTAG_PAGENUMBER, &number, &total))
            numbers.emplace_back(number, total);
    } while (TIFFReadDirectory(tif));
    TIFFClose(tif);
    ::DeleteFileW(written.c_str());
    // The two written pages are numbered 0 and 1, each with a total of 2.
    EXPECT_EQ(numbers, (std::vector<std::pair<int, int>>{{0, 2}, {1, 2}}));
}

TEST_F(InProcessScanTest, ScansThreePagesInOrderWithTheSettingsThenAppendsAndClears)
{
    const std::vector<std::wstring> earlierFiles = PageFiles();
    // The virtual source manager lists three sources.
    ASSERT_EQ(Call(L"GetNumImageSources").v.iVal, 3);
    const short beta = SourceIndex(L"Beta");
    EXPECT_GE(SourceIndex(L"Alpha"), 0);
    EXPECT_GE(SourceIndex(L"Gamma"), 0);
    ASSERT_GE(beta, 0);
    // The out-of-range indexes -1 and 3 both give an empty name.
    EXPECT_EQ(std::wstring(Call(L"GetImageSourceName", {CVar(short(-1))}).v.bstrVal), L"");
    EXPECT_EQ(std::wstring(Call(L"GetImageSourceName", {CVar(short(3))}).v.bstrVal), L"");

    ASSERT_EQ(Call(L"SelectImageSourceByIndex", {CVar(beta)}).v.boolVal, VARIANT_TRUE);
    Put(L"PixelType", CVar(short(0)));
    Put(L"DPI", CVar(short(200)));
    // In inches: left 1, top 1, width 4, height 6.
    Call(L"SetCaptureArea", {CVar(1.0), CVar(1.0), CVar(4.0), CVar(6.0)});
    ASSERT_EQ(Call(L"Scan").v.iVal, 1);
    ASSERT_TRUE(WaitForBatch(3));
    EXPECT_EQ(Events(), (std::vector<DISPID>{kEndAllScan, kEndScan, kEndScan, kEndScan}))
        << "EndAllScan fires in the transfer loop, EndScan from the posted messages";

    const std::vector<LogRecord> log = Log();
    const std::vector<std::string> opened = OpenedDevices();
    ASSERT_FALSE(opened.empty());
    EXPECT_EQ(opened.back(), "Beta");
    const auto pixelTypes = CapabilitySets(log, "ICAP_PIXELTYPE");
    ASSERT_FALSE(pixelTypes.empty());
    // PixelType 0 becomes the source value 1.
    EXPECT_EQ(pixelTypes.back()["value"], "1") << "PixelType 0 asks for grey";

    EXPECT_EQ(Short(L"TotalPage"), 3);
    EXPECT_EQ(ShownPageNumbers(), (std::vector<int>{1, 2, 3}));
    EXPECT_EQ(Short(L"FileWidth"), 800) << "4 inches at 200 dpi";
    EXPECT_EQ(Short(L"FileHeight"), 1200) << "6 inches at 200 dpi";

    // IDispatch takes its arguments in reverse order, so values[i] points at reported[3 - i] to
    // land the four by-reference doubles as left, top, width and height.
    CCall area;
    VARIANT values[4];
    // Starts at -1, so any output the control leaves unwritten shows in the comparison.
    double reported[4] = {-1, -1, -1, -1};
    for (int i = 0; i < 4; ++i) {
        ::VariantInit(&values[i]);
        values[i].vt = VT_R8 | VT_BYREF;
        values[i].pdblVal = &reported[3 - i];
    }
    Invoke(area, control.Get(), IdOf(control.Get(), L"GetCaptureArea"), DISPATCH_METHOD, values, 4);
    ASSERT_EQ(area.hr, S_OK);
    EXPECT_EQ(std::vector<double>(reported, reported + 4), (std::vector<double>{1, 1, 4, 6}))
        << "the frame 1, 1, 5, 7 the source reported, as left, top, width and height";

    // Device 0 appends its pages; then a cleared buffer takes the old page files with it.
    ClearEvents();
    // Alpha scans with the area zeroed and DPI 96, and its three pages are appended after Beta's
    // three.
    ASSERT_EQ(Call(L"SelectImageSourceByIndex", {CVar(SourceIndex(L"Alpha"))}).v.boolVal, VARIANT_TRUE);
    Call(L"SetCaptureArea", {CVar(0.0), CVar(0.0), CVar(0.0), CVar(0.0)});
    Put(L"DPI", CVar(short(96)));
    ASSERT_EQ(Call(L"Scan").v.iVal, 1);
    ASSERT_TRUE(WaitForBatch(3));
    EXPECT_EQ(Short(L"TotalPage"), 6);
    EXPECT_EQ(ShownPageNumbers(), (std::vector<int>{1, 2, 3, 1, 2, 3}));
    const std::vector<std::wstring> sixPages = NewFiles(earlierFiles, PageFiles());
    EXPECT_EQ(sixPages.size(), 6u) << "one page file per page";

    ClearEvents();
    // With ClearImageBuffer true, the list is emptied before the next scan's pages arrive.
    Put(L"ClearImageBuffer", CVar::Bool(true));
    ASSERT_EQ(Call(L"Scan").v.iVal, 1);
    ASSERT_TRUE(WaitForBatch(3));
    EXPECT_EQ(Short(L"TotalPage"), 3) << "the list was emptied first";
    const std::vector<std::wstring> left = NewFiles(earlierFiles, PageFiles());
    EXPECT_EQ(left.size(), 3u) << "the cleared pages' files are gone, the new pages have theirs";
    // Each of the six earlier page files must be gone.
    for (const std::wstring& file : sixPages)
        EXPECT_FALSE(FileExists(file)) << Narrow(file);
}

TEST_F(InProcessScanTest, BufferResizeModeHalvesWidePages)
{
    // A page of 3 by 2 at 50 dpi is 150 by 100 pixels; that is wider than the limit of 100, so it
    // is scaled by 0.5 to 75 by 50.
    Configure("pages=2\npage_width=3\npage_height=2\nresolution=50\n");
    Put(L"BufferResizeMode", CVar::Bool(true));
    Put(L"BufferResizeMaxWidth", CVar(short(100)));
    Put(L"BufferResizeScale", CVar(0.5));
    ASSERT_EQ(Call(L"Scan").v.iVal, 1);
    ASSERT_TRUE(WaitForBatch(2));
    ASSERT_EQ(Short(L"TotalPage"), 2);
    ShowPage(2);
    EXPECT_EQ(Short(L"FileWidth"), 75) << "150 pixels wide, halved";
    EXPECT_EQ(Short(L"FileHeight"), 50);
}

// Answers the source manager's selection dialog once it shows on the test's thread: the
// dialog has no owner under Wine, so it is found among the thread's windows.
class CDialogAnswer
{
public:
    // The worker starts as soon as the object is built, so the object must exist before the call
    // that blocks on the dialog.
    CDialogAnswer(DWORD thread, WORD button) : m_thread(thread), m_button(button)
    {
        m_worker = ::CreateThread(nullptr, 0, Run, this, 0, nullptr);
    }
    // Waits up to 15 s for the worker, which stops once it has answered or after 200 tries.
    ~CDialogAnswer()
    {
        ::WaitForSingleObject(m_worker, 15000);
        ::CloseHandle(m_worker);
    }
    // Set by the worker once its post to the dialog has succeeded.
    bool answered = false;

private:
    static BOOL CALLBACK FindDialog(HWND window, LPARAM param)
    {
        // "#32770" is the standard dialog class name, and 16 characters are enough to hold it.
        char name[16] = {};
        ::GetClassNameA(window, name, sizeof(name));
        // Windows that are not dialogs, or are hidden, are skipped; returning FALSE stops the
        // enumeration at the first match.
        if (std::strcmp(name, "#32770") != 0 || !::IsWindowVisible(window))
            return TRUE;
        *reinterpret_cast<HWND*>(param) = window;
        return FALSE;
    }
    static DWORD WINAPI Run(void* self)
    {
        CDialogAnswer& answer = *static_cast<CDialogAnswer*>(self);
        // Up to 200 tries, 50 ms apart, which is about 10 seconds in all.
        for (int tries = 0; tries < 200 && !answer.answered; ++tries) {
            ::Sleep(50);
            HWND dialog = nullptr;
            ::EnumThreadWindows(answer.m_thread, FindDialog, reinterpret_cast<LPARAM>(&dialog));
            if (dialog != nullptr)
                answer.answered = ::PostMessageW(dialog, WM_COMMAND, answer.m_button, 0) != 0;
        }
        return 0;
    }
    DWORD m_thread;
    WORD m_button;
    HANDLE m_worker = nullptr;
};

TEST_F(InProcessScanTest, SelectionDialogOkChoosesASourceAndCancelDoesNot)
{
    {
        CDialogAnswer ok(::GetCurrentThreadId(), IDOK);
        EXPECT_EQ(Call(L"SelectImageSource").v.boolVal, VARIANT_TRUE) << "OK in the manager's dialog";
        EXPECT_TRUE(ok.answered) << "the dialog showed";
    }
    // A scan after the choice shows that a source was actually selected.
    Configure("pages=1\n");
    ASSERT_EQ(Call(L"Scan").v.iVal, 1) << "the chosen source scans";
    ASSERT_TRUE(WaitForBatch(1));

    {
        CDialogAnswer cancel(::GetCurrentThreadId(), IDCANCEL);
        EXPECT_EQ(Call(L"SelectImageSource").v.boolVal, VARIANT_FALSE) << "Cancel chooses nothing";
        EXPECT_TRUE(cancel.answered) << "the dialog showed";
    }
}

// The virtual scanner has no user interface of its own: only what the source is told is
// checked.
TEST_F(InProcessScanTest, ShowTwainUIEnablesTheSourceWithItsInterface)
{
    Configure("pages=1\n");
    Put(L"ShowTwainUI", CVar::Bool(true));
    ASSERT_EQ(Call(L"Scan").v.iVal, 1);
    ASSERT_TRUE(WaitForBatch(1));
    const std::vector<LogRecord> enabled = Select(Log(), "call DG_CONTROL/DAT_USERINTERFACE/MSG_ENABLEDS");
    ASSERT_FALSE(enabled.empty());
    // Reads the showui flag from the last time the source was enabled.
    EXPECT_EQ(enabled.back()["showui"], "1");
    std::printf("skipped: the virtual source has no user interface; only showui=1 in its log is checked\n");
}

// Old files hold every first page name of the temporary folder: the scan's pages take
// other names, and DeleteAllPages leaves only the old files there.
TEST_F(InProcessScanTest, OldFilesInTheTemporaryFolderNeverStopAScan)
{
    wchar_t temp[MAX_PATH] = {};
    ::GetTempPathW(MAX_PATH, temp);
    // A folder named after the process ID, so that parallel runs do not share it.
    const std::wstring folder = std::wstring(temp) + L"full-" + std::to_wstring(::GetCurrentProcessId());
    ::CreateDirectoryW(folder.c_str(), nullptr);
    // Files named 0 to 2999 take up the first page names; CREATE_NEW leaves any existing file
    // alone.
    for (int n = 0; n < 3000; ++n) {
        HANDLE file = ::CreateFileW((folder + L"\\" + std::to_wstring(n)).c_str(), GENERIC_WRITE, 0, nullptr,
                                    CREATE_NEW, 0, nullptr);
        if (file != INVALID_HANDLE_VALUE)
            ::CloseHandle(file);
    }
    wchar_t savedTmp[MAX_PATH] = {};
    // The old TMP is saved for restoring. If it was unset (0 returned), restoring deletes the
    // variable by passing nullptr.
    const DWORD hadTmp = ::GetEnvironmentVariableW(L"TMP", savedTmp, MAX_PATH);
    ::SetEnvironmentVariableW(L"TMP", folder.c_str());
    Configure("pages=2\n");
    // The results are captured before TMP is restored and checked only afterwards, so a failed
    // check cannot leave TMP pointing at the test folder.
    const short started = Call(L"Scan").v.iVal;
    const bool ended = WaitForBatch(2);
    ::SetEnvironmentVariableW(L"TMP", hadTmp ? savedTmp : nullptr);

    EXPECT_EQ(started, 1);
    EXPECT_TRUE(ended);
    EXPECT_EQ(m_events.Count(kScanningError), 0u);
    EXPECT_EQ(m_events.Count(kEndScan), 2u);
    EXPECT_EQ(Short(L"TotalPage"), 2);
    EXPECT_EQ(ShownPageNumbers(), (std::vector<int>{1, 2}));
    // Beside them, the ledger the running control keeps of its page files.
    EXPECT_EQ(FilesIn(folder), 3003u) << "the two pages are files beside the old ones";
    EXPECT_TRUE(Deleted(L"DeleteAllPages"));
    // The 3000 old files and the ledger remain.
    EXPECT_EQ(FilesIn(folder), 3001u) << "the page files went with their pages";
    for (int n = 0; n < 3000; ++n)
        ::DeleteFileW((folder + L"\\" + std::to_wstring(n)).c_str());
    WIN32_FIND_DATAW entry;
    // The ledger is the one .lck file, and its name starts with "~scanpages-".
    HANDLE left = ::FindFirstFileW((folder + L"\\*.lck").c_str(), &entry);
    EXPECT_NE(left, INVALID_HANDLE_VALUE);
    if (left != INVALID_HANDLE_VALUE) {
        EXPECT_EQ(std::wstring(entry.cFileName).rfind(L"~scanpages-", 0), 0u);
        ::FindClose(left);
    }
    // With the old files deleted, only the ledger is left in the folder.
    EXPECT_EQ(FilesIn(folder), 1u) << "nothing but the ledger was written there";
}

} // namespace
