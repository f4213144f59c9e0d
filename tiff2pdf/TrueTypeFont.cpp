/*
 * Parses a TrueType font or one face of a collection into what embedding in a PDF needs: metrics
 * scaled to thousandths of the em, a chosen Unicode character map, advance widths and a PostScript
 * name. Parse resets the object, finds the face's table directory, then runs the required readers
 * in order; ReadHead must come first because Scaled divides by the units per em it sets and
 * ReadMetrics clamps against its glyph count. Every byte read goes through U16/U32, which give 0
 * past the end, and table ranges are checked with Has when they are found.
 */
#include "TrueTypeFont.h"

#include <cstring>

namespace tiff2pdf {
namespace {

// The caller has checked that the four bytes are there.
uint32_t BigEndian32(const std::string& bytes, uint64_t at) {
  const unsigned char* p = reinterpret_cast<const unsigned char*>(bytes.data()) + at;
  // Big-endian: the bytes 00 01 00 00 give 0x00010000.
  return uint32_t(p[0]) << 24 | uint32_t(p[1]) << 16 | uint32_t(p[2]) << 8 | p[3];
}

}  // namespace

// A collection header holds 'ttcf', a version, the face count at byte 8 and then one 32-bit
// directory offset per face from byte 12; the offset is returned unchecked against the
// collection's size.
bool CollectionFaceOffset(const std::string& collection, uint32_t face, uint64_t& offset) {
  if (collection.size() < 12) return false;
  uint32_t faces = BigEndian32(collection, 8);
  // The face must exist and its offset slot must lie inside the bytes; the count is widened so a
  // huge count cannot overflow the product.
  if (face >= faces || uint64_t(faces) * 4 > collection.size() - 12) return false;
  offset = BigEndian32(collection, 12 + uint64_t(face) * 4);
  return true;
}

uint32_t TrueTypeFont::U32(uint64_t at) const {
  // Out-of-range reads give 0, which callers treat as an absent or empty field.
  if (!Has(at, 4)) return 0;
  return BigEndian32(m_bytes, at);
}

uint16_t TrueTypeFont::U16(uint64_t at) const {
  if (!Has(at, 2)) return 0;
  const unsigned char* p = reinterpret_cast<const unsigned char*>(m_bytes.data()) + at;
  return uint16_t(p[0] << 8 | p[1]);
}

// Font units to thousandths of the em, truncated toward zero: with 2048 units per em, 1854 gives
// 1854 * 1000 / 2048 = 905. Before ReadHead the divisor is the default 1000.
int TrueTypeFont::Scaled(int fontUnits) const { return int(int64_t(fontUnits) * 1000 / m_unitsPerEm); }

bool TrueTypeFont::FindFace(uint32_t face) {
  // The face number is kept even when the search fails.
  m_face = face;
  if (U32(0) != 0x74746366) {  // 'ttcf'
    m_directory = 0;
    // A single font's directory starts at byte 0, so only face 0 exists.
    return face == 0;
  }
  // The directory's 12-byte header (version, table count and search fields) must be present before
  // FindTable reads the count from it.
  return CollectionFaceOffset(m_bytes, face, m_directory) && Has(m_directory, 12);
}

bool TrueTypeFont::FindTable(const char* tag, Table& table) const {
  // Each table record is 16 bytes after the 12-byte header: tag, checksum, offset, length; the
  // whole record array is range-checked before any tag is compared.
  uint16_t count = U16(m_directory + 4);
  if (!Has(m_directory + 12, uint64_t(count) * 16)) return false;
  for (uint16_t i = 0; i < count; ++i) {
    uint64_t record = m_directory + 12 + uint64_t(i) * 16;
    if (memcmp(m_bytes.data() + record, tag, 4) != 0) continue;
    table.offset = U32(record + 8);
    table.length = U32(record + 12);
    // The first record with the tag decides: a table whose range lies outside the bytes fails the
    // search rather than a later record being tried.
    return Has(table.offset, table.length);
  }
  return false;
}

bool TrueTypeFont::Parse(std::string bytes, uint32_t face) {
  *this = TrueTypeFont();
  m_bytes = std::move(bytes);
  if (!FindFace(face)) return false;
  uint32_t version = U32(m_directory);
  // Any other version, such as CFF outlines, is refused.
  if (version != 0x00010000 && version != 0x74727565) return false;  // 1.0 or 'true'
  Table glyf;
  // Both tables only have to exist; their positions are not kept, so the same Table is reused.
  if (!FindTable("glyf", glyf) || !FindTable("loca", glyf)) return false;
  if (!ReadHead() || !ReadMetrics() || !ReadCharacterMap()) return false;
  ReadOptionalTables();
  ReadPostScriptName();
  return true;
}

bool TrueTypeFont::ReadHead() {
  Table head, maxp;
  if (!FindTable("head", head) || head.length < 54 || !FindTable("maxp", maxp) || maxp.length < 6) return false;
  m_unitsPerEm = U16(head.offset + 18);
  // The em must be 16..16384 units; this also keeps Scaled from dividing by zero.
  if (m_unitsPerEm < 16 || m_unitsPerEm > 16384) return false;
  // xMin, yMin, xMax, yMax at head bytes 36..43, each signed.
  for (int i = 0; i < 4; ++i) m_box[i] = Scaled(S16(head.offset + 36 + i * 2));
  m_glyphCount = U16(maxp.offset + 4);
  // numGlyphs from maxp; zero glyphs is refused, which GlyphFor and Advance rely on.
  return m_glyphCount > 0;
}

bool TrueTypeFont::ReadMetrics() {
  Table hhea;
  if (!FindTable("hhea", hhea) || hhea.length < 36 || !FindTable("hmtx", m_hmtx)) return false;
  m_ascent = Scaled(S16(hhea.offset + 4));
  m_descent = Scaled(S16(hhea.offset + 6));
  // numberOfHMetrics is clamped to the glyph count so every index Advance computes stays within
  // the checked part of hmtx.
  m_metricCount = U16(hhea.offset + 34);
  if (m_metricCount > m_glyphCount) m_metricCount = m_glyphCount;
  return m_metricCount > 0 && uint64_t(m_metricCount) * 4 <= m_hmtx.length;
}

bool TrueTypeFont::ReadCharacterMap() {
  Table cmap;
  if (!FindTable("cmap", cmap) || cmap.length < 4) return false;
  uint16_t count = U16(cmap.offset + 2);
  // The encoding records (8 bytes each after a 4-byte header) must all lie inside cmap.
  if (uint64_t(count) * 8 + 4 > cmap.length) return false;
  // Preference: full Unicode, then the Basic Multilingual Plane, then a symbol map.
  int bestRank = 0;
  for (uint16_t i = 0; i < count; ++i) {
    uint64_t record = cmap.offset + 4 + uint64_t(i) * 8;
    uint16_t platform = U16(record), encoding = U16(record + 2);
    // Subtable offsets count from the start of cmap; format 12 keeps a 32-bit length at byte 4,
    // format 4 a 16-bit one at byte 2.
    uint64_t at = uint64_t(cmap.offset) + U32(record + 4);
    uint16_t format = U16(at);
    uint64_t length = format == 12 ? U32(at + 4) : U16(at + 2);
    // A subtable reaching past the file or past cmap is skipped rather than failing the font.
    if (!Has(at, length) || at + length > uint64_t(cmap.offset) + cmap.length) continue;
    int rank = 0;
    if (format == 12 && (platform == 3 && encoding == 10)) rank = 4;
    else if (format == 12 && platform == 0) rank = 3;
    else if (format == 4 && ((platform == 3 && encoding == 1) || platform == 0)) rank = 2;
    else if (format == 4 && platform == 3 && encoding == 0) rank = 1;
    // Strictly greater: among equally ranked subtables the first listed is kept.
    if (rank > bestRank) {
      bestRank = rank;
      m_cmap.offset = uint32_t(at);
      m_cmap.length = uint32_t(length);
      m_cmapFormat = format;
      m_symbolMap = rank == 1;
    }
  }
  // No format 4 or 12 subtable of a usable platform means no Unicode map, and Parse fails.
  return bestRank > 0;
}

void TrueTypeFont::ReadOptionalTables() {
  Table os2, post;
  // Cap height falls back to the ascent unless OS/2 is version 2 or later and long enough to hold
  // sCapHeight at byte 88.
  m_capHeight = m_ascent;
  if (FindTable("OS/2", os2) && os2.length >= 90 && U16(os2.offset) >= 2) m_capHeight = Scaled(S16(os2.offset + 88));
  if (FindTable("post", post) && post.length >= 16) {
    // italicAngle is 16.16 fixed point: 0xFFF40000 gives -12.0.
    m_italicAngle = int32_t(U32(post.offset + 4)) / 65536.0;
    // isFixedPitch is nonzero for monospaced fonts.
    m_fixedPitch = U32(post.offset + 12) != 0;
  }
}

void TrueTypeFont::ReadPostScriptName() {
  Table name;
  if (FindTable("name", name) && name.length >= 6) {
    uint16_t count = U16(name.offset + 2);
    uint64_t strings = uint64_t(name.offset) + U16(name.offset + 4);
    // Name records are 12 bytes from byte 6; the loop stops at the first record that is not fully
    // present.
    for (uint16_t i = 0; i < count && Has(name.offset + 6 + uint64_t(i) * 12, 12); ++i) {
      uint64_t record = name.offset + 6 + uint64_t(i) * 12;
      // Only name ID 6, the PostScript name, is used.
      if (U16(record + 6) != 6) continue;
      uint16_t platform = U16(record), length = U16(record + 8);
      // String offsets count from the storage area whose offset is at name byte 4.
      uint64_t at = strings + U16(record + 10);
      if (!Has(at, length)) continue;
      // Windows names are UTF-16BE; Macintosh names are single bytes.
      int step = platform == 3 || platform == 0 ? 2 : 1;
      std::string text;
      // For two-byte names only the low byte of each unit is read: k runs 1, 3, 5 ... so "A"
      // stored as 00 41 gives 'A'.
      for (uint64_t k = step - 1; k < length; k += step) {
        char c = m_bytes[at + k];
        // A PDF name without escapes: only the letters, digits and signs PostScript names use.
        if ((c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '-' || c == '_')
          text += c;
      }
      // A record whose characters are all filtered out is passed over for the next ID 6 record.
      if (!text.empty()) {
        m_postScriptName = text;
        return;
      }
    }
  }
  // Reached when no record yields a usable name.
  m_postScriptName = "EmbeddedFont";
}

uint16_t TrueTypeFont::Format4Glyph(uint32_t cp) const {
  // Format 4 covers only the Basic Multilingual Plane.
  if (cp > 0xFFFF) return 0;
  uint64_t base = m_cmap.offset;
  // segCountX2 at byte 6; the end codes start at 14, then a reserved 16-bit pad, start codes,
  // deltas and range offsets, each one 16-bit value per segment.
  uint16_t segments = U16(base + 6) / 2;
  uint64_t ends = base + 14, starts = ends + uint64_t(segments) * 2 + 2;
  uint64_t deltas = starts + uint64_t(segments) * 2, ranges = deltas + uint64_t(segments) * 2;
  // All four arrays must lie inside the subtable before any is read.
  if (ranges + uint64_t(segments) * 2 > base + m_cmap.length) return 0;
  for (uint16_t s = 0; s < segments; ++s) {
    // Segments are sorted by end code, so the first whose end is at or above cp is the only
    // candidate; cp below its start is unmapped.
    if (cp > U16(ends + s * 2)) continue;
    uint16_t start = U16(starts + s * 2);
    if (cp < start) return 0;
    uint16_t delta = U16(deltas + s * 2), rangeOffset = U16(ranges + s * 2);
    // Direct mapping modulo 65536: cp 0x41 with delta 0xFFE3 (minus 29) gives 0x24, glyph 36.
    if (rangeOffset == 0) return uint16_t(cp + delta);
    // A nonzero range offset counts in bytes from its own slot in the range-offset array to the
    // glyph index for this character.
    uint64_t at = ranges + s * 2 + rangeOffset + uint64_t(cp - start) * 2;
    if (at + 2 > base + m_cmap.length) return 0;
    uint16_t glyph = U16(at);
    // A stored 0 stays the missing glyph; other values still take the delta.
    return glyph == 0 ? 0 : uint16_t(glyph + delta);
  }
  return 0;
}

uint16_t TrueTypeFont::Format12Glyph(uint32_t cp) const {
  uint64_t base = m_cmap.offset;
  // Format 12: group count at byte 12, then 12-byte groups of first code, last code and first
  // glyph.
  uint32_t groups = U32(base + 12);
  if (uint64_t(groups) * 12 + 16 > m_cmap.length) return 0;
  for (uint32_t g = 0; g < groups; ++g) {
    uint64_t group = base + 16 + uint64_t(g) * 12;
    uint32_t first = U32(group), last = U32(group + 4);
    if (cp >= first && cp <= last) {
      // Codes in a group map to consecutive glyphs: group 0x41..0x5A starting at glyph 36 maps
      // 0x43 to 38.
      uint64_t glyph = uint64_t(U32(group + 8)) + (cp - first);
      return glyph < m_glyphCount ? uint16_t(glyph) : 0;
    }
  }
  return 0;
}

uint16_t TrueTypeFont::GlyphFor(uint32_t cp) const {
  // A symbol font's characters sit at U+F000 upward, so 0x41 is looked up as 0xF041.
  if (m_symbolMap && cp < 0x100) cp += 0xF000;
  uint16_t glyph = m_cmapFormat == 12 ? Format12Glyph(cp) : Format4Glyph(cp);
  // Any index past the glyph count becomes the missing glyph.
  return glyph < m_glyphCount ? glyph : 0;
}

int TrueTypeFont::Advance(uint16_t glyph) const {
  // Glyphs past numberOfHMetrics share the last listed advance; ReadMetrics keeps the count at
  // least 1, so the subtraction cannot wrap.
  uint16_t index = glyph < m_metricCount ? glyph : uint16_t(m_metricCount - 1);
  return Scaled(U16(m_hmtx.offset + uint64_t(index) * 4));
}

}  // namespace tiff2pdf
