// Save timed on an A4 page at 300 dpi shown at 100 %: png, jpg, tif and pcx, with
// OutputGrayScale off and on, the best of three saves each. Prints one line per case,
// "save TYPE GREY MS", which tools/save-bench.sh sets beside ImageMagick's times.
//   save_bench.exe SOURCE OUTPUT_BASE (Windows paths)
#include "AtlHost.h"
#include "ScannerControl.h"

#include <algorithm>
#include <cstdio>
#include <string>

namespace {

// Each case is saved three times and only the fastest time is printed, so a one-off stall does not
// count.
const int kRounds = 3;

double Now()
{
    LARGE_INTEGER count, frequency;
    ::QueryPerformanceCounter(&count);
    ::QueryPerformanceFrequency(&frequency);
    // Counts times 1000, divided by ticks per second, gives milliseconds. For example, 30,000,000
    // counts at 10,000,000 per second is 3000 ms. Only differences between two calls are used.
    return static_cast<double>(count.QuadPart) * 1000.0 / static_cast<double>(frequency.QuadPart);
}

// The short a method returns, -1 when the call fails.
short Method(IDispatch* control, const wchar_t* name, std::vector<CVar> args = {})
{
    CCall call;
    Invoke(call, control, IdOf(control, name), DISPATCH_METHOD, std::move(args));
    // A failed call returns -1 instead of reading an unset result. Save answers 1 when it has
    // written the file.
    return call.hr == S_OK ? call.result.v.iVal : -1;
}

std::wstring Wide(const char* text)
{
    // Converts from the ANSI code page into a zeroed buffer of MAX_PATH characters.
    wchar_t wide[MAX_PATH] = {};
    ::MultiByteToWideChar(CP_ACP, 0, text, -1, wide, MAX_PATH);
    return wide;
}

}  // namespace

int main(int argc, char** argv)
{
    // Exits with 2 for wrong usage, with 1 when the control or page cannot be set up or any save
    // fails, and with 0 otherwise.
    if (argc != 3) {
        std::fprintf(stderr, "usage: save_bench.exe SOURCE OUTPUT_BASE\n");
        return 2;
    }
    const std::wstring source = Wide(argv[1]);
    const std::wstring output = Wide(argv[2]);
    ::OleInitialize(nullptr);
    int failures = 0;
    {
        CAtlHost host;
        CRef<IUnknown> unknown;
        CRef<IDispatch> control;
        if (host.Place(kProgId, 800, 600, unknown.Out()) != S_OK ||
            unknown->QueryInterface(IID_IDispatch, control.OutVoid()) != S_OK) {
            std::fprintf(stderr, "save_bench: the control cannot be placed\n");
            return 1;
        }
        PutProperty(control.Get(), IdOf(control.Get(), L"DPI"), CVar(short(300)));
        Method(control.Get(), L"LoadImage", {CVar(source.c_str())});
        PumpMessages(500);
        // 2480 is the pixel width of an A4 page (8.27 inches) at 300 dpi. Any other width means
        // the source is not shown as expected, so no timing is taken.
        if (GetProperty(control.Get(), IdOf(control.Get(), L"FileWidth")).v.iVal != 2480) {
            std::fprintf(stderr, "save_bench: the A4 page is not shown\n");
            return 1;
        }
        for (bool grey : {false, true}) {
            PutProperty(control.Get(), IdOf(control.Get(), L"OutputGrayScale"), CVar::Bool(grey));
            for (const wchar_t* type : {L"png", L"jpg", L"tif", L"pcx"}) {
                double best = 1e30;
                for (int round = 0; round < kRounds; ++round) {
                    const double start = Now();
                    const short saved = Method(control.Get(), L"Save", {CVar(output.c_str()), CVar(type)});
                    const double elapsed = Now() - start;
                    // A failed save is counted, but its time still takes part in the minimum.
                    if (saved != 1)
                        ++failures;
                    best = std::min(best, elapsed);
                }
                std::printf("save %ls %s %.0f\n", type, grey ? "grey" : "colour", best);
            }
        }
        // The pages are dropped and both references released before the container is destroyed.
        Method(control.Get(), L"DeleteAllPages");
        control.Reset();
        unknown.Reset();
        host.DestroyContainer();
        PumpMessages(200);
    }
    ::OleUninitialize();
    return failures == 0 ? 0 : 1;
}
