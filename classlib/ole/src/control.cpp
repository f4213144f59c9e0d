/*
 * Implements a control object that draws itself, keeps its size, persists its properties and fires
 * events to its container. Its COM interfaces live in a separate COleControlInterfaces object,
 * which the constructor creates with a back pointer and the destructor deletes. Sizes are stored
 * in HIMETRIC in m_sizeInitial and m_sizeExtent, and are converted to screen pixels each time they
 * are read. Loading, saving and resetting all go through DoPropExchange. EnsureInitialized runs
 * one reset exchange before first use. Events pack variable arguments into VARIANTs and invoke
 * each connected sink. Window mouse and key messages become stock events only when the event map
 * lists them.
 */
#include <vector>

#include "ctlcom.h"

IMPLEMENT_DYNAMIC(COleControl, CWnd)

BEGIN_MESSAGE_MAP(COleControl, CWnd)
    ON_WM_PAINT()
    ON_WM_LBUTTONDOWN()
    ON_WM_LBUTTONUP()
    ON_WM_LBUTTONDBLCLK()
    ON_WM_RBUTTONDOWN()
    ON_WM_RBUTTONUP()
    ON_WM_MOUSEMOVE()
    ON_WM_KEYDOWN()
    ON_WM_KEYUP()
    ON_WM_CHAR()
END_MESSAGE_MAP()

const AFX_DISPMAP* COleControl::GetThisDispatchMap()
{
    // The base map holds only a terminator entry and no parent map, so a lookup through it finds
    // no member.
    static const AFX_DISPMAP_ENTRY entries[] = {{nullptr, 0, 0, VT_EMPTY, nullptr, nullptr, nullptr}};
    static const AFX_DISPMAP dispatchMap = {nullptr, &entries[0]};
    return &dispatchMap;
}

const AFX_DISPMAP* COleControl::GetDispatchMap() const
{
    return GetThisDispatchMap();
}

const AFX_EVENTMAP* COleControl::GetThisEventMap()
{
    // With only a terminator here, HasEvent is false for every DISPID, so no stock event fires
    // unless GetEventMap returns a map that lists it.
    static const AFX_EVENTMAP_ENTRY entries[] = {{nullptr, 0, nullptr}};
    static const AFX_EVENTMAP eventMap = {nullptr, &entries[0]};
    return &eventMap;
}

const AFX_EVENTMAP* COleControl::GetEventMap() const
{
    return GetThisEventMap();
}

// m_pInterfaces carries all COM interfaces and points back at this object; the module state is
// kept for AFX_MANAGE_STATE in OnFinalRelease.
COleControl::COleControl()
    : m_pInterfaces(new COleControlInterfaces(this)), m_pModuleState(AfxGetModuleState())
{
    // 100 x 50 pixels until the derived control says otherwise.
    m_sizeInitial.cx = PixelsToHimetricX(100);
    m_sizeInitial.cy = PixelsToHimetricY(50);
    // Current extent starts equal to the initial one, so a control that is never loaded or reset
    // still has a nonzero size.
    m_sizeExtent = m_sizeInitial;
}

COleControl::~COleControl()
{
    // The window is gone by now (OnFinalRelease); a control deleted without its last
    // release still must not leave a window that calls into a dead object.
    if (m_hWnd != nullptr)
        ::DestroyWindow(m_hWnd);
    // Sinks still connected to either connection point are dropped here, before the object that
    // holds both points is deleted at the end.
    m_pInterfaces->m_eventPoint.UnadviseAll();
    m_pInterfaces->m_notifyPoint.UnadviseAll();
    if (m_pViewAdviseSink != nullptr)
        m_pViewAdviseSink->Release();
    if (m_pOleAdviseHolder != nullptr)
        m_pOleAdviseHolder->Release();
    if (m_pInPlaceSite != nullptr)
        m_pInPlaceSite->Release();
    if (m_pInPlaceFrame != nullptr)
        m_pInPlaceFrame->Release();
    if (m_pInPlaceDoc != nullptr)
        m_pInPlaceDoc->Release();
    if (m_pClientSite != nullptr)
        m_pClientSite->Release();
    HoldStorage(nullptr);
    // The type-library cache is locked once, on the first lookup in GetTypeInfoOfGuid, and
    // unlocked here once.
    if (m_pLockedCache != nullptr)
        m_pLockedCache->Unlock();
    // Deleted last, because the unadvise calls above go through its members.
    delete m_pInterfaces;
}

void COleControl::OnFinalRelease()
{
    AFX_MANAGE_STATE(m_pModuleState);
    // The window goes while the derived object is whole, so its OnDestroy runs.
    OnInPlaceDeactivate();
    // The site is detached while the object is still whole; after delete this, no member may be
    // touched.
    SetClientSite(nullptr);
    delete this;
}

LPVOID COleControl::GetInterface(REFIID iid)
{
    // A query for the control's own primary dispinterface gets the same IDispatch pointer as
    // IID_IDispatch; any other IID goes to Find, which yields null for IIDs it does not know.
    if (m_piidPrimary != nullptr && iid == *m_piidPrimary)
        return static_cast<IDispatch*>(m_pInterfaces);
    return m_pInterfaces->Find(iid);
}

// Until this passes a non-null events IID, the event connection point has no IID, and the
// connection-point container neither lists nor finds it.
void COleControl::InitializeIIDs(const IID* piidPrimary, const IID* piidEvents)
{
    m_piidPrimary = piidPrimary;
    m_piidEvents = piidEvents;
    m_pInterfaces->m_eventPoint.SetIID(piidEvents);
}

// Sets both sizes, so ExchangeExtent uses this size as its default and as its fallback for a
// stored size of zero.
void COleControl::SetInitialSize(int cx, int cy)
{
    m_sizeInitial.cx = PixelsToHimetricX(cx);
    m_sizeInitial.cy = PixelsToHimetricY(cy);
    m_sizeExtent = m_sizeInitial;
}

namespace {

// Falls back to 96 when no screen DC is available or the device reports a non-positive value, so
// the conversions below never divide by zero.
int ScreenPixelsPerInch(int nIndex)
{
    HDC hdc = ::GetDC(nullptr);
    int n = hdc != nullptr ? ::GetDeviceCaps(hdc, nIndex) : 96;
    if (hdc != nullptr)
        ::ReleaseDC(nullptr, hdc);
    return n > 0 ? n : 96;
}

} // namespace

// 2540 HIMETRIC units make an inch.
int COleControl::PixelsToHimetricX(int cx) const
{
    // MulDiv rounds: 100 pixels at 96 per inch gives 254000 / 96 = 2645.83, stored as 2646; 50
    // pixels gives 1323.
    return ::MulDiv(cx, 2540, ScreenPixelsPerInch(LOGPIXELSX));
}

int COleControl::PixelsToHimetricY(int cy) const
{
    return ::MulDiv(cy, 2540, ScreenPixelsPerInch(LOGPIXELSY));
}

int COleControl::HimetricToPixelsX(int cx) const
{
    // The reverse of the above: 2646 at 96 per inch gives 100.006, rounded to 100, so a round trip
    // at the same resolution returns the starting pixel count.
    return ::MulDiv(cx, ScreenPixelsPerInch(LOGPIXELSX), 2540);
}

int COleControl::HimetricToPixelsY(int cy) const
{
    return ::MulDiv(cy, ScreenPixelsPerInch(LOGPIXELSY), 2540);
}

void COleControl::GetControlSize(int* pcx, int* pcy) const
{
    // With a window, its screen rectangle, border included, is the size; otherwise the stored
    // extent is converted.
    if (m_hWnd != nullptr) {
        RECT rc;
        ::GetWindowRect(m_hWnd, &rc);
        *pcx = rc.right - rc.left;
        *pcy = rc.bottom - rc.top;
        return;
    }
    *pcx = HimetricToPixelsX(m_sizeExtent.cx);
    *pcy = HimetricToPixelsY(m_sizeExtent.cy);
}

BOOL COleControl::SetControlSize(int cx, int cy)
{
    // OnSetExtent can refuse the size; then the extent and the container are left as they were and
    // FALSE is returned.
    SIZEL size = {PixelsToHimetricX(cx), PixelsToHimetricY(cy)};
    if (!OnSetExtent(&size))
        return FALSE;
    m_sizeExtent = size;
    // The container places the window; it hears of the new size first.
    if (m_pInPlaceSite != nullptr && m_hWnd != nullptr) {
        // Keeps the top-left of m_rcPos and applies the requested size: (10,20,110,70) with cx 200
        // and cy 40 becomes (10,20,210,60).
        RECT rc = m_rcPos;
        rc.right = rc.left + cx;
        rc.bottom = rc.top + cy;
        m_pInPlaceSite->OnPosRectChange(&rc);
    }
    return TRUE;
}

void COleControl::GetClientRect(LPRECT lpRect) const
{
    if (m_hWnd != nullptr) {
        ::GetClientRect(m_hWnd, lpRect);
        return;
    }
    // Without a window, the rectangle sits at the origin with the extent's pixel size.
    int cx = 0, cy = 0;
    GetControlSize(&cx, &cy);
    ::SetRect(lpRect, 0, 0, cx, cy);
}

void COleControl::SetBorderStyle(short sBorderStyle)
{
    // Any nonzero style is stored as 1, so the style flag below is always either added or removed.
    m_sBorderStyle = sBorderStyle != 0 ? 1 : 0;
    if (m_hWnd != nullptr) {
        // SWP_FRAMECHANGED makes the non-client area be recomputed for the changed WS_BORDER, and
        // RDW_FRAME repaints it.
        ModifyStyle(m_sBorderStyle ? 0 : WS_BORDER, m_sBorderStyle ? WS_BORDER : 0, SWP_FRAMECHANGED);
        ::RedrawWindow(m_hWnd, nullptr, nullptr, RDW_INVALIDATE | RDW_FRAME | RDW_ERASE);
    }
}

void COleControl::InvalidateControl(LPCRECT lpRect, BOOL bErase)
{
    if (m_hWnd != nullptr) {
        ::InvalidateRect(m_hWnd, lpRect, bErase);
        return;
    }
    // A control without a window asks the container to redraw through the view sink; lpRect and
    // bErase are not used then, and with no sink nothing happens.
    if (m_pViewAdviseSink != nullptr)
        m_pViewAdviseSink->OnViewChange(DVASPECT_CONTENT, -1);
}

// Draws nothing. OnPaint calls it with the client and paint rectangles, and IViewObject Draw calls
// it with the container's bounds as both.
void COleControl::OnDraw(CDC*, const CRect&, const CRect&)
{
}

void COleControl::OnDrawMetafile(CDC* pDC, const CRect& rcBounds)
{
    // Default metafile drawing reuses OnDraw, with the bounds as both rectangles.
    OnDraw(pDC, rcBounds, rcBounds);
}

void COleControl::OnPaint()
{
    CPaintDC dc(this);
    CRect rcClient;
    ::GetClientRect(m_hWnd, &rcClient);
    // The third rectangle is the invalid area from BeginPaint; CPaintDC ends the paint when it
    // goes out of scope.
    OnDraw(&dc, rcClient, CRect(dc.m_ps.rcPaint));
}

void COleControl::DoPropExchange(CPropExchange* pPX)
{
    // The base class persists only the extent.
    ExchangeExtent(pPX);
}

BOOL COleControl::ExchangeVersion(CPropExchange* pPX, DWORD dwVersionDefault, BOOL bConvert)
{
    // The loaded version lands in m_dwVersionLoaded; the default and the convert flag pass through
    // unchanged.
    return pPX->ExchangeVersion(m_dwVersionLoaded, dwVersionDefault, bConvert);
}

BOOL COleControl::ExchangeExtent(CPropExchange* pPX)
{
    // Works on copies, and only loading writes them back, so saving or a failed read never writes
    // directly into m_sizeExtent.
    long cx = m_sizeExtent.cx, cy = m_sizeExtent.cy;
    BOOL ok = PX_Long(pPX, "_ExtentX", cx, m_sizeInitial.cx);
    // PX_Long runs before the && test, so Y is exchanged even when X failed; ok is FALSE if either
    // failed.
    ok = PX_Long(pPX, "_ExtentY", cy, m_sizeInitial.cy) && ok;
    if (pPX->IsLoading()) {
        // A stored size of nothing would leave the control invisible: the initial one serves.
        m_sizeExtent.cx = cx > 0 ? cx : m_sizeInitial.cx;
        // A stored 0 x 1323 loads as 2646 x 1323 when the initial size is 100 x 50 pixels at 96
        // per inch.
        m_sizeExtent.cy = cy > 0 ? cy : m_sizeInitial.cy;
    }
    return ok;
}

void COleControl::OnResetState()
{
    CResetPropExchange px;
    // The same DoPropExchange used for load and save, driven by a reset exchange object.
    DoPropExchange(&px);
}

void COleControl::EnsureInitialized()
{
    if (m_bInitialized)
        return;
    // The flag is set before the reset, so a call back into this method during the reset returns
    // at once. The load paths set the flag themselves, so loaded values are not reset afterwards.
    m_bInitialized = TRUE;
    OnResetState();
}

void COleControl::BoundPropertyChanged(DISPID dispid)
{
    // Each sink from GetSinks carries a reference, which is released after its call.
    for (IUnknown* pSink : m_pInterfaces->m_notifyPoint.GetSinks()) {
        static_cast<IPropertyNotifySink*>(pSink)->OnChanged(dispid);
        pSink->Release();
    }
}

BOOL COleControl::BoundPropertyRequestEdit(DISPID dispid)
{
    BOOL bAllowed = TRUE;
    // Once one sink answers anything other than S_OK, S_FALSE included, the rest are not asked but
    // are still released. With no sinks the edit is allowed.
    for (IUnknown* pSink : m_pInterfaces->m_notifyPoint.GetSinks()) {
        if (bAllowed && static_cast<IPropertyNotifySink*>(pSink)->OnRequestEdit(dispid) != S_OK)
            bAllowed = FALSE;
        pSink->Release();
    }
    return bAllowed;
}

void COleControl::ThrowError(SCODE sc, LPCTSTR pszDescription, UINT nHelpID)
{
    // Thrown as a heap pointer, with the application name as its source.
    auto* e = new COleDispatchException(sc, pszDescription, nHelpID);
    e->m_strSource = AfxGetAppName();
    throw e;
}

void COleControl::ThrowError(SCODE sc, UINT nDescriptionID, UINT nHelpID)
{
    CString description;
    description.LoadString(nDescriptionID);
    // A help ID of (UINT)-1 means the help ID equals the description ID: description 1001 gives
    // help 1001.
    ThrowError(sc, description, nHelpID == static_cast<UINT>(-1) ? nDescriptionID : nHelpID);
}

void COleControl::SetNotSupported()
{
    ThrowError(CTL_E_SETNOTSUPPORTED);
}

void COleControl::GetNotSupported()
{
    ThrowError(CTL_E_GETNOTSUPPORTED);
}

BOOL COleControl::GetAmbientProperty(DISPID dispid, VARTYPE vtProp, void* pvProp)
{
    VARIANT value;
    ::VariantInit(&value);
    HRESULT hr = E_FAIL;
    // Ambients already held by the control come first and are converted in place; otherwise the
    // site is asked through its IDispatch.
    if (GetQuickAmbient(dispid, &value)) {
        hr = ::VariantChangeType(&value, &value, 0, vtProp);
    } else {
        IDispatch* pAmbient = nullptr;
        // With no site, or a site without IDispatch, FALSE is returned and *pvProp is left as it
        // was, which the Ambient helpers rely on for their defaults.
        if (m_pClientSite == nullptr ||
            FAILED(m_pClientSite->QueryInterface(IID_IDispatch, reinterpret_cast<void**>(&pAmbient))) ||
            pAmbient == nullptr)
            return FALSE;
        hr = AfxGetDispProperty(pAmbient, dispid, vtProp, &value);
        pAmbient->Release();
    }
    // On a failed fetch or conversion, the && skips AfxVariantToProp, so *pvProp again keeps its
    // caller's default.
    const BOOL ok = SUCCEEDED(hr) && AfxVariantToProp(vtProp, value, pvProp);
    ::VariantClear(&value);
    return ok;
}

// Each ambient starts at what a control assumes when the container does not say.
BOOL COleControl::AmbientUserMode()
{
    BOOL bUserMode = TRUE;
    GetAmbientProperty(DISPID_AMBIENT_USERMODE, VT_BOOL, &bUserMode);
    return bUserMode;
}

BOOL COleControl::AmbientUIDead()
{
    BOOL bUIDead = FALSE;
    GetAmbientProperty(DISPID_AMBIENT_UIDEAD, VT_BOOL, &bUIDead);
    return bUIDead;
}

OLE_COLOR COleControl::AmbientBackColor()
{
    // A set high bit makes an OLE_COLOR name a system color, here COLOR_WINDOW.
    ULONG color = 0x80000000 | COLOR_WINDOW;
    GetAmbientProperty(DISPID_AMBIENT_BACKCOLOR, VT_UI4, &color);
    return color;
}

OLE_COLOR COleControl::AmbientForeColor()
{
    ULONG color = 0x80000000 | COLOR_WINDOWTEXT;
    GetAmbientProperty(DISPID_AMBIENT_FORECOLOR, VT_UI4, &color);
    return color;
}

CString COleControl::AmbientDisplayName()
{
    CString name;
    // Stays empty when the container gives no name.
    GetAmbientProperty(DISPID_AMBIENT_DISPLAYNAME, VT_BSTR, &name);
    return name;
}

LCID COleControl::AmbientLocaleID()
{
    long lcid = 0;
    // Unlike the other ambients, the fallback here is the user's default locale and not the
    // initial value.
    if (!GetAmbientProperty(DISPID_AMBIENT_LOCALEID, VT_I4, &lcid))
        return ::GetUserDefaultLCID();
    return static_cast<LCID>(lcid);
}

void COleControl::OnSetClientSite()
{
}

// Accepts any size; returning FALSE makes SetControlSize return FALSE and IOleObject SetExtent
// return E_FAIL.
BOOL COleControl::OnSetExtent(LPSIZEL)
{
    return TRUE;
}

void COleControl::OnAmbientPropertyChange(DISPID)
{
}

void COleControl::OnFreezeEvents(BOOL)
{
}

DWORD COleControl::GetMiscStatus()
{
    CLSID clsid;
    DWORD dwStatus = 0;
    // Reads the registry's status bits for the class's content aspect; with no class ID or no
    // registry entry it answers 0.
    if (SUCCEEDED(GetClassID(&clsid)) && SUCCEEDED(::OleRegGetMiscStatus(clsid, DVASPECT_CONTENT, &dwStatus)))
        return dwStatus;
    return 0;
}

UINT COleControl::GetUserTypeNameID()
{
    // GetUserType answers OLE_S_USEREG when the string loaded for this ID is empty.
    return 0;
}

LPCLSID COleControl::GetPropPageIDs(ULONG& cPropPages)
{
    // No pages: GetPages then returns an empty list with S_OK.
    cPropPages = 0;
    return nullptr;
}

UINT COleControl::GetTypeInfoCount()
{
    // With a count of 0, GetTypeInfo answers DISP_E_BADINDEX for any index.
    return 0;
}

HRESULT COleControl::GetTypeLib(LCID, LPTYPELIB* ppTypeLib)
{
    *ppTypeLib = nullptr;
    // With no library, GetTypeInfoOfGuid returns this failure unless the cache already holds the
    // type info.
    return TYPE_E_CANTLOADLIBRARY;
}

CTypeLibCache* COleControl::GetTypeLibCache()
{
    return nullptr;
}

HRESULT COleControl::GetTypeInfoOfGuid(LCID lcid, REFGUID guid, LPTYPEINFO* ppTypeInfo)
{
    *ppTypeInfo = nullptr;
    CTypeLibCache* pCache = GetTypeLibCache();
    if (pCache != nullptr) {
        // The cache is locked on first use and held until the destructor, no matter how many
        // lookups follow.
        if (m_pLockedCache == nullptr) {
            m_pLockedCache = pCache;
            pCache->Lock();
        }
        if (pCache->Lookup(lcid, guid, ppTypeInfo))
            return S_OK;
    }
    ITypeLib* pTypeLib = nullptr;
    HRESULT hr = GetTypeLib(lcid, &pTypeLib);
    if (FAILED(hr))
        return hr;
    hr = pTypeLib->GetTypeInfoOfGuid(guid, ppTypeInfo);
    // Only a type info that was found is cached, under the same locale and GUID used for the
    // lookup.
    if (SUCCEEDED(hr) && pCache != nullptr)
        pCache->Cache(lcid, pTypeLib, guid, *ppTypeInfo);
    pTypeLib->Release();
    return hr;
}

namespace {

// The arguments of one event, built from the parameter string and the variable
// arguments; by-reference booleans go through a VARIANT_BOOL that is copied back.
class CEventArgs
{
public:
    // pbParams is a zero-terminated byte string of VARTYPEs, each possibly marked with
    // CL_VTS_BYREF; arguments are read from argList in the same order.
    CEventArgs(const BYTE* pbParams, va_list argList)
    {
        size_t n = 0;
        while (pbParams != nullptr && pbParams[n] != 0)
            ++n;
        m_args.resize(n);
        m_bools.resize(n);
        m_boolTargets.assign(n, nullptr);
        // The last parameter is rgvarg[0].
        for (size_t i = 0; i < n; ++i) {
            // DISPPARAMS lists arguments right to left: with three parameters, parameter 0 goes to
            // slot 2 and parameter 2 to slot 0.
            VARIANT& v = m_args[n - 1 - i];
            ::VariantInit(&v);
            const BYTE vts = pbParams[i];
            const bool byRef = (vts & CL_VTS_BYREF) != 0;
            const VARTYPE vt = static_cast<VARTYPE>(vts & ~CL_VTS_BYREF);
            if (byRef) {
                v.vt = vt | VT_BYREF;
                if (vt == VT_BOOL) {
                    // A BOOL is int-sized, while a VARIANT_BOOL is a short using -1 for true, so
                    // the sink writes into m_bools[i] and CopyBack carries the result over; these
                    // vectors are indexed by parameter order, not by slot.
                    m_boolTargets[i] = va_arg(argList, BOOL*);
                    m_bools[i] = *m_boolTargets[i] ? VARIANT_TRUE : VARIANT_FALSE;
                    v.pboolVal = &m_bools[i];
                } else {
                    // Other by-reference arguments point straight at the caller's variable, such
                    // as the USHORT of the key events, so a sink writes to it directly.
                    v.byref = va_arg(argList, void*);
                }
                continue;
            }
            v.vt = vt;
            switch (vt) {
            case VT_I2:
                // Variable arguments promote short, char and BYTE to int and float to double, so
                // those wider types are read and then narrowed.
                v.iVal = static_cast<short>(va_arg(argList, int));
                break;
            case VT_BOOL:
                v.boolVal = va_arg(argList, int) ? VARIANT_TRUE : VARIANT_FALSE;
                break;
            case VT_UI1:
                v.bVal = static_cast<BYTE>(va_arg(argList, int));
                break;
            case VT_I4:
            case VT_ERROR:
                v.lVal = va_arg(argList, long);
                break;
            case VT_R4:
                v.fltVal = static_cast<float>(va_arg(argList, double));
                break;
            case VT_R8:
                v.dblVal = va_arg(argList, double);
                break;
            case VT_BSTR: {
                LPCSTR psz = va_arg(argList, LPCSTR);
                // A null string is sent as an empty BSTR; each BSTR is owned here and freed in the
                // destructor.
                v.bstrVal = CString(psz != nullptr ? psz : "").AllocSysString();
                break;
            }
            case VT_DISPATCH:
                v.pdispVal = va_arg(argList, IDispatch*);
                // The AddRef is balanced by the VariantClear in the destructor.
                if (v.pdispVal != nullptr)
                    v.pdispVal->AddRef();
                break;
            case VT_UNKNOWN:
                v.punkVal = va_arg(argList, IUnknown*);
                if (v.punkVal != nullptr)
                    v.punkVal->AddRef();
                break;
            case VT_VARIANT: {
                const VARIANT* pSrc = va_arg(argList, const VARIANT*);
                // vt was set to VT_VARIANT above, which is not a by-value type, and VariantCopy
                // clears its destination first; it is reset so that clear is harmless. A null
                // source stays empty.
                v.vt = VT_EMPTY;
                if (pSrc != nullptr)
                    ::VariantCopy(&v, const_cast<VARIANT*>(pSrc));
                break;
            }
            default:
                v.vt = VT_EMPTY;
                break;
            }
        }
    }
    // By-reference slots point at caller memory or at m_bools, which this object does not own, so
    // only by-value slots are cleared.
    ~CEventArgs()
    {
        for (size_t i = 0; i < m_args.size(); ++i)
            if (!(m_args[i].vt & VT_BYREF))
                ::VariantClear(&m_args[i]);
    }
    // No copies: the VARIANTs own BSTRs and references, and the by-reference bool slots point into
    // this object's m_bools.
    CEventArgs(const CEventArgs&) = delete;
    CEventArgs& operator=(const CEventArgs&) = delete;

    DISPPARAMS Params()
    {
        // Only positional arguments; no named ones.
        DISPPARAMS params = {m_args.empty() ? nullptr : m_args.data(), nullptr, static_cast<UINT>(m_args.size()), 0};
        return params;
    }
    void CopyBack()
    {
        // Any VARIANT_BOOL other than VARIANT_FALSE is written back as TRUE.
        for (size_t i = 0; i < m_boolTargets.size(); ++i)
            if (m_boolTargets[i] != nullptr)
                *m_boolTargets[i] = m_bools[i] != VARIANT_FALSE;
    }

private:
    std::vector<VARIANT> m_args;
    std::vector<VARIANT_BOOL> m_bools;
    std::vector<BOOL*> m_boolTargets;
};

} // namespace

void COleControl::FireEvent(DISPID dispid, const BYTE* pbParams, ...)
{
    va_list argList;
    va_start(argList, pbParams);
    FireEventV(dispid, pbParams, argList);
    va_end(argList);
}

void COleControl::FireEventV(DISPID dispid, const BYTE* pbParams, va_list argList)
{
    // Frozen events are dropped, not queued, and their arguments are never read.
    if (m_nFreezeEvents > 0)
        return;
    // A snapshot: each sink comes with a reference, released after its own call.
    std::vector<IUnknown*> sinks = m_pInterfaces->m_eventPoint.GetSinks();
    if (sinks.empty())
        return;
    // One argument set serves all sinks, so a by-reference value changed by one sink is what the
    // next sink sees.
    CEventArgs args(pbParams, argList);
    DISPPARAMS params = args.Params();
    // A sink may release the control while it handles the event.
    ExternalAddRef();
    for (IUnknown* pSink : sinks) {
        VARIANT result;
        ::VariantInit(&result);
        EXCEPINFO excepInfo = {};
        UINT argErr = 0;
        // The result, error info and HRESULT are discarded, so a failing sink does not stop the
        // others; excepInfo starts zeroed, so freeing its strings is harmless when the sink set
        // none.
        static_cast<IDispatch*>(pSink)->Invoke(dispid, IID_NULL, LOCALE_USER_DEFAULT, DISPATCH_METHOD, &params,
                                               &result, &excepInfo, &argErr);
        ::VariantClear(&result);
        ::SysFreeString(excepInfo.bstrSource);
        ::SysFreeString(excepInfo.bstrDescription);
        ::SysFreeString(excepInfo.bstrHelpFile);
        pSink->Release();
    }
    // Changed BOOLs reach the caller only after every sink has run.
    args.CopyBack();
    ExternalRelease();
}

void COleControl::FireClick()
{
    FireEvent(DISPID_CLICK, EVENT_PARAM(VTS_NONE));
}

void COleControl::FireDblClick()
{
    FireEvent(DISPID_DBLCLICK, EVENT_PARAM(VTS_NONE));
}

void COleControl::FireMouseDown(short nButton, short nShiftState, OLE_XPOS_PIXELS x, OLE_YPOS_PIXELS y)
{
    FireEvent(DISPID_MOUSEDOWN, EVENT_PARAM(CL_VTS_MOUSE), nButton, nShiftState, x, y);
}

void COleControl::FireMouseMove(short nButton, short nShiftState, OLE_XPOS_PIXELS x, OLE_YPOS_PIXELS y)
{
    FireEvent(DISPID_MOUSEMOVE, EVENT_PARAM(CL_VTS_MOUSE), nButton, nShiftState, x, y);
}

void COleControl::FireMouseUp(short nButton, short nShiftState, OLE_XPOS_PIXELS x, OLE_YPOS_PIXELS y)
{
    FireEvent(DISPID_MOUSEUP, EVENT_PARAM(CL_VTS_MOUSE), nButton, nShiftState, x, y);
}

void COleControl::FireKeyDown(USHORT* pnChar, short nShiftState)
{
    // The key code goes by pointer so a sink can change it.
    FireEvent(DISPID_KEYDOWN, EVENT_PARAM(VTS_PI2 VTS_I2), pnChar, nShiftState);
}

void COleControl::FireKeyPress(USHORT* pnChar)
{
    FireEvent(DISPID_KEYPRESS, EVENT_PARAM(VTS_PI2), pnChar);
}

void COleControl::FireKeyUp(USHORT* pnChar, short nShiftState)
{
    FireEvent(DISPID_KEYUP, EVENT_PARAM(VTS_PI2 VTS_I2), pnChar, nShiftState);
}

BOOL COleControl::HasEvent(DISPID dispid) const
{
    // Only events listed in the event map count; with the base map that is none.
    return AfxEventFindEntry(GetEventMap(), dispid) != nullptr;
}

namespace {

// The mouse events' Button and Shift arguments: the button of the message and the
// Shift (1), Ctrl (2) and Alt (4) keys.
short ShiftState()
{
    short n = 0;
    // A negative GetKeyState means the key is down; Ctrl and Alt held give 2 | 4 = 6.
    if (::GetKeyState(VK_SHIFT) < 0)
        n |= 1;
    if (::GetKeyState(VK_CONTROL) < 0)
        n |= 2;
    if (::GetKeyState(VK_MENU) < 0)
        n |= 4;
    return n;
}

short ButtonState(UINT nFlags)
{
    short n = 0;
    // Left and right held together give 3.
    if (nFlags & MK_LBUTTON)
        n |= 1;
    if (nFlags & MK_RBUTTON)
        n |= 2;
    if (nFlags & MK_MBUTTON)
        n |= 4;
    return n;
}

} // namespace

void COleControl::FireStockMouse(DISPID dispid, UINT nFlags, CPoint point)
{
    // Nothing is fired unless the event map lists this DISPID.
    if (!HasEvent(dispid))
        return;
    // Button and shift are widened to int and the client coordinates to long, matching what
    // CEventArgs reads for the mouse parameter string.
    FireEvent(dispid, EVENT_PARAM(CL_VTS_MOUSE), static_cast<int>(ButtonState(nFlags)), static_cast<int>(ShiftState()),
              static_cast<long>(point.x), static_cast<long>(point.y));
}

void COleControl::FireStockKey(DISPID dispid, UINT nChar)
{
    if (!HasEvent(dispid))
        return;
    // Keeps only the low 16 bits of the character or key code.
    USHORT ch = static_cast<USHORT>(nChar);
    if (dispid == DISPID_KEYPRESS)
        FireKeyPress(&ch);
    else if (dispid == DISPID_KEYDOWN)
        FireKeyDown(&ch, ShiftState());
    else
        FireKeyUp(&ch, ShiftState());
}

void COleControl::OnLButtonDown(UINT nFlags, CPoint point)
{
    // The message's own button is added to the flags. The default window procedure still gets the
    // message.
    FireStockMouse(DISPID_MOUSEDOWN, nFlags | MK_LBUTTON, point);
    Default();
}

void COleControl::OnLButtonUp(UINT nFlags, CPoint point)
{
    // On release, the flags no longer hold the button, so it is added back to report which one
    // went up.
    FireStockMouse(DISPID_MOUSEUP, nFlags | MK_LBUTTON, point);
    // A press and release inside the control makes a click.
    CRect rc;
    ::GetClientRect(m_hWnd, &rc);
    // point is in client coordinates, so a release outside the client area gives no click.
    if (rc.PtInRect(point) && HasEvent(DISPID_CLICK))
        FireClick();
    Default();
}

void COleControl::OnLButtonDblClk(UINT, CPoint)
{
    if (HasEvent(DISPID_DBLCLICK))
        FireDblClick();
    Default();
}

void COleControl::OnRButtonDown(UINT nFlags, CPoint point)
{
    FireStockMouse(DISPID_MOUSEDOWN, nFlags | MK_RBUTTON, point);
    Default();
}

void COleControl::OnRButtonUp(UINT nFlags, CPoint point)
{
    FireStockMouse(DISPID_MOUSEUP, nFlags | MK_RBUTTON, point);
    Default();
}

void COleControl::OnMouseMove(UINT nFlags, CPoint point)
{
    // Reports the buttons held during the move, which may be none.
    FireStockMouse(DISPID_MOUSEMOVE, nFlags, point);
    Default();
}

void COleControl::OnKeyDown(UINT nChar, UINT, UINT)
{
    FireStockKey(DISPID_KEYDOWN, nChar);
    Default();
}

void COleControl::OnKeyUp(UINT nChar, UINT, UINT)
{
    FireStockKey(DISPID_KEYUP, nChar);
    Default();
}

void COleControl::OnChar(UINT nChar, UINT, UINT)
{
    FireStockKey(DISPID_KEYPRESS, nChar);
    Default();
}
