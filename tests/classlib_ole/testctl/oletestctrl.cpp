/*
 * Implements the test control: its registration, dispatch and event maps, persistence, painting,
 * and the methods and properties tests reach through IDispatch. Setters mark the control modified
 * and most announce changes through BoundPropertyChanged, while DoPropExchange loads and saves the
 * same fields with fixed defaults. FireAfter arms a window timer that WindowProc intercepts to
 * raise Signal later, so it needs a live window and a message loop; OnDestroy kills the timer.
 * MakePicture and PictureColor round-trip a solid bitmap through a picture object so tests can
 * check the colour they get back.
 */
#include "oletestctl.h"

IMPLEMENT_DYNCREATE(COleTestCtrl, COleControl)

#ifndef OLETEST_NO_TYPELIB
IMPLEMENT_OLECREATE_EX(COleTestCtrl, "OleTest.OleTestCtrl.1", 0x1d75f50e, 0xaf85, 0x4bad, 0xbd, 0xda, 0x64, 0x4f, 0xd9,
                       0xde, 0xc7, 0x7a)
#else
// The module without a type library serves another class, so the two never meet.
IMPLEMENT_OLECREATE_EX(COleTestCtrl, "OleTest.NoTypeLibCtrl.1", 0x1c383f98, 0xe215, 0x401a, 0x95, 0x6c, 0x9e, 0x7a,
                       0xe7, 0xe8, 0x48, 0xd6)
#endif

IMPLEMENT_OLETYPELIB(COleTestCtrl, kOleTestLib, 1, 0)

// Activate when visible, site first, inside-out, no links inside, recompose on resize.
const DWORD kOleTestMisc = OLEMISC_ACTIVATEWHENVISIBLE | OLEMISC_SETCLIENTSITEFIRST | OLEMISC_INSIDEOUT |
                           OLEMISC_CANTLINKINSIDE | OLEMISC_RECOMPOSEONRESIZE;
// The same misc flags go to UpdateRegistry, so registration and the running control report the
// same status bits.
IMPLEMENT_OLECTLTYPE(COleTestCtrl, IDS_OLETEST, kOleTestMisc)

BEGIN_PROPPAGEIDS(COleTestCtrl, 1)
    PROPPAGEID(COleTestPropPage::guid)
END_PROPPAGEIDS(COleTestCtrl)

BOOL COleTestCtrl::COleTestCtrlFactory::UpdateRegistry(BOOL bRegister)
{
    // Registers the class as apartment threaded, with the IDB_OLETEST bitmap and type library
    // version 1.0.
    if (bRegister)
        return AfxOleRegisterControlClass(AfxGetInstanceHandle(), m_clsid, m_lpszProgID, IDS_OLETEST, IDB_OLETEST,
                                          afxRegApartmentThreading, kOleTestMisc, kOleTestLib, 1, 0);
    return AfxOleUnregisterClass(m_clsid, m_lpszProgID);
}

// The Properties verb opens the page listed in the property page ids.
BEGIN_MESSAGE_MAP(COleTestCtrl, COleControl)
    ON_OLEVERB(AFX_IDS_VERB_PROPERTIES, &COleTestCtrl::OnProperties)
    ON_WM_CREATE()
    ON_WM_DESTROY()
END_MESSAGE_MAP()

BEGIN_DISPATCH_MAP(COleTestCtrl, COleControl)
    DISP_PROPERTY_EX_ID(COleTestCtrl, "Caption", dispidCaption, GetCaption, SetCaption, VT_BSTR)
    DISP_PROPERTY_EX_ID(COleTestCtrl, "Count", dispidCount, GetCount, SetCount, VT_I2)
    DISP_PROPERTY_EX_ID(COleTestCtrl, "Number", dispidNumber, GetNumber, SetNumber, VT_I4)
    DISP_PROPERTY_EX_ID(COleTestCtrl, "Ratio", dispidRatio, GetRatio, SetRatio, VT_R8)
    DISP_PROPERTY_EX_ID(COleTestCtrl, "Enabled", dispidEnabled, GetEnabled, SetEnabled, VT_BOOL)
    DISP_PROPERTY_EX_ID(COleTestCtrl, "BackColor", dispidBackColor, GetBackColor, SetBackColor, VT_I4)
    DISP_PROPERTY_EX_ID(COleTestCtrl, "HasWindow", dispidHasWindow, GetHasWindow, SetNotSupported, VT_BOOL)
    DISP_PROPERTY_EX_ID(COleTestCtrl, "DrawCount", dispidDrawCount, GetDrawCount, SetNotSupported, VT_I4)
    DISP_PROPERTY_EX_ID(COleTestCtrl, "Border", dispidBorder, GetBorder, SetBorder, VT_BOOL)
    DISP_PROPERTY_EX_ID(COleTestCtrl, "UserMode", dispidUserMode, GetUserMode, SetNotSupported, VT_BOOL)
    DISP_FUNCTION_ID(COleTestCtrl, "SetArea", dispidSetArea, SetArea, VT_BOOL, VTS_R8 VTS_R8 VTS_R8 VTS_R8)
    DISP_FUNCTION_ID(COleTestCtrl, "GetArea", dispidGetArea, GetArea, VT_EMPTY, VTS_PR8 VTS_PR8 VTS_PR8 VTS_PR8)
    DISP_FUNCTION_ID(COleTestCtrl, "Scale", dispidScale, Scale, VT_I2, VTS_PI2 VTS_I2)
    DISP_FUNCTION_ID(COleTestCtrl, "Describe", dispidDescribe, Describe, VT_BSTR, VTS_I2 VTS_BSTR VTS_BOOL)
    DISP_FUNCTION_ID(COleTestCtrl, "FireSignal", dispidFireSignal, FireSignal, VT_EMPTY, VTS_I4 VTS_BSTR)
    DISP_FUNCTION_ID(COleTestCtrl, "FireAfter", dispidFireAfter, FireAfter, VT_EMPTY, VTS_I4 VTS_I4)
    DISP_FUNCTION_ID(COleTestCtrl, "FireAdjust", dispidFireAdjust, FireAdjust, VT_I2, VTS_I2)
    DISP_FUNCTION_ID(COleTestCtrl, "MakePicture", dispidMakePicture, MakePicture, VT_DISPATCH,
                     VTS_I4 VTS_I4 VTS_COLOR)
    DISP_FUNCTION_ID(COleTestCtrl, "PictureColor", dispidPictureColor, PictureColor, VT_I4, VTS_PICTURE)
END_DISPATCH_MAP()

BEGIN_EVENT_MAP(COleTestCtrl, COleControl)
    EVENT_STOCK_CLICK()
    EVENT_CUSTOM_ID("Signal", eventidSignal, FireSignalEvent, VTS_I4 VTS_BSTR)
    EVENT_CUSTOM_ID("Adjust", eventidAdjust, FireAdjustEvent, VTS_PI2)
END_EVENT_MAP()

namespace {

// There is only one timer id, so a second FireAfter before the first fires resets the timer and
// replaces the pending value.
const UINT_PTR kFireTimer = 1;

} // namespace

COleTestCtrl::COleTestCtrl()
{
    // Ties the primary dispatch and event interfaces to their identifiers in the type library.
    InitializeIIDs(&kDOleTest, &kDOleTestEvents);
    // Extent of 320 by 240 used until a container sets another.
    SetInitialSize(320, 240);
}

COleTestCtrl::~COleTestCtrl() = default;

void COleTestCtrl::DoPropExchange(CPropExchange* pPX)
{
    // Tags the stored data with the control's version before the base class exchanges its stock
    // properties.
    ExchangeVersion(pPX, 0x00010000);
    COleControl::DoPropExchange(pPX);
    // Each PX_ call loads its field, or the given default when the store lacks it, and saves it
    // otherwise. Caption and Enabled use the same names as the page's DDP_ calls.
    PX_String(pPX, "Caption", m_caption, "Test");
    PX_Short(pPX, "Count", m_count, 3);
    PX_Long(pPX, "Number", m_number, 100000);
    PX_Double(pPX, "Ratio", m_ratio, 0.5);
    PX_Bool(pPX, "Enabled", m_enabled, TRUE);
    PX_Color(pPX, "BackColor", m_backColor, RGB(0, 128, 255));
    PX_Bool(pPX, "Border", m_border, FALSE);
}

// The background in BackColor, a block in the middle (yellow while Enabled, grey
// otherwise) and the caption above it.
void COleTestCtrl::OnDraw(CDC* pDC, const CRect& rcBounds, const CRect&)
{
    // Counts every paint, so DrawCount shows tests whether OnDraw ran.
    ++m_drawCount;
    COLORREF back = RGB(0, 0, 0);
    ::OleTranslateColor(m_backColor, nullptr, &back);
    pDC->FillSolidRect(&rcBounds, back);
    // The block is the middle half in each direction. Example: bounds of 320 by 240 at the origin
    // give a block from (80, 60) to (240, 180).
    CRect inner(rcBounds.left + rcBounds.Width() / 4, rcBounds.top + rcBounds.Height() / 4,
                rcBounds.right - rcBounds.Width() / 4, rcBounds.bottom - rcBounds.Height() / 4);
    pDC->FillSolidRect(&inner, m_enabled ? RGB(255, 255, 0) : RGB(128, 128, 128));
    // The caption band runs from the top of the bounds down to the top of the block.
    CRect text(rcBounds.left, rcBounds.top, rcBounds.right, inner.top);
    pDC->SetBkMode(TRANSPARENT);
    pDC->SetTextColor(RGB(0, 0, 0));
    pDC->DrawText(m_caption, &text, DT_CENTER | DT_VCENTER | DT_SINGLELINE);
}

// The timer of FireAfter is taken before the message maps see it.
LRESULT COleTestCtrl::WindowProc(UINT message, WPARAM wParam, LPARAM lParam)
{
    // The timer is killed before firing, so each FireAfter raises Signal once, with the text
    // "timer".
    if (message == WM_TIMER && wParam == kFireTimer) {
        KillTimer(kFireTimer);
        FireSignalEvent(m_pendingValue, "timer");
        return 0;
    }
    return COleControl::WindowProc(message, wParam, lParam);
}

int COleTestCtrl::OnCreate(LPCREATESTRUCT lpCreateStruct)
{
    // Applies the persisted Border value once the base class has created the window.
    if (COleControl::OnCreate(lpCreateStruct) == -1)
        return -1;
    SetBorderStyle(m_border ? 1 : 0);
    return 0;
}

void COleTestCtrl::OnDestroy()
{
    // Drops any pending FireAfter timer, so no Signal fires after the window is gone.
    KillTimer(kFireTimer);
    COleControl::OnDestroy();
}

BSTR COleTestCtrl::GetCaption()
{
    // Sets this module's state for the call; the caller owns the returned BSTR and must free it.
    AFX_MANAGE_STATE(AfxGetStaticModuleState());
    return m_caption.AllocSysString();
}

void COleTestCtrl::SetCaption(LPCTSTR lpszCaption)
{
    AFX_MANAGE_STATE(AfxGetStaticModuleState());
    // Marks the control dirty so the container saves it, notifies property sinks of dispidCaption,
    // then repaints because OnDraw shows the caption.
    SetModifiedFlag();
    m_caption = lpszCaption;
    BoundPropertyChanged(dispidCaption);
    InvalidateControl();
}

short COleTestCtrl::GetCount()
{
    return m_count;
}

void COleTestCtrl::SetCount(short nCount)
{
    // Count is not drawn, so no repaint follows the notification.
    SetModifiedFlag();
    m_count = nCount;
    BoundPropertyChanged(dispidCount);
}

long COleTestCtrl::GetNumber()
{
    return m_number;
}

void COleTestCtrl::SetNumber(long nNumber)
{
    SetModifiedFlag();
    m_number = nNumber;
    BoundPropertyChanged(dispidNumber);
}

double COleTestCtrl::GetRatio()
{
    return m_ratio;
}

void COleTestCtrl::SetRatio(double dRatio)
{
    SetModifiedFlag();
    m_ratio = dRatio;
    BoundPropertyChanged(dispidRatio);
}

BOOL COleTestCtrl::GetEnabled()
{
    return m_enabled;
}

void COleTestCtrl::SetEnabled(BOOL bEnabled)
{
    SetModifiedFlag();
    m_enabled = bEnabled;
    BoundPropertyChanged(dispidEnabled);
    // Repaints because Enabled picks the block's colour.
    InvalidateControl();
}

OLE_COLOR COleTestCtrl::GetBackColor()
{
    return m_backColor;
}

// Notified only in design mode, as some of the scanner's properties are.
void COleTestCtrl::SetBackColor(OLE_COLOR clrBack)
{
    SetModifiedFlag();
    m_backColor = clrBack;
    if (!AmbientUserMode())
        BoundPropertyChanged(dispidBackColor);
    // The repaint happens in both modes, because OnDraw fills with BackColor.
    InvalidateControl();
}

BOOL COleTestCtrl::GetHasWindow()
{
    // TRUE only while the control has a window handle.
    return m_hWnd != nullptr;
}

long COleTestCtrl::GetDrawCount()
{
    return m_drawCount;
}

BOOL COleTestCtrl::GetBorder()
{
    return m_border;
}

void COleTestCtrl::SetBorder(BOOL bBorder)
{
    SetModifiedFlag();
    m_border = bBorder;
    // Border sends no BoundPropertyChanged notification; only the window style changes.
    SetBorderStyle(bBorder ? 1 : 0);
}

BOOL COleTestCtrl::GetUserMode()
{
    return AmbientUserMode();
}

BOOL COleTestCtrl::SetArea(double dLeft, double dTop, double dWidth, double dHeight)
{
    // Negative sizes are refused and leave the stored area unchanged, while zero is accepted.
    // Example: SetArea(1, 2, 0, 5) stores the area and returns TRUE; SetArea(1, 2, -1, 5) returns
    // FALSE.
    if (dWidth < 0 || dHeight < 0)
        return FALSE;
    m_area[0] = dLeft;
    m_area[1] = dTop;
    m_area[2] = dWidth;
    m_area[3] = dHeight;
    return TRUE;
}

// Writes all four values through the by-reference parameters, so callers see the last accepted
// area, or zeros before any.
void COleTestCtrl::GetArea(double* pLeft, double* pTop, double* pWidth, double* pHeight)
{
    *pLeft = m_area[0];
    *pTop = m_area[1];
    *pWidth = m_area[2];
    *pHeight = m_area[3];
}

// Multiplies the caller's variable by nFactor; returns what it held before.
short COleTestCtrl::Scale(short* pValue, short nFactor)
{
    // Example: *pValue 7 and nFactor 3 leave 21 in *pValue and return 7. A product outside short's
    // range is narrowed by the cast.
    short before = *pValue;
    *pValue = static_cast<short>(before * nFactor);
    return before;
}

BSTR COleTestCtrl::Describe(short nIndex, LPCTSTR lpszPrefix, BOOL bUpper)
{
    CString text;
    // Example: Describe(7, "item", TRUE) gives "ITEM7"; bUpper uppercases the prefix as well.
    text.Format("%s%d", lpszPrefix, nIndex);
    if (bUpper)
        text.MakeUpper();
    return text.AllocSysString();
}

void COleTestCtrl::FireSignal(long nValue, LPCTSTR lpszText)
{
    // Fires at once: sinks run before the dispatch call returns.
    FireSignalEvent(nValue, lpszText);
}

void COleTestCtrl::FireAfter(long nDelayMs, long nValue)
{
    // ThrowError raises a dispatch exception and does not return, so the timer is set only when
    // the control has a window and the delay is non-negative.
    if (m_hWnd == nullptr || nDelayMs < 0)
        ThrowError(CTL_E_ILLEGALFUNCTIONCALL, "FireAfter needs the control's window");
    // Stored before the timer starts, so the WindowProc handler fires with it.
    m_pendingValue = nValue;
    SetTimer(kFireTimer, static_cast<UINT>(nDelayMs));
}

// The sinks may change the value they get by reference; the result is what they left.
short COleTestCtrl::FireAdjust(short nValue)
{
    // Example: with one sink that doubles its argument, FireAdjust(5) returns 10; with no sinks it
    // returns 5.
    FireAdjustEvent(&nValue);
    return nValue;
}

// A bitmap of one colour as a picture object that owns it.
IPictureDisp* COleTestCtrl::MakePicture(long nWidth, long nHeight, OLE_COLOR clrFill)
{
    // Non-positive sizes raise an exception instead of producing an empty bitmap.
    if (nWidth <= 0 || nHeight <= 0)
        ThrowError(CTL_E_INVALIDPROPERTYVALUE);
    // A bitmap compatible with the screen takes the screen's colour format; one compatible with a
    // fresh memory DC would be monochrome.
    HDC hdcScreen = ::GetDC(nullptr);
    HBITMAP hbm = ::CreateCompatibleBitmap(hdcScreen, nWidth, nHeight);
    ::ReleaseDC(nullptr, hdcScreen);
    // A failed creation returns a null picture instead of throwing.
    if (hbm == nullptr)
        return nullptr;
    COLORREF color = RGB(0, 0, 0);
    ::OleTranslateColor(clrFill, nullptr, &color);
    CDC dc;
    dc.CreateCompatibleDC(nullptr);
    HGDIOBJ hOld = dc.SelectObject(hbm);
    dc.FillSolidRect(0, 0, nWidth, nHeight, color);
    // Deselects the bitmap before handing it to the picture, since a bitmap selected into a DC
    // cannot be selected elsewhere.
    dc.SelectObject(hOld);
    CPictureHolder picture;
    // TRUE passes ownership of hbm to the picture; hbm is deleted here only if creation fails.
    if (!picture.CreateFromBitmap(hbm, nullptr, TRUE)) {
        ::DeleteObject(hbm);
        return nullptr;
    }
    return picture.GetPictureDispatch();
}

// The colour a bitmap picture draws at its top left corner; -1 for no bitmap picture.
long COleTestCtrl::PictureColor(IPictureDisp* pPicture)
{
    CPictureHolder picture;
    // Wraps the caller's picture; anything that is not a bitmap picture returns -1 before any
    // drawing.
    picture.SetPictureDispatch(pPicture);
    if (picture.GetType() != PICTYPE_BITMAP)
        return -1;
    HDC hdcScreen = ::GetDC(nullptr);
    // Renders into a 4 by 4 bitmap filled white, so a picture that draws nothing reads back as
    // white.
    HBITMAP hbm = ::CreateCompatibleBitmap(hdcScreen, 4, 4);
    ::ReleaseDC(nullptr, hdcScreen);
    CDC dc;
    dc.CreateCompatibleDC(nullptr);
    HGDIOBJ hOld = dc.SelectObject(hbm);
    dc.FillSolidRect(0, 0, 4, 4, RGB(255, 255, 255));
    picture.Render(&dc, CRect(0, 0, 4, 4), CRect());
    // Pixel (1, 1) lies inside the rendered area, so a solid bitmap yields its fill colour as a
    // COLORREF.
    long color = static_cast<long>(::GetPixel(dc.m_hDC, 1, 1));
    dc.SelectObject(hOld);
    ::DeleteObject(hbm);
    return color;
}
