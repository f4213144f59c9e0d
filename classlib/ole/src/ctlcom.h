// The COM interfaces of COleControl: one object with every interface, owned by the
// control, whose IUnknown speaks for the control; and the control's connection points.
#pragma once

#include <utility>
#include <vector>

#include "olinternal.h"

// Every COM method of COleControlInterfaces starts with this, in the control's module.
#define CL_CONTROL_ENTRY() CL_OLE_ENTRY(m_pControl->m_pModuleState)

// A connection point of the control: sinks of one interface, advised by cookie.
class CLConnectionPoint : public IConnectionPoint
{
public:
    // Keeps the IID pointer, not a copy, so the IID must outlive the point. A null piid is allowed
    // and shows up as HasIID() returning FALSE.
    CLConnectionPoint(COleControl* pOwner, const IID* piid) : m_pOwner(pOwner), m_piid(piid) {}
    virtual ~CLConnectionPoint();
    // Not copyable: each point is a COM object that sinks and the container reach by its address.
    CLConnectionPoint(const CLConnectionPoint&) = delete;
    CLConnectionPoint& operator=(const CLConnectionPoint&) = delete;

    // Replaces the interface this point serves; as in the constructor, only the pointer is kept.
    void SetIID(const IID* piid) { m_piid = piid; }
    // Dereferences m_piid, so call it only when HasIID() is TRUE.
    REFIID GetIID() const { return *m_piid; }
    BOOL HasIID() const { return m_piid != nullptr; }
    // The sinks advised now, each with a reference for the caller.
    std::vector<IUnknown*> GetSinks() const;
    void UnadviseAll();

    STDMETHOD(QueryInterface)(REFIID iid, LPVOID* ppvObj) override;
    STDMETHOD_(ULONG, AddRef)() override;
    STDMETHOD_(ULONG, Release)() override;
    STDMETHOD(GetConnectionInterface)(IID* pIID) override;
    STDMETHOD(GetConnectionPointContainer)(IConnectionPointContainer** ppCPC) override;
    // Per the IConnectionPoint contract, on success *pdwCookie identifies the sink for a later
    // Unadvise.
    STDMETHOD(Advise)(IUnknown* pUnkSink, DWORD* pdwCookie) override;
    STDMETHOD(Unadvise)(DWORD dwCookie) override;
    STDMETHOD(EnumConnections)(IEnumConnections** ppEnum) override;

private:
    // The control this point belongs to, held without a reference.
    COleControl* m_pOwner;
    const IID* m_piid;
    // Each advised sink, paired with the cookie that names it.
    std::vector<std::pair<DWORD, IUnknown*>> m_sinks;
    // The cookie for the next Advise. Starting at 1 keeps the first cookie away from zero, which
    // callers of IConnectionPoint::Advise read as no connection.
    DWORD m_dwNextCookie = 1;
};

// Enumerators of connection points and connections, over a copy of the items.
HRESULT AfxCreateEnumConnectionPoints(const std::vector<IConnectionPoint*>& points, IEnumConnectionPoints** ppEnum);
// The enumerator AddRefs each CONNECTDATA's pUnk through CLHoldItem, so every entry must carry a
// non-null pUnk. It works on its own copy of the vector, so the caller may change or free the
// vector afterwards.
HRESULT AfxCreateEnumConnections(const std::vector<CONNECTDATA>& connections, IEnumConnections** ppEnum);

// The bases overlap: IUnknown underlies all of them, IPersist underlies the three persistence
// interfaces, and IOleWindow underlies both in-place ones. A single override here therefore serves
// every base that declares the same method. Methods whose signatures differ, such as Load, Save,
// InitNew and GetExtent, are separate overloads.
class COleControlInterfaces : public IDispatch,
                              public IOleObject,
                              public IOleInPlaceObject,
                              public IOleInPlaceActiveObject,
                              public IOleControl,
                              public IViewObject2,
                              public IPersistStreamInit,
                              public IPersistPropertyBag,
                              public IPersistStorage,
                              public IProvideClassInfo2,
                              public IConnectionPointContainer,
                              public ISpecifyPropertyPages,
                              public IQuickActivate
{
public:
    // The control pointer is kept as m_pControl, which CL_CONTROL_ENTRY reads on entry to each COM
    // method.
    explicit COleControlInterfaces(COleControl* pControl);
    virtual ~COleControlInterfaces() = default;
    COleControlInterfaces(const COleControlInterfaces&) = delete;
    COleControlInterfaces& operator=(const COleControlInterfaces&) = delete;

    // The interface for iid, without a reference, or NULL.
    LPVOID Find(REFIID iid);

    // Members rather than heap objects, so each connection point lives as long as this object.
    CLConnectionPoint m_eventPoint;
    CLConnectionPoint m_notifyPoint;

    // IUnknown
    STDMETHOD(QueryInterface)(REFIID iid, LPVOID* ppvObj) override;
    // One AddRef and one Release serve all thirteen bases, because the same function overrides
    // each base's IUnknown slot.
    STDMETHOD_(ULONG, AddRef)() override;
    STDMETHOD_(ULONG, Release)() override;

    // IDispatch
    STDMETHOD(GetTypeInfoCount)(UINT* pctinfo) override;
    STDMETHOD(GetTypeInfo)(UINT iTInfo, LCID lcid, ITypeInfo** ppTInfo) override;
    STDMETHOD(GetIDsOfNames)(REFIID riid, LPOLESTR* rgszNames, UINT cNames, LCID lcid, DISPID* rgDispId) override;
    STDMETHOD(Invoke)(DISPID dispIdMember, REFIID riid, LCID lcid, WORD wFlags, DISPPARAMS* pDispParams,
                      VARIANT* pVarResult, EXCEPINFO* pExcepInfo, UINT* puArgErr) override;

    // IOleObject
    STDMETHOD(SetClientSite)(IOleClientSite* pClientSite) override;
    STDMETHOD(GetClientSite)(IOleClientSite** ppClientSite) override;
    STDMETHOD(SetHostNames)(LPCOLESTR szContainerApp, LPCOLESTR szContainerObj) override;
    STDMETHOD(Close)(DWORD dwSaveOption) override;
    STDMETHOD(SetMoniker)(DWORD dwWhichMoniker, IMoniker* pmk) override;
    STDMETHOD(GetMoniker)(DWORD dwAssign, DWORD dwWhichMoniker, IMoniker** ppmk) override;
    STDMETHOD(InitFromData)(IDataObject* pDataObject, BOOL fCreation, DWORD dwReserved) override;
    STDMETHOD(GetClipboardData)(DWORD dwReserved, IDataObject** ppDataObject) override;
    STDMETHOD(DoVerb)(LONG iVerb, LPMSG lpmsg, IOleClientSite* pActiveSite, LONG lindex, HWND hwndParent,
                      LPCRECT lprcPosRect) override;
    STDMETHOD(EnumVerbs)(IEnumOLEVERB** ppEnumOleVerb) override;
    STDMETHOD(Update)() override;
    STDMETHOD(IsUpToDate)() override;
    STDMETHOD(GetUserClassID)(CLSID* pClsid) override;
    STDMETHOD(GetUserType)(DWORD dwFormOfType, LPOLESTR* pszUserType) override;
    STDMETHOD(SetExtent)(DWORD dwDrawAspect, SIZEL* psizel) override;
    // IOleObject's extent. IViewObject2's GetExtent, with its extra lindex and ptd parameters, is
    // the overload further down.
    STDMETHOD(GetExtent)(DWORD dwDrawAspect, SIZEL* psizel) override;
    STDMETHOD(Advise)(IAdviseSink* pAdvSink, DWORD* pdwConnection) override;
    STDMETHOD(Unadvise)(DWORD dwConnection) override;
    STDMETHOD(EnumAdvise)(IEnumSTATDATA** ppenumAdvise) override;
    STDMETHOD(GetMiscStatus)(DWORD dwAspect, DWORD* pdwStatus) override;
    STDMETHOD(SetColorScheme)(LOGPALETTE* pLogpal) override;

    // IOleWindow, IOleInPlaceObject, IOleInPlaceActiveObject
    STDMETHOD(GetWindow)(HWND* phwnd) override;
    // ContextSensitiveHelp and GetWindow come from IOleWindow, the common base of
    // IOleInPlaceObject and IOleInPlaceActiveObject, so each has one override for both.
    STDMETHOD(ContextSensitiveHelp)(BOOL fEnterMode) override;
    STDMETHOD(InPlaceDeactivate)() override;
    STDMETHOD(UIDeactivate)() override;
    STDMETHOD(SetObjectRects)(LPCRECT lprcPosRect, LPCRECT lprcClipRect) override;
    STDMETHOD(ReactivateAndUndo)() override;
    STDMETHOD(TranslateAccelerator)(LPMSG lpmsg) override;
    STDMETHOD(OnFrameWindowActivate)(BOOL fActivate) override;
    STDMETHOD(OnDocWindowActivate)(BOOL fActivate) override;
    STDMETHOD(ResizeBorder)(LPCRECT prcBorder, IOleInPlaceUIWindow* pUIWindow, BOOL fFrameWindow) override;
    STDMETHOD(EnableModeless)(BOOL fEnable) override;

    // IOleControl
    STDMETHOD(GetControlInfo)(CONTROLINFO* pCI) override;
    STDMETHOD(OnMnemonic)(MSG* pMsg) override;
    STDMETHOD(OnAmbientPropertyChange)(DISPID dispID) override;
    STDMETHOD(FreezeEvents)(BOOL bFreeze) override;

    // IViewObject2
    STDMETHOD(Draw)(DWORD dwDrawAspect, LONG lindex, void* pvAspect, DVTARGETDEVICE* ptd, HDC hdcTargetDev,
                    HDC hdcDraw, LPCRECTL lprcBounds, LPCRECTL lprcWBounds, BOOL(STDMETHODCALLTYPE* pfnContinue)(ULONG_PTR),
                    ULONG_PTR dwContinue) override;
    STDMETHOD(GetColorSet)(DWORD dwDrawAspect, LONG lindex, void* pvAspect, DVTARGETDEVICE* ptd, HDC hicTargetDev,
                           LOGPALETTE** ppColorSet) override;
    STDMETHOD(Freeze)(DWORD dwDrawAspect, LONG lindex, void* pvAspect, DWORD* pdwFreeze) override;
    STDMETHOD(Unfreeze)(DWORD dwFreeze) override;
    STDMETHOD(SetAdvise)(DWORD aspects, DWORD advf, IAdviseSink* pAdvSink) override;
    STDMETHOD(GetAdvise)(DWORD* pAspects, DWORD* pAdvf, IAdviseSink** ppAdvSink) override;
    STDMETHOD(GetExtent)(DWORD dwDrawAspect, LONG lindex, DVTARGETDEVICE* ptd, LPSIZEL lpsizel) override;

    // IPersist, IPersistStreamInit, IPersistPropertyBag
    STDMETHOD(GetClassID)(CLSID* pClassID) override;
    // IPersistStreamInit and IPersistStorage declare IsDirty() the same way, so this one override
    // answers for both.
    STDMETHOD(IsDirty)() override;
    // IPersistStreamInit's Load and Save; the IPersistPropertyBag and IPersistStorage versions are
    // told apart by their parameter types.
    STDMETHOD(Load)(LPSTREAM pStm) override;
    STDMETHOD(Save)(LPSTREAM pStm, BOOL fClearDirty) override;
    STDMETHOD(GetSizeMax)(ULARGE_INTEGER* pCbSize) override;
    // IPersistStreamInit and IPersistPropertyBag both declare InitNew() without parameters, so
    // this override serves both; IPersistStorage's InitNew takes the storage.
    STDMETHOD(InitNew)() override;
    STDMETHOD(Load)(IPropertyBag* pPropBag, IErrorLog* pErrorLog) override;
    STDMETHOD(Save)(IPropertyBag* pPropBag, BOOL fClearDirty, BOOL fSaveAllProperties) override;

    // IPersistStorage: the properties as the stream holds them, in the storage's
    // "Contents" stream.
    STDMETHOD(InitNew)(IStorage* pStg) override;
    STDMETHOD(Load)(IStorage* pStg) override;
    STDMETHOD(Save)(IStorage* pStgSave, BOOL fSameAsLoad) override;
    STDMETHOD(SaveCompleted)(IStorage* pStgNew) override;
    STDMETHOD(HandsOffStorage)() override;

    // IProvideClassInfo2
    STDMETHOD(GetClassInfo)(ITypeInfo** ppTI) override;
    STDMETHOD(GetGUID)(DWORD dwGuidKind, GUID* pGUID) override;

    // IConnectionPointContainer
    STDMETHOD(EnumConnectionPoints)(IEnumConnectionPoints** ppEnum) override;
    STDMETHOD(FindConnectionPoint)(REFIID riid, IConnectionPoint** ppCP) override;

    // ISpecifyPropertyPages
    STDMETHOD(GetPages)(CAUUID* pPages) override;

    // IQuickActivate
    STDMETHOD(QuickActivate)(QACONTAINER* pQaContainer, QACONTROL* pQaControl) override;
    STDMETHOD(SetContentExtent)(LPSIZEL pSizel) override;
    STDMETHOD(GetContentExtent)(LPSIZEL pSizel) override;

private:
    // The persisted properties from and into a stream: the data's size, then the
    // exchange. A load that fails leaves the defaults.
    HRESULT LoadProperties(IStream* pStm);
    HRESULT SaveProperties(IStream* pStm);
    // The properties' defaults, as a new control has them.
    void ResetProperties();
    // IPersistStorage's InitNew (the defaults) and Load (the properties of the storage's
    // "Contents" stream): once, before any other, and the storage is held from then on.
    HRESULT BeginStorage(IStorage* pStg, BOOL bLoad);
    HRESULT LoadContents(IStorage* pStg);

    // Back pointer to the owning control, held without a reference. CL_CONTROL_ENTRY dereferences
    // it, so it must be valid whenever any COM method here runs.
    COleControl* m_pControl;
};
