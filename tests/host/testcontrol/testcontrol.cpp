// A small ActiveX control in plain COM that the scripted host is tested with: two
// properties and a read-only one, a method that fires an event at once and one that
// fires it from a timer, and a window that paints its colour and caption. Its window
// and an optional inner child over the yellow block log the mouse and key messages
// they receive, so scripts can check what input arrived where; a left click gives the
// clicked one the focus. A margin keeps the window that far in from the site's edges.
#include <windows.h>
#include <windowsx.h>
#include <ole2.h>
#include <olectl.h>
#include <initguid.h>
#include "testcontrol.h"

#include <deque>
#include <new>
#include <string>

namespace {

// Module handle set in DllMain; used to find this DLL's own file for its type library and as the
// instance for its windows.
HINSTANCE g_module;
// Live CTestControl objects and LockServer locks; DllCanUnloadNow allows unloading only when both
// are zero.
LONG g_objects;
LONG g_locks;

const wchar_t kProgId[] = L"HostTest.TestCtrl.1";
const wchar_t kWindowClass[] = L"HostTestCtrlWindow";
const wchar_t kInnerClass[] = L"HostTestCtrlInner";
const COLORREF kInnerColor = RGB(255, 255, 0);

// Dispatch ids that Invoke switches on; GetIDsOfNames maps names through the type library, so
// these must equal the ids declared there. ID_EVENT_FIRED shares the value 1 with ID_CAPTION but
// belongs to the event interface.
enum : DISPID {
  ID_CAPTION = 1,
  ID_COLOR = 2,
  ID_FIRECOUNT = 3,
  ID_INPUTLOG = 4,
  ID_INPUTCOUNT = 5,
  ID_INNER = 6,
  ID_FOCUS = 7,
  ID_WINDOWVISIBLE = 8,
  ID_MARGIN = 9,
  ID_FIRE = 10,
  ID_FIREAFTER = 11,
  ID_CLEARINPUT = 12,
  ID_EVENT_FIRED = 1,
};

// Loads the type library embedded in this module from its own file path, without registering it,
// and looks up one type by GUID. The library is loaded again on each call and released after the
// lookup; *info is null on any failure.
HRESULT LoadOwnTypeInfo(REFGUID guid, ITypeInfo** info) {
  *info = nullptr;
  wchar_t path[MAX_PATH];
  if (!GetModuleFileNameW(g_module, path, MAX_PATH))
    return HRESULT_FROM_WIN32(GetLastError());
  ITypeLib* lib = nullptr;
  HRESULT hr = LoadTypeLibEx(path, REGKIND_NONE, &lib);
  if (FAILED(hr))
    return hr;
  hr = lib->GetTypeInfoOfGuid(guid, info);
  lib->Release();
  return hr;
}

class CTestControl;

// The one connection point: the event interface, sinks held as IDispatch.
class CEventPoint final : public IConnectionPoint {
 public:
  // The owner pointer is not reference-counted: the point is a member of its owner and forwards
  // AddRef and Release to it.
  explicit CEventPoint(CTestControl* owner) : m_owner(owner) {}
  ~CEventPoint() {
    for (IDispatch* sink : m_sinks)
      if (sink)
        sink->Release();
  }

  STDMETHODIMP QueryInterface(REFIID riid, void** out) override;
  STDMETHODIMP_(ULONG) AddRef() override;
  STDMETHODIMP_(ULONG) Release() override;

  STDMETHODIMP GetConnectionInterface(IID* iid) override {
    *iid = DIID__DHostTestEvents;
    return S_OK;
  }
  STDMETHODIMP GetConnectionPointContainer(IConnectionPointContainer** out) override;
  // Sinks that offer the event dispinterface or plain IDispatch are accepted. The cookie is the
  // sink's 1-based slot, and slots are never removed, only nulled, so cookies stay valid: two
  // Advise calls give 1 and 2, and after Unadvise(1) a third still gets 3.
  STDMETHODIMP Advise(IUnknown* sink, DWORD* cookie) override {
    if (!sink || !cookie)
      return E_POINTER;
    IDispatch* disp = nullptr;
    if (FAILED(sink->QueryInterface(DIID__DHostTestEvents, reinterpret_cast<void**>(&disp))) &&
        FAILED(sink->QueryInterface(IID_IDispatch, reinterpret_cast<void**>(&disp))))
      return CONNECT_E_CANNOTCONNECT;
    m_sinks.push_back(disp);
    *cookie = static_cast<DWORD>(m_sinks.size());
    return S_OK;
  }
  STDMETHODIMP Unadvise(DWORD cookie) override {
    // Rejects 0, cookies past the end and slots already released, so a repeated Unadvise fails
    // instead of releasing twice.
    if (cookie == 0 || cookie > m_sinks.size() || !m_sinks[cookie - 1])
      return CONNECT_E_NOCONNECTION;
    m_sinks[cookie - 1]->Release();
    m_sinks[cookie - 1] = nullptr;
    return S_OK;
  }
  STDMETHODIMP EnumConnections(IEnumConnections**) override { return E_NOTIMPL; }

  void Fire(DISPID id, DISPPARAMS* params) {
    // A sink may unadvise while it handles the event, so index instead of iterating.
    for (size_t i = 0; i < m_sinks.size(); ++i) {
      IDispatch* sink = m_sinks[i];
      if (!sink)
        continue;
      // The extra reference keeps the sink alive if its handler unadvises it, and the result of
      // Invoke is ignored. Sinks advised during firing are reached too, since the size is read on
      // each pass.
      sink->AddRef();
      sink->Invoke(id, IID_NULL, LOCALE_USER_DEFAULT, DISPATCH_METHOD, params, nullptr, nullptr,
                   nullptr);
      sink->Release();
    }
  }

 private:
  CTestControl* m_owner;
  std::deque<IDispatch*> m_sinks;
};

class CTestControl final : public IDispatch,
                     public IOleObject,
                     public IOleInPlaceObject,
                     public IOleControl,
                     public IViewObject2,
                     public IPersistStreamInit,
                     public IProvideClassInfo2,
                     public IConnectionPointContainer {
 public:
  // The extent is in HIMETRIC, 2540 units to the inch, so the default size is 4 by 3 inches. The
  // count starts at one for the creator, as CreateInstance expects.
  CTestControl() : m_events(this) {
    InterlockedIncrement(&g_objects);
    m_extent.cx = 2540 * 4;
    m_extent.cy = 2540 * 3;
  }
  // The window goes first, so the in-place site is told of the deactivation while the control
  // still holds it.
  ~CTestControl() {
    InPlaceDeactivate();
    if (m_site)
      m_site->Release();
    if (m_adviseHolder)
      m_adviseHolder->Release();
    if (m_viewSink)
      m_viewSink->Release();
    if (m_typeInfo)
      m_typeInfo->Release();
    InterlockedDecrement(&g_objects);
  }

  // IUnknown
  STDMETHODIMP QueryInterface(REFIID riid, void** out) override {
    if (!out)
      return E_POINTER;
    // IUnknown always resolves to the IDispatch base so the object's identity compares equal;
    // IOleWindow is answered by IOleInPlaceObject, which derives from it.
    if (riid == IID_IUnknown || riid == IID_IDispatch || riid == DIID__DHostTest)
      *out = static_cast<IDispatch*>(this);
    else if (riid == IID_IOleObject)
      *out = static_cast<IOleObject*>(this);
    else if (riid == IID_IOleWindow || riid == IID_IOleInPlaceObject)
      *out = static_cast<IOleInPlaceObject*>(this);
    else if (riid == IID_IOleControl)
      *out = static_cast<IOleControl*>(this);
    else if (riid == IID_IViewObject || riid == IID_IViewObject2)
      *out = static_cast<IViewObject2*>(this);
    else if (riid == IID_IPersist || riid == IID_IPersistStreamInit)
      *out = static_cast<IPersistStreamInit*>(this);
    else if (riid == IID_IProvideClassInfo || riid == IID_IProvideClassInfo2)
      *out = static_cast<IProvideClassInfo2*>(this);
    else if (riid == IID_IConnectionPointContainer)
      *out = static_cast<IConnectionPointContainer*>(this);
    else {
      *out = nullptr;
      return E_NOINTERFACE;
    }
    AddRef();
    return S_OK;
  }
  STDMETHODIMP_(ULONG) AddRef() override { return InterlockedIncrement(&m_refs); }
  STDMETHODIMP_(ULONG) Release() override {
    ULONG refs = InterlockedDecrement(&m_refs);
    if (refs == 0)
      delete this;
    return refs;
  }

  // IDispatch
  STDMETHODIMP GetTypeInfoCount(UINT* count) override {
    *count = 1;
    return S_OK;
  }
  // The type info is loaded on first use and cached in m_typeInfo, and the caller gets its own
  // reference.
  STDMETHODIMP GetTypeInfo(UINT index, LCID, ITypeInfo** info) override {
    if (index != 0)
      return DISP_E_BADINDEX;
    HRESULT hr = DispatchTypeInfo();
    if (FAILED(hr))
      return hr;
    m_typeInfo->AddRef();
    *info = m_typeInfo;
    return S_OK;
  }
  STDMETHODIMP GetIDsOfNames(REFIID, LPOLESTR* names, UINT count, LCID, DISPID* ids) override {
    HRESULT hr = DispatchTypeInfo();
    if (FAILED(hr))
      return hr;
    return DispGetIDsOfNames(m_typeInfo, names, count, ids);
  }
  STDMETHODIMP Invoke(DISPID id, REFIID, LCID, WORD flags, DISPPARAMS* params, VARIANT* result,
                      EXCEPINFO*, UINT* argError) override;

  // IOleObject
  STDMETHODIMP SetClientSite(IOleClientSite* site) override {
    // The new site is referenced before the old one is released, so setting the same site again
    // keeps it alive.
    if (site)
      site->AddRef();
    if (m_site)
      m_site->Release();
    m_site = site;
    return S_OK;
  }
  STDMETHODIMP GetClientSite(IOleClientSite** site) override {
    *site = m_site;
    if (m_site)
      m_site->AddRef();
    return S_OK;
  }
  STDMETHODIMP SetHostNames(LPCOLESTR, LPCOLESTR) override { return S_OK; }
  STDMETHODIMP Close(DWORD) override { return InPlaceDeactivate(); }
  STDMETHODIMP SetMoniker(DWORD, IMoniker*) override { return E_NOTIMPL; }
  STDMETHODIMP GetMoniker(DWORD, DWORD, IMoniker**) override { return E_NOTIMPL; }
  STDMETHODIMP InitFromData(IDataObject*, BOOL, DWORD) override { return E_NOTIMPL; }
  STDMETHODIMP GetClipboardData(DWORD, IDataObject**) override { return E_NOTIMPL; }
  STDMETHODIMP DoVerb(LONG verb, LPMSG, IOleClientSite* site, LONG, HWND parent,
                      LPCRECT pos) override {
    // Every showing or activating verb ends in in-place activation, using the site passed in or
    // else the stored client site; HIDE only hides the window.
    switch (verb) {
      case OLEIVERB_PRIMARY:
      case OLEIVERB_SHOW:
      case OLEIVERB_INPLACEACTIVATE:
      case OLEIVERB_UIACTIVATE:
        return InPlaceActivate(site ? site : m_site, parent, pos);
      case OLEIVERB_HIDE:
        if (m_window)
          ShowWindow(m_window, SW_HIDE);
        return S_OK;
      default:
        return OLEOBJ_S_INVALIDVERB;
    }
  }
  STDMETHODIMP EnumVerbs(IEnumOLEVERB**) override { return OLEOBJ_E_NOVERBS; }
  STDMETHODIMP Update() override { return S_OK; }
  STDMETHODIMP IsUpToDate() override { return S_OK; }
  STDMETHODIMP GetUserClassID(CLSID* clsid) override {
    *clsid = CLSID_HostTestCtrl;
    return S_OK;
  }
  STDMETHODIMP GetUserType(DWORD, LPOLESTR*) override { return OLE_S_USEREG; }
  STDMETHODIMP SetExtent(DWORD aspect, SIZEL* size) override {
    if (aspect != DVASPECT_CONTENT)
      return DV_E_DVASPECT;
    m_extent = *size;
    return S_OK;
  }
  STDMETHODIMP GetExtent(DWORD aspect, SIZEL* size) override {
    if (aspect != DVASPECT_CONTENT)
      return DV_E_DVASPECT;
    *size = m_extent;
    return S_OK;
  }
  STDMETHODIMP Advise(IAdviseSink* sink, DWORD* cookie) override {
    // The OLE advise holder is created on the first Advise and kept until destruction.
    if (!m_adviseHolder && FAILED(CreateOleAdviseHolder(&m_adviseHolder)))
      return E_OUTOFMEMORY;
    return m_adviseHolder->Advise(sink, cookie);
  }
  STDMETHODIMP Unadvise(DWORD cookie) override {
    return m_adviseHolder ? m_adviseHolder->Unadvise(cookie) : OLE_E_NOCONNECTION;
  }
  STDMETHODIMP EnumAdvise(IEnumSTATDATA** out) override {
    *out = nullptr;
    return m_adviseHolder ? m_adviseHolder->EnumAdvise(out) : E_FAIL;
  }
  // Among these flags, INSIDEOUT with ACTIVATEWHENVISIBLE asks the container to activate the
  // control in place as soon as it is shown.
  STDMETHODIMP GetMiscStatus(DWORD aspect, DWORD* status) override {
    if (aspect != DVASPECT_CONTENT)
      return DV_E_DVASPECT;
    *status = OLEMISC_RECOMPOSEONRESIZE | OLEMISC_CANTLINKINSIDE | OLEMISC_INSIDEOUT |
              OLEMISC_ACTIVATEWHENVISIBLE | OLEMISC_SETCLIENTSITEFIRST;
    return S_OK;
  }
  STDMETHODIMP SetColorScheme(LOGPALETTE*) override { return E_NOTIMPL; }

  // IOleWindow, IOleInPlaceObject
  STDMETHODIMP GetWindow(HWND* window) override {
    *window = m_window;
    return m_window ? S_OK : E_FAIL;
  }
  STDMETHODIMP ContextSensitiveHelp(BOOL) override { return E_NOTIMPL; }
  // Destroying m_window also destroys the inner child and its timers, so m_inner and the queued
  // events are cleared with it. The site hears OnInPlaceDeactivate once, since it is dropped here.
  // Close and the destructor call this, and it does nothing when not active.
  STDMETHODIMP InPlaceDeactivate() override {
    if (!m_window)
      return S_OK;
    DestroyWindow(m_window);
    m_window = nullptr;
    m_inner = nullptr;
    m_pending.clear();
    if (m_inPlaceSite) {
      m_inPlaceSite->OnInPlaceDeactivate();
      m_inPlaceSite->Release();
      m_inPlaceSite = nullptr;
    }
    return S_OK;
  }
  STDMETHODIMP UIDeactivate() override { return S_OK; }
  STDMETHODIMP SetObjectRects(LPCRECT pos, LPCRECT) override {
    // Only the position rectangle is kept and the clip rectangle is ignored; PlaceWindow applies
    // the margin.
    m_siteRect = *pos;
    PlaceWindow();
    return S_OK;
  }
  STDMETHODIMP ReactivateAndUndo() override { return E_NOTIMPL; }

  // IOleControl
  STDMETHODIMP GetControlInfo(CONTROLINFO*) override { return E_NOTIMPL; }
  STDMETHODIMP OnMnemonic(MSG*) override { return E_NOTIMPL; }
  STDMETHODIMP OnAmbientPropertyChange(DISPID) override { return S_OK; }
  STDMETHODIMP FreezeEvents(BOOL) override { return S_OK; }

  // IViewObject2
  STDMETHODIMP Draw(DWORD aspect, LONG, void*, DVTARGETDEVICE*, HDC, HDC dc, LPCRECTL bounds,
                    LPCRECTL, BOOL(STDMETHODCALLTYPE*)(ULONG_PTR), ULONG_PTR) override {
    // Draws the same picture as the window into the bounds the caller gives, for containers that
    // render the control without its window.
    if (aspect != DVASPECT_CONTENT)
      return DV_E_DVASPECT;
    if (!bounds)
      return E_INVALIDARG;
    RECT rect = {bounds->left, bounds->top, bounds->right, bounds->bottom};
    Paint(dc, rect);
    return S_OK;
  }
  STDMETHODIMP GetColorSet(DWORD, LONG, void*, DVTARGETDEVICE*, HDC, LOGPALETTE**) override {
    return S_FALSE;
  }
  STDMETHODIMP Freeze(DWORD, LONG, void*, DWORD*) override { return E_NOTIMPL; }
  STDMETHODIMP Unfreeze(DWORD) override { return E_NOTIMPL; }
  // Holds at most one view sink: a new one replaces the old, and a null sink clears it. Aspect and
  // flags are ignored.
  STDMETHODIMP SetAdvise(DWORD, DWORD, IAdviseSink* sink) override {
    if (sink)
      sink->AddRef();
    if (m_viewSink)
      m_viewSink->Release();
    m_viewSink = sink;
    return S_OK;
  }
  STDMETHODIMP GetAdvise(DWORD*, DWORD*, IAdviseSink** sink) override {
    if (sink) {
      *sink = m_viewSink;
      if (m_viewSink)
        m_viewSink->AddRef();
    }
    return S_OK;
  }
  STDMETHODIMP GetExtent(DWORD aspect, LONG, DVTARGETDEVICE*, LPSIZEL size) override {
    return GetExtent(aspect, size);
  }

  // IPersistStreamInit: nothing is persisted, a new control starts from its defaults.
  STDMETHODIMP GetClassID(CLSID* clsid) override {
    *clsid = CLSID_HostTestCtrl;
    return S_OK;
  }
  STDMETHODIMP IsDirty() override { return S_FALSE; }
  STDMETHODIMP Load(IStream*) override { return E_NOTIMPL; }
  STDMETHODIMP Save(IStream*, BOOL) override { return E_NOTIMPL; }
  STDMETHODIMP GetSizeMax(ULARGE_INTEGER*) override { return E_NOTIMPL; }
  STDMETHODIMP InitNew() override { return S_OK; }

  // IProvideClassInfo2
  STDMETHODIMP GetClassInfo(ITypeInfo** info) override {
    return LoadOwnTypeInfo(CLSID_HostTestCtrl, info);
  }
  STDMETHODIMP GetGUID(DWORD kind, GUID* guid) override {
    if (kind != GUIDKIND_DEFAULT_SOURCE_DISP_IID)
      return E_INVALIDARG;
    *guid = DIID__DHostTestEvents;
    return S_OK;
  }

  // IConnectionPointContainer
  STDMETHODIMP EnumConnectionPoints(IEnumConnectionPoints**) override { return E_NOTIMPL; }
  // The connection point is a member, so the reference taken here is counted on the control
  // itself.
  STDMETHODIMP FindConnectionPoint(REFIID riid, IConnectionPoint** point) override {
    if (riid != DIID__DHostTestEvents) {
      *point = nullptr;
      return CONNECT_E_NOCONNECTION;
    }
    m_events.AddRef();
    *point = &m_events;
    return S_OK;
  }

  // Each timer fires once because it is killed at once. The queue is taken front first whichever
  // timer expired, so events come out in call order: FireAfter 100 then FireAfter 10 fires the
  // first call's value after about 10 ms.
  void OnTimer(UINT_PTR id) {
    KillTimer(m_window, id);
    if (m_pending.empty())
      return;
    Pending event = m_pending.front();
    m_pending.pop_front();
    FireFired(event.Value, event.Text.c_str());
  }

  void OnPaint(HWND window) {
    PAINTSTRUCT ps;
    HDC dc = BeginPaint(window, &ps);
    RECT rect;
    GetClientRect(window, &rect);
    // The window procedure is shared, so any window other than m_window is the inner child,
    // painted solid yellow.
    if (window == m_window) {
      Paint(dc, rect);
    } else {
      HBRUSH brush = CreateSolidBrush(kInnerColor);
      FillRect(dc, &rect, brush);
      DeleteObject(brush);
    }
    EndPaint(window, &ps);
  }

  // The window takes the rectangle the site gives, less the margin on every side.
  void PlaceWindow() {
    // Example: a site rectangle of 0,0,400,300 with margin 10 gives a window at 10,10 of 380 by
    // 280.
    if (m_window)
      MoveWindow(m_window, m_siteRect.left + m_margin, m_siteRect.top + m_margin,
                 m_siteRect.right - m_siteRect.left - 2 * m_margin,
                 m_siteRect.bottom - m_siteRect.top - 2 * m_margin, TRUE);
  }

  void OnSize(HWND window) {
    if (window == m_window)
      PlaceInner();
  }

  // The inner child covers the yellow block, which the control keeps in its middle.
  void PlaceInner() {
    // Creates or destroys the child to match m_innerWanted, then sizes it like Paint's block. A
    // 401 by 300 client gives a child at 100,75 of 201 by 150, the same rectangle Paint fills.
    if (!m_window)
      return;
    if (m_innerWanted && !m_inner) {
      // The control pointer goes in as the creation parameter, which ControlWindowProc stores for
      // later messages.
      m_inner = CreateWindowExW(0, kInnerClass, L"", WS_CHILD | WS_VISIBLE, 0, 0, 0, 0, m_window,
                                nullptr, g_module, this);
    } else if (!m_innerWanted && m_inner) {
      DestroyWindow(m_inner);
      m_inner = nullptr;
    }
    if (m_inner) {
      RECT rect;
      GetClientRect(m_window, &rect);
      MoveWindow(m_inner, rect.right / 4, rect.bottom / 4, rect.right - rect.right / 4 * 2,
                 rect.bottom - rect.bottom / 4 * 2, TRUE);
    }
  }

  // One log entry per input message: its name, then the point in the receiving
  // window's client coordinates and the buttons and modifiers held, or the key code
  // and whether the key is an extended one.
  void RecordInput(HWND window, UINT message, WPARAM wparam, LPARAM lparam) {
    const wchar_t* name = nullptr;
    bool mouse = true;
    switch (message) {
      case WM_MOUSEMOVE: name = L"MOUSEMOVE"; break;
      case WM_LBUTTONDOWN: name = L"LBUTTONDOWN"; break;
      case WM_LBUTTONUP: name = L"LBUTTONUP"; break;
      case WM_LBUTTONDBLCLK: name = L"LBUTTONDBLCLK"; break;
      case WM_RBUTTONDOWN: name = L"RBUTTONDOWN"; break;
      case WM_RBUTTONUP: name = L"RBUTTONUP"; break;
      case WM_RBUTTONDBLCLK: name = L"RBUTTONDBLCLK"; break;
      case WM_KEYDOWN: name = L"KEYDOWN"; mouse = false; break;
      case WM_KEYUP: name = L"KEYUP"; mouse = false; break;
      case WM_CHAR: name = L"CHAR"; mouse = false; break;
      default: return;
    }
    // Entries from the inner child start with "inner " and entries are joined by "; ". A left
    // click at 12,34 there reads "inner LBUTTONDOWN 12 34 +L".
    std::wstring entry = window == m_window ? L"" : L"inner ";
    entry += name;
    if (mouse) {
      entry += L" " + std::to_wstring(GET_X_LPARAM(lparam)) + L" " +
               std::to_wstring(GET_Y_LPARAM(lparam));
      if (wparam & MK_LBUTTON)
        entry += L" +L";
      if (wparam & MK_RBUTTON)
        entry += L" +R";
      if (wparam & MK_SHIFT)
        entry += L" +Shift";
      if (wparam & MK_CONTROL)
        entry += L" +Ctrl";
    } else {
      // For key messages wparam is the key code (the character code for WM_CHAR), and bit 24 of
      // lparam marks an extended key.
      entry += L" " + std::to_wstring(wparam);
      if (lparam & (1 << 24))
        entry += L" ext";
    }
    if (!m_inputLog.empty())
      m_inputLog += L"; ";
    m_inputLog += entry;
    ++m_inputCount;
  }

 private:
  // A FireAfter call waiting for its timer: the event's number and text.
  struct Pending {
    long Value;
    std::wstring Text;
  };

  HRESULT DispatchTypeInfo() {
    return m_typeInfo ? S_OK : LoadOwnTypeInfo(DIID__DHostTest, &m_typeInfo);
  }

  // The control's colour with a yellow block in its middle and the caption above it.
  void Paint(HDC dc, const RECT& rect) {
    HBRUSH back = CreateSolidBrush(m_color);
    FillRect(dc, &rect, back);
    DeleteObject(back);
    LONG w = rect.right - rect.left, h = rect.bottom - rect.top;
    RECT inner = {rect.left + w / 4, rect.top + h / 4, rect.right - w / 4, rect.bottom - h / 4};
    HBRUSH brush = CreateSolidBrush(kInnerColor);
    FillRect(dc, &inner, brush);
    DeleteObject(brush);
    RECT text = {rect.left, rect.top, rect.right, inner.top};
    SetBkMode(dc, TRANSPARENT);
    SetTextColor(dc, RGB(0, 0, 0));
    DrawTextW(dc, m_caption.c_str(), -1, &text, DT_CENTER | DT_VCENTER | DT_SINGLELINE);
  }

  // Both the window and any view sink are told, so a container drawing through IViewObject also
  // updates.
  void Repaint() {
    if (m_window)
      InvalidateRect(m_window, nullptr, TRUE);
    if (m_viewSink)
      m_viewSink->OnViewChange(DVASPECT_CONTENT, -1);
  }

  HRESULT InPlaceActivate(IOleClientSite* site, HWND parent, LPCRECT pos);

  // Counts the firing before any sink runs, and holds a reference across it so a handler that
  // releases the control cannot destroy it mid-call. Only the BSTR argument needs clearing.
  void FireFired(long value, const wchar_t* text) {
    ++m_fireCount;
    VARIANT args[2];
    // Arguments go in reverse order: Text is the last one.
    VariantInit(&args[0]);
    args[0].vt = VT_BSTR;
    args[0].bstrVal = SysAllocString(text);
    VariantInit(&args[1]);
    args[1].vt = VT_I4;
    args[1].lVal = value;
    DISPPARAMS params = {args, nullptr, 2, 0};
    AddRef();
    m_events.Fire(ID_EVENT_FIRED, &params);
    VariantClear(&args[0]);
    Release();
  }

  LONG m_refs = 1;
  IOleClientSite* m_site = nullptr;
  // Held only while a window exists: set at the end of a successful InPlaceActivate and dropped by
  // InPlaceDeactivate.
  IOleInPlaceSite* m_inPlaceSite = nullptr;
  IOleAdviseHolder* m_adviseHolder = nullptr;
  IAdviseSink* m_viewSink = nullptr;
  ITypeInfo* m_typeInfo = nullptr;
  CEventPoint m_events;
  HWND m_window = nullptr;
  HWND m_inner = nullptr;
  // What scripts asked for through Inner; the child itself exists only while m_window does.
  bool m_innerWanted = false;
  // Last rectangle from the site, in the site window's coordinates, before the margin is applied.
  RECT m_siteRect = {0, 0, 0, 0};
  long m_margin = 0;
  std::wstring m_inputLog;
  long m_inputCount = 0;
  SIZEL m_extent;
  std::wstring m_caption = L"Test control";
  COLORREF m_color = RGB(0, 128, 255);
  long m_fireCount = 0;
  std::deque<Pending> m_pending;
  // Each FireAfter takes a fresh id, so several timers can run at once.
  UINT_PTR m_nextTimer = 1;
};

STDMETHODIMP CEventPoint::QueryInterface(REFIID riid, void** out) {
  if (riid == IID_IUnknown || riid == IID_IConnectionPoint) {
    *out = static_cast<IConnectionPoint*>(this);
    AddRef();
    return S_OK;
  }
  *out = nullptr;
  return E_NOINTERFACE;
}
// Reference counts go to the control, so holding the connection point keeps the control alive.
STDMETHODIMP_(ULONG) CEventPoint::AddRef() { return static_cast<IDispatch*>(m_owner)->AddRef(); }
STDMETHODIMP_(ULONG) CEventPoint::Release() { return static_cast<IDispatch*>(m_owner)->Release(); }
STDMETHODIMP CEventPoint::GetConnectionPointContainer(IConnectionPointContainer** out) {
  return m_owner->QueryInterface(IID_IConnectionPointContainer, reinterpret_cast<void**>(out));
}

// DispGetParam counts positions in declaration order and coerces to type. The VARIANT is
// initialised first, so a failed fetch leaves it empty.
HRESULT GetArgument(DISPPARAMS* params, UINT position, VARTYPE type, VARIANT* value,
                    UINT* argError) {
  VariantInit(value);
  return DispGetParam(params, position, type, value, argError);
}

STDMETHODIMP CTestControl::Invoke(DISPID id, REFIID, LCID, WORD flags, DISPPARAMS* params,
                                  VARIANT* result, EXCEPINFO*, UINT* argError) {
  // A property read may arrive with the method flag, so both count as get; a put is checked first
  // whatever else is set.
  const bool get = (flags & (DISPATCH_PROPERTYGET | DISPATCH_METHOD)) != 0;
  const bool put = (flags & DISPATCH_PROPERTYPUT) != 0;
  VARIANT value;
  VariantInit(&value);
  HRESULT hr = S_OK;
  switch (id) {
    case ID_CAPTION:
    case ID_COLOR:
      if (put) {
        if (params->cArgs != 1)
          return DISP_E_BADPARAMCOUNT;
        // Coercion lets scripts pass e.g. the string "255" for Color; a failure marks argument 0
        // as the bad one.
        hr = VariantChangeType(&value, &params->rgvarg[0], 0,
                               id == ID_CAPTION ? VT_BSTR : VT_I4);
        if (FAILED(hr)) {
          if (argError)
            *argError = 0;
          return DISP_E_TYPEMISMATCH;
        }
        // A null BSTR is the empty string in COM, so it becomes an empty caption.
        if (id == ID_CAPTION)
          m_caption = value.bstrVal ? value.bstrVal : L"";
        else
          m_color = static_cast<COLORREF>(value.lVal);
        VariantClear(&value);
        Repaint();
        return S_OK;
      }
      if (!get || !result)
        return DISP_E_MEMBERNOTFOUND;
      if (id == ID_CAPTION) {
        result->vt = VT_BSTR;
        result->bstrVal = SysAllocString(m_caption.c_str());
      } else {
        result->vt = VT_I4;
        result->lVal = static_cast<LONG>(m_color);
      }
      return S_OK;
    case ID_FIRECOUNT:
    case ID_INPUTCOUNT:
      if (put || !result)
        return DISP_E_MEMBERNOTFOUND;
      result->vt = VT_I4;
      result->lVal = id == ID_FIRECOUNT ? m_fireCount : m_inputCount;
      return S_OK;
    case ID_INPUTLOG:
    case ID_FOCUS: {
      if (put || !result)
        return DISP_E_MEMBERNOTFOUND;
      const HWND focus = GetFocus();
      // Focus reads "control" or "inner" for this control's windows, "elsewhere" for any other
      // window of this thread, and an empty string when none has focus.
      const wchar_t* where = !focus              ? L""
                             : focus == m_window ? L"control"
                             : focus == m_inner  ? L"inner"
                                                 : L"elsewhere";
      result->vt = VT_BSTR;
      result->bstrVal = SysAllocString(id == ID_INPUTLOG ? m_inputLog.c_str() : where);
      return S_OK;
    }
    case ID_WINDOWVISIBLE:
      if (put || !result)
        return DISP_E_MEMBERNOTFOUND;
      result->vt = VT_BOOL;
      result->boolVal = m_window && IsWindowVisible(m_window) ? VARIANT_TRUE : VARIANT_FALSE;
      return S_OK;
    case ID_MARGIN:
      if (put) {
        if (params->cArgs != 1)
          return DISP_E_BADPARAMCOUNT;
        // Negative margins are refused; a new margin takes effect at once through PlaceWindow.
        if (FAILED(VariantChangeType(&value, &params->rgvarg[0], 0, VT_I4)) || value.lVal < 0) {
          if (argError)
            *argError = 0;
          return DISP_E_TYPEMISMATCH;
        }
        m_margin = value.lVal;
        PlaceWindow();
        return S_OK;
      }
      if (!get || !result)
        return DISP_E_MEMBERNOTFOUND;
      result->vt = VT_I4;
      result->lVal = m_margin;
      return S_OK;
    case ID_INNER:
      if (put) {
        if (params->cArgs != 1)
          return DISP_E_BADPARAMCOUNT;
        if (FAILED(VariantChangeType(&value, &params->rgvarg[0], 0, VT_BOOL))) {
          if (argError)
            *argError = 0;
          return DISP_E_TYPEMISMATCH;
        }
        // Setting Inner before activation only records the wish; PlaceInner creates the child when
        // the window appears.
        m_innerWanted = value.boolVal != VARIANT_FALSE;
        PlaceInner();
        return S_OK;
      }
      if (!get || !result)
        return DISP_E_MEMBERNOTFOUND;
      result->vt = VT_BOOL;
      result->boolVal = m_innerWanted ? VARIANT_TRUE : VARIANT_FALSE;
      return S_OK;
    case ID_CLEARINPUT:
      if (!(flags & DISPATCH_METHOD))
        return DISP_E_MEMBERNOTFOUND;
      if (params->cArgs != 0)
        return DISP_E_BADPARAMCOUNT;
      m_inputLog.clear();
      m_inputCount = 0;
      return S_OK;
    case ID_FIRE:
    case ID_FIREAFTER: {
      if (!(flags & DISPATCH_METHOD))
        return DISP_E_MEMBERNOTFOUND;
      // FireAfter takes the delay first, then number and text, so the other arguments shift by
      // one. FireAfter(50, 7, "x") has three arguments and Fire(7, "x") has two.
      UINT first = id == ID_FIREAFTER ? 1 : 0;
      if (params->cArgs != first + 2)
        return DISP_E_BADPARAMCOUNT;
      VARIANT delay, number, text;
      VariantInit(&delay);
      if (first && FAILED(hr = GetArgument(params, 0, VT_I4, &delay, argError)))
        return hr;
      if (FAILED(hr = GetArgument(params, first, VT_I4, &number, argError)))
        return hr;
      if (FAILED(hr = GetArgument(params, first + 1, VT_BSTR, &text, argError)))
        return hr;
      std::wstring message = text.bstrVal ? text.bstrVal : L"";
      VariantClear(&text);
      if (!first) {
        FireFired(number.lVal, message.c_str());
        return S_OK;
      }
      // A delayed event needs the window for its timer, so an inactive control refuses with
      // E_UNEXPECTED and queues nothing.
      if (!m_window || delay.lVal < 0)
        return E_UNEXPECTED;
      m_pending.push_back({number.lVal, message});
      SetTimer(m_window, m_nextTimer++, static_cast<UINT>(delay.lVal), nullptr);
      return S_OK;
    }
    default:
      return DISP_E_MEMBERNOTFOUND;
  }
}

LRESULT CALLBACK ControlWindowProc(HWND window, UINT message, WPARAM wparam, LPARAM lparam) {
  // One procedure serves both window classes. The control pointer comes from the creation
  // parameter stored at WM_NCCREATE, so it is null on that first message and any before it.
  auto* control = reinterpret_cast<CTestControl*>(GetWindowLongPtrW(window, GWLP_USERDATA));
  switch (message) {
    case WM_NCCREATE: {
      auto* create = reinterpret_cast<CREATESTRUCTW*>(lparam);
      SetWindowLongPtrW(window, GWLP_USERDATA, reinterpret_cast<LONG_PTR>(create->lpCreateParams));
      break;
    }
    case WM_PAINT:
      if (control) {
        control->OnPaint(window);
        return 0;
      }
      break;
    case WM_SIZE:
      if (control)
        control->OnSize(window);
      break;
    case WM_LBUTTONDOWN:
      // A left click gives the clicked window the focus, as controls do.
      SetFocus(window);
      if (control)
        control->RecordInput(window, message, wparam, lparam);
      break;
    case WM_MOUSEMOVE:
    case WM_LBUTTONUP:
    case WM_LBUTTONDBLCLK:
    case WM_RBUTTONDOWN:
    case WM_RBUTTONUP:
    case WM_RBUTTONDBLCLK:
    case WM_KEYDOWN:
    case WM_KEYUP:
    case WM_CHAR:
      if (control)
        control->RecordInput(window, message, wparam, lparam);
      break;
    case WM_ERASEBKGND:
      // OnPaint covers the whole client area, so the background is not erased first.
      return 1;
    case WM_TIMER:
      if (control) {
        control->OnTimer(wparam);
        return 0;
      }
      break;
  }
  return DefWindowProcW(window, message, wparam, lparam);
}

// If already active, this only shows the window. Otherwise it asks the site's permission,
// announces activation, takes the position from GetWindowContext unless pos is given, and parents
// the window to the site's window or else to parent. A failed window creation tells the site it
// was deactivated and drops it; on success the site reference is kept in m_inPlaceSite.
HRESULT CTestControl::InPlaceActivate(IOleClientSite* site, HWND parent, LPCRECT pos) {
  if (m_window) {
    ShowWindow(m_window, SW_SHOW);
    return S_OK;
  }
  if (!site)
    return E_UNEXPECTED;
  IOleInPlaceSite* inPlace = nullptr;
  if (FAILED(site->QueryInterface(IID_IOleInPlaceSite, reinterpret_cast<void**>(&inPlace))))
    return E_NOINTERFACE;
  if (inPlace->CanInPlaceActivate() != S_OK) {
    inPlace->Release();
    return E_FAIL;
  }
  inPlace->OnInPlaceActivate();
  RECT position = {0, 0, 0, 0}, clip;
  IOleInPlaceFrame* frame = nullptr;
  IOleInPlaceUIWindow* document = nullptr;
  OLEINPLACEFRAMEINFO frameInfo = {sizeof(frameInfo), FALSE, nullptr, nullptr, 0};
  if (SUCCEEDED(inPlace->GetWindowContext(&frame, &document, &position, &clip, &frameInfo))) {
    if (frame)
      frame->Release();
    if (document)
      document->Release();
  }
  if (pos)
    position = *pos;
  HWND siteWindow = nullptr;
  if (FAILED(inPlace->GetWindow(&siteWindow)) || !siteWindow)
    siteWindow = parent;
  m_siteRect = position;
  m_window = CreateWindowExW(0, kWindowClass, L"", WS_CHILD | WS_VISIBLE | WS_CLIPSIBLINGS,
                             position.left + m_margin, position.top + m_margin,
                             position.right - position.left - 2 * m_margin,
                             position.bottom - position.top - 2 * m_margin, siteWindow, nullptr,
                             g_module, this);
  if (!m_window) {
    inPlace->OnInPlaceDeactivate();
    inPlace->Release();
    return HRESULT_FROM_WIN32(GetLastError());
  }
  m_inPlaceSite = inPlace;
  // Creates the inner child now if Inner was set before activation.
  PlaceInner();
  return S_OK;
}

// A single static factory: its count is fixed and it lives as long as the module, so AddRef and
// Release do nothing.
class CClassFactory final : public IClassFactory {
 public:
  STDMETHODIMP QueryInterface(REFIID riid, void** out) override {
    if (riid == IID_IUnknown || riid == IID_IClassFactory) {
      *out = static_cast<IClassFactory*>(this);
      AddRef();
      return S_OK;
    }
    *out = nullptr;
    return E_NOINTERFACE;
  }
  STDMETHODIMP_(ULONG) AddRef() override { return 2; }
  STDMETHODIMP_(ULONG) Release() override { return 1; }
  STDMETHODIMP CreateInstance(IUnknown* outer, REFIID riid, void** out) override {
    *out = nullptr;
    if (outer)
      return CLASS_E_NOAGGREGATION;
    auto* control = new (std::nothrow) CTestControl;
    if (!control)
      return E_OUTOFMEMORY;
    // The new object starts at one; the QueryInterface reference goes to the caller and the
    // creator's is dropped, so a failed query deletes the object.
    HRESULT hr = control->QueryInterface(riid, out);
    control->Release();
    return hr;
  }
  STDMETHODIMP LockServer(BOOL lock) override {
    if (lock)
      InterlockedIncrement(&g_locks);
    else
      InterlockedDecrement(&g_locks);
    return S_OK;
  }
};

CClassFactory g_factory;

// The braced GUID string is 38 characters plus the terminator, within the 40-character buffer.
std::wstring GuidString(REFGUID guid) {
  wchar_t text[40];
  StringFromGUID2(guid, text, 40);
  return text;
}

// Creates the key under HKEY_CLASSES_ROOT if needed and writes a string value; a null name writes
// the key's default value. The size includes the terminating null.
LONG SetKey(const std::wstring& key, const wchar_t* name, const std::wstring& value) {
  HKEY handle;
  LONG rc = RegCreateKeyExW(HKEY_CLASSES_ROOT, key.c_str(), 0, nullptr, 0, KEY_WRITE, nullptr,
                            &handle, nullptr);
  if (rc != ERROR_SUCCESS)
    return rc;
  rc = RegSetValueExW(handle, name, 0, REG_SZ, reinterpret_cast<const BYTE*>(value.c_str()),
                      static_cast<DWORD>((value.size() + 1) * sizeof(wchar_t)));
  RegCloseKey(handle);
  return rc;
}

}  // namespace

// Both window classes use ControlWindowProc, and CS_DBLCLKS is needed for double-click messages to
// reach RecordInput.
extern "C" BOOL WINAPI DllMain(HINSTANCE instance, DWORD reason, LPVOID) {
  if (reason == DLL_PROCESS_ATTACH) {
    g_module = instance;
    DisableThreadLibraryCalls(instance);
    WNDCLASSW wc = {};
    wc.style = CS_DBLCLKS;
    wc.lpfnWndProc = ControlWindowProc;
    wc.hInstance = instance;
    wc.hCursor = LoadCursor(nullptr, IDC_ARROW);
    wc.lpszClassName = kWindowClass;
    RegisterClassW(&wc);
    wc.lpszClassName = kInnerClass;
    RegisterClassW(&wc);
  } else if (reason == DLL_PROCESS_DETACH) {
    UnregisterClassW(kWindowClass, instance);
    UnregisterClassW(kInnerClass, instance);
  }
  return TRUE;
}

// Only the one class is served, and the shared factory answers the requested interface.
STDAPI DllGetClassObject(REFCLSID clsid, REFIID riid, void** out) {
  if (clsid != CLSID_HostTestCtrl) {
    *out = nullptr;
    return CLASS_E_CLASSNOTAVAILABLE;
  }
  return g_factory.QueryInterface(riid, out);
}

STDAPI DllCanUnloadNow() { return g_objects == 0 && g_locks == 0 ? S_OK : S_FALSE; }

// Each write runs only while the previous ones succeeded, so the first failure stops the chain and
// reports SELFREG_E_CLASS. The type library is then registered from this DLL's own path.
STDAPI DllRegisterServer() {
  wchar_t path[MAX_PATH];
  if (!GetModuleFileNameW(g_module, path, MAX_PATH))
    return SELFREG_E_CLASS;
  const std::wstring clsidKey = L"CLSID\\" + GuidString(CLSID_HostTestCtrl);
  const std::wstring progIdKey = kProgId;
  LONG rc = SetKey(clsidKey, nullptr, L"Scripted host test control");
  if (rc == ERROR_SUCCESS)
    rc = SetKey(clsidKey + L"\\InprocServer32", nullptr, path);
  if (rc == ERROR_SUCCESS)
    rc = SetKey(clsidKey + L"\\InprocServer32", L"ThreadingModel", L"Apartment");
  if (rc == ERROR_SUCCESS)
    rc = SetKey(clsidKey + L"\\ProgID", nullptr, kProgId);
  if (rc == ERROR_SUCCESS)
    rc = SetKey(clsidKey + L"\\Control", nullptr, L"");
  if (rc == ERROR_SUCCESS)
    rc = SetKey(clsidKey + L"\\TypeLib", nullptr, GuidString(LIBID_HostTestLib));
  if (rc == ERROR_SUCCESS)
    rc = SetKey(clsidKey + L"\\Version", nullptr, L"1.0");
  if (rc == ERROR_SUCCESS)
    rc = SetKey(progIdKey, nullptr, L"Scripted host test control");
  if (rc == ERROR_SUCCESS)
    rc = SetKey(progIdKey + L"\\CLSID", nullptr, GuidString(CLSID_HostTestCtrl));
  if (rc != ERROR_SUCCESS)
    return SELFREG_E_CLASS;
  ITypeLib* lib = nullptr;
  HRESULT hr = LoadTypeLibEx(path, REGKIND_REGISTER, &lib);
  if (FAILED(hr))
    return SELFREG_E_TYPELIB;
  lib->Release();
  return S_OK;
}

// Keys that are already gone and a library that is not registered count as success, so
// unregistering twice still returns S_OK.
STDAPI DllUnregisterServer() {
  const std::wstring clsidKey = L"CLSID\\" + GuidString(CLSID_HostTestCtrl);
  LONG a = RegDeleteTreeW(HKEY_CLASSES_ROOT, clsidKey.c_str());
  LONG b = RegDeleteTreeW(HKEY_CLASSES_ROOT, kProgId);
  // The library was registered with the locale its attributes give, 0x409.
  HRESULT hr =
      UnRegisterTypeLib(LIBID_HostTestLib, 1, 0, 0x409, sizeof(void*) == 8 ? SYS_WIN64 : SYS_WIN32);
  if ((a != ERROR_SUCCESS && a != ERROR_FILE_NOT_FOUND) ||
      (b != ERROR_SUCCESS && b != ERROR_FILE_NOT_FOUND))
    return SELFREG_E_CLASS;
  if (FAILED(hr) && hr != TYPE_E_REGISTRYACCESS && hr != TYPE_E_LIBNOTREGISTERED)
    return SELFREG_E_TYPELIB;
  return S_OK;
}
