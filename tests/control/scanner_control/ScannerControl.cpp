/*
 * Wraps the scanning control for the tests: it creates the control by class or through a given
 * factory, gives it a client site unless the mode is NoSite, and optionally starts it with
 * InitNew. Activate then places it in a test-owned parent window, and the destructor closes it and
 * checks that it released the site. ScannerTest brackets each test with OLE initialization. The
 * calls must run in order: Create before Activate, Window, IsDirty or the property helpers,
 * because they all use dispatch.
 */
#include "ScannerControl.h"

const wchar_t kProgId[] = L"SCANNER.ScannerCtrl.1";
const CLSID kScannerClsid = {0xe9ad4491, 0xb02f, 0x4f64, {0x93, 0x48, 0x72, 0x5a, 0xd0, 0x6c, 0xd9, 0x53}};
const CLSID kPageClsid = {0x84e4ed1f, 0x50bc, 0x4f00, {0x93, 0xce, 0xae, 0xdd, 0x97, 0x82, 0x58, 0xe0}};
const IID kDScanner = {0x897bb3e4, 0xb2f0, 0x4427, {0x82, 0x15, 0xf6, 0x5f, 0x5f, 0x1a, 0x27, 0x04}};
const IID kDScannerEvents = {0x5e0e840a, 0x3a4c, 0x4aec, {0x97, 0xfc, 0x19, 0xdd, 0xdf, 0xf7, 0x57, 0x85}};

const char* ModeName(Mode mode)
{
    switch (mode) {
    case Mode::Design:
        return "Design";
    case Mode::Run:
        return "Run";
    case Mode::NoSite:
        return "NoSite";
    }
    // Reached only for a value outside the three enumerators.
    return "Unknown";
}

// Gives each parameterized test its suffix, e.g. Mode::Run names the instance "Run".
std::string ModeParamName(const ::testing::TestParamInfo<Mode>& info)
{
    return ModeName(info.param);
}

CScannerControl::CScannerControl(Mode m) : mode(m)
{
    // NoSite also counts as user mode, though that site is never handed to the control.
    site.userMode = mode != Mode::Design;
}

CScannerControl::~CScannerControl()
{
    if (dispatch) {
        CRef<IOleObject> ole;
        if (SUCCEEDED(dispatch->QueryInterface(IID_IOleObject, ole.OutVoid()))) {
            // Closing and clearing the client site makes the control drop its site reference,
            // which the check below relies on.
            ole->Close(OLECLOSE_NOSAVE);
            ole->SetClientSite(nullptr);
        }
        dispatch.Reset();
    }
    if (m_parent != nullptr)
        ::DestroyWindow(m_parent);
    // One reference is left, the site's own starting count, once the control has released it.
    EXPECT_EQ(site.refs, 1u) << "the control let go of its site";
}

bool CScannerControl::Create(bool initNew, IClassFactory* factory)
{
    HRESULT hr = factory != nullptr
                     ? factory->CreateInstance(nullptr, IID_IDispatch, dispatch.OutVoid())
                     : ::CoCreateInstance(kScannerClsid, nullptr, CLSCTX_INPROC_SERVER, IID_IDispatch, dispatch.OutVoid());
    EXPECT_EQ(hr, S_OK) << "the registered control was not created";
    if (FAILED(hr))
        return false;
    // The control asks for its site first (OLEMISC_SETCLIENTSITEFIRST).
    if (mode != Mode::NoSite) {
        CRef<IOleObject> ole;
        EXPECT_EQ(dispatch->QueryInterface(IID_IOleObject, ole.OutVoid()), S_OK);
        if (!ole || ole->SetClientSite(&site) != S_OK) {
            ADD_FAILURE() << "the control refused its client site";
            return false;
        }
    }
    // Without InitNew, the test loads the control's state itself.
    if (!initNew)
        return true;
    CRef<IPersistStreamInit> persist;
    EXPECT_EQ(dispatch->QueryInterface(IID_IPersistStreamInit, persist.OutVoid()), S_OK);
    hr = persist ? persist->InitNew() : E_NOINTERFACE;
    EXPECT_EQ(hr, S_OK) << "InitNew";
    return hr == S_OK;
}

bool CScannerControl::Activate(int cx, int cy)
{
    if (mode == Mode::NoSite) {
        ADD_FAILURE() << "a control without a site has no place to activate in";
        return false;
    }
    // The parent is 100 pixels larger each way than the control, e.g. 340 x 280 for the default
    // 240 x 180.
    m_parent = ::CreateWindowExW(0, L"STATIC", L"site", WS_OVERLAPPEDWINDOW | WS_CLIPCHILDREN | WS_VISIBLE, 0, 0,
                                 cx + 100, cy + 100, nullptr, nullptr, nullptr, nullptr);
    if (m_parent == nullptr) {
        ADD_FAILURE() << "no window for the site: is there a display?";
        return false;
    }
    site.window = m_parent;
    site.position = {0, 0, cx, cy};
    CRef<IOleObject> ole;
    EXPECT_EQ(dispatch->QueryInterface(IID_IOleObject, ole.OutVoid()), S_OK);
    RECT rc = site.position;
    HRESULT hr = ole ? ole->DoVerb(OLEIVERB_INPLACEACTIVATE, nullptr, &site, 0, m_parent, &rc) : E_NOINTERFACE;
    EXPECT_EQ(hr, S_OK) << "in-place activation";
    // Pumping lets the control create its window, so success also requires Window() to be
    // non-null.
    PumpMessages(50);
    return hr == S_OK && Window() != nullptr;
}

HWND CScannerControl::Window() const
{
    return ControlWindow(dispatch.Get());
}

HRESULT CScannerControl::IsDirty() const
{
    CRef<IPersistStreamInit> persist;
    EXPECT_EQ(dispatch->QueryInterface(IID_IPersistStreamInit, persist.OutVoid()), S_OK);
    return persist ? persist->IsDirty() : E_NOINTERFACE;
}

void ScannerTest::SetUp()
{
    ASSERT_TRUE(SUCCEEDED(::OleInitialize(nullptr)));
}

void ScannerTest::TearDown()
{
    // Pending messages run while OLE is still initialized.
    PumpMessages(50);
    ::OleUninitialize();
}

HMODULE TwainManagerModule()
{
    return ::GetModuleHandleW(L"twain_32.dll");
}

HWND ControlWindow(IUnknown* control)
{
    CRef<IOleInPlaceObject> inPlace;
    HWND window = nullptr;
    // If the query or GetWindow fails, window stays null.
    if (SUCCEEDED(control->QueryInterface(IID_IOleInPlaceObject, inPlace.OutVoid())))
        inPlace->GetWindow(&window);
    return window;
}
