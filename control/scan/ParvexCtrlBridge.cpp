// The control's members of the bridge road: connecting and disconnecting the bridge
// program, the WM_COPYDATA receiver and the relays that do its work from the host's own
// message loop. The road itself (process, records, watch, waiting pages) is CBridgeScanRoad.
#include "ParvexCtrl.h"

BOOL CParvexCtrl::ConnectKelvane()
{
    AFX_MANAGE_STATE(AfxGetStaticModuleState());
    return m_bridgeRoad.Connect();
}

void CParvexCtrl::DisconnectKelvane()
{
    AFX_MANAGE_STATE(AfxGetStaticModuleState());
    m_bridgeRoad.Disconnect();
}

void CParvexCtrl::OnTimer(UINT_PTR nIDEvent)
{
    if (nIDEvent == CBridgeScanRoad::kWatchTimer)
        m_bridgeRoad.Watch();
    else
        CActiveXDocControl::OnTimer(nIDEvent);
}

LRESULT CParvexCtrl::OnBridgeAnswered(WPARAM, LPARAM)
{
    m_bridgeRoad.TakeCheckAnswer();
    return 0;
}

BOOL CParvexCtrl::OnCopyData(CWnd* pWnd, COPYDATASTRUCT* pCopyDataStruct)
{
    return m_bridgeRoad.Receive(pWnd != nullptr ? pWnd->m_hWnd : nullptr, pCopyDataStruct);
}

// Every received page waiting, in the order they arrived: a relay may stand for several
// pages, or find them taken by an earlier one. The viewer owns the file from here on; in
// direct-scan mode the page becomes the folder's next numbered TIFF instead, as on the
// in-process road.
LRESULT CParvexCtrl::OnScanPageReceived(WPARAM, LPARAM)
{
    while (m_bridgeRoad.HasWaitingPages()) {
        // The viewer takes a hold of its own before this one closes.
        CBridgeScanRoad::WaitingPage page = m_bridgeRoad.TakeWaitingPage();
        if (m_directScanEnabled) {
            page.hold.Close();
            if (!KeepDirectScanBridgePage(page.path))
                m_bridgeRoad.NotePageLost();
        } else {
            m_pageFilePath = page.path;
            HandPageToViewer(page.path, nullptr, &page.hold);
        }
    }
    return 0;
}

LRESULT CParvexCtrl::OnScanFailed(WPARAM, LPARAM)
{
    m_bridgeRoad.NoteFailureReported();
    FireScanningError();
    return 0;
}

// A direct-scan page that could not be written fails the batch as on the in-process road,
// where the same end-of-batch events follow.
LRESULT CParvexCtrl::OnScanFinished(WPARAM, LPARAM)
{
    if (m_bridgeRoad.IsPageLossUnreported())
        FireScanningError();
    m_bridgeRoad.ForgetBatchFailures();
    FireBatchEnd();
    return 0;
}

LRESULT CParvexCtrl::OnSourcesReceived(WPARAM, LPARAM)
{
    FireConnectedKelvane();
    return 0;
}
