// The glyphs a document shows, cut out of a TrueType font with harfbuzz's subsetter,
// so that a stamp in a large font does not embed the whole font.
#pragma once

#include <cstdint>
#include <map>
#include <set>
#include <string>

namespace tiff2pdf {

struct FontSubset {
  std::string bytes;                    // one TrueType font, never a collection
  std::map<uint16_t, uint16_t> glyphs;  // each glyph asked for: its number in the subset
};

// The face of the font file (a collection's face by its number) cut down to the glyphs,
// the missing glyph 0 and the glyphs composite ones are built of, numbered afresh in
// their old order. False when harfbuzz cannot subset the face or loses a glyph asked for.
bool SubsetFont(const std::string& fontFile, uint32_t face, const std::set<uint16_t>& glyphs, FontSubset& subset);

}  // namespace tiff2pdf
