/*
 * Makes a dialog work as a property page in a container's property frame. COlePropertyPageSite
 * exposes IPropertyPage and forwards each call to its COlePropertyPage, whose reference count
 * governs lifetime. The page measures its dialog template to report a size, creates the dialog
 * from a copy of the template restyled as a child, and holds IDispatch pointers to the objects
 * being edited. The DDP_ functions fill each control from the first object's property when data
 * flows to the dialog, and queue each control's value when it flows back. DDP_PostProcessing then
 * puts every queued value to every object.
 */
#include <cstring>

#include "olinternal.h"

#include "clppg.h"

IMPLEMENT_DYNAMIC(COlePropertyPage, CDialog)

// The page's COM face: IPropertyPage, for the container's property frame.
class COlePropertyPageSite : public IPropertyPage
{
public:
    // Holds a raw back pointer; the page owns this object and deletes it in its destructor.
    explicit COlePropertyPageSite(COlePropertyPage* pPage) : m_pPage(pPage) {}
    virtual ~COlePropertyPageSite() = default;
    COlePropertyPageSite(const COlePropertyPageSite&) = delete;
    COlePropertyPageSite& operator=(const COlePropertyPageSite&) = delete;

    // The three IUnknown methods go through the page's external identity, so the page's count
    // governs lifetime.
    STDMETHOD(QueryInterface)(REFIID iid, LPVOID* ppvObj) override { return m_pPage->ExternalQueryInterface(iid, ppvObj); }
    STDMETHOD_(ULONG, AddRef)() override { return m_pPage->ExternalAddRef(); }
    STDMETHOD_(ULONG, Release)() override { return m_pPage->ExternalRelease(); }

    STDMETHOD(SetPageSite)(IPropertyPageSite* pPageSite) override
    {
        // The new site is AddRef'd before the old one is released, so setting the same site twice
        // keeps it alive.
        if (pPageSite != nullptr)
            pPageSite->AddRef();
        if (m_pPage->m_pPageSite != nullptr)
            m_pPage->m_pPageSite->Release();
        m_pPage->m_pPageSite = pPageSite;
        return S_OK;
    }
    STDMETHOD(Activate)(HWND hWndParent, LPCRECT pRect, BOOL bModal) override
    {
        // Each forwarded call sets the module state, opens an entry scope and turns exceptions
        // into HRESULTs.
        CL_OLE_ENTRY(AfxGetStaticModuleState());
        return AfxOleGuard([&] { return m_pPage->Activate(hWndParent, pRect, bModal); });
    }
    STDMETHOD(Deactivate)() override
    {
        CL_OLE_ENTRY(AfxGetStaticModuleState());
        return AfxOleGuard([&] { return m_pPage->Deactivate(); });
    }
    STDMETHOD(GetPageInfo)(PROPPAGEINFO* pPageInfo) override
    {
        if (pPageInfo == nullptr)
            return E_POINTER;
        CL_OLE_ENTRY(AfxGetStaticModuleState());
        // Zeroed first, so every field this method does not set stays null or zero.
        std::memset(pPageInfo, 0, sizeof *pPageInfo);
        pPageInfo->cb = sizeof *pPageInfo;
        CA2W title(m_pPage->GetCaption());
        // The byte count includes the terminating wide null: a 7-character title needs (7 + 1) * 2
        // = 16 bytes.
        const size_t cb = (static_cast<size_t>(title.GetLength()) + 1) * sizeof(WCHAR);
        // The title is allocated from the COM task allocator, so the frame can free it with
        // CoTaskMemFree.
        pPageInfo->pszTitle = static_cast<LPOLESTR>(::CoTaskMemAlloc(cb));
        if (pPageInfo->pszTitle == nullptr)
            return E_OUTOFMEMORY;
        std::memcpy(pPageInfo->pszTitle, static_cast<const WCHAR*>(title), cb);
        pPageInfo->size = m_pPage->GetPageSize();
        return S_OK;
    }
    STDMETHOD(SetObjects)(ULONG cObjects, IUnknown** ppUnk) override
    {
        CL_OLE_ENTRY(AfxGetStaticModuleState());
        return AfxOleGuard([&] { return m_pPage->SetObjects(cObjects, ppUnk); });
    }
    STDMETHOD(Show)(UINT nCmdShow) override
    {
        if (m_pPage->m_hWnd == nullptr)
            return E_UNEXPECTED;
        ::ShowWindow(m_pPage->m_hWnd, static_cast<int>(nCmdShow));
        return S_OK;
    }
    STDMETHOD(Move)(LPCRECT pRect) override
    {
        if (pRect == nullptr)
            return E_POINTER;
        if (m_pPage->m_hWnd == nullptr)
            return E_UNEXPECTED;
        ::MoveWindow(m_pPage->m_hWnd, pRect->left, pRect->top, pRect->right - pRect->left, pRect->bottom - pRect->top,
                     TRUE);
        return S_OK;
    }
    STDMETHOD(IsPageDirty)() override { return m_pPage->IsModified() ? S_OK : S_FALSE; }
    STDMETHOD(Apply)() override
    {
        CL_OLE_ENTRY(AfxGetStaticModuleState());
        return AfxOleGuard([&]() -> HRESULT {
            // An unmodified page has nothing to apply.
            if (!m_pPage->IsModified())
                return S_OK;
            // UpdateData(TRUE) runs DoDataExchange, whose DDP_ calls queue values and whose
            // post-processing puts them; on failure the page stays marked modified.
            if (m_pPage->m_hWnd != nullptr && !m_pPage->UpdateData(TRUE))
                return E_FAIL;
            m_pPage->SetModifiedFlag(FALSE);
            return S_OK;
        });
    }
    STDMETHOD(Help)(LPCOLESTR) override { return E_NOTIMPL; }
    STDMETHOD(TranslateAccelerator)(MSG* pMsg) override
    {
        if (pMsg == nullptr || m_pPage->m_hWnd == nullptr)
            return S_FALSE;
        // Navigation keys are consumed here when the page's dialog handles them.
        return ::IsDialogMessageA(m_pPage->m_hWnd, pMsg) ? S_OK : S_FALSE;
    }

private:
    COlePropertyPage* m_pPage;
};

namespace {

// The dialog manager's procedure of a page: it starts the page; the page's object
// sees every other message through its message map first.
INT_PTR CALLBACK PageDlgProc(HWND hWnd, UINT message, WPARAM, LPARAM)
{
    // Only WM_INITDIALOG is handled here; FALSE for any other message leaves it to default dialog
    // processing.
    if (message != WM_INITDIALOG)
        return FALSE;
    CWnd* pWnd = CWnd::FromHandlePermanent(hWnd);
    // A window that is not a page gets TRUE, so the dialog manager sets the default focus.
    if (pWnd == nullptr || !pWnd->IsKindOf(RUNTIME_CLASS(COlePropertyPage)))
        return TRUE;
    try {
        // OnInitDialog's result decides whether the dialog manager sets focus; an exception gives
        // FALSE.
        return static_cast<COlePropertyPage*>(pWnd)->OnInitDialog();
    } catch (CException* e) {
        e->Delete();
    } catch (...) {
    }
    return FALSE;
}

// A reader of dialog templates (DLGTEMPLATE and DLGTEMPLATEEX).
struct CTemplateInfo
{
    bool bExtended = false;
    // Byte offsets of the style and the extended style inside the template; cx and cy are in
    // dialog units; the point size and face are set only when DS_SETFONT is.
    size_t nStyleOffset = 0;
    size_t nExStyleOffset = 0;
    short cx = 0, cy = 0;
    WORD wPointSize = 0;
    std::wstring strFace;
};

// Moves pos past a template field that is empty (one zero word), an ordinal (0xFFFF and one more
// word) or a null-terminated UTF-16 string; false when the field runs past n.
bool SkipSzOrOrd(const BYTE* p, size_t n, size_t& pos)
{
    if (pos + 2 > n)
        return false;
    WORD w;
    std::memcpy(&w, p + pos, 2);
    if (w == 0x0000) {
        pos += 2;
        return true;
    }
    if (w == 0xFFFF) {
        pos += 4;
        return pos <= n;
    }
    while (pos + 2 <= n) {
        std::memcpy(&w, p + pos, 2);
        pos += 2;
        if (w == 0)
            return true;
    }
    return false;
}

bool ParseTemplate(const BYTE* p, size_t n, CTemplateInfo& info)
{
    // A classic header is 18 bytes and an extended one 26; an extended template is told apart by
    // dlgVer 1 with signature 0xFFFF.
    if (n < 18)
        return false;
    WORD dlgVer, signature;
    std::memcpy(&dlgVer, p, 2);
    std::memcpy(&signature, p + 2, 2);
    info.bExtended = dlgVer == 1 && signature == 0xFFFF;
    size_t pos;
    if (info.bExtended) {
        if (n < 26)
            return false;
        info.nExStyleOffset = 8;
        info.nStyleOffset = 12;
        pos = 16 + 2 + 4; // cDlgItems, x, y
    } else {
        info.nStyleOffset = 0;
        info.nExStyleOffset = 4;
        pos = 8 + 2 + 4;
    }
    // cx and cy follow x and y; pos then lands on the menu field.
    std::memcpy(&info.cx, p + pos, 2);
    std::memcpy(&info.cy, p + pos + 2, 2);
    pos += 4;
    DWORD style;
    std::memcpy(&style, p + info.nStyleOffset, 4);
    // Skips the menu, the window class and the title, in that order.
    if (!SkipSzOrOrd(p, n, pos) || !SkipSzOrOrd(p, n, pos) || !SkipSzOrOrd(p, n, pos))
        return false;
    if (style & DS_SETFONT) {
        if (pos + 2 > n)
            return false;
        std::memcpy(&info.wPointSize, p + pos, 2);
        // An extended template's point size is followed by weight, italic and charset, 6 bytes in
        // all with the point size; a classic one has only the 2-byte size.
        pos += info.bExtended ? 6 : 2;
        // The face name is read up to its null or the end of the data.
        for (WORD w; pos + 2 <= n; pos += 2) {
            std::memcpy(&w, p + pos, 2);
            if (w == 0)
                break;
            info.strFace += static_cast<WCHAR>(w);
        }
    }
    return true;
}

// The dialog template of a page, parsed into info; NULL when it is missing or malformed.
const BYTE* LoadTemplate(UINT nIDTemplate, size_t* pSize, CTemplateInfo& info)
{
    HINSTANCE hInst = AfxGetResourceHandle();
    // The template comes from the current resource handle; its memory is not written to, which is
    // why Activate edits a copy.
    HRSRC hRes = ::FindResourceA(hInst, MAKEINTRESOURCEA(nIDTemplate), reinterpret_cast<LPCSTR>(RT_DIALOG));
    HGLOBAL hData = hRes != nullptr ? ::LoadResource(hInst, hRes) : nullptr;
    const BYTE* p = hData != nullptr ? static_cast<const BYTE*>(::LockResource(hData)) : nullptr;
    if (p == nullptr)
        return nullptr;
    *pSize = ::SizeofResource(hInst, hRes);
    return ParseTemplate(p, *pSize, info) ? p : nullptr;
}

} // namespace

// The template is measured here, so m_sizePage is set before any window exists.
COlePropertyPage::COlePropertyPage(UINT idDlg, UINT idCaption)
    : CDialog(idDlg), m_pInterfaces(new COlePropertyPageSite(this)), m_idCaption(idCaption)
{
    MeasureTemplate();
}

COlePropertyPage::~COlePropertyPage()
{
    if (m_hWnd != nullptr)
        ::DestroyWindow(m_hWnd);
    // Edited objects, queued variants and the page site are all released before the COM face is
    // deleted.
    ReleaseObjects();
    for (PendingPut& put : m_pending)
        ::VariantClear(&put.value);
    if (m_pPageSite != nullptr)
        m_pPageSite->Release();
    delete m_pInterfaces;
}

void COlePropertyPage::OnFinalRelease()
{
    // The page window is destroyed before the object is deleted.
    Deactivate();
    delete this;
}

LPVOID COlePropertyPage::GetInterface(REFIID iid)
{
    if (iid == IID_IPropertyPage)
        return static_cast<IPropertyPage*>(m_pInterfaces);
    return nullptr;
}

CString COlePropertyPage::GetCaption() const
{
    CString caption;
    caption.LoadString(m_idCaption);
    return caption;
}

void COlePropertyPage::MeasureTemplate()
{
    size_t size = 0;
    CTemplateInfo info;
    // If the template cannot be loaded, m_sizePage keeps its previous value.
    if (LoadTemplate(m_nIDTemplate, &size, info) == nullptr)
        return;
    // Dialog units are a quarter of the font's average width and an eighth of its height.
    HDC hdc = ::GetDC(nullptr);
    HFONT hFont = nullptr;
    // A negative height asks for character height: 8 points at 96 dpi gives -MulDiv(8, 96, 72) =
    // -11. With no point size, the system font sets the base units.
    if (info.wPointSize != 0)
        hFont = ::CreateFontW(-::MulDiv(info.wPointSize, ::GetDeviceCaps(hdc, LOGPIXELSY), 72), 0, 0, 0, FW_NORMAL,
                              FALSE, FALSE, FALSE, DEFAULT_CHARSET, OUT_DEFAULT_PRECIS, CLIP_DEFAULT_PRECIS,
                              DEFAULT_QUALITY, DEFAULT_PITCH, info.strFace.c_str());
    HGDIOBJ hOld = ::SelectObject(hdc, hFont != nullptr ? static_cast<HGDIOBJ>(hFont) : ::GetStockObject(SYSTEM_FONT));
    TEXTMETRICW tm = {};
    ::GetTextMetricsW(hdc, &tm);
    SIZE extent = {};
    ::GetTextExtentPoint32W(hdc, L"ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz", 52, &extent);
    ::SelectObject(hdc, hOld);
    if (hFont != nullptr)
        ::DeleteObject(hFont);
    ::ReleaseDC(nullptr, hdc);
    // The average character width, rounded: a 52-letter extent of 312 pixels gives (312 / 26 + 1)
    // / 2 = 6.
    const int baseX = (extent.cx / 26 + 1) / 2;
    const int baseY = tm.tmHeight;
    // Dialog units to pixels: 200 units wide at base 6 gives MulDiv(200, 6, 4) = 300, and 100
    // units high at base 13 gives MulDiv(100, 13, 8) = 163.
    m_sizePage.cx = ::MulDiv(info.cx, baseX, 4);
    m_sizePage.cy = ::MulDiv(info.cy, baseY, 8);
}

HRESULT COlePropertyPage::Activate(HWND hWndParent, LPCRECT pRect, BOOL)
{
    // A second Activate keeps the existing window and ignores the new rectangle.
    if (m_hWnd != nullptr)
        return S_OK;
    size_t size = 0;
    CTemplateInfo info;
    const BYTE* p = LoadTemplate(m_nIDTemplate, &size, info);
    if (p == nullptr)
        return E_FAIL;
    // The page is a child of the frame whatever its resource says.
    std::vector<BYTE> copy(p, p + size);
    DWORD style, exStyle;
    std::memcpy(&style, copy.data() + info.nStyleOffset, 4);
    std::memcpy(&exStyle, copy.data() + info.nExStyleOffset, 4);
    // Frame, popup and visibility bits are stripped, so the page stays hidden until Show is
    // called.
    style &= ~(WS_POPUP | WS_CAPTION | WS_SYSMENU | WS_THICKFRAME | DS_MODALFRAME | WS_VISIBLE | WS_DISABLED);
    style |= WS_CHILD | DS_CONTROL;
    // WS_EX_CONTROLPARENT lets tabbing in the frame move into the page's controls.
    exStyle |= WS_EX_CONTROLPARENT;
    std::memcpy(copy.data() + info.nStyleOffset, &style, 4);
    std::memcpy(copy.data() + info.nExStyleOffset, &exStyle, 4);

    // The window is hooked to this object while it is created, which PageDlgProc relies on when it
    // looks the page up on WM_INITDIALOG.
    AfxHookWindowCreate(this);
    HWND hWnd = ::CreateDialogIndirectParamA(AfxGetResourceHandle(), reinterpret_cast<LPCDLGTEMPLATEA>(copy.data()),
                                             hWndParent, PageDlgProc, 0);
    AfxUnhookWindowCreate();
    if (hWnd == nullptr)
        return E_FAIL;
    // When given, the rectangle sizes and places the new window.
    if (pRect != nullptr)
        ::MoveWindow(hWnd, pRect->left, pRect->top, pRect->right - pRect->left, pRect->bottom - pRect->top, TRUE);
    return S_OK;
}

HRESULT COlePropertyPage::Deactivate()
{
    if (m_hWnd != nullptr)
        DestroyWindow();
    return S_OK;
}

void COlePropertyPage::ReleaseObjects()
{
    for (IDispatch* p : m_objects)
        p->Release();
    m_objects.clear();
}

HRESULT COlePropertyPage::SetObjects(ULONG cObjects, IUnknown** ppUnk)
{
    // A null array is accepted only with a count of zero, which just clears the objects.
    if (cObjects != 0 && ppUnk == nullptr)
        return E_POINTER;
    ReleaseObjects();
    for (ULONG i = 0; i < cObjects; ++i) {
        IDispatch* pDisp = nullptr;
        // Null entries and objects without IDispatch are skipped, so m_objects may hold fewer than
        // cObjects.
        if (ppUnk[i] != nullptr && SUCCEEDED(ppUnk[i]->QueryInterface(IID_IDispatch, reinterpret_cast<void**>(&pDisp))))
            m_objects.push_back(pDisp);
    }
    if (m_hWnd != nullptr) {
        // m_bLoading stops control notifications raised while values load from marking the page
        // modified.
        m_bLoading = TRUE;
        UpdateData(FALSE);
        m_bLoading = FALSE;
    }
    return S_OK;
}

LPDISPATCH* COlePropertyPage::GetObjectArray(ULONG* pnObjects)
{
    *pnObjects = static_cast<ULONG>(m_objects.size());
    // Null when there are no objects; the array belongs to the page and changes with the next
    // SetObjects.
    return m_objects.empty() ? nullptr : m_objects.data();
}

void COlePropertyPage::SetModifiedFlag(BOOL bModified)
{
    m_bDirty = bModified;
    // A dirty page also asks the frame to validate; a clean page reports clean.
    if (m_pPageSite != nullptr)
        m_pPageSite->OnStatusChange(bModified ? PROPPAGESTATUS_DIRTY | PROPPAGESTATUS_VALIDATE : PROPPAGESTATUS_CLEAN);
}

BOOL COlePropertyPage::OnInitDialog()
{
    m_bLoading = TRUE;
    CDialog::OnInitDialog();
    m_bLoading = FALSE;
    // Values loaded during initialisation do not count as changes.
    m_bDirty = FALSE;
    return TRUE;
}

BOOL COlePropertyPage::OnCommand(WPARAM wParam, LPARAM lParam)
{
    const UINT nCode = HIWORD(wParam);
    // Only notifications from controls (nonzero lParam) for edits, clicks and selection changes
    // mark the page modified; menu and accelerator commands do not.
    if (lParam != 0 && !m_bLoading &&
        (nCode == EN_CHANGE || nCode == BN_CLICKED || nCode == CBN_SELCHANGE || nCode == LBN_SELCHANGE))
        SetModifiedFlag(TRUE);
    return CDialog::OnCommand(wParam, lParam);
}

void COlePropertyPage::DoDataExchange(CDataExchange* pDX)
{
    // On a save, puts the values queued by the DDP_ calls that ran before it.
    DDP_PostProcessing(pDX);
}

void COlePropertyPage::QueuePropertyPut(LPCSTR pszPropName, const VARIANT& value)
{
    PendingPut put;
    put.strName = pszPropName;
    ::VariantInit(&put.value);
    // A value that cannot be copied is not queued.
    if (SUCCEEDED(::VariantCopy(&put.value, const_cast<VARIANT*>(&value))))
        m_pending.push_back(put);
}

BOOL COlePropertyPage::FlushPropertyPuts()
{
    BOOL ok = TRUE;
    std::vector<PendingPut> pending;
    // Swapped out first, so the queue is empty afterwards even when puts fail; each value is
    // cleared once it has been sent.
    pending.swap(m_pending);
    for (PendingPut& put : pending) {
        CA2W name(put.strName);
        LPOLESTR names[] = {const_cast<LPOLESTR>(static_cast<const WCHAR*>(name))};
        for (IDispatch* pDisp : m_objects) {
            DISPID dispid = DISPID_UNKNOWN;
            DISPID putId = DISPID_PROPERTYPUT;
            // One named argument, DISPID_PROPERTYPUT, as property puts through IDispatch take.
            DISPPARAMS params = {&put.value, &putId, 1, 1};
            // A failed lookup or put on any object makes the result FALSE, but the remaining
            // objects and values are still tried.
            if (FAILED(pDisp->GetIDsOfNames(IID_NULL, names, 1, LOCALE_USER_DEFAULT, &dispid)) ||
                FAILED(pDisp->Invoke(dispid, IID_NULL, LOCALE_USER_DEFAULT, DISPATCH_PROPERTYPUT, &params, nullptr,
                                     nullptr, nullptr)))
                ok = FALSE;
        }
        ::VariantClear(&put.value);
    }
    return ok;
}

namespace {

COlePropertyPage* PageOf(CDataExchange* pDX)
{
    // Null for a dialog that is not a property page, which makes every DDP_ call a no-op.
    return pDX->m_pDlgWnd != nullptr && pDX->m_pDlgWnd->IsKindOf(RUNTIME_CLASS(COlePropertyPage))
               ? static_cast<COlePropertyPage*>(pDX->m_pDlgWnd)
               : nullptr;
}

// The first object's property into value, a member of type vt (as PX_ members are).
BOOL GetFirstObjectProperty(COlePropertyPage* pPage, LPCSTR pszPropName, VARTYPE vt, void* pvValue)
{
    ULONG n = 0;
    LPDISPATCH* ppDisp = pPage->GetObjectArray(&n);
    // With no objects the member is left unchanged.
    if (n == 0)
        return FALSE;
    CA2W name(pszPropName);
    LPOLESTR names[] = {const_cast<LPOLESTR>(static_cast<const WCHAR*>(name))};
    DISPID dispid = DISPID_UNKNOWN;
    if (FAILED(ppDisp[0]->GetIDsOfNames(IID_NULL, names, 1, LOCALE_USER_DEFAULT, &dispid)))
        return FALSE;
    VARIANT v;
    ::VariantInit(&v);
    // The property is converted to vt before it is stored, and the member changes only when both
    // steps succeed.
    const BOOL ok = SUCCEEDED(AfxGetDispProperty(ppDisp[0], dispid, vt, &v)) && AfxVariantToProp(vt, v, pvValue);
    ::VariantClear(&v);
    return ok;
}

// Queues value, a member of type vt, as the property of every object.
void QueueProperty(COlePropertyPage* pPage, LPCSTR pszPropName, VARTYPE vt, const void* pvValue)
{
    VARIANT v;
    if (AfxPropToVariant(vt, pvValue, &v))
        pPage->QueuePropertyPut(pszPropName, v);
    ::VariantClear(&v);
}

} // namespace

void DDP_Text(CDataExchange* pDX, int nCtrlID, CString& value, LPCSTR pszPropName)
{
    COlePropertyPage* pPage = PageOf(pDX);
    if (pPage == nullptr)
        return;
    HWND hWnd = pPage->m_hWnd;
    if (!pDX->m_bSaveAndValidate) {
        // On load, a property that cannot be read leaves value unchanged, and the control shows
        // that value.
        GetFirstObjectProperty(pPage, pszPropName, VT_BSTR, &value);
        ::SetDlgItemTextA(hWnd, nCtrlID, value);
        return;
    }
    // The buffer is sized to the current text length; GetDlgItemTextA is given n + 1 to make room
    // for the terminator.
    int n = ::GetWindowTextLengthA(::GetDlgItem(hWnd, nCtrlID));
    char* buf = value.GetBufferSetLength(n);
    ::GetDlgItemTextA(hWnd, nCtrlID, buf, n + 1);
    value.ReleaseBuffer();
    QueueProperty(pPage, pszPropName, VT_BSTR, &value);
}

void DDP_Text(CDataExchange* pDX, int nCtrlID, long& value, LPCSTR pszPropName)
{
    COlePropertyPage* pPage = PageOf(pDX);
    if (pPage == nullptr)
        return;
    HWND hWnd = pPage->m_hWnd;
    if (!pDX->m_bSaveAndValidate) {
        GetFirstObjectProperty(pPage, pszPropName, VT_I4, &value);
        ::SetDlgItemInt(hWnd, nCtrlID, static_cast<UINT>(value), TRUE);
        return;
    }
    BOOL bTranslated = FALSE;
    // Read as signed, so negative numbers are accepted.
    int n = static_cast<int>(::GetDlgItemInt(hWnd, nCtrlID, &bTranslated, TRUE));
    // A field that is no number is refused; UpdateData reports the failure.
    if (!bTranslated)
        AfxThrowOleDispatchException(CTL_E_INVALIDPROPERTYVALUE);
    value = n;
    QueueProperty(pPage, pszPropName, VT_I4, &value);
}

void DDP_Check(CDataExchange* pDX, int nCtrlID, BOOL& value, LPCSTR pszPropName)
{
    COlePropertyPage* pPage = PageOf(pDX);
    if (pPage == nullptr)
        return;
    HWND hWnd = pPage->m_hWnd;
    if (!pDX->m_bSaveAndValidate) {
        GetFirstObjectProperty(pPage, pszPropName, VT_BOOL, &value);
        ::CheckDlgButton(hWnd, nCtrlID, value ? BST_CHECKED : BST_UNCHECKED);
        return;
    }
    value = ::IsDlgButtonChecked(hWnd, nCtrlID) == BST_CHECKED;
    QueueProperty(pPage, pszPropName, VT_BOOL, &value);
}

void DDP_PostProcessing(CDataExchange* pDX)
{
    COlePropertyPage* pPage = PageOf(pDX);
    // Only saves put values; loading needs no post-processing.
    if (pPage == nullptr || !pDX->m_bSaveAndValidate)
        return;
    // Any failed put is reported as an invalid property value, so the save fails.
    if (!pPage->FlushPropertyPuts())
        AfxThrowOleDispatchException(CTL_E_INVALIDPROPERTYVALUE);
}
