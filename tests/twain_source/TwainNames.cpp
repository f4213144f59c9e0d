/*
 * Turns TWAIN codes into their standard names for the triplet log. The N macro pairs each constant
 * with its own spelling, and Lookup searches one table per code kind. An unknown code prints as
 * hexadecimal. CapFromText maps in the other direction for capabilities, for the reject_caps
 * setting.
 */
#include "TwainNames.h"

#include <cstdio>
#include <cstdlib>

namespace {

struct Name {
  unsigned code;
  const char* text;
};

// Stringizes the constant, so the logged text is the identifier as written in the table.
#define N(x) {x, #x}

const Name kDgs[] = {N(DG_CONTROL), N(DG_IMAGE), N(DG_AUDIO)};
const Name kDats[] = {
    N(DAT_NULL), N(DAT_CAPABILITY), N(DAT_EVENT), N(DAT_IDENTITY), N(DAT_PARENT),
    N(DAT_PENDINGXFERS), N(DAT_SETUPMEMXFER), N(DAT_SETUPFILEXFER), N(DAT_STATUS),
    N(DAT_USERINTERFACE), N(DAT_XFERGROUP), N(DAT_IMAGEINFO), N(DAT_IMAGELAYOUT),
    N(DAT_IMAGEMEMXFER), N(DAT_IMAGENATIVEXFER), N(DAT_IMAGEFILEXFER)};
const Name kMsgs[] = {
    N(MSG_NULL), N(MSG_GET), N(MSG_GETCURRENT), N(MSG_GETDEFAULT), N(MSG_GETFIRST),
    N(MSG_GETNEXT), N(MSG_SET), N(MSG_RESET), N(MSG_QUERYSUPPORT), N(MSG_XFERREADY),
    N(MSG_CLOSEDSREQ), N(MSG_CLOSEDSOK), N(MSG_DEVICEEVENT), N(MSG_OPENDSM), N(MSG_CLOSEDSM),
    N(MSG_OPENDS), N(MSG_CLOSEDS), N(MSG_USERSELECT), N(MSG_DISABLEDS), N(MSG_ENABLEDS),
    N(MSG_ENABLEDSUIONLY), N(MSG_PROCESSEVENT), N(MSG_ENDXFER), N(MSG_STOPFEEDER)};
const Name kCaps[] = {
    N(CAP_XFERCOUNT), N(ICAP_COMPRESSION), N(ICAP_PIXELTYPE), N(ICAP_UNITS), N(ICAP_XFERMECH),
    N(CAP_FEEDERENABLED), N(CAP_FEEDERLOADED), N(CAP_SUPPORTEDCAPS), N(CAP_AUTOFEED),
    N(CAP_INDICATORS), N(CAP_UICONTROLLABLE), N(CAP_DUPLEX), N(CAP_DUPLEXENABLED),
    N(ICAP_PHYSICALWIDTH), N(ICAP_PHYSICALHEIGHT), N(ICAP_XRESOLUTION), N(ICAP_YRESOLUTION),
    N(ICAP_PIXELFLAVOR), N(ICAP_PLANARCHUNKY), N(ICAP_BITDEPTH), N(ICAP_BRIGHTNESS),
    N(ICAP_CONTRAST), N(ICAP_ORIENTATION), N(ICAP_SUPPORTEDSIZES)};
const Name kCons[] = {N(TWON_ARRAY), N(TWON_ENUMERATION), N(TWON_ONEVALUE), N(TWON_RANGE),
                      N(TWON_DONTCARE16)};
const Name kTypes[] = {N(TWTY_INT8), N(TWTY_INT16), N(TWTY_INT32), N(TWTY_UINT8),
                       N(TWTY_UINT16), N(TWTY_UINT32), N(TWTY_BOOL), N(TWTY_FIX32),
                       N(TWTY_FRAME), N(TWTY_STR32), N(TWTY_STR64), N(TWTY_STR128),
                       N(TWTY_STR255)};
const Name kRcs[] = {N(TWRC_SUCCESS), N(TWRC_FAILURE), N(TWRC_CHECKSTATUS), N(TWRC_CANCEL),
                     N(TWRC_DSEVENT), N(TWRC_NOTDSEVENT), N(TWRC_XFERDONE), N(TWRC_ENDOFLIST),
                     N(TWRC_INFONOTSUPPORTED), N(TWRC_DATANOTAVAILABLE)};
const Name kCcs[] = {
    N(TWCC_SUCCESS), N(TWCC_BUMMER), N(TWCC_LOWMEMORY), N(TWCC_NODS), N(TWCC_MAXCONNECTIONS),
    N(TWCC_OPERATIONERROR), N(TWCC_BADCAP), N(TWCC_BADPROTOCOL), N(TWCC_BADVALUE),
    N(TWCC_SEQERROR), N(TWCC_BADDEST), N(TWCC_CAPUNSUPPORTED), N(TWCC_CAPBADOPERATION),
    N(TWCC_CAPSEQERROR)};

#undef N

// Linear search that returns the first entry with the code. Without a match it prints at least
// four hex digits, e.g. 0x8001 gives "0x8001" and 0x12 gives "0x0012".
template <size_t n>
std::string Lookup(const Name (&names)[n], unsigned code) {
  for (const Name& name : names)
    if (name.code == code) return name.text;
  char hex[16];
  std::snprintf(hex, sizeof hex, "0x%04x", code);
  return hex;
}

}  // namespace

// A group field that combines flags, such as DG_CONTROL | DG_IMAGE, matches no single entry and is
// printed in hex.
std::string DgName(TW_UINT32 dg) { return Lookup(kDgs, dg); }
std::string DatName(TW_UINT16 dat) { return Lookup(kDats, dat); }
std::string MsgName(TW_UINT16 msg) { return Lookup(kMsgs, msg); }
std::string CapName(TW_UINT16 cap) { return Lookup(kCaps, cap); }
std::string ConName(TW_UINT16 con) { return Lookup(kCons, con); }
std::string TypeName(TW_UINT16 type) { return Lookup(kTypes, type); }
std::string RcName(TW_UINT16 rc) { return Lookup(kRcs, rc); }
std::string CcName(TW_UINT16 cc) { return Lookup(kCcs, cc); }

// Gives the same names that ToPixelType accepts, and a decimal number for any other type.
std::string PixelTypeName(int type) {
  switch (type) {
    case TWPT_BW: return "bw";
    case TWPT_GRAY: return "gray";
    case TWPT_RGB: return "rgb";
    default: return std::to_string(type);
  }
}

// Names are tried first, with exact, case-sensitive matching. Otherwise strtoul with base 0 reads
// decimal, 0x-prefixed hex, or octal after a leading 0, so "0x0101" and "257" give the same code.
bool CapFromText(const std::string& text, TW_UINT16* cap) {
  for (const Name& name : kCaps)
    if (text == name.text) {
      *cap = static_cast<TW_UINT16>(name.code);
      return true;
    }
  char* end = nullptr;
  unsigned long value = std::strtoul(text.c_str(), &end, 0);
  // The text must be used in full, and the number must fit in 16 bits.
  if (text.empty() || *end != '\0' || value > 0xffff) return false;
  *cap = static_cast<TW_UINT16>(value);
  return true;
}
