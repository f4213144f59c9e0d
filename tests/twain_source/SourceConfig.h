// Configuration of the virtual scanner: a text file named by the environment variable
// SCANNER_TWAIN_SOURCE_CONFIG, one key=value per line, '#' starts a comment. It is read
// when the source module is loaded and again at every MSG_OPENDS, so a test can change
// it between two acquisitions. Without the variable the source has the defaults below.
//
//   device=NAME               one line per device, in enumeration order; default one
//                             "Virtual Scanner". Names are product names: at most 33
//                             characters, and no two alike (see below)
//   pages=N                   sheets per batch (5); duplex doubles the images
//   page_width=W page_height=H  physical page in inches (8.5 x 11), the default frame
//   resolutions=75,100,...    offered resolutions, dpi (75,100,150,200,300,600)
//   resolution=R              default resolution (100)
//   pixel_types=bw,gray,rgb   offered pixel types (all three)
//   pixel_type=T              default pixel type (rgb)
//   feeder=0|1 duplex=0|1     feeder (1) and duplex (0) support
//   sheet_fed=1               the feeder cannot be switched off: CAP_FEEDERENABLED stays
//                             TRUE and a set of FALSE fails with TWCC_BADVALUE
//   image_file=C:\x.bmp       every page is this BMP file (1, 8 or 24 bits, uncompressed)
//                             instead of a drawn page
//   fail_at=K                 the native transfer of image K returns TWRC_FAILURE
//   cancel_at=K               the native transfer of image K returns TWRC_CANCEL
//   imageinfo_fail_at=K       DAT_IMAGEINFO fails while image K is pending
//   endxfer_fail_at=K         MSG_ENDXFER after image K fails (TWCC_OPERATIONERROR); the
//                             source stays in state 7, as the standard has it
//   xfercount_checkstatus=N   CAP_XFERCOUNT holds only N: setting anything else stores
//                             N and answers TWRC_CHECKSTATUS
//   reject_caps=CAP_A,ICAP_B  these capabilities (names or numbers) fail every message
//                             with TWCC_BADCAP, as in a source that lacks them
//   strict_item_types=1       a set whose item type differs from the capability's fails
//                             with TWCC_BADVALUE; by default the item is read as the
//                             capability's own type, as a source that ignores ItemType does
//   pending_unknown=1         MSG_ENDXFER reports Count -1 until the last image
//   endless=1                 MSG_ENDXFER always reports Count -1 and another image follows,
//                             as a flatbed that ignores CAP_XFERCOUNT: only MSG_RESET ends
//                             the batch
//   feeder_empty_after=K      CAP_FEEDERLOADED answers FALSE once K images of the batch were
//                             taken (with feeder=1; TRUE before)
//   transfer_delay_ms=MS      every native transfer blocks its caller MS milliseconds
//                             before it answers, pumping no messages, as a driver that
//                             warms its lamp or scans a 600-dpi page inside the call
//   close_request=1           after a batch the source asks to be closed (MSG_CLOSEDSREQ)
//   log=C:\x.log              triplet log; SCANNER_TWAIN_SOURCE_LOG overrides it
//
// Paths are Windows paths (under Wine, Z:\ reaches the Unix file system).
//
// Wine 8's source manager loads only C:\windows\twain_64\sane.ds and gphoto2.ds. On the
// first MSG_OPENDSM after its library was loaded it lists a source's devices by asking
// DAT_IDENTITY/MSG_GET until a product name repeats (any earlier name, not only the
// first); this source answers with its devices in turn, so each device is one identity
// in the manager's list. 300 devices were listed without a limit showing. The list is
// kept until the manager library is freed: a test that changes the devices must free
// TWAIN_32.DLL and load it again. At MSG_OPENDS the manager passes on whatever product
// name the application asks for, so the source refuses names it does not have
// (TWCC_NODS; Wine then reports TWCC_OPERATIONERROR) and opens its first device for an
// empty name. One device is open at a time: all of them live in the one sane.ds.
#pragma once

#include "twain.h"

#include <string>
#include <vector>

struct SourceConfig {
  std::vector<std::string> devices{"Virtual Scanner"};
  int pages = 5;
  double pageWidth = 8.5;
  double pageHeight = 11.0;
  std::vector<int> resolutions{75, 100, 150, 200, 300, 600};
  int resolution = 100;
  std::vector<int> pixelTypes{TWPT_BW, TWPT_GRAY, TWPT_RGB};
  int pixelType = TWPT_RGB;
  bool feeder = true;
  bool duplex = false;
  bool sheetFed = false;
  std::string imageFile;
  int failAt = 0;
  int cancelAt = 0;
  int imageInfoFailAt = 0;
  int endXferFailAt = 0;
  bool xferCountCheckStatus = false;
  int xferCountHeld = 0;
  std::vector<TW_UINT16> rejectedCaps;
  bool strictItemTypes = false;
  bool pendingUnknown = false;
  bool endless = false;
  int feederEmptyAfter = 0;
  int transferDelayMs = 0;
  bool closeRequest = false;
  std::string logPath;
  std::string path;                   // the file read, empty without one
  std::vector<std::string> problems;  // lines that were not understood

  bool Rejects(TW_UINT16 cap) const;
};

// Defaults, then the file named by SCANNER_TWAIN_SOURCE_CONFIG when it is set.
SourceConfig LoadSourceConfig();
