#include "CTwain.h"

#include <cmath>
#include <cstring>

namespace {

const char kManagerLibrary[] = "TWAIN_32.DLL";

template <size_t N>
void CopyText(char (&dest)[N], const char* text)
{
    size_t length = std::strlen(text);
    if (length >= N)
        length = N - 1;
    std::memcpy(dest, text, length);
    dest[length] = '\0';
}

// The low 16 bits of value truncated toward zero, for any finite value.
TW_UINT16 Low16OfTruncated(double value)
{
    if (!std::isfinite(value))
        return 0;
    double low = std::fmod(std::trunc(value), 65536.0);
    if (low < 0)
        low += 65536.0;
    return static_cast<TW_UINT16>(low);
}

}  // namespace

CTwain::CTwain(HWND parent)
    : m_sourceIndex(-1),
      m_transferFailed(FALSE),
      m_showUI(FALSE),
      m_managerModule(NULL),
      m_managerEntry(NULL),
      m_returnCode(TWRC_FAILURE),
      m_parentWindow(NULL),
      m_sourceChosen(FALSE),
      m_managerOpen(FALSE),
      m_sourceOpen(FALSE),
      m_sourceEnabled(FALSE),
      m_modalUI(TRUE),
      m_transferCount(-1)
{
    std::memset(&m_appIdentity, 0, sizeof(m_appIdentity));
    std::memset(&m_source, 0, sizeof(m_source));
    std::memset(&m_status, 0, sizeof(m_status));
    if (parent)
        LoadSourceManager(parent);
    m_sourceIndex = -1;
}

CTwain::~CTwain()
{
    UnloadSourceManager();
    m_sources.clear();
}

void CTwain::FillAppIdentity()
{
    std::memset(&m_appIdentity, 0, sizeof(m_appIdentity));
    m_appIdentity.Id = 0;
    m_appIdentity.Version.MajorNum = 3;
    m_appIdentity.Version.MinorNum = 5;
    m_appIdentity.Version.Language = TWLG_USA;
    m_appIdentity.Version.Country = TWCY_USA;
    CopyText(m_appIdentity.Version.Info, "3.5");
    m_appIdentity.ProtocolMajor = 1;
    m_appIdentity.ProtocolMinor = 8;
    m_appIdentity.SupportedGroups = DG_CONTROL | DG_IMAGE;
    CopyText(m_appIdentity.Manufacturer, "QUARN");
    CopyText(m_appIdentity.ProductFamily, "Generic");
    CopyText(m_appIdentity.ProductName, "Kelvane");
}

BOOL CTwain::ChooseSourceDialog()
{
    std::memset(&m_source, 0, sizeof(m_source));
    // The selection dialog exists only once the manager is open (state 3).
    if (!IsManagerOpen()) {
        m_returnCode = TWRC_FAILURE;
        m_sourceChosen = FALSE;
        return FALSE;
    }
    m_sourceChosen = CallManager(&m_appIdentity, NULL, DG_CONTROL, DAT_IDENTITY, MSG_USERSELECT,
                                 &m_source);
    return m_sourceChosen;
}

BOOL CTwain::OpenDataSource(const TW_IDENTITY* identity)
{
    if (identity)
        m_source = *identity;
    if (IsManagerOpen())
        m_sourceOpen = CallManager(&m_appIdentity, NULL, DG_CONTROL, DAT_IDENTITY, MSG_OPENDS,
                                   &m_source);
    return IsSourceOpen();
}

int CTwain::DecideTransfer(TW_IMAGEINFO*)
{
    return 0;
}

int CTwain::OnTransfersFinished()
{
    return 0;
}

void CTwain::OnTransferFailed()
{
}

int CTwain::ApplyScanSettings()
{
    return TRUE;
}

BOOL CTwain::DisableDataSource()
{
    if (!m_sourceEnabled)
        return FALSE;
    TW_USERINTERFACE ui;
    std::memset(&ui, 0, sizeof(ui));
    if (!CallManager(&m_appIdentity, &m_source, DG_CONTROL, DAT_USERINTERFACE, MSG_DISABLEDS, &ui))
        return FALSE;
    m_sourceEnabled = FALSE;
    return TRUE;
}

BOOL CTwain::MayCloseSource()
{
    return TRUE;
}

BOOL CTwain::LoadSourceManager(HWND parent)
{
    return LoadSourceManagerFrom(parent, kManagerLibrary);
}

BOOL CTwain::LoadSourceManagerFrom(HWND parent, LPCSTR libraryName)
{
    if (IsManagerLoaded())
        return TRUE;
    std::memset(&m_appIdentity, 0, sizeof(m_appIdentity));
    if (!IsWindow(parent))
        return FALSE;
    m_parentWindow = parent;

    m_managerModule = LoadLibraryA(libraryName);
    if (m_managerModule) {
        FARPROC entry = GetProcAddress(m_managerModule, MAKEINTRESOURCEA(1));
        // Through void(*)(void), the one cast between function types that GCC accepts silently.
        m_managerEntry = reinterpret_cast<DSMENTRYPROC>(reinterpret_cast<void (*)(void)>(entry));
        if (!m_managerEntry) {
            FreeLibrary(m_managerModule);
            m_managerModule = NULL;
        }
    }
    if (!IsManagerLoaded())
        return FALSE;

    FillAppIdentity();
    m_managerOpen = CallManager(&m_appIdentity, NULL, DG_CONTROL, DAT_PARENT, MSG_OPENDSM,
                                &m_parentWindow);
    EnumerateSources();
    return TRUE;
}

void CTwain::UnloadSourceManager()
{
    if (!IsManagerLoaded())
        return;
    CloseSourceManager();
    FreeLibrary(m_managerModule);
    m_managerModule = NULL;
    m_managerEntry = NULL;
}

void CTwain::CloseSourceManager()
{
    if (!IsManagerOpen())
        return;
    CloseDataSource();
    CallManager(&m_appIdentity, NULL, DG_CONTROL, DAT_PARENT, MSG_CLOSEDSM, &m_parentWindow);
    m_managerOpen = FALSE;
}

BOOL CTwain::EnumerateSources()
{
    m_sources.clear();
    // Sources can be listed only once the manager is open (state 3).
    if (!IsManagerOpen())
        return TRUE;
    TW_IDENTITY identity;
    std::memset(&identity, 0, sizeof(identity));
    BOOL found = CallManager(&m_appIdentity, NULL, DG_CONTROL, DAT_IDENTITY, MSG_GETFIRST,
                             &identity);
    while (found) {
        m_sources.push_back(identity);
        found = CallManager(&m_appIdentity, NULL, DG_CONTROL, DAT_IDENTITY, MSG_GETNEXT,
                            &identity);
    }
    return TRUE;
}

BOOL CTwain::IsManagerLoaded() const
{
    return m_managerModule != NULL && m_managerEntry != NULL;
}

BOOL CTwain::IsManagerOpen() const
{
    return IsManagerLoaded() && m_managerOpen;
}

BOOL CTwain::IsSourceOpen() const
{
    return IsManagerOpen() && m_sourceOpen;
}

BOOL CTwain::SelectSourceAt(int index)
{
    if (index == m_sourceIndex)
        return TRUE;
    if (index < 0 || index >= static_cast<int>(m_sources.size()))
        return FALSE;
    m_sourceIndex = index;
    TW_IDENTITY identity = m_sources[index];
    OpenDataSource(&identity);
    return TRUE;
}

CString CTwain::SourceNameAt(int index) const
{
    if (index < 0 || index >= static_cast<int>(m_sources.size()))
        return CString();
    const char* name = m_sources[index].ProductName;
    const void* end = std::memchr(name, '\0', sizeof(m_sources[index].ProductName));
    size_t length = end ? static_cast<const char*>(end) - name
                        : sizeof(m_sources[index].ProductName);
    return CString(name, static_cast<int>(length));
}

void CTwain::CloseDataSource()
{
    if (!IsSourceOpen())
        return;
    DisableDataSource();
    CallManager(&m_appIdentity, NULL, DG_CONTROL, DAT_IDENTITY, MSG_CLOSEDS, &m_source);
    m_sourceOpen = FALSE;
}

BOOL CTwain::EnableDataSource(BOOL showUI)
{
    if (!IsSourceOpen() || m_sourceEnabled)
        return FALSE;
    TW_USERINTERFACE ui;
    std::memset(&ui, 0, sizeof(ui));
    ui.ShowUI = static_cast<TW_BOOL>(showUI);
    ui.hParent = m_parentWindow;
    CallManager(&m_appIdentity, &m_source, DG_CONTROL, DAT_USERINTERFACE, MSG_ENABLEDS, &ui);
    // TWRC_CHECKSTATUS: the source could not hide its user interface and shows it; it is enabled.
    if (m_returnCode == TWRC_SUCCESS || m_returnCode == TWRC_CHECKSTATUS) {
        m_sourceEnabled = TRUE;
        m_modalUI = ui.ModalUI;
        return TRUE;
    }
    m_sourceEnabled = FALSE;
    m_modalUI = TRUE;
    return FALSE;
}

void CTwain::SetShowUI(BOOL show)
{
    m_showUI = show;
}

BOOL CTwain::AcquireImages(int count)
{
    CloseDataSource();
    if (!IsSourceOpen() && !OpenDataSource(NULL))
        return FALSE;
    if (!SetTransferCount(count))
        return FALSE;
    if (ApplyScanSettings() == 0)
        return FALSE;
    return EnableDataSource(m_showUI);
}

BOOL CTwain::QueryCapability(TW_CAPABILITY* cap, TW_UINT16 capId, TW_UINT16 conType)
{
    if (!IsSourceOpen())
        return FALSE;
    cap->Cap = capId;
    cap->ConType = conType;
    cap->hContainer = NULL;
    return CallManager(&m_appIdentity, &m_source, DG_CONTROL, DAT_CAPABILITY, MSG_GET, cap);
}

BOOL CTwain::QueryCapabilityValue(TW_UINT16 capId, int* value)
{
    TW_CAPABILITY cap;
    if (!QueryCapability(&cap, capId, TWON_DONTCARE16))
        return FALSE;
    const TW_ONEVALUE* one = static_cast<const TW_ONEVALUE*>(GlobalLock(cap.hContainer));
    if (!one) {
        if (cap.hContainer)
            GlobalFree(cap.hContainer);
        return FALSE;
    }
    *value = static_cast<int>(one->Item);
    GlobalUnlock(cap.hContainer);
    GlobalFree(cap.hContainer);
    return TRUE;
}

BOOL CTwain::SendCapability(TW_CAPABILITY* cap)
{
    if (!IsSourceOpen())
        return FALSE;
    return CallManager(&m_appIdentity, &m_source, DG_CONTROL, DAT_CAPABILITY, MSG_SET, cap);
}

BOOL CTwain::SetCapabilityItem(TW_UINT16 capId, TW_UINT16 itemType, TW_UINT32 item)
{
    if (!IsSourceOpen())
        return FALSE;
    HGLOBAL container = GlobalAlloc(GMEM_MOVEABLE | GMEM_ZEROINIT, sizeof(TW_ONEVALUE));
    if (!container)
        return FALSE;
    TW_ONEVALUE* one = static_cast<TW_ONEVALUE*>(GlobalLock(container));
    if (!one) {
        GlobalFree(container);
        return FALSE;
    }
    one->ItemType = itemType;
    one->Item = item;
    GlobalUnlock(container);

    TW_CAPABILITY cap;
    cap.Cap = capId;
    cap.ConType = TWON_ONEVALUE;
    cap.hContainer = container;
    BOOL sent = SendCapability(&cap);
    GlobalFree(container);
    return sent;
}

BOOL CTwain::SetCapabilityNumber(TW_UINT16 capId, TW_UINT16 value, BOOL isSigned)
{
    return SetCapabilityItem(capId, isSigned ? TWTY_INT16 : TWTY_UINT16, value);
}

BOOL CTwain::SetCapabilityFromDouble(TW_UINT16 capId, double value)
{
    return SetCapabilityNumber(capId, Low16OfTruncated(value), FALSE);
}

BOOL CTwain::SetTransferCount(int count)
{
    if (SetCapabilityNumber(CAP_XFERCOUNT, static_cast<TW_UINT16>(count), TRUE)) {
        m_transferCount = static_cast<TW_INT16>(count);
        return TRUE;
    }
    if (m_returnCode != TWRC_CHECKSTATUS)
        return FALSE;
    // The source took a value of its own: read it and confirm it.
    int held = 0;
    if (!QueryCapabilityValue(CAP_XFERCOUNT, &held))
        return FALSE;
    if (!SetCapabilityNumber(CAP_XFERCOUNT, static_cast<TW_UINT16>(held), FALSE))
        return FALSE;
    m_transferCount = static_cast<TW_INT16>(held);
    return TRUE;
}

BOOL CTwain::SetFeederEnabled(BOOL on)
{
    return SetCapabilityItem(CAP_FEEDERENABLED, TWTY_BOOL, static_cast<TW_UINT32>(on));
}

BOOL CTwain::SetAutoFeed(BOOL on)
{
    return SetCapabilityItem(CAP_AUTOFEED, TWTY_BOOL, static_cast<TW_UINT32>(on));
}

BOOL CTwain::SetDuplexEnabled(BOOL on)
{
    return SetCapabilityItem(CAP_DUPLEXENABLED, TWTY_BOOL, static_cast<TW_UINT32>(on));
}

BOOL CTwain::SetIndicators(BOOL show)
{
    return SetCapabilityItem(CAP_INDICATORS, TWTY_BOOL, show ? 1 : 0);
}

BOOL CTwain::SetPixelType(int type)
{
    return SetCapabilityItem(ICAP_PIXELTYPE, TWTY_UINT16, static_cast<TW_UINT16>(type));
}

BOOL CTwain::SetScanResolution(double dpi)
{
    SetCapabilityFromDouble(ICAP_YRESOLUTION, dpi);
    return SetCapabilityFromDouble(ICAP_XRESOLUTION, dpi);
}

BOOL CTwain::SetImageFrame(double left, double top, double width, double height)
{
    if (!IsSourceOpen() || m_sourceEnabled)
        return FALSE;
    TW_IMAGELAYOUT layout;
    std::memset(&layout, 0, sizeof(layout));
    layout.Frame.Left = DoubleToFix32(left);
    layout.Frame.Top = DoubleToFix32(top);
    layout.Frame.Right = DoubleToFix32(left + width);
    layout.Frame.Bottom = DoubleToFix32(top + height);
    return CallManager(&m_appIdentity, &m_source, DG_IMAGE, DAT_IMAGELAYOUT, MSG_SET, &layout);
}

BOOL CTwain::GetImageFrame(double* left, double* top, double* width, double* height)
{
    TW_IMAGELAYOUT layout;
    std::memset(&layout, 0, sizeof(layout));
    // The layout can be read only from an open source (states 4 to 6).
    if (!IsSourceOpen()) {
        m_returnCode = TWRC_FAILURE;
        *left = *top = *width = *height = 0.0;
        return FALSE;
    }
    if (!CallManager(&m_appIdentity, &m_source, DG_IMAGE, DAT_IMAGELAYOUT, MSG_GET, &layout)) {
        *left = *top = *width = *height = 0.0;
        return FALSE;
    }
    *left = Fix32ToDouble(layout.Frame.Left);
    *top = Fix32ToDouble(layout.Frame.Top);
    *width = Fix32ToDouble(layout.Frame.Right) - *left;
    *height = Fix32ToDouble(layout.Frame.Bottom) - *top;
    return TRUE;
}

BOOL CTwain::FilterMessage(MSG msg)
{
    if (!m_sourceEnabled)
        return FALSE;
    TW_EVENT event;
    event.pEvent = &msg;
    event.TWMessage = MSG_NULL;
    TW_UINT16 rc = CallManagerRaw(&m_appIdentity, &m_source, DG_CONTROL, DAT_EVENT,
                                  MSG_PROCESSEVENT, &event);
    DispatchSourceEvent(&event);
    return rc == TWRC_DSEVENT;
}

int CTwain::DispatchSourceEvent(TW_EVENT* event)
{
    switch (event->TWMessage) {
    case MSG_XFERREADY:
        return RunTransferLoop();
    case MSG_CLOSEDSREQ:
        if (MayCloseSource())
            CloseDataSource();
        return 0;
    default:
        return 0;
    }
}

int CTwain::RunTransferLoop()
{
    m_transferFailed = FALSE;
    BOOL go = TRUE;
    while (go) {
        TW_IMAGEINFO info;
        std::memset(&info, 0, sizeof(info));
        if (!ReadImageInfo(&info)) {
            m_transferFailed = TRUE;
            ResetTransfers();
            break;
        }
        int decision = DecideTransfer(&info);
        if (decision == 0) {
            go = TransferNativeImage(&info);
        } else if (decision == 1) {
            go = FinishTransfer();
        } else {
            // 2 cancels the rest; an answer outside the contract does too, so the loop ends.
            ResetTransfers();
            break;
        }
    }
    if (m_transferFailed)
        OnTransferFailed();
    return OnTransfersFinished();
}

BOOL CTwain::TransferNativeImage(TW_IMAGEINFO* info)
{
    HANDLE handle = NULL;
    CallManager(&m_appIdentity, &m_source, DG_IMAGE, DAT_IMAGENATIVEXFER, MSG_GET, &handle);
    switch (m_returnCode) {
    case TWRC_FAILURE:
        // The session stays in state 6, where MSG_RESET is allowed.
        m_transferFailed = TRUE;
        ResetTransfers();
        return FALSE;
    case TWRC_CANCEL:
        // A cancelled transfer leaves the session in state 7: MSG_ENDXFER must come first, and
        // MSG_RESET is allowed only when that leaves transfers pending (state 6).
        if (FinishTransfer())
            ResetTransfers();
        return FALSE;
    case TWRC_XFERDONE:
        OnImageReady(handle, info);
        if (handle)
            GlobalFree(handle);
        return FinishTransfer();
    default:
        if (handle)
            GlobalFree(handle);
        return FinishTransfer();
    }
}

BOOL CTwain::ReadImageInfo(TW_IMAGEINFO* info)
{
    if (!m_sourceEnabled)
        return FALSE;
    return CallManager(&m_appIdentity, &m_source, DG_IMAGE, DAT_IMAGEINFO, MSG_GET, info);
}

BOOL CTwain::FinishTransfer()
{
    TW_PENDINGXFERS pending;
    std::memset(&pending, 0, sizeof(pending));
    if (!CallManager(&m_appIdentity, &m_source, DG_CONTROL, DAT_PENDINGXFERS, MSG_ENDXFER,
                     &pending))
        return FALSE;
    return pending.Count != 0;
}

BOOL CTwain::ResetTransfers()
{
    TW_PENDINGXFERS pending;
    std::memset(&pending, 0, sizeof(pending));
    return CallManager(&m_appIdentity, &m_source, DG_CONTROL, DAT_PENDINGXFERS, MSG_RESET,
                       &pending);
}

BOOL CTwain::CallManager(TW_IDENTITY* origin, TW_IDENTITY* dest, TW_UINT32 dg, TW_UINT16 dat,
                         TW_UINT16 msg, void* data)
{
    if (!IsManagerLoaded()) {
        m_returnCode = TWRC_FAILURE;
        return FALSE;
    }
    m_returnCode = m_managerEntry(origin, dest, dg, dat, msg, data);
    if (m_returnCode != TWRC_SUCCESS)
        m_managerEntry(origin, dest, DG_CONTROL, DAT_STATUS, MSG_GET, &m_status);
    return m_returnCode == TWRC_SUCCESS;
}

TW_UINT16 CTwain::CallManagerRaw(TW_IDENTITY* origin, TW_IDENTITY* dest, TW_UINT32 dg,
                                 TW_UINT16 dat, TW_UINT16 msg, void* data)
{
    if (!IsManagerLoaded())
        return TWRC_FAILURE;
    TW_UINT16 rc = m_managerEntry(origin, dest, dg, dat, msg, data);
    if (rc != TWRC_SUCCESS && dat != DAT_EVENT)
        m_managerEntry(origin, dest, DG_CONTROL, DAT_STATUS, MSG_GET, &m_status);
    return rc;
}
