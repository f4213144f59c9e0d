// The system's TWAIN_32.DLL under Wine: opened by ordinal 1 with DAT_PARENT/MSG_OPENDSM
// for a real window, closed again, and listing the virtual scanner's devices.
#include "RawManager.h"
#include "SourceSetup.h"
#include "twain.h"

#include <gtest/gtest.h>
#include <windows.h>

#include <cstring>
#include <string>
#include <vector>

namespace {

class SourceManager : public ::testing::Test {
 protected:
  void SetUp() override {
    if (!RunningUnderWine())
      GTEST_SKIP() << "needs Wine's source manager with the virtual scanner in the prefix";
    ASSERT_TRUE(IsWindow(window_.handle)) << "no window: is there a display?";
  }
  TestWindow window_;
};

// The standard gives MSG_OPENDSM the address of the window handle; Wine 8 reads the data
// as the handle itself and accepts either. It keeps the value as the window that source
// events go to when MSG_ENABLEDS names none, so with the address (what CTwain sends) the
// events reach only the window named at MSG_ENABLEDS.
TEST_F(SourceManager, OpensAndClosesForTheApplicationWindow) {
  HWND handle = window_.handle;
  struct Case {
    const char* data;
    TW_MEMREF value;
  } cases[] = {{"the window handle", handle}, {"the address of the window handle", &handle}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.data);
    RawManager manager;
    ASSERT_NE(manager.module_, nullptr) << "TWAIN_32.DLL did not load";
    ASSERT_NE(manager.entry_, nullptr) << "TWAIN_32.DLL has no ordinal 1";
    EXPECT_EQ(manager.Call(nullptr, DG_CONTROL, DAT_PARENT, MSG_OPENDSM, c.value), TWRC_SUCCESS);
    EXPECT_EQ(manager.Call(nullptr, DG_CONTROL, DAT_PARENT, MSG_OPENDSM, c.value), TWRC_FAILURE)
        << "a second MSG_OPENDSM is out of state";
    EXPECT_EQ(manager.Condition(), TWCC_SEQERROR);
    EXPECT_EQ(manager.Call(nullptr, DG_CONTROL, DAT_PARENT, MSG_CLOSEDSM, c.value), TWRC_SUCCESS);
    EXPECT_EQ(manager.Call(nullptr, DG_CONTROL, DAT_PARENT, MSG_CLOSEDSM, c.value), TWRC_FAILURE);
    EXPECT_EQ(manager.Condition(), TWCC_SEQERROR);
  }
}

// Wine asks the source for identities until a product name repeats, once per load of the
// manager library; freeing the library and loading it again lists the devices afresh.
TEST_F(SourceManager, ListsTheVirtualScannerDevicesInOrder) {
  SourceSetup source("manager");
  struct Case {
    const char* what;
    const char* config;
    std::vector<std::string> listed;
  } cases[] = {
      {"one device", "device=Virtual Flatbed\n", {"Virtual Flatbed"}},
      {"three devices", "device=Feeder A\ndevice=Feeder B\ndevice=Duplex C\n",
       {"Feeder A", "Feeder B", "Duplex C"}},
      {"a repeated name ends the list", "device=Left\ndevice=Right\ndevice=Right\ndevice=Last\n",
       {"Left", "Right"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    source.Configure(c.config);
    RawManager manager;
    ASSERT_NE(manager.entry_, nullptr);
    HWND handle = window_.handle;
    ASSERT_EQ(manager.Call(nullptr, DG_CONTROL, DAT_PARENT, MSG_OPENDSM, &handle), TWRC_SUCCESS);
    TW_UINT16 endCode = 0;
    std::vector<TW_IDENTITY> sources = manager.Sources(&endCode);
    EXPECT_EQ(endCode, TWRC_ENDOFLIST);
    std::vector<std::string> names;
    for (const TW_IDENTITY& identity : sources) {
      names.push_back(identity.ProductName);
      EXPECT_STREQ(identity.Manufacturer, "Test Devices");
      EXPECT_STREQ(identity.ProductFamily, "Virtual Scanner");
      EXPECT_EQ(identity.ProtocolMajor, 1);
      EXPECT_EQ(identity.SupportedGroups & (DG_CONTROL | DG_IMAGE),
                static_cast<TW_UINT32>(DG_CONTROL | DG_IMAGE));
    }
    EXPECT_EQ(names, c.listed);
    // The source saw the enumeration: one MSG_GET per name and the one that repeated.
    std::vector<LogRecord> asked = Select(source.Log(), "call DG_CONTROL/DAT_IDENTITY/MSG_GET");
    EXPECT_EQ(asked.size(), c.listed.size() + 1);
    EXPECT_EQ(manager.Call(nullptr, DG_CONTROL, DAT_PARENT, MSG_CLOSEDSM, &handle), TWRC_SUCCESS);
  }
}

// The manager hands MSG_OPENDS to the source whatever name is asked for; the source opens
// its listed devices (the first one for an empty name) and refuses others.
TEST_F(SourceManager, OpensListedDevicesOnly) {
  SourceSetup source("open");
  source.Configure("device=Scanner One\ndevice=Scanner Two\n");
  RawManager manager;
  ASSERT_NE(manager.entry_, nullptr);
  HWND handle = window_.handle;
  ASSERT_EQ(manager.Call(nullptr, DG_CONTROL, DAT_PARENT, MSG_OPENDSM, &handle), TWRC_SUCCESS);
  struct Case {
    const char* asked;
    TW_UINT16 rc;
    const char* opened;
  } cases[] = {{"Scanner Two", TWRC_SUCCESS, "Scanner Two"},
               {"", TWRC_SUCCESS, "Scanner One"},
               {"Scanner Three", TWRC_FAILURE, ""}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.asked);
    TW_IDENTITY identity = {};
    std::strcpy(identity.ProductName, c.asked);
    ASSERT_EQ(manager.Call(nullptr, DG_CONTROL, DAT_IDENTITY, MSG_OPENDS, &identity), c.rc);
    if (c.rc != TWRC_SUCCESS) continue;
    EXPECT_STREQ(identity.ProductName, c.opened);
    EXPECT_NE(identity.Id, 0u);
    EXPECT_EQ(manager.Call(nullptr, DG_CONTROL, DAT_IDENTITY, MSG_CLOSEDS, &identity),
              TWRC_SUCCESS);
  }
  std::vector<LogRecord> opens = Select(source.Log(), "call DG_CONTROL/DAT_IDENTITY/MSG_OPENDS");
  ASSERT_EQ(opens.size(), 3u);
  EXPECT_EQ(opens[0]["device"], "Scanner Two");
  EXPECT_EQ(opens[1]["device"], "Scanner One");
  EXPECT_EQ(opens[2]["cc"], "TWCC_NODS");
  EXPECT_EQ(manager.Call(nullptr, DG_CONTROL, DAT_PARENT, MSG_CLOSEDSM, &handle), TWRC_SUCCESS);
}

}  // namespace
