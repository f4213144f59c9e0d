// CTwain on Wine's real TWAIN_32.DLL with the virtual scanner: a test window whose
// messages all pass through FilterMessage, as an owner's message loop passes them, and
// checks of the pages delivered and of the triplets the source received.
#include "CTwain.h"
#include "PackedDib.h"
#include "PageNumber.h"
#include "RawManager.h"
#include "SourceSetup.h"

#include <gtest/gtest.h>
#include <windows.h>

#include <cstdio>
#include <fstream>
#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace {

struct Page {
  int number = -1;  // read back from the block digits
  int width = 0;
  int height = 0;
  int bitCount = 0;
  LONG xPelsPerMeter = 0;
  std::vector<BYTE> dib;
  TW_IMAGEINFO info{};
};

struct Settings {
  int pixelType = TWPT_GRAY;
  double dpi = 100;
  BOOL feeder = TRUE;
  BOOL duplex = FALSE;
  double left = 0.5, top = 0.5, width = 1.5, height = 2;
};

class TestSession : public CTwain {
 public:
  int ApplyScanSettings() override {
    applied.clear();
    Note(SetFeederEnabled(settings.feeder));
    Note(SetAutoFeed(settings.feeder));
    Note(SetDuplexEnabled(settings.duplex));
    Note(SetIndicators(FALSE));
    Note(SetPixelType(settings.pixelType));
    Note(SetScanResolution(settings.dpi));
    Note(SetImageFrame(settings.left, settings.top, settings.width, settings.height));
    return 1;
  }
  void OnImageReady(HANDLE dib, TW_IMAGEINFO* info) override {
    Page page;
    page.info = *info;
    const BYTE* bytes = static_cast<const BYTE*>(GlobalLock(dib));
    PackedDib view;
    if (bytes && view.Parse(bytes, GlobalSize(dib))) {
      page.number = page_number::Read(view.width, view.height,
                                      [&](int x, int y) { return view.Luminance(x, y) < 128; });
      page.width = view.width;
      page.height = view.height;
      page.bitCount = view.bitCount;
      page.xPelsPerMeter = view.header->biXPelsPerMeter;
      page.dib.assign(bytes, bytes + view.Bytes());
    }
    if (bytes) GlobalUnlock(dib);
    pages.push_back(page);
    events.push_back("image");
  }
  void OnTransferFailed() override { events.push_back("failed"); }
  int OnTransfersFinished() override {
    events.push_back("finished");
    return 0;
  }
  BOOL MayCloseSource() override {
    events.push_back("close request");
    return TRUE;
  }

  // The result of each setting, and the condition after a refused one.
  void Note(BOOL ok) { applied.push_back(ok ? "ok" : "refused " + std::to_string(m_status.ConditionCode)); }

  Settings settings;
  std::vector<std::string> applied;
  std::vector<Page> pages;
  std::vector<std::string> events;
};

// One line per triplet the source received after the devices were listed, as
// "DAT/MSG details [-> rc cc]"; event messages are left out.
std::string Describe(const LogRecord& r) {
  std::string triplet = r.triplet.substr(r.triplet.find('/') + 1);
  std::string text = (r.kind == "callback" ? "callback " : "") + triplet;
  auto is = [&](const char* t) { return triplet == t; };
  if (is("DAT_IDENTITY/MSG_OPENDS")) text += " " + r["device"];
  if (is("DAT_CAPABILITY/MSG_SET")) text += " " + r["cap"] + " " + r["type"] + " " + r["value"];
  else if (!r["cap"].empty()) text += " " + r["cap"];
  if (is("DAT_IMAGELAYOUT/MSG_SET")) text += " " + r["asked"];
  if (is("DAT_USERINTERFACE/MSG_ENABLEDS")) text += " showui=" + r["showui"];
  if (is("DAT_IMAGEINFO/MSG_GET") || is("DAT_IMAGENATIVEXFER/MSG_GET") ||
      is("DAT_PENDINGXFERS/MSG_RESET"))
    text += " page " + r["page"];
  if (is("DAT_PENDINGXFERS/MSG_ENDXFER")) text += " count " + r["count"];
  if (is("DAT_STATUS/MSG_GET")) text += " " + r["condition"];
  if (r["rc"] != "TWRC_SUCCESS" && r.kind == "call") text += " -> " + r["rc"];
  if (!r["cc"].empty()) text += " " + r["cc"];
  return text;
}

std::vector<std::string> Calls(const std::vector<LogRecord>& log) {
  std::vector<std::string> calls;
  for (const LogRecord& r : log) {
    if (r.kind == "note" || r.triplet == "DG_CONTROL/DAT_EVENT/MSG_PROCESSEVENT") continue;
    if (r.triplet == "DG_CONTROL/DAT_IDENTITY/MSG_GET" && r["state"] == "3") continue;
    calls.push_back(Describe(r));
  }
  return calls;
}

// The calls of images first..last of a batch of total images transferred in a row.
std::vector<std::string> Transfers(int first, int last, int total) {
  std::vector<std::string> calls;
  for (int page = first; page <= last; ++page) {
    std::string n = std::to_string(page);
    calls.push_back("DAT_IMAGEINFO/MSG_GET page " + n);
    calls.push_back("DAT_IMAGENATIVEXFER/MSG_GET page " + n + " -> TWRC_XFERDONE");
    calls.push_back("DAT_STATUS/MSG_GET TWCC_SUCCESS");  // CallManager asks after every non-success
    calls.push_back("DAT_PENDINGXFERS/MSG_ENDXFER count " + std::to_string(total - page));
  }
  return calls;
}

std::vector<std::string> Negotiation(const Settings& s, const char* frame, bool showUI) {
  std::string dpi = std::to_string(static_cast<int>(s.dpi));
  return {"DAT_CAPABILITY/MSG_SET CAP_XFERCOUNT TWTY_INT16 -1",
          "DAT_CAPABILITY/MSG_SET CAP_FEEDERENABLED TWTY_BOOL " + std::to_string(s.feeder),
          "DAT_CAPABILITY/MSG_SET CAP_AUTOFEED TWTY_BOOL " + std::to_string(s.feeder),
          "DAT_CAPABILITY/MSG_SET CAP_DUPLEXENABLED TWTY_BOOL " + std::to_string(s.duplex),
          "DAT_CAPABILITY/MSG_SET CAP_INDICATORS TWTY_BOOL 0",
          "DAT_CAPABILITY/MSG_SET ICAP_PIXELTYPE TWTY_UINT16 " + std::to_string(s.pixelType),
          "DAT_CAPABILITY/MSG_SET ICAP_YRESOLUTION TWTY_UINT16 " + dpi,
          "DAT_CAPABILITY/MSG_SET ICAP_XRESOLUTION TWTY_UINT16 " + dpi,
          std::string("DAT_IMAGELAYOUT/MSG_SET ") + frame,
          std::string("DAT_USERINTERFACE/MSG_ENABLEDS showui=") + (showUI ? "1" : "0"),
          "callback DAT_NULL/MSG_XFERREADY"};
}

template <class T>
std::vector<T> Join(std::vector<T> a, const std::vector<T>& b) {
  a.insert(a.end(), b.begin(), b.end());
  return a;
}

std::vector<std::string> Repeat(const char* item, int n) { return std::vector<std::string>(n, item); }

class SessionUnderWine : public ::testing::Test {
 protected:
  void SetUp() override {
    if (!RunningUnderWine())
      GTEST_SKIP() << "needs Wine's source manager with the virtual scanner in the prefix";
    ASSERT_TRUE(IsWindow(window_.handle)) << "no window: is there a display?";
  }
  void TearDown() override {
    session_.reset();
    if (HasFailure())
      for (const LogRecord& r : source_.Log()) std::printf("  source log: %s\n", r.text.c_str());
  }

  // A new session on the manager, loaded for the test window with this configuration.
  void Load(const std::string& config) {
    session_.reset();
    source_.Configure(config);
    session_ = std::make_unique<TestSession>();
    ASSERT_TRUE(session_->LoadSourceManager(window_.handle));
    ASSERT_TRUE(session_->IsManagerOpen());
  }

  // The owner's message loop: every message goes to FilterMessage first, until done()
  // holds (false after 10 s); then a moment longer, so that late extra events show.
  bool Pump(const std::function<bool()>& done) {
    DWORD start = GetTickCount();
    while (!done()) {
      if (GetTickCount() - start > 10000) return false;
      PumpOnce(20);
    }
    DWORD settle = GetTickCount();
    while (GetTickCount() - settle < 300) PumpOnce(20);
    return true;
  }
  void PumpOnce(DWORD wait) {
    MSG msg;
    if (!PeekMessageA(&msg, nullptr, 0, 0, PM_REMOVE)) {
      MsgWaitForMultipleObjects(0, nullptr, FALSE, wait, QS_ALLINPUT);
      return;
    }
    if (!session_->FilterMessage(msg)) {
      TranslateMessage(&msg);
      DispatchMessageA(&msg);
    }
  }
  bool PumpUntilFinished(size_t batches) {
    return Pump([&] {
      size_t n = 0;
      for (const std::string& e : session_->events) n += e == "finished";
      return n >= batches;
    });
  }

  // Every triplet reached the source in a state where the standard allows it.
  void ExpectNoSequenceErrors() {
    for (const LogRecord& r : source_.Log())
      EXPECT_NE(r["cc"], "TWCC_SEQERROR") << r.text;
  }

  // The calls logged from the acquisition on: the reopening MSG_OPENDS is the last one
  // before the transfer count is set.
  std::vector<std::string> CallsFromLastOpen() {
    std::vector<std::string> calls = Calls(source_.Log());
    size_t open = 0;
    for (size_t i = 0; i < calls.size(); ++i)
      if (calls[i].rfind("DAT_IDENTITY/MSG_OPENDS", 0) == 0) open = i;
    return std::vector<std::string>(calls.begin() + open, calls.end());
  }

  TestWindow window_;
  SourceSetup source_{"session"};
  std::unique_ptr<TestSession> session_;
};

const char kTwoDevices[] =
    "device=Virtual Flatbed\ndevice=Virtual Feeder\npage_width=4\npage_height=5\n"
    "resolutions=50,100,200\nresolution=50\nduplex=1\n";

TEST_F(SessionUnderWine, AcquiresABatchInOrderAtTheNegotiatedSettings) {
  Load(std::string(kTwoDevices) + "pages=5\n");
  ASSERT_EQ(session_->m_sources.size(), 2u);
  EXPECT_EQ(session_->SourceNameAt(0), "Virtual Flatbed");
  EXPECT_EQ(session_->SourceNameAt(1), "Virtual Feeder");

  ASSERT_TRUE(session_->SelectSourceAt(1));
  EXPECT_TRUE(session_->IsSourceOpen());
  ASSERT_TRUE(session_->AcquireImages(-1));
  EXPECT_TRUE(session_->IsSourceEnabled());
  EXPECT_EQ(session_->m_transferCount, -1);
  ASSERT_TRUE(PumpUntilFinished(1)) << "no transfer-ready event reached the session";

  EXPECT_EQ(session_->applied, Repeat("ok", 7));
  EXPECT_EQ(session_->events, Join(Repeat("image", 5), {"finished"}));
  ASSERT_EQ(session_->pages.size(), 5u);
  for (size_t i = 0; i < session_->pages.size(); ++i) {
    const Page& page = session_->pages[i];
    SCOPED_TRACE("page " + std::to_string(i + 1));
    EXPECT_EQ(page.number, static_cast<int>(i + 1));
    EXPECT_EQ(page.width, 150);  // 1.5 in at 100 dpi
    EXPECT_EQ(page.height, 200);
    EXPECT_EQ(page.bitCount, 8);
    EXPECT_EQ(page.xPelsPerMeter, 3937);
    EXPECT_EQ(page.info.PixelType, TWPT_GRAY);
    EXPECT_EQ(page.info.BitsPerPixel, 8);
    EXPECT_EQ(page.info.ImageWidth, 150);
    EXPECT_EQ(page.info.ImageLength, 200);
    EXPECT_EQ(page.info.XResolution.Whole, 100);
    EXPECT_EQ(page.info.YResolution.Whole, 100);
  }
  // The selection opened the source; the acquisition closed it, reopened it and
  // negotiated with the item types CTwain sends (resolution as UINT16).
  std::vector<std::string> calls = Calls(source_.Log());
  std::vector<std::string> expected =
      Join(Join({"DAT_IDENTITY/MSG_OPENDS Virtual Feeder", "DAT_IDENTITY/MSG_CLOSEDS",
                 "DAT_IDENTITY/MSG_OPENDS Virtual Feeder"},
                Negotiation(session_->settings, "0.5,0.5,2,2.5", false)),
           Transfers(1, 5, 5));
  EXPECT_EQ(calls, expected);
  ExpectNoSequenceErrors();

  // The batch leaves the source enabled; unloading disables and closes it.
  EXPECT_TRUE(session_->IsSourceEnabled());
  session_.reset();
  calls = Calls(source_.Log());
  ASSERT_GE(calls.size(), 2u);
  EXPECT_EQ(calls[calls.size() - 2], "DAT_USERINTERFACE/MSG_DISABLEDS");
  EXPECT_EQ(calls.back(), "DAT_IDENTITY/MSG_CLOSEDS");
}

// A failed transfer stays in state 6, where MSG_RESET is legal; a cancelled one moves to
// state 7, so MSG_ENDXFER comes first and MSG_RESET drops the rest.
TEST_F(SessionUnderWine, EndsTheBatchWhereTheSourceFailsOrCancels) {
  struct Case {
    const char* what;
    const char* fault;
    std::vector<std::string> events;
    std::vector<std::string> tail;
  } cases[] = {
      {"failure at page 3", "fail_at=3\n",
       {"image", "image", "failed", "finished"},
       {"DAT_IMAGEINFO/MSG_GET page 3",
        "DAT_IMAGENATIVEXFER/MSG_GET page 3 -> TWRC_FAILURE TWCC_OPERATIONERROR",
        "DAT_STATUS/MSG_GET TWCC_OPERATIONERROR", "DAT_PENDINGXFERS/MSG_RESET page 3"}},
      {"cancel at page 3", "cancel_at=3\n",
       {"image", "image", "finished"},
       {"DAT_IMAGEINFO/MSG_GET page 3", "DAT_IMAGENATIVEXFER/MSG_GET page 3 -> TWRC_CANCEL",
        "DAT_STATUS/MSG_GET TWCC_SUCCESS", "DAT_PENDINGXFERS/MSG_ENDXFER count 2",
        "DAT_PENDINGXFERS/MSG_RESET page 4"}},
      {"image information failing at page 3", "imageinfo_fail_at=3\n",
       {"image", "image", "failed", "finished"},
       {"DAT_IMAGEINFO/MSG_GET page 3 -> TWRC_FAILURE TWCC_BUMMER",
        "DAT_STATUS/MSG_GET TWCC_BUMMER", "DAT_PENDINGXFERS/MSG_RESET page 3"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    Load(std::string(kTwoDevices) + "pages=5\n" + c.fault);
    ASSERT_TRUE(session_->AcquireImages(-1));
    ASSERT_TRUE(PumpUntilFinished(1));
    EXPECT_EQ(session_->events, c.events);
    ASSERT_EQ(session_->pages.size(), 2u);
    EXPECT_EQ(session_->pages[0].number, 1);
    EXPECT_EQ(session_->pages[1].number, 2);
    std::vector<std::string> calls = CallsFromLastOpen();
    ASSERT_GT(calls.size(), 1u);
    calls.erase(calls.begin());
    EXPECT_EQ(calls, Join(Join(Negotiation(session_->settings, "0.5,0.5,2,2.5", false),
                               Transfers(1, 2, 5)),
                          c.tail));
    ExpectNoSequenceErrors();
    EXPECT_TRUE(session_->IsSourceEnabled()) << "the loop leaves the source enabled";
  }
}

// After a batch the source stays enabled; selecting the other device disables and closes
// it first (one device of the source is open at a time), and the next batch comes from it.
TEST_F(SessionUnderWine, SwitchesToAnotherSourceAfterABatch) {
  Load(std::string(kTwoDevices) + "pages=2\n");
  ASSERT_TRUE(session_->SelectSourceAt(0));
  ASSERT_TRUE(session_->AcquireImages(-1));
  ASSERT_TRUE(PumpUntilFinished(1));
  ASSERT_TRUE(session_->IsSourceEnabled());

  size_t before = Calls(source_.Log()).size();
  ASSERT_TRUE(session_->SelectSourceAt(1));
  std::vector<std::string> calls = Calls(source_.Log());
  EXPECT_EQ(std::vector<std::string>(calls.begin() + before, calls.end()),
            (std::vector<std::string>{"DAT_USERINTERFACE/MSG_DISABLEDS", "DAT_IDENTITY/MSG_CLOSEDS",
                                      "DAT_IDENTITY/MSG_OPENDS Virtual Feeder"}));
  ASSERT_TRUE(session_->AcquireImages(-1));
  ASSERT_TRUE(PumpUntilFinished(2));
  EXPECT_EQ(session_->events, Join(Join(Repeat("image", 2), {"finished"}), Join(Repeat("image", 2), {"finished"})));
  EXPECT_STREQ(session_->m_source.ProductName, "Virtual Feeder");
  ExpectNoSequenceErrors();
}

// A refused MSG_ENDXFER fails the batch: the source stays in state 7, so nothing follows it
// (MSG_RESET is not allowed there), the owner hears of the failure, and the next
// acquisition scans again.
TEST_F(SessionUnderWine, ARefusedEndOfTransferFailsTheBatchAndTheNextOneScans) {
  Load(std::string(kTwoDevices) + "pages=4\nendxfer_fail_at=2\n");
  ASSERT_TRUE(session_->AcquireImages(-1));
  ASSERT_TRUE(PumpUntilFinished(1));
  EXPECT_EQ(session_->events, (std::vector<std::string>{"image", "image", "failed", "finished"}));
  std::vector<std::string> calls = CallsFromLastOpen();
  ASSERT_GE(calls.size(), 2u);
  EXPECT_EQ(std::vector<std::string>(calls.end() - 2, calls.end()),
            (std::vector<std::string>{"DAT_PENDINGXFERS/MSG_ENDXFER count  -> TWRC_FAILURE TWCC_OPERATIONERROR",
                                      "DAT_STATUS/MSG_GET TWCC_OPERATIONERROR"}));
  ExpectNoSequenceErrors();

  source_.Configure(std::string(kTwoDevices) + "pages=3\n");
  ASSERT_TRUE(session_->AcquireImages(-1));
  ASSERT_TRUE(PumpUntilFinished(2));
  ASSERT_EQ(session_->pages.size(), 5u);
  EXPECT_EQ(session_->pages[4].number, 3);
  EXPECT_TRUE(session_->IsSourceEnabled());
}

// Sources that answer MSG_ENDXFER with Count -1 until their last image: every image is
// taken, with or without the feeder, also after the feeder reads empty (a duplex sheet's
// back side), and the batch ends at Count 0 without a reset.
TEST_F(SessionUnderWine, TakesEveryImageOfASourceThatDoesNotKnowItsCount) {
  struct Case {
    const char* what;
    const char* config;
    BOOL feeder;
    BOOL duplex;
    int images;
  } cases[] = {
      {"flatbed", "feeder=0\npages=3\npending_unknown=1\n", FALSE, FALSE, 3},
      {"duplex, feeder empty before the last back side",
       "duplex=1\npages=3\npending_unknown=1\nfeeder_empty_after=5\n", TRUE, TRUE, 6},
      {"sheet-fed, the feeder not asked for", "pages=4\npending_unknown=1\nfeeder_empty_after=3\nsheet_fed=1\n",
       FALSE, FALSE, 4},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    Load(std::string(kTwoDevices) + c.config);
    session_->settings.feeder = c.feeder;
    session_->settings.duplex = c.duplex;
    ASSERT_TRUE(session_->AcquireImages(-1));
    ASSERT_TRUE(PumpUntilFinished(1));
    EXPECT_EQ(session_->events, Join(Repeat("image", c.images), {"finished"}));
    std::vector<std::string> calls = CallsFromLastOpen();
    size_t unknown = 0, resets = 0;
    for (const std::string& call : calls) {
      unknown += call == "DAT_PENDINGXFERS/MSG_ENDXFER count -1";
      resets += call.rfind("DAT_PENDINGXFERS/MSG_RESET", 0) == 0;
    }
    EXPECT_EQ(unknown, static_cast<size_t>(c.images - 1));
    EXPECT_EQ(resets, 0u);
    ASSERT_FALSE(calls.empty());
    EXPECT_EQ(calls.back(), "DAT_PENDINGXFERS/MSG_ENDXFER count 0");
    ExpectNoSequenceErrors();
  }
  session_->settings.duplex = FALSE;
}

// A WM_QUIT queued behind the transfer-ready notification ends the batch after one image.
TEST_F(SessionUnderWine, QuitEndsABatchBetweenTwoImages) {
  Load(std::string(kTwoDevices) + "endless=1\n");
  ASSERT_TRUE(session_->AcquireImages(-1));
  PostMessageA(window_.handle, WM_QUIT, 0, 0);
  ASSERT_TRUE(PumpUntilFinished(1));
  EXPECT_EQ(session_->events, (std::vector<std::string>{"image", "finished"}));
  std::vector<std::string> calls = CallsFromLastOpen();
  ASSERT_FALSE(calls.empty());
  EXPECT_EQ(calls.back(), "DAT_PENDINGXFERS/MSG_RESET page 2");
  ExpectNoSequenceErrors();
}

TEST_F(SessionUnderWine, ClosesTheSourceWhenItAsksAndReopensForTheNextAcquisition) {
  Load(std::string(kTwoDevices) + "pages=2\nclose_request=1\n");
  ASSERT_TRUE(session_->AcquireImages(-1));
  auto asked = [&](size_t n) {
    return [this, n] {
      size_t count = 0;
      for (const std::string& e : session_->events) count += e == "close request";
      return count >= n;
    };
  };
  ASSERT_TRUE(Pump(asked(1))) << "the close request did not reach the session";
  EXPECT_EQ(session_->events, Join(Repeat("image", 2), {"finished", "close request"}));
  EXPECT_FALSE(session_->IsSourceOpen());
  EXPECT_FALSE(session_->IsSourceEnabled());
  std::vector<std::string> calls = CallsFromLastOpen();
  std::vector<std::string> tail(calls.end() - 3, calls.end());
  EXPECT_EQ(tail, (std::vector<std::string>{"callback DAT_NULL/MSG_CLOSEDSREQ",
                                            "DAT_USERINTERFACE/MSG_DISABLEDS",
                                            "DAT_IDENTITY/MSG_CLOSEDS"}));

  // Closed already, so the next acquisition only reopens.
  size_t before = Calls(source_.Log()).size();
  ASSERT_TRUE(session_->AcquireImages(-1));
  ASSERT_TRUE(Pump(asked(2)));
  calls = Calls(source_.Log());
  ASSERT_GT(calls.size(), before);
  EXPECT_EQ(calls[before], "DAT_IDENTITY/MSG_OPENDS Virtual Flatbed");
  EXPECT_EQ(session_->pages.size(), 4u);
  EXPECT_EQ(session_->pages[3].number, 2);
  ExpectNoSequenceErrors();
}

TEST_F(SessionUnderWine, AcquiresTwiceInARow) {
  Load(std::string(kTwoDevices) + "pages=3\n");
  ASSERT_TRUE(session_->SelectSourceAt(0));
  session_->SetShowUI(TRUE);
  ASSERT_TRUE(session_->AcquireImages(-1));
  ASSERT_TRUE(PumpUntilFinished(1));

  session_->SetShowUI(FALSE);
  session_->settings.pixelType = TWPT_BW;
  session_->settings.dpi = 200;
  size_t before = Calls(source_.Log()).size();
  ASSERT_TRUE(session_->AcquireImages(-1));
  ASSERT_TRUE(PumpUntilFinished(2));

  EXPECT_EQ(session_->events, Join(Join(Repeat("image", 3), {"finished"}),
                                   Join(Repeat("image", 3), {"finished"})));
  ASSERT_EQ(session_->pages.size(), 6u);
  for (int i = 0; i < 6; ++i) {
    SCOPED_TRACE("image " + std::to_string(i + 1));
    const Page& page = session_->pages[i];
    EXPECT_EQ(page.number, i % 3 + 1);
    EXPECT_EQ(page.bitCount, i < 3 ? 8 : 1);
    EXPECT_EQ(page.width, i < 3 ? 150 : 300);
    EXPECT_EQ(page.info.XResolution.Whole, i < 3 ? 100 : 200);
  }
  // The second acquisition disables, closes, reopens and negotiates afresh.
  std::vector<std::string> calls = Calls(source_.Log());
  std::vector<std::string> second(calls.begin() + before, calls.end());
  EXPECT_EQ(second, Join(Join({"DAT_USERINTERFACE/MSG_DISABLEDS", "DAT_IDENTITY/MSG_CLOSEDS",
                               "DAT_IDENTITY/MSG_OPENDS Virtual Flatbed"},
                              Negotiation(session_->settings, "0.5,0.5,2,2.5", false)),
                         Transfers(1, 3, 3)));
  std::vector<LogRecord> enables =
      Select(source_.Log(), "call DG_CONTROL/DAT_USERINTERFACE/MSG_ENABLEDS");
  ASSERT_EQ(enables.size(), 2u);
  EXPECT_EQ(enables[0]["showui"], "1");
  EXPECT_EQ(enables[1]["showui"], "0");
  ExpectNoSequenceErrors();
}

// A source that holds its own transfer count answers TWRC_CHECKSTATUS; CTwain reads the
// value back and sets it again as UINT16.
TEST_F(SessionUnderWine, TakesTheTransferCountTheSourceHolds) {
  Load(std::string(kTwoDevices) + "pages=5\nxfercount_checkstatus=3\n");
  ASSERT_TRUE(session_->AcquireImages(-1));
  EXPECT_EQ(session_->m_transferCount, 3);
  ASSERT_TRUE(PumpUntilFinished(1));
  EXPECT_EQ(session_->pages.size(), 3u);
  std::vector<std::string> calls = CallsFromLastOpen();
  ASSERT_GE(calls.size(), 5u);
  EXPECT_EQ(std::vector<std::string>(calls.begin() + 1, calls.begin() + 5),
            (std::vector<std::string>{
                "DAT_CAPABILITY/MSG_SET CAP_XFERCOUNT TWTY_INT16 -1 -> TWRC_CHECKSTATUS",
                "DAT_STATUS/MSG_GET TWCC_SUCCESS", "DAT_CAPABILITY/MSG_GET CAP_XFERCOUNT",
                "DAT_CAPABILITY/MSG_SET CAP_XFERCOUNT TWTY_UINT16 3"}));
  ExpectNoSequenceErrors();
}

// Settings the source refuses fail one by one with the source's condition code, and the
// acquisition goes on with what the source holds. A source that insists on the standard's
// item types refuses the resolution, which CTwain sends as UINT16 instead of FIX32.
TEST_F(SessionUnderWine, GoesOnWhenTheSourceRefusesSettings) {
  const std::string ok = "ok", badValue = "refused " + std::to_string(TWCC_BADVALUE),
                    badCap = "refused " + std::to_string(TWCC_BADCAP);
  struct Case {
    const char* what;
    const char* config;
    std::vector<std::string> applied;  // feeder, autofeed, duplex, indicators, pixel, dpi, frame
    int bitCount;
    int width;
  } cases[] = {
      {"no feeder, no pixel type", "feeder=0\nreject_caps=ICAP_PIXELTYPE\n",
       {badValue, badValue, ok, ok, badCap, ok, ok}, 24, 150},
      {"standard item types only", "strict_item_types=1\n",
       {ok, ok, ok, ok, ok, badValue, ok}, 8, 75},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    Load(std::string(kTwoDevices) + "pages=1\n" + c.config);
    ASSERT_TRUE(session_->AcquireImages(-1));
    ASSERT_TRUE(PumpUntilFinished(1));
    EXPECT_EQ(session_->applied, c.applied);
    ASSERT_EQ(session_->pages.size(), 1u);
    EXPECT_EQ(session_->pages[0].bitCount, c.bitCount);
    EXPECT_EQ(session_->pages[0].width, c.width) << "1.5 in at the resolution held";
    ExpectNoSequenceErrors();
  }
}

TEST_F(SessionUnderWine, DeliversTheConfiguredImageFile) {
  // A 40 x 30 grey BMP with a gradient, written here and named in the configuration.
  const int width = 40, height = 30;
  BITMAPINFOHEADER info = {};
  info.biSize = sizeof info;
  info.biWidth = width;
  info.biHeight = height;
  info.biPlanes = 1;
  info.biBitCount = 8;
  info.biClrUsed = 256;
  std::vector<BYTE> dib(reinterpret_cast<BYTE*>(&info), reinterpret_cast<BYTE*>(&info) + sizeof info);
  for (int i = 0; i < 256; ++i) dib.insert(dib.end(), {BYTE(i), BYTE(i), BYTE(i), 0});
  for (int y = 0; y < height; ++y)
    for (int x = 0; x < width; ++x) dib.push_back(static_cast<BYTE>(x * 6 + y));
  BITMAPFILEHEADER file = {};
  file.bfType = 0x4D42;
  file.bfOffBits = sizeof file + sizeof info + 256 * 4;
  file.bfSize = static_cast<DWORD>(sizeof file + dib.size());
  char folder[MAX_PATH];
  GetTempPathA(MAX_PATH, folder);
  std::string path = std::string(folder) + "vscan-page-" + std::to_string(GetCurrentProcessId()) + ".bmp";
  {
    std::ofstream out(path, std::ios::binary);
    out.write(reinterpret_cast<const char*>(&file), sizeof file);
    out.write(reinterpret_cast<const char*>(dib.data()), static_cast<std::streamsize>(dib.size()));
  }
  Load(std::string(kTwoDevices) + "pages=2\nimage_file=" + path + "\n");
  ASSERT_TRUE(session_->AcquireImages(-1));
  ASSERT_TRUE(PumpUntilFinished(1));
  DeleteFileA(path.c_str());
  ASSERT_EQ(session_->pages.size(), 2u);
  for (const Page& page : session_->pages) {
    EXPECT_EQ(page.dib, dib);
    EXPECT_EQ(page.info.ImageWidth, width);
    EXPECT_EQ(page.info.ImageLength, height);
    EXPECT_EQ(page.info.PixelType, TWPT_GRAY);
  }
}

}  // namespace
