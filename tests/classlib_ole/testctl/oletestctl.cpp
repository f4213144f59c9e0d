/*
 * Module-level pieces of the test control server: the type library and interface identifiers, the
 * application object, the DLL registration entry points, and a property page that edits Caption
 * and Enabled. Building with OLETEST_NO_TYPELIB swaps in a library identifier and a page class of
 * its own.
 */
#include "oletestctl.h"

#ifndef OLETEST_NO_TYPELIB
const GUID kOleTestLib = {0x754faa94, 0xa89a, 0x4de1, {0xa5, 0x9a, 0xc2, 0x75, 0xb5, 0x56, 0xa9, 0x12}};
#else
// A library that exists nowhere: the module must do without one.
const GUID kOleTestLib = {0x2f0c1a7e, 0x5b8d, 0x4c3e, {0x9a, 0x61, 0x0e, 0x7d, 0x42, 0xb8, 0x13, 0x95}};
#endif
const IID kDOleTest = {0x1260cc59, 0xa25c, 0x4bb3, {0xb2, 0xbf, 0x83, 0x6b, 0x89, 0x56, 0x4f, 0x7e}};
const IID kDOleTestEvents = {0xcd615567, 0x9d22, 0x4a2d, {0xb9, 0x93, 0x55, 0xa1, 0x2b, 0xfd, 0x4c, 0x86}};

COleTestApp theApp;

STDAPI DllRegisterServer()
{
    return AfxOleRegisterServer(kOleTestLib);
}

STDAPI DllUnregisterServer()
{
    // Unregisters version 1.0 of the library, the version IMPLEMENT_OLETYPELIB declares for the
    // control.
    return AfxOleUnregisterServer(kOleTestLib, 1, 0);
}

// The property page: the caption and the Enabled switch.

IMPLEMENT_DYNCREATE(COleTestPropPage, COlePropertyPage)

#ifndef OLETEST_NO_TYPELIB
IMPLEMENT_OLECREATE_EX(COleTestPropPage, "OleTest.OleTestPropPage.1", 0x3b2a789d, 0x30e0, 0x424b, 0x83, 0x82, 0xe7,
                       0xe3, 0x1f, 0x68, 0xe3, 0x74)
#else
IMPLEMENT_OLECREATE_EX(COleTestPropPage, "OleTest.NoTypeLibPropPage.1", 0xd08b3345, 0x4eae, 0x48b2, 0xa4, 0x68, 0x96,
                       0x0d, 0xa6, 0xd0, 0x83, 0xaf)
#endif

BOOL COleTestPropPage::COleTestPropPageFactory::UpdateRegistry(BOOL bRegister)
{
    // Registering looks up the page's name string IDS_OLETEST_PPG in this module's resources.
    if (bRegister)
        return AfxOleRegisterPropertyPageClass(AfxGetInstanceHandle(), m_clsid, IDS_OLETEST_PPG);
    return AfxOleUnregisterClass(m_clsid, nullptr);
}

COleTestPropPage::COleTestPropPage() : COlePropertyPage(IDD_PROPPAGE_OLETEST, IDS_OLETEST_PPG_CAPTION)
{
}

void COleTestPropPage::DoDataExchange(CDataExchange* pDX)
{
    // The quoted names are the control's dispatch property names; through them the page moves
    // Caption and Enabled between its controls and the selected control.
    DDP_Text(pDX, IDC_CAPTION, m_caption, "Caption");
    DDP_Check(pDX, IDC_ENABLED, m_enabled, "Enabled");
    // Must follow the DDP_ calls to complete the exchange.
    DDP_PostProcessing(pDX);
}
