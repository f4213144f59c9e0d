// Format detection by content: fixed signatures first, then the formats without
// one, recognised by a consistent header (and, where the layout allows, by the
// file size the header implies).
#include <cstring>

#include "codec.h"
#include "image.h"

namespace imaging {
namespace {

// True when the len bytes at offset at equal sig. The length is passed so that signatures holding
// NUL bytes are compared in full.
bool Starts(const uint8_t* p, size_t n, const char* sig, size_t len, size_t at = 0) {
  return n >= at + len && std::memcmp(p + at, sig, len) == 0;
}

bool IsTiffRaw(const uint8_t* p, size_t n) {
  // Canon CR2 marks its TIFF header; Olympus and Panasonic change the TIFF magic.
  return Starts(p, n, "II*\0", 4) && Starts(p, n, "CR", 2, 8);
}

// Run before the plain TIFF check in DetectFormat, so a CR2 with a TIFF header is taken as raw.
bool IsRaw(const uint8_t* p, size_t n) {
  return Starts(p, n, "HEAPCCDR", 8, 6) || Starts(p, n, "\0MRM", 4) || Starts(p, n, "FUJIFILM", 8) ||
         Starts(p, n, "FOVb", 4) || Starts(p, n, "IIRO", 4) || Starts(p, n, "IIRS", 4) ||
         Starts(p, n, "MMOR", 4) || Starts(p, n, "IIU\0", 4) || IsTiffRaw(p, n);
}

bool IsPnm(const uint8_t* p, size_t n) {
  return n >= 3 && p[0] == 'P' && p[1] >= '1' && p[1] <= '6' &&
         (p[2] == ' ' || p[2] == '\t' || p[2] == '\n' || p[2] == '\r' || p[2] == '#');
}

bool IsIco(const uint8_t* p, size_t n) {
  // At least 22 bytes: the 6-byte header and one 16-byte entry, with reserved 0 and type 1.
  if (n < 22 || Le16(p) != 0 || Le16(p + 2) != 1) return false;
  uint16_t count = Le16(p + 4);
  // Every entry must fit, so a count of 3 needs 6 + 48 = 54 bytes.
  if (count == 0 || 6 + uint64_t(count) * 16 > n) return false;
  // First entry: reserved byte 0 and planes 0 or 1.
  return p[9] == 0 && Le16(p + 10) <= 1;
}

bool IsWmfStandard(const uint8_t* p, size_t n) {
  if (n < 18) return false;
  uint16_t type = Le16(p), headerWords = Le16(p + 2), version = Le16(p + 4);
  // The WMF header without the placeable signature that DetectFormat checks for earlier.
  return (type == 1 || type == 2) && headerWords == 9 && (version == 0x0100 || version == 0x0300);
}

bool IsPcx(const uint8_t* p, size_t n) {
  if (n < 128 || p[0] != 0x0A || p[2] != 1) return false;
  if (p[1] != 0 && p[1] != 2 && p[1] != 3 && p[1] != 4 && p[1] != 5) return false;
  if (p[3] != 1 && p[3] != 2 && p[3] != 4 && p[3] != 8) return false;
  uint16_t xmin = Le16(p + 4), ymin = Le16(p + 6), xmax = Le16(p + 8), ymax = Le16(p + 10);
  // The byte at 65 is the plane count, 1 to 4.
  return xmax >= xmin && ymax >= ymin && p[65] >= 1 && p[65] <= 4;
}

bool IsWbmp(const uint8_t* p, size_t n) {
  // Type 0 and a fixed byte of 0 are all the signature WBMP has, so the file size must match
  // exactly.
  if (n < 4 || p[0] != 0 || p[1] != 0) return false;
  ByteReader r(p + 2, n - 2);
  uint64_t w, h;
  if (!ReadWbmpNumber(r, w) || !ReadWbmpNumber(r, h) || w == 0 || h == 0) return false;
  // For example, width 10 and height 3 with one byte each for the numbers give 2 + 2 + 2 * 3 = 10
  // bytes.
  return 2 + r.Pos() + (w + 7) / 8 * h == n;
}

bool IsTga(const uint8_t* p, size_t n) {
  if (n < 18) return false;
  uint8_t cmapType = p[1], type = p[2], cmapDepth = p[7], depth = p[16], desc = p[17];
  uint16_t cmapLength = Le16(p + 5), width = Le16(p + 12), height = Le16(p + 14);
  if (cmapType > 1 || width == 0 || height == 0 || (desc & 0xC0)) return false;
  if (type != 1 && type != 2 && type != 3 && type != 9 && type != 10 && type != 11) return false;
  if (depth != 8 && depth != 15 && depth != 16 && depth != 24 && depth != 32) return false;
  // The colour-mapped types 1 and 9 need a map and 8-bit indices.
  if ((type == 1 || type == 9) && (cmapType != 1 || depth != 8)) return false;
  if (cmapType == 1 && cmapDepth != 15 && cmapDepth != 16 && cmapDepth != 24 && cmapDepth != 32) return false;
  if (cmapType == 1 && cmapLength == 0) return false;
  uint64_t cmapBytes = cmapType ? uint64_t(cmapLength) * ((cmapDepth + 7) / 8) : 0;
  // The header, the ID field of p[0] bytes and the map must leave at least one byte of pixels. For
  // example, 256 entries of 24 bits take 768 bytes.
  return 18 + uint64_t(p[0]) + cmapBytes < n;
}

// The layout of the SKA files the kit reads and writes: width and height (16-bit),
// the bit-depth exponent (3 = 8 bits), a 32-bit reserved field, a 256-entry colour
// table and unpadded 8-bit rows top-down.
bool IsSka(const uint8_t* p, size_t n) {
  if (n < 9 + 1024) return false;
  uint16_t w = Le16(p), h = Le16(p + 2);
  // For example, width 100 and height 50 make 9 + 1024 + 5000 = 6033 bytes.
  return w && h && p[4] == 3 && uint64_t(9) + 1024 + uint64_t(w) * h == n;
}

}  // namespace

uint32_t DetectFormat(const void* data, size_t size) {
  const uint8_t* p = static_cast<const uint8_t*>(data);
  // Null data is treated as empty.
  size_t n = p ? size : 0;
  if (n < 2) return FormatUnknown;
  if (Starts(p, n, "\x89PNG\r\n\x1a\n", 8)) return FormatPng;
  if (Starts(p, n, "\x8aMNG\r\n\x1a\n", 8) || Starts(p, n, "\x8bJNG\r\n\x1a\n", 8)) return FormatMng;
  if (Starts(p, n, "GIF87a", 6) || Starts(p, n, "GIF89a", 6)) return FormatGif;
  if (Starts(p, n, "\xff\xd8\xff", 3)) return FormatJpg;
  if (Starts(p, n, "BM", 2) && n >= 26) return FormatBmp;
  if (Starts(p, n, "\0\0\0\x0cjP  \r\n\x87\n", 12)) return FormatJp2;
  if (Starts(p, n, "\xff\x4f\xff\x51", 4)) return FormatJpc;
  if (Starts(p, n, "\x59\xa6\x6a\x95", 4)) return FormatRas;
  if (Starts(p, n, "8BPS\0\x01", 6)) return FormatPsd;
  if (Starts(p, n, "\xd7\xcd\xc6\x9a", 4)) return FormatWmf;
  if (Starts(p, n, "PG ML ", 6) || Starts(p, n, "PG LM ", 6)) return FormatPgx;
  if (IsRaw(p, n)) return FormatRaw;
  if (Starts(p, n, "II*\0", 4) || Starts(p, n, "MM\0*", 4) || Starts(p, n, "II+\0", 4) || Starts(p, n, "MM\0+", 4))
    return FormatTif;
  // The header checks come after every signature, so a file with a signature never reaches them.
  // TGA, which has the loosest check, is tried last.
  if (IsPnm(p, n)) return FormatPnm;
  if (IsIco(p, n)) return FormatIco;
  if (IsWmfStandard(p, n)) return FormatWmf;
  if (IsPcx(p, n)) return FormatPcx;
  if (IsWbmp(p, n)) return FormatWbmp;
  if (IsSka(p, n)) return FormatSka;
  if (IsTga(p, n)) return FormatTga;
  return FormatUnknown;
}

}  // namespace imaging
