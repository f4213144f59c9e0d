// The control's window: in run mode the borderless frame with the viewer, filling the
// control and following its size; in design mode no child window and a black drawing;
// the TWAIN source manager loaded by each new window and freed with the last control;
// two controls in one process, each with its own GDI+ session; dropped files ignored,
// their handle freed.
#include "AtlHost.h"
#include "ScannerControl.h"
#include "SourceSetup.h"

#include <shlobj.h>

#include <cstring>
#include <cwchar>

namespace {

// Returns only the direct children of parent, walking from GW_CHILD along GW_HWNDNEXT, so the
// tests count the frame and the viewer one level at a time; the vector is empty when the window
// has no child.
std::vector<HWND> Children(HWND parent)
{
    std::vector<HWND> children;
    for (HWND child = ::GetWindow(parent, GW_CHILD); child != nullptr; child = ::GetWindow(child, GW_HWNDNEXT))
        children.push_back(child);
    return children;
}

// The window's rectangle in its parent's client coordinates.
RECT RectInParent(HWND window)
{
    RECT rc = {};
    ::GetWindowRect(window, &rc);
    ::MapWindowPoints(nullptr, ::GetParent(window), reinterpret_cast<POINT*>(&rc), 2);
    return rc;
}

// A client rectangle always starts at (0, 0), so a child whose RectInParent equals it covers its
// parent's client area exactly, with no offset and no gap.
RECT ClientRect(HWND window)
{
    RECT rc = {};
    ::GetClientRect(window, &rc);
    return rc;
}

::testing::AssertionResult SameRect(const RECT& got, const RECT& want)
{
    // EqualRect compares all four edges; on a mismatch the failure message prints both rectangles
    // as (left, top)-(right, bottom) so the differing edge can be read off.
    if (::EqualRect(&got, &want))
        return ::testing::AssertionSuccess();
    return ::testing::AssertionFailure() << "(" << got.left << ", " << got.top << ")-(" << got.right << ", "
                                         << got.bottom << "), expected (" << want.left << ", " << want.top << ")-("
                                         << want.right << ", " << want.bottom << ")";
}

// The colour IViewObject::Draw leaves in the middle and at a corner of a white bitmap.
struct Drawn
{
    // The fields start at failure values, so when the control has no IViewObject the result keeps
    // E_FAIL and CLR_INVALID and fails any colour or status expectation.
    HRESULT hr = E_FAIL;
    COLORREF middle = CLR_INVALID;
    COLORREF corner = CLR_INVALID;
};

// Creates an 80 x 60 bitmap, paints it white, asks the control to draw its content into bounds
// covering the whole bitmap, and samples two pixels; a pixel still RGB(255, 255, 255) means the
// control painted nothing there.
Drawn DrawIntoWhiteBitmap(IUnknown* control)
{
    Drawn drawn;
    CRef<IViewObject> view;
    EXPECT_EQ(control->QueryInterface(IID_IViewObject, view.OutVoid()), S_OK);
    if (!view)
        return drawn;
    HDC screen = ::GetDC(nullptr);
    HDC dc = ::CreateCompatibleDC(screen);
    // The bitmap is made compatible with the screen DC; one made from the fresh memory DC would be
    // monochrome, and colours such as black against white would not be read back reliably.
    HBITMAP bitmap = ::CreateCompatibleBitmap(screen, 80, 60);
    ::ReleaseDC(nullptr, screen);
    // The old object is kept and put back before the bitmap is deleted, since a bitmap still
    // selected into a DC cannot be deleted.
    HGDIOBJ old = ::SelectObject(dc, bitmap);
    ::PatBlt(dc, 0, 0, 80, 60, WHITENESS);
    RECTL bounds = {0, 0, 80, 60};
    // lindex -1 asks for the whole object; there is no target device, no draw info, no metafile
    // bounds and no continue callback.
    drawn.hr = view->Draw(DVASPECT_CONTENT, -1, nullptr, nullptr, nullptr, dc, &bounds, nullptr, nullptr, 0);
    drawn.middle = ::GetPixel(dc, 40, 30);
    // (1, 58) lies just inside the bottom-left corner of the bounds, so a fill that covers only
    // the middle is caught as well.
    drawn.corner = ::GetPixel(dc, 1, 58);
    ::SelectObject(dc, old);
    ::DeleteObject(bitmap);
    ::DeleteDC(dc);
    return drawn;
}

TEST_F(ScannerTest, RunModeFrameAndViewerFillTheControlAndFollowItsSize)
{
    CAtlHost host;
    CRef<IUnknown> unknown;
    ASSERT_EQ(host.Place(kProgId, 320, 240, unknown.Out()), S_OK);
    // Pumping lets the container's in-place activation messages run before the control's window is
    // looked up.
    PumpMessages(100);
    const HWND window = ControlWindow(unknown.Get());
    ASSERT_NE(window, nullptr) << "the container activated the control in place";
    // WS_BORDER on the control window reflects the Border property, which the later put turns off.
    EXPECT_TRUE(::GetWindowLongPtrW(window, GWL_STYLE) & WS_BORDER) << "Border is TRUE by default";

    const std::vector<HWND> children = Children(window);
    ASSERT_EQ(children.size(), 1u) << "the control window holds the frame only";
    const HWND frame = children[0];
    EXPECT_FALSE(::GetWindowLongPtrW(frame, GWL_STYLE) & WS_BORDER) << "the frame has no border";
    EXPECT_FALSE(::GetWindowLongPtrW(frame, GWL_EXSTYLE) & WS_EX_CLIENTEDGE) << "nor a client edge";
    EXPECT_TRUE(::IsWindowVisible(frame));
    EXPECT_TRUE(SameRect(RectInParent(frame), ClientRect(window))) << "the frame fills the control";
    const std::vector<HWND> inFrame = Children(frame);
    ASSERT_EQ(inFrame.size(), 1u) << "the frame holds the viewer";
    const HWND viewer = inFrame[0];
    EXPECT_TRUE(::IsWindowVisible(viewer));
    EXPECT_TRUE(SameRect(RectInParent(viewer), ClientRect(frame))) << "the viewer fills the frame";

    // The container resizes the control: the frame follows at once, the viewer with it.
    CRef<IOleInPlaceObject> inPlace;
    ASSERT_EQ(unknown->QueryInterface(IID_IOleInPlaceObject, inPlace.OutVoid()), S_OK);
    RECT pos = {10, 20, 210, 170};
    // The same rectangle is used as position and clip. The control window and the frame are
    // checked before any pumping because they must move during the call; the viewer is checked
    // only after PumpMessages.
    ASSERT_EQ(inPlace->SetObjectRects(&pos, &pos), S_OK);
    EXPECT_TRUE(SameRect(RectInParent(window), pos));
    EXPECT_TRUE(SameRect(RectInParent(frame), ClientRect(window))) << "the frame followed at once";
    PumpMessages(100);
    EXPECT_TRUE(SameRect(RectInParent(viewer), ClientRect(frame))) << "the viewer followed the frame";

    // Without the border the client area grows, and the frame with it.
    CRef<IDispatch> control;
    ASSERT_EQ(unknown->QueryInterface(IID_IDispatch, control.OutVoid()), S_OK);
    // The bordered client area is recorded first so that the put of Border can be shown to widen
    // it.
    const RECT bordered = ClientRect(window);
    ASSERT_EQ(PutProperty(control.Get(), IdOf(control.Get(), L"Border"), CVar::Bool(false)), S_OK);
    EXPECT_FALSE(::GetWindowLongPtrW(window, GWL_STYLE) & WS_BORDER);
    EXPECT_GT(ClientRect(window).right, bordered.right);
    EXPECT_TRUE(SameRect(RectInParent(frame), ClientRect(window))) << "the frame follows every size";

    // The same drawing that fills black in design mode leaves the white bitmap untouched here.
    EXPECT_EQ(DrawIntoWhiteBitmap(unknown.Get()).middle, RGB(255, 255, 255)) << "in run mode OnDraw paints nothing";
}

TEST_F(ScannerTest, DesignModeHasNoChildWindowAndDrawsBlack)
{
    // A control made in design mode; Activate gives it a 160 x 120 window, and the test expects no
    // frame or viewer under it.
    CScannerControl control(Mode::Design);
    ASSERT_TRUE(control.Create());
    ASSERT_TRUE(control.Activate(160, 120));
    const HWND window = control.Window();
    EXPECT_TRUE(Children(window).empty()) << "no frame, no viewer in design mode";

    const Drawn drawn = DrawIntoWhiteBitmap(control.dispatch.Get());
    EXPECT_EQ(drawn.hr, S_OK);
    EXPECT_EQ(drawn.middle, RGB(0, 0, 0)) << "the bounds are filled black";
    EXPECT_EQ(drawn.corner, RGB(0, 0, 0));

    // With a window but no frame the persisted HighQuality is not replaced by a put.
    CNotifyRecorder sink;
    CRef<IConnectionPoint> point;
    // A cookie of 0 means the advise failed; the cookie is needed later to Unadvise the recorder.
    const DWORD cookie = Advise(control.dispatch.Get(), IID_IPropertyNotifySink, &sink, point.Out());
    ASSERT_NE(cookie, 0u);
    ASSERT_EQ(control.Put(L"HighQuality", CVar::Bool(false)), S_OK);
    // Exactly one change notification, for HighQuality, is expected even though the stored value
    // stays TRUE.
    EXPECT_EQ(sink.changed, std::vector<DISPID>{control.Id(L"HighQuality")}) << "the put notifies";
    EXPECT_EQ(control.Get(L"HighQuality").v.boolVal, VARIANT_TRUE) << "but keeps the value";
    point->Unadvise(cookie);
    // No image has been loaded, so both file dimensions read as 0.
    EXPECT_EQ(control.Get(L"FileWidth").v.iVal, 0);
    EXPECT_EQ(control.Get(L"FileHeight").v.iVal, 0);
}

TEST_F(ScannerTest, WindowCreationResetsShowImageAndTextAlphaAndLetsHighQualityBeStored)
{
    CScannerControl control(Mode::Run);
    ASSERT_TRUE(control.Create());
    // These values are put before the window exists so that the test can show the window's
    // creation resetting them.
    ASSERT_EQ(control.Put(L"ShowImage", CVar::Bool(true)), S_OK);
    ASSERT_EQ(control.Put(L"TextAlphaValue", CVar(short(17))), S_OK);
    ASSERT_TRUE(control.Activate());
    ASSERT_EQ(Children(control.Window()).size(), 1u) << "run mode: the frame exists";

    EXPECT_EQ(control.Get(L"ShowImage").v.boolVal, VARIANT_FALSE);
    EXPECT_EQ(control.Get(L"TextAlphaValue").v.iVal, 255);
    ASSERT_EQ(control.Put(L"ShowImage", CVar::Bool(true)), S_OK);
    ASSERT_EQ(control.Put(L"TextAlphaValue", CVar(short(17))), S_OK);
    // After the window exists, puts of ShowImage and TextAlphaValue are ignored: the values stay
    // FALSE and 255.
    EXPECT_EQ(control.Get(L"ShowImage").v.boolVal, VARIANT_FALSE) << "whatever was put";
    EXPECT_EQ(control.Get(L"TextAlphaValue").v.iVal, 255);

    // With the frame a HighQuality put is stored.
    CNotifyRecorder sink;
    CRef<IConnectionPoint> point;
    const DWORD cookie = Advise(control.dispatch.Get(), IID_IPropertyNotifySink, &sink, point.Out());
    ASSERT_NE(cookie, 0u);
    ASSERT_EQ(control.Put(L"HighQuality", CVar::Bool(false)), S_OK);
    EXPECT_EQ(control.Get(L"HighQuality").v.boolVal, VARIANT_FALSE);
    ASSERT_EQ(control.Put(L"HighQuality", CVar::Bool(true)), S_OK);
    EXPECT_EQ(control.Get(L"HighQuality").v.boolVal, VARIANT_TRUE);
    // Each of the two HighQuality puts notifies once, so the recorder holds exactly two DISPIDs.
    EXPECT_EQ(sink.changed.size(), 2u);
    point->Unadvise(cookie);
    EXPECT_EQ(control.Get(L"FileWidth").v.iVal, 0) << "no image shown";
    EXPECT_EQ(control.Get(L"FileHeight").v.iVal, 0);
}

// A drop block naming one file, as the shell hands it over.
HGLOBAL MakeDrop(const wchar_t* file)
{
    // Room for the name plus two terminators, one ending the name and one ending the list; for
    // L"C:\\dropped.png" that is (14 + 2) * 2 = 32 bytes. GMEM_ZEROINIT supplies both zeros, so
    // only the characters are copied.
    const size_t names = (std::wcslen(file) + 2) * sizeof(wchar_t);
    HGLOBAL drop = ::GlobalAlloc(GMEM_MOVEABLE | GMEM_ZEROINIT, sizeof(DROPFILES) + names);
    if (drop == nullptr)
        return nullptr;
    auto* header = static_cast<DROPFILES*>(::GlobalLock(drop));
    // pFiles is the byte offset of the name list from the start of the block, which here follows
    // the header directly; fWide marks the names as UTF-16.
    header->pFiles = sizeof(DROPFILES);
    header->fWide = TRUE;
    std::memcpy(reinterpret_cast<BYTE*>(header) + sizeof(DROPFILES), file, std::wcslen(file) * sizeof(wchar_t));
    ::GlobalUnlock(drop);
    return drop;
}

// The window accepts dropped files and ignores them; the drop's handle, the receiver's to
// free, is freed.
TEST_F(ScannerTest, DroppedFilesAreIgnoredAndTheirHandleFreed)
{
    CScannerControl control(Mode::Run);
    ASSERT_TRUE(control.Create());
    ASSERT_TRUE(control.Activate());
    ASSERT_EQ(control.Put(L"EnableDropFile", CVar::Bool(true)), S_OK);
    const HWND window = control.Window();
    EXPECT_TRUE(::GetWindowLongPtrW(window, GWL_EXSTYLE) & WS_EX_ACCEPTFILES);
    HGLOBAL drop = MakeDrop(L"C:\\dropped.png");
    ASSERT_NE(drop, nullptr);
    // The handle is first shown to be valid so that GMEM_INVALID_HANDLE after the message can only
    // mean the window freed it.
    ASSERT_NE(::GlobalFlags(drop), static_cast<UINT>(GMEM_INVALID_HANDLE));
    ::SendMessageW(window, WM_DROPFILES, reinterpret_cast<WPARAM>(drop), 0);
    EXPECT_EQ(::GlobalFlags(drop), static_cast<UINT>(GMEM_INVALID_HANDLE)) << "the drop's handle was freed";
    EXPECT_EQ(control.Get(L"TotalPage").v.iVal, 0) << "the drop did nothing";
    // FileName stays empty and no page is added, so the dropped file was not opened.
    EXPECT_EQ(std::wstring(control.Get(L"FileName").v.bstrVal), L"");
}

// The prefix that selects, in the source's log, the identity MSG_GET calls the manager makes while
// listing sources.
const char kIdentityGet[] = "call DG_CONTROL/DAT_IDENTITY/MSG_GET";

TEST_F(ScannerTest, EachNewWindowLoadsTheSourceManagerAndTheLastControlFreesIt)
{
    SourceSetup source("control-window");
    source.Configure("device=Control Test Scanner\n");
    // The manager must not be loaded yet, or the later checks could not tell which window loaded
    // it.
    ASSERT_EQ(TwainManagerModule(), nullptr) << "nothing in this process has loaded the manager yet";
    {
        CAtlHost host;
        CRef<IUnknown> unknown;
        ASSERT_EQ(host.Place(kProgId, 300, 200, unknown.Out()), S_OK);
        PumpMessages(100);
        const HWND first = ControlWindow(unknown.Get());
        ASSERT_NE(first, nullptr);
        EXPECT_NE(TwainManagerModule(), nullptr) << "the window's creation loaded the manager";
        // Wine's manager lists a source's devices once per load: one MSG_GET per device
        // and one that repeats the first name.
        std::vector<LogRecord> listed = Select(source.Log(), kIdentityGet);
        ASSERT_EQ(listed.size(), 2u) << "the manager listed the sources once";
        EXPECT_EQ(listed[0]["name"], "Control Test Scanner");

        CRef<IOleInPlaceObject> inPlace;
        ASSERT_EQ(unknown->QueryInterface(IID_IOleInPlaceObject, inPlace.OutVoid()), S_OK);
        // Deactivation destroys the control's window; DoVerb with OLEIVERB_INPLACEACTIVATE then
        // creates a new one in the same container.
        ASSERT_EQ(inPlace->InPlaceDeactivate(), S_OK);
        EXPECT_FALSE(::IsWindow(first));
        CRef<IOleObject> ole;
        ASSERT_EQ(unknown->QueryInterface(IID_IOleObject, ole.OutVoid()), S_OK);
        RECT pos = {0, 0, 300, 200};
        ASSERT_EQ(ole->DoVerb(OLEIVERB_INPLACEACTIVATE, nullptr, nullptr, 0, host.container, &pos), S_OK);
        PumpMessages(100);
        const HWND second = ControlWindow(unknown.Get());
        ASSERT_NE(second, nullptr);
        EXPECT_TRUE(::IsWindow(second));
        EXPECT_NE(TwainManagerModule(), nullptr);
        listed = Select(source.Log(), kIdentityGet);
        // The count goes from 2 to 4: the second window's load listed the one device again, with
        // the same two MSG_GET calls.
        EXPECT_EQ(listed.size(), 4u) << "the new window loaded the manager afresh, which listed the sources again";

        // Every interface on the control is released before the container is destroyed, so that
        // leaving the block drops the last reference to the control.
        ole.Reset();
        inPlace.Reset();
        unknown.Reset();
        host.DestroyContainer();
        PumpMessages(100);
    }
    EXPECT_EQ(TwainManagerModule(), nullptr) << "the released control freed the manager";
}

TEST_F(ScannerTest, ControlWithoutAWindowLoadsNoSourceManager)
{
    SourceSetup source("control-no-window");
    {
        CScannerControl control(Mode::Run);
        ASSERT_TRUE(control.Create());
        ASSERT_EQ(control.Put(L"JPEGQuality", CVar(short(80))), S_OK);
        // Create alone makes no window, and a property put does not load the manager either.
        EXPECT_EQ(TwainManagerModule(), nullptr);
    }
    PumpMessages(50);
    EXPECT_EQ(TwainManagerModule(), nullptr);
    // An empty log shows the manager was never loaded through this control, not just freed again.
    EXPECT_TRUE(source.Log().empty()) << "the source was never asked anything";
}

// A control in its own "AtlAxWin", taken apart in the order a container takes it apart.
struct CPlacedControl
{
    CAtlHost host;
    CRef<IUnknown> unknown;
    HWND window = nullptr;

    // Returns false when the control was not placed or has no window, leaving window null; the
    // EXPECT also reports a failed Place.
    bool Place()
    {
        EXPECT_EQ(host.Place(kProgId, 240, 180, unknown.Out()), S_OK);
        PumpMessages(100);
        window = unknown ? ControlWindow(unknown.Get()) : nullptr;
        return window != nullptr;
    }
    // The control reference is dropped before the container is destroyed, which is the order that
    // should release the control itself.
    void Release()
    {
        unknown.Reset();
        host.DestroyContainer();
        PumpMessages(100);
    }
};

TEST_F(ScannerTest, TwoControlsInOneProcessWorkSideBySideAndInTurn)
{
    SourceSetup source("two-controls");
    CPlacedControl first, second;
    ASSERT_TRUE(first.Place());
    ASSERT_TRUE(second.Place());
    EXPECT_EQ(Children(first.window).size(), 1u);
    EXPECT_EQ(Children(second.window).size(), 1u);

    first.Release();
    EXPECT_FALSE(::IsWindow(first.window));
    ASSERT_TRUE(::IsWindow(second.window)) << "the second control lives on";
    const std::vector<HWND> frame = Children(second.window);
    ASSERT_EQ(frame.size(), 1u);
    ::RedrawWindow(second.window, nullptr, nullptr, RDW_INVALIDATE | RDW_ERASE | RDW_UPDATENOW | RDW_ALLCHILDREN);
    PumpMessages(50);
    CRef<IDispatch> control;
    ASSERT_EQ(second.unknown->QueryInterface(IID_IDispatch, control.OutVoid()), S_OK);
    ASSERT_EQ(PutProperty(control.Get(), IdOf(control.Get(), L"JPEGQuality"), CVar(short(55))), S_OK);
    EXPECT_EQ(GetProperty(control.Get(), IdOf(control.Get(), L"JPEGQuality")).v.iVal, 55);
    EXPECT_EQ(DrawIntoWhiteBitmap(second.unknown.Get()).hr, S_OK);
    // The manager stays loaded while any control lives; only the release of the second frees it.
    EXPECT_NE(TwainManagerModule(), nullptr) << "the second control still holds the manager";
    control.Reset();
    second.Release();
    EXPECT_EQ(TwainManagerModule(), nullptr) << "the last control freed it";

    // A third control made after both releases must build its frame again from scratch.
    CPlacedControl third;
    ASSERT_TRUE(third.Place()) << "a control made after both were released";
    EXPECT_EQ(Children(third.window).size(), 1u);
    third.Release();
}

// GDI+'s flat entry points, taken from the copy the control loaded.
typedef int(WINAPI* CreateBitmapFn)(INT, INT, INT, INT, BYTE*, void**);
typedef int(WINAPI* DisposeImageFn)(void*);
const int kGdiplusOk = 0;
const INT kPixelFormat32bppARGB = 0x26200A;

// Returns -1 when gdiplus.dll is not loaded or an entry point is missing; otherwise the GDI+
// status of creating a 1 x 1 bitmap, which is disposed of when creation succeeded. The test relies
// on this status not being Ok once no GDI+ session is left.
int GdiplusProbe()
{
    HMODULE gdiplus = ::GetModuleHandleW(L"gdiplus.dll");
    if (gdiplus == nullptr)
        return -1;
    auto create = reinterpret_cast<CreateBitmapFn>(
        reinterpret_cast<void*>(::GetProcAddress(gdiplus, "GdipCreateBitmapFromScan0")));
    auto dispose =
        reinterpret_cast<DisposeImageFn>(reinterpret_cast<void*>(::GetProcAddress(gdiplus, "GdipDisposeImage")));
    if (create == nullptr || dispose == nullptr)
        return -1;
    void* bitmap = nullptr;
    // A stride of 0 and a null scan0 let GDI+ allocate the pixels itself.
    const int status = create(1, 1, 0, kPixelFormat32bppARGB, nullptr, &bitmap);
    if (status == kGdiplusOk)
        dispose(bitmap);
    return status;
}

TEST_F(ScannerTest, EachControlKeepsItsOwnGdiplusSession)
{
    CPlacedControl first, second;
    ASSERT_TRUE(first.Place());
    ASSERT_TRUE(second.Place());
    ASSERT_NE(::GetModuleHandleW(L"gdiplus.dll"), nullptr) << "the control uses GDI+";
    EXPECT_EQ(GdiplusProbe(), kGdiplusOk);
    first.Release();
    // The first control's release must not end GDI+ while the second still uses it.
    EXPECT_EQ(GdiplusProbe(), kGdiplusOk) << "the first control's shutdown left the second one's session";
    second.Release();
    const int afterBoth = GdiplusProbe();
    // On Wine the probe can succeed even with no session, so an Ok result there proves nothing and
    // the test is skipped rather than failed.
    if (afterBoth == kGdiplusOk && RunningOnWine())
        GTEST_SKIP() << "Wine's GDI+ works without a GdiplusStartup session, so a session shut down too early "
                        "does not show; the two controls' windows were checked by "
                        "TwoControlsInOneProcessWorkSideBySideAndInTurn";
    EXPECT_NE(afterBoth, kGdiplusOk) << "with both controls gone GDI+ is shut down";
}

} // namespace
