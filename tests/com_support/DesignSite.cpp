/*
 * Answers the UserMode ambient property from the userMode flag. Counts property frame requests
 * instead of showing a frame, and offers itself as an in-place site only once a window is set. One
 * object serves every interface, and reference counting only moves a counter.
 */
#include "DesignSite.h"

STDMETHODIMP CDesignSite::QueryInterface(REFIID riid, void** ppv)
{
    // IUnknown maps to the IOleClientSite base, so every query for IUnknown yields the same
    // pointer, as COM identity comparison needs.
    if (riid == IID_IUnknown || riid == IID_IOleClientSite)
        *ppv = static_cast<IOleClientSite*>(this);
    else if (riid == IID_IDispatch)
        *ppv = static_cast<IDispatch*>(this);
    else if (riid == IID_IOleControlSite)
        *ppv = static_cast<IOleControlSite*>(this);
    else if ((riid == IID_IOleInPlaceSite || riid == IID_IOleWindow) && window != nullptr)
        *ppv = static_cast<IOleInPlaceSite*>(this);
    else {
        *ppv = nullptr;
        return E_NOINTERFACE;
    }
    // Each pointer handed out counts as a reference, which the caller's Release takes back.
    AddRef();
    return S_OK;
}

STDMETHODIMP CDesignSite::GetContainer(IOleContainer** ppContainer)
{
    *ppContainer = nullptr;
    return E_NOINTERFACE;
}

STDMETHODIMP CDesignSite::GetTypeInfoCount(UINT* n)
{
    *n = 0;
    return S_OK;
}

STDMETHODIMP CDesignSite::Invoke(DISPID id, REFIID, LCID, WORD, DISPPARAMS*, VARIANT* result, EXCEPINFO*, UINT*)
{
    // Only DISPID_AMBIENT_USERMODE is answered; any other ambient, or a call with no result
    // VARIANT, gets DISP_E_MEMBERNOTFOUND.
    if (id != DISPID_AMBIENT_USERMODE || result == nullptr)
        return DISP_E_MEMBERNOTFOUND;
    result->vt = VT_BOOL;
    result->boolVal = userMode ? VARIANT_TRUE : VARIANT_FALSE;
    return S_OK;
}

STDMETHODIMP CDesignSite::GetExtendedControl(IDispatch** ppDisp)
{
    *ppDisp = nullptr;
    return E_NOTIMPL;
}

STDMETHODIMP CDesignSite::ShowPropertyFrame()
{
    ++propertyFrames;
    return S_OK;
}

STDMETHODIMP CDesignSite::GetWindow(HWND* phwnd)
{
    *phwnd = window;
    // phwnd is written even when no window is set, so the caller never reads an unset handle.
    return window != nullptr ? S_OK : E_FAIL;
}

// No frame or document window: the control has nothing to negotiate tools with.
STDMETHODIMP CDesignSite::GetWindowContext(IOleInPlaceFrame** ppFrame, IOleInPlaceUIWindow** ppDoc, LPRECT lprcPosRect,
                                           LPRECT lprcClipRect, LPOLEINPLACEFRAMEINFO)
{
    *ppFrame = nullptr;
    *ppDoc = nullptr;
    *lprcPosRect = position;
    *lprcClipRect = position;
    // The clip rectangle is the same as the position, so none of the control is clipped.
    return S_OK;
}
