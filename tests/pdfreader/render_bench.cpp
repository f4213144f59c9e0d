// Time per page of the page list's cycle at 150 dpi: openDocument, Go, getPDFHBITMAP,
// closeDocument, then the GDI+ bitmap made from the handle, and both freed; beside
// native mutool draw -r 150 rendering the same file, which tools/pdf-render-bench.sh
// times and passes in. Not a test: the script runs it under Wine.
//   pdf_render_bench FILE.pdf MUTOOL_RUN_MS...   (one whole mutool run per value)
#include "OmviraPDFReader.h"

#include <windows.h>
#include <gdiplus.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <vector>

namespace {

// Each timed pass is repeated three times after one untimed warm-up pass, and the median of those
// three is what gets reported.
constexpr int kRuns = 3;
constexpr float kDpi = 150;
constexpr double kTargetRatio = 1.2;

double Now()
{
    // The static lambda runs once, on the first call, so the counter frequency is queried only a
    // single time.
    static LARGE_INTEGER frequency = [] {
        LARGE_INTEGER f;
        QueryPerformanceFrequency(&f);
        return f;
    }();
    LARGE_INTEGER count;
    QueryPerformanceCounter(&count);
    // Dividing ticks by ticks-per-second and scaling by 1000 gives milliseconds, the unit the
    // mutool times on the command line are also in.
    return double(count.QuadPart) * 1000.0 / double(frequency.QuadPart);
}

double Median(std::vector<double> values)
{
    std::sort(values.begin(), values.end());
    // For an odd count this is the middle value. For an even count it is the upper of the two
    // middle values; no averaging is done.
    return values[values.size() / 2];
}

struct Run {
    double Reader = 0;  // open, Go, render, close
    double Gdiplus = 0; // FromHBITMAP and freeing both
};

// One pass over every page; false with a message when a step fails.
bool TimePages(OmviraPDFReader& reader, const char* file, int pages, Run& run)
{
    // Every page gets its own full open-to-close cycle, so the reader's time includes opening and
    // closing the document once per page.
    for (int page = 0; page < pages; ++page) {
        const double start = Now();
        if (!reader.openDocument(file, "")) {
            std::fprintf(stderr, "pdf_render_bench: %s does not open\n", file);
            return false;
        }
        reader.Go(page);
        HBITMAP bitmap = reader.getPDFHBITMAP(page, kDpi);
        // The document is closed before the bitmap is checked or used; the bitmap handle stays
        // valid after closeDocument, and the GDI+ step relies on that.
        reader.closeDocument();
        const double rendered = Now();
        if (!bitmap) {
            std::fprintf(stderr, "pdf_render_bench: page %d gave no bitmap\n", page + 1);
            return false;
        }
        Gdiplus::Bitmap* image = Gdiplus::Bitmap::FromHBITMAP(bitmap, NULL);
        const bool ok = image && image->GetLastStatus() == Gdiplus::Ok;
        delete image;
        DeleteObject(bitmap);
        // Reader time is added only once a bitmap exists. The GDI+ time is added even when GDI+
        // refuses the bitmap, just before the failure is reported.
        run.Reader += rendered - start;
        run.Gdiplus += Now() - rendered;
        if (!ok) {
            std::fprintf(stderr, "pdf_render_bench: GDI+ refused the bitmap of page %d\n", page + 1);
            return false;
        }
    }
    return true;
}

}  // namespace

int main(int argc, char** argv)
{
    std::printf("pdf_render_bench: build type %s\n", SCANNER_BUILD_TYPE);
    // At least one mutool time is required after the file. Exit code 2 marks a usage error, and 1
    // marks a run that failed.
    if (argc < 3) {
        std::fprintf(stderr, "usage: pdf_render_bench FILE.pdf MUTOOL_RUN_MS...\n");
        return 2;
    }
    const char* file = argv[1];
    std::vector<double> peerRuns;
    // atof turns a value that is not a number into 0.
    for (int i = 2; i < argc; ++i)
        peerRuns.push_back(std::atof(argv[i]));

    Gdiplus::GdiplusStartupInput input;
    ULONG_PTR token = 0;
    if (Gdiplus::GdiplusStartup(&token, &input, NULL) != Gdiplus::Ok) {
        std::fprintf(stderr, "pdf_render_bench: GdiplusStartup failed\n");
        return 1;
    }
    int rc = 0;
    {
        OmviraPDFReader reader;
        int pages = 0;
        if (reader.openDocument(file, ""))
            pages = reader.getPageCount();
        // The page count comes from a separate open and close, so every timed pass starts with no
        // document open.
        reader.closeDocument();
        std::vector<double> readerRuns, gdiplusRuns, totalRuns;
        Run warmUp;
        // A document with no pages, or a failed warm-up pass, ends the run before anything is
        // timed.
        if (pages <= 0 || !TimePages(reader, file, pages, warmUp)) {
            rc = 1;
        } else {
            for (int i = 0; i < kRuns && rc == 0; ++i) {
                Run run;
                if (!TimePages(reader, file, pages, run))
                    rc = 1;
                readerRuns.push_back(run.Reader / pages);
                gdiplusRuns.push_back(run.Gdiplus / pages);
                totalRuns.push_back((run.Reader + run.Gdiplus) / pages);
            }
        }
        if (rc == 0) {
            // Each mutool value is a whole run over the file, so its median is divided by the page
            // count. For example, runs of 900, 1000 and 1200 ms over 10 pages give a median of
            // 1000, which is 100 ms per page; 110 ms per page of ours then prints a ratio of
            // 1.10x.
            const double ours = Median(totalRuns), peer = Median(peerRuns) / pages;
            std::printf("%s: %d pages at %.0f dpi, median of %d runs after one warm-up run\n", file, pages,
                        double(kDpi), kRuns);
            std::printf("%-44s %8.1f ms/page\n", "reader cycle under Wine (with GDI+ bitmap)", ours);
            std::printf("%-44s %8.1f ms/page\n", "  open, Go, getPDFHBITMAP, close", Median(readerRuns));
            std::printf("%-44s %8.1f ms/page\n", "  Bitmap::FromHBITMAP, delete, DeleteObject", Median(gdiplusRuns));
            std::printf("%-44s %8.1f ms/page\n", "native mutool draw -r 150 -c rgb, PNM files", peer);
            std::printf("%-44s %8.2fx (target at most %.1fx)\n", "ratio", ours / peer, kTargetRatio);
        }
    }
    // The reader's block has already closed here, and each GDI+ bitmap was deleted inside
    // TimePages, so GDI+ is shut down last.
    Gdiplus::GdiplusShutdown(token);
    return rc;
}
