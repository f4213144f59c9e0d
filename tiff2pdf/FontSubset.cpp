/*
 * Subsets a TrueType face with harfbuzz. The font bytes are wrapped in a blob, an input lists the
 * glyphs to keep and the tables to drop, a plan gives each old glyph number its new one, and
 * executing the plan yields the cut font's bytes. Every harfbuzz object sits in a unique_ptr whose
 * deleter calls its destroy function, so each early return releases them.
 */
#include "FontSubset.h"

#include <hb-subset.h>

#include <memory>

namespace tiff2pdf {
namespace {

struct BlobRelease {
  void operator()(hb_blob_t* blob) const { hb_blob_destroy(blob); }
};
struct FaceRelease {
  void operator()(hb_face_t* face) const { hb_face_destroy(face); }
};
struct InputRelease {
  void operator()(hb_subset_input_t* input) const { hb_subset_input_destroy(input); }
};
struct PlanRelease {
  void operator()(hb_subset_plan_t* plan) const { hb_subset_plan_destroy(plan); }
};
using Blob = std::unique_ptr<hb_blob_t, BlobRelease>;
using Face = std::unique_ptr<hb_face_t, FaceRelease>;
using Input = std::unique_ptr<hb_subset_input_t, InputRelease>;
using Plan = std::unique_ptr<hb_subset_plan_t, PlanRelease>;

// Layout tables a PDF viewer never reads: kept, they would keep every glyph their
// substitutions reach.
const char* const kDroppedTables[] = {"GSUB", "GPOS", "GDEF", "BASE", "JSTF", "MATH", "morx", "kerx", "kern"};

}  // namespace

bool SubsetFont(const std::string& fontFile, uint32_t face, const std::set<uint16_t>& glyphs, FontSubset& subset) {
  // The blob borrows fontFile's storage without a release callback, so fontFile must outlive the
  // blob and face, which it does within this call.
  Blob blob(hb_blob_create(fontFile.data(), unsigned(fontFile.size()), HB_MEMORY_MODE_READONLY, nullptr, nullptr));
  Face source(hb_face_create(blob.get(), face));
  Input input(hb_subset_input_create_or_fail());
  // A face with no glyphs means the bytes or face number did not give a usable font.
  if (!input || hb_face_get_glyph_count(source.get()) == 0) return false;
  hb_set_t* keep = hb_subset_input_glyph_set(input.get());
  for (uint16_t glyph : glyphs) hb_set_add(keep, glyph);
  hb_set_t* dropped = hb_subset_input_set(input.get(), HB_SUBSET_SETS_DROP_TABLE_TAG);
  for (const char* tag : kDroppedTables) hb_set_add(dropped, hb_tag_from_string(tag, 4));

  Plan plan(hb_subset_plan_create_or_fail(source.get(), input.get()));
  if (!plan) return false;
  // The mapping is read before the plan runs, so subset.glyphs is filled before any font bytes are
  // produced.
  const hb_map_t* numbers = hb_subset_plan_old_to_new_glyph_mapping(plan.get());
  subset.glyphs.clear();
  for (uint16_t glyph : glyphs) {
    hb_codepoint_t number = hb_map_get(numbers, glyph);
    // One requested glyph missing from the mapping, or renumbered beyond 16 bits, fails the whole
    // subset.
    if (number == HB_MAP_VALUE_INVALID || number > 0xFFFF) return false;
    subset.glyphs[glyph] = uint16_t(number);
  }
  Face cut(hb_subset_plan_execute_or_fail(plan.get()));
  if (!cut) return false;
  // The cut face is serialised into a blob whose bytes are copied into subset.bytes before the
  // blob is released.
  Blob bytes(hb_face_reference_blob(cut.get()));
  unsigned length = 0;
  const char* data = hb_blob_get_data(bytes.get(), &length);
  if (!data || length == 0) return false;
  subset.bytes.assign(data, length);
  return true;
}

}  // namespace tiff2pdf
