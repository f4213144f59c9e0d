/*
 * Creates and registers the control's property page, a COlePropertyPage on the
 * IDD_PROPPAGE_SCANNER template; registration and unregistration are both keyed on its class id.
 */
#include "ParvexPropPage.h"

#include "scanner_res.h"

IMPLEMENT_DYNCREATE(CParvexPropPage, COlePropertyPage)

IMPLEMENT_OLECREATE_EX(CParvexPropPage, "PARVEX.ParvexPropPage.1", 0x84e4ed1f, 0x50bc, 0x4f00, 0x93, 0xce, 0xae,
                       0xdd, 0x97, 0x82, 0x58, 0xe0)

BOOL CParvexPropPage::CParvexPropPageFactory::UpdateRegistry(BOOL bRegister)
{
    if (bRegister)
        return AfxOleRegisterPropertyPageClass(AfxGetInstanceHandle(), m_clsid, IDS_SCANNER_PPG);
    return AfxOleUnregisterClass(m_clsid, nullptr);
}

CParvexPropPage::CParvexPropPage() : COlePropertyPage(IDD_PROPPAGE_SCANNER, IDS_SCANNER_PPG_CAPTION)
{
}

void CParvexPropPage::DoDataExchange(CDataExchange* pDX)
{
    // No DDP_ exchanges come before this call.
    DDP_PostProcessing(pDX);
}
