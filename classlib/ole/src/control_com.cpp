/*
 * Gives a COleControl its COM face through one object that implements all of the control's
 * interfaces and holds a back pointer to it. Find maps each IID to one of its bases. All IUnknown
 * calls go to the control's external reference count, so every interface shares one identity and
 * one lifetime. Most methods check their pointers, then use CL_CONTROL_ENTRY, then run the
 * control's work inside AfxOleGuard. Stream and property-bag persistence drive the control's
 * DoPropExchange with different exchange objects, and set m_bInitialized directly so
 * EnsureInitialized will not later reset the loaded values. The object also holds the two
 * connection points: events, and property change notices.
 */
#include <cstring>

#include "ctlcom.h"

// The event point has no IID until InitializeIIDs gives it one; the notify point is always
// IPropertyNotifySink.
COleControlInterfaces::COleControlInterfaces(COleControl* pControl)
    : m_eventPoint(pControl, nullptr), m_notifyPoint(pControl, &IID_IPropertyNotifySink), m_pControl(pControl)
{
}

// IOleWindow is served by the IOleInPlaceObject base, IPersist by IPersistStreamInit and
// IViewObject by IViewObject2; any IID not listed yields null.
LPVOID COleControlInterfaces::Find(REFIID iid)
{
    if (iid == IID_IDispatch)
        return static_cast<IDispatch*>(this);
    if (iid == IID_IOleObject)
        return static_cast<IOleObject*>(this);
    if (iid == IID_IOleWindow || iid == IID_IOleInPlaceObject)
        return static_cast<IOleInPlaceObject*>(this);
    if (iid == IID_IOleInPlaceActiveObject)
        return static_cast<IOleInPlaceActiveObject*>(this);
    if (iid == IID_IOleControl)
        return static_cast<IOleControl*>(this);
    if (iid == IID_IViewObject || iid == IID_IViewObject2)
        return static_cast<IViewObject2*>(this);
    if (iid == IID_IPersist || iid == IID_IPersistStreamInit)
        return static_cast<IPersistStreamInit*>(this);
    if (iid == IID_IPersistPropertyBag)
        return static_cast<IPersistPropertyBag*>(this);
    if (iid == IID_IPersistStorage)
        return static_cast<IPersistStorage*>(this);
    if (iid == IID_IQuickActivate)
        return static_cast<IQuickActivate*>(this);
    if (iid == IID_IProvideClassInfo || iid == IID_IProvideClassInfo2)
        return static_cast<IProvideClassInfo2*>(this);
    if (iid == IID_IConnectionPointContainer)
        return static_cast<IConnectionPointContainer*>(this);
    if (iid == IID_ISpecifyPropertyPages)
        return static_cast<ISpecifyPropertyPages*>(this);
    return nullptr;
}

// IUnknown

STDMETHODIMP COleControlInterfaces::QueryInterface(REFIID iid, LPVOID* ppvObj)
{
    // All three IUnknown methods forward to the control, so a reference taken through any
    // interface counts on the control itself.
    return m_pControl->ExternalQueryInterface(iid, ppvObj);
}

STDMETHODIMP_(ULONG) COleControlInterfaces::AddRef()
{
    return m_pControl->ExternalAddRef();
}

STDMETHODIMP_(ULONG) COleControlInterfaces::Release()
{
    return m_pControl->ExternalRelease();
}

// IDispatch

STDMETHODIMP COleControlInterfaces::GetTypeInfoCount(UINT* pctinfo)
{
    if (pctinfo == nullptr)
        return E_POINTER;
    CL_CONTROL_ENTRY();
    *pctinfo = m_pControl->GetTypeInfoCount();
    return S_OK;
}

STDMETHODIMP COleControlInterfaces::GetTypeInfo(UINT iTInfo, LCID lcid, ITypeInfo** ppTInfo)
{
    if (ppTInfo == nullptr)
        return E_POINTER;
    *ppTInfo = nullptr;
    CL_CONTROL_ENTRY();
    // Only index 0 exists, and only when the control reports a count above zero.
    if (iTInfo != 0 || m_pControl->GetTypeInfoCount() == 0)
        return DISP_E_BADINDEX;
    if (m_pControl->m_piidPrimary == nullptr)
        return E_UNEXPECTED;
    return AfxOleGuard([&] { return m_pControl->GetTypeInfoOfGuid(lcid, *m_pControl->m_piidPrimary, ppTInfo); });
}

STDMETHODIMP COleControlInterfaces::GetIDsOfNames(REFIID riid, LPOLESTR* rgszNames, UINT cNames, LCID lcid,
                                                  DISPID* rgDispId)
{
    // Per IDispatch, riid must be IID_NULL.
    if (riid != IID_NULL)
        return DISP_E_UNKNOWNINTERFACE;
    if (rgszNames == nullptr || rgDispId == nullptr || cNames == 0)
        return E_POINTER;
    CL_CONTROL_ENTRY();
    return AfxOleGuard([&]() -> HRESULT {
        // Every output is preset to DISPID_UNKNOWN, so a failure leaves defined values in all of
        // them.
        for (UINT i = 0; i < cNames; ++i)
            rgDispId[i] = DISPID_UNKNOWN;
        // The member name is converted to narrow text to search the dispatch map.
        CW2A name(rgszNames[0]);
        if (AfxDispFindEntry(m_pControl->GetDispatchMap(), name, &rgDispId[0]) == nullptr)
            return DISP_E_UNKNOWNNAME;
        if (cNames == 1)
            return S_OK;
        // Parameter names are known only to the type library.
        ITypeInfo* pTypeInfo = nullptr;
        if (m_pControl->m_piidPrimary == nullptr ||
            FAILED(m_pControl->GetTypeInfoOfGuid(lcid, *m_pControl->m_piidPrimary, &pTypeInfo)))
            return DISP_E_UNKNOWNNAME;
        // The type library assigns IDs for all names, but only the parameter IDs from index 1 on
        // are copied, so the member's ID from the dispatch map stays in place.
        std::vector<DISPID> ids(cNames, DISPID_UNKNOWN);
        HRESULT hr = pTypeInfo->GetIDsOfNames(rgszNames, cNames, ids.data());
        pTypeInfo->Release();
        for (UINT i = 1; i < cNames; ++i)
            rgDispId[i] = ids[i];
        // The type info's result is returned as is, and may report names it did not know while the
        // rest are filled in.
        return hr;
    });
}

STDMETHODIMP COleControlInterfaces::Invoke(DISPID dispIdMember, REFIID riid, LCID, WORD wFlags,
                                           DISPPARAMS* pDispParams, VARIANT* pVarResult, EXCEPINFO* pExcepInfo,
                                           UINT* puArgErr)
{
    if (riid != IID_NULL)
        return DISP_E_UNKNOWNINTERFACE;
    CL_CONTROL_ENTRY();
    // The member may release the control's last reference; it stays until the call ends.
    m_pControl->ExternalAddRef();
    HRESULT hr = AfxOleGuard([&] {
        // The first call on a control that was neither loaded nor initialized resets its
        // properties before the member runs.
        m_pControl->EnsureInitialized();
        return AfxDispInvoke(m_pControl, m_pControl->GetDispatchMap(), dispIdMember, wFlags, pDispParams,
                             pVarResult, pExcepInfo, puArgErr, AfxGetAppName());
    });
    m_pControl->ExternalRelease();
    return hr;
}

// IOleObject

STDMETHODIMP COleControlInterfaces::SetClientSite(IOleClientSite* pClientSite)
{
    CL_CONTROL_ENTRY();
    return AfxOleGuard([&] { return m_pControl->SetClientSite(pClientSite); });
}

STDMETHODIMP COleControlInterfaces::GetClientSite(IOleClientSite** ppClientSite)
{
    if (ppClientSite == nullptr)
        return E_POINTER;
    *ppClientSite = m_pControl->m_pClientSite;
    // The caller gets its own reference, as COM out parameters require.
    if (*ppClientSite != nullptr)
        (*ppClientSite)->AddRef();
    return S_OK;
}

STDMETHODIMP COleControlInterfaces::SetHostNames(LPCOLESTR, LPCOLESTR)
{
    return S_OK;
}

STDMETHODIMP COleControlInterfaces::Close(DWORD dwSaveOption)
{
    CL_CONTROL_ENTRY();
    return AfxOleGuard([&]() -> HRESULT {
        // Saves only for SAVEIFDIRTY or PROMPTSAVE when the control is modified and has a site;
        // NOSAVE goes straight to deactivation.
        if ((dwSaveOption == OLECLOSE_SAVEIFDIRTY || dwSaveOption == OLECLOSE_PROMPTSAVE) &&
            m_pControl->IsModified() && m_pControl->m_pClientSite != nullptr)
            m_pControl->m_pClientSite->SaveObject();
        // Deactivation comes before the close notice, and its result is what Close returns.
        HRESULT hr = m_pControl->OnInPlaceDeactivate();
        if (m_pControl->m_pOleAdviseHolder != nullptr)
            m_pControl->m_pOleAdviseHolder->SendOnClose();
        return hr;
    });
}

STDMETHODIMP COleControlInterfaces::SetMoniker(DWORD, IMoniker*)
{
    return E_NOTIMPL;
}

STDMETHODIMP COleControlInterfaces::GetMoniker(DWORD, DWORD, IMoniker** ppmk)
{
    if (ppmk != nullptr)
        *ppmk = nullptr;
    return E_NOTIMPL;
}

STDMETHODIMP COleControlInterfaces::InitFromData(IDataObject*, BOOL, DWORD)
{
    return E_NOTIMPL;
}

STDMETHODIMP COleControlInterfaces::GetClipboardData(DWORD, IDataObject** ppDataObject)
{
    if (ppDataObject != nullptr)
        *ppDataObject = nullptr;
    return E_NOTIMPL;
}

STDMETHODIMP COleControlInterfaces::DoVerb(LONG iVerb, LPMSG lpmsg, IOleClientSite* pActiveSite, LONG, HWND hwndParent,
                                           LPCRECT lprcPosRect)
{
    CL_CONTROL_ENTRY();
    return AfxOleGuard([&]() -> HRESULT {
        // A container may name the site only here.
        if (m_pControl->m_pClientSite == nullptr && pActiveSite != nullptr)
            m_pControl->SetClientSite(pActiveSite);
        // Initialized before any verb, so an activated control never shows unset properties.
        m_pControl->EnsureInitialized();
        return m_pControl->DoVerb(iVerb, lpmsg, hwndParent, lprcPosRect);
    });
}

// The verbs DoVerb answers, as registration writes them.
STDMETHODIMP COleControlInterfaces::EnumVerbs(IEnumOLEVERB** ppEnumOleVerb)
{
    if (ppEnumOleVerb == nullptr)
        return E_POINTER;
    *ppEnumOleVerb = nullptr;
    CL_CONTROL_ENTRY();
    return AfxOleGuard([&] { return AfxCreateEnumVerbs(AfxControlVerbs(AfxGetResourceHandle()), ppEnumOleVerb); });
}

STDMETHODIMP COleControlInterfaces::Update()
{
    return S_OK;
}

STDMETHODIMP COleControlInterfaces::IsUpToDate()
{
    return S_OK;
}

STDMETHODIMP COleControlInterfaces::GetUserClassID(CLSID* pClsid)
{
    if (pClsid == nullptr)
        return E_POINTER;
    CL_CONTROL_ENTRY();
    return m_pControl->GetClassID(pClsid);
}

STDMETHODIMP COleControlInterfaces::GetUserType(DWORD, LPOLESTR* pszUserType)
{
    if (pszUserType == nullptr)
        return E_POINTER;
    *pszUserType = nullptr;
    CL_CONTROL_ENTRY();
    const std::wstring name = AfxLoadStringW(AfxGetResourceHandle(), m_pControl->GetUserTypeNameID());
    // An empty name answers OLE_S_USEREG, which tells the caller to take the name from the
    // registry.
    if (name.empty())
        return OLE_S_USEREG;
    *pszUserType = static_cast<LPOLESTR>(::CoTaskMemAlloc((name.size() + 1) * sizeof(WCHAR)));
    if (*pszUserType == nullptr)
        return E_OUTOFMEMORY;
    std::memcpy(*pszUserType, name.c_str(), (name.size() + 1) * sizeof(WCHAR));
    return S_OK;
}

STDMETHODIMP COleControlInterfaces::SetExtent(DWORD dwDrawAspect, SIZEL* psizel)
{
    if (psizel == nullptr)
        return E_POINTER;
    if (dwDrawAspect != DVASPECT_CONTENT)
        return DV_E_DVASPECT;
    CL_CONTROL_ENTRY();
    return AfxOleGuard([&]() -> HRESULT {
        // The HIMETRIC size is stored as given and no window is resized here; a veto from
        // OnSetExtent returns E_FAIL.
        if (!m_pControl->OnSetExtent(psizel))
            return E_FAIL;
        m_pControl->m_sizeExtent = *psizel;
        return S_OK;
    });
}

STDMETHODIMP COleControlInterfaces::GetExtent(DWORD dwDrawAspect, SIZEL* psizel)
{
    if (psizel == nullptr)
        return E_POINTER;
    if (dwDrawAspect != DVASPECT_CONTENT)
        return DV_E_DVASPECT;
    *psizel = m_pControl->m_sizeExtent;
    return S_OK;
}

STDMETHODIMP COleControlInterfaces::Advise(IAdviseSink* pAdvSink, DWORD* pdwConnection)
{
    // The holder is created on the first Advise and released in the control's destructor.
    if (m_pControl->m_pOleAdviseHolder == nullptr && FAILED(::CreateOleAdviseHolder(&m_pControl->m_pOleAdviseHolder)))
        return E_OUTOFMEMORY;
    return m_pControl->m_pOleAdviseHolder->Advise(pAdvSink, pdwConnection);
}

STDMETHODIMP COleControlInterfaces::Unadvise(DWORD dwConnection)
{
    if (m_pControl->m_pOleAdviseHolder == nullptr)
        return OLE_E_NOCONNECTION;
    return m_pControl->m_pOleAdviseHolder->Unadvise(dwConnection);
}

STDMETHODIMP COleControlInterfaces::EnumAdvise(IEnumSTATDATA** ppenumAdvise)
{
    if (ppenumAdvise == nullptr)
        return E_POINTER;
    *ppenumAdvise = nullptr;
    // No holder means Advise was never called.
    if (m_pControl->m_pOleAdviseHolder == nullptr)
        return E_FAIL;
    return m_pControl->m_pOleAdviseHolder->EnumAdvise(ppenumAdvise);
}

STDMETHODIMP COleControlInterfaces::GetMiscStatus(DWORD dwAspect, DWORD* pdwStatus)
{
    if (pdwStatus == nullptr)
        return E_POINTER;
    *pdwStatus = 0;
    if (dwAspect != DVASPECT_CONTENT)
        return DV_E_DVASPECT;
    CL_CONTROL_ENTRY();
    *pdwStatus = m_pControl->GetMiscStatus();
    return S_OK;
}

STDMETHODIMP COleControlInterfaces::SetColorScheme(LOGPALETTE*)
{
    return E_NOTIMPL;
}

// IOleWindow, IOleInPlaceObject, IOleInPlaceActiveObject

STDMETHODIMP COleControlInterfaces::GetWindow(HWND* phwnd)
{
    if (phwnd == nullptr)
        return E_POINTER;
    *phwnd = m_pControl->m_hWnd;
    // A control without a window, or one not yet active, returns a null window with E_FAIL.
    return *phwnd != nullptr ? S_OK : E_FAIL;
}

STDMETHODIMP COleControlInterfaces::ContextSensitiveHelp(BOOL)
{
    return E_NOTIMPL;
}

STDMETHODIMP COleControlInterfaces::InPlaceDeactivate()
{
    CL_CONTROL_ENTRY();
    return AfxOleGuard([&] { return m_pControl->OnInPlaceDeactivate(); });
}

STDMETHODIMP COleControlInterfaces::UIDeactivate()
{
    CL_CONTROL_ENTRY();
    return AfxOleGuard([&] { return m_pControl->OnUIDeactivate(); });
}

STDMETHODIMP COleControlInterfaces::SetObjectRects(LPCRECT lprcPosRect, LPCRECT lprcClipRect)
{
    if (lprcPosRect == nullptr)
        return E_POINTER;
    CL_CONTROL_ENTRY();
    return AfxOleGuard([&] { return m_pControl->SetObjectRects(lprcPosRect, lprcClipRect); });
}

STDMETHODIMP COleControlInterfaces::ReactivateAndUndo()
{
    return INPLACE_E_NOTUNDOABLE;
}

// The container's message loop hands its messages over first: the control's windows
// see them in PreTranslateMessage, as in a program's own loop.
STDMETHODIMP COleControlInterfaces::TranslateAccelerator(LPMSG lpmsg)
{
    // S_FALSE tells the container the message was not used, so it goes on handling it.
    if (lpmsg == nullptr || m_pControl->m_hWnd == nullptr)
        return S_FALSE;
    CL_CONTROL_ENTRY();
    return AfxOleGuard([&]() -> HRESULT {
        return CWnd::WalkPreTranslateTree(m_pControl->m_hWnd, lpmsg) ? S_OK : S_FALSE;
    });
}

STDMETHODIMP COleControlInterfaces::OnFrameWindowActivate(BOOL)
{
    return S_OK;
}

STDMETHODIMP COleControlInterfaces::OnDocWindowActivate(BOOL)
{
    return S_OK;
}

STDMETHODIMP COleControlInterfaces::ResizeBorder(LPCRECT, IOleInPlaceUIWindow*, BOOL)
{
    return S_OK;
}

STDMETHODIMP COleControlInterfaces::EnableModeless(BOOL)
{
    return S_OK;
}

// IOleControl

STDMETHODIMP COleControlInterfaces::GetControlInfo(CONTROLINFO* pCI)
{
    if (pCI == nullptr)
        return E_POINTER;
    // No accelerators or mnemonics are declared.
    pCI->cb = sizeof(CONTROLINFO);
    pCI->hAccel = nullptr;
    pCI->cAccel = 0;
    pCI->dwFlags = 0;
    return S_OK;
}

STDMETHODIMP COleControlInterfaces::OnMnemonic(MSG*)
{
    return E_NOTIMPL;
}

STDMETHODIMP COleControlInterfaces::OnAmbientPropertyChange(DISPID dispID)
{
    CL_CONTROL_ENTRY();
    return AfxOleGuard([&]() -> HRESULT {
        // The site answers from now on: it knows the new value.
        m_pControl->m_quickAmbients.bValid = FALSE;
        m_pControl->OnAmbientPropertyChange(dispID);
        return S_OK;
    });
}

STDMETHODIMP COleControlInterfaces::FreezeEvents(BOOL bFreeze)
{
    CL_CONTROL_ENTRY();
    return AfxOleGuard([&]() -> HRESULT {
        // A nesting count: freeze, freeze, thaw, thaw calls OnFreezeEvents(TRUE) once and
        // OnFreezeEvents(FALSE) once, and a thaw at 0 does nothing. While the count is above 0,
        // FireEventV drops events.
        int& n = m_pControl->m_nFreezeEvents;
        if (bFreeze)
            ++n;
        else if (n > 0)
            --n;
        // The control hears only of the first freeze and the last thaw.
        if ((bFreeze && n == 1) || (!bFreeze && n == 0))
            m_pControl->OnFreezeEvents(bFreeze);
        return S_OK;
    });
}

// IViewObject2

STDMETHODIMP COleControlInterfaces::Draw(DWORD dwDrawAspect, LONG, void*, DVTARGETDEVICE*, HDC, HDC hdcDraw,
                                         LPCRECTL lprcBounds, LPCRECTL, BOOL(STDMETHODCALLTYPE*)(ULONG_PTR),
                                         ULONG_PTR)
{
    if (dwDrawAspect != DVASPECT_CONTENT)
        return DV_E_DVASPECT;
    if (hdcDraw == nullptr || lprcBounds == nullptr)
        return E_INVALIDARG;
    CL_CONTROL_ENTRY();
    return AfxOleGuard([&]() -> HRESULT {
        // The container's bounds are in the coordinates of its DC and serve as both rectangles for
        // OnDraw.
        CRect rcBounds(lprcBounds->left, lprcBounds->top, lprcBounds->right, lprcBounds->bottom);
        CDC dc;
        // The DC is borrowed: Detach before dc goes out of scope keeps the container's DC from
        // being deleted, and SaveDC and RestoreDC undo any changes OnDraw made to it.
        dc.Attach(hdcDraw);
        const int saved = dc.SaveDC();
        // Metafile DCs go to OnDrawMetafile; every other device goes to OnDraw.
        if (::GetDeviceCaps(hdcDraw, TECHNOLOGY) == DT_METAFILE)
            m_pControl->OnDrawMetafile(&dc, rcBounds);
        else
            m_pControl->OnDraw(&dc, rcBounds, rcBounds);
        dc.RestoreDC(saved);
        dc.Detach();
        return S_OK;
    });
}

STDMETHODIMP COleControlInterfaces::GetColorSet(DWORD, LONG, void*, DVTARGETDEVICE*, HDC, LOGPALETTE** ppColorSet)
{
    if (ppColorSet != nullptr)
        *ppColorSet = nullptr;
    // S_FALSE means the control has no color set.
    return S_FALSE;
}

STDMETHODIMP COleControlInterfaces::Freeze(DWORD, LONG, void*, DWORD*)
{
    return E_NOTIMPL;
}

STDMETHODIMP COleControlInterfaces::Unfreeze(DWORD)
{
    return E_NOTIMPL;
}

STDMETHODIMP COleControlInterfaces::SetAdvise(DWORD aspects, DWORD advf, IAdviseSink* pAdvSink)
{
    // The new sink gets its reference before the old one is released, so passing the same sink
    // again keeps it alive; a null sink clears the slot. Only one view sink is held.
    if (pAdvSink != nullptr)
        pAdvSink->AddRef();
    if (m_pControl->m_pViewAdviseSink != nullptr)
        m_pControl->m_pViewAdviseSink->Release();
    m_pControl->m_pViewAdviseSink = pAdvSink;
    m_pControl->m_dwViewAdviseAspects = aspects;
    m_pControl->m_dwViewAdviseFlags = advf;
    return S_OK;
}

STDMETHODIMP COleControlInterfaces::GetAdvise(DWORD* pAspects, DWORD* pAdvf, IAdviseSink** ppAdvSink)
{
    if (pAspects != nullptr)
        *pAspects = m_pControl->m_dwViewAdviseAspects;
    if (pAdvf != nullptr)
        *pAdvf = m_pControl->m_dwViewAdviseFlags;
    if (ppAdvSink != nullptr) {
        *ppAdvSink = m_pControl->m_pViewAdviseSink;
        if (*ppAdvSink != nullptr)
            (*ppAdvSink)->AddRef();
    }
    return S_OK;
}

STDMETHODIMP COleControlInterfaces::GetExtent(DWORD dwDrawAspect, LONG, DVTARGETDEVICE*, LPSIZEL lpsizel)
{
    // The extent does not depend on the target device.
    return GetExtent(dwDrawAspect, lpsizel);
}

// IPersistStreamInit, IPersistPropertyBag

STDMETHODIMP COleControlInterfaces::GetClassID(CLSID* pClassID)
{
    if (pClassID == nullptr)
        return E_POINTER;
    CL_CONTROL_ENTRY();
    return m_pControl->GetClassID(pClassID);
}

STDMETHODIMP COleControlInterfaces::IsDirty()
{
    return m_pControl->IsModified() ? S_OK : S_FALSE;
}

void COleControlInterfaces::ResetProperties()
{
    // Marking the control initialized first keeps EnsureInitialized from running a second reset
    // afterwards.
    m_pControl->m_bInitialized = TRUE;
    m_pControl->OnResetState();
    m_pControl->SetModifiedFlag(FALSE);
}

HRESULT COleControlInterfaces::LoadProperties(IStream* pStm)
{
    std::vector<BYTE> data;
    // The whole stream is read into memory first; a read failure returns before any property
    // changes.
    HRESULT hr = CStreamPropExchange::ReadFrom(pStm, data);
    if (FAILED(hr))
        return hr;
    CStreamPropExchange px(data.data(), data.size());
    // Set before the exchange, so nothing called from within it triggers a reset over values being
    // loaded.
    m_pControl->m_bInitialized = TRUE;
    m_pControl->DoPropExchange(&px);
    // A stream that ends inside the exchange belongs to another control or version:
    // the properties go back to their defaults rather than stay half loaded.
    if (px.HasFailed()) {
        ResetProperties();
        return STG_E_READFAULT;
    }
    // Freshly loaded properties count as unmodified.
    m_pControl->SetModifiedFlag(FALSE);
    return S_OK;
}

HRESULT COleControlInterfaces::SaveProperties(IStream* pStm)
{
    // Initialized before saving, so a control that was never loaded writes its defaults.
    m_pControl->EnsureInitialized();
    CStreamPropExchange px;
    m_pControl->DoPropExchange(&px);
    // On failure nothing is written to the stream.
    if (px.HasFailed())
        return E_FAIL;
    return px.WriteTo(pStm);
}

STDMETHODIMP COleControlInterfaces::InitNew()
{
    CL_CONTROL_ENTRY();
    return AfxOleGuard([&]() -> HRESULT {
        ResetProperties();
        return S_OK;
    });
}

STDMETHODIMP COleControlInterfaces::Load(LPSTREAM pStm)
{
    if (pStm == nullptr)
        return E_POINTER;
    CL_CONTROL_ENTRY();
    return AfxOleGuard([&] { return LoadProperties(pStm); });
}

STDMETHODIMP COleControlInterfaces::Save(LPSTREAM pStm, BOOL fClearDirty)
{
    if (pStm == nullptr)
        return E_POINTER;
    CL_CONTROL_ENTRY();
    return AfxOleGuard([&]() -> HRESULT {
        HRESULT hr = SaveProperties(pStm);
        if (SUCCEEDED(hr) && fClearDirty)
            m_pControl->SetModifiedFlag(FALSE);
        return hr;
    });
}

STDMETHODIMP COleControlInterfaces::GetSizeMax(ULARGE_INTEGER* pCbSize)
{
    if (pCbSize == nullptr)
        return E_POINTER;
    CL_CONTROL_ENTRY();
    return AfxOleGuard([&]() -> HRESULT {
        m_pControl->EnsureInitialized();
        CStreamPropExchange px;
        m_pControl->DoPropExchange(&px);
        // The size comes from running a full save exchange into memory, plus one DWORD: 40 bytes
        // of data give 44.
        pCbSize->QuadPart = sizeof(DWORD) + px.GetData().size();
        return S_OK;
    });
}

STDMETHODIMP COleControlInterfaces::Load(IPropertyBag* pPropBag, IErrorLog* pErrorLog)
{
    if (pPropBag == nullptr)
        return E_POINTER;
    CL_CONTROL_ENTRY();
    return AfxOleGuard([&]() -> HRESULT {
        CPropBagPropExchange px(pPropBag, pErrorLog, TRUE);
        // Set before the exchange, as in the stream load.
        m_pControl->m_bInitialized = TRUE;
        m_pControl->DoPropExchange(&px);
        m_pControl->SetModifiedFlag(FALSE);
        return S_OK;
    });
}

STDMETHODIMP COleControlInterfaces::Save(IPropertyBag* pPropBag, BOOL fClearDirty, BOOL fSaveAllProperties)
{
    if (pPropBag == nullptr)
        return E_POINTER;
    CL_CONTROL_ENTRY();
    return AfxOleGuard([&]() -> HRESULT {
        m_pControl->EnsureInitialized();
        // fSaveAllProperties is handed to the exchange unchanged.
        CPropBagPropExchange px(pPropBag, nullptr, FALSE, fSaveAllProperties);
        m_pControl->DoPropExchange(&px);
        if (px.HasFailed())
            return E_FAIL;
        if (fClearDirty)
            m_pControl->SetModifiedFlag(FALSE);
        return S_OK;
    });
}

// IProvideClassInfo2

STDMETHODIMP COleControlInterfaces::GetClassInfo(ITypeInfo** ppTI)
{
    if (ppTI == nullptr)
        return E_POINTER;
    *ppTI = nullptr;
    CL_CONTROL_ENTRY();
    return AfxOleGuard([&]() -> HRESULT {
        CLSID clsid;
        HRESULT hr = m_pControl->GetClassID(&clsid);
        if (FAILED(hr))
            return hr;
        // The class's type info is looked up by CLSID in the user's default locale.
        return m_pControl->GetTypeInfoOfGuid(LOCALE_USER_DEFAULT, clsid, ppTI);
    });
}

STDMETHODIMP COleControlInterfaces::GetGUID(DWORD dwGuidKind, GUID* pGUID)
{
    if (pGUID == nullptr)
        return E_POINTER;
    *pGUID = GUID_NULL;
    // Only the default source dispinterface kind is answered, with the events IID set by
    // InitializeIIDs.
    if (dwGuidKind != GUIDKIND_DEFAULT_SOURCE_DISP_IID)
        return E_INVALIDARG;
    if (m_pControl->m_piidEvents == nullptr)
        return E_UNEXPECTED;
    *pGUID = *m_pControl->m_piidEvents;
    return S_OK;
}

// IConnectionPointContainer

STDMETHODIMP COleControlInterfaces::EnumConnectionPoints(IEnumConnectionPoints** ppEnum)
{
    if (ppEnum == nullptr)
        return E_POINTER;
    *ppEnum = nullptr;
    std::vector<IConnectionPoint*> points;
    // The event point is listed only once it has an IID; the notify point is always listed.
    if (m_eventPoint.HasIID())
        points.push_back(&m_eventPoint);
    points.push_back(&m_notifyPoint);
    return AfxCreateEnumConnectionPoints(points, ppEnum);
}

STDMETHODIMP COleControlInterfaces::FindConnectionPoint(REFIID riid, IConnectionPoint** ppCP)
{
    if (ppCP == nullptr)
        return E_POINTER;
    *ppCP = nullptr;
    CLConnectionPoint* pPoint = nullptr;
    if (m_eventPoint.HasIID() && riid == m_eventPoint.GetIID())
        pPoint = &m_eventPoint;
    else if (riid == IID_IPropertyNotifySink)
        pPoint = &m_notifyPoint;
    if (pPoint == nullptr)
        return CONNECT_E_NOCONNECTION;
    // The caller gets its own reference to the point.
    pPoint->AddRef();
    *ppCP = pPoint;
    return S_OK;
}

// ISpecifyPropertyPages

STDMETHODIMP COleControlInterfaces::GetPages(CAUUID* pPages)
{
    if (pPages == nullptr)
        return E_POINTER;
    pPages->cElems = 0;
    pPages->pElems = nullptr;
    CL_CONTROL_ENTRY();
    return AfxOleGuard([&]() -> HRESULT {
        ULONG n = 0;
        LPCLSID pIDs = m_pControl->GetPropPageIDs(n);
        // Zero pages, or no array, answers S_OK with the empty counted array set above.
        if (n == 0 || pIDs == nullptr)
            return S_OK;
        // The caller frees this with CoTaskMemFree; it is a copy, and the control's own array is
        // not handed out.
        pPages->pElems = static_cast<GUID*>(::CoTaskMemAlloc(n * sizeof(GUID)));
        if (pPages->pElems == nullptr)
            return E_OUTOFMEMORY;
        std::memcpy(pPages->pElems, pIDs, n * sizeof(GUID));
        pPages->cElems = n;
        return S_OK;
    });
}
