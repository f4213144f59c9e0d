// The TWAIN session against a scripted source manager: every table drives a fresh session
// through the stand-in manager library and compares the triplets (and the owner's hooks)
// in the order they happened; the manager also rejects any triplet the TWAIN state
// machine does not allow in the state the session has reached.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstddef>
#include <cstring>
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "CTwain.h"
#include "FakeManager.h"

namespace {

using Lines = std::vector<std::string>;

// The fixture checks that this library is present, and Load uses it by default.
const char kFakeLibrary[] = "fake_dsm.dll";

// Overrides the session's virtual slots and hooks to log "slot" and "hook" lines into the fake's
// log, so their order relative to the triplets can be compared.
class ScriptedSession : public CTwain {
public:
    explicit ScriptedSession(FakeManager& fake) : m_fake(fake) {}

    BOOL Load(HWND parent, LPCSTR library = kFakeLibrary)
    {
        return LoadSourceManagerFrom(parent, library);
    }

    BOOL OpenDataSource(const TW_IDENTITY* identity = NULL) override
    {
        // Logged before the base call, so the line appears even when the session refuses without
        // sending a triplet.
        m_fake.Log("slot OpenDataSource");
        return CTwain::OpenDataSource(identity);
    }
    BOOL DisableDataSource() override
    {
        m_fake.Log("slot DisableDataSource");
        return CTwain::DisableDataSource();
    }
    int DecideTransfer(TW_IMAGEINFO* info) override
    {
        // The page number is the image width divided by 10, as the fake builds it; a page with no
        // entry answers 0. The tables use 1 to skip a page and 2 to cancel the batch.
        auto it = decisions.find(info->ImageWidth / 10);
        return it == decisions.end() ? 0 : it->second;
    }
    int OnTransfersFinished() override
    {
        m_fake.Log("hook OnTransfersFinished");
        return 0;
    }
    void OnTransferFailed() override { m_fake.Log("hook OnTransferFailed"); }
    int ApplyScanSettings() override
    {
        m_fake.Log("hook ApplyScanSettings");
        // Runs in state 4, where the fake allows CAPABILITY/SET, so turning the feeder on adds a
        // triplet before the source is enabled.
        if (feeder)
            SetFeederEnabled(TRUE);
        return applyResult;
    }
    BOOL MayCloseSource() override
    {
        m_fake.Log("hook MayCloseSource");
        return mayClose;
    }
    void OnImageReady(HANDLE dib, TW_IMAGEINFO* info) override
    {
        std::string line = "hook OnImageReady";
        // The page is read from the DIB's own width; a width differing from the information passed
        // alongside shows the two belong to different images.
        const BITMAPINFOHEADER* header = static_cast<const BITMAPINFOHEADER*>(GlobalLock(dib));
        if (header) {
            line += " page=" + std::to_string(header->biWidth / 10);
            if (header->biWidth != info->ImageWidth)
                line += " with the information of another image";
            GlobalUnlock(dib);
        } else {
            line += " without a DIB";
        }
        m_fake.Log(line);
        // Runs inside the transfer loop, after the line is logged, so tests can call session
        // operations there.
        if (duringImage)
            duringImage(*this);
    }

    // Maps a page number to the answer DecideTransfer gives for it.
    std::map<int, int> decisions;
    std::function<void(ScriptedSession&)> duringImage;  // run by OnImageReady  // page -> DecideTransfer answer
    // Returned from ApplyScanSettings; the tables show that 0 stops the acquisition before
    // ENABLEDS while -2 lets it go on.
    int applyResult = 1;
    BOOL feeder = FALSE;  // ApplyScanSettings turns the feeder on
    BOOL mayClose = TRUE;

private:
    FakeManager& m_fake;
};

// One fake manager and one session; the session goes first when the bench is destroyed.
struct Bench {
    FakeManager fake;
    // Held by pointer so a test can destroy the session early and still read what the fake
    // recorded.
    std::unique_ptr<ScriptedSession> session{new ScriptedSession(fake)};

    // 3: manager open, 4: source "B" open, 5: source "B" enabled; the log starts empty.
    ::testing::AssertionResult Reach(HWND window, int state)
    {
        // Manager loaded and opened gives state 3; SelectSourceAt(1) opens "B" for 4;
        // AcquireImages(-1) enables it for 5.
        if (!session->Load(window))
            return ::testing::AssertionFailure() << "manager did not load";
        if (state >= 4)
            session->SelectSourceAt(1);
        if (state >= 5)
            session->AcquireImages(-1);
        // The reached state is read from the fake's state for "B", not from the session, and any
        // violation on the way fails the bench as well.
        int reached = state >= 4 ? fake.StateOf("B") : 3;
        if (reached != state || !fake.violations.empty())
            return ::testing::AssertionFailure() << "reached state " << reached;
        fake.log.clear();
        return ::testing::AssertionSuccess();
    }
};

class TwainSession : public ::testing::Test {
protected:
    void SetUp() override
    {
        // A message-only window is never shown but is a real window handle, which the session
        // needs as a parent.
        window = CreateWindowExA(0, "STATIC", "session", 0, 0, 0, 0, 0, HWND_MESSAGE, NULL, NULL,
                                 NULL);
        ASSERT_TRUE(window != NULL);
        // Loaded and freed once only to fail early with a clear message when the library is
        // missing; each bench loads it again.
        HMODULE library = LoadLibraryA(kFakeLibrary);
        ASSERT_TRUE(library != NULL) << kFakeLibrary << " must lie beside the test program";
        FreeLibrary(library);
    }
    void TearDown() override { DestroyWindow(window); }

    MSG Message() const
    {
        // A message the tests can recognise; the source-event test checks that the fake received
        // this window, message and wParam.
        MSG msg{};
        msg.hwnd = window;
        msg.message = WM_USER + 7;
        msg.wParam = 42;
        return msg;
    }

    HWND window = NULL;
};

TEST_F(TwainSession, LoadingTheManager)
{
    // The handle of a window destroyed at once, for the case of a parent that is no longer a
    // window.
    HWND gone = CreateWindowExA(0, "STATIC", "gone", 0, 0, 0, 0, 0, HWND_MESSAGE, NULL, NULL, NULL);
    DestroyWindow(gone);
    enum Parent { kWindow, kDestroyed, kNone };
    struct Case {
        const char* name;
        const char* library;
        Parent parent;
        TW_UINT16 openRc;
        BOOL result;
        BOOL loaded;
        BOOL open;
        size_t sources;
        Lines log;
    };
    const Case cases[] = {
        {"manager with three sources", kFakeLibrary, kWindow, TWRC_SUCCESS, TRUE, TRUE, TRUE, 3,
         {"PARENT/OPENDSM", "IDENTITY/GETFIRST", "IDENTITY/GETNEXT", "IDENTITY/GETNEXT",
          "IDENTITY/GETNEXT -> ENDOFLIST", "STATUS/GET"}},
        {"manager refuses to open", kFakeLibrary, kWindow, TWRC_FAILURE, TRUE, TRUE, FALSE, 0,
         {"PARENT/OPENDSM -> FAILURE", "STATUS/GET"}},
        {"no manager library", "no_such_manager.dll", kWindow, TWRC_SUCCESS, FALSE, FALSE, FALSE,
         0, {}},
        {"library without ordinal 1", "no_entry_dsm.dll", kWindow, TWRC_SUCCESS, FALSE, FALSE,
         FALSE, 0, {}},
        {"parent is no longer a window", kFakeLibrary, kDestroyed, TWRC_SUCCESS, FALSE, FALSE,
         FALSE, 0, {}},
        {"no parent", kFakeLibrary, kNone, TWRC_SUCCESS, FALSE, FALSE, FALSE, 0, {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Bench bench;
        // Each case scripts the first OPENDSM answer; SUCCESS falls through to the normal open.
        bench.fake.forced["PARENT/OPENDSM"] = {c.openRc};
        ScriptedSession& s = *bench.session;
        // Filled with 0xAB so a failed load shows whether the session zeroes its identity.
        std::memset(&s.m_appIdentity, 0xAB, sizeof(s.m_appIdentity));
        HWND parent = c.parent == kWindow ? window : c.parent == kDestroyed ? gone : NULL;

        EXPECT_EQ(s.Load(parent, c.library), c.result);
        EXPECT_EQ(s.IsManagerLoaded(), c.loaded);
        EXPECT_EQ(s.IsManagerOpen(), c.open);
        EXPECT_EQ(s.m_sources.size(), c.sources);
        EXPECT_EQ(bench.fake.log, c.log);
        EXPECT_EQ(bench.fake.violations, Lines{});
        EXPECT_EQ(s.m_sourceIndex, -1);
        if (!c.loaded) {
            TW_IDENTITY zero{};
            // A load that fails must leave the identity all zero and must not keep the library
            // without an entry point loaded.
            EXPECT_EQ(std::memcmp(&s.m_appIdentity, &zero, sizeof(zero)), 0);
            EXPECT_TRUE(GetModuleHandleA("no_entry_dsm.dll") == NULL) << "library not freed";
        } else {
            // The fake dereferences the OPENDSM data as a window handle, so this passes only if
            // the session sent a pointer to it.
            EXPECT_EQ(bench.fake.openDsmParent, window) << "OPENDSM data is the window's address";
            // The fake writes 77 into the identity only on a successful open; after a refused open
            // the Id is 0, the value the session sent.
            EXPECT_EQ(s.m_appIdentity.Id, c.open ? FakeManager::kAssignedAppId : 0u);
            EXPECT_EQ(s.m_parentWindow, window);
        }
    }
}

TEST_F(TwainSession, ApplicationIdentityIsTheOneTheManagerSees)
{
    Bench bench;
    ASSERT_TRUE(bench.session->Load(window));
    TW_IDENTITY expected;
    std::memset(&expected, 0, sizeof(expected));
    // The identity as the session sends it; the memset makes every byte, padding included, part of
    // the comparison.
    expected.Version.MajorNum = 3;
    expected.Version.MinorNum = 5;
    expected.Version.Language = 13;
    expected.Version.Country = 1;
    std::memcpy(expected.Version.Info, "3.5", 3);
    expected.ProtocolMajor = 1;
    expected.ProtocolMinor = 8;
    // DG_CONTROL (1) together with DG_IMAGE (2).
    expected.SupportedGroups = 3;
    std::memcpy(expected.Manufacturer, "QUARN", 5);
    std::memcpy(expected.ProductFamily, "Generic", 7);
    std::memcpy(expected.ProductName, "Kelvane", 7);
    // openDsmOrigin is copied before the fake assigns an Id, so the expected Id is 0 there while
    // the session's copy holds 77.
    EXPECT_EQ(std::memcmp(&bench.fake.openDsmOrigin, &expected, sizeof(expected)), 0);
    EXPECT_EQ(bench.session->m_appIdentity.Id, FakeManager::kAssignedAppId);
}

TEST_F(TwainSession, LoadingAgainChangesNothing)
{
    Bench bench;
    ASSERT_TRUE(bench.Reach(window, 3));
    // New names would appear if the manager were opened again; the empty log and the three sources
    // show the second Load sent nothing.
    bench.fake.sourceNames = {"X"};
    EXPECT_TRUE(bench.session->Load(window));
    EXPECT_TRUE(bench.fake.log.empty());
    EXPECT_EQ(bench.session->m_sources.size(), 3u);
}

TEST_F(TwainSession, WithoutManagerEveryOperationFailsWithoutACall)
{
    struct Case {
        const char* name;
        std::function<BOOL(ScriptedSession&)> op;
    };
    // Output variables for the operations that write results, captured by reference in the
    // lambdas.
    double a, b, c, d;
    int value;
    MSG msg = Message();
    const Case cases[] = {
        {"AcquireImages", [](ScriptedSession& s) { return s.AcquireImages(-1); }},
        {"SelectSourceAt", [](ScriptedSession& s) { return s.SelectSourceAt(0); }},
        {"OpenDataSource", [](ScriptedSession& s) { return s.OpenDataSource(); }},
        {"ChooseSourceDialog", [](ScriptedSession& s) { return s.ChooseSourceDialog(); }},
        {"EnableDataSource", [](ScriptedSession& s) { return s.EnableDataSource(TRUE); }},
        {"SetTransferCount", [](ScriptedSession& s) { return s.SetTransferCount(5); }},
        {"SetScanResolution", [](ScriptedSession& s) { return s.SetScanResolution(300); }},
        {"SetImageFrame", [](ScriptedSession& s) { return s.SetImageFrame(0, 0, 1, 1); }},
        {"GetImageFrame", [&](ScriptedSession& s) { return s.GetImageFrame(&a, &b, &c, &d); }},
        {"QueryCapabilityValue",
         [&](ScriptedSession& s) { return s.QueryCapabilityValue(CAP_XFERCOUNT, &value); }},
        {"FilterMessage", [&](ScriptedSession& s) { return s.FilterMessage(msg); }},
        {"ResetTransfers", [](ScriptedSession& s) { return s.ResetTransfers(); }},
        {"FinishTransfer", [](ScriptedSession& s) { return s.FinishTransfer(); }},
        {"CallManager", [](ScriptedSession& s) {
             // A success code is set first, so the expected TWRC_FAILURE can come only from this
             // call.
             s.m_returnCode = TWRC_SUCCESS;
             return s.CallManager(&s.m_appIdentity, NULL, DG_CONTROL, DAT_PARENT, MSG_OPENDSM,
                                  &s.m_parentWindow);
         }},
    };
    Bench bench;
    ScriptedSession& s = *bench.session;
    // The named library does not exist, so the session never has an entry point to call.
    ASSERT_FALSE(s.Load(window, "no_such_manager.dll"));
    for (const Case& k : cases) {
        EXPECT_FALSE(k.op(s)) << k.name;
        EXPECT_EQ(s.m_returnCode, TWRC_FAILURE) << k.name;
    }
    // Triplets drops slot lines, which the overrides log even when the session sends nothing.
    EXPECT_EQ(bench.fake.Triplets(), Lines{});
}

TEST_F(TwainSession, SelectingSources)
{
    struct Step {
        int index;
        BOOL result;
        Lines calls;
    };
    const Step steps[] = {
        // The index starts at -1, so asking for -1 first counts as a repeat.
        {-1, TRUE, {}},
        {1, TRUE, {"slot OpenDataSource", "IDENTITY/OPENDS B"}},
        {1, TRUE, {}},
        {3, FALSE, {}},
        {-1, FALSE, {}},
        {1, TRUE, {}},
        // The session has one source: the one open before is closed first.
        {0, TRUE, {"slot OpenDataSource", "slot DisableDataSource", "IDENTITY/CLOSEDS B", "IDENTITY/OPENDS A"}},
    };
    Bench bench;
    ASSERT_TRUE(bench.Reach(window, 3));
    for (const Step& step : steps) {
        // Cleared per step, so each step is compared only with its own calls.
        bench.fake.log.clear();
        EXPECT_EQ(bench.session->SelectSourceAt(step.index), step.result) << step.index;
        EXPECT_EQ(bench.fake.Calls(), step.calls) << step.index;
    }
    EXPECT_EQ(bench.session->m_sourceIndex, 0);
    EXPECT_STREQ(bench.session->m_source.ProductName, "A");
    EXPECT_EQ(bench.fake.StateOf("A"), 4);
    EXPECT_EQ(bench.fake.StateOf("B"), 3);
    EXPECT_EQ(bench.fake.violations, Lines{});

    // Indexes outside the three sources give an empty name.
    const std::pair<int, const char*> names[] = {{-1, ""}, {0, "A"}, {2, "C"}, {3, ""}};
    for (const auto& n : names)
        EXPECT_EQ(bench.session->SourceNameAt(n.first), n.second) << n.first;
}

// After a scan the source stays enabled; choosing another one disables and closes it, and
// the next acquisition runs on the new source.
TEST_F(TwainSession, SwitchingSources)
{
    struct Case {
        const char* name;
        int state;
        std::map<std::string, std::deque<TW_UINT16>> answers;
        Lines calls;
        int oldSourceState;
    };
    const Case cases[] = {
        {"from an enabled source", 5, {},
         {"slot OpenDataSource", "slot DisableDataSource", "USERINTERFACE/DISABLEDS", "IDENTITY/CLOSEDS B",
          "IDENTITY/OPENDS A"},
         3},
        {"from an open source", 4, {},
         {"slot OpenDataSource", "slot DisableDataSource", "IDENTITY/CLOSEDS B", "IDENTITY/OPENDS A"}, 3},
        {"the old source refuses to close", 5, {{"IDENTITY/CLOSEDS", {TWRC_FAILURE}}},
         {"slot OpenDataSource", "slot DisableDataSource", "USERINTERFACE/DISABLEDS",
          "IDENTITY/CLOSEDS B -> FAILURE", "IDENTITY/OPENDS A"},
         4},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Bench bench;
        // Forced answers are set after Reach, so they apply only to the call under test.
        ASSERT_TRUE(bench.Reach(window, c.state));
        bench.fake.forced = c.answers;
        EXPECT_TRUE(bench.session->SelectSourceAt(0));
        EXPECT_EQ(bench.fake.Calls(), c.calls);
        EXPECT_EQ(bench.session->m_sessionState, CTwain::SessionState::SourceOpen);
        // A forced close failure changes no state in the fake, so "B" stays at 4 in the third case
        // while "A" is opened anyway.
        EXPECT_EQ(bench.fake.StateOf("B"), c.oldSourceState);

        // The new source must acquire without a violation, even where "B" was left open.
        EXPECT_TRUE(bench.session->AcquireImages(-1));
        EXPECT_TRUE(bench.session->IsSourceEnabled());
        EXPECT_EQ(bench.fake.StateOf("A"), 5);
        EXPECT_STREQ(bench.session->m_source.ProductName, "A");
        EXPECT_EQ(bench.fake.violations, Lines{});
    }
}

// Only a successful triplet moves the session forward; closing moves it back whatever the
// source or the manager answered.
TEST_F(TwainSession, SessionStateFollowsTheTriplets)
{
    using State = CTwain::SessionState;
    struct Case {
        const char* name;
        int state;  // reached first; 0: nothing loaded
        std::map<std::string, std::deque<TW_UINT16>> answers;
        std::function<void(ScriptedSession&, HWND)> op;
        State after;
    };
    const Case cases[] = {
        {"manager opened", 0, {}, [](ScriptedSession& s, HWND w) { s.Load(w); }, State::ManagerOpen},
        {"manager refuses to open", 0, {{"PARENT/OPENDSM", {TWRC_FAILURE}}},
         [](ScriptedSession& s, HWND w) { s.Load(w); }, State::Loaded},
        {"no manager library", 0, {}, [](ScriptedSession& s, HWND w) { s.Load(w, "no_such_manager.dll"); },
         State::Unloaded},
        {"source refuses to open", 3, {{"IDENTITY/OPENDS", {TWRC_FAILURE}}},
         [](ScriptedSession& s, HWND) { s.SelectSourceAt(1); }, State::ManagerOpen},
        {"source refuses to enable", 4, {{"USERINTERFACE/ENABLEDS", {TWRC_FAILURE}}},
         [](ScriptedSession& s, HWND) { s.EnableDataSource(FALSE); }, State::SourceOpen},
        {"source refuses to disable", 5, {{"USERINTERFACE/DISABLEDS", {TWRC_FAILURE}}},
         [](ScriptedSession& s, HWND) { s.DisableDataSource(); }, State::SourceEnabled},
        {"source refuses to close", 4, {{"IDENTITY/CLOSEDS", {TWRC_FAILURE}}},
         [](ScriptedSession& s, HWND) { s.CloseDataSource(); }, State::ManagerOpen},
        {"manager refuses to close", 4, {{"PARENT/CLOSEDSM", {TWRC_FAILURE}}},
         [](ScriptedSession& s, HWND) { s.CloseSourceManager(); }, State::Loaded},
        {"unloaded while enabled", 5, {}, [](ScriptedSession& s, HWND) { s.UnloadSourceManager(); },
         State::Unloaded},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Bench bench;
        // State 0 means the operation itself does the loading.
        if (c.state > 0) {
            ASSERT_TRUE(bench.Reach(window, c.state));
        }
        // Scripted after the bench is reached, so only the operation under test meets the forced
        // answer.
        bench.fake.forced = c.answers;
        c.op(*bench.session, window);
        EXPECT_EQ(bench.session->m_sessionState, c.after);
        EXPECT_EQ(bench.fake.violations, Lines{});
    }

    // A source that refused to close is not held against the next one.
    Bench bench;
    ASSERT_TRUE(bench.Reach(window, 4));
    // The refused close leaves "B" in state 4 in the fake, yet selecting "A" and acquiring on it
    // must still work.
    bench.fake.forced["IDENTITY/CLOSEDS"] = {TWRC_FAILURE};
    bench.session->CloseDataSource();
    EXPECT_TRUE(bench.session->SelectSourceAt(0));
    EXPECT_TRUE(bench.session->AcquireImages(-1));
    EXPECT_TRUE(bench.session->IsSourceEnabled());
    EXPECT_EQ(bench.fake.violations, Lines{});
}

TEST_F(TwainSession, ChoosingASourceInTheManagerDialog)
{
    struct Case {
        const char* name;
        TW_UINT16 openRc;
        TW_UINT16 selectRc;
        BOOL result;
        const char* chosen;
        Lines calls;
    };
    const Case cases[] = {
        {"chosen", TWRC_SUCCESS, TWRC_SUCCESS, TRUE, "C", {"IDENTITY/USERSELECT"}},
        {"cancelled", TWRC_SUCCESS, TWRC_CANCEL, FALSE, "", {"IDENTITY/USERSELECT -> CANCEL"}},
        {"manager not open", TWRC_FAILURE, TWRC_SUCCESS, FALSE, "", {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Bench bench;
        // A forced OPENDSM failure leaves the manager closed, so the dialog case must fail without
        // a triplet.
        bench.fake.forced["PARENT/OPENDSM"] = {c.openRc};
        bench.fake.forced["IDENTITY/USERSELECT"] = {c.selectRc};
        ASSERT_TRUE(bench.session->Load(window));
        bench.fake.log.clear();
        // The name "old" shows that a cancelled or impossible choice clears the current source
        // name.
        std::strcpy(bench.session->m_source.ProductName, "old");
        EXPECT_EQ(bench.session->ChooseSourceDialog(), c.result);
        EXPECT_EQ(bench.session->m_sourceChosen, c.result);
        // "C" because the fake's dialog answers with the last source.
        EXPECT_STREQ(bench.session->m_source.ProductName, c.chosen);
        EXPECT_EQ(bench.fake.Calls(), c.calls);
        EXPECT_EQ(bench.fake.violations, Lines{});
    }
}

// The dialog picks the next current source: the one open or enabled now is closed first.
TEST_F(TwainSession, ChoosingAnotherSourceClosesTheCurrentOne)
{
    Bench bench;
    ASSERT_TRUE(bench.Reach(window, 5));
    EXPECT_TRUE(bench.session->ChooseSourceDialog());
    // The enabled "B" is disabled and closed before the dialog is shown.
    EXPECT_EQ(bench.fake.Calls(), (Lines{"slot DisableDataSource", "USERINTERFACE/DISABLEDS", "IDENTITY/CLOSEDS B",
                                         "IDENTITY/USERSELECT"}));
    EXPECT_EQ(bench.fake.StateOf("B"), 3);
    EXPECT_TRUE(bench.session->AcquireImages(-1));
    EXPECT_EQ(bench.fake.StateOf("C"), 5);
    EXPECT_EQ(bench.fake.violations, Lines{});
}

TEST_F(TwainSession, SettingTheTransferCount)
{
    struct Case {
        const char* name;
        int state;
        int count;
        std::deque<TW_UINT16> answers;
        BOOL result;
        int stored;
        Lines log;
    };
    // 40000 is 0x9c40; read back as a 16-bit signed value it becomes 40000 - 65536 = -25536. In
    // the CHECKSTATUS cases the session reads the source's value, 10, and sets it again as UINT16
    // 0xa.
    const Case cases[] = {
        {"-1 accepted", 4, -1, {}, TRUE, -1, {"CAPABILITY/SET XFERCOUNT INT16 0xffff"}},
        {"5 accepted", 4, 5, {}, TRUE, 5, {"CAPABILITY/SET XFERCOUNT INT16 0x5"}},
        {"40000 travels as its low 16 bits", 4, 40000, {}, TRUE, -25536,
         {"CAPABILITY/SET XFERCOUNT INT16 0x9c40"}},
        {"source holds its own value", 4, -1, {TWRC_CHECKSTATUS}, TRUE, 10,
         {"CAPABILITY/SET XFERCOUNT INT16 0xffff -> CHECKSTATUS", "STATUS/GET",
          "CAPABILITY/GET XFERCOUNT", "CAPABILITY/SET XFERCOUNT UINT16 0xa"}},
        {"source refuses its own value", 4, -1, {TWRC_CHECKSTATUS, TWRC_FAILURE}, FALSE, -1,
         {"CAPABILITY/SET XFERCOUNT INT16 0xffff -> CHECKSTATUS", "STATUS/GET",
          "CAPABILITY/GET XFERCOUNT", "CAPABILITY/SET XFERCOUNT -> FAILURE", "STATUS/GET"}},
        {"refused", 4, 5, {TWRC_FAILURE}, FALSE, -1,
         {"CAPABILITY/SET XFERCOUNT -> FAILURE", "STATUS/GET"}},
        {"source not open", 3, 5, {}, FALSE, -1, {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Bench bench;
        ASSERT_TRUE(bench.Reach(window, c.state));
        // The queue answers successive SET XFERCOUNT calls in order; in "source refuses its own
        // value" the FAILURE meets the second SET.
        bench.fake.forced["CAPABILITY/SET XFERCOUNT"] = c.answers;
        // The value the fake takes when a SET is answered with CHECKSTATUS.
        bench.fake.checkStatusValues[CAP_XFERCOUNT] = 10;
        EXPECT_EQ(bench.session->SetTransferCount(c.count), c.result);
        EXPECT_EQ(bench.session->m_transferCount, c.stored);
        EXPECT_EQ(bench.fake.log, c.log);
        EXPECT_EQ(bench.fake.violations, Lines{});
        // GlobalSize gives 0 for a handle whose block has been freed, so every container the
        // session sent must be gone.
        for (HGLOBAL container : bench.fake.containersSent)
            EXPECT_EQ(GlobalSize(container), 0u) << "container not freed";
    }
}

TEST_F(TwainSession, SingleSettings)
{
    struct Case {
        const char* name;
        int state;
        std::function<BOOL(CTwain&)> op;
        std::map<std::string, std::deque<TW_UINT16>> answers;
        BOOL result;
        Lines calls;
    };
    // The logged values show truncation to 16 bits: 0x10002 goes as 0x2, 300.7 as 300 (0x12c),
    // 65536 + 150.9 as 150 (0x96), and 200 as 0xc8.
    const Case cases[] = {
        {"feeder on", 4, [](CTwain& s) { return s.SetFeederEnabled(TRUE); }, {}, TRUE,
         {"CAPABILITY/SET FEEDERENABLED BOOL 0x1"}},
        {"feeder takes the value passed", 4, [](CTwain& s) { return s.SetFeederEnabled(-1); },
         {}, TRUE, {"CAPABILITY/SET FEEDERENABLED BOOL 0xffffffff"}},
        {"auto feed off", 4, [](CTwain& s) { return s.SetAutoFeed(FALSE); }, {}, TRUE,
         {"CAPABILITY/SET AUTOFEED BOOL 0x0"}},
        {"duplex on", 4, [](CTwain& s) { return s.SetDuplexEnabled(TRUE); }, {}, TRUE,
         {"CAPABILITY/SET DUPLEXENABLED BOOL 0x1"}},
        {"indicators shown as 1", 4, [](CTwain& s) { return s.SetIndicators(5); }, {}, TRUE,
         {"CAPABILITY/SET INDICATORS BOOL 0x1"}},
        {"indicators hidden", 4, [](CTwain& s) { return s.SetIndicators(0); }, {}, TRUE,
         {"CAPABILITY/SET INDICATORS BOOL 0x0"}},
        {"pixel type keeps 16 bits", 4, [](CTwain& s) { return s.SetPixelType(0x10002); }, {},
         TRUE, {"CAPABILITY/SET PIXELTYPE UINT16 0x2"}},
        {"pixel type refused", 4, [](CTwain& s) { return s.SetPixelType(2); },
         {{"CAPABILITY/SET PIXELTYPE", {TWRC_FAILURE}}}, FALSE,
         {"CAPABILITY/SET PIXELTYPE -> FAILURE"}},
        {"resolution goes truncated as UINT16, Y first", 4,
         [](CTwain& s) { return s.SetScanResolution(300.7); }, {}, TRUE,
         {"CAPABILITY/SET YRESOLUTION UINT16 0x12c", "CAPABILITY/SET XRESOLUTION UINT16 0x12c"}},
        {"resolution keeps the low 16 bits", 4,
         [](CTwain& s) { return s.SetScanResolution(65536 + 150.9); }, {}, TRUE,
         {"CAPABILITY/SET YRESOLUTION UINT16 0x96", "CAPABILITY/SET XRESOLUTION UINT16 0x96"}},
        {"resolution: a refused Y does not decide", 4,
         [](CTwain& s) { return s.SetScanResolution(200); },
         {{"CAPABILITY/SET YRESOLUTION", {TWRC_FAILURE}}}, TRUE,
         {"CAPABILITY/SET YRESOLUTION -> FAILURE", "CAPABILITY/SET XRESOLUTION UINT16 0xc8"}},
        {"resolution: a refused X does", 4, [](CTwain& s) { return s.SetScanResolution(200); },
         {{"CAPABILITY/SET XRESOLUTION", {TWRC_FAILURE}}}, FALSE,
         {"CAPABILITY/SET YRESOLUTION UINT16 0xc8", "CAPABILITY/SET XRESOLUTION -> FAILURE"}},
        {"source not open", 3, [](CTwain& s) { return s.SetDuplexEnabled(TRUE); }, {}, FALSE, {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Bench bench;
        ASSERT_TRUE(bench.Reach(window, c.state));
        bench.fake.forced = c.answers;
        EXPECT_EQ(c.op(*bench.session), c.result);
        // Calls hides the STATUS/GET after each refusal, so the tables list only the capability
        // triplets.
        EXPECT_EQ(bench.fake.Calls(), c.calls);
        EXPECT_EQ(bench.fake.violations, Lines{});
        for (HGLOBAL container : bench.fake.containersSent)
            EXPECT_EQ(GlobalSize(container), 0u) << "container not freed";
    }
}

TEST_F(TwainSession, ImageLayout)
{
    struct Case {
        const char* name;
        int state;
        bool get;
        TW_UINT16 answer;
        BOOL result;
        double frame[4];  // what GetImageFrame reports
        Lines calls;
    };
    // The layout in the fake runs from 0.5, 1 to 8.5, 11, so GetImageFrame reports 8.5 - 0.5 = 8
    // and 11 - 1 = 10 as the last two values. SetImageFrame(0.5, 1, 8, 10) is sent back as the
    // frame 0.5,1,8.5,11.
    const Case cases[] = {
        {"set on an open source", 4, false, TWRC_SUCCESS, TRUE, {},
         {"IMAGELAYOUT/SET 0.5,1,8.5,11"}},
        {"set while enabled", 5, false, TWRC_SUCCESS, FALSE, {}, {}},
        {"set without an open source", 3, false, TWRC_SUCCESS, FALSE, {}, {}},
        {"get", 4, true, TWRC_SUCCESS, TRUE, {0.5, 1, 8, 10}, {"IMAGELAYOUT/GET"}},
        {"get refused", 4, true, TWRC_FAILURE, FALSE, {0, 0, 0, 0},
         {"IMAGELAYOUT/GET -> FAILURE"}},
        {"get without an open source", 3, true, TWRC_SUCCESS, FALSE, {0, 0, 0, 0}, {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Bench bench;
        ASSERT_TRUE(bench.Reach(window, c.state));
        // Set in every case but met only by the GET cases.
        bench.fake.forced["IMAGELAYOUT/GET"] = {c.answer};
        bench.fake.layout.Frame = {CTwain::DoubleToFix32(0.5), CTwain::DoubleToFix32(1),
                                   CTwain::DoubleToFix32(8.5), CTwain::DoubleToFix32(11)};
        if (c.get) {
            // 99 shows whether the session writes the outputs; the failing cases expect zeros.
            double out[4] = {99, 99, 99, 99};
            EXPECT_EQ(bench.session->GetImageFrame(&out[0], &out[1], &out[2], &out[3]), c.result);
            for (int i = 0; i < 4; ++i)
                EXPECT_EQ(out[i], c.frame[i]) << i;
        } else {
            EXPECT_EQ(bench.session->SetImageFrame(0.5, 1, 8, 10), c.result);
        }
        EXPECT_EQ(bench.fake.Calls(), c.calls);
        EXPECT_EQ(bench.fake.violations, Lines{});
    }
}

TEST_F(TwainSession, FailedCallsReadTheStatus)
{
    struct Case {
        TW_UINT16 answer;
        Lines log;
    };
    // Every answer other than success, CANCEL included, is followed by a status query;
    // TWRC_DATANOTAVAILABLE has no name in the fake and logs as "rc9".
    const Case cases[] = {
        {TWRC_SUCCESS, {"IMAGELAYOUT/GET"}},
        {TWRC_FAILURE, {"IMAGELAYOUT/GET -> FAILURE", "STATUS/GET"}},
        {TWRC_CANCEL, {"IMAGELAYOUT/GET -> CANCEL", "STATUS/GET"}},
        {TWRC_DATANOTAVAILABLE, {"IMAGELAYOUT/GET -> rc9", "STATUS/GET"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.answer);
        Bench bench;
        ASSERT_TRUE(bench.Reach(window, 4));
        bench.fake.forced["IMAGELAYOUT/GET"] = {c.answer};
        bench.fake.conditionCode = TWCC_BADVALUE;
        // 0xEEEE shows that a successful call leaves the stored status untouched.
        bench.session->m_status.ConditionCode = 0xEEEE;
        double l, t, w, h;
        EXPECT_EQ(bench.session->GetImageFrame(&l, &t, &w, &h), c.answer == TWRC_SUCCESS);
        EXPECT_EQ(bench.session->m_returnCode, c.answer);
        EXPECT_EQ(bench.fake.log, c.log);
        EXPECT_EQ(bench.session->m_status.ConditionCode,
                  c.answer == TWRC_SUCCESS ? 0xEEEE : TWCC_BADVALUE);
    }
}

TEST_F(TwainSession, AcquiringImages)
{
    struct Case {
        const char* name;
        int state;
        std::function<void(Bench&)> script;
        BOOL result;
        Lines calls;
        BOOL enabled;
        BOOL modal;
    };
    const Case cases[] = {
        {"first acquisition after a selection", 4, [](Bench&) {}, TRUE,
         {"slot DisableDataSource", "IDENTITY/CLOSEDS B", "slot OpenDataSource",
          "IDENTITY/OPENDS B", "CAPABILITY/SET XFERCOUNT INT16 0xffff", "hook ApplyScanSettings",
          "USERINTERFACE/ENABLEDS ui=0"},
         TRUE, FALSE},
        {"second acquisition on an enabled source", 5, [](Bench&) {}, TRUE,
         {"slot DisableDataSource", "USERINTERFACE/DISABLEDS", "IDENTITY/CLOSEDS B",
          "slot OpenDataSource", "IDENTITY/OPENDS B", "CAPABILITY/SET XFERCOUNT INT16 0xffff",
          "hook ApplyScanSettings", "USERINTERFACE/ENABLEDS ui=0"},
         TRUE, FALSE},
        {"nothing selected: the manager's default source", 3, [](Bench&) {}, TRUE,
         {"slot OpenDataSource", "IDENTITY/OPENDS A", "CAPABILITY/SET XFERCOUNT INT16 0xffff",
          "hook ApplyScanSettings", "USERINTERFACE/ENABLEDS ui=0"},
         TRUE, FALSE},
        {"with the source's user interface, modal", 4,
         [](Bench& b) {
             b.session->SetShowUI(TRUE);
             b.fake.modalAnswer = TRUE;
         },
         TRUE,
         {"slot DisableDataSource", "IDENTITY/CLOSEDS B", "slot OpenDataSource",
          "IDENTITY/OPENDS B", "CAPABILITY/SET XFERCOUNT INT16 0xffff", "hook ApplyScanSettings",
          "USERINTERFACE/ENABLEDS ui=1"},
         TRUE, TRUE},
        {"reopening refused", 4, [](Bench& b) { b.fake.forced["IDENTITY/OPENDS"] = {TWRC_FAILURE}; },
         FALSE,
         {"slot DisableDataSource", "IDENTITY/CLOSEDS B", "slot OpenDataSource",
          "IDENTITY/OPENDS B -> FAILURE"},
         FALSE, TRUE},
        {"transfer count refused", 4,
         [](Bench& b) { b.fake.forced["CAPABILITY/SET XFERCOUNT"] = {TWRC_FAILURE}; }, FALSE,
         {"slot DisableDataSource", "IDENTITY/CLOSEDS B", "slot OpenDataSource",
          "IDENTITY/OPENDS B", "CAPABILITY/SET XFERCOUNT -> FAILURE"},
         FALSE, TRUE},
        {"owner's settings answer 0", 4, [](Bench& b) { b.session->applyResult = 0; }, FALSE,
         {"slot DisableDataSource", "IDENTITY/CLOSEDS B", "slot OpenDataSource",
          "IDENTITY/OPENDS B", "CAPABILITY/SET XFERCOUNT INT16 0xffff", "hook ApplyScanSettings"},
         FALSE, TRUE},
        {"owner's settings answer -2", 4, [](Bench& b) { b.session->applyResult = -2; }, TRUE,
         {"slot DisableDataSource", "IDENTITY/CLOSEDS B", "slot OpenDataSource",
          "IDENTITY/OPENDS B", "CAPABILITY/SET XFERCOUNT INT16 0xffff", "hook ApplyScanSettings",
          "USERINTERFACE/ENABLEDS ui=0"},
         TRUE, FALSE},
        {"enable refused", 4,
         [](Bench& b) {
             b.fake.forced["USERINTERFACE/ENABLEDS"] = {TWRC_FAILURE};
             // Preset to FALSE, so the expected TRUE must come from the refused acquisition
             // itself.
             b.session->m_modalUI = FALSE;
         },
         FALSE,
         {"slot DisableDataSource", "IDENTITY/CLOSEDS B", "slot OpenDataSource",
          "IDENTITY/OPENDS B", "CAPABILITY/SET XFERCOUNT INT16 0xffff", "hook ApplyScanSettings",
          "USERINTERFACE/ENABLEDS -> FAILURE"},
         FALSE, TRUE},
        // The source could not hide its interface and shows it: it is enabled all the same.
        {"enabled with its interface shown anyway", 4,
         [](Bench& b) { b.fake.forced["USERINTERFACE/ENABLEDS"] = {TWRC_CHECKSTATUS}; }, TRUE,
         {"slot DisableDataSource", "IDENTITY/CLOSEDS B", "slot OpenDataSource",
          "IDENTITY/OPENDS B", "CAPABILITY/SET XFERCOUNT INT16 0xffff", "hook ApplyScanSettings",
          "USERINTERFACE/ENABLEDS ui=0 -> CHECKSTATUS"},
         TRUE, FALSE},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Bench bench;
        ASSERT_TRUE(bench.Reach(window, c.state));
        c.script(bench);
        EXPECT_EQ(bench.session->AcquireImages(-1), c.result);
        EXPECT_EQ(bench.fake.Calls(), c.calls);
        EXPECT_EQ(bench.session->IsSourceEnabled(), c.enabled);
        EXPECT_EQ(bench.session->m_modalUI, c.modal);
        EXPECT_EQ(bench.fake.violations, Lines{});
        if (c.enabled) {
            // An enabled source must have received the session's window as parent and the stored
            // count of -1.
            EXPECT_EQ(bench.fake.enableParent, window);
            EXPECT_EQ(bench.session->m_transferCount, -1);
        }
    }
}

TEST_F(TwainSession, TransferLoop)
{
    // Each case starts from this event and, except where page 1 fails, from the same first page.
    const char* ready = "EVENT/PROCESSEVENT XFERREADY -> DSEVENT";
    const Lines page1 = {"IMAGEINFO/GET", "IMAGENATIVEXFER/GET page=1 -> XFERDONE",
                         "hook OnImageReady page=1", "PENDINGXFERS/ENDXFER count=2"};
    // Concatenates line lists in order to build the expected log.
    auto join = [](std::initializer_list<Lines> parts) {
        Lines all;
        for (const Lines& p : parts)
            all.insert(all.end(), p.begin(), p.end());
        return all;
    };
    struct Case {
        const char* name;
        std::map<int, FakeManager::Outcome> outcomes;
        bool infoFails;
        std::map<int, int> decisions;
        Lines calls;
        BOOL failed;
        // Optional tail fields; most cases force nothing and end with "B" in state 5.
        std::map<std::string, std::deque<TW_UINT16>> answers = {};
        // A refused MSG_ENDXFER after a transfer leaves the source in state 7.
        int sourceState = 5;
    };
    const Case cases[] = {
        {"three pages", {}, false, {},
         join({{ready}, page1,
               {"IMAGEINFO/GET", "IMAGENATIVEXFER/GET page=2 -> XFERDONE",
                "hook OnImageReady page=2", "PENDINGXFERS/ENDXFER count=1", "IMAGEINFO/GET",
                "IMAGENATIVEXFER/GET page=3 -> XFERDONE", "hook OnImageReady page=3",
                "PENDINGXFERS/ENDXFER count=0", "hook OnTransfersFinished"}}),
         FALSE},
        {"failure at page 2", {{2, FakeManager::kFailure}}, false, {},
         join({{ready}, page1,
               {"IMAGEINFO/GET", "IMAGENATIVEXFER/GET page=2 -> FAILURE", "PENDINGXFERS/RESET",
                "hook OnTransferFailed", "hook OnTransfersFinished"}}),
         TRUE},
        {"failure at page 1", {{1, FakeManager::kFailure}}, false, {},
         {ready, "IMAGEINFO/GET", "IMAGENATIVEXFER/GET page=1 -> FAILURE", "PENDINGXFERS/RESET",
          "hook OnTransferFailed", "hook OnTransfersFinished"},
         TRUE},
        // A cancelled transfer is in state 7: it ends first, and what remains is reset.
        {"cancel at page 2", {{2, FakeManager::kCancel}}, false, {},
         join({{ready}, page1,
               {"IMAGEINFO/GET", "IMAGENATIVEXFER/GET page=2 -> CANCEL",
                "PENDINGXFERS/ENDXFER count=1", "PENDINGXFERS/RESET",
                "hook OnTransfersFinished"}}),
         FALSE},
        {"cancel at the last page", {{3, FakeManager::kCancel}}, false, {},
         join({{ready}, page1,
               {"IMAGEINFO/GET", "IMAGENATIVEXFER/GET page=2 -> XFERDONE",
                "hook OnImageReady page=2", "PENDINGXFERS/ENDXFER count=1", "IMAGEINFO/GET",
                "IMAGENATIVEXFER/GET page=3 -> CANCEL", "PENDINGXFERS/ENDXFER count=0",
                "hook OnTransfersFinished"}}),
         FALSE},
        {"image information keeps failing", {}, true, {},
         {ready, "IMAGEINFO/GET -> FAILURE", "PENDINGXFERS/RESET", "hook OnTransferFailed",
          "hook OnTransfersFinished"},
         TRUE},
        {"owner skips page 2", {}, false, {{2, 1}},
         join({{ready}, page1,
               {"IMAGEINFO/GET", "PENDINGXFERS/ENDXFER count=1", "IMAGEINFO/GET",
                "IMAGENATIVEXFER/GET page=3 -> XFERDONE", "hook OnImageReady page=3",
                "PENDINGXFERS/ENDXFER count=0", "hook OnTransfersFinished"}}),
         FALSE},
        {"owner cancels at page 2", {}, false, {{2, 2}},
         join({{ready}, page1,
               {"IMAGEINFO/GET", "PENDINGXFERS/RESET", "hook OnTransfersFinished"}}),
         FALSE},
        {"end of transfer refused at page 2", {}, false, {},
         join({{ready}, page1,
               {"IMAGEINFO/GET", "IMAGENATIVEXFER/GET page=2 -> XFERDONE", "hook OnImageReady page=2",
                "PENDINGXFERS/ENDXFER -> FAILURE", "hook OnTransferFailed", "hook OnTransfersFinished"}}),
         TRUE, {{"PENDINGXFERS/ENDXFER", {TWRC_SUCCESS, TWRC_FAILURE}}}, 7},
        {"end of a skipped image refused", {}, false, {{1, 1}},
         {ready, "IMAGEINFO/GET", "PENDINGXFERS/ENDXFER -> FAILURE", "PENDINGXFERS/RESET",
          "hook OnTransferFailed", "hook OnTransfersFinished"},
         TRUE, {{"PENDINGXFERS/ENDXFER", {TWRC_FAILURE}}}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Bench bench;
        ASSERT_TRUE(bench.Reach(window, 5));
        // Three pages pending once XFERREADY arrives.
        bench.fake.pages = 3;
        bench.fake.outcomes = c.outcomes;
        bench.fake.infoFails = c.infoFails;
        bench.fake.events = {{TWRC_DSEVENT, MSG_XFERREADY}};
        // In "end of transfer refused at page 2", the first ENDXFER succeeds and the second fails;
        // a forced error changes no state, so "B" stays in 7.
        bench.fake.forced = c.answers;
        bench.session->decisions = c.decisions;
        // Preset to the opposite of the expected value, so the assertion sees the loop set it.
        bench.session->m_transferFailed = !c.failed;

        // One filtered message that the fake answers with XFERREADY drives the whole batch before
        // FilterMessage returns.
        EXPECT_TRUE(bench.session->FilterMessage(Message()));
        EXPECT_EQ(bench.fake.Calls(), c.calls);
        EXPECT_EQ(bench.session->m_transferFailed, c.failed);
        EXPECT_EQ(bench.fake.violations, Lines{});
        // The loop leaves the source enabled.
        EXPECT_EQ(bench.fake.StateOf("B"), c.sourceState);
        EXPECT_TRUE(bench.session->IsSourceEnabled());
    }
}

// An owner's hook that chooses, opens, closes or acquires inside the loop is refused
// without a triplet; the batch ends as usual and the session acquires again afterwards.
TEST_F(TwainSession, SourceOperationsAreRefusedInsideTheTransferLoop)
{
    const std::pair<const char*, std::function<BOOL(ScriptedSession&)>> operations[] = {
        {"AcquireImages", [](ScriptedSession& s) { return s.AcquireImages(-1); }},
        {"OpenDataSource", [](ScriptedSession& s) { return s.OpenDataSource(); }},
        {"ChooseSourceDialog", [](ScriptedSession& s) { return s.ChooseSourceDialog(); }},
        {"SelectSourceAt", [](ScriptedSession& s) { return s.SelectSourceAt(0); }},
        {"CloseDataSource", [](ScriptedSession& s) {
             s.CloseDataSource();
             // CloseDataSource gives no result, so success is judged by whether the source is
             // still enabled.
             return s.IsSourceEnabled() ? FALSE : TRUE;
         }},
    };
    for (const auto& operation : operations) {
        SCOPED_TRACE(operation.first);
        Bench bench;
        ASSERT_TRUE(bench.Reach(window, 5));
        // Two pages, so each operation is tried twice inside the loop and must fail both times.
        bench.fake.pages = 2;
        bench.fake.events = {{TWRC_DSEVENT, MSG_XFERREADY}};
        std::vector<BOOL> results;
        bench.session->duringImage = [&](ScriptedSession& s) {
            EXPECT_TRUE(s.IsInTransferLoop());
            results.push_back(operation.second(s));
        };
        EXPECT_TRUE(bench.session->FilterMessage(Message()));
        EXPECT_EQ(results, (std::vector<BOOL>{FALSE, FALSE}));
        // The owner's OpenDataSource slot logs itself before the session refuses.
        Lines calls = bench.fake.Calls();
        // Only the OpenDataSource case logs this slot line, so it is removed to let every case
        // share one expected log.
        calls.erase(std::remove(calls.begin(), calls.end(), "slot OpenDataSource"), calls.end());
        EXPECT_EQ(calls,
                  (Lines{"EVENT/PROCESSEVENT XFERREADY -> DSEVENT", "IMAGEINFO/GET",
                         "IMAGENATIVEXFER/GET page=1 -> XFERDONE", "hook OnImageReady page=1",
                         "PENDINGXFERS/ENDXFER count=1", "IMAGEINFO/GET",
                         "IMAGENATIVEXFER/GET page=2 -> XFERDONE", "hook OnImageReady page=2",
                         "PENDINGXFERS/ENDXFER count=0", "hook OnTransfersFinished"}));
        EXPECT_EQ(bench.fake.violations, Lines{});
        EXPECT_FALSE(bench.session->IsInTransferLoop());
        // The selection made by Reach, index 1 ("B"), survives the refused operations.
        EXPECT_EQ(bench.session->m_sourceIndex, 1);
        EXPECT_EQ(bench.fake.StateOf("B"), 5);
        EXPECT_TRUE(bench.session->AcquireImages(-1));
        EXPECT_EQ(bench.fake.StateOf("B"), 5);
        EXPECT_EQ(bench.fake.violations, Lines{});
    }
}

// Count -1 at MSG_ENDXFER means another image follows, whatever the feeder says; the batch
// ends at Count 0 without a question to the source. A source that never says 0 is stopped
// at the bound, and the batch counts as failed.
TEST_F(TwainSession, BatchesWithoutACount)
{
    const char* ready = "EVENT/PROCESSEVENT XFERREADY -> DSEVENT";
    // Lines for one transferred page whose ENDXFER reports the given count text.
    auto page = [](int k, const char* count) {
        return Lines{"IMAGEINFO/GET", "IMAGENATIVEXFER/GET page=" + std::to_string(k) + " -> XFERDONE",
                     "hook OnImageReady page=" + std::to_string(k), std::string("PENDINGXFERS/ENDXFER count=") + count};
    };
    auto join = [](std::initializer_list<Lines> parts) {
        Lines all;
        for (const Lines& p : parts)
            all.insert(all.end(), p.begin(), p.end());
        return all;
    };
    const Lines finished = {"hook OnTransfersFinished"};
    struct Case {
        const char* name;
        BOOL feeder;
        TW_UINT32 feederLoaded;
        bool countUnknown;
        Lines calls;
    };
    const Case cases[] = {
        {"flatbed: -1 until the last image, then 0", FALSE, 0, true,
         join({{ready}, page(1, "-1"), page(2, "-1"), page(3, "0"), finished})},
        {"feeder reads empty before the last image", TRUE, 0, true,
         join({{ready}, page(1, "-1"), page(2, "-1"), page(3, "0"), finished})},
        {"feeder loaded", TRUE, 1, true, join({{ready}, page(1, "-1"), page(2, "-1"), page(3, "0"), finished})},
        {"counts reported", TRUE, 1, false, join({{ready}, page(1, "2"), page(2, "1"), page(3, "0"), finished})},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Bench bench;
        // Set before Reach, so ApplyScanSettings turns the feeder on in state 4 during the bench's
        // acquisition.
        bench.session->feeder = c.feeder;
        ASSERT_TRUE(bench.Reach(window, 5));
        bench.fake.pages = 3;
        bench.fake.countUnknown = c.countUnknown;
        // No case logs a FEEDERLOADED query, so the loaded value does not alter the batch.
        bench.fake.capValues[CAP_FEEDERLOADED] = c.feederLoaded;
        bench.fake.events = {{TWRC_DSEVENT, MSG_XFERREADY}};

        EXPECT_TRUE(bench.session->FilterMessage(Message()));
        EXPECT_EQ(bench.fake.Calls(), c.calls);
        EXPECT_FALSE(bench.session->m_transferFailed);
        EXPECT_EQ(bench.fake.StateOf("B"), 5);
        EXPECT_EQ(bench.fake.violations, Lines{});
    }

    // A source that never runs out: the bound ends the batch, reported as failed.
    Bench bench;
    ASSERT_TRUE(bench.Reach(window, 5));
    bench.fake.pages = 3;
    // With endless set the pending count never falls, so every ENDXFER reports -1.
    bench.fake.endless = true;
    bench.fake.events = {{TWRC_DSEVENT, MSG_XFERREADY}};
    EXPECT_TRUE(bench.session->FilterMessage(Message()));
    const Lines calls = bench.fake.Calls();
    int images = 0;
    // Counts the OnImageReady lines to find how many images the batch took.
    for (const std::string& line : calls)
        images += line.compare(0, 17, "hook OnImageReady") == 0;
    EXPECT_EQ(images, CTwain::kMaxImagesPerBatch);
    // The last five lines show the final image, its ENDXFER with -1, and the reset that ends the
    // batch.
    const Lines tail(calls.end() - 5, calls.end());
    EXPECT_EQ(tail, (Lines{"hook OnImageReady page=" + std::to_string(CTwain::kMaxImagesPerBatch),
                           "PENDINGXFERS/ENDXFER count=-1", "PENDINGXFERS/RESET", "hook OnTransferFailed",
                           "hook OnTransfersFinished"}));
    EXPECT_TRUE(bench.session->m_transferFailed);
    EXPECT_EQ(bench.fake.StateOf("B"), 5);
    EXPECT_EQ(bench.fake.violations, Lines{});
}

// A WM_QUIT waiting in the thread's queue ends the batch after the image just taken; the
// quit stays queued for the owner's message loop.
TEST_F(TwainSession, QuitEndsABatchBetweenTwoImages)
{
    Bench bench;
    ASSERT_TRUE(bench.Reach(window, 5));
    bench.fake.pages = 3;
    bench.fake.events = {{TWRC_DSEVENT, MSG_XFERREADY}};
    // The quit is posted to the test thread's queue before the batch starts.
    PostMessageA(window, WM_QUIT, 0, 0);
    EXPECT_TRUE(bench.session->FilterMessage(Message()));
    MSG quit;
    // A PeekMessage with no window filter removes the quit only if it is still queued.
    EXPECT_TRUE(PeekMessageA(&quit, NULL, WM_QUIT, WM_QUIT, PM_REMOVE)) << "the quit was taken";
    EXPECT_EQ(bench.fake.Calls(),
              (Lines{"EVENT/PROCESSEVENT XFERREADY -> DSEVENT", "IMAGEINFO/GET", "IMAGENATIVEXFER/GET page=1 -> XFERDONE",
                     "hook OnImageReady page=1", "PENDINGXFERS/ENDXFER count=2", "PENDINGXFERS/RESET",
                     "hook OnTransfersFinished"}));
    EXPECT_FALSE(bench.session->m_transferFailed);
    EXPECT_EQ(bench.fake.StateOf("B"), 5);
    EXPECT_EQ(bench.fake.violations, Lines{});
}

// The current value of each container the standard defines; an array has none.
TEST_F(TwainSession, ReadingACapabilityValue)
{
    // Copies a structure's raw bytes to serve as a scripted container.
    auto bytes = [](const void* data, size_t size) {
        const TW_UINT8* p = static_cast<const TW_UINT8*>(data);
        return std::vector<TW_UINT8>(p, p + size);
    };
    // INT16 with all 16 bits set must read as -1.
    TW_ONEVALUE negative = {TWTY_INT16, 0xFFFF};
    // In the one-value field the whole part 0x12c = 300 sits in the low 16 bits and the fraction
    // 0x8000 in the high 16 bits; the reported value is the whole part, 300.
    TW_ONEVALUE fix = {TWTY_FIX32, 0x8000012C};  // 300.5
    // Fields in order are ItemType, minimum, maximum, step, default and current, so the current
    // value is 250.
    TW_RANGE range = {TWTY_UINT16, 50, 600, 50, 100, 250};
#pragma pack(push, 2)
    // Packed to 2 like the TWAIN structures, so items start where ItemList does, as the
    // static_assert checks.
    struct Enumeration {
        TW_UINT16 ItemType;
        TW_UINT32 NumItems, CurrentIndex, DefaultIndex;
        TW_UINT16 items[3];
    };
#pragma pack(pop)
    static_assert(offsetof(Enumeration, items) == offsetof(TW_ENUMERATION, ItemList), "enumeration layout");
    // Current index 2 picks items[2] = 300; index 3 lies past three items; 40 items do not fit in
    // a block holding three.
    Enumeration enumeration = {TWTY_UINT16, 3, 2, 0, {75, 150, 300}};
    Enumeration badIndex = {TWTY_UINT16, 3, 3, 0, {75, 150, 300}};
    Enumeration tooFew = {TWTY_UINT16, 40, 1, 0, {75, 150, 300}};
    // An array has no current value, so the query must fail.
    TW_ARRAY array = {TWTY_UINT16, 1, {0}};
    struct Case {
        const char* name;
        FakeManager::CapReply reply;
        BOOL result;
        int value;
    };
    const Case cases[] = {
        {"one value, signed", {TWON_ONEVALUE, bytes(&negative, sizeof(negative))}, TRUE, -1},
        {"one value, fixed point", {TWON_ONEVALUE, bytes(&fix, sizeof(fix))}, TRUE, 300},
        {"range", {TWON_RANGE, bytes(&range, sizeof(range))}, TRUE, 250},
        {"enumeration", {TWON_ENUMERATION, bytes(&enumeration, sizeof(enumeration))}, TRUE, 300},
        {"enumeration with its index outside", {TWON_ENUMERATION, bytes(&badIndex, sizeof(badIndex))}, FALSE, 7},
        {"enumeration longer than its block", {TWON_ENUMERATION, bytes(&tooFew, sizeof(tooFew))}, FALSE, 7},
        {"array", {TWON_ARRAY, bytes(&array, sizeof(array))}, FALSE, 7},
        {"one value cut short", {TWON_ONEVALUE, bytes(&negative, 4)}, FALSE, 7},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Bench bench;
        ASSERT_TRUE(bench.Reach(window, 4));
        bench.fake.capReplies[ICAP_XRESOLUTION] = c.reply;
        // 7 shows that a failed query leaves the output as it was.
        int value = 7;
        EXPECT_EQ(bench.session->QueryCapabilityValue(ICAP_XRESOLUTION, &value), c.result);
        EXPECT_EQ(value, c.value);
    }
}

TEST_F(TwainSession, SourceEvents)
{
    struct Case {
        const char* name;
        int state;
        std::pair<TW_UINT16, TW_UINT16> event;
        BOOL mayClose;
        BOOL consumed;
        Lines calls;
        BOOL open;
        BOOL enabled;
    };
    const Case cases[] = {
        {"a message the source does not claim", 5, {TWRC_NOTDSEVENT, MSG_NULL}, TRUE, FALSE,
         {"EVENT/PROCESSEVENT -> NOTDSEVENT"}, TRUE, TRUE},
        {"a message the source consumes", 5, {TWRC_DSEVENT, MSG_NULL}, TRUE, TRUE,
         {"EVENT/PROCESSEVENT -> DSEVENT"}, TRUE, TRUE},
        {"close request granted", 5, {TWRC_DSEVENT, MSG_CLOSEDSREQ}, TRUE, TRUE,
         {"EVENT/PROCESSEVENT CLOSEDSREQ -> DSEVENT", "hook MayCloseSource",
          "slot DisableDataSource", "USERINTERFACE/DISABLEDS", "IDENTITY/CLOSEDS B"},
         FALSE, FALSE},
        {"close request declined", 5, {TWRC_DSEVENT, MSG_CLOSEDSREQ}, FALSE, TRUE,
         {"EVENT/PROCESSEVENT CLOSEDSREQ -> DSEVENT", "hook MayCloseSource"}, TRUE, TRUE},
        {"source not enabled", 4, {TWRC_DSEVENT, MSG_XFERREADY}, TRUE, FALSE, {}, TRUE, FALSE},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Bench bench;
        ASSERT_TRUE(bench.Reach(window, c.state));
        bench.fake.events = {c.event};
        bench.session->mayClose = c.mayClose;
        // The event call keeps neither its return code nor a status.
        bench.session->m_returnCode = 0xEEEE;
        bench.session->m_status.ConditionCode = 0xEEEE;

        EXPECT_EQ(bench.session->FilterMessage(Message()), c.consumed);
        EXPECT_EQ(bench.fake.log, c.calls);
        EXPECT_EQ(bench.session->IsSourceOpen(), c.open);
        EXPECT_EQ(bench.session->IsSourceEnabled(), c.enabled);
        EXPECT_EQ(bench.fake.violations, Lines{});
        EXPECT_EQ(bench.session->m_status.ConditionCode, 0xEEEE);
        // In the single-call cases the return code must be left alone and the fake must have
        // received the message passed to FilterMessage.
        if (c.calls.size() == 1) {
            EXPECT_EQ(bench.session->m_returnCode, 0xEEEE);
            MSG sent = Message();
            EXPECT_EQ(bench.fake.lastEventMessage.hwnd, sent.hwnd);
            EXPECT_EQ(bench.fake.lastEventMessage.message, sent.message);
            EXPECT_EQ(bench.fake.lastEventMessage.wParam, sent.wParam);
        }
    }
}

TEST_F(TwainSession, EndingTheSessionClosesWhatIsOpen)
{
    struct Case {
        int state;
        Lines calls;
    };
    const Case cases[] = {
        {3, {"PARENT/CLOSEDSM"}},
        {4, {"IDENTITY/CLOSEDS B", "PARENT/CLOSEDSM"}},
        {5, {"USERINTERFACE/DISABLEDS", "IDENTITY/CLOSEDS B", "PARENT/CLOSEDSM"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.state);
        Bench bench;
        ASSERT_TRUE(bench.Reach(window, c.state));
        // Destroying the session must close whatever is open, from the innermost state outward,
        // before the manager.
        bench.session.reset();
        EXPECT_EQ(bench.fake.log, c.calls);
        EXPECT_EQ(bench.fake.violations, Lines{});
    }

    Bench bench;
    ASSERT_TRUE(bench.Reach(window, 5));
    // After unloading, the log is cleared so only the attempt to acquire is checked: the slot runs
    // but no triplet is sent.
    bench.session->UnloadSourceManager();
    EXPECT_FALSE(bench.session->IsManagerLoaded());
    bench.fake.log.clear();
    EXPECT_FALSE(bench.session->AcquireImages(-1));
    EXPECT_EQ(bench.fake.log, Lines{"slot OpenDataSource"});
}

}  // namespace
