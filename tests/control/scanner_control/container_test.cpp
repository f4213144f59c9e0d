// What a container meets beyond the dispatch interface: the verbs it lists from the control
// and from the registry, the Properties verb showing the property page in the system's
// property frame, and quick activation connecting the container's sinks in one call.
#include "ScannerControl.h"

#include <string>

namespace {

bool ListsProperties(IEnumOLEVERB* verbs, int* pCount)
{
    bool found = false;
    *pCount = 0;
    OLEVERB verb = {};
    while (verbs->Next(1, &verb, nullptr) == S_OK) {
        ++*pCount;
        if (verb.lVerb == OLEIVERB_PROPERTIES && verb.lpszVerbName != nullptr &&
            std::wstring(verb.lpszVerbName) == L"&Properties..." && (verb.grfAttribs & OLEVERBATTRIB_ONCONTAINERMENU))
            found = true;
        ::CoTaskMemFree(verb.lpszVerbName);
    }
    return found;
}

TEST_F(ScannerTest, ContainersFindTheVerbsWithProperties)
{
    CScannerControl control(Mode::Design);
    ASSERT_TRUE(control.Create());
    CRef<IOleObject> ole;
    ASSERT_EQ(control.dispatch->QueryInterface(IID_IOleObject, ole.OutVoid()), S_OK);
    CRef<IEnumOLEVERB> fromControl, fromRegistry;
    ASSERT_EQ(ole->EnumVerbs(fromControl.Out()), S_OK);
    int n = 0;
    EXPECT_TRUE(ListsProperties(fromControl.Get(), &n)) << "EnumVerbs";
    EXPECT_EQ(n, 7);
    ASSERT_EQ(::OleRegEnumVerbs(kScannerClsid, fromRegistry.Out()), S_OK);
    EXPECT_TRUE(ListsProperties(fromRegistry.Get(), &n)) << "OleRegEnumVerbs";
    EXPECT_EQ(n, 7);

    // A site that shows the frame itself is asked to.
    EXPECT_EQ(ole->DoVerb(OLEIVERB_PROPERTIES, nullptr, &control.site, 0, nullptr, nullptr), S_OK);
    EXPECT_EQ(control.site.propertyFrames, 1);
}

// Plays the user of the system's property frame: looks for the page's text in a visible
// frame of this thread and closes the frame.
struct CPageWatcher
{
    static CPageWatcher* current;
    bool sawPage = false;
    int ticks = 0;

    static BOOL CALLBACK FindText(HWND hWnd, LPARAM lParam)
    {
        wchar_t text[128] = {};
        ::GetWindowTextW(hWnd, text, 128);
        if (std::wstring(text).find(L"set up through its properties") == std::wstring::npos)
            return TRUE;
        *reinterpret_cast<bool*>(lParam) = ::IsWindowVisible(hWnd) != FALSE;
        return FALSE;
    }
    static BOOL CALLBACK FindFrame(HWND hWnd, LPARAM lParam)
    {
        wchar_t cls[16] = {};
        ::GetClassNameW(hWnd, cls, 16);
        if (!::IsWindowVisible(hWnd) || std::wstring(cls) != L"#32770")
            return TRUE;
        *reinterpret_cast<HWND*>(lParam) = hWnd;
        return FALSE;
    }
    static void CALLBACK OnTimer(HWND, UINT, UINT_PTR, DWORD)
    {
        CPageWatcher* watcher = current;
        HWND frame = nullptr;
        ::EnumThreadWindows(::GetCurrentThreadId(), FindFrame, reinterpret_cast<LPARAM>(&frame));
        if (frame == nullptr)
            return;
        ::EnumChildWindows(frame, FindText, reinterpret_cast<LPARAM>(&watcher->sawPage));
        // The page may take a moment; a frame without it must not keep the test waiting.
        if (watcher->sawPage || ++watcher->ticks == 30)
            ::PostMessageW(frame, WM_COMMAND, IDCANCEL, 0);
    }
};
CPageWatcher* CPageWatcher::current = nullptr;

TEST_F(ScannerTest, PropertiesVerbShowsThePropertyPage)
{
    CScannerControl control(Mode::NoSite);
    ASSERT_TRUE(control.Create());
    CRef<IOleObject> ole;
    ASSERT_EQ(control.dispatch->QueryInterface(IID_IOleObject, ole.OutVoid()), S_OK);
    CPageWatcher watcher;
    CPageWatcher::current = &watcher;
    const UINT_PTR timer = ::SetTimer(nullptr, 0, 100, CPageWatcher::OnTimer);
    ASSERT_NE(timer, 0u);
    // Modal: it returns when the frame closes.
    EXPECT_EQ(ole->DoVerb(OLEIVERB_PROPERTIES, nullptr, nullptr, 0, nullptr, nullptr), S_OK);
    ::KillTimer(nullptr, timer);
    CPageWatcher::current = nullptr;
    EXPECT_TRUE(watcher.sawPage) << "the frame showed the page's text";
}

TEST_F(ScannerTest, QuickActivationConnectsTheContainersEventSink)
{
    CScannerControl control(Mode::Design);
    ASSERT_TRUE(control.Create());
    CRef<IQuickActivate> quick;
    ASSERT_EQ(control.dispatch->QueryInterface(IID_IQuickActivate, quick.OutVoid()), S_OK);
    CEventRecorder events;
    CNotifyRecorder notify;
    QACONTAINER container = {};
    container.cbSize = sizeof container;
    container.pClientSite = &control.site;
    container.pPropertyNotifySink = &notify;
    container.pUnkEventSink = static_cast<IDispatch*>(&events);
    QACONTROL result = {};
    result.cbSize = sizeof result;
    ASSERT_EQ(quick->QuickActivate(&container, &result), S_OK);
    EXPECT_EQ(result.dwMiscStatus, 0x20191u);
    EXPECT_NE(result.dwEventCookie, 0u);
    EXPECT_NE(result.dwPropNotifyCookie, 0u);

    // In design mode the control's own window takes the mouse and fires the stock events.
    ASSERT_TRUE(control.Activate());
    HWND window = control.Window();
    ::SendMessageW(window, WM_LBUTTONDOWN, MK_LBUTTON, MAKELPARAM(10, 12));
    ::SendMessageW(window, WM_LBUTTONUP, 0, MAKELPARAM(10, 12));
    std::vector<DISPID> ids;
    for (const CEventRecorder::Event& e : events.events)
        ids.push_back(e.id);
    EXPECT_EQ(ids, (std::vector<DISPID>{DISPID_MOUSEDOWN, DISPID_MOUSEUP, DISPID_CLICK}));
    ASSERT_FALSE(events.events.empty());
    EXPECT_EQ(events.events[0].args[2].v.lVal, 10) << "x";

    ASSERT_EQ(control.Put(L"JPEGQuality", CVar(short(80))), S_OK);
    EXPECT_FALSE(notify.changed.empty()) << "the container heard of the put";

    CRef<IConnectionPointContainer> points;
    ASSERT_EQ(control.dispatch->QueryInterface(IID_IConnectionPointContainer, points.OutVoid()), S_OK);
    CRef<IConnectionPoint> eventPoint, notifyPoint;
    ASSERT_EQ(points->FindConnectionPoint(kDScannerEvents, eventPoint.Out()), S_OK);
    ASSERT_EQ(points->FindConnectionPoint(IID_IPropertyNotifySink, notifyPoint.Out()), S_OK);
    EXPECT_EQ(eventPoint->Unadvise(result.dwEventCookie), S_OK);
    EXPECT_EQ(notifyPoint->Unadvise(result.dwPropNotifyCookie), S_OK);
}

} // namespace
