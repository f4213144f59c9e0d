// Direct scanning: numbered TIFF files in a folder, never replacing one, the events of
// the batch, the merge into one multi-page TIFF and the clearing of the folder.
#include "ScanSession.h"

#include <gdiplus.h>

#include "DebugOutputReader.h"
#include "KitBitmap.h"
#include "OmviraPDFReader.h"
#include "image.h"

#include <tiffio.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <fstream>
#include <memory>

namespace {

// The number drawn on the bitmap (its active frame), -1 when it cannot be read.
int DrawnNumber(Gdiplus::Bitmap& bitmap)
{
    return page_number::Read(bitmap.GetWidth(), bitmap.GetHeight(), [&](int x, int y) {
        Gdiplus::Color c;
        bitmap.GetPixel(x, y, &c);
        return c.GetR() + c.GetG() + c.GetB() < 3 * 128;
    });
}

// The numbers drawn on the frames of a TIFF file, in frame order (-1 for an unreadable frame).
std::vector<int> FrameNumbers(const std::wstring& path)
{
    std::vector<int> numbers;
    Gdiplus::Bitmap file(path.c_str());
    if (file.GetLastStatus() != Gdiplus::Ok)
        return numbers;
    GUID dimension = Gdiplus::FrameDimensionPage;
    const UINT frames = file.GetFrameCount(&dimension);
    for (UINT i = 0; i < frames; ++i) {
        file.SelectActiveFrame(&dimension, i);
        numbers.push_back(DrawnNumber(file));
    }
    return numbers;
}

// The numbers drawn on the pages of a PDF file, each page rendered at the resolution
// of the scanned files (dpi), so that it has their size in pixels; empty when the file
// does not open with the password.
std::vector<int> PdfPageNumbers(const std::wstring& path, const char* password, float dpi)
{
    std::vector<int> numbers;
    OmviraPDFReader reader;
    if (!reader.openDocument(Narrow(path).c_str(), password))
        return numbers;
    for (int i = 0; i < reader.getPageCount(); ++i) {
        HBITMAP handle = reader.getPDFHBITMAP(i, dpi);
        std::unique_ptr<Gdiplus::Bitmap> page(Gdiplus::Bitmap::FromHBITMAP(handle, nullptr));
        numbers.push_back(page == nullptr ? -1 : DrawnNumber(*page));
        page.reset();
        ::DeleteObject(handle);
    }
    return numbers;
}

std::string FileText(const std::wstring& path)
{
    std::ifstream in(path.c_str(), std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

// Each directory of a TIFF file as "compression/bits per sample/samples per pixel", and
// whether the file is a BigTIFF; empty when libtiff cannot open it.
struct TiffLayout
{
    std::vector<std::string> directories;
    bool big = false;
};

TiffLayout LayoutOf(const std::wstring& path)
{
    TiffLayout layout;
    TIFF* tif = TIFFOpen(Narrow(path).c_str(), "r");
    if (tif == nullptr)
        return layout;
    layout.big = TIFFIsBigTIFF(tif) != 0;
    do {
        uint16_t compression = 0, bits = 0, samples = 0;
        TIFFGetFieldDefaulted(tif, TIFFTAG_COMPRESSION, &compression);
        TIFFGetFieldDefaulted(tif, TIFFTAG_BITSPERSAMPLE, &bits);
        TIFFGetFieldDefaulted(tif, TIFFTAG_SAMPLESPERPIXEL, &samples);
        layout.directories.push_back(std::to_string(compression) + "/" + std::to_string(bits) + "/" +
                                     std::to_string(samples));
    } while (TIFFReadDirectory(tif));
    TIFFClose(tif);
    return layout;
}

bool IsTiff(const std::wstring& path)
{
    std::ifstream in(path.c_str(), std::ios::binary);
    char head[4] = {};
    in.read(head, 4);
    return std::string(head, 4) == std::string("II*\0", 4) || std::string(head, 4) == std::string("MM\0*", 4);
}

class DirectScanTest : public ScanSessionTest
{
protected:
    void SetUp() override
    {
        ScanSessionTest::SetUp();
        Gdiplus::GdiplusStartupInput input;
        Gdiplus::GdiplusStartup(&m_gdiplus, &input, nullptr);
        wchar_t temp[MAX_PATH] = {};
        ::GetTempPathW(MAX_PATH, temp);
        m_folder = std::wstring(temp) + L"direct-" + std::to_wstring(::GetCurrentProcessId());
        ::CreateDirectoryW(m_folder.c_str(), nullptr);
    }
    void TearDown() override
    {
        WIN32_FIND_DATAW entry;
        HANDLE search = ::FindFirstFileW((m_folder + L"\\*").c_str(), &entry);
        if (search != INVALID_HANDLE_VALUE) {
            do
                ::DeleteFileW((m_folder + L"\\" + entry.cFileName).c_str());
            while (::FindNextFileW(search, &entry));
            ::FindClose(search);
        }
        ::RemoveDirectoryW(m_folder.c_str());
        ScanSessionTest::TearDown();
        Gdiplus::GdiplusShutdown(m_gdiplus);
    }
    std::wstring In(const std::wstring& name) const { return m_folder + L"\\" + name; }
    void Touch(const std::wstring& path) { std::ofstream(path.c_str()) << "user file"; }

    std::wstring m_folder;

private:
    ULONG_PTR m_gdiplus = 0;
};

TEST_F(DirectScanTest, WritesNumberedFilesMergesAndClearsOnlyThem)
{
    const std::vector<std::wstring> pageFilesBefore = PageFiles();
    // Grey pages (colour ones: ColourPagesMergeIntoThreeFramesAndThreePdfPages).
    Put(L"PixelType", CVar(short(0)));
    Call(L"DirectScanInit", {CVar::Bool(true), CVar(m_folder.c_str()), CVar(L"pdf")});
    ASSERT_EQ(Call(L"Scan").v.iVal, 1);
    ASSERT_TRUE(PumpUntil([&] { return m_events.Count(kDirectScanedAllPage) >= 1; }));
    PumpMessages(300);
    const std::vector<std::wstring> first = {In(L"0000.tif"), In(L"0001.tif"), In(L"0002.tif")};
    EXPECT_EQ(DirectScanPaths(m_events), first) << "DirectScanedPage names each file written";
    EXPECT_EQ(Events(), (std::vector<DISPID>{kDirectScanedPage, kDirectScanedPage, kDirectScanedPage, kEndAllScan,
                                             kDirectScanedAllPage}))
        << "no EndScan: no page joins the list";
    for (const std::wstring& file : first)
        EXPECT_TRUE(IsTiff(file)) << Narrow(file);
    EXPECT_EQ(Short(L"TotalPage"), 3) << "the files written";
    EXPECT_EQ(PageFiles(), pageFilesBefore) << "no page file was written";

    // A new run starts at 0 again but takes the next free numbers.
    ClearEvents();
    Call(L"DirectScanInit", {CVar::Bool(true), CVar(m_folder.c_str()), CVar(L"pdf")});
    ASSERT_EQ(Call(L"Scan").v.iVal, 1);
    ASSERT_TRUE(PumpUntil([&] { return m_events.Count(kDirectScanedAllPage) >= 1; }));
    EXPECT_EQ(DirectScanPaths(m_events), (std::vector<std::wstring>{In(L"0003.tif"), In(L"0004.tif"), In(L"0005.tif")}));
    EXPECT_EQ(Short(L"TotalPage"), 3);

    // The merge takes every "*tif" file but its own output, whatever the case of its name.
    // The output lists before the numbered files, so a merge into itself would add a frame.
    ::CopyFileW(In(L"0000.tif").c_str(), In(L"x.TIF").c_str(), FALSE);
    const std::wstring output = In(L"-all.tif");
    Call(L"DirectMergeTIF", {CVar(output.c_str())});
    EXPECT_EQ(FrameNumbers(output), (std::vector<int>{1, 2, 3, 1, 2, 3}));
    Call(L"DirectMergeTIF", {CVar(In(L"-ALL.tif").c_str())});
    EXPECT_EQ(FrameNumbers(output), (std::vector<int>{1, 2, 3, 1, 2, 3})) << "the output was not merged into itself";
    // Grey pages too become LZW-compressed 24-bit frames, in a classic TIFF every reader opens.
    const TiffLayout layout = LayoutOf(output);
    EXPECT_EQ(layout.directories, std::vector<std::string>(6, "5/8/3")) << "LZW (5), 8 bits, 3 samples";
    EXPECT_FALSE(layout.big);

    // Clearing takes the numbered files and the merge output only.
    // Numbered names the writer never gives are the user's.
    const wchar_t* userFiles[] = {L"notes.txt", L"x.TIF", L"20241216.tif", L"123.tif", L"00001.tif"};
    for (const wchar_t* name : userFiles)
        if (!FileExists(In(name)))
            Touch(In(name));
    Call(L"DirectScanClearAllPages", {CVar(m_folder.c_str())});
    for (const wchar_t* name : {L"0000.tif", L"0003.tif", L"0005.tif", L"-all.tif"})
        EXPECT_FALSE(FileExists(In(name))) << Narrow(name);
    for (const wchar_t* name : userFiles)
        EXPECT_TRUE(FileExists(In(name))) << Narrow(name);
    EXPECT_EQ(Short(L"TotalPage"), 0);

    // An empty folder name deletes nothing (it would name the drive root).
    const std::wstring sentinel = L"C:\\0000.tif";
    Touch(sentinel);
    Call(L"DirectScanClearAllPages", {CVar(L"")});
    Call(L"DirectScanClearAllPages", {CVar(L"relative")});
    EXPECT_TRUE(FileExists(sentinel));
    ::DeleteFileW(sentinel.c_str());
}

// The mean difference of the red, green and blue of two bitmaps of one size; -1 when the
// sizes differ.
double MeanDifference(Gdiplus::Bitmap& a, Gdiplus::Bitmap& b)
{
    if (a.GetWidth() != b.GetWidth() || a.GetHeight() != b.GetHeight())
        return -1;
    double sum = 0;
    for (UINT y = 0; y < a.GetHeight(); ++y)
        for (UINT x = 0; x < a.GetWidth(); ++x) {
            Gdiplus::Color p, q;
            a.GetPixel(INT(x), INT(y), &p);
            b.GetPixel(INT(x), INT(y), &q);
            sum += std::abs(p.GetR() - q.GetR()) + std::abs(p.GetG() - q.GetG()) + std::abs(p.GetB() - q.GetB());
        }
    return sum / (3.0 * a.GetWidth() * a.GetHeight());
}

// Colour pages are JPEG-compressed TIFF files; the merges read them through the kit, so
// they merge wherever the control runs, in colour; a file that cannot be read adds no page
// and says so in the debug output.
TEST_F(DirectScanTest, ColourPagesMergeIntoThreeFramesAndThreePdfPages)
{
    Put(L"PixelType", CVar(short(2)));
    Call(L"DirectScanInit", {CVar::Bool(true), CVar(m_folder.c_str()), CVar(L"tif")});
    ASSERT_EQ(Call(L"Scan").v.iVal, 1);
    ASSERT_TRUE(PumpUntil([&] { return m_events.Count(kDirectScanedAllPage) >= 1; }));
    const CxImage first(Narrow(In(L"0000.tif")).c_str(), imaging::FormatTif);
    ASSERT_TRUE(first.IsValid());
    ASSERT_EQ(first.GetBpp(), 24u) << "a colour page";
    {
        std::ofstream broken(In(L"0003.tif").c_str(), std::ios::binary);
        broken << "II*" << '\0' << "not a directory";
    }

    CDebugOutputReader reader;
    ASSERT_TRUE(reader.IsReading());
    const std::wstring tiff = In(L"all.tif");
    Call(L"DirectMergeTIF", {CVar(tiff.c_str())});
    EXPECT_EQ(FrameNumbers(tiff), (std::vector<int>{1, 2, 3})) << "three frames; the broken file adds none";
    EXPECT_EQ(LayoutOf(tiff).directories, std::vector<std::string>(3, "5/8/3")) << "LZW in 24 bits";
    reader.Drain();
    const std::vector<std::string> lines = reader.LinesOf(::GetCurrentProcessId());
    const std::string named = "scanner: merge: cannot read \"" + Narrow(In(L"0003.tif")) + "\": ";
    EXPECT_TRUE(std::any_of(lines.begin(), lines.end(),
                            [&](const std::string& line) { return line.compare(0, named.size(), named) == 0; }))
        << "the unreadable file is named in the debug output";
    {
        Gdiplus::Bitmap merged(tiff.c_str());
        std::unique_ptr<Gdiplus::Bitmap> page(BitmapFromKitImage(first));
        ASSERT_NE(page, nullptr);
        const double difference = MeanDifference(merged, *page);
        EXPECT_GE(difference, 0) << "the first frame has the page's size";
        EXPECT_LE(difference, 1.0) << "the first frame is the colour page";
    }

    // The merged TIFF would be a page of the PDF merge.
    ASSERT_TRUE(::DeleteFileW(tiff.c_str()));
    const float dpi = static_cast<float>(first.GetXDPI());
    const std::wstring pdf = In(L"all.pdf");
    Call(L"DirectMergePDF", {CVar(pdf.c_str())});
    EXPECT_EQ(PdfPageNumbers(pdf, nullptr, dpi), (std::vector<int>{1, 2, 3}));
}

// The files of a direct scan of three pages per pixel type, left in SCANNER_DIRECT_SCAN_KEEP
// (a folder bw, grey and rgb in it) for direct-scan-tiffinfo.sh to check with the TIFF tools.
TEST_F(DirectScanTest, LeavesFilesForTheTiffTools)
{
    const char* keep = std::getenv("SCANNER_DIRECT_SCAN_KEEP");
    if (keep == nullptr)
        GTEST_SKIP() << "skipped: run by direct-scan-tiffinfo.sh, which names the folder";
    const struct {
        const wchar_t* folder;
        short pixelType;
    } depths[] = {{L"bw", 1}, {L"grey", 0}, {L"rgb", 2}};
    for (const auto& depth : depths) {
        const std::string root(keep);
        const std::wstring folder = std::wstring(root.begin(), root.end()) + L"\\" + depth.folder;
        ASSERT_TRUE(::CreateDirectoryW(folder.c_str(), nullptr)) << Narrow(folder);
        ClearEvents();
        Put(L"PixelType", CVar(depth.pixelType));
        Call(L"DirectScanInit", {CVar::Bool(true), CVar(folder.c_str()), CVar(L"pdf")});
        ASSERT_EQ(Call(L"Scan").v.iVal, 1);
        ASSERT_TRUE(PumpUntil([&] { return m_events.Count(kDirectScanedAllPage) >= 1; }));
        EXPECT_EQ(DirectScanPaths(m_events), (std::vector<std::wstring>{folder + L"\\0000.tif", folder + L"\\0001.tif",
                                                                folder + L"\\0002.tif"}));
    }
}

// A handler of an event fired inside the transfer loop cannot start, re-choose or
// re-open the source under the batch; the batch ends whole and the next scan works.
TEST_F(DirectScanTest, ScanFromAPageHandlerIsRefusedAndTheNextScanWorks)
{
    Put(L"PixelType", CVar(short(0)));
    Call(L"DirectScanInit", {CVar::Bool(true), CVar(m_folder.c_str()), CVar(L"pdf")});
    std::vector<int> answers;
    m_events.onEvent = [&](DISPID id, DISPPARAMS*) {
        if (id != kDirectScanedPage)
            return;
        answers.push_back(Call(L"Scan").v.iVal);
        answers.push_back(Call(L"SelectImageSourceByIndex", {CVar(short(0))}).v.boolVal == VARIANT_TRUE);
        answers.push_back(Call(L"SelectImageSource").v.boolVal == VARIANT_TRUE);
    };
    ASSERT_EQ(Call(L"Scan").v.iVal, 1);
    ASSERT_TRUE(PumpUntil([&] { return m_events.Count(kDirectScanedAllPage) >= 1; }));
    m_events.onEvent = nullptr;
    EXPECT_EQ(answers, std::vector<int>(9, 0)) << "Scan 0, both selections FALSE, for each of the 3 pages";
    EXPECT_EQ(DirectScanPaths(m_events), (std::vector<std::wstring>{In(L"0000.tif"), In(L"0001.tif"), In(L"0002.tif")}));
    EXPECT_EQ(m_events.Count(kScanningError), 0u);

    ClearEvents();
    ASSERT_EQ(Call(L"Scan").v.iVal, 1) << "the session is not wedged";
    ASSERT_TRUE(PumpUntil([&] { return m_events.Count(kDirectScanedAllPage) >= 1; }));
    EXPECT_EQ(DirectScanPaths(m_events), (std::vector<std::wstring>{In(L"0003.tif"), In(L"0004.tif"), In(L"0005.tif")}));
}

// A folder that is empty or not absolute would put the files wherever the current folder
// is: the mode stays off, ScanningError says so, and the pages join the page list.
TEST_F(DirectScanTest, RefusesAFolderThatIsEmptyOrNotAbsolute)
{
    for (const wchar_t* folder : {L"", L"relative", L"\\rooted", L"C:drive-relative"}) {
        SCOPED_TRACE(Narrow(folder));
        ClearEvents();
        Call(L"DirectScanInit", {CVar::Bool(true), CVar(folder), CVar(L"tif")});
        EXPECT_EQ(Events(), std::vector<DISPID>{kScanningError});
    }
    ClearEvents();
    Call(L"DirectScanInit", {CVar::Bool(false), CVar(L""), CVar(L"")});
    EXPECT_EQ(m_events.Count(kScanningError), 0u) << "turning the mode off takes any folder";

    Call(L"DirectScanInit", {CVar::Bool(true), CVar(L"relative"), CVar(L"tif")});
    ClearEvents();
    ASSERT_EQ(Call(L"Scan").v.iVal, 1);
    ASSERT_TRUE(WaitForBatch(3));
    EXPECT_EQ(m_events.Count(kEndScan), 3u);
    EXPECT_EQ(m_events.Count(kDirectScanedPage) + m_events.Count(kDirectScanedAllPage), 0u);
    Call(L"DeleteAllPages");
}

// Pages that arrive through the bridge in direct-scan mode are the folder's next numbered
// TIFF files, with the events of the in-process road, and merge as they do.
class BridgeDirectScanTest : public DirectScanTest
{
protected:
    void TearDown() override
    {
        DisconnectBridge();
        DirectScanTest::TearDown();
    }
};

TEST_F(BridgeDirectScanTest, ThreePagesBecomeNumberedTiffsThatMerge)
{
    const std::vector<std::wstring> bridgeFilesBefore = PageFiles(L"Br");
    ASSERT_TRUE(ConnectBridge());
    // Grey pages, which Wine's GDI+ reads back for the merge.
    Put(L"PixelType", CVar(short(0)));
    Call(L"DirectScanInit", {CVar::Bool(true), CVar(m_folder.c_str()), CVar(L"pdf")});
    ClearEvents();
    ASSERT_EQ(Call(L"Scan").v.iVal, 1);
    ASSERT_TRUE(PumpUntil([&] { return m_events.Count(kDirectScanedAllPage) >= 1; }));
    PumpMessages(300);
    const std::vector<std::wstring> files = {In(L"0000.tif"), In(L"0001.tif"), In(L"0002.tif")};
    EXPECT_EQ(DirectScanPaths(m_events), files);
    EXPECT_EQ(Events(), (std::vector<DISPID>{kDirectScanedPage, kDirectScanedPage, kDirectScanedPage, kEndAllScan,
                                             kDirectScanedAllPage}));
    for (const std::wstring& file : files)
        EXPECT_TRUE(IsTiff(file)) << Narrow(file);
    EXPECT_EQ(NewFiles(bridgeFilesBefore, PageFiles(L"Br")), std::vector<std::wstring>{})
        << "the bridge's page files were taken and deleted";

    const std::wstring output = In(L"all.tif");
    Call(L"DirectMergeTIF", {CVar(output.c_str())});
    EXPECT_EQ(FrameNumbers(output), (std::vector<int>{1, 2, 3}));
}

TEST_F(DirectScanTest, MergeOutsideDirectScanModeWritesNothing)
{
    const std::wstring output = In(L"all.tif");
    Call(L"DirectMergeTIF", {CVar(output.c_str())});
    EXPECT_FALSE(FileExists(output));
    Call(L"DirectMergePDF", {CVar(In(L"all.pdf").c_str())});
    EXPECT_FALSE(FileExists(In(L"all.pdf")));
}

// A folder whose files none can be read gives no page: no output is created.
TEST_F(DirectScanTest, MergeOfOnlyUnreadableFilesWritesNothing)
{
    Call(L"DirectScanInit", {CVar::Bool(true), CVar(m_folder.c_str()), CVar(L"tif")});
    Touch(In(L"0000.tif"));
    Touch(In(L"0001.tif"));
    const std::wstring output = In(L"all.tif");
    Call(L"DirectMergeTIF", {CVar(output.c_str())});
    EXPECT_FALSE(FileExists(output));
    Call(L"DirectMergePDF", {CVar(In(L"all.pdf").c_str())});
    EXPECT_FALSE(FileExists(In(L"all.pdf")));
}

// The pages DirectMergeTIF merges, as one PDF with the PDF settings; a merge that fails
// keeps the encryption armed for the next one.
TEST_F(DirectScanTest, MergesTheFolderIntoOnePdfWithThePdfSettings)
{
    Put(L"PixelType", CVar(short(0)));
    Call(L"DirectScanInit", {CVar::Bool(true), CVar(m_folder.c_str()), CVar(L"pdf")});
    ASSERT_EQ(Call(L"Scan").v.iVal, 1);
    ASSERT_TRUE(PumpUntil([&] { return m_events.Count(kDirectScanedAllPage) >= 1; }));
    ASSERT_TRUE(::CopyFileW(In(L"0001.tif").c_str(), In(L"0003.tif").c_str(), FALSE));
    const float dpi = Gdiplus::Bitmap(In(L"0000.tif").c_str()).GetHorizontalResolution();

    Call(L"PDFSetPassword", {CVar(L""), CVar(L"usr")});
    Call(L"PDFSetEncryption40bit", {CVar::Bool(true), CVar::Bool(false), CVar::Bool(false), CVar::Bool(false)});
    Put(L"PDFTitle", CVar(L"Merged pages"));
    Call(L"DirectMergePDF", {CVar(In(L"missing\\all.pdf").c_str())});
    EXPECT_FALSE(FileExists(In(L"missing\\all.pdf")));
    const std::wstring output = In(L"all.pdf");
    Call(L"DirectMergePDF", {CVar(output.c_str())});
    EXPECT_EQ(PdfPageNumbers(output, "usr", dpi), (std::vector<int>{1, 2, 3, 2})) << "the folder's order";
    EXPECT_TRUE(PdfPageNumbers(output, nullptr, dpi).empty()) << "the user password is needed";
    const std::string bytes = FileText(output);
    EXPECT_NE(bytes.find("/R 2 "), std::string::npos) << "40-bit RC4, still armed after the failed merge";
    EXPECT_EQ(bytes.find("pdfaid"), std::string::npos) << "the C road, as PDFOutputPDFA is False";
    OmviraPDFReader reader;
    ASSERT_TRUE(reader.openDocument(Narrow(output).c_str(), "usr"));
    EXPECT_STREQ(reader.getTitle(), "Merged pages");
    reader.closeDocument();

    // The PDF/A road; the merge's own output is no page, and the arming was used up.
    Call(L"PDFSetPassword", {CVar(L""), CVar(L"")});
    Put(L"PDFOutputPDFA", CVar::Bool(true));
    const std::wstring pdfa = In(L"pdfa.pdf");
    Call(L"DirectMergePDF", {CVar(pdfa.c_str())});
    EXPECT_EQ(PdfPageNumbers(pdfa, nullptr, dpi), (std::vector<int>{1, 2, 3, 2}));
    EXPECT_NE(FileText(pdfa).find("<pdfaid:part>1</pdfaid:part>"), std::string::npos);
    Put(L"PDFOutputPDFA", CVar::Bool(false));
}

// A password the code page cannot carry fails every PDF save, writing nothing, until the
// passwords are set again; one the code page and the security handler both carry opens the
// file as typed.
TEST_F(DirectScanTest, PdfPasswordsAreCarriedAsTypedOrRefused)
{
    Put(L"PixelType", CVar(short(0)));
    Call(L"DirectScanInit", {CVar::Bool(true), CVar(m_folder.c_str()), CVar(L"pdf")});
    ASSERT_EQ(Call(L"Scan").v.iVal, 1);
    ASSERT_TRUE(PumpUntil([&] { return m_events.Count(kDirectScanedAllPage) >= 1; }));
    const float dpi = Gdiplus::Bitmap(In(L"0000.tif").c_str()).GetHorizontalResolution();

    const auto arm = [&] {
        Call(L"PDFSetEncryption40bit", {CVar::Bool(true), CVar::Bool(false), CVar::Bool(false), CVar::Bool(false)});
    };
    arm();
    Call(L"PDFSetPassword", {CVar(L""), CVar(L"\u043f\u0430\u0440\u043e\u043b\u044c")});
    Call(L"DirectMergePDF", {CVar(In(L"cyrillic.pdf").c_str())});
    EXPECT_FALSE(FileExists(In(L"cyrillic.pdf"))) << "a Cyrillic password under code page " << ::GetACP();
    Call(L"PDFSetPassword", {CVar(L"owner"), CVar(L"")});
    Call(L"DirectMergePDF", {CVar(In(L"passwords-set-again.pdf").c_str())});
    EXPECT_EQ(PdfPageNumbers(In(L"passwords-set-again.pdf"), nullptr, dpi), (std::vector<int>{1, 2, 3}))
        << "setting the passwords again ends the refusal";

    if (::GetACP() != 1252)
        GTEST_SKIP() << "the Latin-1 case needs code page 1252; this system has " << ::GetACP();
    arm();
    Call(L"PDFSetPassword", {CVar(L""), CVar(L"\u00e9t\u00e9")});
    const std::wstring output = In(L"latin1.pdf");
    Call(L"DirectMergePDF", {CVar(output.c_str())});
    EXPECT_EQ(PdfPageNumbers(output, "\xe9t\xe9", dpi), (std::vector<int>{1, 2, 3})) << "opens with the password typed";
    EXPECT_TRUE(PdfPageNumbers(output, "?t?", dpi).empty()) << "not with its question-mark form";
    EXPECT_TRUE(PdfPageNumbers(output, nullptr, dpi).empty()) << "nor without one";
}

} // namespace
