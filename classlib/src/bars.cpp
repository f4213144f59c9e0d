/*
 * Wraps the common toolbar and status controls as control bars. CControlBar::CreateBar creates the
 * control window and registers the bar with its dock-site frame, which asks each bar for its size
 * through CalcFixedLayout. On WM_IDLEUPDATECMDUI a visible bar runs OnUpdateCmdUI against that
 * frame. CToolBar loads a toolbar resource and the bitmap of the same name and builds buttons from
 * the resource's ID list. CStatusBar keeps its panes in m_panes, sizes the control's parts from
 * them and mirrors their text, while small CCmdUI subclasses route Enable, SetCheck and SetText to
 * the right bar.
 */
#include <algorithm>
#include <vector>

#include "clinternal.h"

#include "clframe.h"

IMPLEMENT_DYNAMIC(CControlBar, CWnd)
IMPLEMENT_DYNAMIC(CToolBar, CControlBar)
IMPLEMENT_DYNAMIC(CStatusBar, CControlBar)

// ---------------------------------------------------------------------------------
// CControlBar

CControlBar::~CControlBar()
{
    // Unregisters from the frame so that the frame's list holds no pointer to a destroyed bar.
    if (m_pDockSite != nullptr)
        m_pDockSite->RemoveControlBar(this);
}

void CControlBar::SetBarStyle(DWORD dwStyle)
{
    // Only CBRS_ bits are kept; window style bits passed here are dropped.
    m_dwStyle = dwStyle & CBRS_ALL;
}

BOOL CControlBar::CreateBar(LPCSTR lpszClass, CWnd* pParentWnd, DWORD dwStyle, DWORD dwCtrlStyle, UINT nID)
{
    if (pParentWnd == nullptr || pParentWnd->m_hWnd == nullptr)
        return FALSE;
    INITCOMMONCONTROLSEX icc = {sizeof icc, ICC_BAR_CLASSES};
    ::InitCommonControlsEx(&icc);
    m_dwStyle = dwStyle & CBRS_ALL;
    // The CBRS_ bits are removed from the window style and the control's own style is added.
    const DWORD wndStyle = (dwStyle & ~static_cast<DWORD>(CBRS_ALL)) | dwCtrlStyle;
    // Created with zero position and size, since layout sets both later.
    if (!CWnd::CreateEx(0, lpszClass, nullptr, wndStyle, 0, 0, 0, 0, pParentWnd->m_hWnd,
                        reinterpret_cast<HMENU>(static_cast<UINT_PTR>(nID))))
        return FALSE;
    // The dock site is the parent itself when it is a frame, else the parent's frame; it can be
    // null, and then no frame is told about the bar.
    m_pDockSite = pParentWnd->IsKindOf(RUNTIME_CLASS(CFrameWnd)) ? static_cast<CFrameWnd*>(pParentWnd)
                                                                  : pParentWnd->GetParentFrame();
    if (m_pDockSite != nullptr)
        m_pDockSite->AddControlBar(this);
    return TRUE;
}

CSize CControlBar::CalcFixedLayout(BOOL, BOOL bHorz)
{
    CRect rc;
    GetWindowRect(&rc);
    // Along the bar's length the size is 32767, the largest 16-bit signed value; across it the
    // size is the window's current height or width.
    return bHorz ? CSize(32767, rc.Height()) : CSize(rc.Width(), 32767);
}

LRESULT CControlBar::WindowProc(UINT message, WPARAM wParam, LPARAM lParam)
{
    switch (message) {
    case WM_IDLEUPDATECMDUI:
        if (GetStyle() & WS_VISIBLE) {
            // Falls back to the parent frame when no dock site was recorded.
            CFrameWnd* pTarget = m_pDockSite != nullptr ? m_pDockSite : GetParentFrame();
            if (pTarget != nullptr)
                OnUpdateCmdUI(pTarget, static_cast<BOOL>(wParam));
        }
        return 0;
    case WM_DESTROY:
        // Unregisters on WM_DESTROY as well; setting m_pDockSite to null keeps the destructor from
        // unregistering again.
        if (m_pDockSite != nullptr) {
            m_pDockSite->RemoveControlBar(this);
            m_pDockSite = nullptr;
        }
        break;
    default:
        break;
    }
    return CWnd::WindowProc(message, wParam, lParam);
}

// ---------------------------------------------------------------------------------
// CToolBar

namespace {

class CToolCmdUI : public CCmdUI
{
public:
    void Enable(BOOL bOn) override
    {
        // Records that Enable was called for this button.
        m_bEnableChanged = TRUE;
        // TB_ENABLEBUTTON addresses the button by command ID, not by index.
        m_pOther->SendMessage(TB_ENABLEBUTTON, m_nID, MAKELPARAM(bOn ? TRUE : FALSE, 0));
    }
    void SetCheck(int nCheck) override
    {
        m_pOther->SendMessage(TB_CHECKBUTTON, m_nID, MAKELPARAM(nCheck ? TRUE : FALSE, 0));
    }
    void SetRadio(BOOL bOn) override { SetCheck(bOn ? 1 : 0); }
    // Toolbar buttons show no text, so SetText is ignored.
    void SetText(LPCTSTR) override {}
};

// The two layouts of a tool-bar resource: WORD version 1, width, height, count, ids; or,
// as GNU windres writes it, DWORD width, height, count, ids.
bool ParseToolBarResource(const BYTE* data, DWORD size, CSize& imageSize, std::vector<UINT>& ids)
{
    if (size >= 8) {
        const WORD* w = reinterpret_cast<const WORD*>(data);
        // The WORD form is accepted only when the version is 1 and the size covers the 8-byte
        // header plus two bytes per ID; e.g. 10 IDs need 28 bytes.
        if (w[0] == 1 && size >= 8u + 2u * w[3]) {
            imageSize = CSize(w[1], w[2]);
            ids.assign(w + 4, w + 4 + w[3]);
            return true;
        }
    }
    if (size >= 12) {
        const DWORD* d = reinterpret_cast<const DWORD*>(data);
        // The DWORD form is accepted when the count fits in the bytes after the 12-byte header and
        // both image sides are 1 to 255; e.g. 52 bytes allow at most 10 IDs.
        if (d[2] <= (size - 12) / 4 && d[0] > 0 && d[0] < 256 && d[1] > 0 && d[1] < 256) {
            imageSize = CSize(static_cast<int>(d[0]), static_cast<int>(d[1]));
            ids.assign(d + 3, d + 3 + d[2]);
            return true;
        }
    }
    return false;
}

} // namespace

CToolBar::~CToolBar()
{
    // The control draws from the bitmap until it is gone, so it goes first.
    if (m_hWnd != nullptr && FromHandlePermanent(m_hWnd) == this)
        ::DestroyWindow(m_hWnd);
    if (m_hbmImageWell != nullptr)
        ::DeleteObject(m_hbmImageWell);
}

BOOL CToolBar::Create(CWnd* pParentWnd, DWORD dwStyle, UINT nID)
{
    return CreateEx(pParentWnd, 0, dwStyle, CRect(0, 0, 0, 0), nID);
}

BOOL CToolBar::CreateEx(CWnd* pParentWnd, DWORD dwCtrlStyle, DWORD dwStyle, CRect, UINT nID)
{
    // The frame places the bar, so the control must not place or size itself.
    DWORD ctrl = dwCtrlStyle | CCS_NOPARENTALIGN | CCS_NOMOVEY | CCS_NORESIZE | CCS_NODIVIDER;
    // CBRS_TOOLTIPS makes the control provide its own tooltips.
    if (dwStyle & CBRS_TOOLTIPS)
        ctrl |= TBSTYLE_TOOLTIPS;
    if (!CreateBar(TOOLBARCLASSNAMEA, pParentWnd, dwStyle, ctrl, nID))
        return FALSE;
    // TB_BUTTONSTRUCTSIZE must come before any button is added, so that the control reads TBBUTTON
    // with the right size.
    SendMessage(TB_BUTTONSTRUCTSIZE, sizeof(TBBUTTON));
    return TRUE;
}

BOOL CToolBar::LoadToolBar(UINT nIDResource)
{
    return LoadToolBar(MAKEINTRESOURCEA(nIDResource));
}

BOOL CToolBar::LoadToolBar(LPCSTR lpszResourceName)
{
    if (m_hWnd == nullptr)
        return FALSE;
    HINSTANCE hInst = AfxGetResourceHandle();
    // One resource name serves both the toolbar data here and the bitmap loaded below.
    HRSRC hRsrc = ::FindResourceA(hInst, lpszResourceName, MAKEINTRESOURCEA(RT_TOOLBAR_ID));
    if (hRsrc == nullptr)
        return FALSE;
    HGLOBAL hGlobal = ::LoadResource(hInst, hRsrc);
    const BYTE* data = hGlobal != nullptr ? static_cast<const BYTE*>(::LockResource(hGlobal)) : nullptr;
    CSize imageSize;
    std::vector<UINT> ids;
    if (data == nullptr || !ParseToolBarResource(data, ::SizeofResource(hInst, hRsrc), imageSize, ids))
        return FALSE;
    HBITMAP hbm = static_cast<HBITMAP>(::LoadImageA(hInst, lpszResourceName, IMAGE_BITMAP, 0, 0, LR_DEFAULTCOLOR));
    if (hbm == nullptr)
        return FALSE;
    BITMAP bm = {};
    ::GetObjectA(hbm, sizeof bm, &bm);

    SendMessage(TB_SETBITMAPSIZE, 0, MAKELPARAM(imageSize.cx, imageSize.cy));
    // Buttons are 7 pixels larger than an image each way; e.g. 16x15 images give 23x22 buttons.
    SendMessage(TB_SETBUTTONSIZE, 0, MAKELPARAM(imageSize.cx + 7, imageSize.cy + 7));
    // The strip is cut into images of the resource width: a 160-pixel strip of 16-pixel images
    // holds 10.
    const int images = imageSize.cx > 0 ? bm.bmWidth / imageSize.cx : 0;
    // On a reload the old strip is replaced in place and only then deleted, so the control never
    // draws from a freed bitmap.
    if (m_hbmImageWell != nullptr) {
        TBREPLACEBITMAP replace = {nullptr, reinterpret_cast<UINT_PTR>(m_hbmImageWell), nullptr,
                                   reinterpret_cast<UINT_PTR>(hbm), images};
        SendMessage(TB_REPLACEBITMAP, 0, reinterpret_cast<LPARAM>(&replace));
        ::DeleteObject(m_hbmImageWell);
    } else {
        TBADDBITMAP add = {nullptr, reinterpret_cast<UINT_PTR>(hbm)};
        SendMessage(TB_ADDBITMAP, static_cast<WPARAM>(images), reinterpret_cast<LPARAM>(&add));
    }
    // The bar owns this bitmap and deletes it in its destructor or on the next load.
    m_hbmImageWell = hbm;
    m_sizeImage = imageSize;
    return SetButtons(ids.data(), static_cast<int>(ids.size()));
}

BOOL CToolBar::SetButtons(const UINT* lpIDArray, int nIDCount)
{
    // Every existing button is removed first, so the ID list fully replaces the old buttons.
    while (SendMessage(TB_BUTTONCOUNT) > 0)
        SendMessage(TB_DELETEBUTTON, 0);
    std::vector<TBBUTTON> buttons(static_cast<size_t>(std::max(nIDCount, 0)));
    int image = 0;
    for (int i = 0; i < nIDCount; ++i) {
        TBBUTTON& b = buttons[static_cast<size_t>(i)];
        // Separators take no image, so images are numbered only over real buttons: IDs {A,
        // separator, B} use images 0 and 1.
        if (lpIDArray[i] == ID_SEPARATOR) {
            b.fsStyle = TBSTYLE_SEP;
        } else {
            b.iBitmap = image++;
            b.idCommand = static_cast<int>(lpIDArray[i]);
            b.fsState = TBSTATE_ENABLED;
            b.fsStyle = TBSTYLE_BUTTON;
        }
    }
    if (nIDCount > 0 && !SendMessage(TB_ADDBUTTONSA, static_cast<WPARAM>(nIDCount), reinterpret_cast<LPARAM>(buttons.data())))
        return FALSE;
    // TB_AUTOSIZE resizes the control to fit the new buttons.
    SendMessage(TB_AUTOSIZE);
    return TRUE;
}

int CToolBar::GetCount() const
{
    return static_cast<int>(SendMessage(TB_BUTTONCOUNT));
}

UINT CToolBar::GetItemID(int nIndex) const
{
    TBBUTTON b = {};
    // An index the control does not know reports ID_SEPARATOR, which OnUpdateCmdUI skips.
    if (!SendMessage(TB_GETBUTTON, static_cast<WPARAM>(nIndex), reinterpret_cast<LPARAM>(&b)))
        return ID_SEPARATOR;
    return (b.fsStyle & TBSTYLE_SEP) ? ID_SEPARATOR : static_cast<UINT>(b.idCommand);
}

int CToolBar::CommandToIndex(UINT nIDFind) const
{
    return static_cast<int>(SendMessage(TB_COMMANDTOINDEX, nIDFind));
}

CSize CToolBar::CalcFixedLayout(BOOL, BOOL bHorz)
{
    DWORD size = static_cast<DWORD>(SendMessage(TB_GETBUTTONSIZE));
    // If the control reports 0, the size falls back to the image size plus 7.
    int cx = LOWORD(size) > 0 ? LOWORD(size) : m_sizeImage.cx + 7;
    int cy = HIWORD(size) > 0 ? HIWORD(size) : m_sizeImage.cy + 7;
    // Two pixels of margin on each side of the buttons.
    return bHorz ? CSize(32767, cy + 4) : CSize(cx + 4, 32767);
}

void CToolBar::OnUpdateCmdUI(CFrameWnd* pTarget, BOOL bDisableIfNoHndler)
{
    CToolCmdUI state;
    state.m_pOther = this;
    state.m_nIndexMax = static_cast<UINT>(GetCount());
    // Each button that is not a separator is updated through the handler for its command ID.
    for (state.m_nIndex = 0; state.m_nIndex < state.m_nIndexMax; ++state.m_nIndex) {
        state.m_nID = GetItemID(static_cast<int>(state.m_nIndex));
        if (state.m_nID != ID_SEPARATOR)
            state.DoUpdate(pTarget, bDisableIfNoHndler);
    }
}

// ---------------------------------------------------------------------------------
// CStatusBar

namespace {

class CStatusCmdUI : public CCmdUI
{
public:
    void Enable(BOOL bOn) override
    {
        m_bEnableChanged = TRUE;
        // Status panes are addressed by position, so Enable works on the index.
        static_cast<CStatusBar*>(m_pOther)->EnablePane(static_cast<int>(m_nIndex), bOn);
    }
    void SetCheck(int) override {}
    void SetRadio(BOOL) override {}
    void SetText(LPCTSTR lpszText) override
    {
        static_cast<CStatusBar*>(m_pOther)->SetPaneText(static_cast<int>(m_nIndex), lpszText);
    }
};

// Padding around the text of a fixed pane.
const int kPaneMargin = 12;

} // namespace

BOOL CStatusBar::Create(CWnd* pParentWnd, DWORD dwStyle, UINT nID)
{
    DWORD ctrl = 0;
    // A size grip is added only when the parent has a resizable frame.
    if (pParentWnd != nullptr && pParentWnd->m_hWnd != nullptr && (pParentWnd->GetStyle() & WS_THICKFRAME))
        ctrl |= SBARS_SIZEGRIP;
    return CreateBar(STATUSCLASSNAMEA, pParentWnd, dwStyle, ctrl, nID);
}

BOOL CStatusBar::SetIndicators(const UINT* lpIDArray, int nIDCount)
{
    if (m_hWnd == nullptr)
        return FALSE;
    std::vector<Pane> panes;
    HDC hDC = ::GetDC(m_hWnd);
    // Measures with the control's own font so pane widths match the drawn text.
    HGDIOBJ hOldFont = ::SelectObject(hDC, reinterpret_cast<HGDIOBJ>(SendMessage(WM_GETFONT)));
    BOOL ok = TRUE;
    for (int i = 0; i < nIDCount && ok; ++i) {
        Pane pane = {lpIDArray[i], 0, CString(), TRUE};
        if (pane.nID != ID_SEPARATOR) {
            // Each indicator's ID is also its string ID; a missing string stops the loop and fails
            // the whole call with m_panes unchanged.
            ok = pane.strText.LoadString(pane.nID);
            SIZE extent = {};
            ::GetTextExtentPoint32A(hDC, pane.strText, pane.strText.GetLength(), &extent);
            // Width is text plus 12, so 40 pixels of text give a 52-pixel pane.
            pane.cxText = extent.cx + kPaneMargin;
        }
        panes.push_back(pane);
    }
    ::SelectObject(hDC, hOldFont);
    ::ReleaseDC(m_hWnd, hDC);
    if (!ok)
        return FALSE;
    // The message pane starts with the idle prompt.
    if (!panes.empty() && panes[0].nID == ID_SEPARATOR)
        panes[0].strText = AfxLoadString(AFX_IDS_IDLEMESSAGE);
    // The panes are committed only after every string has loaded.
    m_panes = panes;
    UpdateParts();
    for (int i = 0; i < GetCount(); ++i)
        ShowPaneText(i);
    return TRUE;
}

void CStatusBar::UpdateParts()
{
    if (m_hWnd == nullptr || m_panes.empty())
        return;
    CRect rc;
    GetClientRect(&rc);
    int fixed = 0;
    for (const Pane& pane : m_panes)
        if (pane.nID != ID_SEPARATOR)
            fixed += pane.cxText;
    // Separator panes share what the fixed panes leave.
    std::vector<int> edges;
    int stretching = static_cast<int>(std::count_if(m_panes.begin(), m_panes.end(),
                                                    [](const Pane& p) { return p.nID == ID_SEPARATOR; }));
    // Each separator pane gets an equal share of what the fixed panes leave, never below 0; e.g.
    // width 400, fixed 120 and two separators give 140 each.
    int spare = std::max(0, rc.Width() - fixed);
    int x = 0;
    for (const Pane& pane : m_panes) {
        x += pane.nID == ID_SEPARATOR ? spare / std::max(stretching, 1) : pane.cxText;
        edges.push_back(x);
    }
    // The last edge is -1, so the last part runs to the control's right border.
    edges.back() = -1;
    SendMessage(SB_SETPARTS, edges.size(), reinterpret_cast<LPARAM>(edges.data()));
}

void CStatusBar::ShowPaneText(int nIndex)
{
    const Pane& pane = m_panes[static_cast<size_t>(nIndex)];
    // A disabled pane shows empty text but keeps its stored text for when it is enabled again.
    SendMessage(SB_SETTEXTA, static_cast<WPARAM>(nIndex),
                reinterpret_cast<LPARAM>(pane.bEnabled ? pane.strText.GetString() : ""));
}

UINT CStatusBar::GetItemID(int nIndex) const
{
    return nIndex >= 0 && nIndex < GetCount() ? m_panes[static_cast<size_t>(nIndex)].nID : ID_SEPARATOR;
}

int CStatusBar::CommandToIndex(UINT nIDFind) const
{
    for (int i = 0; i < GetCount(); ++i)
        if (m_panes[static_cast<size_t>(i)].nID == nIDFind)
            return i;
    return -1;
}

BOOL CStatusBar::SetPaneText(int nIndex, LPCTSTR lpszNewText, BOOL bUpdate)
{
    if (nIndex < 0 || nIndex >= GetCount())
        return FALSE;
    // The stored text changes even when bUpdate is FALSE, so a later ShowPaneText shows it.
    m_panes[static_cast<size_t>(nIndex)].strText = lpszNewText;
    if (bUpdate && m_hWnd != nullptr)
        ShowPaneText(nIndex);
    return TRUE;
}

CString CStatusBar::GetPaneText(int nIndex) const
{
    return nIndex >= 0 && nIndex < GetCount() ? m_panes[static_cast<size_t>(nIndex)].strText : CString();
}

void CStatusBar::EnablePane(int nIndex, BOOL bEnable)
{
    if (nIndex < 0 || nIndex >= GetCount())
        return;
    Pane& pane = m_panes[static_cast<size_t>(nIndex)];
    // Comparing as booleans treats any nonzero value as enabled and skips the redraw when nothing
    // changes.
    if ((pane.bEnabled != FALSE) == (bEnable != FALSE))
        return;
    pane.bEnabled = bEnable;
    ShowPaneText(nIndex);
}

CSize CStatusBar::CalcFixedLayout(BOOL, BOOL)
{
    // The control knows its own height; a size notice makes it take it.
    SendMessage(WM_SIZE, 0, 0);
    CRect rc;
    GetWindowRect(&rc);
    // Takes length 32767 along the frame and the height the control just gave itself.
    return CSize(32767, rc.Height());
}

void CStatusBar::OnUpdateCmdUI(CFrameWnd* pTarget, BOOL)
{
    CStatusCmdUI state;
    state.m_pOther = this;
    state.m_nIndexMax = static_cast<UINT>(GetCount());
    for (state.m_nIndex = 0; state.m_nIndex < state.m_nIndexMax; ++state.m_nIndex) {
        // Panes are matched to handlers by their indicator IDs; separators are skipped.
        state.m_nID = GetItemID(static_cast<int>(state.m_nIndex));
        // Indicators without a handler stay as they are.
        if (state.m_nID != ID_SEPARATOR)
            state.DoUpdate(pTarget, FALSE);
    }
}

LRESULT CStatusBar::WindowProc(UINT message, WPARAM wParam, LPARAM lParam)
{
    // The control handles WM_SIZE first, then the parts are recomputed for the new width.
    LRESULT result = CControlBar::WindowProc(message, wParam, lParam);
    if (message == WM_SIZE)
        UpdateParts();
    return result;
}
