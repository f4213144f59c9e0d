// The source's capabilities: what each one offers and holds, and the rules by which a
// MSG_SET is accepted, narrowed (TWRC_CHECKSTATUS) or refused. Values are kept as the
// 32 bits of a TW_ONEVALUE Item in the capability's own item type.
#pragma once

#include "SourceConfig.h"
#include "twain.h"

#include <string>
#include <vector>

struct Capability {
  TW_UINT16 id;
  TW_UINT16 itemType;
  bool settable;
  std::vector<TW_UINT32> choices;  // offered as TWON_ENUMERATION by MSG_GET; empty: any value
  TW_UINT32 current;
  TW_UINT32 byDefault;
};

struct Outcome {
  TW_UINT16 rc;
  TW_UINT16 cc;
};

size_t ItemSize(TW_UINT16 type);
TW_UINT32 ReadItem(const TW_UINT8* p, TW_UINT16 type);
double ItemToNumber(TW_UINT16 type, TW_UINT32 item);
TW_UINT32 NumberToItem(TW_UINT16 type, double value);
std::string FormatItem(TW_UINT16 type, TW_UINT32 item);

class CapabilitySet {
 public:
  void Reset(const SourceConfig& config);
  Capability* Find(TW_UINT16 id);
  std::vector<TW_UINT16> Ids() const;
  double Number(TW_UINT16 id) const;
  Outcome Set(Capability& cap, TW_UINT32 item);
  void ResetValue(Capability& cap);

 private:
  void Add(TW_UINT16 id, TW_UINT16 type, bool settable, std::vector<TW_UINT32> choices,
           TW_UINT32 value);
  void UpdateBitDepth();

  std::vector<Capability> caps_;
  const SourceConfig* config_ = nullptr;
};
