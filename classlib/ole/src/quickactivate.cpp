// IQuickActivate of the controls: in one call the container gives its client site, its
// view sink, its event and property-notification sinks and its ambient properties, and
// learns what it would otherwise ask for one by one.
#include <cstddef>

#include "ctlcom.h"

// Older containers pass a shorter structure: a member counts only when it lies inside.
#define CL_QA_HAS(pQa, member) ((pQa)->cbSize >= offsetof(QACONTAINER, member) + sizeof((pQa)->member))

// Answers an ambient property from what QuickActivate cached, sparing a call to the container. It
// returns FALSE with pValue untouched when nothing was cached, when the dispid is not one handled
// here, or when the container's structure ended before the appearance or locale field.
BOOL COleControl::GetQuickAmbient(DISPID dispid, VARIANT* pValue) const
{
    if (!m_quickAmbients.bValid)
        return FALSE;
    DWORD dwFlag = 0;
    // The eight boolean ambients each map to one QACONTAINER_ bit, tested after the switch.
    switch (dispid) {
    case DISPID_AMBIENT_USERMODE:
        dwFlag = QACONTAINER_USERMODE;
        break;
    case DISPID_AMBIENT_UIDEAD:
        dwFlag = QACONTAINER_UIDEAD;
        break;
    case DISPID_AMBIENT_SHOWHATCHING:
        dwFlag = QACONTAINER_SHOWHATCHING;
        break;
    case DISPID_AMBIENT_SHOWGRABHANDLES:
        dwFlag = QACONTAINER_SHOWGRABHANDLES;
        break;
    case DISPID_AMBIENT_DISPLAYASDEFAULT:
        dwFlag = QACONTAINER_DISPLAYASDEFAULT;
        break;
    case DISPID_AMBIENT_AUTOCLIP:
        dwFlag = QACONTAINER_AUTOCLIP;
        break;
    case DISPID_AMBIENT_MESSAGEREFLECT:
        dwFlag = QACONTAINER_MESSAGEREFLECT;
        break;
    case DISPID_AMBIENT_SUPPORTSMNEMONICS:
        dwFlag = QACONTAINER_SUPPORTSMNEMONICS;
        break;
    case DISPID_AMBIENT_FORECOLOR:
    case DISPID_AMBIENT_BACKCOLOR:
        pValue->vt = VT_UI4;
        pValue->ulVal = dispid == DISPID_AMBIENT_FORECOLOR ? m_quickAmbients.colorFore : m_quickAmbients.colorBack;
        return TRUE;
    case DISPID_AMBIENT_APPEARANCE:
        if (!m_quickAmbients.bHasAppearance)
            return FALSE;
        pValue->vt = VT_I2;
        // Appearance is narrowed to the VT_I2 this ambient is returned as.
        pValue->iVal = static_cast<short>(m_quickAmbients.dwAppearance);
        return TRUE;
    case DISPID_AMBIENT_LOCALEID:
        if (!m_quickAmbients.bHasLocale)
            return FALSE;
        pValue->vt = VT_I4;
        pValue->lVal = static_cast<LONG>(m_quickAmbients.lcid);
        return TRUE;
    default:
        return FALSE;
    }
    pValue->vt = VT_BOOL;
    pValue->boolVal = (m_quickAmbients.dwFlags & dwFlag) != 0 ? VARIANT_TRUE : VARIANT_FALSE;
    return TRUE;
}

// Sizes are checked first: the container's structure must reach colorBack and the control's must
// be a full QACONTROL. The client site is set before the ambients are cached, so a failure there
// returns with nothing stored.
STDMETHODIMP COleControlInterfaces::QuickActivate(QACONTAINER* pQaContainer, QACONTROL* pQaControl)
{
    if (pQaContainer == nullptr || pQaControl == nullptr)
        return E_POINTER;
    if (!CL_QA_HAS(pQaContainer, colorBack) || pQaControl->cbSize < sizeof(QACONTROL))
        return E_INVALIDARG;
    CL_CONTROL_ENTRY();
    return AfxOleGuard([&]() -> HRESULT {
        HRESULT hr = m_pControl->SetClientSite(pQaContainer->pClientSite);
        if (FAILED(hr))
            return hr;
        COleControl::QuickAmbients& ambients = m_pControl->m_quickAmbients;
        ambients.bValid = TRUE;
        ambients.dwFlags = pQaContainer->dwAmbientFlags;
        ambients.colorFore = pQaContainer->colorFore;
        ambients.colorBack = pQaContainer->colorBack;
        ambients.bHasAppearance = CL_QA_HAS(pQaContainer, dwAppearance);
        ambients.dwAppearance = ambients.bHasAppearance ? pQaContainer->dwAppearance : 0;
        ambients.bHasLocale = CL_QA_HAS(pQaContainer, lcid);
        ambients.lcid = ambients.bHasLocale ? static_cast<LCID>(pQaContainer->lcid) : 0;

        // Clearing the structure keeps the caller's cbSize and starts both cookies at zero, which
        // the rollback below relies on.
        const ULONG cbControl = pQaControl->cbSize;
        *pQaControl = QACONTROL();
        pQaControl->cbSize = cbControl;
        pQaControl->dwMiscStatus = m_pControl->GetMiscStatus();
        // The control's OnDraw fills the whole of its rectangle.
        pQaControl->dwViewStatus = VIEWSTATUS_OPAQUE;
        // The control is activated in place, not driven by the pointer while inactive.
        pQaControl->dwPointerActivationPolicy = 0;

        // The view sink is attached for the content aspect with no advise flags.
        if (pQaContainer->pAdviseSink != nullptr)
            SetAdvise(DVASPECT_CONTENT, 0, pQaContainer->pAdviseSink);
        // Events are connected only when the event point has an IID; otherwise dwEventCookie stays
        // zero.
        if (pQaContainer->pUnkEventSink != nullptr && m_eventPoint.HasIID()) {
            hr = m_eventPoint.Advise(pQaContainer->pUnkEventSink, &pQaControl->dwEventCookie);
            if (FAILED(hr))
                return hr;
        }
        if (pQaContainer->pPropertyNotifySink != nullptr) {
            hr = m_notifyPoint.Advise(pQaContainer->pPropertyNotifySink, &pQaControl->dwPropNotifyCookie);
            if (FAILED(hr)) {
                // The container takes the slow road and connects both itself.
                if (pQaControl->dwEventCookie != 0)
                    m_eventPoint.Unadvise(pQaControl->dwEventCookie);
                pQaControl->dwEventCookie = 0;
                return hr;
            }
        }
        return S_OK;
    });
}

// Both content-extent methods forward to SetExtent and GetExtent for the content aspect.
STDMETHODIMP COleControlInterfaces::SetContentExtent(LPSIZEL pSizel)
{
    return SetExtent(DVASPECT_CONTENT, pSizel);
}

STDMETHODIMP COleControlInterfaces::GetContentExtent(LPSIZEL pSizel)
{
    return GetExtent(DVASPECT_CONTENT, pSizel);
}
