/*
 * Reads the virtual scanner's settings from a text file named by an environment variable, starting
 * from the SourceConfig defaults. LoadSourceConfig drops comments and blank lines, splits each
 * line at its first '=', and passes key and value to ApplyLine. ApplyLine parses the value with
 * the To* helpers and returns false for an unknown key or a value it refuses. Such lines, and
 * lines without '=', are gathered in problems and do not stop the read. After the file, the log
 * variable can replace the log path, and the default resolution and pixel type are moved into
 * their offered lists.
 */
#include "SourceConfig.h"

#include "TwainNames.h"

#include <windows.h>

#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <sstream>

namespace {

// Strips spaces, tabs and carriage returns at both ends, e.g. " 150 \r" gives "150"; a string of
// only those characters gives "".
std::string Trim(const std::string& s) {
  size_t begin = s.find_first_not_of(" \t\r");
  if (begin == std::string::npos) return "";
  return s.substr(begin, s.find_last_not_of(" \t\r") - begin + 1);
}

// Splits at commas, trims each piece and drops empty ones, so "75, ,100," yields {"75","100"} and
// an empty value yields an empty list.
std::vector<std::string> SplitList(const std::string& value) {
  std::vector<std::string> items;
  std::stringstream in(value);
  std::string item;
  while (std::getline(in, item, ','))
    if (!Trim(item).empty()) items.push_back(Trim(item));
  return items;
}

// The whole text must be one base-10 number: end must reach the terminator, so "12x" fails. Empty
// text is refused on its own test because strtol then leaves end at the start, which is also the
// terminator.
bool ToInt(const std::string& text, int* value) {
  char* end = nullptr;
  long v = std::strtol(text.c_str(), &end, 10);
  if (text.empty() || *end != '\0') return false;
  *value = static_cast<int>(v);
  return true;
}

bool ToDouble(const std::string& text, double* value) {
  char* end = nullptr;
  double v = std::strtod(text.c_str(), &end);
  if (text.empty() || *end != '\0') return false;
  *value = v;
  return true;
}

// Only the exact texts "0" and "1" are accepted; "true", "yes" or " 1" fail.
bool ToBool(const std::string& text, bool* value) {
  if (text != "0" && text != "1") return false;
  *value = text == "1";
  return true;
}

// Accepts the lowercase names that PixelTypeName prints, so a logged value can be written back
// into a configuration.
bool ToPixelType(const std::string& text, int* value) {
  if (text == "bw") *value = TWPT_BW;
  else if (text == "gray") *value = TWPT_GRAY;
  else if (text == "rgb") *value = TWPT_RGB;
  else return false;
  return true;
}

bool ApplyLine(SourceConfig& c, const std::string& key, const std::string& value) {
  if (key == "device") {
    if (value.empty()) return false;
    // A name is cut to sizeof(TW_STR32) - 1 characters so that it fits, with its terminator, into
    // an identity's ProductName.
    c.devices.push_back(value.substr(0, sizeof(TW_STR32) - 1));
    return true;
  }
  // Counts and sizes have ranges: pages may be 0, while sizes and resolution must be positive.
  if (key == "pages") return ToInt(value, &c.pages) && c.pages >= 0;
  if (key == "page_width") return ToDouble(value, &c.pageWidth) && c.pageWidth > 0;
  if (key == "page_height") return ToDouble(value, &c.pageHeight) && c.pageHeight > 0;
  if (key == "resolution") return ToInt(value, &c.resolution) && c.resolution > 0;
  if (key == "pixel_type") return ToPixelType(value, &c.pixelType);
  if (key == "feeder") return ToBool(value, &c.feeder);
  if (key == "duplex") return ToBool(value, &c.duplex);
  if (key == "sheet_fed") return ToBool(value, &c.sheetFed);
  if (key == "image_file") {
    c.imageFile = value;
    return !value.empty();
  }
  // Fault keys take any integer. The default 0 matches no image, because the source counts pending
  // images from 1.
  if (key == "fail_at") return ToInt(value, &c.failAt);
  if (key == "cancel_at") return ToInt(value, &c.cancelAt);
  if (key == "imageinfo_fail_at") return ToInt(value, &c.imageInfoFailAt);
  if (key == "endxfer_fail_at") return ToInt(value, &c.endXferFailAt);
  if (key == "endless") return ToBool(value, &c.endless);
  if (key == "transfer_delay_ms") return ToInt(value, &c.transferDelayMs) && c.transferDelayMs >= 0;
  if (key == "feeder_empty_after") return ToInt(value, &c.feederEmptyAfter) && c.feederEmptyAfter > 0;
  if (key == "xfercount_checkstatus") {
    // The flag is set only when the number parses and is nonzero. So "xfercount_checkstatus=0" is
    // reported as a problem and leaves the behaviour off.
    c.xferCountCheckStatus = ToInt(value, &c.xferCountHeld) && c.xferCountHeld != 0;
    return c.xferCountCheckStatus;
  }
  if (key == "strict_item_types") return ToBool(value, &c.strictItemTypes);
  if (key == "pending_unknown") return ToBool(value, &c.pendingUnknown);
  if (key == "close_request") return ToBool(value, &c.closeRequest);
  // An empty value is accepted and turns the log off, unless SCANNER_TWAIN_SOURCE_LOG is set.
  if (key == "log") {
    c.logPath = value;
    return true;
  }
  if (key == "resolutions") {
    // The offered list is replaced rather than extended, and each item must be a positive dpi.
    c.resolutions.clear();
    for (const std::string& item : SplitList(value)) {
      int dpi = 0;
      if (!ToInt(item, &dpi) || dpi <= 0) return false;
      c.resolutions.push_back(dpi);
    }
    return !c.resolutions.empty();
  }
  if (key == "pixel_types") {
    c.pixelTypes.clear();
    for (const std::string& item : SplitList(value)) {
      int type = 0;
      if (!ToPixelType(item, &type)) return false;
      c.pixelTypes.push_back(type);
    }
    return !c.pixelTypes.empty();
  }
  // Unlike the offered lists, this one is never cleared, so several reject_caps lines add up.
  // Items may be names or numbers (see CapFromText).
  if (key == "reject_caps") {
    for (const std::string& item : SplitList(value)) {
      TW_UINT16 cap = 0;
      if (!CapFromText(item, &cap)) return false;
      c.rejectedCaps.push_back(cap);
    }
    return true;
  }
  return false;
}

// GetEnvironmentVariableA returns 0 for an unset variable, and the needed size for a value too
// long for the buffer. Both cases give "". A successful call returns the length without the
// terminator.
std::string Environment(const char* name) {
  char value[MAX_PATH * 2];
  DWORD n = GetEnvironmentVariableA(name, value, sizeof value);
  return n > 0 && n < sizeof value ? std::string(value, n) : std::string();
}

}  // namespace

bool SourceConfig::Rejects(TW_UINT16 cap) const {
  for (TW_UINT16 rejected : rejectedCaps)
    if (rejected == cap) return true;
  return false;
}

// Each call starts again from the defaults, so it can be repeated to pick up a changed file.
SourceConfig LoadSourceConfig() {
  SourceConfig c;
  c.path = Environment("SCANNER_TWAIN_SOURCE_CONFIG");
  if (!c.path.empty()) {
    std::ifstream in(c.path);
    // An unreadable file is listed as a problem. The loop then reads nothing, and the defaults
    // stand.
    if (!in) c.problems.push_back("cannot read the file");
    bool ownDevices = false;
    std::string line;
    while (std::getline(in, line)) {
      // '#' starts a comment anywhere on the line, so no value can contain '#'.
      line = Trim(line.substr(0, line.find('#')));
      if (line.empty()) continue;
      size_t eq = line.find('=');
      std::string key = Trim(line.substr(0, eq));
      std::string value = eq == std::string::npos ? "" : Trim(line.substr(eq + 1));
      // The first device line clears the default device before it is applied, and later device
      // lines append. A file's devices therefore replace "Virtual Scanner" rather than add to it.
      if (key == "device" && !ownDevices) {
        c.devices.clear();
        ownDevices = true;
      }
      if (eq == std::string::npos || !ApplyLine(c, key, value)) c.problems.push_back(line);
    }
  }
  // Restores the default device when the file cleared the list but gave no usable name, e.g. only
  // "device=".
  if (c.devices.empty()) c.devices.push_back("Virtual Scanner");
  std::string log = Environment("SCANNER_TWAIN_SOURCE_LOG");
  if (!log.empty()) c.logPath = log;
  bool known = false;
  // A default that is not offered falls back to the first offered value, e.g. resolutions=150,300
  // with the default 100 gives resolution 150.
  for (int dpi : c.resolutions) known = known || dpi == c.resolution;
  if (!known) c.resolution = c.resolutions.front();
  known = false;
  for (int type : c.pixelTypes) known = known || type == c.pixelType;
  if (!known) c.pixelType = c.pixelTypes.front();
  return c;
}
