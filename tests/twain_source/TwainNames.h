// The standard's names of TWAIN codes, for the triplet log; unknown codes read as hex.
#pragma once

#include "twain.h"

#include <string>

std::string DgName(TW_UINT32 dg);
std::string DatName(TW_UINT16 dat);
std::string MsgName(TW_UINT16 msg);
std::string CapName(TW_UINT16 cap);
std::string ConName(TW_UINT16 con);
std::string TypeName(TW_UINT16 type);
std::string RcName(TW_UINT16 rc);
std::string CcName(TW_UINT16 cc);
std::string PixelTypeName(int type);

// A capability by its name ("ICAP_PIXELTYPE") or number ("0x0101", "257").
bool CapFromText(const std::string& text, TW_UINT16* cap);
