// The scanning control placed on a form in run mode, as a container places it, with the
// calls the tests make through its dispatch interface, the page fixtures by name, and the
// files and bitmap handles the members write and hand out.
#pragma once

#include "AtlHost.h"
#include "ScannerControl.h"

#include <fstream>
#include <iterator>
#include <sstream>
#include <string>
#include <vector>

// The fixture's full Windows path (the tests run in the fixture folder).
inline std::wstring Fixture(const wchar_t* name)
{
    wchar_t full[MAX_PATH] = {};
    ::GetFullPathNameW(name, MAX_PATH, full, nullptr);
    return full;
}

inline bool FileExists(const std::wstring& path)
{
    return ::GetFileAttributesW(path.c_str()) != INVALID_FILE_ATTRIBUTES;
}

inline std::vector<BYTE> ReadFileBytes(const std::wstring& path)
{
    std::ifstream in(path.c_str(), std::ios::binary);
    return std::vector<BYTE>((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
}

inline void WriteFileBytes(const std::wstring& path, const std::vector<BYTE>& bytes)
{
    std::ofstream out(path.c_str(), std::ios::binary);
    out.write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
}

// GDI handles carry 32 significant bits; the members hand them over sign-extended.
inline HBITMAP HandleOf(const CVar& value)
{
    return reinterpret_cast<HBITMAP>(static_cast<LONG_PTR>(value.v.lVal));
}

// The viewer: the frame's only child inside the control window.
inline HWND Viewer(HWND control)
{
    HWND frame = ::GetWindow(control, GW_CHILD);
    return frame != nullptr ? ::GetWindow(frame, GW_CHILD) : nullptr;
}

// The control placed in "AtlAxWin" on a form of 480 x 360 in run mode.
class PlacedControlTest : public ScannerTest
{
protected:
    void SetUp() override
    {
        ScannerTest::SetUp();
        CRef<IUnknown> unknown;
        ASSERT_EQ(m_host.Place(kProgId, 480, 360, unknown.Out()), S_OK);
        window = ControlWindow(unknown.Get());
        ASSERT_EQ(unknown->QueryInterface(IID_IDispatch, control.OutVoid()), S_OK);
        PumpMessages(100);
    }
    void TearDown() override
    {
        control.Reset();
        m_host.DestroyContainer();
        ScannerTest::TearDown();
    }

    CVar Call(const wchar_t* name, std::vector<CVar> args = {})
    {
        CCall call;
        Invoke(call, control.Get(), IdOf(control.Get(), name), DISPATCH_METHOD, std::move(args));
        EXPECT_EQ(call.hr, S_OK) << Narrow(name) << ": " << Narrow(call.Description());
        return call.result;
    }
    CVar Get(const wchar_t* name) { return GetProperty(control.Get(), IdOf(control.Get(), name)); }
    void Put(const wchar_t* name, const CVar& value)
    {
        EXPECT_EQ(PutProperty(control.Get(), IdOf(control.Get(), name), value), S_OK) << Narrow(name);
    }
    void Load(const std::wstring& path)
    {
        Call(L"LoadImage", {CVar(path.c_str())});
        PumpMessages(50);
    }
    void ShowPage(short n)
    {
        Call(L"SetActivePageNo", {CVar(n)});
        PumpMessages(20);
    }
    short Short(const wchar_t* name) { return Get(name).v.iVal; }
    short ActivePage() { return Call(L"GetActivePageNo").v.iVal; }
    bool Deleted(const wchar_t* method, std::vector<CVar> args = {})
    {
        return Call(method, std::move(args)).v.boolVal == VARIANT_TRUE;
    }

    CRef<IDispatch> control;
    HWND window = nullptr;

private:
    CAtlHost m_host;
};

#ifdef SCANNER_INTAKE_OCX
// What the test build's ReadPageBitmap tells of the page bitmap; all 0 and empty without one.
struct PageBitmap
{
    int width = 0;
    int height = 0;
    double xdpi = 0;
    double ydpi = 0;
    int format = 0;
    int original = 0;
    int transparentIndex = 0;
    // Top-down RGB rows.
    std::vector<BYTE> rgb;
    // "width height xdpi ydpi pixelformat original transparentindex"
    std::string description;
};

// The test build of the control, whose dispatch map has more members, created from its
// own module's factory in a window of the test, with a folder of the test's own in the
// temporary folder.
class IntakeControlTest : public ScannerTest
{
protected:
    // Call from SetUp through ASSERT_NO_FATAL_FAILURE; folderPrefix starts the folder's name.
    void PlaceIntakeControl(const wchar_t* folderPrefix)
    {
        ASSERT_NE(m_module.Get(), nullptr) << SCANNER_INTAKE_OCX;
        auto getClassObject = m_module.Entry<HRESULT(WINAPI*)(REFCLSID, REFIID, void**)>("DllGetClassObject");
        ASSERT_NE(getClassObject, nullptr);
        ASSERT_EQ(getClassObject(kScannerClsid, IID_IClassFactory, m_factory.OutVoid()), S_OK);
        ASSERT_TRUE(m_control.Create(true, m_factory.Get()));
        ASSERT_TRUE(m_control.Activate(480, 360));
        wchar_t temp[MAX_PATH] = {};
        ::GetTempPathW(MAX_PATH, temp);
        m_folder = std::wstring(temp) + folderPrefix + std::to_wstring(::GetCurrentProcessId()) + L"\\";
        ::CreateDirectoryW(m_folder.c_str(), nullptr);
    }
    CVar Call(const wchar_t* name, std::vector<CVar> args = {})
    {
        CCall call;
        Invoke(call, m_control.dispatch.Get(), m_control.Id(name), DISPATCH_METHOD, std::move(args));
        EXPECT_EQ(call.hr, S_OK) << Narrow(name) << ": " << Narrow(call.Description());
        return call.result;
    }
    IClassFactory* Factory() const { return m_factory.Get(); }
    PageBitmap ReadPage()
    {
        const std::wstring raw = m_folder + L"page.rgb";
        ::DeleteFileW(raw.c_str());
        PageBitmap page;
        page.description = Narrow(Text(Call(L"ReadPageBitmap", {CVar(raw.c_str())})));
        std::istringstream in(page.description);
        in >> page.width >> page.height >> page.xdpi >> page.ydpi >> page.format >> page.original >>
            page.transparentIndex;
        page.rgb = ReadFileBytes(raw);
        ::DeleteFileW(raw.c_str());
        return page;
    }

    CScannerControl m_control{Mode::Run};
    std::wstring m_folder;

private:
    CModule m_module{SCANNER_INTAKE_OCX};
    CRef<IClassFactory> m_factory;
};
#endif
