// The virtual scanner: a TWAIN 1.x data source that follows the standard's state machine
// (3 loaded, 4 open, 5 enabled, 6 transfer ready, 7 transferring) and answers every
// triplet out of its state with TWRC_FAILURE / TWCC_SEQERROR. It tells the manager about
// transfer-ready and close requests by calling the manager's DSM_Entry with
// DG_CONTROL / DAT_NULL, which is how Wine's manager learns of source events.
#include "Capabilities.h"
#include "PackedDib.h"
#include "PageImage.h"
#include "SourceConfig.h"
#include "TripletLog.h"
#include "TwainNames.h"
#include "twain.h"

#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstring>

namespace {

// The values are the standard's state numbers, so state_ is logged as it is, e.g. "state=4".
enum State { kLoaded = 3, kOpen = 4, kEnabled = 5, kReady = 6, kTransferring = 7 };

// One incoming triplet. Handlers add fields to details, and Entry appends them to the triplet's
// log line.
struct Call {
  TW_UINT32 dg;
  TW_UINT16 dat;
  TW_UINT16 msg;
  TW_MEMREF data;
  pTW_IDENTITY origin;
  LogLine details;
};

std::string Hex(const void* p) {
  char text[24];
  std::snprintf(text, sizeof text, "0x%llx",
                static_cast<unsigned long long>(reinterpret_cast<uintptr_t>(p)));
  return text;
}

// Whole plus Frac in 1/65536ths, e.g. Whole 8 and Frac 32768 give 8.5.
double Fix(const TW_FIX32& f) { return f.Whole + f.Frac / 65536.0; }

// Left,Top,Right,Bottom in inches, e.g. "0,0,8.5,11".
std::string FrameText(const TW_FRAME& f) {
  char text[96];
  std::snprintf(text, sizeof text, "%g,%g,%g,%g", Fix(f.Left), Fix(f.Top), Fix(f.Right),
                Fix(f.Bottom));
  return text;
}

// Copies the 32-bit item that NumberToItem builds for TWTY_FIX32 byte for byte into the struct.
// Its bytes must therefore lie as TW_FIX32 lays them out.
TW_FIX32 ToFix(double value) {
  TW_UINT32 item = NumberToItem(TWTY_FIX32, value);
  TW_FIX32 f;
  std::memcpy(&f, &item, sizeof f);
  return f;
}

// The data source proper. Entry logs every triplet, and state_, page_ and images_ carry the
// session from MSG_OPENDS through a batch to MSG_CLOSEDS.
class VirtualSource {
 public:
  TW_UINT16 Entry(pTW_IDENTITY origin, TW_UINT32 dg, TW_UINT16 dat, TW_UINT16 msg,
                  TW_MEMREF data);

 private:
  TW_UINT16 Dispatch(Call& call);
  TW_UINT16 OnIdentityGet(Call& call);
  TW_UINT16 OnOpen(Call& call);
  TW_UINT16 OnClose(Call& call);
  TW_UINT16 OnStatus(Call& call);
  TW_UINT16 OnEnable(Call& call);
  TW_UINT16 OnDisable(Call& call);
  TW_UINT16 OnEvent(Call& call);
  TW_UINT16 OnCapability(Call& call);
  TW_UINT16 OnCapabilityGet(Call& call, TW_CAPABILITY* request, Capability& cap);
  TW_UINT16 OnCapabilitySet(Call& call, TW_CAPABILITY* request, Capability& cap);
  TW_UINT16 OnSupportedCaps(Call& call, TW_CAPABILITY* request);
  TW_UINT16 OnPendingTransfers(Call& call);
  TW_UINT16 OnEndTransfer(Call& call, TW_PENDINGXFERS* pending);
  TW_UINT16 OnResetTransfers(Call& call, TW_PENDINGXFERS* pending);
  TW_UINT16 OnImageInfo(Call& call);
  TW_UINT16 OnImageLayout(Call& call);
  TW_UINT16 OnNativeTransfer(Call& call);

  TW_UINT16 Fail(TW_UINT16 cc);
  bool InState(int low, int high) const { return state_ >= low && state_ <= high; }
  void LoadConfig();
  void FillIdentity(TW_IDENTITY* identity, int device) const;
  TW_FRAME DefaultFrame() const;
  bool CurrentPage(PageFormat* page, std::vector<TW_UINT8>* file, std::string* problem) const;
  void EndBatch();
  void SignalManager(TW_UINT16 msg);
  TW_UINT16 Remaining() const;

  SourceConfig config_;
  // False until the first triplet reads the configuration; LoadConfig sets it.
  bool configured_ = false;
  TripletLog log_;
  int state_ = kLoaded;
  // The next device that MSG_GET names in state 3. It goes back to 0 at every open and close.
  int cursor_ = 0;
  // The open device's identity, with the Id the manager assigned, used for MSG_GET while open and
  // as origin in callbacks.
  TW_IDENTITY self_{};
  // The application that opened the source, used as the destination of callbacks.
  TW_IDENTITY app_{};
  CapabilitySet caps_;
  TW_FRAME frame_{};
  int images_ = 0;  // images in the current batch
  int page_ = 0;    // the pending image, counted from 1 in its batch
  // The condition of the last failing triplet, given out by DAT_STATUS.
  TW_UINT16 condition_ = TWCC_SUCCESS;
  TW_UINT16 signal_ = MSG_NULL;  // sent to the manager once the call is logged
};

// Reads the configuration on the first triplet unless that triplet is MSG_OPENDS, which reads it
// itself. Then it dispatches, writes the log line, and only after that sends a queued signal.
TW_UINT16 VirtualSource::Entry(pTW_IDENTITY origin, TW_UINT32 dg, TW_UINT16 dat,
                               TW_UINT16 msg, TW_MEMREF data) {
  // MSG_OPENDS reads the configuration itself.
  if (!configured_ && !(dg == DG_CONTROL && dat == DAT_IDENTITY && msg == MSG_OPENDS))
    LoadConfig();
  Call call{dg, dat, msg, data, origin, LogLine()};
  // Every triplet except DAT_STATUS clears the condition, so DAT_STATUS/MSG_GET reports the
  // triplet just before it.
  if (!(dg == DG_CONTROL && dat == DAT_STATUS)) condition_ = TWCC_SUCCESS;
  TW_UINT16 rc = Dispatch(call);
  LogLine line("call " + DgName(dg) + "/" + DatName(dat) + "/" + MsgName(msg));
  if (!call.details.Text().empty()) line = LogLine(line.Text() + " " + call.details.Text());
  line.Add("rc", RcName(rc));
  // The condition code is logged only with TWRC_FAILURE; other return codes leave it TWCC_SUCCESS.
  if (rc == TWRC_FAILURE) line.Add("cc", CcName(condition_));
  line.Add("state", state_);
  log_.Write(line);
  // The signal goes out after the call's own log line, so the callback line follows it. signal_ is
  // cleared first, so a triplet that the manager sends back during the callback cannot send the
  // signal a second time.
  if (signal_ != MSG_NULL) {
    TW_UINT16 msgToSend = signal_;
    signal_ = MSG_NULL;
    SignalManager(msgToSend);
  }
  return rc;
}

// Routes only the handled combinations. Capability, pending-transfer and layout triplets go
// through with any message, and their handlers check the message. Everything else is
// TWCC_BADPROTOCOL.
TW_UINT16 VirtualSource::Dispatch(Call& call) {
  if (call.dg == DG_CONTROL) {
    switch (call.dat) {
      case DAT_IDENTITY:
        if (call.msg == MSG_GET) return OnIdentityGet(call);
        if (call.msg == MSG_OPENDS) return OnOpen(call);
        if (call.msg == MSG_CLOSEDS) return OnClose(call);
        break;
      case DAT_STATUS:
        if (call.msg == MSG_GET) return OnStatus(call);
        break;
      case DAT_USERINTERFACE:
        if (call.msg == MSG_ENABLEDS) return OnEnable(call);
        if (call.msg == MSG_DISABLEDS) return OnDisable(call);
        break;
      case DAT_EVENT:
        if (call.msg == MSG_PROCESSEVENT) return OnEvent(call);
        break;
      case DAT_CAPABILITY: return OnCapability(call);
      case DAT_PENDINGXFERS: return OnPendingTransfers(call);
    }
  } else if (call.dg == DG_IMAGE) {
    switch (call.dat) {
      case DAT_IMAGEINFO:
        if (call.msg == MSG_GET) return OnImageInfo(call);
        break;
      case DAT_IMAGELAYOUT: return OnImageLayout(call);
      case DAT_IMAGENATIVEXFER:
        if (call.msg == MSG_GET) return OnNativeTransfer(call);
        break;
    }
  }
  return Fail(TWCC_BADPROTOCOL);
}

TW_UINT16 VirtualSource::Fail(TW_UINT16 cc) {
  condition_ = cc;
  return TWRC_FAILURE;
}

// Reads the configuration again and reopens the log at its path. It then writes a note with the
// file, the device count, and one not-understood field for each problem line.
void VirtualSource::LoadConfig() {
  config_ = LoadSourceConfig();
  configured_ = true;
  log_.Open(config_.logPath);
  LogLine note("note config");
  note.Add("file", config_.path.empty() ? "none" : config_.path);
  note.Add("devices", static_cast<long long>(config_.devices.size()));
  for (const std::string& problem : config_.problems) note.Add("not-understood", problem);
  log_.Write(note);
}

// Keeps only the Id the manager placed in the structure and zeroes the rest. snprintf cuts the
// device name to ProductName's size.
void VirtualSource::FillIdentity(TW_IDENTITY* identity, int device) const {
  TW_UINT32 id = identity->Id;
  std::memset(identity, 0, sizeof *identity);
  identity->Id = id;
  identity->Version.MajorNum = 1;
  identity->Version.MinorNum = 0;
  identity->Version.Language = TWLG_USA;
  identity->Version.Country = TWCY_USA;
  std::strcpy(identity->Version.Info, "1.0");
  identity->ProtocolMajor = TWON_PROTOCOLMAJOR;
  identity->ProtocolMinor = TWON_PROTOCOLMINOR;
  identity->SupportedGroups = DG_CONTROL | DG_IMAGE;
  std::strcpy(identity->Manufacturer, "Test Devices");
  std::strcpy(identity->ProductFamily, "Virtual Scanner");
  std::snprintf(identity->ProductName, sizeof identity->ProductName, "%s",
                config_.devices[device].c_str());
}

// While closed, each MSG_GET names the next device: that is how the manager lists them,
// from the first device whenever the module was loaded or a session closed.
TW_UINT16 VirtualSource::OnIdentityGet(Call& call) {
  TW_IDENTITY* identity = static_cast<TW_IDENTITY*>(call.data);
  if (!identity) return Fail(TWCC_BADVALUE);
  // Only while closed does MSG_GET move through the devices; once open, it returns the open
  // device's identity each time.
  if (state_ == kLoaded) {
    // The modulo wraps to the first device after the last, e.g. devices A and B give A, B, A. The
    // repeated name is what ends the manager's listing.
    int device = cursor_++ % static_cast<int>(config_.devices.size());
    FillIdentity(identity, device);
  } else {
    *identity = self_;
  }
  call.details.Add("name", identity->ProductName);
  return TWRC_SUCCESS;
}

TW_UINT16 VirtualSource::OnOpen(Call& call) {
  TW_IDENTITY* identity = static_cast<TW_IDENTITY*>(call.data);
  if (!identity) return Fail(TWCC_BADVALUE);
  // The asked name is logged before any check, so refused opens show what was asked.
  call.details.Add("asked", identity->ProductName);
  if (state_ != kLoaded) return Fail(TWCC_MAXCONNECTIONS);
  // The configuration is read before the name is matched, so a name is checked against the devices
  // now in the file. cursor_ is cleared so a later listing starts from the first device.
  LoadConfig();
  cursor_ = 0;
  // An empty name means the first device. Otherwise the match is exact and case-sensitive, and no
  // match gives TWCC_NODS.
  int device = identity->ProductName[0] ? -1 : 0;
  for (size_t i = 0; i < config_.devices.size() && device < 0; ++i)
    if (config_.devices[i] == identity->ProductName) device = static_cast<int>(i);
  if (device < 0) return Fail(TWCC_NODS);
  FillIdentity(identity, device);
  self_ = *identity;
  // With no origin, app_ keeps the previous session's application.
  if (call.origin) app_ = *call.origin;
  // Capabilities, frame and counts return to the configuration's defaults at every open, so
  // nothing negotiated survives a close.
  caps_.Reset(config_);
  frame_ = DefaultFrame();
  images_ = page_ = 0;
  state_ = kOpen;
  call.details.Add("device", self_.ProductName).Add("id", self_.Id).Add("app", app_.ProductName);
  return TWRC_SUCCESS;
}

// Legal in state 4 only. Wine's manager forgets the source whatever the answer, so out of
// state the source refuses (the log shows it) and drops the session all the same. The data
// is not read: at MSG_CLOSEDSM Wine passes MSG_CLOSEDSM's data here for a source still open.
TW_UINT16 VirtualSource::OnClose(Call& call) {
  call.details.Add("device", self_.ProductName);
  // Only a close from state 4 succeeds, yet every close returns the source to state 3 and clears
  // the batch.
  bool inState = state_ == kOpen;
  state_ = kLoaded;
  cursor_ = 0;
  images_ = page_ = 0;
  return inState ? TWRC_SUCCESS : Fail(TWCC_SEQERROR);
}

TW_UINT16 VirtualSource::OnStatus(Call& call) {
  TW_STATUS* status = static_cast<TW_STATUS*>(call.data);
  if (!status) return Fail(TWCC_BADVALUE);
  // condition_ is not cleared here, so a second status request reports the same condition.
  status->ConditionCode = condition_;
  status->Reserved = 0;
  call.details.Add("condition", CcName(condition_));
  return TWRC_SUCCESS;
}

// No user interface is shown: with ShowUI the source acts as without, at once.
TW_UINT16 VirtualSource::OnEnable(Call& call) {
  TW_USERINTERFACE* ui = static_cast<TW_USERINTERFACE*>(call.data);
  if (!ui) return Fail(TWCC_BADVALUE);
  // ShowUI and parent are logged before the state check, so refused enables still show them.
  call.details.Add("showui", ui->ShowUI).Add("parent", Hex(ui->hParent));
  if (state_ != kOpen) return Fail(TWCC_SEQERROR);
  ui->ModalUI = FALSE;
  // Images per batch are sheets, doubled when duplex is enabled, limited by a positive
  // CAP_XFERCOUNT below that number. With pages=5 and duplex on, count 3 gives 3 images, while -1,
  // 0 or 12 give 10.
  int sheets = config_.pages * (caps_.Number(CAP_DUPLEXENABLED) != 0 ? 2 : 1);
  int count = static_cast<int>(caps_.Number(CAP_XFERCOUNT));
  images_ = count > 0 && count < sheets ? count : sheets;
  call.details.Add("images", images_);
  // With no images (pages=0) the source stays enabled in state 5 and sends no transfer-ready
  // signal.
  if (images_ == 0) {
    state_ = kEnabled;
    return TWRC_SUCCESS;
  }
  page_ = 1;
  state_ = kReady;
  // Queued, not sent: Entry calls the manager once this enable is logged and state_ is already 6.
  signal_ = MSG_XFERREADY;
  return TWRC_SUCCESS;
}

TW_UINT16 VirtualSource::OnDisable(Call& call) {
  (void)call;
  // Only from state 5. In states 6 and 7 the batch must first end through DAT_PENDINGXFERS.
  if (state_ != kEnabled) return Fail(TWCC_SEQERROR);
  state_ = kOpen;
  return TWRC_SUCCESS;
}

// Wine's manager answers its own event message itself and passes every other one here.
TW_UINT16 VirtualSource::OnEvent(Call& call) {
  TW_EVENT* event = static_cast<TW_EVENT*>(call.data);
  if (!event) return Fail(TWCC_BADVALUE);
  const MSG* msg = static_cast<const MSG*>(event->pEvent);
  char text[16];
  // Logs the window message number, or 0 when pEvent is null.
  std::snprintf(text, sizeof text, "0x%04x", msg ? msg->message : 0);
  call.details.Add("message", text);
  if (!InState(kEnabled, kTransferring)) return Fail(TWCC_SEQERROR);
  // Never claims a message, so the caller keeps handling every one itself.
  event->TWMessage = MSG_NULL;
  return TWRC_NOTDSEVENT;
}

TW_UINT16 VirtualSource::OnCapability(Call& call) {
  TW_CAPABILITY* request = static_cast<TW_CAPABILITY*>(call.data);
  if (!request) return Fail(TWCC_BADVALUE);
  call.details.Add("cap", CapName(request->Cap)).Add("con", ConName(request->ConType));
  // Queries are allowed in states 4 to 7, and MSG_SET and MSG_RESET only in state 4. The rejection
  // test comes before the CAP_SUPPORTEDCAPS case, so rejecting CAP_SUPPORTEDCAPS makes it fail as
  // well.
  bool query = call.msg == MSG_GET || call.msg == MSG_GETCURRENT ||
               call.msg == MSG_GETDEFAULT || call.msg == MSG_QUERYSUPPORT;
  bool change = call.msg == MSG_SET || call.msg == MSG_RESET;
  if (!query && !change) return Fail(TWCC_BADPROTOCOL);
  if (!InState(kOpen, kTransferring) || (change && state_ != kOpen)) return Fail(TWCC_SEQERROR);
  if (config_.Rejects(request->Cap)) return Fail(TWCC_BADCAP);
  if (request->Cap == CAP_SUPPORTEDCAPS) {
    if (change) return Fail(TWCC_BADPROTOCOL);
    return OnSupportedCaps(call, request);
  }
  Capability* cap = caps_.Find(request->Cap);
  if (!cap) return Fail(TWCC_BADCAP);
  if (call.msg == MSG_SET) return OnCapabilitySet(call, request, *cap);
  // After a reset the reply is built as for a get, and it carries the new current value as a
  // ONEVALUE.
  if (call.msg == MSG_RESET) {
    if (!cap->settable) return Fail(TWCC_BADPROTOCOL);
    caps_.ResetValue(*cap);
  }
  return OnCapabilityGet(call, request, *cap);
}

// Builds the reply container in one of three shapes. MSG_QUERYSUPPORT gets an INT32 ONEVALUE of
// support flags. MSG_GET on a capability with choices gets an ENUMERATION. Every other message
// gets a ONEVALUE. The container goes to the caller through hContainer, and the source keeps no
// handle to it.
TW_UINT16 VirtualSource::OnCapabilityGet(Call& call, TW_CAPABILITY* request, Capability& cap) {
  size_t size = ItemSize(cap.itemType);
  HGLOBAL container = nullptr;
  if (call.msg == MSG_QUERYSUPPORT) {
    TW_UINT32 flags = TWQC_GET | TWQC_GETCURRENT | TWQC_GETDEFAULT;
    // SET and RESET support is offered only for settable capabilities, matching the refusals in
    // OnCapability.
    if (cap.settable) flags |= TWQC_SET | TWQC_RESET;
    container = GlobalAlloc(GHND, sizeof(TW_ONEVALUE));
    if (!container) return Fail(TWCC_LOWMEMORY);
    TW_ONEVALUE* one = static_cast<TW_ONEVALUE*>(GlobalLock(container));
    one->ItemType = TWTY_INT32;
    one->Item = flags;
    request->ConType = TWON_ONEVALUE;
    call.details.Add("reply", "TWON_ONEVALUE").Add("support", flags);
  } else if (call.msg == MSG_GET && !cap.choices.empty()) {
    // GHND zeroes the block, so CurrentIndex or DefaultIndex stays 0 when no choice equals the
    // current or default value.
    container = GlobalAlloc(GHND, offsetof(TW_ENUMERATION, ItemList) + size * cap.choices.size());
    if (!container) return Fail(TWCC_LOWMEMORY);
    TW_ENUMERATION* list = static_cast<TW_ENUMERATION*>(GlobalLock(container));
    list->ItemType = cap.itemType;
    list->NumItems = static_cast<TW_UINT32>(cap.choices.size());
    std::string items;
    for (size_t i = 0; i < cap.choices.size(); ++i) {
      // Each choice takes ItemSize bytes in the list, e.g. TWTY_UINT16 items take 2 bytes each.
      std::memcpy(list->ItemList + i * size, &cap.choices[i], size);
      if (cap.choices[i] == cap.current) list->CurrentIndex = static_cast<TW_UINT32>(i);
      if (cap.choices[i] == cap.byDefault) list->DefaultIndex = static_cast<TW_UINT32>(i);
      items += (i ? "," : "") + FormatItem(cap.itemType, cap.choices[i]);
    }
    request->ConType = TWON_ENUMERATION;
    call.details.Add("reply", "TWON_ENUMERATION").Add("type", TypeName(cap.itemType));
    call.details.Add("value", FormatItem(cap.itemType, cap.current)).Add("items", items);
  } else {
    // MSG_GETDEFAULT answers with the default and every other message with the current value.
    TW_UINT32 item = call.msg == MSG_GETDEFAULT ? cap.byDefault : cap.current;
    container = GlobalAlloc(GHND, sizeof(TW_ONEVALUE));
    if (!container) return Fail(TWCC_LOWMEMORY);
    TW_ONEVALUE* one = static_cast<TW_ONEVALUE*>(GlobalLock(container));
    one->ItemType = cap.itemType;
    one->Item = item;
    request->ConType = TWON_ONEVALUE;
    call.details.Add("reply", "TWON_ONEVALUE").Add("type", TypeName(cap.itemType));
    call.details.Add("value", FormatItem(cap.itemType, item));
  }
  GlobalUnlock(container);
  request->hContainer = container;
  return TWRC_SUCCESS;
}

// ONEVALUE sets the value; an ENUMERATION or RANGE sets its current item and, as the
// source keeps no constraints, answers TWRC_CHECKSTATUS.
TW_UINT16 VirtualSource::OnCapabilitySet(Call& call, TW_CAPABILITY* request, Capability& cap) {
  if (!request->hContainer) return Fail(TWCC_BADVALUE);
  SIZE_T available = GlobalSize(request->hContainer);
  const TW_UINT8* block = static_cast<const TW_UINT8*>(GlobalLock(request->hContainer));
  if (!block) return Fail(TWCC_BADVALUE);
  TW_UINT16 type = 0;
  // ItemType is the first field of TW_ONEVALUE, TW_ENUMERATION and TW_RANGE, so it is read before
  // the container kind is known.
  std::memcpy(&type, block, sizeof type);
  TW_UINT32 item = 0;
  bool readable = false;
  // Any container other than ONEVALUE ends in TWRC_CHECKSTATUS when it is accepted.
  bool partial = request->ConType != TWON_ONEVALUE;
  // Each container shape is read only if GlobalSize covers it. An ARRAY, or a block that is too
  // small, stays unreadable.
  if (request->ConType == TWON_ONEVALUE && available >= sizeof(TW_ONEVALUE)) {
    item = reinterpret_cast<const TW_ONEVALUE*>(block)->Item;
    readable = true;
  } else if (request->ConType == TWON_ENUMERATION &&
             available >= offsetof(TW_ENUMERATION, ItemList) && ItemSize(type) > 0) {
    const TW_ENUMERATION* list = reinterpret_cast<const TW_ENUMERATION*>(block);
    // The current index must be inside the list, and the whole list must fit the block. For
    // example, 3 TWTY_INT16 items need the header plus 6 bytes.
    readable = list->CurrentIndex < list->NumItems &&
               offsetof(TW_ENUMERATION, ItemList) + ItemSize(type) * list->NumItems <= available;
    if (readable) item = ReadItem(list->ItemList + ItemSize(type) * list->CurrentIndex, type);
  } else if (request->ConType == TWON_RANGE && available >= sizeof(TW_RANGE)) {
    // Only the range's CurrentValue is used; its limits and step are ignored.
    item = reinterpret_cast<const TW_RANGE*>(block)->CurrentValue;
    readable = true;
  }
  GlobalUnlock(request->hContainer);
  call.details.Add("type", TypeName(type));
  if (!readable) return Fail(TWCC_BADVALUE);
  call.details.Add("value", FormatItem(type, item));
  // An item type with no known size always fails. With strict_item_types, a type unlike the
  // capability's also fails; otherwise the item bits are applied as they are.
  if (ItemSize(type) == 0 || (config_.strictItemTypes && type != cap.itemType))
    return Fail(TWCC_BADVALUE);
  Outcome outcome = caps_.Set(cap, item);
  // The current value is logged even when the set fails, so the log shows the value that stayed.
  call.details.Add("current", FormatItem(cap.itemType, cap.current));
  if (outcome.rc == TWRC_FAILURE) return Fail(outcome.cc);
  // A set from a ONEVALUE passes on caps_.Set's own return code.
  return partial ? TWRC_CHECKSTATUS : outcome.rc;
}

TW_UINT16 VirtualSource::OnSupportedCaps(Call& call, TW_CAPABILITY* request) {
  // CAP_SUPPORTEDCAPS is listed first. Rejected capabilities are left out, as in a source that
  // lacks them.
  std::vector<TW_UINT16> ids{CAP_SUPPORTEDCAPS};
  for (TW_UINT16 id : caps_.Ids())
    if (!config_.Rejects(id)) ids.push_back(id);
  // Two bytes per TWTY_UINT16 id after the array header.
  HGLOBAL container = GlobalAlloc(GHND, offsetof(TW_ARRAY, ItemList) + 2 * ids.size());
  if (!container) return Fail(TWCC_LOWMEMORY);
  TW_ARRAY* array = static_cast<TW_ARRAY*>(GlobalLock(container));
  array->ItemType = TWTY_UINT16;
  array->NumItems = static_cast<TW_UINT32>(ids.size());
  std::memcpy(array->ItemList, ids.data(), 2 * ids.size());
  GlobalUnlock(container);
  request->ConType = TWON_ARRAY;
  request->hContainer = container;
  call.details.Add("reply", "TWON_ARRAY").Add("items", static_cast<long long>(ids.size()));
  return TWRC_SUCCESS;
}

// The pending image and those after it, e.g. images_ 5 and page_ 2 give 4. Below state 6 it is 0.
TW_UINT16 VirtualSource::Remaining() const {
  return state_ >= kReady ? static_cast<TW_UINT16>(images_ - page_ + 1) : 0;
}

TW_UINT16 VirtualSource::OnPendingTransfers(Call& call) {
  TW_PENDINGXFERS* pending = static_cast<TW_PENDINGXFERS*>(call.data);
  if (!pending) return Fail(TWCC_BADVALUE);
  switch (call.msg) {
    case MSG_GET:
      if (!InState(kOpen, kTransferring)) return Fail(TWCC_SEQERROR);
      std::memset(pending, 0, sizeof *pending);
      pending->Count = Remaining();
      // The count is logged as TW_INT16, so 0xffff reads as -1.
      call.details.Add("count", static_cast<TW_INT16>(pending->Count));
      return TWRC_SUCCESS;
    case MSG_ENDXFER: return OnEndTransfer(call, pending);
    case MSG_RESET: return OnResetTransfers(call, pending);
    default: return Fail(TWCC_BADPROTOCOL);
  }
}

// In state 7 it ends the transfer just made; in state 6 it skips the pending image.
TW_UINT16 VirtualSource::OnEndTransfer(Call& call, TW_PENDINGXFERS* pending) {
  if (!InState(kReady, kTransferring)) return Fail(TWCC_SEQERROR);
  call.details.Add("page", page_);
  // Returns before any change of state or page, so the source stays in state 7 and a repeated
  // MSG_ENDXFER for that image fails again.
  if (state_ == kTransferring && page_ == config_.endXferFailAt) {
    call.details.Add("fault", "failure");
    return Fail(TWCC_OPERATIONERROR);
  }
  std::memset(pending, 0, sizeof *pending);
  // In endless mode, ending the last image adds one more, e.g. images_ 1 at page_ 1 becomes
  // images_ 2 with page_ 2 pending. The batch never runs out.
  if (config_.endless && page_ == images_) ++images_;
  if (page_ < images_) {
    ++page_;
    state_ = kReady;
    // 0xffff is -1 in TWAIN's signed reading of Count, the standard's value for an unknown number.
    pending->Count = config_.pendingUnknown || config_.endless ? 0xffff : Remaining();
    // With feeder_empty_after=2, the second MSG_ENDXFER moves page_ to 3 and CAP_FEEDERLOADED
    // turns FALSE.
    if (config_.feederEmptyAfter > 0 && page_ > config_.feederEmptyAfter)
      caps_.Find(CAP_FEEDERLOADED)->current = 0;
  } else {
    // After the last image the batch is over. The source returns to state 5 and does not disable
    // itself.
    pending->Count = 0;
    state_ = kEnabled;
    EndBatch();
  }
  call.details.Add("count", static_cast<TW_INT16>(pending->Count));
  return TWRC_SUCCESS;
}

// Legal in state 6 only: after a transfer (state 7) MSG_ENDXFER must come first.
TW_UINT16 VirtualSource::OnResetTransfers(Call& call, TW_PENDINGXFERS* pending) {
  if (state_ != kReady) return Fail(TWCC_SEQERROR);
  // The discarded count is logged before EndBatch clears the counts.
  call.details.Add("page", page_).Add("discarded", Remaining());
  std::memset(pending, 0, sizeof *pending);
  state_ = kEnabled;
  EndBatch();
  return TWRC_SUCCESS;
}

// Clears the batch and restores CAP_FEEDERLOADED to the configured feeder flag for the next batch.
// A close request is queued so that it follows this triplet's log line.
void VirtualSource::EndBatch() {
  images_ = page_ = 0;
  caps_.Find(CAP_FEEDERLOADED)->current = config_.feeder;
  if (config_.closeRequest) signal_ = MSG_CLOSEDSREQ;
}

// The whole configured page, from the origin.
TW_FRAME VirtualSource::DefaultFrame() const {
  return TW_FRAME{ToFix(0), ToFix(0), ToFix(config_.pageWidth), ToFix(config_.pageHeight)};
}

// The pending image: drawn at the negotiated frame, resolution and pixel type, or the file.
bool VirtualSource::CurrentPage(PageFormat* page, std::vector<TW_UINT8>* file,
                                std::string* problem) const {
  double xres = caps_.Number(ICAP_XRESOLUTION);
  double yres = caps_.Number(ICAP_YRESOLUTION);
  if (!config_.imageFile.empty()) {
    *file = ReadBitmapFile(config_.imageFile);
    PackedDib dib;
    if (!dib.Parse(file->data(), file->size())) {
      *problem = "unreadable image_file";
      return false;
    }
    // Inches per meter: a header value of 3937 pixels per meter gives about 100 dpi. A value of 0
    // falls back to the negotiated resolution.
    double perInch = 0.0254;
    *page = PageFormat{dib.width, dib.height,
                     dib.bitCount == 1 ? TWPT_BW : dib.bitCount == 8 ? TWPT_GRAY : TWPT_RGB,
                     dib.header->biXPelsPerMeter ? dib.header->biXPelsPerMeter * perInch : xres,
                     dib.header->biYPelsPerMeter ? dib.header->biYPelsPerMeter * perInch : yres,
                     page_};
    return true;
  }
  // Pixels are frame inches times dpi, rounded, e.g. 8.5 x 11 inches at 100 dpi gives 850 x 1100.
  long long width = std::lround((Fix(frame_.Right) - Fix(frame_.Left)) * xres);
  long long height = std::lround((Fix(frame_.Bottom) - Fix(frame_.Top)) * yres);
  // The limit is 100 million pixels. A full 8.5 x 11 page at 600 dpi is 5100 x 6600, about 33.7
  // million, and passes.
  if (width < 1 || height < 1 || width * height > 100000000LL) {
    *problem = "page size out of range";
    return false;
  }
  *page = PageFormat{static_cast<int>(width), static_cast<int>(height),
                   static_cast<int>(caps_.Number(ICAP_PIXELTYPE)), xres, yres, page_};
  return true;
}

// Describes the pending image from CurrentPage, the same source the native transfer draws from, so
// the values match the image that follows.
TW_UINT16 VirtualSource::OnImageInfo(Call& call) {
  TW_IMAGEINFO* info = static_cast<TW_IMAGEINFO*>(call.data);
  if (!info) return Fail(TWCC_BADVALUE);
  if (!InState(kReady, kTransferring)) return Fail(TWCC_SEQERROR);
  call.details.Add("page", page_);
  // In states 6 and 7 page_ is at least 1, so the default imageinfo_fail_at of 0 never fires.
  if (page_ == config_.imageInfoFailAt) return Fail(TWCC_BUMMER);
  PageFormat page;
  std::vector<TW_UINT8> file;
  std::string problem;
  if (!CurrentPage(&page, &file, &problem)) {
    call.details.Add("problem", problem);
    return Fail(TWCC_OPERATIONERROR);
  }
  std::memset(info, 0, sizeof *info);
  info->XResolution = ToFix(page.xResolution);
  info->YResolution = ToFix(page.yResolution);
  info->ImageWidth = page.width;
  info->ImageLength = page.height;
  bool rgb = page.pixelType == TWPT_RGB;
  info->SamplesPerPixel = rgb ? 3 : 1;
  for (int i = 0; i < info->SamplesPerPixel; ++i)
    info->BitsPerSample[i] = page.pixelType == TWPT_BW ? 1 : 8;
  // BW is one 1-bit sample, gray one 8-bit sample, and RGB three 8-bit samples, 24 bits.
  info->BitsPerPixel = page.pixelType == TWPT_BW ? 1 : rgb ? 24 : 8;
  info->Planar = FALSE;
  info->PixelType = static_cast<TW_INT16>(page.pixelType);
  info->Compression = TWCP_NONE;
  call.details.Add("width", page.width).Add("height", page.height);
  call.details.Add("pixeltype", PixelTypeName(page.pixelType)).Add("bits", info->BitsPerPixel);
  // The resolutions are logged after the FIX32 round trip, so the log shows the values sent rather
  // than the exact doubles.
  call.details.Add("xres", FormatItem(TWTY_FIX32, NumberToItem(TWTY_FIX32, page.xResolution)));
  call.details.Add("yres", FormatItem(TWTY_FIX32, NumberToItem(TWTY_FIX32, page.yResolution)));
  return TWRC_SUCCESS;
}

TW_UINT16 VirtualSource::OnImageLayout(Call& call) {
  TW_IMAGELAYOUT* layout = static_cast<TW_IMAGELAYOUT*>(call.data);
  if (!layout) return Fail(TWCC_BADVALUE);
  switch (call.msg) {
    case MSG_GET:
    case MSG_GETCURRENT:
    case MSG_GETDEFAULT:
      // Gets are allowed in states 4 to 7, while MSG_SET and MSG_RESET are allowed only in state
      // 4.
      if (!InState(kOpen, kTransferring)) return Fail(TWCC_SEQERROR);
      layout->Frame = call.msg == MSG_GETDEFAULT ? DefaultFrame() : frame_;
      break;
    case MSG_SET: {
      call.details.Add("asked", FrameText(layout->Frame));
      if (state_ != kOpen) return Fail(TWCC_SEQERROR);
      double left = Fix(layout->Frame.Left), top = Fix(layout->Frame.Top);
      double right = Fix(layout->Frame.Right), bottom = Fix(layout->Frame.Bottom);
      // The frame must begin on the page with positive width and height. An edge past the page is
      // cut to the page with TWRC_CHECKSTATUS, e.g. 0,0,9,11 on an 8.5 x 11 page becomes
      // 0,0,8.5,11.
      if (left < 0 || top < 0 || right <= left || bottom <= top || left >= config_.pageWidth ||
          top >= config_.pageHeight)
        return Fail(TWCC_BADVALUE);
      bool clipped = right > config_.pageWidth || bottom > config_.pageHeight;
      frame_ = layout->Frame;
      if (right > config_.pageWidth) frame_.Right = ToFix(config_.pageWidth);
      if (bottom > config_.pageHeight) frame_.Bottom = ToFix(config_.pageHeight);
      // The frame is written back so that the caller sees the cut frame.
      layout->Frame = frame_;
      call.details.Add("frame", FrameText(frame_));
      return clipped ? TWRC_CHECKSTATUS : TWRC_SUCCESS;
    }
    case MSG_RESET:
      if (state_ != kOpen) return Fail(TWCC_SEQERROR);
      frame_ = DefaultFrame();
      layout->Frame = frame_;
      break;
    default: return Fail(TWCC_BADPROTOCOL);
  }
  layout->DocumentNumber = 1;
  // Outside a batch the page number reads 1.
  layout->PageNumber = page_ > 0 ? page_ : 1;
  layout->FrameNumber = 1;
  call.details.Add("frame", FrameText(layout->Frame));
  return TWRC_SUCCESS;
}

// Only from state 6. *handle is cleared first, so every failure leaves it null. failAt is tested
// before cancelAt, so an image named by both fails.
TW_UINT16 VirtualSource::OnNativeTransfer(Call& call) {
  TW_HANDLE* handle = static_cast<TW_HANDLE*>(call.data);
  if (!handle) return Fail(TWCC_BADVALUE);
  if (state_ != kReady) return Fail(TWCC_SEQERROR);
  call.details.Add("page", page_);
  *handle = nullptr;
  if (page_ == config_.failAt) {
    call.details.Add("fault", "failure");
    // A failure leaves the source in state 6 with the same image pending.
    return Fail(TWCC_OPERATIONERROR);
  }
  if (page_ == config_.cancelAt) {
    call.details.Add("fault", "cancel");
    // A cancel moves to state 7 without an image, so MSG_ENDXFER must follow as after a real
    // transfer.
    state_ = kTransferring;
    return TWRC_CANCEL;
  }
  if (config_.transferDelayMs > 0) {
    call.details.Add("delay", config_.transferDelayMs);
    // The delay comes before the image is built and blocks the calling thread without pumping
    // messages.
    Sleep(static_cast<DWORD>(config_.transferDelayMs));
  }
  PageFormat page;
  std::vector<TW_UINT8> file;
  std::string problem;
  if (!CurrentPage(&page, &file, &problem)) {
    call.details.Add("problem", problem);
    return Fail(TWCC_OPERATIONERROR);
  }
  // An image_file is handed over as the file's bytes; otherwise the page is drawn. Either way the
  // memory goes to the caller through *handle, and the source does not free it.
  HGLOBAL dib = file.empty() ? DrawPage(page) : CopyToGlobal(file);
  if (!dib) return Fail(TWCC_LOWMEMORY);
  *handle = dib;
  state_ = kTransferring;
  call.details.Add("width", page.width).Add("height", page.height);
  call.details.Add("pixeltype", PixelTypeName(page.pixelType));
  return TWRC_XFERDONE;
}

// A 1.x source reaches the manager through the DSM_Entry export of the loaded manager.
void VirtualSource::SignalManager(TW_UINT16 msg) {
  LogLine line("callback " + DgName(DG_CONTROL) + "/" + DatName(DAT_NULL) + "/" + MsgName(msg));
  // GetModuleHandleA only finds a manager already loaded in the process; it never loads one.
  HMODULE manager = GetModuleHandleA("twain_32.dll");
  DSMENTRYPROC entry =
      manager ? reinterpret_cast<DSMENTRYPROC>(
                    reinterpret_cast<void*>(GetProcAddress(manager, "DSM_Entry")))
              : nullptr;
  if (!entry) {
    log_.Write(line.Add("rc", "none").Add("problem", "no DSM_Entry in twain_32.dll"));
    return;
  }
  // The source is the origin and the application the destination, and DAT_NULL carries no data.
  TW_UINT16 rc = entry(&self_, &app_, DG_CONTROL, DAT_NULL, msg, nullptr);
  log_.Write(line.Add("rc", RcName(rc)).Add("state", state_));
}

// One instance serves the whole module, so all configured devices share one state machine and only
// one can be open.
VirtualSource g_source;

}  // namespace

// The exported entry point of the data source; every triplet reaches the single instance through
// it.
extern "C" TW_UINT16 TW_CALLINGSTYLE DS_Entry(pTW_IDENTITY origin, TW_UINT32 dg, TW_UINT16 dat,
                                              TW_UINT16 msg, TW_MEMREF data) {
  return g_source.Entry(origin, dg, dat, msg, data);
}
