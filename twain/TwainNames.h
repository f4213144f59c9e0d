// The standard's names of TWAIN codes, as the session's trace shows them; a code the
// standard does not name reads as hex ("0x8001"). Portable.
#ifndef SCANNER_TWAIN_TWAINNAMES_H
#define SCANNER_TWAIN_TWAINNAMES_H

#include <string>

#include "twain.h"

// "DG_CONTROL/DAT_IDENTITY/MSG_OPENDS"
std::string TwainTripletText(TW_UINT32 dg, TW_UINT16 dat, TW_UINT16 msg);
std::string TwainMessageText(TW_UINT16 msg);
std::string TwainReturnCodeText(TW_UINT16 rc);
std::string TwainConditionCodeText(TW_UINT16 cc);
std::string TwainCapabilityText(TW_UINT16 cap);

#endif
