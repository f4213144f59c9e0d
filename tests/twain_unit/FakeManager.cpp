/*
 * Scripts a TWAIN source manager and its sources in memory, so a session can be tested without
 * real hardware. The constructor loads fake_dsm.dll and installs Trampoline as its handler. From
 * then on, each DSM_Entry call the session makes reaches Entry on the one live instance held in
 * g_current. Entry turns the triplet into a readable key such as "CAPABILITY/SET XFERCOUNT" and
 * refuses a missing origin, a wrong data group, or a source state that SourceStateAllows rejects.
 * It then hands the call to ManagerCall (no destination) or SourceCall. Every answer goes through
 * Answer or Refuse, which append to log; Refuse also records a violation and sets the condition
 * code that the next STATUS/GET reports.
 */
#include "FakeManager.h"

#include <cstdio>
#include <cstring>

#include "Fix32.h"

namespace {

// Same signature as DSM_Entry, so the library can forward its arguments unchanged to whatever
// function is installed.
typedef TW_UINT16(WINAPI* FakeDsmHandler)(pTW_IDENTITY, pTW_IDENTITY, TW_UINT32, TW_UINT16,
                                          TW_UINT16, TW_MEMREF);
typedef void(WINAPI* SetHandlerProc)(FakeDsmHandler);

// The single live fake; Trampoline forwards to it, and once the destructor clears it every
// forwarded call answers TWRC_FAILURE.
FakeManager* g_current;
// Module handle the fake holds while alive; InstallHandler looks up FakeDsmSetHandler through it.
HMODULE g_library;

TW_UINT16 WINAPI Trampoline(pTW_IDENTITY origin, pTW_IDENTITY dest, TW_UINT32 dg, TW_UINT16 dat,
                            TW_UINT16 msg, TW_MEMREF data)
{
    // A free function is needed because the library stores a plain function pointer, not a member;
    // the null check covers calls that arrive after the fake is gone.
    return g_current ? g_current->Entry(origin, dest, dg, dat, msg, data) : TWRC_FAILURE;
}

void InstallHandler(FakeDsmHandler handler)
{
    // If the library did not load or lacks the export, nothing is installed and the library's
    // DSM_Entry keeps answering TWRC_FAILURE.
    FARPROC proc = g_library ? GetProcAddress(g_library, "FakeDsmSetHandler") : NULL;
    if (proc)
        reinterpret_cast<SetHandlerProc>(reinterpret_cast<void (*)(void)>(proc))(handler);
}

std::string Hex(unsigned value)
{
    // 16 bytes hold "0x", up to 8 hex digits of a 32-bit value and the terminator, so snprintf
    // never truncates here.
    char text[16];
    std::snprintf(text, sizeof(text), "0x%x", value);
    return text;
}

// The name helpers below turn codes into log text; an unknown code still yields distinct text (hex
// here, a "type"/"rc" prefix with decimal further down), so for example TWRC_DATANOTAVAILABLE logs
// as "rc9".
std::string DatName(TW_UINT16 dat)
{
    switch (dat) {
    case DAT_CAPABILITY: return "CAPABILITY";
    case DAT_EVENT: return "EVENT";
    case DAT_IDENTITY: return "IDENTITY";
    case DAT_PARENT: return "PARENT";
    case DAT_PENDINGXFERS: return "PENDINGXFERS";
    case DAT_STATUS: return "STATUS";
    case DAT_USERINTERFACE: return "USERINTERFACE";
    case DAT_IMAGEINFO: return "IMAGEINFO";
    case DAT_IMAGELAYOUT: return "IMAGELAYOUT";
    case DAT_IMAGENATIVEXFER: return "IMAGENATIVEXFER";
    default: return Hex(dat);
    }
}

std::string MsgName(TW_UINT16 msg)
{
    switch (msg) {
    case MSG_GET: return "GET";
    case MSG_SET: return "SET";
    case MSG_RESET: return "RESET";
    case MSG_GETFIRST: return "GETFIRST";
    case MSG_GETNEXT: return "GETNEXT";
    case MSG_OPENDSM: return "OPENDSM";
    case MSG_CLOSEDSM: return "CLOSEDSM";
    case MSG_OPENDS: return "OPENDS";
    case MSG_CLOSEDS: return "CLOSEDS";
    case MSG_USERSELECT: return "USERSELECT";
    case MSG_DISABLEDS: return "DISABLEDS";
    case MSG_ENABLEDS: return "ENABLEDS";
    case MSG_PROCESSEVENT: return "PROCESSEVENT";
    case MSG_ENDXFER: return "ENDXFER";
    case MSG_XFERREADY: return "XFERREADY";
    case MSG_CLOSEDSREQ: return "CLOSEDSREQ";
    default: return Hex(msg);
    }
}

std::string CapName(TW_UINT16 cap)
{
    switch (cap) {
    case CAP_XFERCOUNT: return "XFERCOUNT";
    case ICAP_PIXELTYPE: return "PIXELTYPE";
    case CAP_FEEDERENABLED: return "FEEDERENABLED";
    case CAP_AUTOFEED: return "AUTOFEED";
    case CAP_INDICATORS: return "INDICATORS";
    case CAP_DUPLEXENABLED: return "DUPLEXENABLED";
    case ICAP_XRESOLUTION: return "XRESOLUTION";
    case ICAP_YRESOLUTION: return "YRESOLUTION";
    case CAP_FEEDERLOADED: return "FEEDERLOADED";
    default: return Hex(cap);
    }
}

std::string TypeName(TW_UINT16 type)
{
    switch (type) {
    case TWTY_INT16: return "INT16";
    case TWTY_UINT16: return "UINT16";
    case TWTY_BOOL: return "BOOL";
    case TWTY_FIX32: return "FIX32";
    default: return "type" + std::to_string(type);
    }
}

std::string RcName(TW_UINT16 rc)
{
    switch (rc) {
    case TWRC_SUCCESS: return "SUCCESS";
    case TWRC_FAILURE: return "FAILURE";
    case TWRC_CHECKSTATUS: return "CHECKSTATUS";
    case TWRC_CANCEL: return "CANCEL";
    case TWRC_DSEVENT: return "DSEVENT";
    case TWRC_NOTDSEVENT: return "NOTDSEVENT";
    case TWRC_XFERDONE: return "XFERDONE";
    case TWRC_ENDOFLIST: return "ENDOFLIST";
    default: return "rc" + std::to_string(rc);
    }
}

// Starts with a space so it can be appended straight to a key; %g drops trailing zeros, so a frame
// of 0.5, 1, 8.5, 11 logs as " 0.5,1,8.5,11".
std::string FrameText(const TW_FRAME& f)
{
    char text[96];
    std::snprintf(text, sizeof(text), " %g,%g,%g,%g", Fix32ToDouble(f.Left), Fix32ToDouble(f.Top),
                  Fix32ToDouble(f.Right), Fix32ToDouble(f.Bottom));
    return text;
}

// States in which the standard allows each triplet addressed to a source.
bool SourceStateAllows(TW_UINT16 dat, TW_UINT16 msg, int state)
{
    // CAPABILITY/GET is allowed from state 4 up, while any other capability message is allowed
    // only in 4. ENABLEDS needs 4 and the other interface messages need 5. IMAGELAYOUT/GET is
    // allowed in 4 to 6, IMAGENATIVEXFER only in 6, ENDXFER in 6 or 7 and RESET only in 6. Any DAT
    // not listed here is refused.
    switch (dat) {
    case DAT_CAPABILITY: return msg == MSG_GET ? state >= 4 : state == 4;
    case DAT_USERINTERFACE: return msg == MSG_ENABLEDS ? state == 4 : state == 5;
    case DAT_IMAGELAYOUT: return msg == MSG_GET ? state >= 4 && state <= 6 : state == 4;
    case DAT_EVENT: return state >= 5;
    case DAT_IMAGEINFO: return state == 6 || state == 7;
    case DAT_IMAGENATIVEXFER: return state == 6;
    case DAT_PENDINGXFERS: return msg == MSG_ENDXFER ? state == 6 || state == 7 : state == 6;
    default: return false;
    }
}

}  // namespace

// Held for the fake's lifetime: the session loads the same module by name, and the
// installed handler must survive the session freeing it.
FakeManager::FakeManager()
{
    // Set before the handler is installed, so the first forwarded call already finds this
    // instance.
    g_current = this;
    g_library = LoadLibraryA("fake_dsm.dll");
    InstallHandler(Trampoline);
}

FakeManager::~FakeManager()
{
    // Uninstalled first, so a later DSM_Entry through a still-loaded copy of the library fails
    // instead of reaching a destroyed fake.
    InstallHandler(NULL);
    if (g_library)
        FreeLibrary(g_library);
    g_library = NULL;
    g_current = NULL;
}

// Drops the "slot " and "hook " lines that the session's overrides log, leaving only what passed
// through Entry, including STATUS/GET.
std::vector<std::string> FakeManager::Triplets() const
{
    std::vector<std::string> triplets;
    for (const std::string& line : log)
        if (line.compare(0, 5, "slot ") != 0 && line.compare(0, 5, "hook ") != 0)
            triplets.push_back(line);
    return triplets;
}

// Keeps hooks and slots but drops the STATUS/GET lines the session sends after each failed call,
// so tables about other behaviour need not list them.
std::vector<std::string> FakeManager::Calls() const
{
    std::vector<std::string> calls;
    for (const std::string& line : log)
        if (line.compare(0, 10, "STATUS/GET") != 0)
            calls.push_back(line);
    return calls;
}

// Answers 0 for an unknown name, which is also what every name gives before OPENDSM has built the
// source list.
int FakeManager::StateOf(const char* name) const
{
    for (const SourceState& s : m_sources)
        if (std::strcmp(s.identity.ProductName, name) == 0)
            return s.state;
    return 0;
}

// A nonzero Id is matched by Id alone; a zero Id is matched by product name, and an empty name
// matches the first source. That is how OPENDS with a blank identity opens "A".
FakeManager::SourceState* FakeManager::Find(const TW_IDENTITY* identity)
{
    if (!identity)
        return NULL;
    for (SourceState& s : m_sources) {
        if (identity->Id != 0 ? s.identity.Id == identity->Id
                              : identity->ProductName[0] == '\0' ||
                                    std::strcmp(s.identity.ProductName, identity->ProductName) == 0)
            return &s;
    }
    return NULL;
}

TW_UINT16 FakeManager::Refuse(const std::string& call, const char* why)
{
    // TWCC_SEQERROR is what a following STATUS/GET reports after any refusal, and the reason goes
    // to violations so tests can require that list to stay empty.
    violations.push_back(call + ": " + why);
    m_condition = TWCC_SEQERROR;
    Log(call + " -> FAILURE");
    return TWRC_FAILURE;
}

TW_UINT16 FakeManager::Answer(const std::string& call, TW_UINT16 rc)
{
    // A success logs the bare call; any other code gets a suffix, e.g. "IMAGELAYOUT/GET ->
    // FAILURE".
    Log(rc == TWRC_SUCCESS ? call : call + " -> " + RcName(rc));
    return rc;
}

bool FakeManager::Forced(const std::string& key, TW_UINT16* rc)
{
    // Takes one scripted answer per matching call, so a queue of {SUCCESS, FAILURE} lets the first
    // call through and fails the second. A missing or empty queue leaves *rc untouched and returns
    // false.
    auto it = forced.find(key);
    if (it == forced.end() || it->second.empty())
        return false;
    *rc = it->second.front();
    it->second.pop_front();
    return true;
}

TW_UINT16 FakeManager::Entry(pTW_IDENTITY origin, pTW_IDENTITY dest, TW_UINT32 dg, TW_UINT16 dat,
                             TW_UINT16 msg, TW_MEMREF data)
{
    // The key is built before any check, so refusals are logged and recorded under the same name
    // tests use for forced answers; the capability name is added only when there is a structure to
    // read it from.
    std::string key = DatName(dat) + "/" + MsgName(msg);
    if (dat == DAT_CAPABILITY && data)
        key += " " + CapName(static_cast<TW_CAPABILITY*>(data)->Cap);
    if (!origin)
        return Refuse(key, "no origin");
    // In twain.h the image DATs start at DAT_IMAGEINFO and the control DATs lie below it, so one
    // comparison picks the group each triplet must carry.
    if (dg != (dat >= DAT_IMAGEINFO ? DG_IMAGE : DG_CONTROL))
        return Refuse(key, "wrong data group");

    // Status is answered before any destination check, for manager and source alike. It reports
    // the last condition without clearing it.
    if (dat == DAT_STATUS && msg == MSG_GET) {
        TW_STATUS* status = static_cast<TW_STATUS*>(data);
        status->ConditionCode = m_condition;
        status->Reserved = 0;
        return Answer(key, TWRC_SUCCESS);
    }
    if (dat == DAT_STATUS)
        return Refuse(key, "unknown status message");
    // No destination means a manager triplet. The origin pointer is kept so OPENDSM can write the
    // assigned Id back into the caller's own identity.
    if (!dest) {
        m_origin = origin;
        return ManagerCall(key, dat, msg, data);
    }

    SourceState* source = Find(dest);
    // A zero Id is refused even if the name matched, so source triplets need the identity that
    // OPENDS handed back.
    if (!source || dest->Id == 0)
        return Refuse(key, "no such source open");
    if (!SourceStateAllows(dat, msg, source->state))
        return Refuse(key, ("not allowed in state " + std::to_string(source->state)).c_str());
    return SourceCall(*source, key, dat, msg, data);
}

TW_UINT16 FakeManager::ManagerCall(const std::string& key, TW_UINT16 dat, TW_UINT16 msg,
                                   TW_MEMREF data)
{
    if (dat == DAT_PARENT && msg == MSG_OPENDSM) {
        if (m_dsmOpen)
            return Refuse(key, "manager already open");
        // The data of OPENDSM points to the parent window handle; it is read before any forced
        // answer so tests can check it even when the open is refused.
        openDsmParent = *static_cast<HWND*>(data);
        TW_UINT16 rc;
        // A forced failure returns before anything changes, leaving the manager closed and the
        // origin's Id as sent. A forced SUCCESS falls through to the normal path.
        if (Forced(key, &rc) && rc != TWRC_SUCCESS) {
            m_condition = conditionCode;
            return Answer(key, rc);
        }
        // The copy is taken before the Id is overwritten, so tests see the identity exactly as the
        // session sent it.
        openDsmOrigin = *m_origin;
        m_origin->Id = kAssignedAppId;
        m_dsmOpen = true;
        // The sources are rebuilt on every open from sourceNames, so the default names give Ids 1,
        // 2 and 3 to "A", "B" and "C", all in state 3.
        m_sources.clear();
        TW_UINT32 id = 1;
        for (const std::string& name : sourceNames) {
            SourceState s;
            std::memset(&s.identity, 0, sizeof(s.identity));
            s.identity.Id = id++;
            s.identity.ProtocolMajor = 1;
            s.identity.SupportedGroups = DG_CONTROL | DG_IMAGE;
            std::snprintf(s.identity.Manufacturer, sizeof(s.identity.Manufacturer), "Fake");
            std::snprintf(s.identity.ProductName, sizeof(s.identity.ProductName), "%s",
                          name.c_str());
            m_sources.push_back(s);
        }
        return Answer(key, TWRC_SUCCESS);
    }
    if (!m_dsmOpen)
        return Refuse(key, "manager not open");

    if (dat == DAT_PARENT && msg == MSG_CLOSEDSM) {
        // Closing the manager is refused while any source is still open or further along.
        for (const SourceState& s : m_sources)
            if (s.state >= 4)
                return Refuse(key, "a source is still open");
        TW_UINT16 rc;
        if (Forced(key, &rc) && rc != TWRC_SUCCESS) {
            m_condition = conditionCode;
            return Answer(key, rc);
        }
        m_dsmOpen = false;
        return Answer(key, TWRC_SUCCESS);
    }
    if (dat != DAT_IDENTITY)
        return Refuse(key, "not a manager triplet");

    TW_IDENTITY* identity = static_cast<TW_IDENTITY*>(data);
    TW_UINT16 rc;
    // Consumed before the switch for every identity message, so a forced answer scripted for
    // GETFIRST or GETNEXT is used up but has no effect.
    bool forcedAnswer = Forced(key, &rc);
    switch (msg) {
    case MSG_GETFIRST:
    case MSG_GETNEXT:
        if (msg == MSG_GETFIRST)
            m_nextListed = 0;
        if (m_nextListed >= m_sources.size())
            return Answer(key, TWRC_ENDOFLIST);
        *identity = m_sources[m_nextListed++].identity;
        return Answer(key, TWRC_SUCCESS);
    case MSG_USERSELECT: {
        if (forcedAnswer && rc != TWRC_SUCCESS)
            return Answer(key, rc);
        *identity = m_sources.back().identity;
        return Answer(key, TWRC_SUCCESS);
    }
    case MSG_OPENDS: {
        SourceState* s = Find(identity);
        if (!s)
            return Refuse(key, "unknown source");
        // Opened and closed sources are logged by name, e.g. "IDENTITY/OPENDS B".
        std::string call = key + " " + s->identity.ProductName;
        if (s->state != 3)
            return Refuse(call, "source already open");
        if (forcedAnswer && rc != TWRC_SUCCESS) {
            m_condition = conditionCode;
            return Answer(call, rc);
        }
        *identity = s->identity;
        s->state = 4;
        return Answer(call, TWRC_SUCCESS);
    }
    case MSG_CLOSEDS: {
        SourceState* s = Find(identity);
        // Unlike OPENDS, a blank identity cannot close a source; the Id from OPENDS is required.
        if (!s || identity->Id == 0)
            return Refuse(key, "unknown source");
        std::string call = key + " " + s->identity.ProductName;
        if (s->state != 4)
            return Refuse(call, ("not allowed in state " + std::to_string(s->state)).c_str());
        if (forcedAnswer && rc != TWRC_SUCCESS) {
            m_condition = conditionCode;
            return Answer(call, rc);
        }
        s->state = 3;
        return Answer(call, TWRC_SUCCESS);
    }
    default:
        return Refuse(key, "unknown identity message");
    }
}

TW_UINT16 FakeManager::SourceCall(SourceState& source, const std::string& key, TW_UINT16 dat,
                                  TW_UINT16 msg, TW_MEMREF data)
{
    // TWRC_CHECKSTATUS is let through to the per-DAT code: CAPABILITY/SET takes the source's own
    // value, and ENABLEDS still moves to state 5 but answers CHECKSTATUS.
    TW_UINT16 rc = TWRC_SUCCESS;
    bool forcedAnswer = Forced(key, &rc);
    if (forcedAnswer && rc != TWRC_SUCCESS && rc != TWRC_CHECKSTATUS) {
        m_condition = conditionCode;
        return Answer(key, rc);
    }

    switch (dat) {
    case DAT_CAPABILITY: {
        TW_CAPABILITY* cap = static_cast<TW_CAPABILITY*>(data);
        auto reply = capReplies.find(cap->Cap);
        // A scripted reply wins: its raw bytes are copied into a new movable block whose handle
        // goes to the caller, so malformed containers can be tested.
        if (msg == MSG_GET && reply != capReplies.end()) {
            const std::vector<TW_UINT8>& bytes = reply->second.container;
            HGLOBAL container = GlobalAlloc(GHND, bytes.size());
            std::memcpy(GlobalLock(container), bytes.data(), bytes.size());
            GlobalUnlock(container);
            cap->ConType = reply->second.conType;
            cap->hContainer = container;
            return Answer(key, TWRC_SUCCESS);
        }
        if (msg == MSG_GET) {
            // Otherwise the reply is an INT16 one-value with the held value; operator[] gives 0
            // for a capability never set.
            HGLOBAL container = GlobalAlloc(GHND, sizeof(TW_ONEVALUE));
            TW_ONEVALUE* one = static_cast<TW_ONEVALUE*>(GlobalLock(container));
            one->ItemType = TWTY_INT16;
            one->Item = capValues[cap->Cap];
            GlobalUnlock(container);
            cap->ConType = TWON_ONEVALUE;
            cap->hContainer = container;
            return Answer(key, TWRC_SUCCESS);
        }
        if (msg != MSG_SET)
            return Refuse(key, "unexpected capability message");
        std::string call = key;
        if (cap->ConType != TWON_ONEVALUE)
            call += " container " + std::to_string(cap->ConType);
        // Every container the session sends is recorded, so tests can check afterwards that each
        // one was freed.
        containersSent.push_back(cap->hContainer);
        const TW_ONEVALUE* one = static_cast<const TW_ONEVALUE*>(GlobalLock(cap->hContainer));
        if (!one)
            return Refuse(call, "container cannot be locked");
        // Logged as sent, e.g. a transfer count of -1 as "INT16 0xffff", because Hex prints the
        // 32-bit Item field.
        call += " " + TypeName(one->ItemType) + " " + Hex(one->Item);
        TW_UINT32 item = one->Item;
        GlobalUnlock(cap->hContainer);
        // On CHECKSTATUS the source keeps its own value from checkStatusValues, e.g. 10 for
        // XFERCOUNT, and the status reports success.
        if (rc == TWRC_CHECKSTATUS) {
            capValues[cap->Cap] = checkStatusValues[cap->Cap];
            m_condition = TWCC_SUCCESS;
            return Answer(call, TWRC_CHECKSTATUS);
        }
        capValues[cap->Cap] = item;
        return Answer(call, TWRC_SUCCESS);
    }
    case DAT_USERINTERFACE: {
        TW_USERINTERFACE* ui = static_cast<TW_USERINTERFACE*>(data);
        if (msg == MSG_DISABLEDS) {
            source.state = 4;
            return Answer(key, TWRC_SUCCESS);
        }
        if (msg != MSG_ENABLEDS)
            return Refuse(key, "unexpected user interface message");
        // The parent and ShowUI are recorded, and the scripted modal answer is written back; the
        // state becomes 5 for SUCCESS and CHECKSTATUS alike.
        enableParent = static_cast<HWND>(ui->hParent);
        ui->ModalUI = modalAnswer;
        source.state = 5;
        return Answer(key + " ui=" + std::to_string(ui->ShowUI), rc);
    }
    case DAT_IMAGELAYOUT: {
        TW_IMAGELAYOUT* l = static_cast<TW_IMAGELAYOUT*>(data);
        if (msg == MSG_GET) {
            *l = layout;
            return Answer(key, TWRC_SUCCESS);
        }
        std::string call = key + FrameText(l->Frame);
        // Any nonzero document, page or frame number is flagged in the log.
        if (l->DocumentNumber || l->PageNumber || l->FrameNumber)
            call += " numbers set";
        return Answer(call, TWRC_SUCCESS);
    }
    case DAT_EVENT: {
        TW_EVENT* event = static_cast<TW_EVENT*>(data);
        // The event points at the caller's window message; it is copied so tests can compare what
        // the session passed on.
        lastEventMessage = *static_cast<MSG*>(event->pEvent);
        // With no scripted event, the message is not the source's.
        std::pair<TW_UINT16, TW_UINT16> answer(TWRC_NOTDSEVENT, MSG_NULL);
        if (!events.empty()) {
            answer = events.front();
            events.pop_front();
        }
        event->TWMessage = answer.second;
        // XFERREADY moves the source to state 6 and starts a batch of `pages` images at page index
        // 0.
        if (answer.second == MSG_XFERREADY) {
            source.state = 6;
            m_pending = pages;
            m_page = 0;
        }
        std::string call = key;
        if (answer.second != MSG_NULL)
            call += " " + MsgName(answer.second);
        return Answer(call, answer.first);
    }
    case DAT_IMAGEINFO: {
        if (infoFails) {
            m_condition = TWCC_OPERATIONERROR;
            return Answer(key, TWRC_FAILURE);
        }
        TW_IMAGEINFO* info = static_cast<TW_IMAGEINFO*>(data);
        std::memset(info, 0, sizeof(*info));
        info->XResolution.Whole = 300;
        info->YResolution.Whole = 300;
        // The width encodes the page, 10 per page, so hooks in the test can recover the page
        // number from the width divided by 10.
        info->ImageWidth = 10 * (m_page + 1);
        info->ImageLength = 20;
        info->SamplesPerPixel = 1;
        info->BitsPerSample[0] = 8;
        info->BitsPerPixel = 8;
        info->PixelType = TWPT_GRAY;
        return Answer(key, TWRC_SUCCESS);
    }
    case DAT_IMAGENATIVEXFER: {
        int page = m_page + 1;
        std::string call = key + " page=" + std::to_string(page);
        auto outcome = outcomes.find(page);
        // A scripted failure leaves the source in state 6. A cancel moves it to 7 but hands back
        // no DIB.
        if (outcome != outcomes.end() && outcome->second == kFailure) {
            m_condition = TWCC_OPERATIONERROR;
            return Answer(call, TWRC_FAILURE);
        }
        source.state = 7;
        if (outcome != outcomes.end() && outcome->second == kCancel)
            return Answer(call, TWRC_CANCEL);
        // A packed DIB whose width carries the page number.
        HGLOBAL dib = GlobalAlloc(GHND, sizeof(BITMAPINFOHEADER) + 256 * 4 + 16 * 20);
        BITMAPINFOHEADER* header = static_cast<BITMAPINFOHEADER*>(GlobalLock(dib));
        header->biSize = sizeof(BITMAPINFOHEADER);
        header->biWidth = 10 * page;
        header->biHeight = 20;
        header->biPlanes = 1;
        header->biBitCount = 8;
        GlobalUnlock(dib);
        *static_cast<HANDLE*>(data) = dib;
        // Remembered so MSG_ENDXFER can check whether the session freed the image before ending
        // the transfer.
        m_handedDib = dib;
        return Answer(call, TWRC_XFERDONE);
    }
    case DAT_PENDINGXFERS: {
        TW_PENDINGXFERS* pending = static_cast<TW_PENDINGXFERS*>(data);
        // RESET drops every remaining image and returns the source to state 5.
        if (msg == MSG_RESET) {
            m_pending = 0;
            pending->Count = 0;
            source.state = 5;
            return Answer(key, TWRC_SUCCESS);
        }
        if (m_handedDib) {
            // A nonzero GlobalSize means the block still exists, which is recorded as a violation.
            if (GlobalSize(m_handedDib) != 0)
                violations.push_back("DIB of page " + std::to_string(m_page + 1) +
                                     " still allocated at MSG_ENDXFER");
            m_handedDib = NULL;
        }
        // With pages = 3 the counts are 2, 1 and 0, and the state stays 6 until the count reaches
        // 0. With countUnknown the first two report 0xFFFF, which logs as -1. With endless the
        // count never falls.
        ++m_page;
        if (m_pending > 0 && !endless)
            --m_pending;
        const bool unknown = (countUnknown || endless) && m_pending > 0;
        pending->Count = unknown ? 0xFFFF : static_cast<TW_UINT16>(m_pending);
        source.state = m_pending > 0 ? 6 : 5;
        return Answer(key + " count=" + std::to_string(static_cast<TW_INT16>(pending->Count)),
                      TWRC_SUCCESS);
    }
    default:
        return Refuse(key, "unknown triplet");
    }
}
