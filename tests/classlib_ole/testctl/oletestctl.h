// The test control of the class library's control layer: properties of each kind, a
// read-only one, methods with typed and by-reference parameters, stock and custom
// events, persisted properties, a property page, and a window painted by OnDraw.
#pragma once

#include "clole.h"

#include "resource.h"

// The type library's identifiers, from the IDL.
extern const GUID kOleTestLib;
// Dispatch and event interface identifiers that the control's constructor passes to
// InitializeIIDs.
extern const IID kDOleTest;
extern const IID kDOleTestEvents;

// The module object; its single instance is theApp in oletestctl.cpp.
class COleTestApp : public COleControlModule
{
};

class COleTestCtrl : public COleControl
{
    DECLARE_DYNCREATE(COleTestCtrl)
    DECLARE_OLECREATE_EX(COleTestCtrl)
    DECLARE_OLETYPELIB(COleTestCtrl)
    DECLARE_OLECTLTYPE(COleTestCtrl)
    DECLARE_PROPPAGEIDS(COleTestCtrl)

public:
    COleTestCtrl();
    ~COleTestCtrl() override;

    void OnDraw(CDC* pDC, const CRect& rcBounds, const CRect& rcInvalid) override;
    void DoPropExchange(CPropExchange* pPX) override;
    LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam) override;

    int OnCreate(LPCREATESTRUCT lpCreateStruct);
    void OnDestroy();

    // Property dispids run from 1 to 10 and method dispids from 20. The event ids start again at
    // 1, because they belong to the separate event interface.
    enum {
        dispidCaption = 1,
        dispidCount = 2,
        dispidNumber = 3,
        dispidRatio = 4,
        dispidEnabled = 5,
        dispidBackColor = 6,
        dispidHasWindow = 7,
        dispidDrawCount = 8,
        dispidBorder = 9,
        dispidUserMode = 10,
        dispidSetArea = 20,
        dispidGetArea = 21,
        dispidScale = 22,
        dispidDescribe = 23,
        dispidFireSignal = 24,
        dispidFireAfter = 25,
        dispidFireAdjust = 26,
        dispidMakePicture = 27,
        dispidPictureColor = 28,
        eventidSignal = 1,
        eventidAdjust = 2,
    };

protected:
    BSTR GetCaption();
    void SetCaption(LPCTSTR lpszCaption);
    short GetCount();
    void SetCount(short nCount);
    long GetNumber();
    void SetNumber(long nNumber);
    double GetRatio();
    void SetRatio(double dRatio);
    BOOL GetEnabled();
    void SetEnabled(BOOL bEnabled);
    OLE_COLOR GetBackColor();
    void SetBackColor(OLE_COLOR clrBack);
    BOOL GetHasWindow();
    long GetDrawCount();
    BOOL GetBorder();
    void SetBorder(BOOL bBorder);
    BOOL GetUserMode();

    BOOL SetArea(double dLeft, double dTop, double dWidth, double dHeight);
    void GetArea(double* pLeft, double* pTop, double* pWidth, double* pHeight);
    short Scale(short* pValue, short nFactor);
    BSTR Describe(short nIndex, LPCTSTR lpszPrefix, BOOL bUpper);
    void FireSignal(long nValue, LPCTSTR lpszText);
    void FireAfter(long nDelayMs, long nValue);
    short FireAdjust(short nValue);
    IPictureDisp* MakePicture(long nWidth, long nHeight, OLE_COLOR clrFill);
    long PictureColor(IPictureDisp* pPicture);

    // Raises Signal on each connected sink with a long and a string.
    void FireSignalEvent(long nValue, LPCTSTR lpszText)
    {
        FireEvent(eventidSignal, EVENT_PARAM(VTS_I4 VTS_BSTR), nValue, lpszText);
    }
    // Passes a pointer so sinks can write a new value back into the caller's short; FireAdjust
    // returns what they leave there.
    void FireAdjustEvent(short* pValue) { FireEvent(eventidAdjust, EVENT_PARAM(VTS_PI2), pValue); }

    DECLARE_MESSAGE_MAP()
    DECLARE_DISPATCH_MAP()
    DECLARE_EVENT_MAP()

private:
    CString m_caption;
    // The fields down to m_border are exchanged by DoPropExchange, whose defaults replace these
    // initial values when no stored value exists.
    short m_count = 0;
    long m_number = 0;
    double m_ratio = 0.0;
    BOOL m_enabled = FALSE;
    OLE_COLOR m_backColor = 0;
    BOOL m_border = FALSE;
    // Left, top, width and height, as last accepted by SetArea.
    double m_area[4] = {0, 0, 0, 0};
    // Raised by each OnDraw and readable as DrawCount, so tests can tell that a repaint happened.
    long m_drawCount = 0;
    // The value FireAfter stores for the timer to fire with.
    long m_pendingValue = 0;
};

class COleTestPropPage : public COlePropertyPage
{
    DECLARE_DYNCREATE(COleTestPropPage)
    DECLARE_OLECREATE_EX(COleTestPropPage)

public:
    COleTestPropPage();
    void DoDataExchange(CDataExchange* pDX) override;

private:
    // The page's own copies of the control's Caption and Enabled properties.
    CString m_caption;
    BOOL m_enabled = FALSE;
};
