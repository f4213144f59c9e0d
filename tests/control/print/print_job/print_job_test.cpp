// CPrintJob: the settings it writes into a printer's settings block, and, on the test
// set-up's PDF queues, the jobs it sends. Each printing case names its job
// SCANNER_PRINT_RUN-case; check-prints.sh reads the PDF files the queues write for them.
#include <cstdlib>
#include <string>

#include <gtest/gtest.h>

#include "gdi_support.h"
#include "PrintJob.h"

namespace {

// An unset variable gives an empty string, which SetUp treats as a reason to skip.
std::string Env(const char* name)
{
    const char* value = std::getenv(name);
    return value != nullptr ? value : "";
}

// A settings block as a driver may report it: every field set to a sentinel, no field bit.
DEVMODEA SentinelBlock()
{
    // Starts zeroed with dmSize set and ten fields at 77, and dmFields stays 0. Any field bit
    // present after ApplySettings was therefore set by it.
    DEVMODEA mode = {};
    mode.dmSize = sizeof mode;
    mode.dmOrientation = mode.dmPaperSize = mode.dmPaperLength = mode.dmPaperWidth = 77;
    mode.dmScale = mode.dmCopies = mode.dmDefaultSource = mode.dmPrintQuality = 77;
    mode.dmColor = mode.dmDuplex = 77;
    return mode;
}

TEST(PrintJobSettings, FieldsAndTheirBits)
{
    // Each row holds a label, a setter applied to a default CPrintJob, the expected dmFields, and
    // then ten expected values in the listed order. A value of 77 means the field was left
    // untouched.
    struct Row {
        const char* what;
        void (*set)(CPrintJob&);
        DWORD fields;
        short orientation, quality, color, paper, length, width, copies, source, duplex, scale;
    };
    // The bits ApplySettings is expected to set in every row, whatever the job holds.
    const DWORD always = DM_ORIENTATION | DM_COLOR | DM_COPIES;
    // The defaults write portrait 1, colour 2 and one copy. m_orientation 5 gives landscape 2.
    // Quality 0 gives -4 (high), 3 gives -1 (draft), and 4 writes nothing. Custom paper is written
    // as 256 only when length and width are both positive and fit the short field. Copies of 0 or
    // less print once. A scale of 100.9 is truncated to 100.
    const Row rows[] = {
        {"the defaults: orientation, colour and copies only", [](CPrintJob&) {}, always, 1, 77, 2, 77, 77, 77, 1,
         77, 77, 77},
        {"landscape", [](CPrintJob& j) { j.m_orientation = 5; }, always, 2, 77, 2, 77, 77, 77, 1, 77, 77, 77},
        {"quality 0 is high", [](CPrintJob& j) { j.m_quality = 0; }, always | DM_PRINTQUALITY, 1, -4, 2, 77, 77, 77,
         1, 77, 77, 77},
        {"quality 3 is draft", [](CPrintJob& j) { j.m_quality = 3; }, always | DM_PRINTQUALITY, 1, -1, 2, 77, 77,
         77, 1, 77, 77, 77},
        {"quality 4 keeps the printer's", [](CPrintJob& j) { j.m_quality = 4; }, always, 1, 77, 2, 77, 77, 77, 1,
         77, 77, 77},
        {"monochrome", [](CPrintJob& j) { j.m_color = 1; }, always, 1, 77, 1, 77, 77, 77, 1, 77, 77, 77},
        {"paper 11", [](CPrintJob& j) { j.m_paperSize = 11; }, always | DM_PAPERSIZE, 1, 77, 2, 11, 77, 77, 1, 77,
         77, 77},
        {"custom paper", [](CPrintJob& j) { j.m_paperLength = 2970; j.m_paperWidth = 2100; },
         always | DM_PAPERSIZE | DM_PAPERLENGTH | DM_PAPERWIDTH, 1, 77, 2, 256, 2970, 2100, 1, 77, 77, 77},
        {"custom paper 0 wide is not written", [](CPrintJob& j) { j.m_paperLength = 2970; }, always, 1, 77, 2, 77,
         77, 77, 1, 77, 77, 77},
        {"custom paper of negative length is not written",
         [](CPrintJob& j) { j.m_paperLength = -5; j.m_paperWidth = 2100; }, always, 1, 77, 2, 77, 77, 77, 1, 77,
         77, 77},
        {"custom paper beyond the 16-bit field is not written",
         [](CPrintJob& j) { j.m_paperLength = 40000; j.m_paperWidth = 2100; }, always, 1, 77, 2, 77, 77, 77, 1,
         77, 77, 77},
        {"copies, source and duplex",
         [](CPrintJob& j) { j.m_copies = 3; j.m_paperSource = 7; j.m_duplex = 2; },
         always | DM_DEFAULTSOURCE | DM_DUPLEX, 1, 77, 2, 77, 77, 77, 3, 7, 2, 77},
        {"no copies print once", [](CPrintJob& j) { j.m_copies = 0; }, always, 1, 77, 2, 77, 77, 77, 1, 77, 77, 77},
        {"negative copies print once", [](CPrintJob& j) { j.m_copies = -3; }, always, 1, 77, 2, 77, 77, 77, 1, 77,
         77, 77},
        {"a scale", [](CPrintJob& j) { j.m_scale = 100.9; }, always | DM_SCALE, 1, 77, 2, 77, 77, 77, 1, 77, 77,
         100},
        {"a scale of 0 keeps the printer's", [](CPrintJob& j) { j.m_scale = 0.0; }, always, 1, 77, 2, 77, 77, 77,
         1, 77, 77, 77},
    };
    for (const Row& row : rows) {
        // Labels any failure inside this loop iteration with the row's text.
        SCOPED_TRACE(row.what);
        CPrintJob job;
        row.set(job);
        // A fresh sentinel block for each row, so no row sees fields written for another.
        DEVMODEA mode = SentinelBlock();
        job.ApplySettings(mode);
        EXPECT_EQ(mode.dmFields, row.fields);
        EXPECT_EQ(mode.dmOrientation, row.orientation);
        EXPECT_EQ(mode.dmPrintQuality, row.quality);
        EXPECT_EQ(mode.dmColor, row.color);
        EXPECT_EQ(mode.dmPaperSize, row.paper);
        EXPECT_EQ(mode.dmPaperLength, row.length);
        EXPECT_EQ(mode.dmPaperWidth, row.width);
        EXPECT_EQ(mode.dmCopies, row.copies);
        EXPECT_EQ(mode.dmDefaultSource, row.source);
        EXPECT_EQ(mode.dmDuplex, row.duplex);
        EXPECT_EQ(mode.dmScale, row.scale);
    }
}

// ApplySettings must OR its bits into dmFields, keeping the bits already set.
TEST(PrintJobSettings, BitsAlreadySetStay)
{
    CPrintJob job;
    DEVMODEA mode = SentinelBlock();
    mode.dmFields = DM_SCALE | DM_PAPERSIZE;
    job.ApplySettings(mode);
    EXPECT_EQ(mode.dmFields, static_cast<DWORD>(DM_SCALE | DM_PAPERSIZE | DM_ORIENTATION | DM_COLOR | DM_COPIES));
}

// Besides the defaults, Print with no image loaded must return 0 and set "No bitmap".
TEST(PrintJobSettings, LowBytesAndAlignmentsOfTheProperties)
{
    CPrintJob job;
    EXPECT_EQ(job.m_marginX, 10);
    EXPECT_EQ(job.m_spaceY, 10);
    EXPECT_TRUE(job.m_stretch);
    EXPECT_FALSE(job.m_outline);
    EXPECT_EQ(job.m_horzAlign, PrintAlign::Centre);
    EXPECT_EQ(job.m_vertAlign, PrintAlign::Centre);
    EXPECT_EQ(job.m_image, nullptr);
    EXPECT_EQ(job.Print(1, 1, -1, -1), 0);
    EXPECT_STREQ(job.m_errorText, "No bitmap");
}

// The load fails, yet the file name part becomes the document name. m_image is left non-null, and
// Print still rejects it as no bitmap.
TEST(PrintJobSettings, AFileGdiplusCannotReadIsNoBitmap)
{
    CGdiplusScope gdiplus;
    ASSERT_EQ(gdiplus.m_status, Gdiplus::Ok);
    CPrintJob job;
    EXPECT_FALSE(job.LoadFile("C:\\no such folder\\page.tif"));
    EXPECT_STREQ(job.m_documentName, "page.tif");
    EXPECT_NE(job.m_image, nullptr);
    EXPECT_EQ(job.Print(1, 1, -1, -1), 0);
    EXPECT_STREQ(job.m_errorText, "No bitmap");
}

// The printing cases: each runs one job on a queue.
class PrintJobOutput : public ::testing::Test
{
protected:
    // Skipped unless both variables are set, so a plain test run sends nothing to a printer.
    void SetUp() override
    {
        m_run = Env("SCANNER_PRINT_RUN");
        m_fixtures = Env("SCANNER_PRINT_FIXTURES");
        if (m_run.empty() || m_fixtures.empty())
            GTEST_SKIP() << "skipped: run through check-prints.sh, which sets SCANNER_PRINT_RUN and SCANNER_PRINT_FIXTURES";
        ASSERT_EQ(m_gdiplus.m_status, Gdiplus::Ok);
    }
    // A job on the named queue, its frames from the fixture, its name RUN-name.
    void Prepare(CPrintJob& job, const char* queue, const char* fixture, const char* name)
    {
        // LoadFile sets the document name to the fixture's file name, checked here before it is
        // replaced by RUN-name.
        job.m_printerName = queue;
        ASSERT_TRUE(job.LoadFile((m_fixtures + "\\" + fixture).c_str()));
        EXPECT_STREQ(job.m_documentName, fixture);
        job.m_documentName = (m_run + "-" + name).c_str();
    }
    std::string m_run;
    std::string m_fixtures;
    CGdiplusScope m_gdiplus;
};

// Two columns by two rows for five frames. Start and end are -1, as in the other whole-file cases.
TEST_F(PrintJobOutput, FivePagesInATwoByTwoGrid)
{
    CPrintJob job;
    Prepare(job, "ScannerA4", "five.tif", "grid");
    job.m_stretch = FALSE;
    EXPECT_EQ(job.Print(2, 2, -1, -1), 1);
}

TEST_F(PrintJobOutput, OutlinesTheCells)
{
    CPrintJob job;
    Prepare(job, "ScannerA4", "small.tif", "outline");
    job.m_stretch = FALSE;
    job.m_outline = TRUE;
    EXPECT_EQ(job.Print(1, 1, -1, -1), 1);
}

TEST_F(PrintJobOutput, StartAndEnd)
{
    struct Row {
        const char* name;
        BYTE cols;
        int start, end;
        int result;
        const char* error;
    };
    // Start 0 and end 0 print nothing, returning 0 with an empty error, while 0 to 2 prints. Start
    // after end, start 6 and end 6 on the five-frame file, and a columns value from
    // PrintLowByte(256) must each give "Wrong input parameter".
    const Row rows[] = {
        {"range-0-0", 1, 0, 0, 0, ""},
        {"range-0-2", 1, 0, 2, 1, ""},
        {"range-3-2", 1, 3, 2, 0, "Wrong input parameter"},
        {"range-6-end", 1, 6, -1, 0, "Wrong input parameter"},
        {"range-1-6", 1, 1, 6, 0, "Wrong input parameter"},
        {"range-cols-256", PrintLowByte(256), -1, -1, 0, "Wrong input parameter"},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        CPrintJob job;
        Prepare(job, "ScannerA4", "five.tif", row.name);
        EXPECT_EQ(job.Print(row.cols, 1, row.start, row.end), row.result);
        EXPECT_STREQ(job.m_errorText, row.error);
    }
}

TEST_F(PrintJobOutput, NoRoomIsAWrongInput)
{
    CPrintJob job;
    Prepare(job, "ScannerA4", "small.tif", "no-room");
    // Twenty columns with 200 between them leave no room on the page, so Print must refuse the
    // job.
    job.m_spaceX = 200;
    EXPECT_EQ(job.Print(20, 1, -1, -1), 0);
    EXPECT_STREQ(job.m_errorText, "Wrong input parameter");
}

TEST_F(PrintJobOutput, StretchAndAlignment)
{
    struct Row {
        const char* name;
        BOOL stretch;
        PrintAlign horz, vert;
    };
    // Natural size at each of the three alignments on both axes, then stretched and centred; each
    // must print.
    const Row rows[] = {
        {"natural-centre", FALSE, PrintAlign::Centre, PrintAlign::Centre},
        {"natural-left-top", FALSE, PrintAlign::Start, PrintAlign::Start},
        {"natural-right-bottom", FALSE, PrintAlign::End, PrintAlign::End},
        {"stretched", TRUE, PrintAlign::Centre, PrintAlign::Centre},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        CPrintJob job;
        Prepare(job, "ScannerA4", "small.tif", row.name);
        job.m_stretch = row.stretch;
        job.m_horzAlign = row.horz;
        job.m_vertAlign = row.vert;
        EXPECT_EQ(job.Print(1, 1, -1, -1), 1);
    }
}

TEST_F(PrintJobOutput, OneBitAndEightBitFrames)
{
    // Each fixture name also serves as the job's name, so each output file is found by its
    // fixture.
    for (const char* fixture : {"bw.tif", "grey.tif"}) {
        SCOPED_TRACE(fixture);
        CPrintJob job;
        Prepare(job, "ScannerA4", fixture, fixture);
        job.m_stretch = FALSE;
        EXPECT_EQ(job.Print(1, 1, -1, -1), 1);
    }
}

// The control prints a copy of the page bitmap, made in memory.
TEST_F(PrintJobOutput, AnImageMadeInMemory)
{
    // The fixture is loaded outside the job, and CopyImage must give the job an m_image of its own
    // to print.
    Gdiplus::Bitmap file(CA2W((m_fixtures + "\\small.tif").c_str()));
    ASSERT_EQ(file.GetLastStatus(), Gdiplus::Ok);
    CPrintJob job;
    job.m_printerName = "ScannerA4";
    job.m_documentName = (m_run + "-memory").c_str();
    job.m_stretch = FALSE;
    ASSERT_TRUE(job.CopyImage(file));
    ASSERT_NE(job.m_image, nullptr);
    EXPECT_EQ(job.Print(1, 1, -1, -1), 1);
}

TEST_F(PrintJobOutput, EachAxisPrintsAtItsOwnResolution)
{
    CPrintJob job;
    Prepare(job, "ScannerA4", "ppi.tif", "ppi-200x100");
    job.m_stretch = FALSE;
    EXPECT_EQ(job.Print(1, 1, -1, -1), 1);
}

TEST_F(PrintJobOutput, NamedPrinterSettings)
{
    struct Row {
        const char* name;
        const char* queue;
        void (*set)(CPrintJob&);
    };
    // The rows run on two queues, and each setter changes a single property of the job.
    const Row rows[] = {
        // The Letter queue's own block, not the default printer's A4 one.
        {"letter-own-defaults", "ScannerLetter", [](CPrintJob& j) { j.m_useDefaults = TRUE; }},
        {"letter-defaults-written", "ScannerLetter", [](CPrintJob&) {}},
        {"landscape", "ScannerA4", [](CPrintJob& j) { j.m_orientation = 1; }},
        {"paper-11", "ScannerA4", [](CPrintJob& j) { j.m_paperSize = 11; }},
        // With the job's defaults written the page keeps its natural size (the printer's scale).
        {"natural-with-settings", "ScannerA4", [](CPrintJob& j) { j.m_stretch = FALSE; }},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        CPrintJob job;
        Prepare(job, row.queue, "small.tif", row.name);
        row.set(job);
        EXPECT_EQ(job.Print(1, 1, -1, -1), 1);
    }
}

// The override must both name the printed job and be what m_documentName reads afterwards.
TEST_F(PrintJobOutput, DocumentNameOverride)
{
    CPrintJob job;
    Prepare(job, "ScannerA4", "small.tif", "unused");
    job.m_documentNameOverride = (m_run + "-named").c_str();
    EXPECT_EQ(job.Print(1, 1, -1, -1), 1);
    EXPECT_STREQ(job.m_documentName, (m_run + "-named").c_str());
}

// With m_useDefaults set, the override is not applied, and the name given by Prepare stays.
TEST_F(PrintJobOutput, DefaultsKeepTheDocumentName)
{
    CPrintJob job;
    Prepare(job, "ScannerA4", "small.tif", "kept-name");
    job.m_useDefaults = TRUE;
    job.m_documentNameOverride = (m_run + "-not-this").c_str();
    EXPECT_EQ(job.Print(1, 1, -1, -1), 1);
    EXPECT_STREQ(job.m_documentName, (m_run + "-kept-name").c_str());
}

// A queue that does not exist makes Print return 0 with "No printer".
TEST_F(PrintJobOutput, NoSuchPrinter)
{
    CPrintJob job;
    Prepare(job, "NoSuchPrinter", "small.tif", "no-such-printer");
    EXPECT_EQ(job.Print(1, 1, -1, -1), 0);
    EXPECT_STREQ(job.m_errorText, "No printer");
}

// An empty queue name, with start and end both 5 on the five-frame fixture, must still print.
TEST_F(PrintJobOutput, TheDialogsPrinterWithoutAName)
{
    CPrintJob job;
    Prepare(job, "", "five.tif", "dialog-printer");
    EXPECT_EQ(job.Print(1, 1, 5, 5), 1);
}

} // namespace
