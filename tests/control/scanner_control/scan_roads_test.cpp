// The same scan on both roads, in process and through the bridge: the settings the
// source is asked for, and the pages and events of a batch with a fault of the virtual
// scanner, followed by a scan that works.
#include "ScanSession.h"

#include <cstdio>
#include <functional>
#include <tuple>

namespace {

// The two ways a scan reaches the source: in the test's own process, or through the bridge, which
// SetUp connects before each test of that road.
enum class Road { InProcess, Bridge };

// Gives the road's prefix for test names; any road other than InProcess is named "bridge".
const char* RoadName(Road road)
{
    return road == Road::InProcess ? "in_process" : "bridge";
}

// A fixture parameterised by a road and a table row, so that Combine runs every row once on each
// road; Road() and Row() read the two halves of the tuple.
template <class Case>
class RoadTest : public ScanSessionTest, public ::testing::WithParamInterface<std::tuple<Road, Case>>
{
protected:
    void SetUp() override
    {
        ScanSessionTest::SetUp();
        // Only the bridge road connects, and a failed connection ends the test before anything is
        // scanned.
        if (Road() == Road::Bridge) {
            ASSERT_TRUE(ConnectBridge());
        }
        // Events raised while setting up or connecting are dropped, so each test's event counts
        // start at zero.
        ClearEvents();
    }
    void TearDown() override
    {
        // Runs on both roads, before the base fixture's own teardown.
        DisconnectBridge();
        ScanSessionTest::TearDown();
    }
    ::Road Road() const { return std::get<0>(this->GetParam()); }
    const Case& Row() const { return std::get<1>(this->GetParam()); }
};

// Names a test as road, underscore, row name, for example "bridge_dpi_300"; googletest requires
// these names to be unique within a suite, so each row name may be used only once.
template <class Case>
std::string RoadCaseName(const ::testing::TestParamInfo<std::tuple<Road, Case>>& info)
{
    return std::string(RoadName(std::get<0>(info.param))) + "_" + std::get<1>(info.param).name;
}

// The log from the last opening of the source on: the negotiation of the scan itself
// (the bridge asks the source it selects for a layout before the scan reopens it).
std::vector<LogRecord> SinceLastOpen(const std::vector<LogRecord>& log)
{
    // The loop keeps overwriting start, so the last open wins: with opens at records 2 and 9 of a
    // 12-record log, records 9 to 11 are returned. If no open is logged, start stays 0 and the
    // whole log comes back.
    size_t start = 0;
    for (size_t i = 0; i < log.size(); ++i)
        if (log[i].Is("call DG_CONTROL/DAT_IDENTITY/MSG_OPENDS"))
            start = i;
    return std::vector<LogRecord>(log.begin() + start, log.end());
}

// The values the source was asked to set for a capability, in order.
std::vector<std::string> SetValues(const std::vector<LogRecord>& log, const std::string& cap)
{
    // Each value is written as "type value", for example "TWTY_UINT16 300". A capability set twice
    // gives two entries, and one never set gives an empty list.
    std::vector<std::string> values;
    for (const LogRecord& record : Select(log, "call DG_CONTROL/DAT_CAPABILITY/MSG_SET"))
        if (record["cap"] == cap)
            values.push_back(record["type"] + " " + record["value"]);
    return values;
}

// The frame asked for by each image-layout set, in log order; the list is empty when no layout was
// set.
std::vector<std::string> LayoutsAsked(const std::vector<LogRecord>& log)
{
    std::vector<std::string> frames;
    for (const LogRecord& record : Select(log, "call DG_IMAGE/DAT_IMAGELAYOUT/MSG_SET"))
        frames.push_back(record["asked"]);
    return frames;
}

// One negotiation row: the extra virtual-scanner config, the settings applied before the scan, the
// part of the log to read, and what that part must equal.
struct NegotiationCase
{
    const char* name;
    const char* config;
    std::function<void(ScanSessionTest&)> settings;
    std::function<std::vector<std::string>(const std::vector<LogRecord>&)> asked;
    std::vector<std::string> expected;
};

class NegotiationTest : public RoadTest<NegotiationCase>
{
public:
    // Public entry points for the row lambdas, which receive only a ScanSessionTest& and reach
    // these through As.
    void PutSetting(const wchar_t* name, const CVar& value) { Put(name, value); }
    void Area(double left, double top, double width, double height)
    {
        // Arguments are passed in the order left, top, width, height.
        Call(L"SetCaptureArea", {CVar(left), CVar(top), CVar(width), CVar(height)});
    }
};

// The downcast is valid only because every settings lambda is called from NegotiationTest's own
// test body with *this.
NegotiationTest& As(ScanSessionTest& test)
{
    return static_cast<NegotiationTest&>(test);
}

// Builds the row's log reader for one capability, keeping a copy of its name in the lambda.
auto Cap(const std::string& cap)
{
    return [cap](const std::vector<LogRecord>& log) { return SetValues(log, cap); };
}

TEST_P(NegotiationTest, TheSourceIsAskedForTheSettingsAndScans)
{
    // Every row scans one page from a resolution list of 50 to 300; the row's config lines come
    // after these, so a row can add keys such as reject_caps.
    Configure(std::string("pages=1\nresolutions=50,100,200,300\n") + Row().config);
    Row().settings(*this);
    ASSERT_EQ(Call(L"Scan").v.iVal, 1);
    ASSERT_TRUE(WaitForBatch(1)) << "the scan goes on whatever the source refused";
    // Only the log from the last open is read, so the layout the bridge asks for before reopening
    // the source is not counted.
    EXPECT_EQ(Row().asked(SinceLastOpen(Log())), Row().expected);
}

// The settings step for rows that change nothing and leave the defaults to be negotiated.
const auto kNothing = [](ScanSessionTest&) {};

// Expected mappings: PixelType 0 asks the source for 1, 1 asks for 0, and 5 asks for 2. The
// default of 96 dpi sets neither resolution, while DPI 300 sets Y before X. When X is refused, Y
// is still set to 200 and the scan goes on. Indicators are set to 1 unless the progress bar is
// hidden. A zero area asks for no layout; the area 1, 1, 4, 6 asks for the frame 1,1,5,7, because
// right is left plus width and bottom is top plus height.
INSTANTIATE_TEST_SUITE_P(
    Settings, NegotiationTest,
    ::testing::Combine(
        ::testing::Values(Road::InProcess, Road::Bridge),
        ::testing::Values(
            NegotiationCase{"pixel_type_unset", "", kNothing, Cap("ICAP_PIXELTYPE"), {}},
            NegotiationCase{"pixel_type_0_grey", "",
                            [](ScanSessionTest& t) { As(t).PutSetting(L"PixelType", CVar(short(0))); },
                            Cap("ICAP_PIXELTYPE"), {"TWTY_UINT16 1"}},
            NegotiationCase{"pixel_type_1_bw", "",
                            [](ScanSessionTest& t) { As(t).PutSetting(L"PixelType", CVar(short(1))); },
                            Cap("ICAP_PIXELTYPE"), {"TWTY_UINT16 0"}},
            NegotiationCase{"pixel_type_5_rgb", "",
                            [](ScanSessionTest& t) { As(t).PutSetting(L"PixelType", CVar(short(5))); },
                            Cap("ICAP_PIXELTYPE"), {"TWTY_UINT16 2"}},
            NegotiationCase{"dpi_96_leaves_x", "", kNothing, Cap("ICAP_XRESOLUTION"), {}},
            NegotiationCase{"dpi_96_leaves_y", "", kNothing, Cap("ICAP_YRESOLUTION"), {}},
            NegotiationCase{"dpi_300", "",
                            [](ScanSessionTest& t) { As(t).PutSetting(L"DPI", CVar(short(300))); },
                            [](const std::vector<LogRecord>& log) {
                                // Both resolutions are collected into one list, so the order in
                                // which they were set is checked as well.
                                std::vector<std::string> both;
                                for (const LogRecord& r : Select(log, "call DG_CONTROL/DAT_CAPABILITY/MSG_SET"))
                                    if (r["cap"] == "ICAP_YRESOLUTION" || r["cap"] == "ICAP_XRESOLUTION")
                                        both.push_back(r["cap"] + " " + r["type"] + " " + r["value"]);
                                return both;
                            },
                            {"ICAP_YRESOLUTION TWTY_UINT16 300", "ICAP_XRESOLUTION TWTY_UINT16 300"}},
            NegotiationCase{"refused_x_resolution_still_scans", "reject_caps=ICAP_XRESOLUTION\n",
                            [](ScanSessionTest& t) { As(t).PutSetting(L"DPI", CVar(short(200))); },
                            Cap("ICAP_YRESOLUTION"), {"TWTY_UINT16 200"}},
            NegotiationCase{"progress_bar_hidden",  "",
                            [](ScanSessionTest& t) { As(t).PutSetting(L"HideProgressBar", CVar::Bool(true)); },
                            Cap("CAP_INDICATORS"), {"TWTY_BOOL 0"}},
            NegotiationCase{"progress_bar_shown", "", kNothing, Cap("CAP_INDICATORS"), {"TWTY_BOOL 1"}},
            NegotiationCase{"feeder_vb_true", "",
                            [](ScanSessionTest& t) { As(t).PutSetting(L"FeederEnabled", CVar::Bool(true)); },
                            Cap("CAP_FEEDERENABLED"), {"TWTY_BOOL 1"}},
            NegotiationCase{"area_zeros_no_layout", "", kNothing, LayoutsAsked, {}},
            NegotiationCase{"area_1_1_4_6", "",
                            [](ScanSessionTest& t) { As(t).Area(1, 1, 4, 6); }, LayoutsAsked, {"1,1,5,7"}})),
    RoadCaseName<NegotiationCase>);

// One fault row: the config key that makes the virtual scanner fail, the page numbers that
// survive, and whether ScanningError must fire.
struct FaultCase
{
    const char* name;
    const char* config;
    std::vector<int> shown;  // the numbers the source drew on the pages kept, in order
    bool scanningError;
};

using FaultTest = RoadTest<FaultCase>;

TEST_P(FaultTest, PagesAndEventsOfTheBatchThenTheNextScanWorks)
{
    // The number of kept pages is the length of shown; for example, fail_at=3 in a batch of 4
    // keeps 2.
    const size_t pages = Row().shown.size();
    Configure(std::string("pages=4\n") + Row().config);
    ASSERT_EQ(Call(L"Scan").v.iVal, 1);
    ASSERT_TRUE(WaitForBatch(pages));
    // Pumps a little longer after the batch so that any late events are counted too.
    PumpMessages(300);
    // One EndScan for each kept page, and exactly one EndAllScan even after a failure or a cancel.
    EXPECT_EQ(m_events.Count(kEndScan), pages);
    EXPECT_EQ(m_events.Count(kScanningError), Row().scanningError ? 1u : 0u);
    EXPECT_EQ(m_events.Count(kEndAllScan), 1u);
    EXPECT_EQ(Short(L"TotalPage"), static_cast<short>(pages));
    EXPECT_EQ(ShownPageNumbers(), Row().shown);

    // The second scan's config has no fault key, so it must run through without ScanningError.
    ClearEvents();
    Configure("pages=2\n");
    ASSERT_EQ(Call(L"Scan").v.iVal, 1) << "the session is not wedged";
    ASSERT_TRUE(WaitForBatch(2));
    EXPECT_EQ(m_events.Count(kScanningError), 0u);
    // The new pages are appended to the kept ones: after fail_at_3 the total is 2 + 2 = 4.
    EXPECT_EQ(Short(L"TotalPage"), static_cast<short>(pages + 2));
}

// Failing or cancelling at the third page keeps pages 1 and 2, and only the failure raises
// ScanningError. An image-info failure at page 2 keeps page 1. A close request keeps all four
// pages and raises no error.
INSTANTIATE_TEST_SUITE_P(Faults, FaultTest,
                         ::testing::Combine(::testing::Values(Road::InProcess, Road::Bridge),
                                            ::testing::Values(FaultCase{"fail_at_3", "fail_at=3\n", {1, 2}, true},
                                                              FaultCase{"cancel_at_3", "cancel_at=3\n", {1, 2}, false},
                                                              FaultCase{"imageinfo_fail_at_2",
                                                                        "imageinfo_fail_at=2\n", {1}, true},
                                                              FaultCase{"close_request", "close_request=1\n",
                                                                        {1, 2, 3, 4}, false})),
                         RoadCaseName<FaultCase>);

// Sources that answer MSG_ENDXFER with Count -1 until their last image, which says 0: every
// image arrives, also after the feeder reads empty (a duplex sheet's back side), with no
// ScanningError and nothing discarded by a reset.
struct UnknownCountCase
{
    const char* name;
    const char* config;
    // Put into FeederEnabled before the scan, and DuplexEnabled likewise for the next field.
    bool feeder;
    bool duplex;
    // The number of images the batch must deliver, which is also the expected count of EndScan
    // events and MSG_ENDXFER calls.
    int images;
    bool readNumbers;  // the pages are large enough to read the numbers drawn on them
};

using UnknownCountTest = RoadTest<UnknownCountCase>;

TEST_P(UnknownCountTest, EveryImageArrivesAndTheBatchEndsAtCountZero)
{
    // Converted once, so that the size_t counts below compare without sign warnings.
    const size_t images = static_cast<size_t>(Row().images);
    // pending_unknown=1 comes first, and the row's own keys follow it.
    Configure(std::string("pending_unknown=1\n") + Row().config);
    Put(L"FeederEnabled", CVar::Bool(Row().feeder));
    Put(L"DuplexEnabled", CVar::Bool(Row().duplex));
    // The start time is used only for the printed duration; nothing is asserted on it.
    const DWORD start = ::GetTickCount();
    ASSERT_EQ(Call(L"Scan").v.iVal, 1);
    // Waits up to 180000 ms for both the batch end and every EndScan, since the 600-image row
    // takes long; on failure the message shows how many pages arrived.
    ASSERT_TRUE(PumpUntil([&] { return m_events.Count(kEndAllScan) >= 1 && m_events.Count(kEndScan) >= images; },
                          180000))
        << m_events.Count(kEndScan) << " of " << images << " pages";
    PumpMessages(300);
    std::printf("%s, %s: %zu pages in %lu ms\n", Row().name, RoadName(Road()), images,
                static_cast<unsigned long>(::GetTickCount() - start));
    EXPECT_EQ(m_events.Count(kEndScan), images);
    EXPECT_EQ(m_events.Count(kScanningError), 0u);
    EXPECT_EQ(m_events.Count(kEndAllScan), 1u);
    EXPECT_EQ(Short(L"TotalPage"), static_cast<short>(images));
    // Only the final open's negotiation is read. A MSG_RESET in it would mean that pending images
    // were thrown away.
    const std::vector<LogRecord> log = SinceLastOpen(Log());
    EXPECT_EQ(Select(log, "call DG_CONTROL/DAT_PENDINGXFERS/MSG_RESET").size(), 0u) << "images were discarded";
    const std::vector<LogRecord> ends = Select(log, "call DG_CONTROL/DAT_PENDINGXFERS/MSG_ENDXFER");
    ASSERT_EQ(ends.size(), images);
    // With a single image the first end is also the last and says 0; with more than one, the first
    // end says -1.
    EXPECT_EQ(ends.front()["count"], images > 1 ? "-1" : "0");
    EXPECT_EQ(ends.back()["count"], "0");
    // Rows whose pages are too small to read leave the drawn numbers unchecked; the rest expect 1
    // up to images, in order.
    if (Row().readNumbers) {
        std::vector<int> expected;
        for (int k = 1; k <= Row().images; ++k)
            expected.push_back(k);
        EXPECT_EQ(ShownPageNumbers(), expected);
    }
    // Empties the page list at the end of every row.
    Call(L"DeleteAllPages");
}

// Three duplex sheets give 6 images, and because the feeder reads empty after 5, the last back
// side comes after the empty feeder. The second row delivers 600 tiny pages; the third is a 3-page
// flatbed scan.
INSTANTIATE_TEST_SUITE_P(
    UnknownCounts, UnknownCountTest,
    ::testing::Combine(::testing::Values(Road::InProcess, Road::Bridge),
                       ::testing::Values(UnknownCountCase{"duplex_feeder_empty_before_the_last_back_side",
                                                          "pages=3\nduplex=1\nfeeder_empty_after=5\n", true, true, 6,
                                                          true},
                                         UnknownCountCase{"six_hundred_images",
                                                          "pages=600\npage_width=1\npage_height=1\n", true, false,
                                                          600, false},
                                         UnknownCountCase{"flatbed_says_0_at_the_end", "pages=3\nfeeder=0\n", false,
                                                          false, 3, true})),
    RoadCaseName<UnknownCountCase>);

} // namespace
