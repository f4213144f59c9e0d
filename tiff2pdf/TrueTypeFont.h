// Reads what embedding a TrueType font in a PDF needs: glyphs by character (cmap),
// advance widths (hmtx), the font box and metrics (head, hhea, OS/2, post) and the
// PostScript name, of a font file or of one face of a collection (.ttc). Every read is
// checked against the bytes present.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace tiff2pdf {

// Where face's table directory starts in a font collection (a .ttc, whose bytes begin
// with 'ttcf'; faces numbered from 0); false when the collection has no such face.
bool CollectionFaceOffset(const std::string& collection, uint32_t face, uint64_t& offset);

class TrueTypeFont {
 public:
  // False when the face is no TrueType font with glyph outlines and a Unicode
  // character map (CFF outlines are refused). face numbers the faces of a collection
  // from 0; a font file has only face 0.
  bool Parse(std::string bytes, uint32_t face = 0);

  uint16_t GlyphFor(uint32_t codePoint) const;  // 0 (the missing glyph) when unmapped
  // Advance width in thousandths of the em.
  int Advance(uint16_t glyph) const;

  // The file as given: the whole collection for a face of one.
  const std::string& Bytes() const { return m_bytes; }
  uint32_t Face() const { return m_face; }
  const std::string& PostScriptName() const { return m_postScriptName; }
  // Font box, ascent, descent and cap height in thousandths of the em.
  const int* Box() const { return m_box; }
  int Ascent() const { return m_ascent; }
  int Descent() const { return m_descent; }
  int CapHeight() const { return m_capHeight; }
  double ItalicAngle() const { return m_italicAngle; }
  bool FixedPitch() const { return m_fixedPitch; }

 private:
  struct Table {
    uint32_t offset = 0;
    uint32_t length = 0;
  };
  bool FindFace(uint32_t face);
  bool FindTable(const char* tag, Table& table) const;
  bool ReadHead();
  bool ReadMetrics();
  bool ReadCharacterMap();
  void ReadOptionalTables();
  void ReadPostScriptName();
  uint16_t Format4Glyph(uint32_t codePoint) const;
  uint16_t Format12Glyph(uint32_t codePoint) const;
  int Scaled(int fontUnits) const;

  // Big-endian reads; 0 past the end (callers check ranges first where it matters).
  uint32_t U32(uint64_t at) const;
  uint16_t U16(uint64_t at) const;
  int16_t S16(uint64_t at) const { return int16_t(U16(at)); }
  bool Has(uint64_t at, uint64_t size) const { return at <= m_bytes.size() && size <= m_bytes.size() - at; }

  std::string m_bytes;
  uint32_t m_face = 0;
  // The face's table directory; the table records' offsets count from the file's start,
  // in a collection as in a font file.
  uint64_t m_directory = 0;
  std::string m_postScriptName;
  int m_unitsPerEm = 1000;
  int m_box[4] = {0, 0, 0, 0};
  int m_ascent = 0;
  int m_descent = 0;
  int m_capHeight = 0;
  double m_italicAngle = 0;
  bool m_fixedPitch = false;
  uint16_t m_glyphCount = 0;
  uint16_t m_metricCount = 0;
  Table m_hmtx;
  Table m_cmap;  // the chosen subtable
  uint16_t m_cmapFormat = 0;
  bool m_symbolMap = false;  // (3,0) subtable: characters live at U+F000 and up
};

}  // namespace tiff2pdf
