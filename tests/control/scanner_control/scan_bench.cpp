// The scan roads timed on 20 A4 pages at 300 dpi RGB from the virtual scanner, its log
// off: the source's bare transfer loop, the floor of a page road (the same loop writing
// each page as a BMP file and reading it back into a bitmap), the control in process and
// the control through the bridge (Scan to the 20th EndScan), with the roads' ratios to
// the floor and their bars. Run by tools/scan-bench.sh in a prefix of its own.
#include "AtlHost.h"
#include "RawManager.h"
#include "ScannerControl.h"
#include "image.h"

#include <gdiplus.h>

#include <cstdio>
#include <cstring>
#include <fstream>
#include <functional>
#include <string>

namespace {

const int kPages = 20;
const DISPID kEndScan = 3;
const DISPID kConnectedKelvane = 8;
const double kInProcessBar = 1.2;
const double kBridgeBar = 1.5;

double Now()
{
    LARGE_INTEGER count, frequency;
    ::QueryPerformanceCounter(&count);
    ::QueryPerformanceFrequency(&frequency);
    return static_cast<double>(count.QuadPart) * 1000.0 / static_cast<double>(frequency.QuadPart);
}

std::string TempPath(const std::string& name)
{
    char folder[MAX_PATH] = {};
    ::GetTempPathA(MAX_PATH, folder);
    return std::string(folder) + name;
}

// The source's configuration; no log variable, so the source writes none.
class BenchSource
{
public:
    BenchSource() : m_path(TempPath("scan-bench-" + std::to_string(::GetCurrentProcessId()) + ".cfg"))
    {
        std::ofstream(m_path, std::ios::trunc)
            << "pages=" << kPages << "\npage_width=8.27\npage_height=11.69\n"
            << "resolutions=75,100,150,200,300\nresolution=300\npixel_type=rgb\n";
        ::SetEnvironmentVariableA("SCANNER_TWAIN_SOURCE_LOG", nullptr);
        ::SetEnvironmentVariableA("SCANNER_TWAIN_SOURCE_CONFIG", m_path.c_str());
    }
    ~BenchSource()
    {
        ::SetEnvironmentVariableA("SCANNER_TWAIN_SOURCE_CONFIG", nullptr);
        ::DeleteFileA(m_path.c_str());
    }
    BenchSource(const BenchSource&) = delete;
    BenchSource& operator=(const BenchSource&) = delete;

private:
    std::string m_path;
};

// A page file as the floor writes it: file header and the packed DIB as the source gave it.
bool WriteBmp(const std::string& path, const void* dib, SIZE_T size)
{
    const BITMAPINFOHEADER* header = static_cast<const BITMAPINFOHEADER*>(dib);
    BITMAPFILEHEADER file = {};
    file.bfType = 0x4D42;
    file.bfSize = static_cast<DWORD>(sizeof file + size);
    file.bfOffBits = static_cast<DWORD>(sizeof file + header->biSize + header->biClrUsed * sizeof(RGBQUAD));
    HANDLE handle = ::CreateFileA(path.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS, FILE_ATTRIBUTE_NORMAL, nullptr);
    if (handle == INVALID_HANDLE_VALUE)
        return false;
    DWORD written = 0, body = 0;
    const bool ok = ::WriteFile(handle, &file, sizeof file, &written, nullptr) &&
                    ::WriteFile(handle, dib, static_cast<DWORD>(size), &body, nullptr) && body == size;
    ::CloseHandle(handle);
    return ok;
}

// Reads the file into a decoded bitmap, its pixels reached once.
bool ReadBmp(const std::string& path)
{
    const std::wstring wide(path.begin(), path.end());
    Gdiplus::Bitmap bitmap(wide.c_str());
    if (bitmap.GetLastStatus() != Gdiplus::Ok)
        return false;
    Gdiplus::Rect all(0, 0, static_cast<INT>(bitmap.GetWidth()), static_cast<INT>(bitmap.GetHeight()));
    Gdiplus::BitmapData data;
    if (bitmap.LockBits(&all, Gdiplus::ImageLockModeRead, PixelFormat24bppRGB, &data) != Gdiplus::Ok)
        return false;
    bitmap.UnlockBits(&data);
    return true;
}

// The bare TWAIN loop: every native DIB taken, handed to the page step and freed. The
// milliseconds from enabling the source to the last page, or -1 on a failure.
double SourceLoop(const std::function<bool(const void*, SIZE_T, int)>& page)
{
    TestWindow window;
    RawManager manager;
    TW_IDENTITY source = {};
    if (!manager.Loaded() || manager.Call(nullptr, DG_CONTROL, DAT_PARENT, MSG_OPENDSM, &window.handle) != TWRC_SUCCESS)
        return -1;
    double elapsed = -1;
    if (manager.Call(nullptr, DG_CONTROL, DAT_IDENTITY, MSG_OPENDS, &source) == TWRC_SUCCESS) {
        const double start = Now();
        TW_USERINTERFACE ui = {};
        ui.hParent = window.handle;
        bool ready = manager.Call(&source, DG_CONTROL, DAT_USERINTERFACE, MSG_ENABLEDS, &ui) == TWRC_SUCCESS;
        while (ready) {
            MSG msg;
            if (!::PeekMessageA(&msg, nullptr, 0, 0, PM_REMOVE)) {
                ::MsgWaitForMultipleObjects(0, nullptr, FALSE, 10, QS_ALLINPUT);
                continue;
            }
            TW_EVENT event = {&msg, MSG_NULL};
            const TW_UINT16 rc = manager.Call(&source, DG_CONTROL, DAT_EVENT, MSG_PROCESSEVENT, &event);
            if (rc == TWRC_DSEVENT && event.TWMessage == MSG_XFERREADY)
                break;
            if (rc == TWRC_NOTDSEVENT)
                ::DispatchMessageA(&msg);
        }
        int taken = 0;
        TW_PENDINGXFERS pending = {};
        pending.Count = 1;
        while (ready && pending.Count != 0) {
            TW_HANDLE dib = nullptr;
            if (manager.Call(&source, DG_IMAGE, DAT_IMAGENATIVEXFER, MSG_GET, &dib) != TWRC_XFERDONE)
                break;
            const bool kept = page(::GlobalLock(dib), ::GlobalSize(dib), taken);
            ::GlobalUnlock(dib);
            ::GlobalFree(dib);
            taken += kept ? 1 : 0;
            if (!kept || manager.Call(&source, DG_CONTROL, DAT_PENDINGXFERS, MSG_ENDXFER, &pending) != TWRC_SUCCESS)
                break;
        }
        if (taken == kPages && pending.Count == 0)
            elapsed = Now() - start;
        manager.Call(&source, DG_CONTROL, DAT_USERINTERFACE, MSG_DISABLEDS, &ui);
        manager.Call(nullptr, DG_CONTROL, DAT_IDENTITY, MSG_CLOSEDS, &source);
    }
    manager.Call(nullptr, DG_CONTROL, DAT_PARENT, MSG_CLOSEDSM, &window.handle);
    return elapsed;
}

double RawRate()
{
    return SourceLoop([](const void*, SIZE_T, int) { return true; });
}

double Floor()
{
    return SourceLoop([](const void* dib, SIZE_T size, int n) {
        const std::string path = TempPath("scan-bench-page-" + std::to_string(n) + ".bmp");
        const bool ok = WriteBmp(path, dib, size) && ReadBmp(path);
        ::DeleteFileA(path.c_str());
        return ok;
    });
}

// Where a page's time goes on the control's thread in process, on the first page: the
// kit's BMP write of the DIB, and the two GDI+ reads of the page file the viewer makes (the
// shown image and the page list's bitmap). Milliseconds, -1 where a step failed.
struct PageSteps {
    double kitWrite = -1, imageRead = -1, bitmapRead = -1;
};

PageSteps StepsOfOnePage()
{
    PageSteps steps;
    SourceLoop([&](const void* dib, SIZE_T size, int n) {
        if (n == 0) {
            const std::string path = TempPath("scan-bench-steps.bmp");
            const std::wstring wide(path.begin(), path.end());
            HANDLE copy = ::GlobalAlloc(GMEM_MOVEABLE, size);
            std::memcpy(::GlobalLock(copy), dib, size);
            ::GlobalUnlock(copy);
            double start = Now();
            CxImage image(0);
            if (image.CreateFromHANDLE(copy) && image.Save(path.c_str(), 1))
                steps.kitWrite = Now() - start;
            ::GlobalFree(copy);
            start = Now();
            {
                Gdiplus::Image shown(wide.c_str(), FALSE);
                if (shown.GetLastStatus() == Gdiplus::Ok)
                    steps.imageRead = Now() - start;
            }
            start = Now();
            if (ReadBmp(path))
                steps.bitmapRead = Now() - start;
            ::DeleteFileA(path.c_str());
        }
        return true;
    });
    return steps;
}

// Dispatches messages until the condition holds; false after ms.
bool PumpUntil(const std::function<bool()>& done, DWORD ms)
{
    const DWORD start = ::GetTickCount();
    while (!done()) {
        if (::GetTickCount() - start > ms)
            return false;
        MSG msg;
        while (::PeekMessageW(&msg, nullptr, 0, 0, PM_REMOVE)) {
            ::TranslateMessage(&msg);
            ::DispatchMessageW(&msg);
        }
        ::MsgWaitForMultipleObjects(0, nullptr, FALSE, 5, QS_ALLINPUT);
    }
    return true;
}

bool Invoked(IDispatch* control, const wchar_t* name)
{
    CCall call;
    Invoke(call, control, IdOf(control, name), DISPATCH_METHOD);
    return call.hr == S_OK;
}

// The control placed in "AtlAxWin", through the bridge or not: the milliseconds from Scan
// to the 20th EndScan, or -1 on a failure.
double ControlScan(bool bridge)
{
    CAtlHost host;
    CRef<IUnknown> unknown;
    CRef<IDispatch> control;
    if (host.Place(kProgId, 480, 360, unknown.Out()) != S_OK ||
        unknown->QueryInterface(IID_IDispatch, control.OutVoid()) != S_OK)
        return -1;
    CEventRecorder events;
    CRef<IConnectionPoint> point;
    const DWORD cookie = Advise(unknown.Get(), kDScannerEvents, &events, point.Out());
    double elapsed = -1;
    PutProperty(control.Get(), IdOf(control.Get(), L"DPI"), CVar(short(300)));
    PutProperty(control.Get(), IdOf(control.Get(), L"PixelType"), CVar(short(2)));
    const bool connected = !bridge || (Invoked(control.Get(), L"ConnectKelvane") &&
                                       PumpUntil([&] { return events.Count(kConnectedKelvane) >= 1; }, 15000));
    if (cookie != 0 && connected) {
        const double start = Now();
        if (Invoked(control.Get(), L"Scan") &&
            PumpUntil([&] { return events.Count(kEndScan) >= kPages; }, 300000))
            elapsed = Now() - start;
    }
    // A control's end leaves its page files; 20 pages are half a gigabyte.
    Invoked(control.Get(), L"DeleteAllPages");
    if (bridge && connected)
        Invoked(control.Get(), L"DisconnectKelvane");
    if (point)
        point->Unadvise(cookie);
    control.Reset();
    unknown.Reset();
    host.DestroyContainer();
    PumpUntil([] { return false; }, 200);
    return elapsed;
}

void PrintRow(const char* road, double ms, double floor, double bar)
{
    if (ms < 0) {
        std::printf("%-34s failed\n", road);
        return;
    }
    std::printf("%-34s %9.0f ms %7.1f ms/page %6.1f pages/s", road, ms, ms / kPages, kPages * 1000.0 / ms);
    if (bar > 0 && floor > 0)
        std::printf("   %.2fx the floor, bar %.1fx: %s", ms / floor, bar, ms <= bar * floor ? "met" : "MISSED");
    std::printf("\n");
}

}  // namespace

int main()
{
    ::OleInitialize(nullptr);
    Gdiplus::GdiplusStartupInput input;
    ULONG_PTR gdiplus = 0;
    Gdiplus::GdiplusStartup(&gdiplus, &input, nullptr);
    BenchSource source;

    const double raw = RawRate();
    const double floor = Floor();
    const double inProcess = ControlScan(false);
    const double bridge = ControlScan(true);

    std::printf("scan benchmark: %d A4 pages at 300 dpi RGB from the virtual scanner, log off (%s build)\n",
                kPages, SCANNER_BUILD_TYPE);
    PrintRow("source, bare transfer loop", raw, floor, 0);
    PrintRow("floor: loop + BMP write and read", floor, floor, 0);
    PrintRow("control in process", inProcess, floor, kInProcessBar);
    PrintRow("control through the bridge", bridge, floor, kBridgeBar);
    const PageSteps steps = StepsOfOnePage();
    std::printf("a page's steps on the control's thread: kit BMP write %.0f ms, GDI+ image read %.0f ms, "
                "GDI+ bitmap read %.0f ms (source %.0f ms/page, floor %.0f ms/page)\n",
                steps.kitWrite, steps.imageRead, steps.bitmapRead, raw / kPages, floor / kPages);

    Gdiplus::GdiplusShutdown(gdiplus);
    ::OleUninitialize();
    const bool measured = raw >= 0 && floor >= 0 && inProcess >= 0 && bridge >= 0;
    return measured ? 0 : 1;
}
