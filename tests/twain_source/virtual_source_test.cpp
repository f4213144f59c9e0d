// The virtual scanner through Wine's source manager: its state machine, its capability
// negotiation and the pages it draws, which the other TWAIN tests rely on.
#include "PackedDib.h"
#include "PageNumber.h"
#include "RawManager.h"
#include "SourceSetup.h"
#include "twain.h"

#include <gtest/gtest.h>
#include <windows.h>

#include <cstdio>
#include <cstring>
#include <iterator>
#include <memory>
#include <string>
#include <vector>

namespace {

// "TWON_x TWTY_y value" or "TWON_ENUMERATION TWTY_y a,b,c current=v default=w" of a reply.
std::string Summary(const TW_CAPABILITY& cap) {
  // Locks the reply's container and reads its ItemType from the first two bytes, which come first
  // in the one-value, enumeration and array layouts alike. A null or unlockable handle gives "no
  // container" instead of a summary.
  const BYTE* block = static_cast<const BYTE*>(GlobalLock(cap.hContainer));
  if (!block) return "no container";
  TW_UINT16 type = 0;
  std::memcpy(&type, block, 2);
  // Formats one item at p according to the container's type. FIX32 prints as Whole + Frac/65536,
  // so Whole 100 with Frac 0 gives "100". INT16 is signed, so -1 stays "-1". INT32 and UINT32 both
  // print unsigned, and every other type, BOOL included, is read as two unsigned bytes.
  auto item = [&](const BYTE* p) {
    char text[32];
    if (type == TWTY_FIX32) {
      TW_FIX32 f;
      std::memcpy(&f, p, 4);
      std::snprintf(text, sizeof text, "%g", f.Whole + f.Frac / 65536.0);
    } else if (type == TWTY_INT16) {
      TW_INT16 v;
      std::memcpy(&v, p, 2);
      std::snprintf(text, sizeof text, "%d", v);
    } else if (type == TWTY_INT32 || type == TWTY_UINT32) {
      TW_UINT32 v;
      std::memcpy(&v, p, 4);
      std::snprintf(text, sizeof text, "%u", v);
    } else {
      TW_UINT16 v;
      std::memcpy(&v, p, 2);
      std::snprintf(text, sizeof text, "%u", v);
    }
    return std::string(text);
  };
  // The stride between items in a list: 4 bytes for FIX32, INT32 and UINT32, and 2 bytes for every
  // other type.
  size_t size = type == TWTY_FIX32 || type == TWTY_INT32 || type == TWTY_UINT32 ? 4 : 2;
  // Form and type are written as decimal numbers, the same prefix the negotiation test builds with
  // its E, O, U16 and similar strings.
  std::string text = std::to_string(cap.ConType) + " " + std::to_string(type) + " ";
  if (cap.ConType == TWON_ONEVALUE) {
    text += item(block + offsetof(TW_ONEVALUE, Item));
  } else if (cap.ConType == TWON_ENUMERATION || cap.ConType == TWON_ARRAY) {
    // An enumeration is read through the TW_ENUMERATION header. An array has no index fields, so
    // its item list and count come from the TW_ARRAY layout instead.
    const TW_ENUMERATION* list = reinterpret_cast<const TW_ENUMERATION*>(block);
    TW_UINT32 n = list->NumItems;
    const BYTE* items = cap.ConType == TWON_ARRAY ? block + offsetof(TW_ARRAY, ItemList)
                                                  : list->ItemList;
    // The array's NumItems sits right after the two-byte ItemType, so it is copied from offset 2.
    if (cap.ConType == TWON_ARRAY) std::memcpy(&n, block + 2, 4);
    // At most eight items are printed. An array then appends its real length, so a longer list
    // stays recognisable.
    for (TW_UINT32 i = 0; i < n && i < 8; ++i) text += (i ? "," : "") + item(items + i * size);
    if (cap.ConType == TWON_ARRAY) text += " (" + std::to_string(n) + ")";
    // The indexes are scaled by the stride: CurrentIndex 1 in 75,100,150,300 as FIX32 reads the 4
    // bytes at offset 4, giving "current=100".
    if (cap.ConType == TWON_ENUMERATION)
      text += " current=" + item(items + list->CurrentIndex * size) +
              " default=" + item(items + list->DefaultIndex * size);
  }
  // Only unlocks. The caller still owns the container and frees it.
  GlobalUnlock(cap.hContainer);
  return text;
}

// Builds a zeroed movable one-value container that the caller must GlobalFree. Item is 32 bits
// wide, so a UINT16 or BOOL value lands in its low two bytes, where a reader of the narrower type
// looks.
HGLOBAL OneValue(TW_UINT16 type, TW_UINT32 item) {
  HGLOBAL h = GlobalAlloc(GHND, sizeof(TW_ONEVALUE));
  TW_ONEVALUE* one = static_cast<TW_ONEVALUE*>(GlobalLock(h));
  one->ItemType = type;
  one->Item = item;
  GlobalUnlock(h);
  return h;
}

// Builds an enumeration of two-byte items only: the header plus 2 bytes per item. GHND zeroes the
// block, so DefaultIndex is left at 0. The caller frees it.
HGLOBAL Enumeration(TW_UINT16 type, std::vector<TW_UINT16> items, TW_UINT32 current) {
  HGLOBAL h = GlobalAlloc(GHND, offsetof(TW_ENUMERATION, ItemList) + 2 * items.size());
  TW_ENUMERATION* list = static_cast<TW_ENUMERATION*>(GlobalLock(h));
  list->ItemType = type;
  list->NumItems = static_cast<TW_UINT32>(items.size());
  list->CurrentIndex = current;
  std::memcpy(list->ItemList, items.data(), 2 * items.size());
  GlobalUnlock(h);
  return h;
}

// Packs a value as TW_FIX32 bytes inside a TW_UINT32, with Whole in the low 16 bits and Frac in
// the high 16 bits, matching the struct's memory order. Rounding uses value*65536 + 0.5. Example:
// 2.5 gives v = 0x28000, so the low word is 2 and the high word is 0x8000. For 120, v = 0x780000,
// giving Whole 120 and Frac 0.
TW_UINT32 Fix(double value) {
  TW_INT32 v = static_cast<TW_INT32>(value * 65536 + 0.5);
  return (static_cast<TW_UINT32>(v >> 16) & 0xffff) | (static_cast<TW_UINT32>(v) << 16);
}

// Reuses Fix's byte layout for a TW_FIX32 field. For example, 0.5 gives Whole 0 and Frac 32768.
TW_FIX32 Fix32(double value) {
  TW_UINT32 item = Fix(value);
  TW_FIX32 f;
  std::memcpy(&f, &item, sizeof f);
  return f;
}

// Each test opens one session through Open, and TearDown closes it again. The source is closed
// before the manager, and each close runs only if the matching open happened.
class VirtualScanner : public ::testing::Test {
 protected:
  void SetUp() override {
    // The tests need Wine's source manager and a real window, because MSG_OPENDSM takes the
    // window's handle as its parent.
    if (!RunningUnderWine())
      GTEST_SKIP() << "needs Wine's source manager with the virtual scanner in the prefix";
    ASSERT_TRUE(IsWindow(window_.handle)) << "no window: is there a display?";
  }
  void TearDown() override {
    // open_ is set only after MSG_OPENDS succeeded, so a session whose Open asserted early does
    // not get a source close.
    if (open_) manager_->Call(nullptr, DG_CONTROL, DAT_IDENTITY, MSG_CLOSEDS, &source_);
    if (manager_) manager_->Call(nullptr, DG_CONTROL, DAT_PARENT, MSG_CLOSEDSM, &window_.handle);
  }

  // Configures the virtual source before the manager loads, so the source reads this
  // configuration. Each ASSERT returns from Open at once, leaving open_ false.
  void Open(const std::string& config) {
    setup_.Configure(config);
    manager_ = std::make_unique<RawManager>();
    ASSERT_TRUE(manager_->Loaded());
    ASSERT_EQ(manager_->Call(nullptr, DG_CONTROL, DAT_PARENT, MSG_OPENDSM, &window_.handle),
              TWRC_SUCCESS);
    // A zeroed identity names no particular source, so the manager picks one and fills source_ in.
    // Later calls are addressed through source_.
    std::memset(&source_, 0, sizeof source_);
    ASSERT_EQ(manager_->Call(nullptr, DG_CONTROL, DAT_IDENTITY, MSG_OPENDS, &source_),
              TWRC_SUCCESS);
    open_ = true;
  }
  // Sends a triplet to the opened source. Condition fetches the condition code that explains the
  // source's last failure.
  TW_UINT16 Source(TW_UINT32 dg, TW_UINT16 dat, TW_UINT16 msg, TW_MEMREF data) {
    return manager_->Call(&source_, dg, dat, msg, data);
  }
  TW_UINT16 Condition() { return manager_->Condition(&source_); }

  // Enables without a user interface and waits for the transfer-ready event.
  void EnableAndWaitReady() {
    TW_USERINTERFACE ui = {};
    ui.hParent = window_.handle;
    ASSERT_EQ(Source(DG_CONTROL, DAT_USERINTERFACE, MSG_ENABLEDS, &ui), TWRC_SUCCESS);
    // Waits at most 5000 ms. The unsigned subtraction stays correct even if the tick count wraps.
    DWORD start = GetTickCount();
    while (GetTickCount() - start < 5000) {
      MSG msg;
      // With an empty queue, waits up to 20 ms for new input instead of spinning.
      if (!PeekMessageA(&msg, nullptr, 0, 0, PM_REMOVE)) {
        MsgWaitForMultipleObjects(0, nullptr, FALSE, 20, QS_ALLINPUT);
        continue;
      }
      // Every message goes to the source first. The source sets TWMessage when the message is its
      // own.
      TW_EVENT event = {&msg, MSG_NULL};
      TW_UINT16 rc = Source(DG_CONTROL, DAT_EVENT, MSG_PROCESSEVENT, &event);
      if (rc == TWRC_DSEVENT && event.TWMessage == MSG_XFERREADY) return;
      // Only messages the source disowns are dispatched to the window. Other source events are
      // dropped while waiting.
      if (rc == TWRC_NOTDSEVENT) DispatchMessageA(&msg);
    }
    FAIL() << "no MSG_XFERREADY within 5 s";
  }

  TestWindow window_;
  SourceSetup setup_{"source"};
  std::unique_ptr<RawManager> manager_;
  TW_IDENTITY source_{};
  bool open_ = false;
};

// Every triplet outside the states the standard allows it in is refused with
// TWCC_SEQERROR and leaves the state as it was.
TEST_F(VirtualScanner, RefusesTripletsOutOfState) {
  // Two pages are configured, so a batch is still pending after the first transfer and the state-7
  // checks have something left to end.
  Open("pages=2\npage_width=1\npage_height=1\nresolutions=50\nresolution=50\n");
  struct Triplet {
    const char* what;
    TW_UINT32 dg;
    TW_UINT16 dat;
    TW_UINT16 msg;
  };
  // Refused in state 4: the source is open but not enabled.
  const Triplet inOpen[] = {
      {"disable", DG_CONTROL, DAT_USERINTERFACE, MSG_DISABLEDS},
      {"event", DG_CONTROL, DAT_EVENT, MSG_PROCESSEVENT},
      {"image information", DG_IMAGE, DAT_IMAGEINFO, MSG_GET},
      {"native transfer", DG_IMAGE, DAT_IMAGENATIVEXFER, MSG_GET},
      {"end transfer", DG_CONTROL, DAT_PENDINGXFERS, MSG_ENDXFER},
      {"reset transfers", DG_CONTROL, DAT_PENDINGXFERS, MSG_RESET}};
  // Refused once the source is enabled and has announced a transfer (state 6).
  const Triplet inReady[] = {
      {"enable", DG_CONTROL, DAT_USERINTERFACE, MSG_ENABLEDS},
      {"disable", DG_CONTROL, DAT_USERINTERFACE, MSG_DISABLEDS},
      {"set capability", DG_CONTROL, DAT_CAPABILITY, MSG_SET},
      {"reset capability", DG_CONTROL, DAT_CAPABILITY, MSG_RESET},
      {"set layout", DG_IMAGE, DAT_IMAGELAYOUT, MSG_SET}};
  // Refused after a native transfer has returned but before MSG_ENDXFER (state 7).
  const Triplet inTransfer[] = {
      {"native transfer", DG_IMAGE, DAT_IMAGENATIVEXFER, MSG_GET},
      {"reset transfers", DG_CONTROL, DAT_PENDINGXFERS, MSG_RESET},
      {"disable", DG_CONTROL, DAT_USERINTERFACE, MSG_DISABLEDS}};
  auto check = [&](const char* state, const Triplet* begin, const Triplet* end) {
    for (const Triplet* t = begin; t != end; ++t) {
      SCOPED_TRACE(std::string(t->what) + " in " + state);
      // One zeroed buffer large enough for any of the payloads. The event form gets a valid
      // message pointer, while the other members are expected to be refused before being read.
      union {
        TW_USERINTERFACE ui;
        TW_EVENT event;
        TW_IMAGEINFO info;
        TW_IMAGELAYOUT layout;
        TW_PENDINGXFERS pending;
        TW_CAPABILITY cap;
        TW_HANDLE handle;
      } data;
      std::memset(&data, 0, sizeof data);
      MSG msg = {};
      data.event.pEvent = &msg;
      // Capability triplets carry a real container (gray pixel type), so a refusal can only come
      // from the state and not from missing data. A refused set leaves the container with the
      // caller, who frees it.
      if (t->dat == DAT_CAPABILITY) {
        data.cap.Cap = ICAP_PIXELTYPE;
        data.cap.ConType = TWON_ONEVALUE;
        data.cap.hContainer = OneValue(TWTY_UINT16, TWPT_GRAY);
      }
      EXPECT_EQ(Source(t->dg, t->dat, t->msg, &data), TWRC_FAILURE);
      EXPECT_EQ(Condition(), TWCC_SEQERROR);
      if (t->dat == DAT_CAPABILITY) GlobalFree(data.cap.hContainer);
    }
  };
  check("state 4", std::begin(inOpen), std::end(inOpen));
  EnableAndWaitReady();
  check("state 6", std::begin(inReady), std::end(inReady));
  TW_HANDLE dib = nullptr;
  // The completed transfer moves the session to state 7. The native image handle belongs to the
  // application and is freed here.
  ASSERT_EQ(Source(DG_IMAGE, DAT_IMAGENATIVEXFER, MSG_GET, &dib), TWRC_XFERDONE);
  GlobalFree(dib);
  check("state 7", std::begin(inTransfer), std::end(inTransfer));
  // The refusals changed nothing: the batch goes on from state 7.
  TW_PENDINGXFERS pending = {};
  // Ending the first of two pages leaves one pending. The reset then ends the batch, and disabling
  // returns the session to state 4.
  EXPECT_EQ(Source(DG_CONTROL, DAT_PENDINGXFERS, MSG_ENDXFER, &pending), TWRC_SUCCESS);
  EXPECT_EQ(pending.Count, 1);
  EXPECT_EQ(Source(DG_CONTROL, DAT_PENDINGXFERS, MSG_RESET, &pending), TWRC_SUCCESS);
  TW_USERINTERFACE ui = {};
  EXPECT_EQ(Source(DG_CONTROL, DAT_USERINTERFACE, MSG_DISABLEDS, &ui), TWRC_SUCCESS);
  // Each successful MSG_RESET in the source's own log must carry state 5.
  for (const LogRecord& r : Select(setup_.Log(), "call DG_CONTROL/DAT_PENDINGXFERS/MSG_RESET"))
    if (r["rc"] == "TWRC_SUCCESS") {
      EXPECT_EQ(r["state"], "5");
    }
}

// Steps run in order in one open session (state 4).
TEST_F(VirtualScanner, NegotiatesCapabilitiesAsTheStandardDescribes) {
  // Four resolutions with 100 current, and no duplex, which makes the duplex step fail.
  Open("resolutions=75,100,150,300\nresolution=100\nduplex=0\n");
  struct Step {
    const char* what;
    TW_UINT16 msg;
    TW_UINT16 cap;
    TW_UINT16 con;  // of a set: what the container holds
    HGLOBAL container;
    TW_UINT16 rc;
    TW_UINT16 cc;
    const char* reply;  // Summary of the container returned, "" for none
  };
  // Prefixes matching Summary's "form type " output for each expected reply.
  const std::string E = std::to_string(TWON_ENUMERATION) + " ", O = std::to_string(TWON_ONEVALUE) + " ";
  const std::string U16 = std::to_string(TWTY_UINT16) + " ", F32 = std::to_string(TWTY_FIX32) + " ";
  const std::string I16 = std::to_string(TWTY_INT16) + " ", B = std::to_string(TWTY_BOOL) + " ";
  // The steps keep c_str() pointers into this vector, so it must not change while they are in use.
  std::vector<std::string> replies = {
      E + U16 + "0,1,2 current=2 default=2",
      E + F32 + "75,100,150,300 current=100 default=100",
      O + I16 + "-1",
      O + F32 + "100",
      O + F32 + "150",
      O + U16 + "1",
      O + U16 + "2",
      O + std::to_string(TWTY_INT32) + " " + std::to_string(TWQC_GET | TWQC_GETCURRENT | TWQC_GETDEFAULT),
      std::to_string(TWON_ARRAY) + " " + U16,
      O + B + "1",
  };
  // Order matters, because sets change what later GETCURRENT and RESET steps read. 120 is not
  // offered, so the nearest, 100, is held (20 away, against 30 for 150). Enumeration {0,1} with
  // index 1 holds 1, and the reset brings back the default, 2.
  Step steps[] = {
      {"pixel types offered", MSG_GET, ICAP_PIXELTYPE, 0, nullptr, TWRC_SUCCESS, 0, replies[0].c_str()},
      {"resolutions offered", MSG_GET, ICAP_XRESOLUTION, 0, nullptr, TWRC_SUCCESS, 0, replies[1].c_str()},
      {"transfer count", MSG_GET, CAP_XFERCOUNT, 0, nullptr, TWRC_SUCCESS, 0, replies[2].c_str()},
      {"resolution not offered: nearest", MSG_SET, ICAP_XRESOLUTION, TWON_ONEVALUE,
       OneValue(TWTY_FIX32, Fix(120)), TWRC_CHECKSTATUS, 0, ""},
      {"nearest held", MSG_GETCURRENT, ICAP_XRESOLUTION, 0, nullptr, TWRC_SUCCESS, 0, replies[3].c_str()},
      {"resolution as UINT16 read as the capability's type", MSG_SET, ICAP_XRESOLUTION,
       TWON_ONEVALUE, OneValue(TWTY_UINT16, 150), TWRC_SUCCESS, 0, ""},
      {"resolution held", MSG_GETCURRENT, ICAP_XRESOLUTION, 0, nullptr, TWRC_SUCCESS, 0, replies[4].c_str()},
      {"pixel type not offered", MSG_SET, ICAP_PIXELTYPE, TWON_ONEVALUE,
       OneValue(TWTY_UINT16, 5), TWRC_FAILURE, TWCC_BADVALUE, ""},
      {"pixel type by enumeration", MSG_SET, ICAP_PIXELTYPE, TWON_ENUMERATION,
       Enumeration(TWTY_UINT16, {0, 1}, 1), TWRC_CHECKSTATUS, 0, ""},
      {"pixel type held", MSG_GETCURRENT, ICAP_PIXELTYPE, 0, nullptr, TWRC_SUCCESS, 0, replies[5].c_str()},
      {"pixel type reset", MSG_RESET, ICAP_PIXELTYPE, 0, nullptr, TWRC_SUCCESS, 0, replies[6].c_str()},
      {"zero transfers", MSG_SET, CAP_XFERCOUNT, TWON_ONEVALUE, OneValue(TWTY_INT16, 0),
       TWRC_FAILURE, TWCC_BADVALUE, ""},
      {"duplex the device lacks", MSG_SET, CAP_DUPLEXENABLED, TWON_ONEVALUE,
       OneValue(TWTY_BOOL, 1), TWRC_FAILURE, TWCC_BADVALUE, ""},
      {"read-only bit depth", MSG_SET, ICAP_BITDEPTH, TWON_ONEVALUE, OneValue(TWTY_UINT16, 8),
       TWRC_FAILURE, TWCC_BADPROTOCOL, ""},
      {"read-only support", MSG_QUERYSUPPORT, ICAP_BITDEPTH, 0, nullptr, TWRC_SUCCESS, 0, replies[7].c_str()},
      {"supported capabilities", MSG_GET, CAP_SUPPORTEDCAPS, 0, nullptr, TWRC_SUCCESS, 0, replies[8].c_str()},
      {"feeder", MSG_GET, CAP_FEEDERENABLED, 0, nullptr, TWRC_SUCCESS, 0, replies[9].c_str()},
      {"unknown capability", MSG_GET, ICAP_GAMMA, 0, nullptr, TWRC_FAILURE, TWCC_BADCAP, ""},
  };
  for (Step& step : steps) {
    SCOPED_TRACE(step.what);
    // Only sets carry a form and container. Other messages pass TWON_DONTCARE16 with a null
    // container for the source to fill.
    TW_CAPABILITY cap = {step.cap, step.msg == MSG_SET ? step.con : TW_UINT16(TWON_DONTCARE16),
                         step.container};
    TW_UINT16 rc = Source(DG_CONTROL, DAT_CAPABILITY, step.msg, &cap);
    EXPECT_EQ(rc, step.rc);
    // The condition code is compared only after a failure, the case it reports on.
    if (rc == TWRC_FAILURE) {
      EXPECT_EQ(Condition(), step.cc);
    }
    // Set containers are freed whatever the result. A successful reply is summarised and then
    // freed.
    if (step.msg == MSG_SET) {
      GlobalFree(step.container);
    } else if (rc == TWRC_SUCCESS) {
      std::string reply = Summary(cap);
      // The array's length depends on the table; its type and form are what matter.
      if (step.cap == CAP_SUPPORTEDCAPS) reply = reply.substr(0, std::string(step.reply).size());
      EXPECT_EQ(reply, step.reply);
      GlobalFree(cap.hContainer);
    }
  }
}

// Pixel types, a frame clipped to the page, duplex doubling the images and a count the
// source does not know until the last image.
TEST_F(VirtualScanner, DrawsNumberedPagesAtTheNegotiatedSettings) {
  struct Case {
    int pixelType;
    int bitCount;
  } cases[] = {{TWPT_BW, 1}, {TWPT_GRAY, 8}, {TWPT_RGB, 24}};
  for (const Case& c : cases) {
    SCOPED_TRACE("pixel type " + std::to_string(c.pixelType));
    // Each case starts a fresh session: the previous one is closed and open_ cleared before Open
    // replaces the manager. The fixture's TearDown later closes the last session.
    if (open_) TearDown();
    open_ = false;
    // A 2 by 3 inch page at 60 dpi, one sheet with duplex, so two images arrive while the count
    // stays unknown.
    Open("pages=1\nduplex=1\npending_unknown=1\npage_width=2\npage_height=3\n"
         "resolutions=60,120\nresolution=60\n");
    TW_CAPABILITY cap = {ICAP_PIXELTYPE, TWON_ONEVALUE,
                         OneValue(TWTY_UINT16, static_cast<TW_UINT32>(c.pixelType))};
    ASSERT_EQ(Source(DG_CONTROL, DAT_CAPABILITY, MSG_SET, &cap), TWRC_SUCCESS);
    GlobalFree(cap.hContainer);
    cap = {CAP_DUPLEXENABLED, TWON_ONEVALUE, OneValue(TWTY_BOOL, 1)};
    ASSERT_EQ(Source(DG_CONTROL, DAT_CAPABILITY, MSG_SET, &cap), TWRC_SUCCESS);
    GlobalFree(cap.hContainer);
    TW_IMAGELAYOUT layout = {};
    // Frame left 0.5, top 1, right 2.5 and bottom 3 inches. The right edge passes the 2-inch page
    // and is clipped to 2.
    layout.Frame = {Fix32(0.5), Fix32(1), Fix32(2.5), Fix32(3)};
    EXPECT_EQ(Source(DG_IMAGE, DAT_IMAGELAYOUT, MSG_SET, &layout), TWRC_CHECKSTATUS)
        << "the frame reaches past the page's width";
    EXPECT_EQ(layout.Frame.Right.Whole, 2);
    EnableAndWaitReady();
    for (int image = 1; image <= 2; ++image) {
      SCOPED_TRACE("image " + std::to_string(image));
      TW_IMAGEINFO info = {};
      ASSERT_EQ(Source(DG_IMAGE, DAT_IMAGEINFO, MSG_GET, &info), TWRC_SUCCESS);
      EXPECT_EQ(info.ImageWidth, 90);  // 1.5 in at 60 dpi
      // 3 - 1 = 2 inches at 60 dpi.
      EXPECT_EQ(info.ImageLength, 120);
      EXPECT_EQ(info.BitsPerPixel, c.bitCount);
      EXPECT_EQ(info.PixelType, c.pixelType);
      TW_HANDLE handle = nullptr;
      ASSERT_EQ(Source(DG_IMAGE, DAT_IMAGENATIVEXFER, MSG_GET, &handle), TWRC_XFERDONE);
      PackedDib dib;
      const void* bytes = GlobalLock(handle);
      ASSERT_TRUE(dib.Parse(bytes, GlobalSize(handle)));
      EXPECT_EQ(dib.width, 90);
      EXPECT_EQ(dib.height, 120);
      EXPECT_EQ(dib.bitCount, c.bitCount);
      // Pixels darker than luminance 128 are decoded as a page number, which must match the image
      // index: front 1, back 2.
      EXPECT_EQ(page_number::Read(dib.width, dib.height,
                                  [&](int x, int y) { return dib.Luminance(x, y) < 128; }),
                image);
      // The top-right pixel must be white in every pixel type. A pixel near the bottom-left checks
      // the band colour for RGB and gray, while black-and-white skips that check.
      RGBQUAD corner = dib.Pixel(dib.width - 1, 0);
      EXPECT_EQ(corner.rgbRed + corner.rgbGreen + corner.rgbBlue, 3 * 255) << "white page";
      RGBQUAD band = dib.Pixel(2, dib.height - 2);
      if (c.pixelType == TWPT_RGB) {
        EXPECT_TRUE(band.rgbRed == 255 && band.rgbGreen == 0 && band.rgbBlue == 0) << "red third";
      } else if (c.pixelType == TWPT_GRAY) {
        EXPECT_EQ(band.rgbRed, 128);
      }
      GlobalUnlock(handle);
      GlobalFree(handle);
      TW_PENDINGXFERS pending = {};
      ASSERT_EQ(Source(DG_CONTROL, DAT_PENDINGXFERS, MSG_ENDXFER, &pending), TWRC_SUCCESS);
      // The count stays unknown after the front side, and the batch ends with the back.
      EXPECT_EQ(pending.Count, image == 1 ? 0xffff : 0);
    }
    TW_USERINTERFACE ui = {};
    EXPECT_EQ(Source(DG_CONTROL, DAT_USERINTERFACE, MSG_DISABLEDS, &ui), TWRC_SUCCESS);
  }
}

// A source that never reports a count: every MSG_ENDXFER answers -1 and another image
// follows until MSG_RESET; its feeder runs empty after the configured number of images.
// A refused MSG_ENDXFER leaves the transfer in state 7, where MSG_RESET is refused too.
TEST_F(VirtualScanner, EndsBatchesOnlyAsConfigured) {
  // An endless batch whose feeder reports empty after two images and whose fourth MSG_ENDXFER
  // fails.
  Open("pages=1\nendless=1\nfeeder_empty_after=2\nendxfer_fail_at=4\npage_width=1\npage_height=1\n"
       "resolutions=50\nresolution=50\n");
  // Returns the loaded flag, or -1 when the capability cannot be read.
  auto feederLoaded = [&] {
    TW_CAPABILITY cap = {CAP_FEEDERLOADED, TWON_DONTCARE16, nullptr};
    if (Source(DG_CONTROL, DAT_CAPABILITY, MSG_GET, &cap) != TWRC_SUCCESS) return -1;
    const TW_ONEVALUE* one = static_cast<const TW_ONEVALUE*>(GlobalLock(cap.hContainer));
    int loaded = static_cast<int>(one->Item);
    GlobalUnlock(cap.hContainer);
    GlobalFree(cap.hContainer);
    return loaded;
  };
  // Frees any image the source returned, so only the return code is left to check.
  auto transfer = [&] {
    TW_HANDLE handle = nullptr;
    TW_UINT16 rc = Source(DG_IMAGE, DAT_IMAGENATIVEXFER, MSG_GET, &handle);
    if (handle) GlobalFree(handle);
    return rc;
  };
  EnableAndWaitReady();
  for (int image = 1; image <= 3; ++image) {
    SCOPED_TRACE("image " + std::to_string(image));
    ASSERT_EQ(transfer(), TWRC_XFERDONE);
    TW_PENDINGXFERS pending = {};
    ASSERT_EQ(Source(DG_CONTROL, DAT_PENDINGXFERS, MSG_ENDXFER, &pending), TWRC_SUCCESS);
    EXPECT_EQ(pending.Count, 0xffff);
    // The feeder is loaded only for the first image. Transfers go on with it empty, because the
    // batch ends only by reset.
    EXPECT_EQ(feederLoaded(), image < 2 ? 1 : 0);
  }
  ASSERT_EQ(transfer(), TWRC_XFERDONE);
  TW_PENDINGXFERS pending = {};
  // The fourth end of transfer is configured to fail, which keeps the session in state 7, where
  // MSG_RESET is out of sequence.
  EXPECT_EQ(Source(DG_CONTROL, DAT_PENDINGXFERS, MSG_ENDXFER, &pending), TWRC_FAILURE);
  EXPECT_EQ(Condition(), TWCC_OPERATIONERROR);
  EXPECT_EQ(Source(DG_CONTROL, DAT_PENDINGXFERS, MSG_RESET, &pending), TWRC_FAILURE);
  EXPECT_EQ(Condition(), TWCC_SEQERROR);
}

}  // namespace

// transfer_delay_ms: the native transfer returns only after the delay, and a message posted
// to the caller's window meanwhile is still queued: the source pumped nothing.
TEST_F(VirtualScanner, BlocksTheNativeTransferForTheConfiguredDelay) {
  Open("pages=1\ntransfer_delay_ms=1500\npage_width=1\npage_height=1\nresolutions=50\nresolution=50\n");
  EnableAndWaitReady();
  // The message is posted before the blocking transfer. Had the source pumped the queue during its
  // delay, the message would be gone afterwards.
  const UINT marker = WM_APP + 42;
  ASSERT_TRUE(PostMessageA(window_.handle, marker, 0, 0));
  const DWORD start = GetTickCount();
  TW_HANDLE handle = nullptr;
  ASSERT_EQ(Source(DG_IMAGE, DAT_IMAGENATIVEXFER, MSG_GET, &handle), TWRC_XFERDONE);
  const DWORD took = GetTickCount() - start;
  if (handle) GlobalFree(handle);
  std::printf("native transfer took %lu ms with a delay of 1500 ms\n", took);
  // 1450 allows for the coarse resolution of GetTickCount. The upper bound only catches a hang.
  EXPECT_GE(took, 1450u);
  EXPECT_LT(took, 10000u);
  MSG msg;
  // Filtering on the window and the marker alone finds the message if it is still queued.
  EXPECT_TRUE(PeekMessageA(&msg, window_.handle, marker, marker, PM_REMOVE)) << "the posted message was taken";
  TW_PENDINGXFERS pending = {};
  EXPECT_EQ(Source(DG_CONTROL, DAT_PENDINGXFERS, MSG_ENDXFER, &pending), TWRC_SUCCESS);
  // A single page, so nothing is left pending after it.
  EXPECT_EQ(pending.Count, 0);
}
