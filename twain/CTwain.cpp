/*
 * Drives a TWAIN session through the source manager's entry point: it loads the library, opens the
 * manager, lists and opens sources, sets capabilities, enables a source and runs the transfer loop
 * once the source reports an image ready. m_sessionState records how far the session has come, and
 * each Is... check compares against it so that a manager call is made only in the states that
 * allow it. Every call goes through CallManager or CallManagerRaw, which keep the return code,
 * read the status after a failure and trace one debug line. Messages from the owner's message loop
 * enter through FilterMessage. MSG_XFERREADY starts RunTransferLoop, which calls the hooks while
 * m_inTransferLoop blocks any close, reopen or re-enable of the source.
 */
#include "CTwain.h"

#include "DebugLine.h"
#include "TwainNames.h"

#include <cmath>
#include <cstring>
#include <string>

namespace {

const char kManagerLibrary[] = "TWAIN_32.DLL";

// Copies at most N - 1 bytes and always terminates the result. For example, a 40-character text
// copied into char[34] keeps its first 33 characters and a NUL. text must not be null.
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
    // NaN and the infinities give 0.
    if (!std::isfinite(value))
        return 0;
    // For example, 70000.9 truncates to 70000 and reduces to 4464. Likewise, -1.7 truncates to -1,
    // fmod gives -1, and adding 65536 gives 65535.
    double low = std::fmod(std::trunc(value), 65536.0);
    if (low < 0)
        low += 65536.0;
    return static_cast<TW_UINT16>(low);
}

// Gives the byte size of one item of the numeric types ItemToInt reads. Any other type, a string
// or a frame for instance, gives 0, and callers treat that type as unreadable.
size_t ItemSize(TW_UINT16 type)
{
    switch (type) {
    case TWTY_INT8:
    case TWTY_UINT8:
        return 1;
    case TWTY_INT16:
    case TWTY_UINT16:
    case TWTY_BOOL:
        return 2;
    case TWTY_INT32:
    case TWTY_UINT32:
    case TWTY_FIX32:
        return 4;
    default:
        return 0;
    }
}

// An item of a numeric type as an int: signed types sign-extended, a TW_FIX32 as its
// whole part. Items lie in their first bytes, also inside the 32 bits of a container field.
BOOL ItemToInt(const TW_UINT8* item, TW_UINT16 type, int* value)
{
    // Zeroed first, so the bytes beyond a short item stay 0 after the copy.
    TW_UINT32 bits = 0;
    const size_t size = ItemSize(type);
    if (size == 0)
        return FALSE;
    // The item's bytes land in the low-order bytes of bits on little-endian Windows, so each cast
    // below keeps just the item.
    std::memcpy(&bits, item, size);
    switch (type) {
    case TWTY_INT8: *value = static_cast<TW_INT8>(bits); break;
    case TWTY_INT16: *value = static_cast<TW_INT16>(bits); break;
    case TWTY_INT32: *value = static_cast<TW_INT32>(bits); break;
    // The Whole field of a TW_FIX32 is its low 16 bits, so for example Whole 300 with Frac 0x8000
    // (300.5) gives 300.
    case TWTY_FIX32: *value = static_cast<TW_INT16>(bits & 0xFFFF); break;
    // Unsigned types and TWTY_BOOL are zero-extended.
    default: *value = static_cast<int>(bits); break;
    }
    return TRUE;
}

// The current value a container holds: the item of a one-value, the item at CurrentIndex
// of an enumeration, the CurrentValue of a range. An array has no current value.
BOOL ReadCurrentValue(const TW_UINT8* block, SIZE_T size, TW_UINT16 conType, int* value)
{
    // Every container begins with its TW_UINT16 ItemType, so even that needs two bytes.
    if (size < sizeof(TW_UINT16))
        return FALSE;
    TW_UINT16 type = 0;
    std::memcpy(&type, block, sizeof(type));
    switch (conType) {
    case TWON_ONEVALUE:
        return size >= sizeof(TW_ONEVALUE) && ItemToInt(block + offsetof(TW_ONEVALUE, Item), type, value);
    case TWON_RANGE:
        return size >= sizeof(TW_RANGE) && ItemToInt(block + offsetof(TW_RANGE, CurrentValue), type, value);
    case TWON_ENUMERATION: {
        // The fixed part of the enumeration must fit before NumItems or CurrentIndex can be read.
        if (size < offsetof(TW_ENUMERATION, ItemList))
            return FALSE;
        TW_ENUMERATION header;
        std::memcpy(&header, block, offsetof(TW_ENUMERATION, ItemList));
        const size_t itemSize = ItemSize(type);
        // For example, 3 items of TWTY_UINT16 make a 6-byte list, which must fit in the block
        // after the header.
        const size_t listSize = static_cast<size_t>(header.NumItems) * itemSize;
        // The division test catches a product that wrapped. CurrentIndex < NumItems keeps the item
        // read inside the list.
        if (itemSize == 0 || header.CurrentIndex >= header.NumItems ||
            listSize / itemSize != header.NumItems || size - offsetof(TW_ENUMERATION, ItemList) < listSize)
            return FALSE;
        return ItemToInt(block + offsetof(TW_ENUMERATION, ItemList) + header.CurrentIndex * itemSize, type, value);
    }
    default:
        // TWON_ARRAY and any unknown container type end here.
        return FALSE;
    }
}

// One line per manager call: the triplet, a capability call's capability, the return code
// and, for a failure, the condition code of the status query that followed it.
void TraceCall(TW_UINT32 dg, TW_UINT16 dat, TW_UINT16 msg, const void* data, TW_UINT16 rc,
               TW_UINT16 statusCode, const TW_STATUS& status)
{
    // Nothing is built when no debugger or reader listens, so the string work costs nothing then.
    if (!IsDebugOutputListened())
        return;
    std::string call = TwainTripletText(dg, dat, msg);
    // An event call names the source's message only when the source claimed it.
    if (dat == DAT_CAPABILITY && data != NULL)
        call += " " + TwainCapabilityText(static_cast<const TW_CAPABILITY*>(data)->Cap);
    else if (dat == DAT_EVENT && data != NULL && rc == TWRC_DSEVENT)
        call += " " + TwainMessageText(static_cast<const TW_EVENT*>(data)->TWMessage);
    std::string outcome = TwainReturnCodeText(rc);
    // Event calls get no status query (see CallManagerRaw), so they get no condition text. Any
    // statusCode other than TWRC_SUCCESS means the status query itself failed, and m_status then
    // holds an older status.
    if (rc == TWRC_FAILURE && dat != DAT_EVENT)
        outcome += statusCode == TWRC_SUCCESS ? ", " + TwainConditionCodeText(status.ConditionCode)
                                              : ", status unread (" + TwainReturnCodeText(statusCode) + ")";
    DebugLine("twain", "%s -> %s", call.c_str(), outcome.c_str());
}

// Gives FALSE for TWRC_NOTDSEVENT, and for TWRC_DSEVENT with MSG_NULL. A failure gives TRUE, and
// so does TWRC_DSEVENT carrying MSG_XFERREADY.
BOOL IsClaimedSourceMessage(TW_UINT16 rc, const TW_EVENT* event)
{
    if (rc == TWRC_NOTDSEVENT)
        return FALSE;
    return rc != TWRC_DSEVENT || (event != NULL && event->TWMessage != MSG_NULL);
}

}  // namespace

// With a parent window the manager is loaded and opened at once; with none the session stays
// Unloaded until LoadSourceManager is called.
CTwain::CTwain(HWND parent)
    : m_sourceIndex(-1),
      m_transferFailed(FALSE),
      m_showUI(FALSE),
      m_managerModule(NULL),
      m_managerEntry(NULL),
      m_returnCode(TWRC_FAILURE),
      m_parentWindow(NULL),
      m_sourceChosen(FALSE),
      m_sessionState(SessionState::Unloaded),
      m_modalUI(TRUE),
      m_transferCount(-1),
      m_batchImageCount(0),
      m_inTransferLoop(FALSE)
{
    std::memset(&m_appIdentity, 0, sizeof(m_appIdentity));
    std::memset(&m_source, 0, sizeof(m_source));
    std::memset(&m_status, 0, sizeof(m_status));
    if (parent)
        LoadSourceManager(parent);
    // No entry of m_sources counts as selected, so the first SelectSourceAt with any valid index
    // goes on to open that source.
    m_sourceIndex = -1;
}

CTwain::~CTwain()
{
    // Closes the source and the manager, then frees the library, through the same path as
    // UnloadSourceManager.
    UnloadSourceManager();
    m_sources.clear();
}

// Fills the identity the manager knows this application by. Id is left 0 for the manager to assign
// on MSG_OPENDSM. The protocol is 1.8, with the control and image groups.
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

// The dialog picks the next current source, so the one open now is closed first.
BOOL CTwain::ChooseSourceDialog()
{
    // Inside the transfer loop the current source must stay as it is.
    if (m_inTransferLoop)
        return FALSE;
    CloseDataSource();
    // Clearing the identity means a cancelled or failed dialog leaves none of the previous source
    // behind.
    std::memset(&m_source, 0, sizeof(m_source));
    // The selection dialog exists only once the manager is open (state 3).
    if (!IsManagerOpen()) {
        m_returnCode = TWRC_FAILURE;
        m_sourceChosen = FALSE;
        return FALSE;
    }
    // On success m_source holds the chosen source, and a later OpenDataSource(NULL), as
    // AcquireImages makes, opens it.
    m_sourceChosen = CallManager(&m_appIdentity, NULL, DG_CONTROL, DAT_IDENTITY, MSG_USERSELECT,
                                 &m_source);
    return m_sourceChosen;
}

// The session has one current source: one that is open is closed before another opens.
BOOL CTwain::OpenDataSource(const TW_IDENTITY* identity)
{
    if (m_inTransferLoop)
        return FALSE;
    CloseDataSource();
    // NULL keeps m_source as it stands, whether from the dialog or an earlier selection.
    if (identity)
        m_source = *identity;
    // When the manager is not open or MSG_OPENDS fails, the state does not change and the result
    // is FALSE.
    if (IsManagerOpen() &&
        CallManager(&m_appIdentity, NULL, DG_CONTROL, DAT_IDENTITY, MSG_OPENDS, &m_source)) {
        m_sessionState = SessionState::SourceOpen;
    }
    return IsSourceOpen();
}

// TransferAll reads the answer: 0 takes the image natively, 1 skips it, and anything else cancels
// the rest.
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

// A result of 0 stops AcquireImages before the source is enabled.
int CTwain::ApplyScanSettings()
{
    return TRUE;
}

// Works only from the enabled state; MSG_DISABLEDS takes the session back to an open source. When
// the call fails the state stays enabled.
BOOL CTwain::DisableDataSource()
{
    if (!IsSourceEnabled())
        return FALSE;
    TW_USERINTERFACE ui;
    std::memset(&ui, 0, sizeof(ui));
    if (!CallManager(&m_appIdentity, &m_source, DG_CONTROL, DAT_USERINTERFACE, MSG_DISABLEDS, &ui))
        return FALSE;
    m_sessionState = SessionState::SourceOpen;
    return TRUE;
}

// Answers MSG_CLOSEDSREQ; TRUE lets DispatchSourceEvent close the source.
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
    // An already loaded manager gives TRUE without looking at parent.
    if (IsManagerLoaded())
        return TRUE;
    std::memset(&m_appIdentity, 0, sizeof(m_appIdentity));
    if (!IsWindow(parent))
        return FALSE;
    m_parentWindow = parent;

    m_managerModule = LoadLibraryA(libraryName);
    if (m_managerModule) {
        // The entry point is looked up by ordinal 1, not by name.
        FARPROC entry = GetProcAddress(m_managerModule, MAKEINTRESOURCEA(1));
        // Through void(*)(void), the one cast between function types that GCC accepts silently.
        m_managerEntry = reinterpret_cast<DSMENTRYPROC>(reinterpret_cast<void (*)(void)>(entry));
        if (!m_managerEntry) {
            FreeLibrary(m_managerModule);
            m_managerModule = NULL;
        }
    }
    // Every failure leaves the session Unloaded, with no library held.
    if (!m_managerEntry)
        return FALSE;
    m_sessionState = SessionState::Loaded;

    FillAppIdentity();
    // A failed MSG_OPENDSM leaves the state at Loaded. The result is still TRUE, and
    // EnumerateSources then lists nothing.
    if (CallManager(&m_appIdentity, NULL, DG_CONTROL, DAT_PARENT, MSG_OPENDSM, &m_parentWindow))
        m_sessionState = SessionState::ManagerOpen;
    EnumerateSources();
    return TRUE;
}

// The manager is closed before FreeLibrary, since its entry point lives in the library being
// freed.
void CTwain::UnloadSourceManager()
{
    if (!IsManagerLoaded())
        return;
    CloseSourceManager();
    FreeLibrary(m_managerModule);
    m_managerModule = NULL;
    m_managerEntry = NULL;
    m_sessionState = SessionState::Unloaded;
}

void CTwain::CloseSourceManager()
{
    if (!IsManagerOpen())
        return;
    // The source is closed first, because the manager cannot close with a source open. The state
    // drops to Loaded whatever MSG_CLOSEDSM returns.
    CloseDataSource();
    CallManager(&m_appIdentity, NULL, DG_CONTROL, DAT_PARENT, MSG_CLOSEDSM, &m_parentWindow);
    m_sessionState = SessionState::Loaded;
}

// Rebuilds m_sources from scratch. The result is TRUE even when the manager is not open and the
// list stays empty.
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
    // The loop ends at the first failing MSG_GETNEXT, normally the end of the list, which is also
    // traced as a line.
    while (found) {
        m_sources.push_back(identity);
        found = CallManager(&m_appIdentity, NULL, DG_CONTROL, DAT_IDENTITY, MSG_GETNEXT,
                            &identity);
    }
    return TRUE;
}

BOOL CTwain::IsManagerLoaded() const
{
    // These comparisons rely on SessionState's values rising in the order the session advances.
    return m_sessionState >= SessionState::Loaded;
}

BOOL CTwain::IsManagerOpen() const
{
    return m_sessionState >= SessionState::ManagerOpen;
}

BOOL CTwain::IsSourceOpen() const
{
    return m_sessionState >= SessionState::SourceOpen;
}

BOOL CTwain::IsSourceEnabled() const
{
    return m_sessionState == SessionState::SourceEnabled;
}

BOOL CTwain::SelectSourceAt(int index)
{
    if (m_inTransferLoop)
        return FALSE;
    // The same index gives TRUE without opening again. A later index gives TRUE once taken,
    // whatever OpenDataSource returned; IsSourceOpen tells whether the source opened.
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
    // ProductName may fill its array with no NUL. The length is then the array size, so the
    // CString never reads past it.
    const void* end = std::memchr(name, '\0', sizeof(m_sources[index].ProductName));
    size_t length = end ? static_cast<const char*>(end) - name
                        : sizeof(m_sources[index].ProductName);
    return CString(name, static_cast<int>(length));
}

void CTwain::CloseDataSource()
{
    // Inside the loop nothing is closed.
    if (m_inTransferLoop || !IsSourceOpen())
        return;
    // MSG_CLOSEDS needs a source that is not enabled, so it is disabled first. The state becomes
    // ManagerOpen whatever the close returns.
    DisableDataSource();
    CallManager(&m_appIdentity, NULL, DG_CONTROL, DAT_IDENTITY, MSG_CLOSEDS, &m_source);
    m_sessionState = SessionState::ManagerOpen;
}

BOOL CTwain::EnableDataSource(BOOL showUI)
{
    // Fails below an open source, and for a source that is already enabled.
    if (!IsSourceOpen() || IsSourceEnabled())
        return FALSE;
    TW_USERINTERFACE ui;
    std::memset(&ui, 0, sizeof(ui));
    ui.ShowUI = static_cast<TW_BOOL>(showUI);
    ui.hParent = m_parentWindow;
    CallManager(&m_appIdentity, &m_source, DG_CONTROL, DAT_USERINTERFACE, MSG_ENABLEDS, &ui);
    // TWRC_CHECKSTATUS: the source could not hide its user interface and shows it; it is enabled.
    if (m_returnCode == TWRC_SUCCESS || m_returnCode == TWRC_CHECKSTATUS) {
        m_sessionState = SessionState::SourceEnabled;
        // The source reports in ModalUI whether its interface is modal.
        m_modalUI = ui.ModalUI;
        return TRUE;
    }
    m_modalUI = TRUE;
    return FALSE;
}

void CTwain::SetShowUI(BOOL show)
{
    m_showUI = show;
}

BOOL CTwain::AcquireImages(int count)
{
    if (m_inTransferLoop)
        return FALSE;
    // Any open source is closed and m_source reopened, so each acquisition starts from a fresh
    // open. Then come the transfer count, the owner's settings and the enable, in that order.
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
    // With MSG_GET the source allocates hContainer on success, and the caller must free it.
    cap->Cap = capId;
    cap->ConType = conType;
    cap->hContainer = NULL;
    return CallManager(&m_appIdentity, &m_source, DG_CONTROL, DAT_CAPABILITY, MSG_GET, cap);
}

BOOL CTwain::QueryCapabilityValue(TW_UINT16 capId, int* value)
{
    TW_CAPABILITY cap;
    // TWON_DONTCARE16 lets the source pick the container type.
    if (!QueryCapability(&cap, capId, TWON_DONTCARE16))
        return FALSE;
    const TW_UINT8* block = static_cast<const TW_UINT8*>(GlobalLock(cap.hContainer));
    // When the lock fails, the handle is still freed if there is one.
    if (!block) {
        if (cap.hContainer)
            GlobalFree(cap.hContainer);
        return FALSE;
    }
    // GlobalSize bounds every read ReadCurrentValue makes.
    const BOOL read = ReadCurrentValue(block, GlobalSize(cap.hContainer), cap.ConType, value);
    GlobalUnlock(cap.hContainer);
    GlobalFree(cap.hContainer);
    return read;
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
    // Item is a TW_UINT32, so a 16-bit value sits in its low bytes, where ItemToInt reads it.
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
    // The container belongs to this side after MSG_SET and is freed whether or not the set
    // succeeded.
    GlobalFree(container);
    return sent;
}

BOOL CTwain::SetCapabilityNumber(TW_UINT16 capId, TW_UINT16 value, BOOL isSigned)
{
    // A signed -1 passed as 0xFFFF keeps TW_INT16 -1 in the item's low bytes.
    return SetCapabilityItem(capId, isSigned ? TWTY_INT16 : TWTY_UINT16, value);
}

BOOL CTwain::SetCapabilityFromDouble(TW_UINT16 capId, double value)
{
    // For example, 300.7 dpi is sent as 300.
    return SetCapabilityNumber(capId, Low16OfTruncated(value), FALSE);
}

BOOL CTwain::SetTransferCount(int count)
{
    // A count of -1 goes out as 0xFFFF in a TWTY_INT16 item, which TWAIN reads as any number of
    // images.
    if (SetCapabilityNumber(CAP_XFERCOUNT, static_cast<TW_UINT16>(count), TRUE)) {
        m_transferCount = static_cast<TW_INT16>(count);
        return TRUE;
    }
    // TWRC_CHECKSTATUS means the source took a value of its own. CallManager gives FALSE for it,
    // so m_returnCode tells the cases apart.
    if (m_returnCode != TWRC_CHECKSTATUS)
        return FALSE;
    // The source took a value of its own: read it and confirm it.
    int held = 0;
    if (!QueryCapabilityValue(CAP_XFERCOUNT, &held))
        return FALSE;
    // The value read back goes out again as TWTY_UINT16. For example, a held -1 becomes 0xFFFF.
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
    // Any nonzero show becomes 1, where the other BOOL setters pass their value as it is.
    return SetCapabilityItem(CAP_INDICATORS, TWTY_BOOL, show ? 1 : 0);
}

BOOL CTwain::SetPixelType(int type)
{
    return SetCapabilityItem(ICAP_PIXELTYPE, TWTY_UINT16, static_cast<TW_UINT16>(type));
}

BOOL CTwain::SetScanResolution(double dpi)
{
    // The Y resolution is set first and its result is not used; the result returned is that of the
    // X resolution.
    SetCapabilityFromDouble(ICAP_YRESOLUTION, dpi);
    return SetCapabilityFromDouble(ICAP_XRESOLUTION, dpi);
}

BOOL CTwain::SetImageFrame(double left, double top, double width, double height)
{
    // The layout is set only in the open, not enabled, state.
    if (m_sessionState != SessionState::SourceOpen)
        return FALSE;
    TW_IMAGELAYOUT layout;
    std::memset(&layout, 0, sizeof(layout));
    layout.Frame.Left = DoubleToFix32(left);
    layout.Frame.Top = DoubleToFix32(top);
    // For example, left 1 and width 8.5 give Right 9.5.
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
    // On any failure the outputs are zeroed, so a caller never reads values left over from before.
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
    if (!IsSourceEnabled())
        return FALSE;
    TW_EVENT event;
    // pEvent points at the local copy of msg. The raw call keeps ordinary messages from each
    // tracing a line.
    event.pEvent = &msg;
    event.TWMessage = MSG_NULL;
    TW_UINT16 rc = CallManagerRaw(&m_appIdentity, &m_source, DG_CONTROL, DAT_EVENT,
                                  MSG_PROCESSEVENT, &event);
    // Runs for every message. An unclaimed one leaves TWMessage at MSG_NULL and falls to the
    // default case, and DispatchSourceEvent's result is not used here.
    DispatchSourceEvent(&event);
    // TRUE means the source took the message, and the owner's loop should not translate or
    // dispatch it.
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

BOOL CTwain::IsInTransferLoop() const
{
    return m_inTransferLoop;
}

// The owner's hooks run inside the loop, with the source in state 6 or 7; the flag keeps
// them from closing, reopening or re-enabling the source under the loop.
int CTwain::RunTransferLoop()
{
    // The flag holds only while TransferAll runs.
    m_inTransferLoop = TRUE;
    const int result = TransferAll();
    m_inTransferLoop = FALSE;
    return result;
}

int CTwain::TransferAll()
{
    m_transferFailed = FALSE;
    m_batchImageCount = 0;
    BOOL go = TRUE;
    while (go) {
        TW_IMAGEINFO info;
        std::memset(&info, 0, sizeof(info));
        // A failed image-info read ends the batch as a failure, and the pending transfers are
        // reset.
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
        // A WM_QUIT waiting in the queue resets the pending transfers after the current image.
        if (go && IsQuitPending()) {
            ResetTransfers();
            break;
        }
    }
    // OnTransferFailed runs before OnTransfersFinished, whose result is the loop's result.
    if (m_transferFailed)
        OnTransferFailed();
    return OnTransfersFinished();
}

BOOL CTwain::TransferNativeImage(TW_IMAGEINFO* info)
{
    HANDLE handle = NULL;
    // On TWRC_XFERDONE the source hands over a global memory handle.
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
        if (FinishTransfer(TRUE))
            ResetTransfers();
        return FALSE;
    case TWRC_XFERDONE:
        // OnImageReady gets the handle before it is freed, so it must copy anything it keeps.
        OnImageReady(handle, info);
        if (handle)
            GlobalFree(handle);
        return FinishTransfer(TRUE);
    default:
        // Any other return code still frees a handle that was set, then ends this image's
        // transfer.
        if (handle)
            GlobalFree(handle);
        return FinishTransfer(TRUE);
    }
}

BOOL CTwain::ReadImageInfo(TW_IMAGEINFO* info)
{
    // m_sessionState has no value of its own for the transfer states, so during the loop the
    // source still counts as enabled.
    if (!IsSourceEnabled())
        return FALSE;
    return CallManager(&m_appIdentity, &m_source, DG_IMAGE, DAT_IMAGEINFO, MSG_GET, info);
}

BOOL CTwain::FinishTransfer(BOOL imageHeld)
{
    TW_PENDINGXFERS pending;
    std::memset(&pending, 0, sizeof(pending));
    if (!CallManager(&m_appIdentity, &m_source, DG_CONTROL, DAT_PENDINGXFERS, MSG_ENDXFER,
                     &pending)) {
        // The batch has failed and nothing more is taken. After a transfer the source stays
        // in state 7, where MSG_RESET is not allowed; a skipped image leaves it in state 6.
        m_transferFailed = TRUE;
        if (!imageHeld)
            ResetTransfers();
        return FALSE;
    }
    // Every ended transfer counts, skipped images included.
    ++m_batchImageCount;
    // Any other count, -1 (not known) included, means another image follows: a duplex
    // sheet's back side comes after the tray already reads empty.
    if (static_cast<TW_INT16>(pending.Count) == 0)
        return FALSE;
    if (m_batchImageCount < kMaxImagesPerBatch)
        return TRUE;
    DebugLine("twain", "batch stopped after %d images, the source still had more", m_batchImageCount);
    // The end of transfer left the source in state 6, where the rest is reset.
    m_transferFailed = TRUE;
    ResetTransfers();
    return FALSE;
}

BOOL CTwain::IsQuitPending()
{
    MSG msg;
    // PM_NOREMOVE leaves WM_QUIT in the queue for the owner's loop to see.
    return PeekMessageA(&msg, NULL, WM_QUIT, WM_QUIT, PM_NOREMOVE);
}

BOOL CTwain::ResetTransfers()
{
    TW_PENDINGXFERS pending;
    std::memset(&pending, 0, sizeof(pending));
    // MSG_RESET drops every pending transfer.
    return CallManager(&m_appIdentity, &m_source, DG_CONTROL, DAT_PENDINGXFERS, MSG_RESET,
                       &pending);
}

// The status is read from the same destination after any result but TWRC_SUCCESS. TRUE is given
// only for TWRC_SUCCESS, so callers read m_returnCode to tell TWRC_CHECKSTATUS, TWRC_CANCEL and
// TWRC_XFERDONE apart.
BOOL CTwain::CallManager(TW_IDENTITY* origin, TW_IDENTITY* dest, TW_UINT32 dg, TW_UINT16 dat,
                         TW_UINT16 msg, void* data)
{
    if (!IsManagerLoaded()) {
        m_returnCode = TWRC_FAILURE;
        DebugLine("twain", "%s -> TWRC_FAILURE: no source manager loaded", TwainTripletText(dg, dat, msg).c_str());
        return FALSE;
    }
    m_returnCode = m_managerEntry(origin, dest, dg, dat, msg, data);
    TW_UINT16 statusCode = TWRC_SUCCESS;
    if (m_returnCode != TWRC_SUCCESS)
        statusCode = m_managerEntry(origin, dest, DG_CONTROL, DAT_STATUS, MSG_GET, &m_status);
    TraceCall(dg, dat, msg, data, m_returnCode, statusCode, m_status);
    return m_returnCode == TWRC_SUCCESS;
}

// The per-message event call leaves a line only when the source claims a message that
// carries one of its own (MSG_XFERREADY, MSG_CLOSEDSREQ) or the call fails.
TW_UINT16 CTwain::CallManagerRaw(TW_IDENTITY* origin, TW_IDENTITY* dest, TW_UINT32 dg,
                                 TW_UINT16 dat, TW_UINT16 msg, void* data)
{
    if (!IsManagerLoaded())
        return TWRC_FAILURE;
    // m_returnCode is left as it was; the caller gets rc directly.
    TW_UINT16 rc = m_managerEntry(origin, dest, dg, dat, msg, data);
    TW_UINT16 statusCode = TWRC_SUCCESS;
    // Event calls skip the status query, and m_status keeps its earlier value, which TraceCall
    // does not read for them.
    if (rc != TWRC_SUCCESS && dat != DAT_EVENT)
        statusCode = m_managerEntry(origin, dest, DG_CONTROL, DAT_STATUS, MSG_GET, &m_status);
    if (dat != DAT_EVENT || IsClaimedSourceMessage(rc, static_cast<const TW_EVENT*>(data)))
        TraceCall(dg, dat, msg, data, rc, statusCode, m_status);
    return rc;
}
