/*
 * Holds the source's capability table and the conversions between a capability's 32-bit item and a
 * double. Reset rebuilds the table from a SourceConfig and keeps a pointer to it, which Set reads
 * later, so the config must outlive the set and Reset must come before any Set. Set checks an item
 * against per-capability rules, storing the accepted or nearest value, and ResetValue returns to
 * the value given at Reset. ICAP_BITDEPTH is derived: every change to ICAP_PIXELTYPE recomputes
 * it.
 */
#include "Capabilities.h"

#include <cmath>
#include <cstdio>
#include <cstring>

// Types not listed give 0, so ReadItem copies no bytes for them and yields 0.
size_t ItemSize(TW_UINT16 type) {
  switch (type) {
    case TWTY_INT8:
    case TWTY_UINT8: return 1;
    case TWTY_INT16:
    case TWTY_UINT16:
    case TWTY_BOOL: return 2;
    case TWTY_INT32:
    case TWTY_UINT32:
    case TWTY_FIX32: return 4;
    default: return 0;
  }
}

// The zeroed item takes the bytes into its low end on a little-endian machine, which matches the
// masks ItemToNumber applies.
TW_UINT32 ReadItem(const TW_UINT8* p, TW_UINT16 type) {
  TW_UINT32 item = 0;
  std::memcpy(&item, p, ItemSize(type));
  return item;
}

// For TWTY_FIX32 the low half is the signed Whole and the high half the Frac, so item 0x8000FFFF
// is -1 + 0.5 = -0.5. TWTY_UINT32 and unlisted types fall to the default and read as unsigned.
double ItemToNumber(TW_UINT16 type, TW_UINT32 item) {
  switch (type) {
    case TWTY_INT8: return static_cast<TW_INT8>(item & 0xff);
    case TWTY_UINT8: return item & 0xff;
    case TWTY_INT16: return static_cast<TW_INT16>(item & 0xffff);
    case TWTY_UINT16: return item & 0xffff;
    case TWTY_BOOL: return (item & 0xffff) != 0;
    case TWTY_INT32: return static_cast<TW_INT32>(item);
    case TWTY_FIX32: return static_cast<TW_INT16>(item & 0xffff) + (item >> 16) / 65536.0;
    default: return item;
  }
}

TW_UINT32 NumberToItem(TW_UINT16 type, double value) {
  if (type == TWTY_FIX32) {
    // Scaled value rounded half away from zero, then swapped into FIX32 item order: -0.5 gives v =
    // 0xFFFF8000, v >> 16 puts Whole 0xFFFF in the low half and v << 16 puts Frac 0x8000 in the
    // high half, item 0x8000FFFF.
    TW_INT32 v = static_cast<TW_INT32>(value * 65536.0 + (value < 0 ? -0.5 : 0.5));
    return (static_cast<TW_UINT32>(v >> 16) & 0xffff) | (static_cast<TW_UINT32>(v) << 16);
  }
  // Truncates toward zero; negatives wrap, so -1 becomes 0xFFFFFFFF and then 0xFFFF for a 2-byte
  // type.
  TW_UINT32 item = static_cast<TW_UINT32>(static_cast<long long>(value));
  // Four-byte types skip the mask because shifting 1u by 32 would be undefined.
  return ItemSize(type) == 4 ? item : item & ((1u << (8 * ItemSize(type))) - 1);
}

// %g keeps six significant digits, so a FIX32 resolution of 72.5 prints as "72.5".
std::string FormatItem(TW_UINT16 type, TW_UINT32 item) {
  char text[32];
  std::snprintf(text, sizeof text, "%g", ItemToNumber(type, item));
  return text;
}

void CapabilitySet::Add(TW_UINT16 id, TW_UINT16 type, bool settable,
                        std::vector<TW_UINT32> choices, TW_UINT32 value) {
  // current and byDefault start equal; ResetValue later restores byDefault.
  caps_.push_back({id, type, settable, std::move(choices), value, value});
}

// The order of the Add calls below is the order Ids reports.
void CapabilitySet::Reset(const SourceConfig& config) {
  config_ = &config;
  caps_.clear();
  std::vector<TW_UINT32> pixelTypes, resolutions;
  for (int type : config.pixelTypes) pixelTypes.push_back(static_cast<TW_UINT32>(type));
  for (int dpi : config.resolutions) resolutions.push_back(NumberToItem(TWTY_FIX32, dpi));
  TW_UINT32 dpi = NumberToItem(TWTY_FIX32, config.resolution);
  // In check-status mode the held count is the starting value; otherwise -1, which NumberToItem
  // stores as 0xFFFF.
  int count = config.xferCountCheckStatus ? config.xferCountHeld : -1;
  Add(CAP_XFERCOUNT, TWTY_INT16, true, {}, NumberToItem(TWTY_INT16, count));
  Add(CAP_FEEDERENABLED, TWTY_BOOL, true, {}, config.feeder);
  Add(CAP_AUTOFEED, TWTY_BOOL, true, {}, config.feeder);
  Add(CAP_DUPLEXENABLED, TWTY_BOOL, true, {}, 0);
  Add(CAP_INDICATORS, TWTY_BOOL, true, {}, 1);
  Add(ICAP_PIXELTYPE, TWTY_UINT16, true, pixelTypes, static_cast<TW_UINT32>(config.pixelType));
  Add(ICAP_XRESOLUTION, TWTY_FIX32, true, resolutions, dpi);
  Add(ICAP_YRESOLUTION, TWTY_FIX32, true, resolutions, dpi);
  Add(ICAP_UNITS, TWTY_UINT16, true, {TWUN_INCHES}, TWUN_INCHES);
  Add(ICAP_XFERMECH, TWTY_UINT16, true, {TWSX_NATIVE}, TWSX_NATIVE);
  Add(ICAP_COMPRESSION, TWTY_UINT16, true, {TWCP_NONE}, TWCP_NONE);
  // Added as 8 here, then overwritten by UpdateBitDepth once ICAP_PIXELTYPE exists.
  Add(ICAP_BITDEPTH, TWTY_UINT16, false, {}, 8);
  Add(ICAP_PIXELFLAVOR, TWTY_UINT16, false, {}, TWPF_CHOCOLATE);
  Add(ICAP_PHYSICALWIDTH, TWTY_FIX32, false, {}, NumberToItem(TWTY_FIX32, config.pageWidth));
  Add(ICAP_PHYSICALHEIGHT, TWTY_FIX32, false, {}, NumberToItem(TWTY_FIX32, config.pageHeight));
  Add(CAP_DUPLEX, TWTY_UINT16, false, {}, config.duplex ? TWDX_1PASSDUPLEX : TWDX_NONE);
  Add(CAP_FEEDERLOADED, TWTY_BOOL, false, {}, config.feeder);
  Add(CAP_UICONTROLLABLE, TWTY_BOOL, false, {}, 1);
  // Runs last because it needs both ICAP_BITDEPTH and ICAP_PIXELTYPE in the table.
  UpdateBitDepth();
}

// Linear search; the pointer stays valid until the next Reset clears and refills caps_.
Capability* CapabilitySet::Find(TW_UINT16 id) {
  for (Capability& cap : caps_)
    if (cap.id == id) return &cap;
  return nullptr;
}

std::vector<TW_UINT16> CapabilitySet::Ids() const {
  std::vector<TW_UINT16> ids;
  for (const Capability& cap : caps_) ids.push_back(cap.id);
  return ids;
}

// An unknown id returns 0, which cannot be told apart from a capability holding 0.
double CapabilitySet::Number(TW_UINT16 id) const {
  for (const Capability& cap : caps_)
    if (cap.id == id) return ItemToNumber(cap.itemType, cap.current);
  return 0;
}

// Before Reset the table is empty and Find returns null. The default is updated too, so ResetValue
// on ICAP_BITDEPTH keeps the derived value.
void CapabilitySet::UpdateBitDepth() {
  Capability* depth = Find(ICAP_BITDEPTH);
  depth->current = Number(ICAP_PIXELTYPE) == TWPT_BW ? 1 : 8;
  depth->byDefault = depth->current;
}

// Non-settable capabilities are refused before their value is looked at.
Outcome CapabilitySet::Set(Capability& cap, TW_UINT32 item) {
  if (!cap.settable) return {TWRC_FAILURE, TWCC_BADPROTOCOL};
  double value = ItemToNumber(cap.itemType, item);
  switch (cap.id) {
    case CAP_XFERCOUNT:
      // Accepts -1 or any count of at least 1; 0 and -2 give TWCC_BADVALUE.
      if (value != -1 && value < 1) return {TWRC_FAILURE, TWCC_BADVALUE};
      // In check-status mode any other count is replaced by the held one: held 3, asked 5, stores
      // 3 and returns TWRC_CHECKSTATUS.
      if (config_->xferCountCheckStatus && value != config_->xferCountHeld) {
        cap.current = NumberToItem(TWTY_INT16, config_->xferCountHeld);
        return {TWRC_CHECKSTATUS, TWCC_SUCCESS};
      }
      cap.current = item;
      return {TWRC_SUCCESS, TWCC_SUCCESS};
    case CAP_FEEDERENABLED:
    case CAP_AUTOFEED:
    case CAP_DUPLEXENABLED:
    case CAP_INDICATORS: {
      // Which config flag allows TRUE: duplex for CAP_DUPLEXENABLED, always for CAP_INDICATORS,
      // the feeder flag for the two feeder capabilities.
      bool supported = cap.id == CAP_DUPLEXENABLED ? config_->duplex
                       : cap.id == CAP_INDICATORS  ? true
                                                   : config_->feeder;
      if (value != 0 && !supported) return {TWRC_FAILURE, TWCC_BADVALUE};
      // A sheet-fed source cannot turn its feeder off.
      if (value == 0 && cap.id == CAP_FEEDERENABLED && config_->sheetFed) return {TWRC_FAILURE, TWCC_BADVALUE};
      // Any nonzero BOOL is stored as 1.
      cap.current = value != 0;
      return {TWRC_SUCCESS, TWCC_SUCCESS};
    }
    case ICAP_XRESOLUTION:
    case ICAP_YRESOLUTION: {
      if (value <= 0) return {TWRC_FAILURE, TWCC_BADVALUE};
      // Relies on at least one configured resolution. Ties keep the earlier choice because the
      // comparison is strict: choices 100, 200, 300 and request 250 keep 200; request 260 stores
      // 300 and returns TWRC_CHECKSTATUS.
      TW_UINT32 nearest = cap.choices.front();
      for (TW_UINT32 choice : cap.choices)
        if (std::fabs(ItemToNumber(TWTY_FIX32, choice) - value) <
            std::fabs(ItemToNumber(TWTY_FIX32, nearest) - value))
          nearest = choice;
      cap.current = nearest;
      bool exact = ItemToNumber(TWTY_FIX32, nearest) == value;
      return {static_cast<TW_UINT16>(exact ? TWRC_SUCCESS : TWRC_CHECKSTATUS), TWCC_SUCCESS};
    }
    default:
      // Other settable capabilities accept only a value equal to one of their choices, and store
      // that choice's item.
      for (TW_UINT32 choice : cap.choices)
        if (ItemToNumber(cap.itemType, choice) == value) {
          cap.current = choice;
          if (cap.id == ICAP_PIXELTYPE) UpdateBitDepth();
          return {TWRC_SUCCESS, TWCC_SUCCESS};
        }
      return {TWRC_FAILURE, TWCC_BADVALUE};
  }
}

// Restoring ICAP_PIXELTYPE also restores the bit depth that follows from it.
void CapabilitySet::ResetValue(Capability& cap) {
  cap.current = cap.byDefault;
  if (cap.id == ICAP_PIXELTYPE) UpdateBitDepth();
}
