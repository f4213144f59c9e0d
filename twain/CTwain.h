// One TWAIN 1.x session on the application side: the source manager, the source list,
// one current data source, capability and layout negotiation, the event pump and the
// native-transfer loop. Owners take part through the virtual operations.
#ifndef SCANNER_TWAIN_CTWAIN_H
#define SCANNER_TWAIN_CTWAIN_H

#include <windows.h>

#include <vector>

#include "Fix32.h"
#include "clstring.h"
#include "twain.h"

class CTwain {
public:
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
    BOOL FinishTransfer();
    BOOL ResetTransfers();

    // Manager calls.
    BOOL CallManager(TW_IDENTITY* origin, TW_IDENTITY* dest, TW_UINT32 dg, TW_UINT16 dat,
                     TW_UINT16 msg, void* data);
    TW_UINT16 CallManagerRaw(TW_IDENTITY* origin, TW_IDENTITY* dest, TW_UINT32 dg,
                             TW_UINT16 dat, TW_UINT16 msg, void* data);

    int m_sourceIndex;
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
    BOOL m_managerOpen;
    BOOL m_sourceOpen;
    BOOL m_sourceEnabled;
    BOOL m_modalUI;
    int m_transferCount;

protected:
    // LoadSourceManager with the manager library named; tests load a scripted stand-in.
    BOOL LoadSourceManagerFrom(HWND parent, LPCSTR libraryName);

private:
    CTwain(const CTwain&) = delete;
    CTwain& operator=(const CTwain&) = delete;
};

#endif
