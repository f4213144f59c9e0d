// The trace a user can send us, read as a debug viewer reads it: every TWAIN call of an
// acquisition in its order, with the return codes the source gave (its own log is the
// reference) and the condition code of a refused call; every bridge record on both sides;
// a record from a window that is not the bridge's; and the cause of a failed save.
#include "DebugOutputReader.h"
#include "ScanSession.h"

#include <algorithm>
#include <cstdio>
#include <cstring>

namespace {

// The reader is made before the control, so the control's first calls are read too.
class CReaderBeforeControl
{
protected:
    CDebugOutputReader reader;
};

// "DG_CONTROL/DAT_CAPABILITY/MSG_SET CAP_XFERCOUNT -> TWRC_SUCCESS" split at the arrow.
struct TraceCall
{
    std::string call;
    std::string triplet;
    std::string outcome;
};

// The texts after "scanner: <module>: " of one process's lines of that module.
std::vector<std::string> ModuleLines(const std::vector<std::string>& lines, const std::string& module)
{
    const std::string head = "scanner: " + module + ": ";
    std::vector<std::string> texts;
    for (const std::string& line : lines)
        if (line.compare(0, head.size(), head) == 0)
            texts.push_back(line.substr(head.size(), line.size() - head.size() - (line.back() == '\n' ? 1 : 0)));
    return texts;
}

std::vector<TraceCall> TwainCalls(const std::vector<std::string>& lines)
{
    std::vector<TraceCall> calls;
    for (const std::string& text : ModuleLines(lines, "twain")) {
        const size_t arrow = text.find(" -> ");
        if (arrow == std::string::npos)
            continue;
        TraceCall call;
        call.call = text.substr(0, arrow);
        call.triplet = call.call.substr(0, call.call.find(' '));
        call.outcome = text.substr(arrow + 4);
        calls.push_back(call);
    }
    return calls;
}

// The calls that reach the source in both readings: the manager answers the identity
// calls of its list and the parent calls itself, folds the status query into the trace
// line of the call it follows, and the trace keeps only event calls the source claims.
bool ReachesSource(const std::string& triplet)
{
    for (const char* own : {"DAT_PARENT/", "DAT_STATUS/", "DAT_EVENT/", "/MSG_GETFIRST", "/MSG_GETNEXT",
                            "/MSG_GETDEFAULT", "/MSG_USERSELECT"})
        if (triplet.find(own) != std::string::npos)
            return false;
    return true;
}

// Whether expected occurs in calls in its order (other calls may stand between).
bool InOrder(const std::vector<TraceCall>& calls, const std::vector<std::string>& expected, std::string* missing)
{
    size_t next = 0;
    for (const TraceCall& call : calls)
        if (next < expected.size() && (call.call + " -> " + call.outcome).rfind(expected[next], 0) == 0)
            ++next;
    if (next < expected.size())
        *missing = expected[next];
    return next == expected.size();
}

std::string Joined(const std::vector<TraceCall>& calls)
{
    std::string text;
    for (const TraceCall& call : calls)
        text += call.call + " -> " + call.outcome + "\n";
    return text;
}

class ScanTraceTest : public CReaderBeforeControl, public ScanSessionTest
{
protected:
    void SetUp() override
    {
        ASSERT_TRUE(reader.IsReading()) << "another reader of the debug output is running";
        ScanSessionTest::SetUp();
    }
    void TearDown() override
    {
        DisconnectBridge();
        ScanSessionTest::TearDown();
    }

    std::vector<std::string> OwnLines() const { return reader.LinesOf(::GetCurrentProcessId()); }

    // One page of Alpha scanned in process; the trace from its selection on, which the
    // source's log starts with too.
    std::vector<std::string> ScanOnePage(const std::string& configuration)
    {
        const short alpha = SourceIndex(L"Alpha");
        Configure("pages=1\n" + configuration);
        reader.Clear();
        EXPECT_EQ(Call(L"SelectImageSourceByIndex", {CVar(alpha)}).v.boolVal, VARIANT_TRUE);
        EXPECT_EQ(Call(L"Scan").v.iVal, 1);
        EXPECT_TRUE(WaitForBatch(1));
        return OwnLines();
    }
};

TEST_F(ScanTraceTest, ControlWindowOpensTheManagerInTheTrace)
{
    const std::vector<TraceCall> calls = TwainCalls(OwnLines());
    std::string missing;
    EXPECT_TRUE(InOrder(calls, {"DG_CONTROL/DAT_PARENT/MSG_OPENDSM -> TWRC_SUCCESS",
                                "DG_CONTROL/DAT_IDENTITY/MSG_GETFIRST -> TWRC_SUCCESS",
                                "DG_CONTROL/DAT_IDENTITY/MSG_GETNEXT -> TWRC_SUCCESS",
                                "DG_CONTROL/DAT_IDENTITY/MSG_GETNEXT -> TWRC_SUCCESS",
                                "DG_CONTROL/DAT_IDENTITY/MSG_GETNEXT -> TWRC_ENDOFLIST"},
                        &missing))
        << "missing " << missing << " in\n"
        << Joined(calls);
}

TEST_F(ScanTraceTest, OnePageAcquisitionLeavesEveryTripletInOrder)
{
    const std::vector<TraceCall> calls = TwainCalls(ScanOnePage(""));
    std::printf("the trace of a one-page scan:\n%s", Joined(calls).c_str());
    std::string missing;
    EXPECT_TRUE(InOrder(calls, {"DG_CONTROL/DAT_IDENTITY/MSG_OPENDS -> TWRC_SUCCESS",
                                "DG_CONTROL/DAT_CAPABILITY/MSG_SET CAP_XFERCOUNT -> TWRC_SUCCESS",
                                "DG_CONTROL/DAT_USERINTERFACE/MSG_ENABLEDS -> TWRC_SUCCESS",
                                "DG_CONTROL/DAT_EVENT/MSG_PROCESSEVENT MSG_XFERREADY -> TWRC_DSEVENT",
                                "DG_IMAGE/DAT_IMAGEINFO/MSG_GET -> TWRC_SUCCESS",
                                "DG_IMAGE/DAT_IMAGENATIVEXFER/MSG_GET -> TWRC_XFERDONE",
                                "DG_CONTROL/DAT_PENDINGXFERS/MSG_ENDXFER -> TWRC_SUCCESS"},
                        &missing))
        << "missing " << missing << " in\n"
        << Joined(calls);

    // What the source received, in its order and with its answers, is what the trace says.
    std::vector<std::string> traced, received;
    for (const TraceCall& call : calls)
        if (ReachesSource(call.triplet))
            traced.push_back(call.triplet + " " + call.outcome.substr(0, call.outcome.find(',')));
    for (const LogRecord& record : Log())
        if (record.kind == "call" && ReachesSource(record.triplet))
            received.push_back(record.triplet + " " + record["rc"]);
    EXPECT_EQ(traced, received) << Joined(calls);
    EXPECT_GE(traced.size(), 8u);
}

TEST_F(ScanTraceTest, RefusedCallNamesItsConditionCode)
{
    const std::vector<std::string> twain = ModuleLines(ScanOnePage("reject_caps=CAP_DUPLEXENABLED\n"), "twain");
    EXPECT_EQ(std::count(twain.begin(), twain.end(),
                         "DG_CONTROL/DAT_CAPABILITY/MSG_SET CAP_DUPLEXENABLED -> TWRC_FAILURE, TWCC_BADCAP"),
              1)
        << ::testing::PrintToString(twain);
    EXPECT_EQ(Short(L"TotalPage"), 1) << "the source scans on without duplex";
}

// Both sides' lines of one session through the bridge: the control's in this process,
// the bridge program's in its own.
TEST_F(ScanTraceTest, EveryBridgeRecordIsTracedOnBothSides)
{
    ASSERT_TRUE(ConnectBridge());
    HWND bridgeWindow = ::FindWindowA(BRIDGE_WINDOW_CLASS, nullptr);
    ASSERT_NE(bridgeWindow, nullptr);
    DWORD bridgeProcess = 0;
    ::GetWindowThreadProcessId(bridgeWindow, &bridgeProcess);
    const short beta = SourceIndex(L"Beta");
    ASSERT_EQ(Call(L"SelectImageSourceByIndex", {CVar(beta)}).v.boolVal, VARIANT_TRUE);
    Configure("pages=1\n");
    ASSERT_EQ(Call(L"Scan").v.iVal, 1);
    ASSERT_TRUE(WaitForBatch(1));

    const std::vector<std::string> control = ModuleLines(OwnLines(), "bridge");
    const std::vector<std::string> bridge = ModuleLines(reader.LinesOf(bridgeProcess), "kelvane");
    const auto codes = [](const std::vector<std::string>& lines) {
        std::vector<std::string> heads;
        for (const std::string& line : lines)
            heads.push_back(line.substr(0, line.find(' ', line.find(' ') + 1)));
        return heads;
    };
    EXPECT_EQ(codes(control), (std::vector<std::string>{"sent BRIDGE_CONNECT", "received BRIDGE_SOURCES",
                                                        "sent BRIDGE_SCAN", "received BRIDGE_PAGE",
                                                        "received BRIDGE_DONE"}))
        << ::testing::PrintToString(control);
    EXPECT_EQ(codes(bridge), (std::vector<std::string>{"received BRIDGE_CONNECT", "sent BRIDGE_SOURCES",
                                                       "received BRIDGE_SCAN", "sent BRIDGE_PAGE", "sent BRIDGE_DONE"}))
        << ::testing::PrintToString(bridge);
    if (control.size() == 5 && bridge.size() == 5) {
        EXPECT_NE(control[1].find("3 sources \"Alpha\" \"Beta\" \"Gamma\""), std::string::npos) << control[1];
        EXPECT_NE(control[2].find("source " + std::to_string(beta) + ", "), std::string::npos) << control[2];
        EXPECT_EQ(control[3].substr(control[3].find(' ', 9)), bridge[3].substr(bridge[3].find(' ', 5)))
            << "the page record as sent and as received";
    }
    // The bridge's own session calls are traced in its process.
    const std::vector<TraceCall> bridgeCalls = TwainCalls(reader.LinesOf(bridgeProcess));
    std::string missing;
    EXPECT_TRUE(InOrder(bridgeCalls, {"DG_CONTROL/DAT_PARENT/MSG_OPENDSM -> TWRC_SUCCESS",
                                      "DG_CONTROL/DAT_IDENTITY/MSG_OPENDS -> TWRC_SUCCESS",
                                      "DG_IMAGE/DAT_IMAGENATIVEXFER/MSG_GET -> TWRC_XFERDONE"},
                        &missing))
        << "missing " << missing << " in\n"
        << Joined(bridgeCalls);
}

TEST_F(ScanTraceTest, RecordFromAnotherWindowIsRejectedWithOneLine)
{
    unsigned char record[BRIDGE_RECORD_SIZE];
    BridgeMessage page;
    page.code = BRIDGE_PAGE;
    page.pagePath = "C:\\page";
    ASSERT_TRUE(EncodeBridgeRecord(page, record));
    COPYDATASTRUCT data = {BRIDGE_PAGE, BRIDGE_RECORD_SIZE, record};
    HWND stranger = ::GetParent(window);
    ASSERT_NE(stranger, nullptr);
    reader.Clear();
    EXPECT_TRUE(::SendMessageA(window, WM_COPYDATA, reinterpret_cast<WPARAM>(stranger), reinterpret_cast<LPARAM>(&data)));
    PumpMessages(50);
    const std::vector<std::string> lines = ModuleLines(OwnLines(), "bridge");
    ASSERT_EQ(lines.size(), 1u) << ::testing::PrintToString(lines);
    EXPECT_EQ(lines[0].rfind("record 0x10013 rejected: window ", 0), 0u) << lines[0];
    EXPECT_NE(lines[0].find("is not the bridge's"), std::string::npos) << lines[0];
    EXPECT_EQ(Short(L"TotalPage"), 0);
}

TEST_F(ScanTraceTest, SaveIntoAMissingFolderLeavesOneLineWithTheCause)
{
    ScanOnePage("");
    ASSERT_EQ(Short(L"TotalPage"), 1);
    char temp[MAX_PATH];
    ::GetTempPathA(MAX_PATH, temp);
    const std::string folder = std::string(temp) + "no-such-folder-" + std::to_string(::GetCurrentProcessId());
    const std::wstring target(folder.begin(), folder.end());
    reader.Clear();
    EXPECT_EQ(Call(L"Save", {CVar((target + L"\\page").c_str()), CVar(L"png")}).v.iVal, 0);
    const std::vector<std::string> lines = OwnLines();
    ASSERT_EQ(lines.size(), 1u) << ::testing::PrintToString(lines);
    EXPECT_EQ(lines[0].rfind("scanner: files: cannot create \"" + folder + "\\", 0), 0u) << lines[0];
    EXPECT_NE(lines[0].find(": Win32 error 3 ("), std::string::npos) << lines[0];
}

}  // namespace
