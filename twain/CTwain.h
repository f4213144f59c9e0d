// One TWAIN 1.x session on the application side: the source manager, the source list,
// one current data source, capability and layout negotiation, the event pump and the
// native-transfer loop. Owners take part through the virtual operations.
//
// The session's state is one value (m_sessionState). Only a successful triplet moves it
// forward; closing the source or the manager moves it back whatever the source answered,
// so a source that refuses to close never keeps the session from opening another.
//
// A batch ends when MSG_ENDXFER answers Count 0, a transfer fails or is cancelled. Count
// -1 (the source does not know how many are pending) means another image follows. A
// source that never says 0 is stopped after kMaxImagesPerBatch images: the rest is reset
// and the batch counts as failed, so the owner reports it. A WM_QUIT waiting in the
// thread's queue ends a batch between two images.
//
// While the transfer loop runs (the owner's hooks included), the source is neither
// chosen, opened, closed nor enabled: those operations return FALSE or do nothing.
#ifndef SCANNER_TWAIN_CTWAIN_H
#define SCANNER_TWAIN_CTWAIN_H

#include <windows.h>

#include <vector>

#include "Fix32.h"
#include "clstring.h"
#include "twain.h"

class CTwain {
public:
    enum class SessionState { Unloaded, Loaded, ManagerOpen, SourceOpen, SourceEnabled };

    // Images of one batch after which a source that still has more is stopped.
    static constexpr int kMaxImagesPerBatch = 10000;

    explicit CTwain(HWND parent = NULL);

    // Virtual operations, in slot order; owners override the hooks.
    virtual ~CTwain();
    virtual void FillAppIdentity();
    virtual BOOL ChooseSourceDialog();
    virtual BOOL OpenDataSource(const TW_IDENTITY* identity = NULL);
    virtual int DecideTransfer(TW_IMAGEINFO* info);
    virtual int OnTransfersFinished();
    virtual void OnTransferFailed();
    virtual int ApplyScanSettings();
    virtual BOOL DisableDataSource();
    virtual BOOL MayCloseSource();
    virtual void OnImageReady(HANDLE dib, TW_IMAGEINFO* info) = 0;

    // Construction and the manager.
    BOOL LoadSourceManager(HWND parent);
    void UnloadSourceManager();
    void CloseSourceManager();
    BOOL EnumerateSources();
    BOOL IsManagerLoaded() const;
    BOOL IsManagerOpen() const;
    BOOL IsSourceOpen() const;
    BOOL IsSourceEnabled() const;
    BOOL IsInTransferLoop() const;

    // Sources.
    BOOL SelectSourceAt(int index);
    CString SourceNameAt(int index) const;
    void CloseDataSource();
    BOOL EnableDataSource(BOOL showUI);
    void SetShowUI(BOOL show);
    BOOL AcquireImages(int count);

    // Capabilities.
    BOOL QueryCapability(TW_CAPABILITY* cap, TW_UINT16 capId, TW_UINT16 conType);
    BOOL QueryCapabilityValue(TW_UINT16 capId, int* value);
    BOOL SendCapability(TW_CAPABILITY* cap);
    BOOL SetCapabilityItem(TW_UINT16 capId, TW_UINT16 itemType, TW_UINT32 item);
    BOOL SetCapabilityNumber(TW_UINT16 capId, TW_UINT16 value, BOOL isSigned);
    BOOL SetCapabilityFromDouble(TW_UINT16 capId, double value);
    BOOL SetTransferCount(int count);
    BOOL SetFeederEnabled(BOOL on);
    BOOL SetAutoFeed(BOOL on);
    BOOL SetDuplexEnabled(BOOL on);
    BOOL SetIndicators(BOOL show);
    BOOL SetPixelType(int type);
    BOOL SetScanResolution(double dpi);

    // Image layout.
    BOOL SetImageFrame(double left, double top, double width, double height);
    BOOL GetImageFrame(double* left, double* top, double* width, double* height);
    static TW_FIX32 DoubleToFix32(double x) { return ::DoubleToFix32(x); }
    static double Fix32ToDouble(TW_FIX32 f) { return ::Fix32ToDouble(f); }

    // Events and transfers.
    BOOL FilterMessage(MSG msg);
    int DispatchSourceEvent(TW_EVENT* event);
    int RunTransferLoop();
    BOOL TransferNativeImage(TW_IMAGEINFO* info);
    BOOL ReadImageInfo(TW_IMAGEINFO* info);
    // MSG_ENDXFER: TRUE when another image follows; imageHeld tells that an image was
    // transferred and not yet ended (state 7). A refused MSG_ENDXFER marks the batch
    // failed and resets what is pending only for a skipped image (state 6): after a
    // transfer the source stays in state 7, where MSG_RESET is out of order. A batch stopped
    // at kMaxImagesPerBatch resets what is pending and is marked failed.
    BOOL FinishTransfer(BOOL imageHeld = FALSE);
    BOOL ResetTransfers();

    // Manager calls.
    BOOL CallManager(TW_IDENTITY* origin, TW_IDENTITY* dest, TW_UINT32 dg, TW_UINT16 dat,
                     TW_UINT16 msg, void* data);
    TW_UINT16 CallManagerRaw(TW_IDENTITY* origin, TW_IDENTITY* dest, TW_UINT32 dg,
                             TW_UINT16 dat, TW_UINT16 msg, void* data);

    int m_sourceIndex;
    // The current batch failed: a native transfer, an image-information query or MSG_ENDXFER
    // was refused, or the owner's OnImageReady could not keep an image and set it. After the
    // loop OnTransferFailed is called when it is set, then OnTransfersFinished.
    BOOL m_transferFailed;
    std::vector<TW_IDENTITY> m_sources;
    BOOL m_showUI;
    HMODULE m_managerModule;
    DSMENTRYPROC m_managerEntry;
    TW_IDENTITY m_appIdentity;
    TW_IDENTITY m_source;
    TW_STATUS m_status;
    TW_UINT16 m_returnCode;
    HWND m_parentWindow;
    BOOL m_sourceChosen;
    SessionState m_sessionState;
    BOOL m_modalUI;
    int m_transferCount;
    int m_batchImageCount;   // images ended (MSG_ENDXFER) in the current transfer loop
    BOOL m_inTransferLoop;   // RunTransferLoop is running

protected:
    // LoadSourceManager with the manager library named; tests load a scripted stand-in.
    BOOL LoadSourceManagerFrom(HWND parent, LPCSTR libraryName);

private:
    int TransferAll();
    static BOOL IsQuitPending();

    CTwain(const CTwain&) = delete;
    CTwain& operator=(const CTwain&) = delete;
};

#endif
