// The bridge's hidden main window: answers the control's WM_COPYDATA records, runs every
// scan through its TWAIN session and hands each page over as a BMP file.
#pragma once

#include "classlib.h"
#include "BridgeRecord.h"
#include "BridgeWatch.h"
#include "CTwain.h"

#define WM_BRIDGE_SENDSOURCES (WM_USER + 501)
#define WM_BRIDGE_STARTSCAN (WM_USER + 502)

class CMainFrame : public CMDIFrameWnd, public CTwain
{
    DECLARE_DYNAMIC(CMainFrame)
public:
    CMainFrame();
    ~CMainFrame() override;

    BOOL PreCreateWindow(CREATESTRUCT& cs) override;
    BOOL PreTranslateMessage(MSG* pMsg) override;
    BOOL OnCommand(WPARAM wParam, LPARAM lParam) override;

    BOOL SelectListedSource(short index);

    // CTwain hooks.
    int OnTransfersFinished() override;
    void OnTransferFailed() override;
    int ApplyScanSettings() override;
    void OnImageReady(HANDLE dib, TW_IMAGEINFO* info) override;

protected:
    int OnCreate(LPCREATESTRUCT lpCreateStruct);
    void OnClose();
    BOOL OnCopyData(CWnd* pWnd, COPYDATASTRUCT* pcds);
    LRESULT OnSendSourceList(WPARAM wParam, LPARAM lParam);
    LRESULT OnStartScan(WPARAM wParam, LPARAM lParam);
    void OnGetMinMaxInfo(MINMAXINFO* lpMMI);
    void OnSelectSource();
    void OnUpdateSelectSource(CCmdUI* pCmdUI);
    void OnAcquire();
    void OnUpdateAcquire(CCmdUI* pCmdUI);
    DECLARE_MESSAGE_MAP()

private:
    BOOL HasControlWindow() const;
    BOOL SendToControl(UINT code, DWORD size, void* record);
    BOOL SendRecord(BridgeMessage message);
    void SendCode(UINT code);
    BOOL IsFromControlProcess(CWnd* pSender) const;
    BOOL IsInControlProcess(HWND window) const;
    BOOL StartScan();

    double m_areaLeft = 0, m_areaTop = 0, m_areaWidth = 0, m_areaHeight = 0;
    double m_reportedLeft = 0, m_reportedTop = 0, m_reportedWidth = 0, m_reportedHeight = 0;
    BOOL m_feederEnabled = FALSE;
    BOOL m_autoFeedEnabled = FALSE;
    BOOL m_duplexEnabled = FALSE;
    int m_pixelType = -1;
    int m_resolution = 96;
    BOOL m_hideIndicators = FALSE;
    int m_requestedSource = 0;
    HWND m_controlWindow = nullptr;
    // The process of the window that connected last; a new peer window must belong to it.
    DWORD m_controlProcess = 0;
    CStatusBar m_statusBar;
    CToolBar m_toolBar;
    CBridgeWatch m_watch;
};
