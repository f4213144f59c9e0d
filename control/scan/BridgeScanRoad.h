// The bridge road: scanning through the 32-bit bridge program this control starts. It holds
// the bridge process, the record exchange with its window, the watch that notices a bridge
// gone or frozen, and the page files received and held until the control's relay takes them.
// The bridge's window, connection and source list stay members of the control, which the
// road reads and writes.
#pragma once

#include "BridgeRecord.h"
#include "PageFileHold.h"
#include "ScanRoad.h"

#include <deque>

class CParvexCtrl;

class CBridgeScanRoad : public CScanRoad
{
public:
    // The timer of the watch on the control's window; the control's timer handler calls Watch.
    static const UINT_PTR kWatchTimer = 0x4B56;

    explicit CBridgeScanRoad(CParvexCtrl& control);

    short SourceCount() const override;
    CString SourceName(short index) const override;
    // Only the bridge's listed indexes are taken: another index would make the bridge scan
    // whatever source it used last.
    BOOL SelectSource(short index) override;
    // A bridge that is gone leaves the page list as it is.
    BOOL CanStartBatch() const override;
    // TRUE when the scan record reached the bridge.
    BOOL StartBatch(const ScanSettings& settings) override;

    // ConnectKelvane and DisconnectKelvane.
    BOOL Connect();
    void Disconnect();
    // Ends the bridge this control started, waiting up to a second; not connected afterwards.
    void Quit();
    // The control's window was created anew: the bridge is told of it.
    void TellOfNewWindow();

    // A WM_COPYDATA from sender; handled only when it is a whole record from the bridge's
    // window. Always TRUE, the answer the sender gets.
    BOOL Receive(HWND sender, const COPYDATASTRUCT* data);

    // A page file the bridge announced, with its hold, taken before the bridge let go of
    // the file.
    struct WaitingPage
    {
        CString path;
        CPageFileHold hold;
    };
    // Received page files, oldest first, each taken by the control's relay once.
    BOOL HasWaitingPages() const;
    WaitingPage TakeWaitingPage();
    // Deletes the received page files no relay has taken.
    void DeleteWaitingPages();

    // The failures of the running batch: the bridge reported a failed transfer, or a page
    // it sent was lost here. A lost page not reported otherwise fails the batch at its end.
    void NoteFailureReported();
    void NotePageLost();
    BOOL IsPageLossUnreported() const;
    void ForgetBatchFailures();

    // While a bridge of this control runs, a timer checks that its process lives and, during
    // a batch, that its watch window answers; a lost bridge fails the batch it was running and
    // empties the source list.
    void Watch();
    void TakeCheckAnswer();

private:
    BOOL IsLive() const;
    // Sends one record to the bridge's window with the control's window as wParam; FALSE when
    // it did not reach a live bridge.
    BOOL Send(const BridgeMessage& message);
    // Posts WM_QUIT to the bridge this control started, waits up to ms for it to end and ends
    // it otherwise; no bridge is remembered afterwards.
    void EndOwnBridge(DWORD ms);
    void StartWatch();
    void Lose(const char* cause);
    HWND CheckWindow();
    static void CALLBACK Answered(HWND bridge, UINT message, ULONG_PTR controlWindow, LRESULT result);
    void TakeSourceList(const BridgeMessage& message);
    void TakePage(const COPYDATASTRUCT& data);

    CParvexCtrl& m_control;
    // The bridge process this control started; null when none runs for it.
    HANDLE m_process = nullptr;
    // Scan requests sent whose done message has not arrived yet; a batch runs while it is
    // above 0. Each request is answered by one done message, so the count stays right when a
    // done message is handled while the next request is being sent.
    int m_batchesPending = 0;
    BOOL m_failureReported = FALSE;
    BOOL m_pageLost = FALSE;
    // The tick at which the unanswered check was sent; 0 when every check was answered.
    DWORD m_checkSent = 0;
    // The bridge's watch window, which answers the checks; null until it is looked up.
    HWND m_watchWindow = nullptr;
    std::deque<WaitingPage> m_waitingPages;
};
