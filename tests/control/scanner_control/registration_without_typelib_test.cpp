// DllRegisterServer of the control built without its type library: it must fail with
// SELFREG_E_TYPELIB before it writes any class. That module has the real control's
// identifiers, so the real control is unregistered first and registered again after.
#include "test_support.h"

namespace {

const wchar_t* const kKeys[] = {
    L"CLSID\\{E9AD4491-B02F-4F64-9348-725AD06CD953}",
    L"CLSID\\{84E4ED1F-50BC-4F00-93CE-AEDD978258E0}",
    L"SCANNER.ScannerCtrl.1",
    L"TypeLib\\{45A4187A-803E-4CA9-844A-6C4210E29014}",
};

bool KeyExists(const wchar_t* key)
{
    HKEY hKey = nullptr;
    if (::RegOpenKeyExW(HKEY_CLASSES_ROOT, key, 0, KEY_READ, &hKey) != ERROR_SUCCESS)
        return false;
    ::RegCloseKey(hKey);
    return true;
}

class RegistrationWithoutTypeLib : public ::testing::Test
{
protected:
    void SetUp() override { ASSERT_TRUE(SUCCEEDED(::OleInitialize(nullptr))); }
    // The other tests need the real control registered, whatever happened here.
    void TearDown() override
    {
        CModule real(SCANNER_OCX);
        EXPECT_EQ(real.Call("DllRegisterServer"), S_OK) << "the control was registered again";
        for (const wchar_t* key : kKeys)
            EXPECT_TRUE(KeyExists(key)) << "HKCR\\" << Narrow(key) << " is back";
        ::OleUninitialize();
    }
};

TEST_F(RegistrationWithoutTypeLib, FailsWithTheTypeLibraryErrorAndWritesNoClass)
{
    {
        CModule real(SCANNER_OCX);
        ASSERT_NE(real.Get(), nullptr) << SCANNER_OCX;
        ASSERT_EQ(real.Call("DllUnregisterServer"), S_OK);
        for (const wchar_t* key : kKeys)
            ASSERT_FALSE(KeyExists(key)) << "unregistering removed HKCR\\" << Narrow(key);
    }
    CModule notlb(SCANNER_NOTLB_OCX);
    ASSERT_NE(notlb.Get(), nullptr) << SCANNER_NOTLB_OCX;
    EXPECT_EQ(notlb.Call("DllRegisterServer"), static_cast<HRESULT>(0x80040200)) << "SELFREG_E_TYPELIB";
    for (const wchar_t* key : kKeys)
        EXPECT_FALSE(KeyExists(key)) << "the failed registration wrote HKCR\\" << Narrow(key);
}

} // namespace
