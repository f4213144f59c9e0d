// Opens each file of a list in one placed control, as a user does: LoadImage, the first
// page shown, and SaveBySize at the size of the shown picture as PNG. One line a file on
// standard output, written as soon as the file is done:
//   number <tab> TotalPage <tab> FileWidth <tab> FileHeight <tab> SaveBySize's result
// The PNG of file number n is OUTDIR\n.png.
//   image_corpus_pages LIST OUTDIR
// LIST holds one Windows path a line.
#include "AtlHost.h"
#include "test_support.h"

#include <cstdio>
#include <fstream>
#include <string>

namespace {

const wchar_t kProgId[] = L"SCANNER.ScannerCtrl.1";

CVar Call(IDispatch* control, const wchar_t* name, std::vector<CVar> args = {})
{
    CCall call;
    Invoke(call, control, IdOf(control, name), DISPATCH_METHOD, std::move(args));
    return call.result;
}

short Short(IDispatch* control, const wchar_t* name)
{
    return GetProperty(control, IdOf(control, name)).v.iVal;
}

std::wstring Wide(const std::string& text)
{
    const int n = ::MultiByteToWideChar(CP_UTF8, 0, text.c_str(), -1, nullptr, 0);
    std::wstring wide(n > 0 ? n - 1 : 0, L'\0');
    if (n > 1)
        ::MultiByteToWideChar(CP_UTF8, 0, text.c_str(), -1, &wide[0], n);
    return wide;
}

} // namespace

int main(int argc, char** argv)
{
    if (argc != 3) {
        std::fprintf(stderr, "usage: image_corpus_pages LIST OUTDIR\n");
        return 2;
    }
    if (FAILED(::OleInitialize(nullptr)))
        return 1;
    int status = 0;
    {
        CAtlHost host;
        CRef<IUnknown> unknown;
        CRef<IDispatch> control;
        if (FAILED(host.Place(kProgId, 480, 360, unknown.Out())) ||
            FAILED(unknown->QueryInterface(IID_IDispatch, control.OutVoid()))) {
            std::fprintf(stderr, "image_corpus_pages: the control cannot be placed\n");
            status = 1;
        } else {
            PumpMessages(100);
            std::ifstream list(argv[1]);
            const std::wstring out = Wide(argv[2]) + L"\\";
            std::string line;
            for (int number = 0; std::getline(list, line); ++number) {
                if (!line.empty() && line.back() == '\r')
                    line.pop_back();
                Call(control.Get(), L"LoadImage", {CVar(Wide(line).c_str())});
                PumpMessages(10);
                const short pages = Short(control.Get(), L"TotalPage");
                short width = 0, height = 0, saved = 0;
                if (pages > 0) {
                    Call(control.Get(), L"SetActivePageNo", {CVar(short(1))});
                    PumpMessages(10);
                    width = Short(control.Get(), L"FileWidth");
                    height = Short(control.Get(), L"FileHeight");
                    const std::wstring target = out + std::to_wstring(number);
                    saved = Call(control.Get(), L"SaveBySize",
                                 {CVar(target.c_str()), CVar(L"png"), CVar(width), CVar(height)})
                                .v.iVal;
                }
                std::printf("%d\t%d\t%d\t%d\t%d\n", number, pages, width, height, saved);
                std::fflush(stdout);
            }
            Call(control.Get(), L"LoadImage", {CVar(L"")});
            control.Reset();
            unknown.Reset();
            host.DestroyContainer();
        }
    }
    PumpMessages(50);
    ::OleUninitialize();
    return status;
}
