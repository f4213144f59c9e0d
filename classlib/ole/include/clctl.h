// COleControl: an ActiveX control. One object is the window a container activates in
// place and the COM object the container holds: IDispatch driven by the dispatch map,
// events through connection points driven by the event map, persistence through
// DoPropExchange, and the OLE embedding interfaces.
#pragma once

// The class library first: it brings windows.h, which the OLE headers need.
#include "clgdi.h"

#include <ole2.h>
#include <olectl.h>
#include <ocidl.h>

#include "cldisp.h"
#include "clfactory.h"
#include "clpx.h"

class COleControlInterfaces;

// A class's type library and the type information looked up in it, shared by the
// class's objects while any of them lives.
class CTypeLibCache
{
public:
    CTypeLibCache() = default;
    ~CTypeLibCache();
    CTypeLibCache(const CTypeLibCache&) = delete;
    CTypeLibCache& operator=(const CTypeLibCache&) = delete;

    void Lock();
    // The last unlock releases the library.
    void Unlock();
    // The cached type information of guid for a library loaded for lcid.
    BOOL Lookup(LCID lcid, REFGUID guid, ITypeInfo** ppTypeInfo);
    void Cache(LCID lcid, ITypeLib* pTypeLib, REFGUID guid, ITypeInfo* pTypeInfo);

private:
    void Release();
    LONG m_cRef = 0;
    LCID m_lcid = 0;
    ITypeLib* m_pTypeLib = nullptr;
    struct Entry
    {
        GUID guid;
        ITypeInfo* pTypeInfo;
    };
    Entry m_entries[4] = {};
    int m_nEntries = 0;
};

// A registered type library for a locale. Registries that hold the library under
// another locale (0x409 only, say) still serve it: then come the locale's language,
// the neutral locale, the library's own locale as registered, and last the library
// embedded in hInstance's module (resource TYPELIB 1).
HRESULT AfxLoadTypeLib(REFGUID tlid, WORD wVerMajor, WORD wVerMinor, LCID lcid, HINSTANCE hInstance,
                       ITypeLib** ppTypeLib);

#define DECLARE_OLETYPELIB(class_name) \
protected: \
    CTypeLibCache* GetTypeLibCache() override; \
    HRESULT GetTypeLib(LCID lcid, LPTYPELIB* ppTypeLib) override; \
    UINT GetTypeInfoCount() override { return 1; } \
public:

#define IMPLEMENT_OLETYPELIB(class_name, tlid, wVerMajor, wVerMinor) \
    CTypeLibCache* class_name::GetTypeLibCache() \
    { \
        static CTypeLibCache cache; \
        return &cache; \
    } \
    HRESULT class_name::GetTypeLib(LCID lcid, LPTYPELIB* ppTypeLib) \
    { \
        return AfxLoadTypeLib(tlid, wVerMajor, wVerMinor, lcid, AfxGetInstanceHandle(), ppTypeLib); \
    }

// The control's display name (a string id) and its OLEMISC flags.
#define DECLARE_OLECTLTYPE(class_name) \
protected: \
    UINT GetUserTypeNameID() override; \
    DWORD GetMiscStatus() override; \
public:

#define IMPLEMENT_OLECTLTYPE(class_name, idsUserTypeName, dwOleMisc) \
    UINT class_name::GetUserTypeNameID() { return idsUserTypeName; } \
    DWORD class_name::GetMiscStatus() { return dwOleMisc; }

// The property pages the container shows for the control.
#define DECLARE_PROPPAGEIDS(class_name) \
protected: \
    LPCLSID GetPropPageIDs(ULONG& cPropPages) override; \
public:

#define BEGIN_PROPPAGEIDS(class_name, count) \
    static constexpr ULONG _nPropPageIDs_##class_name = count; \
    static const CLSID* const _rgPropPageIDs_##class_name[] = {
#define PROPPAGEID(clsid) &(clsid),
#define END_PROPPAGEIDS(class_name) \
    nullptr}; \
    LPCLSID class_name::GetPropPageIDs(ULONG& cPropPages) \
    { \
        constexpr ULONG n = sizeof(_rgPropPageIDs_##class_name) / sizeof(_rgPropPageIDs_##class_name[0]) - 1; \
        static_assert(n == _nPropPageIDs_##class_name, "the page count does not match the pages listed"); \
        static CLSID ids[n + 1]; \
        for (ULONG i = 0; i < n; ++i) \
            ids[i] = *_rgPropPageIDs_##class_name[i]; \
        cPropPages = n; \
        return ids; \
    }

// OLE verbs in the message map. A verb's handler is BOOL (LPMSG, HWND hWndParent, LPCRECT).
// ON_OLEVERB(AFX_IDS_VERB_PROPERTIES, ...) handles OLEIVERB_PROPERTIES; other verbs
// with a name are numbered from 1 in map order; ON_STDOLEVERB takes a verb number.
#define CL_WM_OLEVERB 0x10001u
struct CLOleVerbArgs
{
    LPMSG lpMsg;
    HWND hWndParent;
    LPCRECT lpRect;
};
#define CL_OLEVERB_ENTRY(idsVerbName, iVerb, memberFxn) \
    {CL_WM_OLEVERB, static_cast<UINT>(idsVerbName), static_cast<UINT>(iVerb), 0, \
     [](CCmdTarget* pTarget_, const AFX_MSGARGS& a_) -> LRESULT { \
         BOOL (ThisClass::*pmf_)(LPMSG, HWND, LPCRECT) = memberFxn; \
         const CLOleVerbArgs* v_ = static_cast<const CLOleVerbArgs*>(a_.pExtra); \
         return (static_cast<ThisClass*>(pTarget_)->*pmf_)(v_->lpMsg, v_->hWndParent, v_->lpRect); \
     }},
#define ON_OLEVERB(idsVerbName, memberFxn) CL_OLEVERB_ENTRY(idsVerbName, 0, memberFxn)
#define ON_STDOLEVERB(iVerb, memberFxn) CL_OLEVERB_ENTRY(0, iVerb, memberFxn)

class COleControl : public CWnd, public COleIdentity
{
    DECLARE_DYNAMIC(COleControl)
public:
    COleControl();
    ~COleControl() override;

    // The constructor of a derived control names its dispatch and event interfaces.
    void InitializeIIDs(const IID* piidPrimary, const IID* piidEvents);
    // The size a new control gets, in pixels.
    void SetInitialSize(int cx, int cy);

    // Persistence state, as IsDirty reports it.
    void SetModifiedFlag(BOOL bModified = TRUE) { m_bModified = bModified; }
    BOOL IsModified() const { return m_bModified; }

    // Tells the IPropertyNotifySink sinks that a property changed; asks them whether it
    // may change (TRUE unless a sink refuses).
    void BoundPropertyChanged(DISPID dispid);
    BOOL BoundPropertyRequestEdit(DISPID dispid);

    // Ambient properties of the container, through the client site's IDispatch. FALSE,
    // and pvProp left alone, when there is no site or it does not answer; else pvProp
    // gets the value converted to vtProp (a type of CPropExchange::ExchangeProp).
    BOOL GetAmbientProperty(DISPID dispid, VARTYPE vtProp, void* pvProp);
    // Run mode: TRUE without a site or without the ambient property.
    BOOL AmbientUserMode();
    BOOL AmbientUIDead();
    OLE_COLOR AmbientBackColor();
    OLE_COLOR AmbientForeColor();
    CString AmbientDisplayName();
    LCID AmbientLocaleID();

    // Fires an event to every sink of the event interface; the variable arguments
    // follow the parameter string (VTS_I2 and VTS_BOOL as int, VTS_I4 as long, VTS_R4
    // and VTS_R8 as double, VTS_BSTR as LPCTSTR, VTS_Pxx as pointers). Events are
    // dropped while the container freezes them.
    void FireEvent(DISPID dispid, const BYTE* pbParams, ...);
    void FireEventV(DISPID dispid, const BYTE* pbParams, va_list argList);
    void FireClick();
    void FireDblClick();
    void FireMouseDown(short nButton, short nShiftState, OLE_XPOS_PIXELS x, OLE_YPOS_PIXELS y);
    void FireMouseMove(short nButton, short nShiftState, OLE_XPOS_PIXELS x, OLE_YPOS_PIXELS y);
    void FireMouseUp(short nButton, short nShiftState, OLE_XPOS_PIXELS x, OLE_YPOS_PIXELS y);
    void FireKeyDown(USHORT* pnChar, short nShiftState);
    void FireKeyPress(USHORT* pnChar);
    void FireKeyUp(USHORT* pnChar, short nShiftState);

    // 1 gives the control window a border, 0 none.
    void SetBorderStyle(short sBorderStyle);
    short GetBorderStyle() const { return m_sBorderStyle; }

    // Repaints the window, or asks the container to redraw a control without one.
    void InvalidateControl(LPCRECT lpRect = nullptr, BOOL bErase = TRUE);
    // The window's client area, or the extent in pixels without a window.
    void GetClientRect(LPRECT lpRect) const;
    void GetControlSize(int* pcx, int* pcy) const;
    BOOL SetControlSize(int cx, int cy);

    // Errors of automation members: Invoke reports them as DISP_E_EXCEPTION.
    [[noreturn]] void ThrowError(SCODE sc, LPCTSTR pszDescription = nullptr, UINT nHelpID = 0);
    [[noreturn]] void ThrowError(SCODE sc, UINT nDescriptionID, UINT nHelpID = static_cast<UINT>(-1));
    // The setter of a read-only property (CTL_E_SETNOTSUPPORTED) and the getter of a
    // write-only one (CTL_E_GETNOTSUPPORTED).
    void SetNotSupported();
    void GetNotSupported();

    // The version ExchangeVersion loaded last.
    DWORD GetVersionLoaded() const { return m_dwVersionLoaded; }
    BOOL ExchangeVersion(CPropExchange* pPX, DWORD dwVersionDefault, BOOL bConvert = TRUE);
    BOOL ExchangeExtent(CPropExchange* pPX);

    // The type information of guid from the class's type library for a locale.
    HRESULT GetTypeInfoOfGuid(LCID lcid, REFGUID guid, LPTYPEINFO* ppTypeInfo);

    // Whether the container has the control active in place (with its window).
    BOOL IsInPlaceActive() const { return m_bInPlaceActive; }
    IOleClientSite* GetClientSite() const { return m_pClientSite; }

    // The Properties verb: the control's property pages in a frame owned by hWndParent.
    BOOL OnProperties(LPMSG lpMsg, HWND hWndParent, LPCRECT lpRect);

    // Draws the control into a device context: its window, or the container's.
    virtual void OnDraw(CDC* pDC, const CRect& rcBounds, const CRect& rcInvalid);
    virtual void OnDrawMetafile(CDC* pDC, const CRect& rcBounds);
    // The persistent properties; the base exchanges the extent.
    virtual void DoPropExchange(CPropExchange* pPX);
    // Every property to its default (a new control, or a failed load).
    virtual void OnResetState();
    virtual void OnSetClientSite();
    // The container asks for a new size (HIMETRIC); FALSE refuses it.
    virtual BOOL OnSetExtent(LPSIZEL lpSizeL);
    virtual void OnAmbientPropertyChange(DISPID dispid);
    virtual void OnFreezeEvents(BOOL bFreeze);
    // The window created on in-place activation; the default is a child of hWndParent
    // at the position rect, with a border when the border style says so.
    virtual BOOL CreateControlWindow(HWND hWndParent, const CRect& rcPos, LPCRECT prcClipped = nullptr);

    virtual DWORD GetMiscStatus();
    virtual UINT GetUserTypeNameID();
    virtual LPCLSID GetPropPageIDs(ULONG& cPropPages);
    virtual UINT GetTypeInfoCount();
    virtual HRESULT GetTypeLib(LCID lcid, LPTYPELIB* ppTypeLib);
    virtual CTypeLibCache* GetTypeLibCache();

    static const AFX_DISPMAP* GetThisDispatchMap();
    virtual const AFX_DISPMAP* GetDispatchMap() const;
    static const AFX_EVENTMAP* GetThisEventMap();
    virtual const AFX_EVENTMAP* GetEventMap() const;

    // Message handlers of the control window.
    void OnPaint();
    void OnLButtonDown(UINT nFlags, CPoint point);
    void OnLButtonUp(UINT nFlags, CPoint point);
    void OnLButtonDblClk(UINT nFlags, CPoint point);
    void OnRButtonDown(UINT nFlags, CPoint point);
    void OnRButtonUp(UINT nFlags, CPoint point);
    void OnMouseMove(UINT nFlags, CPoint point);
    void OnKeyDown(UINT nChar, UINT nRepCnt, UINT nFlags);
    void OnKeyUp(UINT nChar, UINT nRepCnt, UINT nFlags);
    void OnChar(UINT nChar, UINT nRepCnt, UINT nFlags);

protected:
    LPVOID GetInterface(REFIID iid) override;
    void OnFinalRelease() override;

    DECLARE_MESSAGE_MAP()

    SIZEL m_sizeExtent;          // HIMETRIC
    SIZEL m_sizeInitial;         // HIMETRIC, from SetInitialSize
    short m_sBorderStyle = 0;
    BOOL m_bModified = FALSE;
    BOOL m_bInitialized = FALSE; // InitNew or a load has run
    DWORD m_dwVersionLoaded = 0;
    const IID* m_piidPrimary = nullptr;
    const IID* m_piidEvents = nullptr;

private:
    friend class COleControlInterfaces;

    // In-place activation, driven by DoVerb and the in-place interfaces.
    HRESULT OnActivateInPlace(BOOL bUIActivate, LPMSG pMsg, HWND hWndParent, LPCRECT lprcPosRect);
    HRESULT OnUIActivate();
    HRESULT OnInPlaceDeactivate();
    HRESULT OnUIDeactivate();
    void OnHide();
    HRESULT DoVerb(LONG iVerb, LPMSG lpMsg, HWND hWndParent, LPCRECT lpRect);
    BOOL CallVerbHandler(LONG iVerb, LPMSG lpMsg, HWND hWndParent, LPCRECT lpRect, HRESULT* phr);
    HRESULT SetClientSite(IOleClientSite* pClientSite);
    HRESULT SetObjectRects(LPCRECT lprcPosRect, LPCRECT lprcClipRect);
    void EnsureInitialized();
    void FireStockMouse(DISPID dispid, UINT nFlags, CPoint point);
    void FireStockKey(DISPID dispid, UINT nChar);
    BOOL HasEvent(DISPID dispid) const;
    // An ambient property the container passed with QuickActivate, in its own type;
    // FALSE when it passed none or has since reported a change.
    BOOL GetQuickAmbient(DISPID dispid, VARIANT* pValue) const;
    int PixelsToHimetricX(int cx) const;
    int PixelsToHimetricY(int cy) const;
    int HimetricToPixelsX(int cx) const;
    int HimetricToPixelsY(int cy) const;

    COleControlInterfaces* m_pInterfaces;
    AFX_MODULE_STATE* m_pModuleState;
    CTypeLibCache* m_pLockedCache = nullptr;
    IOleClientSite* m_pClientSite = nullptr;
    IOleInPlaceSite* m_pInPlaceSite = nullptr;
    IOleInPlaceFrame* m_pInPlaceFrame = nullptr;
    IOleInPlaceUIWindow* m_pInPlaceDoc = nullptr;
    IOleAdviseHolder* m_pOleAdviseHolder = nullptr;
    IAdviseSink* m_pViewAdviseSink = nullptr;
    DWORD m_dwViewAdviseAspects = 0;
    DWORD m_dwViewAdviseFlags = 0;
    BOOL m_bInPlaceActive = FALSE;
    BOOL m_bUIActive = FALSE;
    BOOL m_bDeactivating = FALSE;
    CRect m_rcPos;
    int m_nFreezeEvents = 0;

    // Where the IPersistStorage protocol stands: no storage yet; holding one it may write
    // (normal); saved and waiting for SaveCompleted (no scribble); told to let go of its
    // storage after a save or without one.
    enum class StorageState { Uninitialized, Normal, NoScribble, HandsOffAfterSave, HandsOffFromNormal };
    StorageState m_storageState = StorageState::Uninitialized;
    IStorage* m_pStorage = nullptr;
    // Holds pStorage (NULL for none) in place of the storage held until now.
    void HoldStorage(IStorage* pStorage);

    // The ambient properties of QuickActivate (QACONTAINER_xxx flags, colours, appearance,
    // locale), valid until the container reports an ambient change or the site changes.
    struct QuickAmbients
    {
        BOOL bValid;
        DWORD dwFlags;
        OLE_COLOR colorFore;
        OLE_COLOR colorBack;
        BOOL bHasAppearance;
        DWORD dwAppearance;
        BOOL bHasLocale;
        LCID lcid;
    };
    QuickAmbients m_quickAmbients = {};
};
