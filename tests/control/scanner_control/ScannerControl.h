// The scanning control as the tests meet it: its identifiers, and a control created by
// class with a client site that answers the container's user mode (or with none), started
// as a new control, optionally in place in a window of the test.
#pragma once

#include "DesignSite.h"
#include "test_support.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

extern const wchar_t kProgId[];
extern const CLSID kScannerClsid;
extern const CLSID kPageClsid;
extern const IID kDScanner;
extern const IID kDScannerEvents;

// Design: the site's UserMode is FALSE. Run: it is TRUE. NoSite: the control has no
// client site at all, so no ambient properties, which is run mode too.
enum class Mode { Design, Run, NoSite };
const char* ModeName(Mode mode);
std::string ModeParamName(const ::testing::TestParamInfo<Mode>& info);

class CScannerControl
{
public:
    explicit CScannerControl(Mode mode);
    ~CScannerControl();
    CScannerControl(const CScannerControl&) = delete;
    CScannerControl& operator=(const CScannerControl&) = delete;

    // Created by class (or by the factory of a module the test loaded) and given its
    // site (unless NoSite); started with InitNew unless the test loads it. False after a
    // failure, which the test has been told of.
    bool Create(bool initNew = true, IClassFactory* factory = nullptr);
    // Activates the control in place in a window of its own, which the site parents.
    bool Activate(int cx = 240, int cy = 180);
    HWND Window() const;

    DISPID Id(const wchar_t* name) const { return IdOf(dispatch.Get(), name); }
    CVar Get(const wchar_t* name) const { return GetProperty(dispatch.Get(), Id(name)); }
    HRESULT Put(const wchar_t* name, const CVar& value) const { return PutProperty(dispatch.Get(), Id(name), value); }

    // IPersistStreamInit::IsDirty: S_OK modified, S_FALSE not.
    HRESULT IsDirty() const;
    // A save that clears the modified flag.
    void ClearDirty() const { SaveStreamBytes(dispatch.Get()); }

    Mode mode;
    CDesignSite site;
    CRef<IDispatch> dispatch;

private:
    HWND m_parent = nullptr;
};

// Every test runs inside OleInitialize and pumps the messages left behind at its end.
class ScannerTest : public ::testing::Test
{
protected:
    void SetUp() override;
    void TearDown() override;
};

// The module of the source manager, when this process has it loaded.
HMODULE TwainManagerModule();
// The window of a control activated in place; NULL while it has none.
HWND ControlWindow(IUnknown* control);
