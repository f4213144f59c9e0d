/*
 * Drives an OLE control through its in-place life: site assignment, verb dispatch, activation in a
 * child window of the container, UI activation, resizing and teardown, plus the Properties verb.
 * DoVerb first offers each verb to the CL_WM_OLEVERB entries of the message maps, then maps
 * standard verbs onto OnActivateInPlace, OnHide or OnProperties. OnActivateInPlace takes the
 * in-place site, frame and document interfaces and creates the window. OnInPlaceDeactivate
 * releases them and destroys the window, guarded against reentry by m_bDeactivating.
 * m_bInPlaceActive and m_bUIActive track the two activation levels, and UI activation requires
 * in-place activation first.
 */
#include "ctlcom.h"

HRESULT COleControl::SetClientSite(IOleClientSite* pClientSite)
{
    // Setting the current site again changes nothing, not even the quick-activate ambients.
    if (pClientSite == m_pClientSite)
        return S_OK;
    // What a container said with QuickActivate was said for the site it gave then.
    m_quickAmbients.bValid = FALSE;
    // Leaving a container takes the control out of its window first.
    if (pClientSite == nullptr)
        OnInPlaceDeactivate();
    // The new site is AddRef'd before the old one is released, and OnSetClientSite runs only once
    // m_pClientSite holds the new value.
    if (pClientSite != nullptr)
        pClientSite->AddRef();
    if (m_pClientSite != nullptr)
        m_pClientSite->Release();
    m_pClientSite = pClientSite;
    OnSetClientSite();
    return S_OK;
}

BOOL COleControl::CallVerbHandler(LONG iVerb, LPMSG lpMsg, HWND hWndParent, LPCRECT lpRect, HRESULT* phr)
{
    LONG nNextCustomVerb = 1;
    // Walks the derived map first and then each base map in turn, so a derived entry for a verb
    // number wins over a base entry with the same number.
    for (const AFX_MSGMAP* pMap = GetMessageMap(); pMap != nullptr;
         pMap = pMap->pfnGetBaseMap != nullptr ? pMap->pfnGetBaseMap() : nullptr) {
        for (const AFX_MSGMAP_ENTRY* e = pMap->lpEntries; e->pfn != nullptr; ++e) {
            if (e->nMessage != CL_WM_OLEVERB)
                continue;
            LONG nVerb;
            // Properties entries map to OLEIVERB_PROPERTIES. Each other entry with a nonzero nCode
            // takes the next custom number in map order, starting at 1. Entries with nCode 0 use
            // nID. For example, two custom entries in the derived map and one in its base become
            // verbs 1, 2 and 3.
            if (e->nCode == AFX_IDS_VERB_PROPERTIES)
                nVerb = OLEIVERB_PROPERTIES;
            else if (e->nCode != 0)
                nVerb = nNextCustomVerb++;
            else
                nVerb = static_cast<LONG>(e->nID);
            if (nVerb != iVerb)
                continue;
            CLOleVerbArgs args = {lpMsg, hWndParent, lpRect};
            // The verb's own arguments travel in args; the handler's BOOL result becomes S_OK or
            // E_FAIL in *phr.
            const AFX_MSGARGS msgArgs = {CL_WM_OLEVERB, 0, 0, e->nCode, &args};
            *phr = e->pfn(this, msgArgs) ? S_OK : E_FAIL;
            // TRUE means a handler ran, whatever it returned, so DoVerb skips its built-in
            // handling.
            return TRUE;
        }
    }
    return FALSE;
}

HRESULT COleControl::DoVerb(LONG iVerb, LPMSG lpMsg, HWND hWndParent, LPCRECT lpRect)
{
    HRESULT hr = S_OK;
    if (CallVerbHandler(iVerb, lpMsg, hWndParent, lpRect, &hr))
        return hr;
    switch (iVerb) {
    case OLEIVERB_PRIMARY:
    case OLEIVERB_SHOW:
    // A control has no window of its own to open in: it shows itself in place.
    case OLEIVERB_OPEN:
    case OLEIVERB_INPLACEACTIVATE:
        return OnActivateInPlace(FALSE, lpMsg, hWndParent, lpRect);
    case OLEIVERB_UIACTIVATE:
        return OnActivateInPlace(TRUE, lpMsg, hWndParent, lpRect);
    case OLEIVERB_HIDE:
        OnHide();
        return S_OK;
    case OLEIVERB_PROPERTIES:
        return OnProperties(lpMsg, hWndParent, lpRect) ? S_OK : E_FAIL;
    case OLEIVERB_DISCARDUNDOSTATE:
        return S_OK;
    default:
        break;
    }
    // An unknown positive verb runs the primary one, as OLE asks.
    if (iVerb > 0) {
        hr = OnActivateInPlace(FALSE, lpMsg, hWndParent, lpRect);
        // A successful activation for a verb the control does not know returns
        // OLEOBJ_S_INVALIDVERB instead of S_OK; a failed activation's error passes through.
        return SUCCEEDED(hr) ? OLEOBJ_S_INVALIDVERB : hr;
    }
    // Negative verbs other than the standard ones listed above are not supported.
    return E_NOTIMPL;
}

HRESULT COleControl::OnActivateInPlace(BOOL bUIActivate, LPMSG, HWND hWndParent, LPCRECT lprcPosRect)
{
    // Already active with a window: only reshow it with SW_SHOWNA, which does not activate it, and
    // UI-activate if asked.
    if (m_bInPlaceActive && m_hWnd != nullptr) {
        if (!::IsWindowVisible(m_hWnd))
            ::ShowWindow(m_hWnd, SW_SHOWNA);
        return bUIActivate ? OnUIActivate() : S_OK;
    }
    // The container destroyed the window under us: this is a new activation.
    if (m_bInPlaceActive)
        OnInPlaceDeactivate();
    if (m_pClientSite == nullptr)
        return E_UNEXPECTED;
    IOleInPlaceSite* pSite = nullptr;
    if (FAILED(m_pClientSite->QueryInterface(IID_IOleInPlaceSite, reinterpret_cast<void**>(&pSite))) ||
        pSite == nullptr)
        return E_NOINTERFACE;
    // Only exactly S_OK permits activation; S_FALSE refuses it.
    if (pSite->CanInPlaceActivate() != S_OK) {
        pSite->Release();
        return E_FAIL;
    }
    HRESULT hr = pSite->OnInPlaceActivate();
    if (FAILED(hr)) {
        pSite->Release();
        return hr;
    }
    // From here m_pInPlaceSite owns the site's reference, so a later failure is cleaned up by
    // OnInPlaceDeactivate.
    m_pInPlaceSite = pSite;

    HWND hWndSite = nullptr;
    // Without a site window the caller's parent is used; if both are null no window is created and
    // activation fails.
    if (FAILED(pSite->GetWindow(&hWndSite)) || hWndSite == nullptr)
        hWndSite = hWndParent;
    RECT rcPos = {0, 0, 0, 0}, rcClip = {0, 0, 0, 0};
    OLEINPLACEFRAMEINFO frameInfo = {};
    frameInfo.cb = sizeof frameInfo;
    // On failure both outputs are reset to null so nothing is kept from a failed call; on success
    // the frame and document references are owned here.
    if (FAILED(pSite->GetWindowContext(&m_pInPlaceFrame, &m_pInPlaceDoc, &rcPos, &rcClip, &frameInfo))) {
        m_pInPlaceFrame = nullptr;
        m_pInPlaceDoc = nullptr;
    }
    // A rectangle passed by the caller overrides the position from the site.
    if (lprcPosRect != nullptr)
        rcPos = *lprcPosRect;
    // An empty or inverted rectangle is replaced by the control's own size at the same origin. For
    // example, left 10 and top 20 with a size of 100 by 50 give right 110 and bottom 70.
    if (rcPos.right <= rcPos.left || rcPos.bottom <= rcPos.top) {
        int cx = 0, cy = 0;
        GetControlSize(&cx, &cy);
        rcPos.right = rcPos.left + cx;
        rcPos.bottom = rcPos.top + cy;
    }
    m_rcPos = rcPos;

    BOOL bCreated = m_hWnd != nullptr;
    if (!bCreated && hWndSite != nullptr)
        bCreated = CreateControlWindow(hWndSite, m_rcPos, &rcClip) && m_hWnd != nullptr;
    // Creation failed: OnInPlaceDeactivate releases the site, frame and document taken above and
    // tells the site that activation ended.
    if (!bCreated) {
        OnInPlaceDeactivate();
        m_bInPlaceActive = FALSE;
        return E_FAIL;
    }
    m_bInPlaceActive = TRUE;
    // The extent is kept in HIMETRIC, converted from the pixel rectangle.
    m_sizeExtent.cx = PixelsToHimetricX(m_rcPos.Width());
    m_sizeExtent.cy = PixelsToHimetricY(m_rcPos.Height());
    return bUIActivate ? OnUIActivate() : S_OK;
}

BOOL COleControl::CreateControlWindow(HWND hWndParent, const CRect& rcPos, LPCRECT)
{
    DWORD dwStyle = WS_CHILD | WS_VISIBLE | WS_CLIPSIBLINGS | WS_CLIPCHILDREN;
    // A nonzero border style adds a single window border.
    if (m_sBorderStyle != 0)
        dwStyle |= WS_BORDER;
    LPCSTR lpszClass =
        AfxRegisterWndClass(CS_DBLCLKS | CS_HREDRAW | CS_VREDRAW, ::LoadCursorA(nullptr, IDC_ARROW));
    if (lpszClass == nullptr)
        return FALSE;
    return CreateEx(0, lpszClass, "", dwStyle, rcPos.left, rcPos.top, rcPos.Width(), rcPos.Height(), hWndParent,
                    nullptr, nullptr);
}

HRESULT COleControl::OnUIActivate()
{
    if (!m_bInPlaceActive)
        return E_UNEXPECTED;
    if (m_bUIActive)
        return S_OK;
    // Set before calling out, so a reentrant OnUIActivate from the container returns at the check
    // above.
    m_bUIActive = TRUE;
    if (m_pInPlaceSite != nullptr)
        m_pInPlaceSite->OnUIActivate();
    IOleInPlaceActiveObject* pActive = static_cast<IOleInPlaceActiveObject*>(m_pInterfaces);
    CA2W name(AfxGetAppName() != nullptr ? AfxGetAppName() : "");
    if (m_pInPlaceFrame != nullptr) {
        m_pInPlaceFrame->SetActiveObject(pActive, name);
        m_pInPlaceFrame->SetBorderSpace(nullptr);
    }
    if (m_pInPlaceDoc != nullptr) {
        m_pInPlaceDoc->SetActiveObject(pActive, name);
        m_pInPlaceDoc->SetBorderSpace(nullptr);
    }
    if (m_hWnd != nullptr) {
        HWND hFocus = ::GetFocus();
        // Focus moves to the control only when it is not already in the control or one of its
        // child windows.
        if (hFocus != m_hWnd && !::IsChild(m_hWnd, hFocus))
            ::SetFocus(m_hWnd);
    }
    return S_OK;
}

HRESULT COleControl::OnUIDeactivate()
{
    if (!m_bUIActive)
        return S_OK;
    m_bUIActive = FALSE;
    if (m_pInPlaceFrame != nullptr)
        m_pInPlaceFrame->SetActiveObject(nullptr, nullptr);
    if (m_pInPlaceDoc != nullptr)
        m_pInPlaceDoc->SetActiveObject(nullptr, nullptr);
    if (m_pInPlaceSite != nullptr)
        m_pInPlaceSite->OnUIDeactivate(FALSE);
    return S_OK;
}

HRESULT COleControl::OnInPlaceDeactivate()
{
    // Reentry, such as the site's OnInPlaceDeactivate calling back into the control, returns at
    // once.
    if (m_bDeactivating)
        return S_OK;
    // There is nothing to undo when no activation state, window or site is held.
    if (!m_bInPlaceActive && m_hWnd == nullptr && m_pInPlaceSite == nullptr)
        return S_OK;
    m_bDeactivating = TRUE;
    // UI deactivation comes first, so the frame and document drop the active object before the
    // window is destroyed.
    OnUIDeactivate();
    if (m_hWnd != nullptr)
        DestroyWindow();
    m_bInPlaceActive = FALSE;
    if (m_pInPlaceFrame != nullptr)
        m_pInPlaceFrame->Release();
    m_pInPlaceFrame = nullptr;
    if (m_pInPlaceDoc != nullptr)
        m_pInPlaceDoc->Release();
    m_pInPlaceDoc = nullptr;
    if (m_pInPlaceSite != nullptr) {
        // The member is cleared before the site is notified, so a callback during the notification
        // sees no site.
        IOleInPlaceSite* pSite = m_pInPlaceSite;
        m_pInPlaceSite = nullptr;
        pSite->OnInPlaceDeactivate();
        pSite->Release();
    }
    m_bDeactivating = FALSE;
    return S_OK;
}

void COleControl::OnHide()
{
    OnUIDeactivate();
    if (m_hWnd != nullptr)
        ::ShowWindow(m_hWnd, SW_HIDE);
}

HRESULT COleControl::SetObjectRects(LPCRECT lprcPosRect, LPCRECT)
{
    m_rcPos = *lprcPosRect;
    if (m_hWnd != nullptr)
        ::SetWindowPos(m_hWnd, nullptr, m_rcPos.left, m_rcPos.top, m_rcPos.Width(), m_rcPos.Height(),
                       SWP_NOZORDER | SWP_NOACTIVATE);
    // The extent changes only for a non-empty rectangle, so a zero-size move keeps the last
    // extent.
    if (m_rcPos.Width() > 0 && m_rcPos.Height() > 0) {
        m_sizeExtent.cx = PixelsToHimetricX(m_rcPos.Width());
        m_sizeExtent.cy = PixelsToHimetricY(m_rcPos.Height());
    }
    return S_OK;
}

BOOL COleControl::OnProperties(LPMSG, HWND hWndParent, LPCRECT)
{
    ULONG nPages = 0;
    LPCLSID pPages = GetPropPageIDs(nPages);
    // Without property pages the verb fails.
    if (nPages == 0 || pPages == nullptr)
        return FALSE;
    // A container that shows the frame itself comes first.
    IOleControlSite* pControlSite = nullptr;
    if (m_pClientSite != nullptr &&
        SUCCEEDED(m_pClientSite->QueryInterface(IID_IOleControlSite, reinterpret_cast<void**>(&pControlSite)))) {
        HRESULT hr = pControlSite->ShowPropertyFrame();
        pControlSite->Release();
        // If the container has no IOleControlSite or its ShowPropertyFrame fails, the frame is
        // created here instead.
        if (SUCCEEDED(hr))
            return TRUE;
    }
    HWND hWndOwner = hWndParent;
    // Without a given parent, the control window's parent owns the frame.
    if (hWndOwner == nullptr && m_hWnd != nullptr)
        hWndOwner = ::GetParent(m_hWnd);
    std::wstring caption = AfxLoadStringW(AfxGetResourceHandle(), GetUserTypeNameID());
    // The caption falls back to the application name when the user type name string is missing.
    if (caption.empty() && AfxGetAppName() != nullptr)
        caption = CA2W(AfxGetAppName());
    IUnknown* pUnk = GetControllingUnknown();
    // The extra reference keeps the control alive while the modal frame runs, even if the
    // container releases it meanwhile.
    ExternalAddRef();
    HRESULT hr = ::OleCreatePropertyFrame(hWndOwner, 0, 0, caption.c_str(), 1, &pUnk, nPages, pPages,
                                          AmbientLocaleID(), 0, nullptr);
    ExternalRelease();
    return SUCCEEDED(hr);
}
